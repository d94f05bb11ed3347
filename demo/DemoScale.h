#pragma once

#include <QString>

struct sqlite3;

// The demo's scale: the demo workstation's scale pointed at a virtual scale (floorline-scale)
// listening on a TCP port of this machine.
namespace demo {

// Points this machine's workstation's default scale item at `address` ("127.0.0.1:4001") with
// the settings that read the virtual scale's `mode` ("continuo", "toledo", ...), and turns the
// workstation's scale on. Throws std::runtime_error for an unknown mode, a bad address or a
// database error.
void setWorkstationScale(sqlite3 *db, const QString &workstation, const QString &address, const QString &mode);

} // namespace demo
