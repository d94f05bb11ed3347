#pragma once

#include <QString>

class QObject;
struct sqlite3;

// The demo's label printer: the virtual printer with its preview window, in this process, and
// the demo workstation's printer port pointed at it.
namespace demo {

// Sets the printer port (PORTA_IMPRESSORA_1) of this machine's workstation in the plant
// database, e.g. "127.0.0.1:9100" or "LPT1". Throws std::runtime_error.
void setWorkstationPrinterPort(sqlite3 *db, const QString &workstation, const QString &port);

// Starts the virtual printer on `listen` ("127.0.0.1:9100"), keeping jobs in `folder`, and
// shows its preview window. Returns the object that owns both (delete it to stop), or nullptr
// with *error set.
QObject *startVirtualPrinter(const QString &listen, const QString &folder, QString *error);

} // namespace demo
