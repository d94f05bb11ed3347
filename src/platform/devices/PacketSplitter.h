#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>

#include "platform/devices/SerialPort.h"

namespace fl::devices {

// Cuts a received byte stream into packets between a start text and a stop text and delivers
// each one through packet() on the owner's (user-interface) thread.
//  - Start text set: bytes before it are noise and dropped. When several start texts come
//    before a stop text, the packet begins at the last of them (a cut-off frame is dropped).
//  - Stop text set: a packet ends with the first stop text after its start.
//  - Start text only: a packet ends where the next start text begins.
//  - Neither: every chunk received is a packet.
// With includeStrings() the packet keeps its start and stop texts; without (the default) only
// what lies between them is delivered, and an empty packet is not delivered at all.
//
// Delivery never re-enters a handler: packets completed while a packet() handler is still
// running (it opened a message, say) wait in a queue and follow, in order, once it returns.
// reset() (and a clear of the bound port's buffers) drops the partial packet and that queue.
// Memory is bounded: a stream that completes no packet within maxBufferSize() bytes is cut to
// its tail.
//
// Texts are Latin-1: each character stands for the byte of the same code.
class PacketSplitter : public QObject {
    Q_OBJECT
public:
    explicit PacketSplitter(QObject *parent = nullptr);

    QString startString() const { return QString::fromLatin1(m_start); }
    void setStartString(const QString &text);
    QString stopString() const { return QString::fromLatin1(m_stop); }
    void setStopString(const QString &text);
    bool includeStrings() const { return m_include; }
    void setIncludeStrings(bool on) { m_include = on; }
    int maxBufferSize() const { return m_maxBuffer; }
    void setMaxBufferSize(int bytes);

    // Binds to a port's received data (nullptr unbinds). The port is not owned.
    void setPort(SerialPort *port);
    SerialPort *port() const { return m_port; }

    // Feeds received bytes (what the bound port does).
    void feed(const QByteArray &bytes);
    // Drops the partial packet and any packet not yet delivered.
    void reset();

    // Bytes held waiting for the rest of a packet (for tests and diagnostics).
    int bufferedBytes() const { return static_cast<int>(m_buffer.size()); }

signals:
    void packet(const QString &text);

private:
    void cut();
    void deliverQueued();

    QByteArray m_start;
    QByteArray m_stop;
    bool m_include = false;
    int m_maxBuffer = 64 * 1024;
    QByteArray m_buffer;
    std::deque<QString> m_queue;
    bool m_delivering = false;
    QPointer<SerialPort> m_port;
    QMetaObject::Connection m_dataConnection;
    QMetaObject::Connection m_clearConnection;
};

} // namespace fl::devices
