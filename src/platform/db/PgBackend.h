#pragma once

// The PostgreSQL backend of the database layer (libpq). Internal to the layer: Database and
// Query call it when their connection is a PostgreSQL one.

#include "platform/db/OracleAdapter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

typedef struct pg_conn PGconn;

namespace fl::db::pg {

// Opens a connection from a connection URI ("postgresql:///plant?host=/run/plant"). `user` and
// `password`, when not empty, are handed to libpq as separate connection parameters, never
// written into any text; when empty libpq takes them from its environment (PGUSER,
// PGPASSWORD, the password file). The session gets the search_path the Oracle functions need.
// Throws DbError with libpq's reason (which never carries the password).
PGconn *connect(const QString &uri, const QString &user, const QString &password);

// The settings libpq opened `conn` with (host, port, database, user, password, ...), enough to
// open another connection to the same database as the same login. Secret: held in memory,
// never written to a log, an error text or SQL.
std::vector<std::pair<QByteArray, QByteArray>> settingsOf(PGconn *conn);
// Opens a connection from such settings, with the session options the layer needs (they replace
// any "options" among them). Throws DbError with libpq's reason.
PGconn *connect(const std::vector<std::pair<QByteArray, QByteArray>> &settings);
void disconnect(PGconn *conn);

// Runs a statement without parameters or rows (transaction control). Throws DbError.
void control(PGconn *conn, const char *sql);
bool inTransaction(PGconn *conn);

// The plant schemas' functions as the adapter names them ("tarvo_pcp.pkg_pallet.fechar_pallet").
FunctionNames functionNames(PGconn *conn);

// The rows of one executed statement.
struct Result {
    QStringList names;          // as the server names the columns (lower case unless quoted)
    std::vector<bool> isDate;   // timestamp and date columns
    std::vector<std::vector<QVariant>> rows; // dates as Oracle day numbers, like SQLite's
    int changed = 0;            // rows changed by DML
};

// Executes one translated statement with its values bound ($1..$n in order). A refusal raised
// by a procedure keeps its own text ("ORA-20001: ..."); lock waits, deadlocks and serialisation
// failures carry code kRetryable.
Result exec(PGconn *conn, const QString &sql, const std::vector<QVariant> &values, const QString &callerSql);

// DbError::code() of a failure that a new attempt of the whole transaction may cure
// (serialisation failure, deadlock, lock not available): SQLite's SQLITE_BUSY, so callers test
// one code whatever the backend.
inline constexpr int kRetryable = 5;

// The SQL that makes a PostgreSQL database ready for the library: the orafce extension and the
// schema floorline with the adapter's arithmetic, concatenation and TRIM functions. Run once by
// whoever creates the plant database (hostdb, a test cluster); idempotent.
QString oracleSupportSql();

} // namespace fl::db::pg
