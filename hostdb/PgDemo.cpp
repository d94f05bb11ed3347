// The demo plant on a PostgreSQL server. The demo's rows are built once, by the SQLite builder
// (DemoPlant.cpp and its parts), in a temporary file; this file copies them onto the server table
// by table, so the two backends always hold the same demo.

#include "hostdb/PgDemo.h"

#include "hostdb/PgPlant.h"
#include "platform/db/OracleDate.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace hostdb::pg {

namespace {

// The message is copied before the result is cleared, because the result owns its text. Without a
// result the connection's last error is used, and PQclear accepts the null. Any open transaction
// is left for the caller to end.
[[noreturn]] void fail(const QString &what, PGconn *conn, PGresult *r = nullptr)
{
    const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    PQclear(r);
    throw Error(QStringLiteral("%1: %2").arg(what, message).toStdString());
}

} // namespace

// Runs one statement with its values as text parameters $1, $2 and so on, and returns all rows as
// text. An SQL NULL comes back as an empty string, so callers that must tell them apart ask the
// server with IS NULL.
QList<QStringList> query(PGconn *conn, const QString &sql, const QStringList &values)
{
    // Owns the encoded bytes. The pointer list only refers to them, so both have to live until
    // PQexecParams has returned.
    std::vector<QByteArray> data;
    std::vector<const char *> pointers;
    for (const QString &v : values)
        data.push_back(v.toUtf8());
    for (const QByteArray &d : data)
        pointers.push_back(d.constData());
    PGresult *r = PQexecParams(conn, sql.toUtf8().constData(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0);
    // A command without rows and a query with rows report success differently, so both are
    // accepted. The first four words of the statement, such as "SELECT relkind FROM pg_class",
    // head the error.
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(sql.section(QLatin1Char(' '), 0, 3), conn, r);
    QList<QStringList> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int c = 0; c < PQnfields(r); ++c)
            row << QString::fromUtf8(PQgetvalue(r, i, c));
        rows << row;
    }
    PQclear(r);
    return rows;
}

namespace {

QString quoted(const QString &name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b". The name is copied first because
    // replace changes the string in place.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The server's name of a stand-in table: "TARVO_PCP.PALLET" is tarvo_pcp.pallet, FL_USERS is
// public.fl_users.
std::pair<QString, QString> serverName(const QString &sqliteName)
{
    // Splits at the first dot. Lower case matters because PostgreSQL folds unquoted names to it,
    // and the statements built from these names leave them unquoted.
    const qsizetype dot = sqliteName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {QStringLiteral("public"), sqliteName.toLower()};
    return {sqliteName.left(dot).toLower(), sqliteName.mid(dot + 1).toLower()};
}

// One value in COPY's text format: \N for NULL, backslash escapes for the rest.
void appendCopyValue(QByteArray &line, sqlite3_stmt *st, int col, const QString &serverType)
{
    // Asked before the value is read: once SQLite has converted a column, its reported type is no
    // longer dependable.
    const int type = sqlite3_column_type(st, col);
    if (type == SQLITE_NULL) {
        // Written past the escaping below, which would double the backslash and turn the NULL into
        // ordinary text.
        line += "\\N";
        return;
    }
    QByteArray text;
    const bool isDate = serverType.startsWith(QLatin1String("timestamp")) || serverType == QLatin1String("date");
    // Only numbers are taken as dates; text in a date column goes to the server as it stands.
    if (isDate && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        // Days since 1899-12-30 as the wall-clock time they stand for.
        const QDateTime dt = fl::db::fromOracleDate(sqlite3_column_double(st, col));
        // A date without a valid time is sent as midnight.
        const QTime t = dt.time().isValid() ? dt.time() : QTime(0, 0);
        // For example 2.25 is two days and six hours after the base date and is sent as
        // "1900-01-01 06:00:00.000".
        text = (dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss.zzz"))).toLatin1();
    } else if (serverType == QLatin1String("bytea")) {
        const QByteArray raw(static_cast<const char *>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col));
        // The literal holds two backslashes: COPY reads them as one, and the bytea type then sees
        // its \x prefix. Bytes 0A FF travel as \\x0aff. They are appended directly, since the loop
        // below would double the backslashes again.
        text = "\\\\x" + raw.toHex();
        line += text;
        return;
    } else if (type == SQLITE_FLOAT) {
        // The shortest text that reads back as the same double: 0.1 is sent as "0.1", with no
        // digits lost or added.
        text = QByteArray::number(sqlite3_column_double(st, col), 'g', QLocale::FloatingPointShortest);
    } else if (type == SQLITE_INTEGER) {
        text = QByteArray::number(sqlite3_column_int64(st, col));
    } else {
        text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
    }
    // A raw tab would end the field and a raw newline the row, so they travel as escapes and the
    // backslash itself is doubled.
    for (char ch : text) {
        switch (ch) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += ch;
        }
    }
}

// Copies the rows of one stand-in table into its server table (the columns both have).
// Returns false when the server has no such table.
bool copyTable(sqlite3 *from, PGconn *to, const QString &sqliteName)
{
    const auto [schema, table] = serverName(sqliteName);
    QHash<QString, QString> serverColumns; // lower-case name -> data type
    for (const QStringList &row : query(to, QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                                         "WHERE table_schema = $1 AND table_name = $2"),
                                        {schema, table}))
        serverColumns.insert(row[0], row[1]);
    if (serverColumns.isEmpty())
        return false;

    // Parallel lists: types[c] is the server type of columns[c], so both must grow together.
    QStringList columns, types;
    {
        sqlite3_stmt *info = nullptr;
        sqlite3_prepare_v2(from, ("PRAGMA table_info(" + quoted(sqliteName) + ")").toUtf8().constData(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
            // Matched without regard to case. A column known only to SQLite is dropped; one known
            // only to the server is left out of the COPY and gets its default.
            if (serverColumns.contains(name.toLower())) {
                columns << name;
                types << serverColumns.value(name.toLower());
            }
        }
        sqlite3_finalize(info);
    }
    if (columns.isEmpty())
        return true;

    const QString target = schema + QLatin1Char('.') + table;
    // Rows already in the server table would be doubled or clash with the copied keys. Inside
    // copyPlantRows' transaction, a rollback brings them back.
    query(to, QStringLiteral("TRUNCATE %1").arg(target));
    QStringList serverList, sqliteList;
    for (const QString &c : columns) {
        serverList << c.toLower();
        sqliteList << quoted(c);
    }
    // Once the server answers PGRES_COPY_IN, the connection takes only copy data until
    // PQputCopyEnd, so no other query may run on it in between.
    PGresult *r = PQexec(to, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(target, serverList.join(QStringLiteral(", "))).toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        fail(QStringLiteral("copying %1").arg(target), to, r);
    PQclear(r);

    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(from, ("SELECT " + sqliteList.join(QStringLiteral(", ")) + " FROM " + quoted(sqliteName)).toUtf8().constData(), -1,
                           &st, nullptr)
        != SQLITE_OK) {
        // Ending with a message makes the server abandon the COPY. The connection has to leave
        // copy mode before the caller can send its ROLLBACK.
        PQputCopyEnd(to, "cannot read the demo plant");
        PQclear(PQgetResult(to));
        throw Error(QStringLiteral("reading %1: %2").arg(sqliteName, QString::fromUtf8(sqlite3_errmsg(from))).toStdString());
    }
    QByteArray buffer;
    bool sent = true;
    while (sent && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c)
                buffer += '\t';
            appendCopyValue(buffer, st, c, types[c]);
        }
        buffer += '\n';
        // Sent in pieces of a little over 1048576 bytes, so a large table does not have to fit
        // into memory at once. The check stands after a row's newline, so pieces end on whole
        // rows.
        if (buffer.size() > (1 << 20)) {
            sent = PQputCopyData(to, buffer.constData(), static_cast<int>(buffer.size())) == 1;
            buffer.clear();
        }
    }
    sqlite3_finalize(st);
    // The rows gathered since the last full piece.
    if (sent && !buffer.isEmpty())
        sent = PQputCopyData(to, buffer.constData(), static_cast<int>(buffer.size())) == 1;
    if (!sent || PQputCopyEnd(to, nullptr) != 1)
        fail(QStringLiteral("copying %1").arg(target), to);
    // Sending the data proves nothing yet: bad values and broken constraints are reported only in
    // this result, after the end of the copy.
    r = PQgetResult(to);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(QStringLiteral("copying %1").arg(target), to, r);
    PQclear(r);
    // libpq accepts the next command only after PQgetResult has returned null.
    while ((r = PQgetResult(to)))
        PQclear(r);
    return true;
}

} // namespace

// Copies all tables in one transaction, so a failure leaves the server as it was. It begins and
// commits that transaction itself, so the caller must not already be in one.
void copyPlantRows(sqlite3 *from, PGconn *to)
{
    QStringList tables;
    {
        sqlite3_stmt *st = nullptr;
        // SQLite's own tables are left out. FL_SEQUENCES is not copied as rows: its numbers are
        // applied to the server's sequences further down.
        sqlite3_prepare_v2(from, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                 "AND name NOT IN ('FL_SEQUENCES', 'DUAL') ORDER BY name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    query(to, QStringLiteral("BEGIN"));
    try {
        // The rows come with their totals and situations already computed: the server's own
        // triggers (pallet counts, label time) must not apply them a second time.
        QStringList copied;
        for (const QString &t : tables) {
            const auto [schema, table] = serverName(t);
            const QString target = schema + QLatin1Char('.') + table;
            // to_regclass gives NULL for an unknown name where a direct reference would raise an
            // error, and an error would spoil the whole transaction.
            if (query(to, QStringLiteral("SELECT to_regclass($1) IS NOT NULL"), {target}).value(0).value(0) != QLatin1String("t"))
                continue;
            if (query(to, QStringLiteral("SELECT relkind FROM pg_class WHERE oid = to_regclass($1)"), {target}).value(0).value(0) != QLatin1String("r"))
                continue; // a view
            // USER spares the internal triggers behind constraints such as foreign keys, which
            // therefore stay in force during the copy.
            query(to, QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(target));
            copyTable(from, to, t);
            copied << target;
        }
        // In the same transaction as the disabling: if anything fails in between, the rollback
        // also restores the triggers.
        for (const QString &target : copied)
            query(to, QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(target));
        // Keys the server fills by itself go on after the copied ones.
        for (const QStringList &row : query(to, QStringLiteral("SELECT table_schema || '.' || table_name, column_name FROM information_schema.columns "
                                                              "WHERE is_identity = 'YES' AND table_schema NOT IN ('pg_catalog', 'information_schema')"))) {
            if (!copied.contains(row[0]))
                continue;
            // With a highest copied key of 57 the next one handed out is 58, since the third
            // argument marks 57 as used. An empty table has a NULL maximum, so the filter skips
            // the call and its sequence stays put.
            query(to, QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), m, true) FROM (SELECT max(%1) AS m FROM %2) x WHERE m IS NOT NULL")
                          .arg(row[1], row[0]),
                  {row[0], row[1]});
        }
        // The sequences continue from the demo's last numbers.
        sqlite3_stmt *st = nullptr;
        // A sequence still at 0 has given no number, and setval refuses a value below the
        // sequence's minimum, which is 1 by default.
        sqlite3_prepare_v2(from, "SELECT NAME, LAST_VALUE FROM FL_SEQUENCES WHERE LAST_VALUE > 0", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toLower();
            const QString last = QString::number(sqlite3_column_int64(st, 1));
            // A name without a sequence on the server selects no row and is passed over in
            // silence.
            query(to, QStringLiteral("SELECT setval(to_regclass($1), $2::bigint, true) WHERE to_regclass($1) IS NOT NULL"), {name, last});
        }
        sqlite3_finalize(st);
        query(to, QStringLiteral("COMMIT"));
    } catch (...) {
        // Sent with PQexec rather than query(), which throws on failure and would hide the error
        // that brought us here.
        PQclear(PQexec(to, "ROLLBACK"));
        throw;
    }
    // Refreshes the planner's statistics after the bulk load. The rows are committed by now, so an
    // error here no longer undoes them.
    query(to, QStringLiteral("ANALYZE"));
}

DemoResult buildDemoPlant(PGconn *conn, const DemoOptions &options)
{
    // The pallet table stands for the whole schema: when it exists, the schema is taken as already
    // created.
    if (query(conn, QStringLiteral("SELECT to_regclass('tarvo_pcp.pallet') IS NOT NULL")).value(0).value(0) != QLatin1String("t"))
        createPlantSchema(conn);
    // Refused up front because the copy empties each table before filling it.
    if (query(conn, QStringLiteral("SELECT (SELECT count(*) FROM tarvo_pcp.lote_entrada) + (SELECT count(*) FROM tarvo_pcp.pallet)"))
            .value(0)
            .value(0)
        != QLatin1String("0"))
        throw Error("the server's plant already holds boxes or pallets: the demo plant goes only into an empty plant");
    // The folder and the file in it are removed when this object goes out of scope, so the SQLite
    // connection is closed before the function ends.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error("no temporary folder for the demo plant");
    const QString file = dir.filePath(QStringLiteral("demo-plant.db"));
    DemoResult result = hostdb::buildDemoPlant(file, options);
    sqlite3 *lite = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails, and it still has to be closed.
        sqlite3_close(lite);
        throw Error("cannot read the demo plant just built");
    }
    // The connection is a bare pointer with no owner, so it is closed on both ways out: here
    // before the error travels on, and below after success.
    try {
        copyPlantRows(lite, conn);
    } catch (...) {
        sqlite3_close(lite);
        throw;
    }
    sqlite3_close(lite);
    // The role's password: the server keeps its own hash of it (the users' hashes came with
    // their rows).
    setRolePassword(conn, QStringLiteral("TARVO_USER"), result.rolePassword);
    return result;
}

} // namespace hostdb::pg
