/*
 * Turns numbers into screen text and back with the separators held in one shared, changeable
 * settings object.
 */
#include "platform/core/FormatSettings.h"

#include <QLocale>

namespace fl::core {

FormatSettings &FormatSettings::instance()
{
    static FormatSettings settings;
    return settings;
}

QString FormatSettings::formatFloat(double v, int decimals) const
{
    // With decimals below 0, 1234.5 first becomes 1234.5000000000, then loses its zeros and reads
    // 1234,5; no thousand separators are inserted.
    QString text = decimals < 0 ? QString::number(v, 'f', 10) : QString::number(v, 'f', decimals);
    if (decimals < 0 && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text[dot] = decimalSeparator;
    return text;
}

double FormatSettings::parseFloat(const QString &text, bool *ok) const
{
    QString t = text.trimmed();
    // Thousand separators go first; otherwise 1.234,5 would become 1.234.5 and fail to parse.
    t.remove(thousandSeparator);
    t.replace(decimalSeparator, QLatin1Char('.'));
    bool good = false;
    const double v = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace fl::core
