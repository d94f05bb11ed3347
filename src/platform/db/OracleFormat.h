#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace fl::db {

// The Oracle conversions behind TO_CHAR, TO_DATE, TO_NUMBER, TRUNC and ROUND, on the layer's
// date representation (QDateTime / days since 1899-12-30). Each returns nothing when the
// input does not fit the format; the SQL functions turn that into the Oracle error.

// Date format elements: DD, DDD, MM, MON, YYYY, YY, HH24, HH12, HH, MI, SS, AM/PM, FM, "text",
// and the separators / - : . , ; blank.
std::optional<QString> formatOracleDate(const QDateTime &dt, const QString &format);
std::optional<QDateTime> parseOracleDate(const QString &text, const QString &format);
// TRUNC(d, fmt): DD/DDD/J day, MM/MON/MONTH month, YYYY/YEAR/YY/Y year, HH/HH24/HH12 hour, MI minute.
std::optional<QDateTime> truncOracleDate(const QDateTime &dt, const QString &format);

// Number format models: 9, 0, D, G, '.', ',', FM, S, MI, $; nls is the NLS_NUMERIC_CHARACTERS
// argument ("NLS_NUMERIC_CHARACTERS = ',.'"), decimal then group character.
std::optional<QString> formatOracleNumber(double value, const QString &format, const QString &nls = {});
// TO_CHAR(n) without a format: Oracle's shortest text (0.5 -> ".5", -0.5 -> "-.5").
QString oracleNumberText(double value);
std::optional<double> parseOracleNumber(const QString &text, const QString &format = {}, const QString &nls = {});

// ROUND half away from zero, decimal-exact for the digits a double carries.
double oracleRound(double value, int digits);
// The result of + - * / on numbers that are not both integers: the double nearest to the
// result rounded to 15 significant decimal digits. Values written with up to 15 significant
// digits (weights, prices, dates to the millisecond) then add, subtract and compare exactly as
// decimals do: 0.1 + 0.2 = 0.3, 10.3 - 10 = 0.3.
double decimalResult(double value);
double oracleTrunc(double value, int digits);

} // namespace fl::db
