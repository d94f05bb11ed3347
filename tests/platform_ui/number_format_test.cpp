// Number pictures of reports and grid footers.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/ui/report/NumberFormat.h"

#include <QDateTime>
#include <gtest/gtest.h>

using fl::report::formatNumber;
using fl::report::formatValue;

TEST(NumberFormat, PicturesOfTheReportsAndFooters)
{
    struct Case {
        double value;
        const char *picture;
        const char *expected;
    };
    // Pictures use the comma for grouping and the dot for decimals, while the expected texts use
    // the dot for thousands and the comma for decimals. Halves round away from zero, so 0.5 gives
    // 1 and 2.5 gives 3, and a value that rounds to zero loses its sign, so -0.4 gives 0. The # in
    // "0.0#" is an optional place: 3.1 stays 3,1 and 3.14159 becomes 3,14.
    const Case cases[] = {
        {1234.5, "#,0.000;-#,0.000", "1.234,500"},
        {-1234.5, "#,0.000;-#,0.000", "-1.234,500"},
        {0.0004, "#,0.000;-#,0.000", "0,000"},
        {12, "Total:,0", "Total:12"},
        {12345, "Total:,0", "Total:12.345"},
        {1234567.891, "###,###,###,##0.000", "1.234.567,891"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {-0.4, "0", "0"},
        {-7, "0", "-7"},
        {3.1, "0.0#", "3,1"},
        {3.14159, "0.0#", "3,14"},
        {0, "#,0.000;-#,0.000;Zero", "Zero"},
        {5, "'R$' 0.00", "R$ 5,00"},
        {0.25, "#.00", ",25"},
        {2.5, "", "2,5"},
        {3, "", "3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.picture;
}

TEST(NumberFormat, ValuesOfEachType)
{
    // Without a picture the type decides the text: a null value gives an empty string, a date at
    // midnight drops its time, and an integer gets no thousands mark.
    EXPECT_EQ(formatValue(QVariant()), QString());
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), QStringLiteral("15/03/2024"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 15), QTime(10, 30))), QStringLiteral("15/03/2024 10:30:00"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 15), QTime(10, 30)), QStringLiteral("dd/MM")), QStringLiteral("15/03"));
    EXPECT_EQ(formatValue(qlonglong(1234)), QStringLiteral("1234"));
    EXPECT_EQ(formatValue(12.5, QStringLiteral("#,0.000")), QStringLiteral("12,500"));
    EXPECT_EQ(formatValue(QStringLiteral("Misto")), QStringLiteral("Misto"));
}
