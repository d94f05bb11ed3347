/*
 * Turns arbitrary chunks of bytes into pieces through one buffer and a two-state machine. feed()
 * appends a slice, then loops: between labels it looks for ^XA, inside one for ^XZ, and takes
 * finished pieces off the front of the buffer. When the buffer outgrows the limit, startSkip()
 * parks its head in m_held, which takes precedence over the state until the closing marker turns
 * up. finish() flushes the rest and resets everything, so the object can take a new stream.
 */
#include "platform/vprinter/LabelStreamSplitter.h"

namespace fl::vprinter {

namespace {

// Position of "^XA"/"^XZ" (any case) at or after `from`, or -1.
qsizetype findMarker(const QByteArray &buf, qsizetype from, char last)
{
    const char lower = char(last + 32);
    for (qsizetype i = qMax<qsizetype>(0, from); i + 2 < buf.size(); ++i) {
        if (buf[i] == '^' && (buf[i + 1] == 'X' || buf[i + 1] == 'x') && (buf[i + 2] == last || buf[i + 2] == lower))
            return i;
    }
    return -1;
}

bool onlyWhitespace(const QByteArray &b)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // whitespace. Control characters do count as whitespace here.
    for (char c : b)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

} // namespace

// Cuts the first length bytes off the buffer and clears scan position and arrival, so the caller
// must set a new arrival if bytes remain. Whitespace between labels is removed too, just not
// delivered.
void LabelStreamSplitter::emitPiece(QList<StreamPiece> &out, StreamPiece::Kind kind, qsizetype length, bool complete)
{
    StreamPiece piece;
    piece.kind = kind;
    piece.bytes = m_buf.left(length);
    piece.arrival = m_arrival;
    piece.complete = complete;
    m_buf.remove(0, length);
    m_scan = 0;
    m_arrival = QDateTime();
    if (kind == StreamPiece::Kind::Between && piece.droppedBytes == 0 && onlyWhitespace(piece.bytes))
        return;
    out.append(std::move(piece));
}

void LabelStreamSplitter::startSkip(StreamPiece::Kind kind)
{
    StreamPiece held;
    held.kind = kind;
    held.bytes = m_buf.left(m_max);
    held.arrival = m_arrival;
    held.complete = false;
    m_buf.remove(0, m_max);
    m_held = std::move(held);
    m_scan = 0;
}

QList<StreamPiece> LabelStreamSplitter::feed(const QByteArray &bytes, const QDateTime &now)
{
    QList<StreamPiece> out;
    qsizetype offset = 0;
    // With the default limit of 8 MiB a slice is 2 MiB, so the buffer peaks near 10 MiB.
    while (offset < bytes.size()) {
        // Take the input in slices so the buffer never holds much more than the limit.
        const qsizetype take = qMin<qsizetype>(bytes.size() - offset, qMax<qsizetype>(4096, m_max / 4));
        if (m_buf.isEmpty() && !m_arrival.isValid())
            m_arrival = now;
        m_buf.append(bytes.constData() + offset, take);
        offset += take;
        while (true) {
            if (m_held) {
                const bool label = m_held->kind == StreamPiece::Kind::Label;
                const qsizetype at = findMarker(m_buf, 0, label ? 'Z' : 'A');
                if (at < 0) {
                    // Keep two bytes: a marker may straddle two slices.
                    const qsizetype drop = qMax<qsizetype>(0, m_buf.size() - 2);
                    m_held->droppedBytes += drop;
                    m_buf.remove(0, drop);
                    break;
                }
                // A label's skip swallows its ^XZ; a skip between labels stops before ^XA, which
                // the next round then finds at 0. For a label's "abc^XZ", at is 3 and 6 bytes go.
                const qsizetype consumed = label ? at + 3 : at;
                m_held->droppedBytes += consumed;
                m_buf.remove(0, consumed);
                out.append(std::move(*m_held));
                m_held.reset();
                m_state = State::Between;
                m_scan = 0;
                m_arrival = m_buf.isEmpty() ? QDateTime() : now;
                continue;
            }
            if (m_state == State::Between) {
                const qsizetype at = findMarker(m_buf, m_scan, 'A');
                // Without a hit the next search resumes two bytes before the end, where a split
                // marker could begin: for "abc^X" that is 3, the '^'.
                if (at < 0) {
                    if (m_buf.size() > m_max)
                        startSkip(StreamPiece::Kind::Between);
                    else
                        m_scan = qMax<qsizetype>(0, m_buf.size() - 2);
                    if (m_held)
                        continue;
                    break;
                }
                if (at > 0)
                    emitPiece(out, StreamPiece::Kind::Between, at, true);
                // emitPiece() cleared the arrival if anything preceded the label; with ^XA at 0
                // the earlier stamp, from the first byte, stays.
                if (!m_arrival.isValid())
                    m_arrival = now;
                m_state = State::InLabel;
                // The ^XA stays in the buffer as part of the label; the search for ^XZ starts
                // behind it.
                m_scan = 3;
            } else {
                const qsizetype at = findMarker(m_buf, m_scan, 'Z');
                if (at < 0) {
                    if (m_buf.size() > m_max)
                        startSkip(StreamPiece::Kind::Label);
                    else
                        m_scan = qMax<qsizetype>(3, m_buf.size() - 2);
                    if (m_held)
                        continue;
                    break;
                }
                emitPiece(out, StreamPiece::Kind::Label, at + 3, true);
                m_state = State::Between;
                if (!m_buf.isEmpty())
                    m_arrival = now;
            }
        }
    }
    return out;
}

QList<StreamPiece> LabelStreamSplitter::finish()
{
    QList<StreamPiece> out;
    if (m_held) {
        m_held->droppedBytes += m_buf.size();
        out.append(std::move(*m_held));
        m_held.reset();
    } else if (m_state == State::InLabel && !m_buf.isEmpty()) {
        emitPiece(out, StreamPiece::Kind::Label, m_buf.size(), false);
    } else if (m_state == State::Between && !m_buf.isEmpty()) {
        emitPiece(out, StreamPiece::Kind::Between, m_buf.size(), true);
    }
    m_buf.clear();
    m_state = State::Between;
    m_scan = 0;
    m_arrival = QDateTime();
    return out;
}

} // namespace fl::vprinter
