/*
 * Provides Oracle's scalar SQL functions and its + - * / arithmetic as SQLite user functions named
 * ora_*. registerScalarFunctions walks the kFunctions table and binds each entry to a connection,
 * after which SQLite calls the bound function with its arguments as sqlite3_value pointers. A
 * typical function settles NULL first, converts its arguments through text, number or dateArg,
 * computes, and stores the outcome through resultText, resultNumber or resultDate. When number or
 * dateArg returns false the Oracle error is already set in the context, so the caller must return
 * without storing a result. Dates travel through SQL as plain day numbers, so only the function or
 * format applied tells a date from a number.
 */
#include "platform/db/OracleFunctions.h"

#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace fl::db::functions {

namespace {

// Looks at the storage class only: a zero-length text value is not NULL here, it becomes NULL only
// when it passes through resultText.
bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Text that spells a number, such as '12', does not count; it has to go through number() to be
// converted.
bool isNumber(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Text of a value as Oracle converts it implicitly (numbers without trailing zeros).
QString text(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        // NULL reads as empty text. fnConcat relies on this to skip NULLs, and optional format
        // arguments that are NULL act as if absent.
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return oracleNumberText(sqlite3_value_double(v));
    default:
        // Blobs land here as well and are read as UTF-8. The byte count sets the length, so a zero
        // character inside the value does not cut it short.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// Number of a value; text must be a valid number ("ORA-01722" otherwise).
bool number(sqlite3_context *ctx, sqlite3_value *v, double *out)
{
    // An integer beyond 2^53 can lose digits when read as a double. Functions that must keep
    // integers exact test for SQLITE_INTEGER before they call this.
    if (isNumber(v)) {
        *out = sqlite3_value_double(v);
        return true;
    }
    // Callers rule out NULL beforehand, because NULL would arrive here as empty text rather than
    // as a missing value.
    const auto parsed = parseOracleNumber(text(v));
    if (!parsed) {
        oraError(ctx, 1722, QStringLiteral("invalid number"));
        return false;
    }
    *out = *parsed;
    return true;
}

// Text that a function has emptied, for instance by trimming blanks from a blank string, thus
// reaches SQL as NULL.
void resultText(sqlite3_context *ctx, const QString &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx); // Oracle: the empty string is NULL
        return;
    }
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because b is destroyed
    // on return.
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, double v)
{
    // A whole value is stored as an integer, so 3.0 reads back as 3 and later arithmetic can take
    // the exact integer path. The limit lies just below 2^53, where doubles still hold every whole
    // number, and also keeps the cast in range; infinities and NaN stay doubles.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// Oracle's longest text value in SQL (VARCHAR2, characters here).
constexpr int kMaxText = 4000;

// A whole number argument (positions, lengths, counts) as Oracle truncates it, clamped into
// [-bound, bound] so that no conversion overflows.
qint64 wholeArg(double v, qint64 bound)
{
    // NaN compares false with both bounds and would otherwise reach the cast, whose result is then
    // undefined.
    if (std::isnan(v))
        return 0;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The bounds are compared as doubles, before
    // the cast, since a huge double does not fit in 64 bits.
    const double t = std::trunc(v);
    if (t > static_cast<double>(bound))
        return bound;
    if (t < -static_cast<double>(bound))
        return -bound;
    return static_cast<qint64>(t);
}

// The date in a value; false (with Oracle's error set) when it is no number or no date.
bool dateArg(sqlite3_context *ctx, sqlite3_value *v, QDateTime *out)
{
    // No date format is applied here: text is accepted only if it reads as a number, which is then
    // taken as a day count.
    double d = 0;
    if (!number(ctx, v, &d))
        return false;
    *out = fromOracleDate(d);
    if (!out->isValid() || out->date().year() < -4712 || out->date().year() > 9999) {
        oraError(ctx, 1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
        return false;
    }
    return true;
}

// Stores a computed date, refusing one beyond Oracle's calendar.
void resultDate(sqlite3_context *ctx, const QDateTime &dt)
{
    // Also catches an invalid date left by calendar arithmetic; fnAddMonths leans on this instead
    // of checking its target itself.
    if (!dt.date().isValid() || dt.date().year() < -4712 || dt.date().year() > 9999) {
        oraError(ctx, 1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
        return;
    }
    sqlite3_result_double(ctx, toOracleDate(dt));
}

// For functions where one NULL argument makes the whole result NULL. NVL, DECODE, REPLACE and
// CONCAT give NULL a meaning of its own and test argument by argument.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

// The chosen value is passed on with its own type; the second argument is not converted to the
// type of the first. SQLite has evaluated both arguments before the call, so an error in the
// second surfaces even when the first is not NULL.
void fnNvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

// DECODE's result: converted to text when the first result is text, as Oracle does.
void decodeResult(sqlite3_context *ctx, sqlite3_value *v, bool asText)
{
    if (asText && isNumber(v))
        resultText(ctx, text(v));
    else
        sqlite3_result_value(ctx, v);
}

// DECODE(expr, search, result, ..., [default]): expr and every search value are compared in the
// type of the first search value (numbers: text converted, ORA-01722 when it is no number;
// text: numbers written as text). NULL matches NULL.
void fnDecode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // DECODE is registered for any number of arguments, so this check has to come before argv[2]
    // is read.
    if (argc < 3) {
        oraError(ctx, 938, QStringLiteral("not enough arguments for function DECODE"));
        return;
    }
    // When the first search value is NULL, the type of expr decides instead. DECODE('5', 5, 'a')
    // compares numbers and matches; DECODE(5, '5.0', 'a') compares the texts "5" and "5.0" and
    // does not.
    const bool numeric = isNull(argv[1]) ? isNumber(argv[0]) : isNumber(argv[1]);
    const bool textResult = sqlite3_value_type(argv[2]) == SQLITE_TEXT;
    double key = 0;
    // A NULL expr leaves key at 0, which does no harm: the loop settles NULLs before it looks at
    // key.
    if (numeric && !isNull(argv[0]) && !number(ctx, argv[0], &key))
        return;
    const QString keyText = numeric || isNull(argv[0]) ? QString() : text(argv[0]);
    int i = 1;
    // Walks the search/result pairs. Afterwards i equals argc when there is no default, or points
    // at the lone last argument: with 4 arguments the loop stops at i = 3, the default; with 5 it
    // stops at i = 5.
    for (; i + 1 < argc; i += 2) {
        bool match = false;
        if (isNull(argv[0]) || isNull(argv[i])) {
            match = isNull(argv[0]) && isNull(argv[i]);
        } else if (numeric) {
            double v = 0;
            // Search values are converted one by one, so an invalid number after the matching pair
            // raises no error.
            if (!number(ctx, argv[i], &v))
                return;
            match = v == key;
        } else {
            match = text(argv[i]) == keyText;
        }
        if (match) {
            decodeResult(ctx, argv[i + 1], textResult);
            return;
        }
    }
    if (i < argc)
        decodeResult(ctx, argv[i], textResult);
    else
        sqlite3_result_null(ctx);
}

// TRUNC or ROUND of a number to n digits (0 when absent); an integer kept to n >= 0 digits
// comes back unchanged.
void toDigits(sqlite3_context *ctx, int argc, sqlite3_value **argv, double (*f)(double, int))
{
    // Returning the original value keeps large integers exact, as they skip the trip through a
    // double. A negative digit count really changes the number, for example 1250 rounded to -2
    // digits is 1300, so it goes on below.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && (argc == 1 || sqlite3_value_int(argv[1]) >= 0)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    double v = 0;
    if (!number(ctx, argv[0], &v))
        return;
    // Clamping first makes the later cast to int safe from overflow. Below -400 the rounding unit
    // exceeds the largest double, about 1.8e308, so the result is 0.
    const qint64 digits = argc > 1 ? wholeArg(sqlite3_value_double(argv[1]), 1000) : 0;
    if (digits > 40) // beyond a double's digits: the number as it is
        sqlite3_result_double(ctx, v);
    else if (digits < -400)
        sqlite3_result_int(ctx, 0);
    else
        sqlite3_result_double(ctx, f(v, static_cast<int>(digits)));
}

// The storage class of the second argument selects the meaning: text is a date format, a number is
// a digit count. With one argument a date such as 45000.75 is simply cut to 45000, which drops the
// time of day.
void fnTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        QDateTime d;
        if (!dateArg(ctx, argv[0], &d))
            return;
        const auto t = truncOracleDate(d, text(argv[1]));
        if (!t) {
            oraError(ctx, 1898, QStringLiteral("too many precision specifiers"));
            return;
        }
        sqlite3_result_double(ctx, toOracleDate(*t));
        return;
    }
    toDigits(ctx, argc, argv, oracleTrunc);
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text here is taken for a date format by its type alone and refused, so it does not reach
    // toDigits, which expects a numeric digit count.
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        oraError(ctx, 1898, QStringLiteral("ROUND with a date format is not supported"));
        return;
    }
    toDigits(ctx, argc, argv, oracleRound);
}

// Tells a number model from a date format, since both arrive as plain text. A model has only the
// listed characters and at least one 9 or 0: FM990D00 qualifies, DD.MM.YYYY fails on Y, and MI or
// SS consist of allowed letters but have no digit, so they count as date formats.
bool isNumberModel(const QString &format)
{
    const QString f = format.toUpper();
    bool digit = false;
    for (QChar c : f) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            digit = true;
        else if (!QStringLiteral("DGFMSI$.,").contains(c))
            return false;
    }
    return digit;
}

void fnToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1 || isNull(argv[1])) {
        resultText(ctx, text(argv[0]));
        return;
    }
    const QString format = text(argv[1]);
    double v = 0;
    // Conversion comes before the choice of format, so text that is no number ends in ORA-01722
    // even when a date format is given.
    if (!number(ctx, argv[0], &v))
        return;
    std::optional<QString> out;
    if (isNumberModel(format)) {
        out = formatOracleNumber(v, format, argc > 2 ? text(argv[2]) : QString());
    } else {
        QDateTime d;
        if (!dateArg(ctx, argv[0], &d))
            return;
        out = formatOracleDate(d, format);
    }
    if (!out) {
        oraError(ctx, 1821, QStringLiteral("date format not recognized"));
        return;
    }
    resultText(ctx, *out);
}

void fnToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number already is a date in this representation; it comes back unchanged and the format is
    // not looked at.
    if (isNumber(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString t = text(argv[0]);
    std::optional<QDateTime> d;
    if (argc > 1 && !isNull(argv[1])) {
        d = parseOracleDate(t, text(argv[1]));
    } else {
        // Without a format the form with a time is tried first, and the date-only form only when
        // that one does not fit.
        d = parseOracleDate(t, QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
        if (!d)
            d = parseOracleDate(t, QStringLiteral("DD/MM/YYYY"));
    }
    if (!d) {
        oraError(ctx, 1861, QStringLiteral("literal does not match format string"));
        return;
    }
    sqlite3_result_double(ctx, toOracleDate(*d));
}

void fnToNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumber(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    // A NULL format or NLS argument becomes empty text, the same as leaving it out.
    const auto v = parseOracleNumber(text(argv[0]), argc > 1 ? text(argv[1]) : QString(), argc > 2 ? text(argv[2]) : QString());
    if (!v) {
        oraError(ctx, 1722, QStringLiteral("invalid number"));
        return;
    }
    resultNumber(ctx, *v);
}

void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = text(argv[0]);
    // The result never exceeds Oracle's longest text: the width is capped before building.
    const int n = static_cast<int>(std::min<qint64>(wholeArg(sqlite3_value_double(argv[1]), kMaxText), kMaxText));
    const QString filler = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
    // The filler test also protects the loop below, which would not end if each pass added
    // nothing.
    if (n <= 0 || filler.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text that is too long loses its right end for LPAD and RPAD alike: 'abcdef' to width 3 gives
    // 'abc'.
    if (s.size() >= n) {
        resultText(ctx, s.left(n));
        return;
    }
    // Repeats the filler past the gap, then cuts it to fit. For 'ab' to width 7 with 'xyz' the gap
    // is 5, so 'xyzxyz' becomes 'xyzxy' and LPAD returns 'xyzxyab'.
    QString fill;
    while (fill.size() < n - s.size())
        fill += filler;
    fill.truncate(n - s.size());
    resultText(ctx, left ? fill + s : s + fill);
}

void fnLpad(sqlite3_context *ctx, int argc, sqlite3_value **argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context *ctx, int argc, sqlite3_value **argv) { pad(ctx, argc, argv, false); }

void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = text(argv[0]);
    const QString sub = text(argv[1]);
    // Positions count from 1, and a negative one counts back from the end. The bound of 2^40
    // leaves ample room for the sums and negations below.
    const qint64 pos = argc > 2 ? wholeArg(sqlite3_value_double(argv[2]), qint64(1) << 40) : 1;
    const qint64 occ = argc > 3 ? wholeArg(sqlite3_value_double(argv[3]), qint64(1) << 40) : 1;
    if (occ <= 0) {
        oraError(ctx, 1428, QStringLiteral("argument '%1' is out of range").arg(occ));
        return;
    }
    // Past this test the start index computed in either branch lies inside the text.
    if (pos == 0 || sub.isEmpty() || pos > s.size() || -pos > s.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    qsizetype found = -1;
    if (pos > 0) {
        qsizetype from = pos - 1;
        for (qint64 k = 0; k < occ; ++k) {
            found = s.indexOf(sub, from);
            if (found < 0)
                break;
            // Moves on by one character, not by the length of sub, so overlapping matches count:
            // the second 'aa' in 'aaaa' is at position 2.
            from = found + 1;
        }
    } else {
        // Searches backward for a match that starts at or before this index. In 'abcabc' with
        // position -1, from is 5 and 'b' is found at index 4, result 5; the second occurrence
        // gives 2.
        qsizetype from = s.size() + pos;
        for (qint64 k = 0; k < occ; ++k) {
            // After a match at index 0, from is -1, which lastIndexOf would read as the last
            // character and start over from the end.
            if (from < 0) {
                found = -1;
                break;
            }
            found = s.lastIndexOf(sub, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    // Turns the index into a 1-based position, and -1 for no match into 0.
    sqlite3_result_int64(ctx, found + 1);
}

void fnSubstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = text(argv[0]);
    const qint64 len = s.size();
    constexpr qint64 bound = qint64(1) << 40;
    qint64 pos = wholeArg(sqlite3_value_double(argv[1]), bound);
    // Position 0 means the first character. A negative one counts from the end: -3 in 'abcdef'
    // becomes 6 - 3 + 1 = 4, so the result starts at 'd'; -7 becomes 0 and gives NULL.
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc > 2) {
        const qint64 count = wholeArg(sqlite3_value_double(argv[2]), bound);
        if (count < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        // A count beyond the end is harmless because mid stops at the end of the text; limiting it
        // to len keeps the cast in range.
        resultText(ctx, s.mid(pos - 1, static_cast<qsizetype>(std::min(count, len))));
        return;
    }
    resultText(ctx, s.mid(pos - 1));
}

// The first argument's type sets the comparison: numbers convert the others with number(),
// anything else compares as text by character code, without locale rules. On a tie the earlier
// argument wins.
void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool greatest)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    int best = 0;
    if (isNumber(argv[0])) {
        double bestV = sqlite3_value_double(argv[0]);
        for (int i = 1; i < argc; ++i) {
            double v = 0;
            if (!number(ctx, argv[i], &v))
                return;
            if (greatest ? v > bestV : v < bestV) {
                bestV = v;
                best = i;
            }
        }
    } else {
        QString bestT = text(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const QString t = text(argv[i]);
            if (greatest ? t > bestT : t < bestT) {
                bestT = t;
                best = i;
            }
        }
    }
    // Returns the chosen argument itself, not its converted form: GREATEST(1, '3') yields the text
    // '3'.
    sqlite3_result_value(ctx, argv[best]);
}

void fnGreatest(sqlite3_context *ctx, int argc, sqlite3_value **argv) { extreme(ctx, argc, argv, true); }
void fnLeast(sqlite3_context *ctx, int argc, sqlite3_value **argv) { extreme(ctx, argc, argv, false); }

void fnAddMonths(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    QDateTime dt;
    double m = 0;
    if (!dateArg(ctx, argv[0], &dt) || !number(ctx, argv[1], &m))
        return;
    // More months than the calendar holds lands outside it: Oracle's year error, below.
    const qint64 months = wholeArg(m, 1000000);
    QDate target = dt.date().addMonths(static_cast<int>(months));
    // The last day of a month maps to the last day of the target month: 30 April plus one month is
    // first 30 May, then 31 May. The opposite case, 31 January plus one month, is already
    // shortened to the end of February by addMonths.
    if (target.isValid() && dt.date().day() == dt.date().daysInMonth())
        target = QDate(target.year(), target.month(), target.daysInMonth());
    resultDate(ctx, wallClock(target, dt.time()));
}

void fnLastDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QDateTime dt;
    if (!dateArg(ctx, argv[0], &dt))
        return;
    const QDate last(dt.date().year(), dt.date().month(), dt.date().daysInMonth());
    // The time of day is carried over; only the day changes.
    resultDate(ctx, wallClock(last, dt.time()));
}

// Qt's conversion covers Unicode letters, whereas SQLite's built-in upper handles only ASCII by
// default.
void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, text(argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, text(argv[0]).toLower());
}

void trimSides(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left, bool right)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = text(argv[0]);
    // The second argument is a set of characters, not a prefix or suffix: LTRIM('xyxab', 'xy')
    // gives 'ab'.
    const QString set = argc > 1 ? text(argv[1]) : QStringLiteral(" ");
    int a = 0, b = static_cast<int>(s.size());
    if (left)
        while (a < b && set.contains(s[a]))
            ++a;
    // Stops at a, so text made up entirely of trimmed characters ends as an empty range and
    // therefore NULL.
    if (right)
        while (b > a && set.contains(s[b - 1]))
            --b;
    resultText(ctx, s.mid(a, b - a));
}

void fnTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv) { trimSides(ctx, argc, argv, true, true); }
void fnLtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv) { trimSides(ctx, argc, argv, true, false); }
void fnRtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv) { trimSides(ctx, argc, argv, false, true); }

void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A NULL search text leaves the string as it is. A missing or NULL replacement deletes the
    // matches: REPLACE('a-b', '-') gives 'ab'.
    QString s = text(argv[0]);
    if (!isNull(argv[1]))
        s.replace(text(argv[1]), argc > 2 ? text(argv[2]) : QString());
    resultText(ctx, s);
}

// NULL arguments add nothing, so 'a' joined with NULL is 'a', where SQLite's own || would give
// NULL. The result is NULL only when all the text is empty.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString s;
    for (int i = 0; i < argc; ++i)
        s += text(argv[i]);
    resultText(ctx, s);
}

void fnMod(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        // A zero divisor returns the dividend. -1 is handled apart because the smallest 64-bit
        // integer % -1 overflows; the remainder is 0 anyway. The sign follows the dividend, so
        // MOD(-7, 3) is -1, and fmod below keeps the same rule.
        sqlite3_result_int64(ctx, b == 0 ? a : (b == -1 ? 0 : a % b));
        return;
    }
    double a = 0, b = 0;
    if (!number(ctx, argv[0], &a) || !number(ctx, argv[1], &b))
        return;
    resultNumber(ctx, b == 0 ? a : std::fmod(a, b));
}

// Oracle NUMBER arithmetic for + - * / (see decimalResult). NULL gives NULL; text must be a
// number (ORA-01722). Two integers stay exact integers while they fit in 64 bits.
enum class Arith { Add, Sub, Mul, Div };

// The operator is a template argument, so each instance has the plain signature SQLite calls and
// the branches for the other operators are discarded at compile time.
template <Arith Op>
void fnArith(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        sqlite3_int64 r = 0;
        bool overflow = false;
        if constexpr (Op == Arith::Add)
            overflow = __builtin_add_overflow(a, b, &r);
        else if constexpr (Op == Arith::Sub)
            overflow = __builtin_sub_overflow(a, b, &r);
        else if constexpr (Op == Arith::Mul)
            overflow = __builtin_mul_overflow(a, b, &r);
        else {
            if (b == 0) {
                oraError(ctx, 1476, QStringLiteral("divisor is equal to zero"));
                return;
            }
            // Only an exact quotient stays an integer: 6 / 3 gives 2, while 7 / 2 leaves a
            // remainder and goes on to give 3.5. Testing b == -1 first keeps a % b from
            // overflowing on the smallest integer.
            overflow = b == -1 || a % b != 0; // the decimal path below
            if (!overflow)
                r = a / b;
        }
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    // Reached with a float or text operand, and by integer pairs that overflowed or took the
    // decimal path for division. The largest 64-bit integer plus 1 thus becomes a double rounded
    // to 15 digits.
    double a = 0, b = 0;
    if (!number(ctx, argv[0], &a) || !number(ctx, argv[1], &b))
        return;
    double r = 0;
    if constexpr (Op == Arith::Add)
        r = a + b;
    else if constexpr (Op == Arith::Sub)
        r = a - b;
    else if constexpr (Op == Arith::Mul)
        r = a * b;
    else {
        if (b == 0) {
            oraError(ctx, 1476, QStringLiteral("divisor is equal to zero"));
            return;
        }
        r = a / b;
    }
    // Checked before rounding, so an infinity or NaN ends as an Oracle error instead of a stored
    // value.
    if (!std::isfinite(r)) {
        oraError(ctx, 1426, QStringLiteral("numeric overflow"));
        return;
    }
    resultNumber(ctx, decimalResult(r));
}

// A one-number function: NULL gives NULL, text must be a number.
template <double (*F)(double)>
void unaryNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double v = 0;
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (number(ctx, argv[0], &v))
        resultNumber(ctx, F(v));
}

// Gives the template a single double(double) function to take; std::floor and std::ceil are
// overloaded.
double floorOf(double v) { return std::floor(v); }
double ceilOf(double v) { return std::ceil(v); }
double signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void fnChr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The code is taken as one UTF-16 unit, from its low 16 bits: 65 gives 'A'.
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, QString(QChar(static_cast<char16_t>(sqlite3_value_int(argv[0]) & 0xFFFF))));
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, toOracleDate(ServerClock::now()));
}

// One callable form of a function: a name together with an argument count.
struct Registration {
    const char *name;
    // -1 accepts any number of arguments, so the function has to deal with argc itself.
    int argc;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    // Lets SQLite reuse a result for equal arguments, for example by computing a constant call
    // once. It must stay false for a function such as ora_sysdate, whose result changes with time.
    bool deterministic;
};

// SQLite looks functions up by name and argument count, so optional arguments need one row per
// count, and a call with a count not listed fails when the statement is prepared. The functions
// index argv on that assurance. Registration and removal both walk this table, so a new function
// needs only its rows here.
const Registration kFunctions[] = {
    {"ora_nvl", 2, fnNvl, true},           {"ora_nvl2", 3, fnNvl2, true},        {"ora_decode", -1, fnDecode, true},
    {"ora_trunc", 1, fnTrunc, true},       {"ora_trunc", 2, fnTrunc, true},      {"ora_round", 1, fnRound, true},
    {"ora_round", 2, fnRound, true},       {"ora_to_char", 1, fnToChar, true},   {"ora_to_char", 2, fnToChar, true},
    {"ora_to_char", 3, fnToChar, true},    {"ora_to_date", 1, fnToDate, true},   {"ora_to_date", 2, fnToDate, true},
    {"ora_to_number", 1, fnToNumber, true}, {"ora_to_number", 2, fnToNumber, true}, {"ora_to_number", 3, fnToNumber, true},
    {"ora_lpad", 2, fnLpad, true},         {"ora_lpad", 3, fnLpad, true},        {"ora_rpad", 2, fnRpad, true},
    {"ora_rpad", 3, fnRpad, true},         {"ora_instr", 2, fnInstr, true},      {"ora_instr", 3, fnInstr, true},
    {"ora_instr", 4, fnInstr, true},       {"ora_substr", 2, fnSubstr, true},    {"ora_substr", 3, fnSubstr, true},
    {"ora_greatest", -1, fnGreatest, true}, {"ora_least", -1, fnLeast, true},    {"ora_add_months", 2, fnAddMonths, true},
    {"ora_last_day", 1, fnLastDay, true},  {"ora_upper", 1, fnUpper, true},      {"ora_lower", 1, fnLower, true},
    {"ora_trim", 1, fnTrim, true},         {"ora_trim", 2, fnTrim, true},         {"ora_ltrim", 1, fnLtrim, true},      {"ora_ltrim", 2, fnLtrim, true},
    {"ora_rtrim", 1, fnRtrim, true},       {"ora_rtrim", 2, fnRtrim, true},      {"ora_replace", 2, fnReplace, true},
    {"ora_replace", 3, fnReplace, true},   {"ora_concat", -1, fnConcat, true}, {"ora_mod", 2, fnMod, true},
    {"ora_floor", 1, unaryNumber<floorOf>, true},       {"ora_ceil", 1, unaryNumber<ceilOf>, true},        {"ora_sign", 1, unaryNumber<signOf>, true},
    {"ora_chr", 1, fnChr, true},           {"ora_sysdate", 0, fnSysdate, false},
    {"ora_add", 2, fnArith<Arith::Add>, true}, {"ora_sub", 2, fnArith<Arith::Sub>, true},
    {"ora_mul", 2, fnArith<Arith::Mul>, true}, {"ora_div", 2, fnArith<Arith::Div>, true},
};

} // namespace

void oraError(sqlite3_context *ctx, int code, const QString &message)
{
    // The code is padded to five digits, so 938 reads ORA-00938. The message goes in last, which
    // leaves any %1 inside it untouched.
    const QByteArray text = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message).toUtf8();
    // SQLite copies the message, so the local buffer may go out of scope.
    sqlite3_result_error(ctx, text.constData(), static_cast<int>(text.size()));
}

// Stops at the first failure and returns SQLite's code; the functions registered before it stay in
// place.
int registerScalarFunctions(sqlite3 *db)
{
    for (const Registration &r : kFunctions) {
        const int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, r.name, r.argc, flags, nullptr, r.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Passing no callbacks makes SQLite drop the function with that name, argument count and text
// encoding, so all three have to match what registerScalarFunctions used.
void unregisterScalarFunctions(sqlite3 *db)
{
    for (const Registration &r : kFunctions)
        sqlite3_create_function_v2(db, r.name, r.argc, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace fl::db::functions
