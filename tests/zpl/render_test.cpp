// The renderer: fields land where ^FO/^FT put them (bounding boxes of the dots drawn, not
// golden pictures), graphics downloaded once show on later labels, every unknown command is
// reported, and broken input is reported without harm.

#include "zpl/ZbarDecode.h"

#include "platform/zpl/ZplRenderer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using namespace fl::zpl;

// Bounding box of the non-white dots inside `area` (the whole picture by default).
QRect inkBounds(const QImage &picture, QRect area = {})
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    if (area.isNull())
        area = img.rect();
    area = area.intersected(img.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(row[x]) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

ZplLabel renderOne(const QByteArray &zpl, int dpi = 203)
{
    GraphicStore store;
    ZplRenderer renderer(store, dpi);
    StreamResult r = renderer.render(zpl);
    EXPECT_EQ(r.labels.size(), 1);
    return r.labels.isEmpty() ? ZplLabel() : r.labels.first();
}

TEST(ZplRender, TextLandsWhereFieldOriginAndTypesetPutIt)
{
    struct Case {
        const char *zpl;
        QRect expected;  // where the ink must be: each edge within the tolerance
        int tolerance;
    };
    // "HELLO" in font 0 at 40 dots: capitals about 30 dots tall, about 125 dots wide.
    const Case cases[] = {
        // ^FO: the top-left corner of the text.
        {"^XA^FO100,200^A0N,40,40^FDHELLO^FS^XZ", QRect(QPoint(100, 200), QPoint(225, 232)), 8},
        // ^FT: the left end of the baseline (capitals have no descender).
        {"^XA^FT100,200^A0N,40,40^FDHELLO^FS^XZ", QRect(QPoint(100, 170), QPoint(225, 200)), 8},
        // ^LH moves every field.
        {"^XA^LH50,60^FO100,200^A0N,40,40^FDHELLO^FS^XZ", QRect(QPoint(150, 260), QPoint(275, 292)), 8},
        // Rotated 90°: reads downwards, the box still starts at the origin.
        {"^XA^FO300,100^A0R,40,40^FDHELLO^FS^XZ", QRect(QPoint(308, 100), QPoint(340, 225)), 8},
        // ^FB centre: a short word in a 600-dot block sits around its middle (x 300+300).
        {"^XA^FO300,100^A0N,40,40^FB600,1,0,C^FDHELLO^FS^XZ", QRect(QPoint(537, 100), QPoint(662, 132)), 10},
        // ^MU: a 200-dpi layout scaled for 300 dpi puts the field at 1.5 times its numbers.
        {"^XA^MUD,200,300^FO100,200^A0N,40,40^FDHELLO^FS^XZ", QRect(QPoint(150, 300), QPoint(337, 348)), 12},
    };
    for (const Case &c : cases) {
        const ZplLabel label = renderOne(c.zpl, QByteArray(c.zpl).contains("^MU") ? 300 : 203);
        const QRect ink = inkBounds(label.image);
        SCOPED_TRACE(c.zpl);
        ASSERT_FALSE(ink.isNull());
        EXPECT_NEAR(ink.left(), c.expected.left(), c.tolerance);
        EXPECT_NEAR(ink.top(), c.expected.top(), c.tolerance);
        EXPECT_NEAR(ink.right(), c.expected.right(), c.tolerance * 2); // width depends on the font
        EXPECT_NEAR(ink.bottom(), c.expected.bottom(), c.tolerance);
        EXPECT_TRUE(label.unknownCommands.isEmpty());
    }
}

TEST(ZplRender, BarcodeAndBoxesLandAtTheirOrigin)
{
    const ZplLabel label = renderOne("^XA^FO100,50^BY2^BCN,100,N,N,N^FD12345678^FS"
                                     "^FO100,300^GB200,80,4^FS^FT400,500^GB50,50,50^FS^XZ");
    const QRect bars = inkBounds(label.image, QRect(0, 0, 800, 200));
    EXPECT_EQ(bars.topLeft(), QPoint(100, 50));
    EXPECT_EQ(bars.height(), 100);
    EXPECT_EQ(inkBounds(label.image, QRect(0, 250, 380, 200)), QRect(100, 300, 200, 80));
    EXPECT_EQ(inkBounds(label.image, QRect(380, 400, 200, 200)), QRect(400, 450, 50, 50)); // ^FT: bottom-left
    const QList<DecodedSymbol> read = decodeBarcodes(label.image);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().data, QByteArray("12345678"));
}

TEST(ZplRender, EverySymbologyDecodesToItsData)
{
    struct Case { const char *field; const char *type; const char *data; };
    const Case cases[] = {
        {"^BCN,80,Y,N,N^FDBOX-0042", "CODE-128", "BOX-0042"},
        {"^BCN,80,Y,N,N^FD>;123456>6AB", "CODE-128", "123456AB"},
        {"^BEN,80,Y^FD789123456789", "EAN-13", "7891234567895"},
        {"^B3N,N,80,Y^FDPALLET42", "CODE-39", "PALLET42"},
        {"^B2N,80,Y^FD00123456", "I2/5", "00123456"},
        {"^BQN,2,5^FDMA,P000123", "QR-Code", "P000123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const ZplLabel label = renderOne(QByteArray("^XA^FO60,60^BY2") + c.field + "^FS^XZ");
        EXPECT_TRUE(label.problems.isEmpty()) << label.problems.join(QLatin1Char(';')).toStdString();
        const QList<DecodedSymbol> read = decodeBarcodes(label.image);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().type, QLatin1String(c.type));
        EXPECT_EQ(read.first().data, QByteArray(c.data));
    }
}

TEST(ZplRender, TwoLabelsAfterAGraphicDownloadBothShowTheGraphic)
{
    // 16 x 4 dots: a solid bar over a checker row, in plain, compressed and base64 forms.
    const QByteArray forms[] = {
        "~DGR:BAR.GRF,8,2,FFFFFFFFAAAAAAAA",
        "~DGE:BAR,8,2,JF:NA:",                          // J = 3 times F, : = repeat row, N = 8 times A
        "~DGR:BAR.GRF,8,2,:B64:" + QByteArray::fromHex("FFFFFFFFAAAAAAAA").toBase64() + ":0000",
    };
    for (const QByteArray &download : forms) {
        SCOPED_TRACE(download.constData());
        const bool otherDevice = download.contains("E:BAR");
        const QByteArray recall = otherDevice ? "E:BAR.GRF" : "R:BAR.GRF";
        GraphicStore store;
        ZplRenderer renderer(store);
        const StreamResult r = renderer.render(download + "\r\n^XA^FO100,100^XG" + recall + ",2,2^FS^XZ\r\n"
                                               "^XA^FO10,10^A0N,30^FDSECOND^FS^FO300,400^XG" + recall + ",1,1^FS^XZ");
        EXPECT_EQ(r.downloads, QStringList{QString::fromLatin1(recall)});
        EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(QLatin1Char(';')).toStdString();
        ASSERT_EQ(r.labels.size(), 2);
        EXPECT_EQ(inkBounds(r.labels[0].image), QRect(100, 100, 32, 8)); // magnified twice
        EXPECT_EQ(inkBounds(r.labels[1].image, QRect(250, 350, 200, 200)), QRect(300, 400, 16, 4));
        // Row 3 of the graphic alternates dots: 1010...
        EXPECT_LT(qGray(r.labels[1].image.pixel(300, 403)), 128);
        EXPECT_GT(qGray(r.labels[1].image.pixel(301, 403)), 128);
        EXPECT_TRUE(r.labels[1].problems.isEmpty());
    }
}

TEST(ZplRender, MissingGraphicAndUnknownCommandsAreReported)
{
    const ZplLabel label = renderOne("^XA^MMT^ZZ9,9^FO10,10^XGR:NONE.GRF^FS^FO10,100^A0N,30^FDok^FS^ZZ1^XZ");
    EXPECT_EQ(label.unknownCommands, QStringList{QStringLiteral("^ZZ")}); // once, though seen twice
    ASSERT_EQ(label.problems.size(), 1);
    EXPECT_TRUE(label.problems.first().contains(QLatin1String("R:NONE.GRF")));
    EXPECT_FALSE(inkBounds(label.image).isNull()); // the rest is printed
}

TEST(ZplRender, FieldHexAndUtf8AndReverse)
{
    ZplLabel label = renderOne("^XA^CI28^FO10,10^A0N,30^FH^FDA_C3_A7_5F^FS"
                               "^FO100,100^GB300,100,100^FS^FO120,120^FR^A0N,60^FDWHITE^FS^XZ");
    ASSERT_EQ(label.elements.size(), 3);
    EXPECT_EQ(label.elements[0].text, QStringLiteral("Aç_"));
    // The reversed text punches white dots into the black box.
    int white = 0;
    for (int y = 120; y < 180; ++y)
        for (int x = 120; x < 300; ++x)
            white += qGray(label.image.pixel(x, y)) > 128;
    EXPECT_GT(white, 500);
}

TEST(ZplRender, BrokenInputIsReportedAndBounded)
{
    GraphicStore store(64 * 1024);
    ZplRenderer renderer(store);
    // No ^XZ: drawn and flagged.
    StreamResult r = renderer.render("^XA^FO10,10^A0N,30^FDcut here");
    ASSERT_EQ(r.labels.size(), 1);
    EXPECT_FALSE(r.labels.first().terminated);
    EXPECT_FALSE(r.labels.first().problems.isEmpty());
    // Garbage between labels: counted, the labels still print.
    r = renderer.render("hello printer\x01\x02^XA^FO10,10^A0N,30^FDone^FS^XZ%%%garbage%%%");
    EXPECT_EQ(r.labels.size(), 1);
    EXPECT_EQ(r.strayBytes, qsizetype(strlen("helloprinter%%%garbage%%%")));
    // Graphics over the memory budget, an absurd size, bad hex: refused with a reason.
    r = renderer.render("~DGR:BIG.GRF,1000000,100,00~DGR:ODD.GRF,10,3,00~DGR:BAD.GRF,4,2,ZZZZ"
                        "^XA^PW99999999^LL99999999^FO10,10^GB10,10,10^FS^XZ");
    EXPECT_EQ(r.problems.size(), 3) << r.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.downloads.isEmpty());
    ASSERT_EQ(r.labels.size(), 1);
    EXPECT_LE(qsizetype(r.labels.first().image.width()) * r.labels.first().image.height(), 24 * 1000 * 1000);
    // Noise: a megabyte of random bytes with stray prefixes in it never crashes.
    QByteArray noise(1024 * 1024, '\0');
    quint32 seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    r = renderer.render(noise);
    EXPECT_GT(r.strayBytes, 0);
}

} // namespace
