#pragma once

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
typedef struct pg_conn PGconn;

namespace fl::db {

class Query;
class TranslationCache;

// A named database: what every query names ("Data_Base"). It either works on a connection
// handed over by the host (attach: no login, no after-connect handler, never closed by us) or
// connects by itself from its parameters (open: the file named by "DATABASE FILE", else by
// "SERVER NAME"), after which `afterConnect` runs.
//
// Two backends: the embedded SQLite plant (a sqlite3 connection) and a PostgreSQL plant server
// (a libpq connection, with the orafce extension). A "SERVER NAME" that is a PostgreSQL
// connection URI ("postgresql://..." or "postgres://...") connects to a server, with "USER NAME"
// and "PASSWORD" when given (else libpq's environment and password file); anything else names a
// SQLite file. Queries, transactions and parameters work the same on both.
//
// Databases register themselves by name in a process-wide registry on construction (names
// compare case-insensitively: "data_base" is "Data_Base") and leave it on destruction.
// A Database is used from one thread at a time; the registry itself is thread-safe.
class Database {
public:
    explicit Database(const QString &name);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &name() const noexcept { return m_name; }

    // The whole registry. Returns nullptr when no database of that name exists.
    static Database *find(const QString &name);

    // Ordered "NAME=value" lines. Lookup is case-insensitive on the name; a missing name gives
    // an empty text. The list can be replaced only while neither attached nor connected.
    const QStringList &params() const noexcept { return m_params; }
    void setParams(const QStringList &lines);
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;

    // Adopts the host's open connection. Installs the Oracle dialect on it. Throws DbError
    // when already connected on a connection of its own.
    void attach(sqlite3 *handle);
    // The same for a host's open PostgreSQL connection.
    void attachPostgres(PGconn *handle);
    // Forgets the host's connection (closing our open queries first); never closes it.
    void detach();
    bool isAttached() const noexcept { return m_attached; }

    // Connects by itself from the parameters and runs `afterConnect`. A no-op when attached or
    // already connected. On failure nothing stays open and DbError is thrown.
    void open();
    // A PostgreSQL connection's settings as libpq used them (host, port, database, user,
    // password...): what opens another connection to the same database as the same login, for
    // a label job's own connection. Secret: kept in memory, never logged, shown or put in SQL.
    // Throws DbError when the connection is not a PostgreSQL one.
    using ServerSettings = std::vector<std::pair<QByteArray, QByteArray>>;
    ServerSettings serverSettings();
    // Connects by itself to a PostgreSQL server with such settings, then runs `afterConnect`. A
    // no-op when attached or already connected. On failure nothing stays open; throws DbError.
    void openServer(const ServerSettings &settings);
    // Closes every open query on this database, then detaches or closes our own connection.
    void close();
    bool isConnected() const noexcept { return m_handle != nullptr || m_pg != nullptr; }
    // Whether the connection (open or attached) is a PostgreSQL one.
    bool isPostgres() const noexcept { return m_pg != nullptr; }

    // Runs after open() connected by itself (never after attach()).
    std::function<void(Database &)> afterConnect;

    // The connection, opening it by itself first when needed. handle() throws DbError on a
    // PostgreSQL connection (use pgHandle()).
    sqlite3 *handle();
    sqlite3 *handleIfOpen() const noexcept { return m_handle; }
    PGconn *pgHandle();

    // Explicit transactions (the connection auto-commits otherwise).
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Reads every open query of this connection to its end. A query whose rows are still being
    // read keeps its statement, and with it the read snapshot of the connection: until it ends,
    // this connection does not see what other connections (label jobs) committed since. Call
    // before re-reading what another connection has just written. A query that fails while read
    // is closed by its error, which is not reported here.
    void completeReads();

    // Runs one statement of the library's SQL (translated), no parameters, no rows.
    void execute(const QString &sql);

    // Statement translations of this connection (shared by its queries).
    TranslationCache &translations();

    // Re-reads the function names registered on the connection (done on attach/open); call
    // after registering more functions on an attached connection.
    void refreshFunctions();

private:
    friend class Query;
    friend class TransactionGuard;
    // Runs transaction control text (BEGIN, SAVEPOINT...) on whichever backend is connected.
    void control(const char *sql);
    void adoptOwnServerConnection(PGconn *conn);
    const char *beginText() const;
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);
    void closeQueries();

    QString m_name;
    QStringList m_params;
    sqlite3 *m_handle = nullptr;
    PGconn *m_pg = nullptr;
    bool m_attached = false;
    std::unique_ptr<TranslationCache> m_translations;
    std::vector<Query *> m_queries;
};

// Sends, on the calling thread only and while it lives, every lookup of database `name` (any
// case) to `target`. A label job uses it so that every query its thread runs on "Data_Base",
// including the shared routines, lands on the job's own connection, never on the screens'.
class ThreadDatabaseRoute {
public:
    ThreadDatabaseRoute(const QString &name, Database &target);
    ~ThreadDatabaseRoute();
    ThreadDatabaseRoute(const ThreadDatabaseRoute &) = delete;
    ThreadDatabaseRoute &operator=(const ThreadDatabaseRoute &) = delete;

private:
    QString m_name;
    Database *m_previous = nullptr;
    QString m_previousName;
};

// Ends only what it began: when the database is already in a transaction it uses a SAVEPOINT,
// otherwise BEGIN. Destroyed without commit() it rolls back (to the savepoint, or the whole
// transaction it began).
class TransactionGuard {
public:
    explicit TransactionGuard(Database &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();
    void rollback();
    bool nested() const noexcept { return !m_savepoint.isEmpty(); }

private:
    Database &m_db;
    QString m_savepoint;
    bool m_done = false;
};

} // namespace fl::db
