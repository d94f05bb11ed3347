#pragma once

// The demo plant on a PostgreSQL server: the same rows as the SQLite demo plant, built by the
// same builder and copied onto the server.

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"

#include <QList>
#include <QStringList>

struct sqlite3;
typedef struct pg_conn PGconn;

namespace hostdb::pg {

// Builds the demo plant on the connected database: creates the plant's schema when missing,
// builds the demo in a temporary SQLite file with hostdb::buildDemoPlant and copies its rows,
// sequences and users (their password hashes) onto the server, and sets the role's password
// there. The plant must hold no box and no pallet yet. Passwords generated for the users and the
// role are handed back once, as by hostdb::buildDemoPlant. Throws Error.
DemoResult buildDemoPlant(PGconn *conn, const DemoOptions &options = {});

// Runs one statement with text values ($1, $2...; the server converts them); the rows as text.
// Throws Error with the server's reason.
QList<QStringList> query(PGconn *conn, const QString &sql, const QStringList &values = {});

// Copies every row of a stand-in plant file onto a server plant of the same schema, in one
// transaction: each table the server has is emptied and filled with the columns both have
// (dates as timestamps), the server's triggers do not run on the copied rows, and the sequences
// and generated keys continue after the copied numbers. Throws Error.
void copyPlantRows(sqlite3 *from, PGconn *to);

} // namespace hostdb::pg
