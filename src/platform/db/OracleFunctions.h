#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_context;

namespace fl::db::functions {

// Registers the stateless Oracle functions (NVL, DECODE, TO_CHAR, ...) on a connection.
// Returns the SQLite result code.
int registerScalarFunctions(sqlite3 *db);
// Removes them again (SQLite's own functions of the same names become visible again).
void unregisterScalarFunctions(sqlite3 *db);

// Ends a SQLite function call with an Oracle-style error "ORA-<code>: <message>".
void oraError(sqlite3_context *ctx, int code, const QString &message);

} // namespace fl::db::functions
