#pragma once

// Real printers for the label tests: a TCP listener standing in for a network label printer
// (port 9100 style), and a private CUPS scheduler with raw queues whose device is such a
// listener.

#include "support/PrinterSinks.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace fl::testing {

// Accepts connections on 127.0.0.1 and keeps what each one sent until it closed.
class TcpSink {
public:
    // `stopAfter` >= 0: read that many bytes of each connection, then stop reading (the printer
    // hangs) while keeping the connection open. The receive buffer is kept small so a stopped
    // reader is felt by the sender quickly.
    explicit TcpSink(qint64 stopAfter = -1);
    ~TcpSink();
    TcpSink(const TcpSink &) = delete;
    TcpSink &operator=(const TcpSink &) = delete;

    quint16 port() const { return m_listener.port(); }
    QString portText() const { return QStringLiteral("127.0.0.1:%1").arg(m_listener.port()); }
    // Waits until `count` connections have ended (sender closed); false on timeout.
    bool waitForClosed(int count, int timeoutMs = 30000);
    // Data of the ended connections, in the order they ended.
    std::vector<QByteArray> closed() const;
    // When each ended connection's end was seen, in the same order as closed().
    std::vector<std::chrono::steady_clock::time_point> closedAt() const;
    // Everything received so far (all connections, ended or not, in accept order).
    QByteArray all() const;
    int accepted() const;

private:
    void run();

    LoopbackListener m_listener;
    qint64 m_stopAfter;
    std::atomic<bool> m_quit{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QByteArray> m_open;     // per accepted connection
    std::vector<bool> m_ended;
    std::vector<QByteArray> m_closed;
    std::vector<std::chrono::steady_clock::time_point> m_closedAt;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens (connection refused).
quint16 closedLocalPort();

// A private CUPS scheduler: configuration, spool and logs in a temporary folder, listening only
// on a Unix socket there. CUPS_SERVER points at it for the life of the object (libcups of this
// process included). start() returns false with the reason in error() when it cannot run.
class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    bool start();
    const QString &error() const { return m_error; }
    QString socketPath() const { return m_dir.path() + QStringLiteral("/cups.sock"); }

    // Adds (or changes) a raw queue with the given device URI, enabled and accepting jobs.
    bool addRawQueue(const QString &name, const QString &deviceUri);
    bool setDefault(const QString &name);
    bool acceptJobs(const QString &name, bool accept);
    bool removeQueue(const QString &name);
    // Waits until no job is pending on the server.
    bool waitIdle(int timeoutMs = 15000);
    QString errorLog() const;

private:
    bool run(const QString &program, const QStringList &args, QString *output = nullptr);

    QTemporaryDir m_dir;
    qint64 m_pid = 0;
    QString m_error;
    QByteArray m_previousServer;
    bool m_hadPrevious = false;
};

} // namespace fl::testing
