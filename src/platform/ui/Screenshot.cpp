/*
 * Renders a widget to an image without needing it on screen, and can write that image as a PNG
 * file.
 */
#include "platform/ui/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace fl::ui {

QImage screenshot(QWidget *widget)
{
    if (!widget)
        return {};
    widget->ensurePolished();
    // Children of a widget not yet shown may still await their layout; this places them first.
    if (QLayout *l = widget->layout())
        l->activate();
    if (!widget->isVisible() && widget->size().isEmpty())
        widget->adjustSize();
    return widget->grab().toImage();
}

bool saveScreenshot(QWidget *widget, const QString &path)
{
    const QImage image = screenshot(widget);
    if (image.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

} // namespace fl::ui
