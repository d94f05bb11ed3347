#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace fl::devices {

// The plant database names ports by their Windows device names. This map turns those logical
// names into device paths of this machine (docs/port-names.md):
//  - logical names: COM1..COM20, LPT1..LPT4 and PRN, case-insensitive, with an optional
//    trailing ':' and an optional "\\.\" device-namespace prefix;
//  - the settings group [ports] of the library's settings file may map any of them (or a name
//    of its own, e.g. SCALE1) to an absolute path, or to another logical name (PRN=LPT2);
//  - defaults without a setting: COMn -> /dev/ttyS(n-1), LPTn -> /dev/usb/lp(n-1), PRN -> LPT1;
//  - a name that is already an absolute device path is accepted only inside the allowed device
//    patterns: /dev/tty?*, /dev/pts/*, /dev/usb/lp*, /dev/lp*, /dev/serial/by-id/*,
//    /dev/serial/by-path/*.
// Anything else (an unknown name, a relative path, "..", a path outside the patterns) is
// refused, so a value read from the database can never make the library open or create an
// arbitrary file. Paths written explicitly in the settings file are trusted as the
// administrator's choice (a pty link of a test, a file standing in for a demo printer) but
// must still be absolute and clean.
struct PortPath {
    QString path;            // absolute device path
    bool configured = false; // true when the settings file named it
};

// The logical names in their usual order: COM1..COM20, LPT1..LPT4, PRN.
QStringList logicalPortNames();

// True for COM1..COM20, LPT1..LPT4 and PRN (after the normalisation above).
bool isLogicalPortName(const QString &name);

// The upper-case logical form of `name` ("com3:" -> "COM3", "\\.\COM12" -> "COM12");
// other names are returned trimmed and otherwise unchanged.
QString normalizePortName(const QString &name);

// True when `path` is absolute, clean and inside the allowed device patterns.
bool isAllowedDevicePath(const QString &path);

// Resolves `name`; std::nullopt with a reason in `error` when refused.
std::optional<PortPath> resolvePort(const QString &name, QString *error = nullptr);

} // namespace fl::devices
