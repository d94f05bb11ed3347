#pragma once

#include <QString>

namespace fl::devices {

// Low-level checks on a serial device path (already resolved through the port-name map).
//
// A serial port opened by this library holds an exclusive flock() on its device for as long
// as it is open, and Qt's serial port also sets the terminal's exclusive mode (TIOCEXCL).
// Root bypasses TIOCEXCL, but not the flock nor the exclusive-mode query, so "in use" is
// detected whoever we run as.

// True when `path` names an existing character device that this process could open for
// reading and writing now: not held by another open port of this process or of another
// process. Never creates anything. `why` receives the reason when false.
bool serialDeviceAvailable(const QString &path, QString *why = nullptr);

// Takes the exclusive lock on an open descriptor (non-blocking). False when another holder
// has it.
bool lockSerialDescriptor(int fd);

} // namespace fl::devices
