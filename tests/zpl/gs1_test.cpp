// The GS1 check of barcodes on labels: EAN-13 and GS1-128 check digits, identifier formats
// and weight identifiers, through zint's own verification.

#include "platform/zpl/Gs1.h"
#include "platform/zpl/ZplRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace fl::zpl;

TEST(Gs1Check, FlagsBadCheckDigitsAndFormats)
{
    struct Case { const char *field; bool ok; const char *why; };
    const Case cases[] = {
        // EAN-13: the printer computes the 13th digit from 12; a 13th digit given must match.
        {"^BEN,80^FD789123456789", true, ""},
        {"^BEN,80^FD7891234567895", true, ""},
        {"^BEN,80^FD7891234567894", false, "check digit"},
        // GS1-128 in the printer's GS1 mode, with identifiers in parentheses.
        {"^BCN,80,Y,N,N,D^FD(01)07891234567895(3102)001250(11)261201", true, ""},
        {"^BCN,80,Y,N,N,D^FD(01)07891234567894(3102)001250", false, "check"},
        {"^BCN,80,Y,N,N,D^FD(01)07891234567895(3102)1250", false, "3102"},         // weight needs 6 digits
        {"^BCN,80,Y,N,N,D^FD(01)07891234567895(11)261301", false, "11"},           // month 13
        {"^BCN,80,Y,N,N,D^FD(01)07891234567895(3102)00125A", false, "3102"},
        // The same data written with FNC1 (>8) and no parentheses.
        {"^BCN,80,Y,N,N^FD>;>80107891234567895310200125010LOT1", true, ""},
        {"^BCN,80,Y,N,N^FD>;>80107891234567890310200125010LOT1", false, "check"},
        // Plain Code 128 is not GS1: nothing to check.
        {"^BCN,80,Y,N,N^FD07891234567894", true, "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        GraphicStore store;
        ZplRenderer renderer(store);
        const StreamResult r = renderer.render(QByteArray("^XA^FO40,40^BY2") + c.field + "^FS^XZ");
        ASSERT_EQ(r.labels.size(), 1);
        const ZplLabel &label = r.labels.first();
        if (QByteArray(c.why) == "-") {
            EXPECT_TRUE(label.gs1.isEmpty());
            continue;
        }
        ASSERT_EQ(label.gs1.size(), 1);
        EXPECT_EQ(label.gs1.first().ok, c.ok) << label.gs1.first().message.toStdString();
        EXPECT_EQ(label.gs1Ok(), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(label.gs1.first().message.contains(QLatin1String(c.why), Qt::CaseInsensitive)) << label.gs1.first().message.toStdString();
            EXPECT_TRUE(labelReport(label).contains(QLatin1String("GS1"))); // and in the job's report
        }
        EXPECT_FALSE(label.image.isNull()); // a bad barcode is still printed, as a printer would
    }
}

TEST(Gs1Check, SplitsUnbracketedDataByIdentifierLengths)
{
    QString error;
    EXPECT_EQ(gs1Bracketed("0107891234567895310200125010LOT1\x1D" "21SER9", &error),
              QStringLiteral("[01]07891234567895[3102]001250[10]LOT1[21]SER9"));
    EXPECT_EQ(gs1Bracketed("(01) 07891234567895 (3102) 001250", &error), QStringLiteral("[01]07891234567895[3102]001250"));
    EXPECT_TRUE(gs1Bracketed("0", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
