/*
 * Turns received bytes into packets in two stages: feed() appends to a buffer, cut() moves each
 * complete packet into a queue, and deliverQueued() emits the queue in order. If a handler causes
 * another feed() while it runs, cutting still happens at once but delivery is left to the outer
 * loop.
 */
#include "platform/devices/PacketSplitter.h"

#include "platform/devices/SerialPort.h"

#include <algorithm>

namespace fl::devices {

PacketSplitter::PacketSplitter(QObject *parent) : QObject(parent) {}

void PacketSplitter::setStartString(const QString &text)
{
    m_start = text.toLatin1();
}

void PacketSplitter::setStopString(const QString &text)
{
    m_stop = text.toLatin1();
}

void PacketSplitter::setMaxBufferSize(int bytes)
{
    m_maxBuffer = std::max(bytes, 16);
}

void PacketSplitter::setPort(SerialPort *port)
{
    if (m_port == port)
        return;
    // The old port's connections are dropped first, so its bytes cannot mix with those of the new
    // port.
    disconnect(m_dataConnection);
    disconnect(m_clearConnection);
    m_port = port;
    if (port) {
        m_dataConnection = connect(port, &SerialPort::dataReceived, this, &PacketSplitter::feed);
        m_clearConnection = connect(port, &SerialPort::buffersCleared, this, &PacketSplitter::reset);
    }
}

void PacketSplitter::reset()
{
    m_buffer.clear();
    m_queue.clear();
}

void PacketSplitter::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    cut();
    deliverQueued();
}

void PacketSplitter::cut()
{
    const qsizetype startLen = m_start.size();
    const qsizetype stopLen = m_stop.size();
    auto enqueue = [this](const QByteArray &content) {
        if (!content.isEmpty())
            m_queue.push_back(QString::fromLatin1(content));
    };

    if (startLen == 0 && stopLen == 0) {
        enqueue(m_buffer);
        m_buffer.clear();
        return;
    }

    for (;;) {
        if (startLen > 0) {
            const qsizetype at = m_buffer.indexOf(m_start);
            if (at < 0) {
                // Keep what could be the beginning of a start text split across reads.
                m_buffer = m_buffer.right(startLen - 1);
                return;
            }
            if (at > 0)
                m_buffer.remove(0, at);
        }

        if (stopLen > 0) {
            // The search starts after the start text, so a stop text that equals or overlaps it is
            // not found inside it.
            qsizetype end = m_buffer.indexOf(m_stop, startLen);
            if (end < 0)
                break;
            // A later start text fits only if the stop lies at least two start lengths in. With
            // "<" and ">", the buffer "<a<b>" has end 4 and last 2; removing two bytes leaves
            // "<b>" with end 2, and "b" is delivered.
            if (startLen > 0 && end >= 2 * startLen) {
                const qsizetype last = m_buffer.lastIndexOf(m_start, end - startLen);
                if (last > 0) {
                    m_buffer.remove(0, last);
                    end -= last;
                }
            }
            const qsizetype total = end + stopLen;
            enqueue(m_include ? m_buffer.left(total) : m_buffer.mid(startLen, end - startLen));
            m_buffer.remove(0, total);
        } else {
            // The next start text stays in the buffer to open the following packet: with "<", the
            // buffer "<a<b" yields "a" and leaves "<b" waiting.
            const qsizetype next = m_buffer.indexOf(m_start, startLen);
            if (next < 0)
                break;
            enqueue(m_include ? m_buffer.left(next) : m_buffer.mid(startLen, next - startLen));
            m_buffer.remove(0, next);
        }
    }

    if (m_buffer.size() > m_maxBuffer) {
        // No packet completes within the bound: keep only a tail that may hold a start text.
        m_buffer = m_buffer.right(std::max<qsizetype>(std::max(startLen, stopLen), 1));
    }
}

void PacketSplitter::deliverQueued()
{
    if (m_delivering)
        return; // the running handler's delivery loop picks the queue up when it returns
    // A handler may delete this object. The QPointer then becomes null, which ends the loop and
    // keeps the guard from writing to a destroyed member.
    QPointer<PacketSplitter> self(this);
    struct Delivering {
        QPointer<PacketSplitter> &splitter;
        explicit Delivering(QPointer<PacketSplitter> &s) : splitter(s) { splitter->m_delivering = true; }
        ~Delivering()
        {
            if (splitter)
                splitter->m_delivering = false;
        }
    } guard(self);
    while (self && !m_queue.empty()) {
        // The text leaves the queue before the signal, so a handler that calls reset() can clear
        // the queue without touching the packet it is reading.
        const QString text = std::move(m_queue.front());
        m_queue.pop_front();
        emit packet(text);
    }
}

} // namespace fl::devices
