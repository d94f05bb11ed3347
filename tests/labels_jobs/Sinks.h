#pragma once

// Printers for the tests: a TCP listener on 127.0.0.1 that keeps what each connection sent
// (one label per connection), and a FIFO that collects every byte written to it.

#include "support/PrinterSinks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

class TcpSink {
public:
    // `neverRead`: accept connections and read nothing (a printer that stopped reading).
    explicit TcpSink(bool neverRead = false);
    ~TcpSink();
    QString port() const; // "127.0.0.1:<port>"
    QList<QByteArray> labels() const;
    int count() const;
    // Waits (up to `ms`) until `n` connections have been closed by their writers.
    bool waitFor(int n, int ms = 20000) const;
    // Connections accepted so far.
    int accepted() const { return m_accepted.load(); }
    // Drops every accepted connection (the writer sees a reset).
    void resetConnections();

private:
    void run();
    fl::testing::LoopbackListener m_listener;
    bool m_neverRead;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_labels;
    QList<int> m_open;
    std::thread m_thread;
};

class FifoSink {
public:
    explicit FifoSink(const QString &path);
    ~FifoSink();
    const QString &path() const { return m_path; }
    QByteArray data() const;
    // Waits until `n` occurrences of `marker` arrived.
    bool waitForCount(const QByteArray &marker, int n, int ms = 20000) const;

private:
    QString m_path;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_data;
    std::thread m_thread;
};
