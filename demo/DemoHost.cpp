/*
 * Prepares the environment and the database session that the library will work in. There are two
 * parallel routes: startSession() for a SQLite plant file, and openServerPlant() followed by
 * startServerSession() for a PostgreSQL server. Both replace the "*BDE*" rows inside one
 * transaction and then set the company on the same connection, so that connection is the one to
 * hand over. Database failures come out as exceptions, while a settings file that can't be written
 * is passed over silently.
 */
#include "DemoHost.h"

#include "hostdb/PgDemo.h"
#include "hostdb/PgPlant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace demo {

QString dataFolder()
{
    const QString dir = QDir::homePath() + QStringLiteral("/.local/share/floorline");
    QDir().mkpath(dir);
    return dir;
}

// Asking for the path also creates the folder, through dataFolder().
QString defaultDatabasePath()
{
    return dataFolder() + QStringLiteral("/demo-plant.db");
}

void ensureSettingsFile(const QString &settingsPath, const QString &printerFile)
{
    // An existing file is left alone, so the user's edits survive later runs.
    if (QFileInfo::exists(settingsPath))
        return;
    // QFile does not create missing parent folders, so they are made before the file is opened.
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QFile f(settingsPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    const QString text = QStringLiteral(
        "; floorline settings, written by floorline-host on its first run.\n"
        "; Logical port names of the plant database mapped to devices of this machine.\n"
        "; The demo workstation prints to LPT1, which goes to a file here.\n"
        "[ports]\n"
        "LPT1=%1\n"
        "; COM1=/dev/ttyUSB0\n"
        "\n"
        "[sounds]\n"
        "; folder that stands for C:\\Work\\ (Ok.wav, Erro.wav); the system beep when missing\n"
        "; folder=/usr/share/floorline/sounds\n"
        "\n"
        "[database]\n"
        "; Only for a library that connects by itself (never in this demo, which hands its\n"
        "; connection over): server_name=<plant database file>, role_password=<role password>\n")
                             .arg(printerFile);
    f.write(text.toUtf8());
}

// The old rows are deleted and the new ones inserted in one transaction, so another connection
// sees either the full old set or the full new one.
void writeSessionRows(sqlite3 *db, const QStringList &nameValueLines)
{
    auto check = [db](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
    };
    // In LIKE the asterisks are plain characters and only % is a wildcard, so this matches names
    // that start with "*BDE*".
    check(sqlite3_exec(db, "BEGIN; DELETE FROM \"TARVO.TARVO_SESSION\" WHERE NAME LIKE '*BDE*%';", nullptr, nullptr, nullptr));
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO \"TARVO.TARVO_SESSION\" (NAME, C_VALUE, N_VALUE) VALUES (?1, ?2, ?3)", -1, &st, nullptr));
    int order = 0;
    for (const QString &line : nameValueLines) {
        // The line is split at its first '='. "LANGUAGE=2" becomes the name "*BDE*LANGUAGE" with
        // the value "2", and "SERVER NAME=a=b" keeps "a=b" as its value.
        const QByteArray name = (QStringLiteral("*BDE*") + line.section(QLatin1Char('='), 0, 0)).toUtf8();
        const QByteArray value = line.section(QLatin1Char('='), 1).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, value.constData(), -1, SQLITE_TRANSIENT);
        // N_VALUE holds the position of the line, counted from 1.
        sqlite3_bind_int(st, 3, ++order);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

// The company is checked before anything is written, so an unknown one throws and leaves the
// earlier session rows untouched.
void startSession(sqlite3 *db, int language, int company, const QString &serverName)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM \"TARVO_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = ?1", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int(st, 1, company);
    const bool known = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    if (!known)
        throw std::runtime_error("company " + std::to_string(company) + " is not in the plant database");
    writeSessionRows(db, {QStringLiteral("LANGUAGE=%1").arg(language), QStringLiteral("DEFAULT COMPANY=%1").arg(company),
                          QStringLiteral("SERVER NAME=") + serverName, QStringLiteral("USER NAME=TARVO")});
    // The session package's company, as the business application sets it at its own login.
    if (sqlite3_prepare_v2(db, "SELECT \"tarvo.pkg_tarvo.set_empresa\"(?1)", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_int(st, 1, company);
    const int rc = sqlite3_step(st);
    // The message is copied before the statement is finalized, because later SQLite calls may
    // replace it. The value the function returns is not used; only its effect on the session
    // matters.
    const std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!error.empty())
        throw std::runtime_error(error);
}

namespace {

// Runs one statement with text values; throws with the server's message.
void serverExec(PGconn *conn, const char *sql, const QStringList &values = {})
{
    hostdb::pg::query(conn, QString::fromUtf8(sql), values);
}

} // namespace

// The caller owns the returned connection and closes it with PQfinish(). When this function
// throws, it has already closed it. *built is written only when a plant was built in this call,
// and built may be null.
PGconn *openServerPlant(const QString &uri, qint64 boxes, hostdb::DemoResult *built)
{
    PGconn *conn = PQconnectdb(uri.toUtf8().constData());
    // libpq returns an object even when the connection fails, and it must still be freed. The
    // reason is copied first because PQfinish() frees the text.
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string reason = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect to the plant server: " + reason);
    }
    // An empty processor keeps the server's notices off stderr, where libpq prints them by
    // default.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    // A plant is there once it has its company; a database without it gets the demo plant.
    auto yes = [conn](const char *sql) {
        // PostgreSQL sends a boolean as the text "t" or "f". A query that fails counts as no.
        PGresult *r = PQexec(conn, sql);
        const bool v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
        PQclear(r);
        return v;
    };
    // The second query names the table and would fail without it, so it runs only after the first
    // has found the table.
    const bool hasPlant = yes("SELECT to_regclass('tarvo_fis.empresa') IS NOT NULL") && yes("SELECT EXISTS (SELECT 1 FROM tarvo_fis.empresa)");
    try {
        if (!hasPlant) {
            hostdb::DemoOptions options;
            // Zero or a negative number keeps the default of DemoOptions.
            if (boxes > 0)
                options.boxes = boxes;
            const hostdb::DemoResult result = hostdb::pg::buildDemoPlant(conn, options);
            if (built)
                *built = result;
        }
        // The library works in the plant's search_path (set on the database by the plant's
        // schema); this session was opened before it may have been set.
        serverExec(conn, "SET search_path = public, oracle, pg_catalog");
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    return conn;
}

void startServerSession(PGconn *conn, int language, int company, const QString &serverName)
{
    serverExec(conn, "BEGIN");
    // After a failed statement PostgreSQL refuses further commands in the transaction until it is
    // rolled back, so the connection is freed for use before the error goes on.
    try {
        serverExec(conn, "DELETE FROM tarvo.tarvo_session WHERE name LIKE '*BDE*%'");
        const QStringList lines{QStringLiteral("LANGUAGE=%1").arg(language), QStringLiteral("DEFAULT COMPANY=%1").arg(company),
                                QStringLiteral("SERVER NAME=") + serverName};
        int order = 0;
        for (const QString &line : lines)
            serverExec(conn, "INSERT INTO tarvo.tarvo_session (name, c_value, n_value) VALUES ($1, $2, $3)",
                       {QStringLiteral("*BDE*") + line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1),
                        QString::number(++order)});
        serverExec(conn, "COMMIT");
    } catch (...) {
        serverExec(conn, "ROLLBACK");
        throw;
    }
    // This runs after the commit, so the session rows stay written even when this call throws.
    serverExec(conn, "SELECT tarvo.pkg_tarvo__set_empresa($1)", {QString::number(company)});
}

// The order of the list is the order of preference. For the folder /opt/app/bin it gives bin/,
// bin/../ and bin/../lib/ before the plain name. Nothing here checks that a file exists.
QStringList libraryCandidates(const QString &executableDir, const QString &soName)
{
    QStringList out;
    const QString fromEnv = qEnvironmentVariable("FLOORLINE_LIBRARY");
    if (!fromEnv.isEmpty())
        out << fromEnv;
    if (!fromEnv.isEmpty() && qEnvironmentVariableIsSet("FLOORLINE_DEMO_NO_FALLBACK"))
        return out; // only the library named (tests of the failure path)
    out << QDir(executableDir).filePath(soName) << QDir(executableDir).filePath(QStringLiteral("../") + soName)
        << QDir(executableDir).filePath(QStringLiteral("../lib/") + soName) << soName;
    return out;
}

} // namespace demo
