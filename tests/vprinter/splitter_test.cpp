// Cutting a printer's byte stream into labels: however the bytes arrive, and whatever junk
// comes with them, the pieces are the same and memory stays bounded.

#include "platform/vprinter/LabelStreamSplitter.h"

#include <gtest/gtest.h>

namespace {

using fl::vprinter::LabelStreamSplitter;
using fl::vprinter::StreamPiece;

// The fields of a piece that the tests care about, with an equality, so whole lists can be
// compared in one expectation.
struct Cut {
    StreamPiece::Kind kind;
    QByteArray bytes;
    bool complete;
    qsizetype dropped;
    bool operator==(const Cut &o) const { return kind == o.kind && bytes == o.bytes && complete == o.complete && dropped == o.dropped; }
};

QList<Cut> cuts(const QList<StreamPiece> &pieces)
{
    QList<Cut> out;
    for (const StreamPiece &p : pieces)
        out.append({p.kind, p.bytes, p.complete, p.droppedBytes});
    return out;
}

// Feeds the stream in slices of `step` bytes, the last possibly shorter, then finishes it. The
// default limit of 1 MiB is far above these streams, so nothing is dropped for size.
QList<Cut> feedInSteps(const QByteArray &stream, qsizetype step, qsizetype max = 1 << 20)
{
    LabelStreamSplitter s(max);
    QList<StreamPiece> pieces;
    for (qsizetype i = 0; i < stream.size(); i += step)
        pieces += s.feed(stream.mid(i, step));
    pieces += s.finish();
    return cuts(pieces);
}

const auto Label = StreamPiece::Kind::Label;
const auto Between = StreamPiece::Kind::Between;

TEST(LabelStreamSplitter, SameLabelsWhateverTheChunking)
{
    // A download keeps its own line break in its piece, while the breaks after the labels yield no
    // piece.
    const QByteArray dg = "~DGR:A.GRF,2,1,FFFF\r\n";
    const QByteArray one = "^XA^FO1,1^XGR:A.GRF^FS^XZ";
    // Lower-case commands must delimit a label too, and its bytes come out unchanged.
    const QByteArray two = "^xa^FDtwo^FS^xz";
    const QByteArray stream = dg + one + "\r\n" + two + "\r\n";
    const QList<Cut> expected = {{Between, dg, true, 0}, {Label, one, true, 0}, {Label, two, true, 0}};
    // Step 1 cuts each command apart; the last step delivers everything in one call.
    for (qsizetype step : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), stream.size()}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(feedInSteps(stream, step), expected);
    }
}

TEST(LabelStreamSplitter, UnfinishedLabelIsDeliveredWhenTheStreamEnds)
{
    LabelStreamSplitter s;
    EXPECT_TRUE(s.feed("^XA^FO1,1^FDno end").isEmpty());
    const QList<Cut> rest = cuts(s.finish());
    EXPECT_EQ(rest, (QList<Cut>{{Label, "^XA^FO1,1^FDno end", false, 0}}));
    // finish() must also empty the buffer.
    EXPECT_EQ(s.bufferedBytes(), 0);
}

TEST(LabelStreamSplitter, TenMegabytesOfNoiseStayBounded)
{
    const qsizetype max = 64 * 1024;
    // Noise between labels, then a label that never ends, then a good label after its ^XZ.
    QByteArray noise(10 * 1024 * 1024, 'x');
    LabelStreamSplitter s(max);
    QList<StreamPiece> pieces;
    qsizetype peak = 0;
    auto feed = [&](const QByteArray &bytes) {
        for (qsizetype i = 0; i < bytes.size(); i += 100000) {
            pieces += s.feed(bytes.mid(i, 100000));
            // The peak is sampled after each slice, so the bound below allows one slice above the
            // limit.
            peak = qMax(peak, s.bufferedBytes());
        }
    };
    feed(noise);
    feed("^XA^FDhuge");
    feed(noise);
    // The ^XZ ends the oversized label, and the good label follows in the same call.
    feed("^XZ^XA^FDgood^FS^XZ");
    pieces += s.finish();
    EXPECT_LE(peak, max + 100000);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].kind, Between);
    EXPECT_EQ(pieces[0].bytes.size(), max);
    EXPECT_EQ(pieces[0].droppedBytes, noise.size() - max);
    EXPECT_EQ(pieces[1].kind, Label);
    // A label that lost bytes counts as incomplete even though its ^XZ arrived.
    EXPECT_FALSE(pieces[1].complete);
    EXPECT_EQ(pieces[1].bytes.size(), max);
    // No byte goes uncounted: 10 for the opening, 10485760 of noise and 3 for the ^XZ make
    // 10485773, kept and dropped together.
    EXPECT_EQ(pieces[1].bytes.size() + pieces[1].droppedBytes, qsizetype(strlen("^XA^FDhuge")) + noise.size() + 3);
    EXPECT_EQ(pieces[2].bytes, QByteArray("^XA^FDgood^FS^XZ"));
    EXPECT_TRUE(pieces[2].complete);
}

} // namespace
