/*
 * Gives callers a database found by name, on a connection either borrowed from the host or opened
 * here, with SQLite or PostgreSQL behind it. A lookup tries the calling thread's route first, then
 * the mutex-guarded registry. Connecting sets a handle and a translation cache together; closing
 * first closes the registered queries, then drops the cache, then lets go of the handle.
 * Transaction text goes through one control function that picks the backend, and the guard uses it
 * to issue BEGIN or a savepoint, depending on whether a transaction is already active.
 */
#include "platform/db/Database.h"

#include "platform/db/PgBackend.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"
#include "platform/db/TranslationCache.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QMutex>
#include <algorithm>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "floorline.db", QtWarningMsg)

namespace fl::db {

namespace {

QMutex registryMutex;
std::vector<Database *> &registry()
{
    // Built on first use, so the list exists before the first database registers, whatever the
    // order of static initialization.
    static std::vector<Database *> all;
    return all;
}

// The route of the calling thread (ThreadDatabaseRoute): one name, one database.
thread_local QString t_routeName;
thread_local Database *t_routeTarget = nullptr;

QString errorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before it is freed, because sqlite3_exec allocates it and leaves
        // the release to the caller.
        const QString message = err ? QString::fromUtf8(err) : errorText(db);
        sqlite3_free(err);
        throw DbError(message, QString::fromUtf8(sql), rc);
    }
}

} // namespace

Database::Database(const QString &name) : m_name(name)
{
    // One lock covers both the duplicate check and the insertion, so two threads cannot register
    // the same name at once.
    QMutexLocker lock(&registryMutex);
    for (Database *db : registry())
        if (db->m_name.compare(name, Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("a database named '%1' already exists").arg(name));
    registry().push_back(this);
}

Database::~Database()
{
    // An exception leaving a destructor would end the program, so a failed close is logged and the
    // registry entry is still removed.
    try {
        close();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "closing database" << m_name << "failed:" << e.what();
    }
    QMutexLocker lock(&registryMutex);
    auto &all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Database *Database::find(const QString &name)
{
    // The route needs no lock because both variables belong to this thread, and it wins over a
    // registered database of the same name.
    if (t_routeTarget && name.compare(t_routeName, Qt::CaseInsensitive) == 0)
        return t_routeTarget;
    QMutexLocker lock(&registryMutex);
    for (Database *db : registry())
        if (db->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Database::setParams(const QStringList &lines)
{
    if (isConnected())
        throw DbError(QStringLiteral("the parameters of database '%1' cannot change while it is connected").arg(m_name));
    m_params = lines;
}

QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        // The first matching line wins. A line without = gives an empty value, and the value is
        // not trimmed: "A = b" yields " b".
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

bool Database::hasParam(const QString &name) const
{
    for (const QString &line : m_params) {
        const int eq = line.indexOf(QLatin1Char('='));
        if ((eq < 0 ? line : line.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Database::attach(sqlite3 *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("no connection handle to attach database '%1' to").arg(m_name));
    if (isConnected() && !m_attached)
        throw DbError(QStringLiteral("database '%1' is connected by itself; close it before attaching").arg(m_name));
    // A borrowed connection may be replaced by another; detaching first closes the queries still
    // running on the old one.
    if (m_attached)
        detach();
    installDialect(handle);
    m_translations = std::make_unique<TranslationCache>(handle);
    m_handle = handle;
    m_attached = true;
}

void Database::attachPostgres(PGconn *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("no connection handle to attach database '%1' to").arg(m_name));
    if (isConnected() && !m_attached)
        throw DbError(QStringLiteral("database '%1' is connected by itself; close it before attaching").arg(m_name));
    if (m_attached)
        detach();
    m_translations = std::make_unique<TranslationCache>(handle);
    m_pg = handle;
    m_attached = true;
}

void Database::detach()
{
    if (!m_attached)
        return;
    // Queries are closed while the handle and cache still exist, since both are dropped right
    // after.
    closeQueries();
    m_translations.reset();
    if (m_handle)
        uninstallDialect(m_handle);
    m_handle = nullptr;
    m_pg = nullptr;
    m_attached = false;
}

namespace {
bool isServerUri(const QString &name)
{
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}
} // namespace

void Database::open()
{
    if (isConnected())
        return;
    QString path = param(QStringLiteral("DATABASE FILE"));
    if (path.isEmpty())
        path = param(QStringLiteral("SERVER NAME"));
    if (isServerUri(path)) {
        adoptOwnServerConnection(pg::connect(path, param(QStringLiteral("USER NAME")), param(QStringLiteral("PASSWORD"))));
        return;
    }
    if (path.isEmpty())
        throw DbError(QStringLiteral("database '%1' has no database file in its parameters").arg(m_name));
    sqlite3 *db = nullptr;
    // Without the create flag, a missing file is an error instead of a new empty database.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? errorText(db) : QStringLiteral("out of memory");
        // SQLite normally hands back a handle even when opening fails, so it must be closed here;
        // closing null does nothing.
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("cannot open database '%1': %2").arg(m_name, message), {}, rc);
    }
    // Statements wait up to 5000 ms for another connection's lock before failing as busy.
    sqlite3_busy_timeout(db, 5000);
    try {
        installDialect(db);
        m_translations = std::make_unique<TranslationCache>(db);
        // Set before the handler runs, so that isConnected() is already true and queries in the
        // handler do not start a second open.
        m_handle = db;
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        m_translations.reset();
        m_handle = nullptr;
        sqlite3_close_v2(db);
        throw;
    }
}

// Takes ownership of the connection: if the cache or the handler throws, it is disconnected here
// and the caller must not use it again.
void Database::adoptOwnServerConnection(PGconn *conn)
{
    try {
        m_translations = std::make_unique<TranslationCache>(conn);
        m_pg = conn;
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        closeQueries();
        m_translations.reset();
        m_pg = nullptr;
        pg::disconnect(conn);
        throw;
    }
}

Database::ServerSettings Database::serverSettings()
{
    if (!isConnected())
        open();
    if (!m_pg)
        throw DbError(QStringLiteral("database '%1' is not on a PostgreSQL server").arg(m_name));
    return pg::settingsOf(m_pg);
}

void Database::openServer(const ServerSettings &settings)
{
    if (isConnected())
        return;
    adoptOwnServerConnection(pg::connect(settings));
}

void Database::close()
{
    if (m_attached) {
        detach();
        return;
    }
    if (!isConnected())
        return;
    closeQueries();
    m_translations.reset();
    if (m_pg) {
        pg::disconnect(m_pg);
        m_pg = nullptr;
        return;
    }
    // The v2 close tolerates statements that are not finalized yet: SQLite then frees the
    // connection once the last one ends.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

sqlite3 *Database::handle()
{
    if (!isConnected())
        open();
    if (m_pg)
        throw DbError(QStringLiteral("database '%1' is a PostgreSQL connection, not an SQLite one").arg(m_name));
    return m_handle;
}

PGconn *Database::pgHandle()
{
    if (!isConnected())
        open();
    // Null when the open connection is an SQLite one.
    return m_pg;
}

const char *Database::beginText() const
{
    // SQLite: the write lock is taken when the transaction starts (waiting through the busy
    // timeout), so a transaction that read first can never fail when it then writes because
    // another connection wrote in between. PostgreSQL: READ COMMITTED; the host packages lock
    // the rows they change (docs/database.md, "Transactions and isolation").
    return m_pg ? "BEGIN ISOLATION LEVEL READ COMMITTED" : "BEGIN IMMEDIATE";
}

void Database::control(const char *sql)
{
    if (!isConnected())
        open();
    if (m_pg)
        pg::control(m_pg, sql);
    else
        execRaw(m_handle, sql);
}

void Database::startTransaction()
{
    if (inTransaction())
        throw DbError(QStringLiteral("a transaction is already active on database '%1'").arg(m_name));
    if (!isConnected())
        open();
    control(beginText());
}

void Database::commit()
{
    // Like the server's COMMIT: nothing to do when no transaction is open.
    if (inTransaction())
        control("COMMIT");
}

void Database::rollback()
{
    if (inTransaction())
        control("ROLLBACK");
}

bool Database::inTransaction() const
{
    // False when nothing is connected, so commit() and rollback() do nothing then and never open a
    // connection.
    if (m_pg)
        return pg::inTransaction(m_pg);
    // SQLite leaves autocommit mode at BEGIN and returns to it when the transaction ends,
    // including when an error makes the engine roll back.
    return m_handle && !sqlite3_get_autocommit(m_handle);
}

void Database::execute(const QString &sql)
{
    Query q(m_name);
    q.setSql(sql);
    q.execSql();
}

TranslationCache &Database::translations()
{
    if (!isConnected())
        open();
    return *m_translations;
}

void Database::refreshFunctions()
{
    if (m_translations)
        m_translations->refreshFunctions();
}

void Database::registerQuery(Query *q)
{
    // Registering twice keeps a single entry, so closing or reading all queries visits each one
    // once.
    if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end())
        m_queries.push_back(q);
}

void Database::unregisterQuery(Query *q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

void Database::completeReads()
{
    // The loop runs over a copy, so a query that unregisters itself while being read cannot
    // invalidate the iteration.
    const std::vector<Query *> open = m_queries;
    for (Query *q : open) {
        try {
            q->recordCount();
        } catch (const DbError &) {
            // the query finished with its error; the others are still read
        }
    }
}

void Database::closeQueries()
{
    const std::vector<Query *> open = m_queries;
    for (Query *q : open)
        q->close();
    m_queries.clear();
}

// ---- ThreadDatabaseRoute ---------------------------------------------------------------------

ThreadDatabaseRoute::ThreadDatabaseRoute(const QString &name, Database &target)
    : m_name(name), m_previous(t_routeTarget), m_previousName(t_routeName)
{
    t_routeName = name;
    // Only the address is kept, so the target must outlive this route.
    t_routeTarget = &target;
}

ThreadDatabaseRoute::~ThreadDatabaseRoute()
{
    // Putting back the saved route instead of clearing it lets routes nest, as long as they end in
    // reverse order of creation, on the thread that created them.
    t_routeName = m_previousName;
    t_routeTarget = m_previous;
}

// ---- TransactionGuard ------------------------------------------------------------------------

namespace {
QAtomicInt savepointCounter;
}

TransactionGuard::TransactionGuard(Database &db) : m_db(db)
{
    if (db.inTransaction()) {
        // The counter is shared by the whole process and returns its old value, so the first
        // savepoint is fl_sp_1 and nested guards get distinct names.
        m_savepoint = QStringLiteral("fl_sp_%1").arg(savepointCounter.fetchAndAddRelaxed(1) + 1);
        db.control(QStringLiteral("SAVEPOINT %1").arg(m_savepoint).toUtf8().constData());
    } else {
        if (!db.isConnected())
            db.open();
        db.control(db.beginText());
    }
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "rolling back failed:" << e.what();
    }
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    m_done = true;
    // Releasing a savepoint only merges its work into the surrounding transaction, whose own
    // commit or rollback still decides whether the work is kept.
    if (nested())
        m_db.control(QStringLiteral("RELEASE %1").arg(m_savepoint).toUtf8().constData());
    else
        m_db.commit();
}

void TransactionGuard::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_db.inTransaction())
        return; // the engine already ended it (e.g. after a fatal error)
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so RELEASE removes it;
    // the outer transaction stays open.
    if (nested())
        m_db.control(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint).toUtf8().constData());
    else
        m_db.rollback();
}

} // namespace fl::db
