#pragma once

#include <QString>

struct sqlite3;

namespace fl::db {

// Makes a raw SQLite connection ready for the library's Oracle SQL:
//  - registers the Oracle functions under "ora_" names (ora_nvl, ora_decode, ora_to_char,
//    ora_sysdate, ora_user, ora_nextval, ...), so SQLite's own functions of the same names stay
//    as they are for the host's SQL; the adapter writes the library's calls to them;
//  - turns off double-quoted string literals (a misspelt "NAME" is an error, as on Oracle)
//    and makes LIKE case-sensitive;
//  - creates the connection-private TEMP table "TARVO.CLAUSULA_IN".
// Counted: every install is matched by one uninstallDialect(). Throws DbError when the
// connection refuses.
void installDialect(sqlite3 *db);

// Undoes the last matching installDialect(): on the last one the functions are removed and the
// connection's settings restored, so no function of this library stays registered on a host's
// connection once the library detaches (the host may unload the library and keep the
// connection). The TEMP table stays until the connection closes.
void uninstallDialect(sqlite3 *db);

// Sequences live in this table of the plant database (created by the plant schema):
//   FL_SEQUENCES(NAME TEXT PRIMARY KEY COLLATE NOCASE, LAST_VALUE INTEGER, INCREMENT_BY INTEGER)
// NAME is the qualified upper-case name, e.g. "TARVO_PCP.SEQ_ID_PALLET". `x.NEXTVAL` in SQL
// becomes ora_nextval('X', use); an unknown sequence raises "ORA-02289: sequence does not exist".
// A number handed out is never handed out again, even when its transaction rolls back: the last
// number of every sequence is also kept in a file beside the database ("<file>-flseq"), written
// and committed on a connection of its own before NEXTVAL returns (for a database without a file,
// in memory for the connection's life). See docs/database.md.
inline constexpr const char *kSequenceTable = "FL_SEQUENCES";
inline constexpr const char *kSequenceFileSuffix = "-flseq";

// The database user of the session, returned by USER. Per connection (with the dialect
// installed); default "TARVO".
void setSessionUser(sqlite3 *db, const QString &user);
QString sessionUser(sqlite3 *db);

// The nine schemas of the plant database. A table is stored under its qualified upper-case
// name ("TARVO_PCP.PALLET"); the adapter rewrites schema-qualified names to that form.
bool isKnownSchema(const QString &name);

} // namespace fl::db
