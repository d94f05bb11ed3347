/*
 * Converts dates and numbers to and from text by Oracle format models, and rounds or cuts numbers
 * at a decimal place. Both date directions first split the format into elements with
 * splitDateFormat() and then walk them from left to right. Number output strips the sign and
 * currency marks from the model, rounds with oracleRound() and fills the digit places from right
 * to left. A format that is not supported, or text that does not fit, comes back as nullopt
 * instead of an exception. Nothing is kept between calls.
 */
#include "platform/db/OracleFormat.h"

#include "platform/db/OracleDate.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fl::db {

namespace {

// Position 0 is January: output indexes with month - 1 and parsing adds 1 to the position found,
// so the order must hold. These names are the ones written out.
const QStringList kMonths = {QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"), QStringLiteral("ABR"),
                             QStringLiteral("MAI"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AGO"),
                             QStringLiteral("SET"), QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ")};
// Used for reading only. The abbreviations both lists share (JAN, MAR, JUN, JUL, NOV) stand at the
// same position, so it does not matter which list is searched first.
const QStringList kMonthsEn = {QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
                               QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
                               QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};

// Date format elements, longest first so "HH24" wins over "HH".
const char *const kDateElements[] = {"YYYY", "HH24", "HH12", "MONTH", "MON", "DDD", "YY", "MM", "DD", "HH", "MI", "SS", "AM", "PM", "FM"};

struct DateElement {
    QString name;    // upper-case element, or empty for literal text
    QString literal; // literal text to copy / to skip
};

// Cuts a format into elements and literal text: DD/MM/YYYY gives DD, "/", MM, "/", YYYY. An
// unknown letter or digit outside quotes yields an empty list, the same as an empty format, so
// callers have to tell the two apart where it matters.
std::vector<DateElement> splitDateFormat(const QString &format)
{
    std::vector<DateElement> out;
    int i = 0;
    const QString up = format.toUpper();
    while (i < up.size()) {
        if (up[i] == QLatin1Char('"')) {
            const int end = up.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed takes the rest of the format as literal text.
            const int stop = end < 0 ? up.size() : end;
            out.push_back({QString(), format.mid(i + 1, stop - i - 1)});
            i = stop + 1;
            continue;
        }
        bool matched = false;
        for (const char *e : kDateElements) {
            const QLatin1String el(e);
            if (up.mid(i, el.size()) == el) {
                out.push_back({QString(el), QString()});
                i += el.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (up[i].isLetterOrNumber())
            return {}; // unknown element
        // Literals are copied from the format as written, not from its upper-case form.
        out.push_back({QString(), QString(format[i])});
        ++i;
    }
    return out;
}

QString pad(int v, int width, bool fm)
{
    // Zero padding is a minimum width and never cuts digits; under FM there is none, so 5 stays
    // "5" instead of "05".
    return fm ? QString::number(v) : QString::number(v).rightJustified(width, QLatin1Char('0'));
}

QChar nlsChar(const QString &nls, int index, QChar fallback)
{
    // Positions count from the first apostrophe: in NLS_NUMERIC_CHARACTERS=',.' index 0 is the
    // decimal comma and index 1 the group point. The fallback is used when there is no apostrophe,
    // or when the text or the quoted part ends too early.
    const int q = nls.indexOf(QLatin1Char('\''));
    if (q >= 0 && q + 1 + index < nls.size() && nls[q + 1 + index] != QLatin1Char('\''))
        return nls[q + 1 + index];
    return fallback;
}

} // namespace

std::optional<QString> formatOracleDate(const QDateTime &dt, const QString &format)
{
    const auto elements = splitDateFormat(format);
    // An empty format is valid and gives empty text; an empty list from any other format means an
    // unknown element.
    if (elements.empty() && !format.isEmpty())
        return std::nullopt;
    QString out;
    bool fm = false;
    // The date has to be valid: month() of an invalid QDate is 0, which is no position in the
    // month list used below.
    const QDate d = dt.date();
    const QTime t = dt.time();
    for (const DateElement &e : elements) {
        // FM is a switch that works from its place onward, and a second FM turns padding on again.
        // For 5 March 2024, FMDD/MM/YYYY gives 5/3/2024, while DDFM/MM gives 05/3.
        const QString &n = e.name;
        if (n.isEmpty())
            out += e.literal;
        else if (n == QLatin1String("FM"))
            fm = !fm;
        else if (n == QLatin1String("YYYY"))
            out += pad(d.year(), 4, fm);
        else if (n == QLatin1String("YY"))
            out += pad(d.year() % 100, 2, fm);
        else if (n == QLatin1String("MM"))
            out += pad(d.month(), 2, fm);
        else if (n == QLatin1String("MON") || n == QLatin1String("MONTH"))
            out += kMonths[d.month() - 1];
        else if (n == QLatin1String("DD"))
            out += pad(d.day(), 2, fm);
        else if (n == QLatin1String("DDD"))
            out += pad(d.dayOfYear(), 3, fm);
        else if (n == QLatin1String("HH24"))
            out += pad(t.hour(), 2, fm);
        else if (n == QLatin1String("HH") || n == QLatin1String("HH12"))
            out += pad(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fm);
        else if (n == QLatin1String("MI"))
            out += pad(t.minute(), 2, fm);
        else if (n == QLatin1String("SS"))
            out += pad(t.second(), 2, fm);
        else if (n == QLatin1String("AM") || n == QLatin1String("PM"))
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    }
    return out;
}

std::optional<QDateTime> parseOracleDate(const QString &text, const QString &format)
{
    const auto elements = splitDateFormat(format);
    // Unlike formatting, parsing refuses an empty format as well.
    if (elements.empty())
        return std::nullopt;
    const QDate today = QDate::currentDate();
    // Parts the format does not name keep these values: current year and month, first day,
    // midnight. "10:30" read with HH24:MI is therefore the first of the current month at 10:30.
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false;
    int i = 0;
    const QString up = text.toUpper();
    auto skipBlanks = [&] {
        while (i < up.size() && up[i].isSpace())
            ++i;
    };
    auto readInt = [&](int maxDigits, int *out) {
        skipBlanks();
        int start = i;
        // The digit limit lets fields stand without separators: 05032024 read with DD/MM/YYYY
        // splits into 05, 03 and 2024.
        while (i < up.size() && up[i].isDigit() && i - start < maxDigits)
            ++i;
        if (i == start)
            return false;
        *out = up.mid(start, i - start).toInt();
        return true;
    };
    for (const DateElement &e : elements) {
        const QString &n = e.name;
        bool ok = true;
        if (n.isEmpty()) {
            // Any punctuation or blank in the text matches a separator of the format.
            skipBlanks();
            // The separator may be missing, and at most one character is taken for it, so
            // 05-03-2024 also fits DD/MM/YYYY.
            if (i < up.size() && !up[i].isLetterOrNumber())
                ++i;
            continue;
        }
        if (n == QLatin1String("FM"))
            continue;
        if (n == QLatin1String("YYYY"))
            ok = readInt(4, &year);
        else if (n == QLatin1String("YY")) {
            ok = readInt(2, &year);
            // Two digits are placed in the current century, so in the 2000s both 24 and 99 become
            // 2024 and 2099.
            year += (today.year() / 100) * 100;
        } else if (n == QLatin1String("MM"))
            ok = readInt(2, &month);
        else if (n == QLatin1String("MON") || n == QLatin1String("MONTH")) {
            skipBlanks();
            const QString m = up.mid(i, 3);
            int idx = kMonths.indexOf(m);
            if (idx < 0)
                idx = kMonthsEn.indexOf(m);
            ok = idx >= 0;
            month = idx + 1;
            i += 3;
            // Three letters decide the month and the remaining ones are skipped, so MON and MONTH
            // both accept the short and the full name.
            while (i < up.size() && up[i].isLetter())
                ++i;
        } else if (n == QLatin1String("DD"))
            ok = readInt(2, &day);
        else if (n == QLatin1String("DDD")) {
            int doy = 0;
            ok = readInt(3, &doy);
            // The day count is resolved with the year known at this point, so the year has to come
            // before DDD in the format; otherwise the current year is used.
            const QDate dd = QDate(year, 1, 1).addDays(doy - 1);
            month = dd.month();
            day = dd.day();
        } else if (n == QLatin1String("HH24"))
            ok = readInt(2, &hour);
        else if (n == QLatin1String("HH") || n == QLatin1String("HH12")) {
            ok = readInt(2, &hour);
            // Marks a twelve-hour value for the conversion after the loop. An AM or PM next to
            // HH24 is read but does not change the hour.
            ampm = true;
        } else if (n == QLatin1String("MI"))
            ok = readInt(2, &minute);
        else if (n == QLatin1String("SS"))
            ok = readInt(2, &second);
        else if (n == QLatin1String("AM") || n == QLatin1String("PM")) {
            skipBlanks();
            pm = up.mid(i, 2) == QLatin1String("PM");
            ok = pm || up.mid(i, 2) == QLatin1String("AM");
            i += 2;
        }
        if (!ok)
            return std::nullopt;
    }
    skipBlanks();
    // Text left over is an error: "05/03/2024 10:30" does not fit DD/MM/YYYY.
    if (i < up.size())
        return std::nullopt;
    if (ampm) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder handles twelve o'clock: 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes
        // 15. Without a marker the hour counts as AM.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    // Ranges are checked here for all fields at once, which refuses 31/02, hour 24 or minute 60.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return wallClock(d, t);
}

std::optional<QDateTime> truncOracleDate(const QDateTime &dt, const QString &format)
{
    // An empty format cuts to the day. Each result is built with wallClock(), so a midnight
    // skipped by summer time keeps its fields.
    const QString f = format.trimmed().toUpper();
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return wallClock(d, QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") || f == QLatin1String("RM"))
        return wallClock(QDate(d.year(), d.month(), 1), QTime(0, 0));
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YYY") || f == QLatin1String("YY")
        || f == QLatin1String("Y") || f == QLatin1String("SYYYY"))
        return wallClock(QDate(d.year(), 1, 1), QTime(0, 0));
    if (f == QLatin1String("HH") || f == QLatin1String("HH24") || f == QLatin1String("HH12"))
        return wallClock(d, QTime(t.hour(), 0));
    if (f == QLatin1String("MI"))
        return wallClock(d, QTime(t.hour(), t.minute()));
    // Units without a branch above, such as Q for quarters, are reported as unsupported rather
    // than cut to the day.
    return std::nullopt;
}

double oracleRound(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    // A negative digit count rounds to the left of the point: 1250 with -2 is scaled to 12.5,
    // becomes 13 and returns as 1300.
    const long double p = std::pow(10.0L, digits);
    const long double x = static_cast<long double>(value) * p;
    const long double whole = std::trunc(x);
    const long double frac = std::fabs(x - whole);
    const long double tolerance = 1e-9L * std::max<long double>(1.0L, std::fabs(x));
    long double r;
    // A decimal half is often stored slightly too low. 1.005 to 2 digits scales to about
    // 100.49999999999999; it is treated as a half and goes away from zero, giving 1.01. Likewise
    // -2.5 to 0 digits gives -3.
    if (std::fabs(frac - 0.5L) <= tolerance)
        r = whole + (x < 0 ? -1.0L : 1.0L);
    else
        r = std::round(x);
    return static_cast<double>(r / p);
}

double decimalResult(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    char buf[40];
    // Going through 15 significant digits removes binary noise: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and comes back as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return std::strtod(buf, nullptr);
}

double oracleTrunc(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    const long double p = std::pow(10.0L, digits);
    const long double x = static_cast<long double>(value) * p;
    const long double tolerance = 1e-9L * std::max<long double>(1.0L, std::fabs(x));
    // The value is nudged away from zero before cutting. 0.29 to 2 digits scales to just under 29
    // and would otherwise lose a hundredth and give 0.28.
    const long double r = std::trunc(x + (x < 0 ? -tolerance : tolerance));
    return static_cast<double>(r / p);
}

QString oracleNumberText(double value)
{
    // Also catches negative zero, which would otherwise keep its sign.
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'f', 10);
    // Ten decimals cannot show very small values, and very large ones exceed a double's 15
    // reliable digits, so both use the general form, possibly with an exponent.
    if (std::fabs(value) >= 1e15 || std::fabs(value) < 1e-10)
        s = QString::number(value, 'g', 15);
    // Zeros are stripped only behind a point and never from an exponent: 100.0000000000 becomes
    // 100, while 1e+20 stays whole.
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // Oracle writes no zero before the point: 0.5 becomes .5 and -0.25 becomes -.25.
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

std::optional<QString> formatOracleNumber(double value, const QString &format, const QString &nls)
{
    QString model = format.toUpper();
    // The marks are taken off in a fixed order: FM, a leading S, a trailing MI or S, then $. In
    // any other order, as in $S990, the rest fails the check of the integer part and gives
    // nullopt.
    const bool fm = model.startsWith(QLatin1String("FM"));
    if (fm)
        model.remove(0, 2);
    bool signLead = false, signTrail = false, minusTrail = false, dollar = false;
    if (model.startsWith(QLatin1Char('S'))) {
        signLead = true;
        model.remove(0, 1);
    }
    if (model.endsWith(QLatin1String("MI"))) {
        minusTrail = true;
        model.chop(2);
    } else if (model.endsWith(QLatin1Char('S'))) {
        signTrail = true;
        model.chop(1);
    }
    if (model.startsWith(QLatin1Char('$'))) {
        dollar = true;
        model.remove(0, 1);
    }
    const QChar dec = nlsChar(nls, 0, QLatin1Char('.'));
    const QChar grp = nlsChar(nls, 1, QLatin1Char(','));
    // D stands for the decimal character of the NLS setting, whereas a point in the model is
    // always written as a point. G and the comma differ in the same way.
    int decPos = model.indexOf(QLatin1Char('D'));
    QChar decChar = dec;
    if (decPos < 0) {
        decPos = model.indexOf(QLatin1Char('.'));
        decChar = QLatin1Char('.');
    }
    const QString intModel = decPos < 0 ? model : model.left(decPos);
    const QString fracModel = decPos < 0 ? QString() : model.mid(decPos + 1);
    for (QChar c : intModel)
        if (!QStringLiteral("90G,").contains(c))
            return std::nullopt;
    for (QChar c : fracModel)
        if (c != QLatin1Char('9') && c != QLatin1Char('0'))
            return std::nullopt;

    const int fracDigits = static_cast<int>(fracModel.size());
    const double rounded = oracleRound(value, fracDigits);
    // The sign is taken after rounding, so -0.001 with two decimals shows no minus.
    const bool negative = rounded < 0;
    const QString digits = QString::number(std::fabs(rounded), 'f', fracDigits);
    QString intDigits = digits.section(QLatin1Char('.'), 0, 0);
    QString fracText = fracDigits > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // With a decimal part, a zero integer part counts as no digits. Whether a 0 appears is then up
    // to the model: 0.5 gives .50 with 999.00 but 0.50 with 990.00.
    if (intDigits == QLatin1String("0") && (fracDigits > 0 || decPos >= 0))
        intDigits.clear();

    int positions = 0;
    for (QChar c : intModel)
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            ++positions;
    // A number too wide for the model is shown as #, never cut: 1234 with 999 gives ####, one more
    // than the model for the sign.
    if (intDigits.size() > positions)
        return QString(model.size() + 1, QLatin1Char('#'));
    if (intDigits.isEmpty() && decPos < 0 && positions > 0)
        intDigits = QStringLiteral("0");

    // From the first 0 in the model onward, empty places are filled with zeros, including those
    // written as 9: 5 gives 0005 with 0999, but two blanks and 5 with 990.
    const int firstZero = intModel.indexOf(QLatin1Char('0'));
    QString intText;
    int di = static_cast<int>(intDigits.size()) - 1;
    // Filled from the right so that the units digit meets the last place. 1234 with 999G990 takes
    // 4, 3, 2, the separator and 1, and leaves two blanks on the left.
    for (int mi = static_cast<int>(intModel.size()) - 1; mi >= 0; --mi) {
        const QChar c = intModel[mi];
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (di >= 0)
                intText.prepend(intDigits[di--]);
            else if (firstZero >= 0 && mi >= firstZero)
                intText.prepend(QLatin1Char('0'));
            else
                intText.prepend(QLatin1Char(' '));
        } else {
            // Group separator: shown when a digit stands to its left.
            const bool digitLeft = di >= 0 || (firstZero >= 0 && mi > firstZero);
            intText.prepend(digitLeft ? (c == QLatin1Char('G') ? grp : QLatin1Char(',')) : QLatin1Char(' '));
        }
    }
    if (fm && fracDigits > 0) {
        int keep = static_cast<int>(fracText.size());
        // FM drops trailing zeros on places marked 9 and keeps those marked 0: 1.5 gives 1.5 with
        // FM990.99 and 1.50 with FM990.00.
        while (keep > 0 && fracModel[keep - 1] == QLatin1Char('9') && fracText[keep - 1] == QLatin1Char('0'))
            --keep;
        fracText.truncate(keep);
    }
    QString body = intText.trimmed();
    // The padding is set aside and put back in front at the end, so that sign and currency mark
    // stand directly beside the digits.
    const int lead = static_cast<int>(intText.size() - intText.trimmed().size());
    if (dollar)
        body.prepend(QLatin1Char('$'));
    if (decPos >= 0)
        body += decChar + fracText;
    QString out;
    if (signLead)
        out = (negative ? QStringLiteral("-") : QStringLiteral("+")) + body;
    else if (signTrail)
        out = body + (negative ? QStringLiteral("-") : QStringLiteral("+"));
    else if (minusTrail)
        out = body + (negative ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" ")));
    else
        out = (negative ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "))) + body;
    if (!fm)
        out.prepend(QString(lead, QLatin1Char(' ')));
    return out;
}

std::optional<double> parseOracleNumber(const QString &text, const QString &format, const QString &nls)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString model = format.toUpper();
    QChar dec = QLatin1Char('.');
    QChar grp = QChar();
    if (!nls.isEmpty()) {
        dec = nlsChar(nls, 0, QLatin1Char('.'));
        grp = nlsChar(nls, 1, QLatin1Char(','));
    }
    if (!model.isEmpty()) {
        // The format is used here only to decide which marks to drop. Group characters go before
        // the decimal one is replaced: 1.234,50 with comma and point becomes 1234,50 and then
        // 1234.50.
        if (model.contains(QLatin1Char('G')) || model.contains(QLatin1Char(',')))
            t.remove(model.contains(QLatin1Char('G')) ? grp : QChar(QLatin1Char(',')));
        if (model.contains(QLatin1Char('$')))
            t.remove(QLatin1Char('$'));
    }
    if (dec != QLatin1Char('.')) {
        // With another decimal character, a point still present is neither group nor decimal.
        // Refusing it keeps 1.5 from being read by the wrong convention.
        if (t.contains(QLatin1Char('.')))
            return std::nullopt;
        t.replace(dec, QLatin1Char('.'));
    }
    t = t.trimmed();
    // Accepts the sign behind the number, as the MI and S models write it: 12- is read as -12.
    if (t.endsWith(QLatin1Char('-')))
        t = QLatin1Char('-') + t.chopped(1);
    bool ok = false;
    // The C locale expects a point whatever the machine's settings, which is why the decimal
    // character was replaced first.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace fl::db
