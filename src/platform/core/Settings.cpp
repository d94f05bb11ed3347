/*
 * Resolves the INI path on each call, then reads or writes one value through a short-lived
 * QSettings object.
 */
#include "platform/core/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace fl::core {

QString settingsFilePath()
{
    // An empty variable counts as unset, so the path under the home directory applies.
    const QByteArray env = qgetenv("FLOORLINE_CONFIG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.config/floorline/floorline.ini");
}

QVariant setting(const QString &key, const QVariant &fallback)
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    return s.value(key, fallback);
}

void setSetting(const QString &key, const QVariant &value)
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}

} // namespace fl::core
