#pragma once

// The host packages on a PostgreSQL plant server beyond the session, role and attach procedures
// of PgPlant: pallet disassembly and allocation, box transfer, the production packages, the
// error and accounting packages, the box-deletion guard and the user password check, in
// PL/pgSQL (hostdb/pg/*.sql) with the stand-in's refusals and texts.

#include "hostdb/HostDb.h"
#include "hostdb/Users.h"

#include <QString>

typedef struct pg_conn PGconn;

namespace hostdb::pg {

// Creates or replaces them on the connected plant database (after its tables). Idempotent.
// Throws Error naming the file that failed.
void installPackages(PGconn *conn);

// Creates the user (upper-cased name) or replaces its password in FL_USERS, with the stand-in's
// salted PBKDF2-HMAC-SHA256 hash (so a user table moves between the backends unchanged). The
// password reaches the server only as a bound value. Throws Error for an empty name or password
// or fewer than 100000 iterations.
void setUserPassword(PGconn *conn, const QString &user, const QString &password, int iterations = kPasswordIterations);

} // namespace hostdb::pg
