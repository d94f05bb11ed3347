#pragma once

#include "hostdb/DemoPlant.h"

#include <QString>
#include <QStringList>

struct sqlite3;
typedef struct pg_conn PGconn;

// What the demo host does besides loading the library: where its files live, the library's
// settings file on first run, the session rows, and finding libfloorline.so.
namespace demo {

// ~/.local/share/floorline (created when missing).
QString dataFolder();
QString defaultDatabasePath();

// Writes a commented default settings file when none exists: the demo printer LPT1 goes to a
// file in the data folder; no secret is written.
void ensureSettingsFile(const QString &settingsPath, const QString &printerFile);

// The host's connection parameters as session rows ("*BDE*" + name), in order, replacing rows
// the host wrote before.
void writeSessionRows(sqlite3 *db, const QStringList &nameValueLines);

// What the business application does before it hands its connection over: it writes the
// session rows DBSync reads (language, company, server, user) and makes `company` the current
// company of its database session (the library works in the session's company; DBSync does not
// change it). Throws std::runtime_error when the company is not in the plant database.
void startSession(sqlite3 *db, int language, int company, const QString &serverName);

// The same on a PostgreSQL plant server (`--server URI`): connects as the business application
// would (the login from libpq's PGUSER, PGPASSWORD or ~/.pgpass; never from the command line),
// builds the demo plant when the database has no plant yet (hostdb::pg: the schema and the same
// demo rows as a plant file, `boxes` boxes when above 0; what was built in *built), writes the
// session rows and sets the company. Throws std::runtime_error with the server's reason.
PGconn *openServerPlant(const QString &uri, qint64 boxes = 0, hostdb::DemoResult *built = nullptr);
void startServerSession(PGconn *conn, int language, int company, const QString &serverName);

// Candidate paths of the library: $FLOORLINE_LIBRARY, beside the executable, one folder up
// (the build tree), then the plain name for the system's search path. With
// FLOORLINE_DEMO_NO_FALLBACK set, only $FLOORLINE_LIBRARY.
QStringList libraryCandidates(const QString &executableDir, const QString &soName);

} // namespace demo
