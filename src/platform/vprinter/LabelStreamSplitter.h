#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

namespace fl::vprinter {

// One piece of a printer's byte stream: a label (^XA ... ^XZ) or what came between labels
// (graphic downloads, other commands, noise).
struct StreamPiece {
    enum class Kind { Label, Between };
    Kind kind = Kind::Between;
    QByteArray bytes;            // at most the splitter's maxPieceBytes
    QDateTime arrival;           // when its first byte arrived
    bool complete = true;        // a label: its ^XZ arrived
    qsizetype droppedBytes = 0;  // bytes past the limit that were not kept
};

// Cuts a printer's byte stream into labels and what lies between them, as a label printer
// reads its input. Memory is bounded: a piece keeps at most maxPieceBytes; beyond that the
// piece is delivered cut (droppedBytes tells how much more there was) and the stream is
// skipped up to the next ^XA (between labels) or ^XZ (inside a label). Whitespace-only data
// between labels is not delivered.
class LabelStreamSplitter {
public:
    explicit LabelStreamSplitter(qsizetype maxPieceBytes = 8 * 1024 * 1024) : m_max(maxPieceBytes) {}

    // Feeds received bytes; returns the pieces they completed.
    QList<StreamPiece> feed(const QByteArray &bytes, const QDateTime &now = QDateTime::currentDateTime());
    // The stream ended (connection closed): what is left, a label without ^XZ included.
    QList<StreamPiece> finish();

    qsizetype bufferedBytes() const { return m_buf.size(); }
    qsizetype maxPieceBytes() const { return m_max; }

private:
    enum class State { Between, InLabel };
    void emitPiece(QList<StreamPiece> &out, StreamPiece::Kind kind, qsizetype length, bool complete);
    void startSkip(StreamPiece::Kind kind);

    QByteArray m_buf;
    State m_state = State::Between;
    QDateTime m_arrival;
    qsizetype m_scan = 0;        // where the next marker search starts in m_buf
    std::optional<StreamPiece> m_held; // a cut piece, delivered when its skip ends
    qsizetype m_max;
};

} // namespace fl::vprinter
