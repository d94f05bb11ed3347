/*
 * Turns numbers and variants into text by a picture. formatValue() chooses by the variant's type
 * and passes numbers to formatNumber(), which splits the picture into sections, picks one by the
 * sign of the value and leaves rounding and layout to formatSection(). That function works on the
 * absolute value, so the sign must come from formatNumber() or from the text of the negative
 * section. Separators and the short date pattern are read from the shared FormatSettings on each
 * call.
 */
#include "platform/ui/report/NumberFormat.h"

#include "platform/core/FormatSettings.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace fl::report {

namespace {

// Quotes stay in the sections because formatSection() still needs them to tell text from digits:
// 0;'a;b' gives the two sections 0 and 'a;b'. The list has at least one entry, so callers may read
// the first without a check.
QStringList splitSections(const QString &picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Only the quote that opened a text closes it, so an apostrophe inside double quotes is kept. An
// unclosed quote runs to the end.
QString unquote(const QString &text)
{
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

bool isDigitChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString groupDigits(const QString &digits, QChar separator)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        // Counts the digits still to come, so groups form from the right: in 1234567 separators
        // follow the 1 (6 left) and the 4 (3 left).
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += separator;
    }
    return out;
}

// Formats |value| with one section (no sign handling).
QString formatSection(double value, const QString &section)
{
    // Find the digit picture: the first run of digit characters that holds a '0' or '#',
    // outside quotes.
    int start = -1, end = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isDigitChar(c)) {
            int j = i;
            bool hasDigit = false;
            while (j < section.size() && isDigitChar(section[j])) {
                hasDigit = hasDigit || section[j] == QLatin1Char('0') || section[j] == QLatin1Char('#');
                ++j;
            }
            if (hasDigit) {
                start = i;
                end = j;
                break;
            }
            // A run of only commas or dots is plain text, as the comma in "Total, 0". Stepping to
            // its last character lets the loop go on just after it.
            i = j - 1;
        }
    }
    // A section without digits is fixed text: with 0;0;'none' a zero prints as none.
    if (start < 0)
        return unquote(section);

    const QString picture = section.mid(start, end - start);
    const QString prefix = unquote(section.left(start));
    const QString suffix = unquote(section.mid(end));
    const int dot = picture.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? picture : picture.left(dot);
    const QString fracPart = dot < 0 ? QString() : picture.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    int maxFrac = 0, minFrac = 0;
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0')) {
            ++maxFrac;
            // The last '0' sets the minimum, so a '#' before it is shown too: ".0#" needs one
            // decimal, ".#0" needs two.
            minFrac = maxFrac;
        } else if (c == QLatin1Char('#')) {
            ++maxFrac;
        }
    }

    // Round half away from zero at maxFrac decimals.
    const double scale = std::pow(10.0, maxFrac);
    // The small extra term makes up for binary fractions just under a half: 1.005 * 100 is
    // slightly below 100.5 and would otherwise give 1.00 instead of 1.01.
    const double rounded = std::floor(std::fabs(value) * scale + 0.5 + 1e-9) / scale;
    QString text = QString::number(rounded, 'f', maxFrac);
    QString ip = text, fp;
    const int p = text.indexOf(QLatin1Char('.'));
    if (p >= 0) {
        ip = text.left(p);
        fp = text.mid(p + 1);
    }
    // Drops zeros only down to the required decimals: 2.50 with "0.0#" becomes 2.5, and 2.00
    // becomes 2.0.
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // Without a '0' before the point a zero integer part disappears, so 0.5 with "#.00" gives .50.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));

    const auto &fs = fl::core::FormatSettings::instance();
    // Grouping comes after the padding so that added zeros are grouped too: 12 with "0,000" is
    // padded to 0012 and then split after the first zero.
    if (thousands)
        ip = groupDigits(ip, fs.thousandSeparator);
    QString number = ip;
    if (!fp.isEmpty())
        number += fs.decimalSeparator + fp;
    // A zero with "#" has lost all its digits by now.
    if (number.isEmpty())
        number = QStringLiteral("0");
    return prefix + number + suffix;
}

} // namespace

QString formatNumber(double value, const QString &picture)
{
    if (picture.isEmpty()) {
        const auto &fs = fl::core::FormatSettings::instance();
        QString text = QString::number(value, 'f', 6);
        // Trimming is limited to text with a decimal point, so it cannot eat zeros of an integer
        // part: 100.000000 ends as 100.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // A tiny negative such as -0.0000001 rounds to -0.000000 and is trimmed to this.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        text.replace(QLatin1Char('.'), fs.decimalSeparator);
        return text;
    }
    const QStringList sections = splitSections(picture);
    // Only an exact zero takes the third section; 0.001 with "0.00" as its first section prints
    // 0.00 from there.
    if (value == 0.0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(0.0, sections[2]);
    if (value < 0) {
        // No sign is added here: -5 with "0;(0)" prints (5), and a section without a minus or
        // brackets shows none.
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatSection(value, sections[1]);
        const QString positive = formatSection(value, sections[0]);
        // Only a number that does not round to zero carries the sign.
        const QString zero = formatSection(0.0, sections[0]);
        // With "0.00", -0.004 gives the same text as zero and stays unsigned, while -1.5 becomes
        // -1.50.
        return positive == zero ? positive : QStringLiteral("-") + positive;
    }
    return formatSection(value, sections[0]);
}

QString formatValue(const QVariant &value, const QString &picture)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers without a picture skip the conversion to double, which cannot hold every 64-bit
        // value exactly.
        if (picture.isEmpty() && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
            return value.toString();
        return formatNumber(value.toDouble(), picture);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!picture.isEmpty())
            return dt.toString(picture);
        const QString date = dt.date().toString(fl::core::FormatSettings::instance().shortDateFormat);
        // Midnight counts as having no time, so such a value prints as the date alone.
        if (dt.time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(picture.isEmpty() ? fl::core::FormatSettings::instance().shortDateFormat : picture);
    default:
        return value.toString();
    }
}

} // namespace fl::report
