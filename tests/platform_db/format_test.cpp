// Oracle conversions without a database: dates, number models, rounding.

#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"

#include <gtest/gtest.h>

using namespace fl::db;

// Checks the conversion functions directly, with no connection involved. Dates go to day numbers
// and back and through text models; numbers go through rounding, truncation and format models.
// Text or models that cannot be handled give std::nullopt rather than an exception or a near
// value.
TEST(OracleDates, DaysSince1899RoundTrip)
{
    EXPECT_DOUBLE_EQ(toOracleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 1 January 1900 is two days after day zero, 30 December 1899, and noon adds a half: 2.5.
    EXPECT_DOUBLE_EQ(toOracleDate(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_DOUBLE_EQ(toOracleDate(QDate(2026, 12, 15)), 46371.0);
    const QDateTime t(QDate(2026, 3, 29), QTime(2, 30, 0, 250)); // a daylight-saving night in many zones
    // The 250 milliseconds must survive the trip through a double as well.
    EXPECT_EQ(fromOracleDate(toOracleDate(t)), t);
    // The value is 1e-11 of a day, under a microsecond, short of midnight. It must round to the
    // next day rather than be cut to 23:59:59.
    EXPECT_EQ(fromOracleDate(46371.99999999999), QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
}

TEST(OracleDates, ParseAndFormat)
{
    EXPECT_EQ(parseOracleDate(QStringLiteral("5/1/2026"), QStringLiteral("DD/MM/YYYY")), QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
    // A day that the month lacks is refused, not carried over into March.
    EXPECT_EQ(parseOracleDate(QStringLiteral("31/02/2026"), QStringLiteral("DD/MM/YYYY")), std::nullopt);
    EXPECT_EQ(parseOracleDate(QStringLiteral("15/12/2026 x"), QStringLiteral("DD/MM/YYYY")), std::nullopt);
    // AM in the model accepts either half of the day, so 07:08 PM becomes 19:08; DEZ is the
    // Portuguese December.
    EXPECT_EQ(parseOracleDate(QStringLiteral("15-DEZ-2026 07:08 PM"), QStringLiteral("DD-MON-YYYY HH:MI AM")),
              QDateTime(QDate(2026, 12, 15), QTime(19, 8)));
    // Quoted text is copied without its quotes, and DDD is the day of the year padded to three
    // digits.
    EXPECT_EQ(formatOracleDate(QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9)), QStringLiteral("DD/MM/YY HH24:MI:SS \"h\" DDD")),
              QStringLiteral("05/01/26 07:08:09 h 005"));
    EXPECT_EQ(formatOracleDate(QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9)), QStringLiteral("FMDD/MM/YYYY")), QStringLiteral("5/1/2026"));
    EXPECT_EQ(formatOracleDate(QDateTime(QDate(2026, 1, 5), QTime()), QStringLiteral("QQ")), std::nullopt);
}

TEST(OracleNumbers, RoundingIsHalfAwayFromZeroOnDecimalDigits)
{
    // 1.005 and 2.675 are stored slightly below their written values, so plain binary rounding
    // would give 1.00 and 2.67. A negative digit count rounds left of the point: 155 becomes 160.
    const std::tuple<double, int, double> cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {0.125, 2, 0.13}, {1.005, 2, 1.01}, {2.675, 2, 2.68}, {-1.005, 2, -1.01}, {155, -1, 160}, {1.4999, 0, 1},
    };
    for (const auto &[v, d, r] : cases)
        EXPECT_DOUBLE_EQ(oracleRound(v, d), r) << v << " " << d;
    // In doubles 4.35 * 100 falls just below 435, and a plain truncation would give 434.
    EXPECT_DOUBLE_EQ(oracleTrunc(4.35 * 100, 0), 435);
    EXPECT_DOUBLE_EQ(oracleTrunc(-7.99, 1), -7.9);
}

TEST(OracleNumbers, Models)
{
    // The first NLS character is the decimal mark and the second the group mark. Without FM the
    // width is fixed: 999D99 has six places plus one for the sign, so 0.5 becomes four spaces and
    // ".50".
    const std::tuple<double, const char *, const char *, const char *> cases[] = {
        {1234.5, "FM999G990D00", "NLS_NUMERIC_CHARACTERS = ',.'", "1.234,50"},
        {0, "FM990D00", "", "0.00"},
        {0.5, "999D99", "", "    .50"},
        {-3, "FM9990", "", "-3"},
        {7, "S999", "", "  +7"},
        {7, "FM999MI", "", "7"},
        {-7, "999MI", "", "  7-"},
        {12.3456, "FM99.99", "", "12.35"},
        {1000, "FM9,999", "", "1,000"},
    };
    for (const auto &[v, model, nls, expected] : cases)
        EXPECT_EQ(formatOracleNumber(v, QString::fromLatin1(model), QString::fromLatin1(nls)), QString::fromLatin1(expected)) << model;
    EXPECT_EQ(formatOracleNumber(1, QStringLiteral("9X9")), std::nullopt);
    EXPECT_EQ(parseOracleNumber(QStringLiteral("1,5")), std::nullopt);
    EXPECT_EQ(parseOracleNumber(QStringLiteral("12-")), -12.0);
}
