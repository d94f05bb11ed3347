/*
 * Feeds byte chunks to the splitter and compares the packets it emits, covering delimiters cut
 * across chunks, noise, calls made from inside the packet handler, and the memory limit. Packets
 * are signalled during feed() itself, so results can be compared right after it without an event
 * loop. Each byte becomes one Latin-1 character.
 */
#include "platform/devices/PacketSplitter.h"

#include <gtest/gtest.h>

#include <QStringList>

using fl::devices::PacketSplitter;

namespace {

// An empty start or stop means that this delimiter is not used; include tells whether the
// delimiters stay in the packet.
struct SplitCase {
    const char *label;
    QByteArray start;
    QByteArray stop;
    bool include;
    QList<QByteArray> chunks;
    QStringList packets;
};

// The connected handler refers to the local list, so the splitter must not be fed again once this
// function has returned.
QStringList run(PacketSplitter &splitter, const QList<QByteArray> &chunks)
{
    QStringList got;
    QObject::connect(&splitter, &PacketSplitter::packet, [&](const QString &p) { got << p; });
    for (const QByteArray &c : chunks)
        splitter.feed(c);
    return got;
}

} // namespace

TEST(PacketSplitter, CutsPacketsBetweenStartAndStop)
{
    const QByteArray crlf("\r\n");
    const QByteArray stx("\x02");
    // In "two and a half", A1 and B2 leave with the first chunk while C waits for the second,
    // which makes C3. With a start but no stop, A and B are each ended by the next \x02, and what
    // follows the last one stays pending. The literals are broken after \x02 because a hex escape
    // takes in the hex digits that follow it.
    const SplitCase cases[] = {
        {"one packet", {}, crlf, false, {"barcode\r\n"}, {"barcode"}},
        {"split across writes", {}, crlf, false, {"bar", "co", "de\r", "\n"}, {"barcode"}},
        {"two in one write", {}, crlf, false, {"P000123\r\nC000045\r\n"}, {"P000123", "C000045"}},
        {"two and a half", {}, crlf, false, {"A1\r\nB2\r\nC", "3\r\n"}, {"A1", "B2", "C3"}},
        {"stop kept", {}, crlf, true, {"A1\r\nB2\r\n"}, {"A1\r\n", "B2\r\n"}},
        {"empty packet dropped", {}, crlf, false, {"\r\nA\r\n\r\n"}, {"A"}},
        {"noise before start dropped", stx, "\r", false, {"\xff\x13noise\x02" "12.345\r"}, {"12.345"}},
        {"start and stop kept", stx, "\r", true, {"xx\x02" "12.345\r"}, {"\x02" "12.345\r"}},
        {"start split across writes", "<<", ">>", false, {"zz<", "<abc>", ">"}, {"abc"}},
        {"cut-off frame restarts at last start", stx, "\r", false, {"\x02" "12.3\x02" "0012.34\r"}, {"0012.34"}},
        {"start only: next start ends packet", stx, {}, false, {"\x02" "A\x02" "B\x02"}, {"A", "B"}},
        {"no start, no stop: every chunk", {}, {}, false, {"abc", "def"}, {"abc", "def"}},
        {"latin-1 bytes", {}, "\r", false, {"\xe7\xe3o\r"}, {QString::fromLatin1("\xe7\xe3o")}},
        {"NUL bytes pass without discard", {}, "\r", false, {QByteArray("a\0b\r", 4)}, {QString::fromLatin1("a\0b", 3)}},
    };
    for (const auto &c : cases) {
        // A new splitter for each case keeps leftover bytes and earlier handlers out of the next
        // one.
        PacketSplitter splitter;
        splitter.setStartString(QString::fromLatin1(c.start));
        splitter.setStopString(QString::fromLatin1(c.stop));
        splitter.setIncludeStrings(c.include);
        EXPECT_EQ(run(splitter, c.chunks), c.packets) << c.label;
    }
}

TEST(PacketSplitter, HandlerIsNeverReentered)
{
    PacketSplitter splitter;
    splitter.setStopString(QStringLiteral("\r\n"));
    QStringList got;
    int depth = 0;
    int maxDepth = 0;
    QObject::connect(&splitter, &PacketSplitter::packet, [&](const QString &p) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        got << p;
        // The nested feed() must only queue its data. Emitting at once would enter this handler a
        // second time before it has finished, and maxDepth would reach 2.
        if (p == QLatin1String("first")) // more data arrives while the first packet is handled
            splitter.feed("second\r\nthird\r\n");
        --depth;
    });
    splitter.feed("first\r\n");
    // The outer feed() has delivered the queued packets as well before it returns, in order of
    // arrival.
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(got, (QStringList{"first", "second", "third"}));
}

TEST(PacketSplitter, ResetDropsPartialAndPendingPackets)
{
    PacketSplitter splitter;
    splitter.setStopString(QStringLiteral("\r\n"));
    QStringList got;
    QObject::connect(&splitter, &PacketSplitter::packet, [&](const QString &p) {
        got << p;
        if (p == QLatin1String("first")) {
            splitter.feed("queued\r\npart"); // arrives during the handler: not yet delivered
            splitter.reset();                // the handler clears the buffers
            // Data fed after the reset, still inside the handler, is kept and delivered once the
            // handler returns.
            splitter.feed("after\r\n");
        }
    });
    splitter.feed("first\r\n");
    // Had the reset left "part" in the buffer, this would complete it to "partial"; getting "ial"
    // shows that it was dropped.
    splitter.feed("ial\r\n");
    EXPECT_EQ(got, (QStringList{"first", "after", "ial"}));
}

TEST(PacketSplitter, MemoryStaysBoundedWithoutStopText)
{
    PacketSplitter splitter;
    splitter.setStartString(QStringLiteral("\x02"));
    splitter.setStopString(QStringLiteral("\x03"));
    splitter.setMaxBufferSize(1024);
    QStringList got;
    QObject::connect(&splitter, &PacketSplitter::packet, [&](const QString &p) { got << p; });
    const QByteArray noise(4096, 'x');
    splitter.feed("\x02");
    // 100 chunks of 4096 bytes follow a start with no stop, about 400 KB against a limit of 1024.
    for (int i = 0; i < 100; ++i) {
        splitter.feed(noise);
        // One chunk above the limit is tolerated here, 5120 bytes in all; the check after the loop
        // holds the splitter to 1024.
        ASSERT_LE(splitter.bufferedBytes(), 1024 + noise.size());
    }
    EXPECT_LE(splitter.bufferedBytes(), 1024);
    // A new start recovers from the overflow: only ok comes out, with none of the noise in front
    // of it.
    splitter.feed("\x02ok\x03");
    EXPECT_EQ(got, QStringList{"ok"});
}
