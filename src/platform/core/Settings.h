#pragma once

#include <QString>
#include <QVariant>

namespace fl::core {

// The library's own configuration file (INI): $FLOORLINE_CONFIG when set, else
// ~/.config/floorline/floorline.ini. It holds what the plant supplies with the installation:
// the role password and self-connect credentials ([database]), the sound folder ([sounds]),
// the port-name map ([ports]), the demo printer folder ([demo]). Secrets read from it are never
// logged, shown or copied.
QString settingsFilePath();

// Reads "group/key" from the settings file; `fallback` when absent. Re-reads the file on every
// call (settings are read rarely and may be edited while the host runs).
QVariant setting(const QString &key, const QVariant &fallback = {});

// Writes "group/key" to the settings file (used by the demo host and tests).
void setSetting(const QString &key, const QVariant &value);

} // namespace fl::core
