#pragma once

// The plant database on a PostgreSQL server (with the orafce extension): the same tables,
// views, indexes and sequences as the SQLite stand-in, and the host packages the library calls
// as PL/pgSQL functions with the same refusals and texts.

#include "hostdb/HostDb.h"

#include <QString>

typedef struct pg_conn PGconn;

namespace hostdb::pg {

// Creates the plant on the connected database: orafce and the database layer's support
// functions, the nine schemas, every table, view and index of the stand-in with PostgreSQL
// types (integers bigint, decimals numeric, dates timestamp(3), texts varchar, blobs bytea),
// real sequences, the box triggers and the packages. Sets the database's search_path so that
// every later session finds Oracle's functions (orafce's schema oracle; no "$user" schema, so a
// user named like a schema never shadows public). Throws Error.
void createPlantSchema(PGconn *conn);

// The stand-in's SQLite DDL in PostgreSQL's words (used by createPlantSchema; tested alone).
QString toPostgresDdl(const QString &sqliteDdl);

// The password SET ROLE must present for the role, kept as a bcrypt hash (pgcrypto), never in
// clear. Throws Error for an empty role or password.
void setRolePassword(PGconn *conn, const QString &role, const QString &password);

} // namespace hostdb::pg
