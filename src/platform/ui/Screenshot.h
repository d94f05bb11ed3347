#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace fl::ui {

// Renders a widget (shown or not) with its children as it would appear on screen.
QImage screenshot(QWidget *widget);
// Writes it as a PNG, creating the folder; false when the file could not be written.
bool saveScreenshot(QWidget *widget, const QString &path);

} // namespace fl::ui
