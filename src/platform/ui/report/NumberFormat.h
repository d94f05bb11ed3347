#pragma once

#include <QString>
#include <QVariant>

namespace fl::report {

// Formats a number with a picture of the screens and reports ("#,0.000;-#,0.000", "Total:,0",
// "###,###,###,##0.000"), using the process decimal and thousand separators:
//  - up to three sections separated by ';': positive, negative, zero (a missing negative section
//    puts '-' before the positive form);
//  - '0' is a digit always shown, '#' a digit shown when needed, ',' anywhere among the digits
//    asks for thousand separators, '.' places the decimal separator;
//  - any other text before or after the digits, and text in single or double quotes, is kept.
// An empty picture gives the shortest plain form.
QString formatNumber(double value, const QString &picture);

// A value as report or grid text: numbers with `picture` (plain when empty), dates and times
// with `picture` as a Qt date pattern (the process short date when empty; with the time when the
// value carries one), anything else as text. Null gives "".
QString formatValue(const QVariant &value, const QString &picture = QString());

} // namespace fl::report
