#pragma once

// The plant database stand-in: one SQLite file holding the host's schemas, with the host's
// database packages as SQLite functions. Used by the demo host, the tests and the benchmarks;
// not part of the product library.

#include <QString>
#include <stdexcept>

struct sqlite3;

namespace hostdb {

// Any failure of this library: a statement the database refused, a file that cannot be opened.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creates every table, view, index, trigger, sequence and fixed row of the plant database.
// Idempotent: an existing plant database is left as it is.
void createSchema(sqlite3 *db);

// Registers the host packages (procedures and functions), the role check and the user check
// on one connection. Per-connection package state (the session's company, package variables)
// lives as long as the connection. Calling it again on the same connection keeps that state.
void installPackages(sqlite3 *db);

// Makes every connection opened later in this process (for example the label jobs' own
// connections) get installPackages() automatically. Idempotent.
void enableForAllConnections();

// Opens (creating when missing) a plant database file, or ":memory:", with its schema and the
// packages installed; file databases use WAL and a busy timeout. The caller closes it with
// sqlite3_close(). Throws Error.
sqlite3 *openPlantDatabase(const QString &path);

// The session's current company on this connection (tarvo.pkg_tarvo.get_empresa).
double currentCompany(sqlite3 *db);

// Whether tarvo.set_nls_parameters ran on this connection.
bool nlsParametersSet(sqlite3 *db);

} // namespace hostdb
