#pragma once

#include <QChar>
#include <QString>

namespace fl::core {

// The process-wide number and date formats the screens use to show and parse text (the
// original platform's global format settings). Device data never goes through these: it is
// parsed with fixed formats.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern of "dd/mm/yyyy"
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');

    static FormatSettings &instance();

    // "1.234,5" style text with the current separators; `decimals` < 0 keeps what is needed.
    QString formatFloat(double v, int decimals = -1) const;
    // Parses text written with the current separators; ok=false on anything else.
    double parseFloat(const QString &text, bool *ok) const;
};

} // namespace fl::core
