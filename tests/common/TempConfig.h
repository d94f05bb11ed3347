#pragma once

#include "platform/core/Settings.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QVariant>

// Points the library's settings at a fresh file for the lifetime of the object.
class TempConfig {
public:
    TempConfig()
    {
        m_previous = qgetenv("FLOORLINE_CONFIG");
        qputenv("FLOORLINE_CONFIG", m_dir.filePath(QStringLiteral("floorline.ini")).toUtf8());
    }
    ~TempConfig() { qputenv("FLOORLINE_CONFIG", m_previous); }
    void set(const QString &key, const QVariant &value) { fl::core::setSetting(key, value); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
