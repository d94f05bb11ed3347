#include "labels/jobs/JobDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <mutex>
#include <vector>
#include <sqlite3.h>

namespace fl::labels {

namespace {

QAtomicInt g_connections;

// Connections of jobs that ended, kept for the next job on the same file: a job then starts with
// a warm page cache and its statements already translated. Used by one job at a time.
struct Idle {
    QString key; // the database it is connected to (poolKey)
    std::unique_ptr<fl::db::Database> db;
};
struct Pool {
    std::mutex mutex;
    std::vector<Idle> idle;
};

Pool &pool()
{
    static Pool *p = new Pool; // never destroyed: jobs may outlive the library's unload
    return *p;
}

constexpr size_t kMaxIdle = 4;

// Which database a connection reaches: the file, or the server's settings (the password
// among them is hashed, so two logins that differ only by it never share a connection).
QString poolKey(const JobSession &s)
{
    if (s.server.empty())
        return QStringLiteral("file:") + s.file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[key, value] : s.server) {
        hash.addData(key);
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(value);
        hash.addData(QByteArrayView("\0", 1));
    }
    return QStringLiteral("server:") + QString::fromLatin1(hash.result().toHex());
}

std::unique_ptr<fl::db::Database> takeIdle(const QString &key)
{
    Pool &p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (auto it = p.idle.begin(); it != p.idle.end(); ++it) {
        if (it->key == key) {
            std::unique_ptr<fl::db::Database> db = std::move(it->db);
            p.idle.erase(it);
            return db;
        }
    }
    return nullptr;
}

} // namespace

void closeIdleJobDatabases()
{
    std::vector<Idle> closing;
    {
        Pool &p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        closing.swap(p.idle);
    }
    closing.clear();
}

JobSession jobSessionOf(const QString &databaseName)
{
    fl::db::Database *db = fl::db::Database::find(databaseName);
    if (!db)
        throw fl::db::DbError(QStringLiteral("unknown database name '%1'").arg(databaseName));
    JobSession s;
    s.databaseName = databaseName;
    if (!db->isConnected())
        db->open();
    if (db->isPostgres()) {
        s.server = db->serverSettings();
    } else {
        sqlite3 *handle = db->handle();
        if (const char *file = sqlite3_db_filename(handle, "main"))
            s.file = QString::fromUtf8(file);
        s.user = fl::db::sessionUser(handle);
    }
    fl::db::Query q(databaseName);
    q.setSql(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    s.empresa = q.field(0).value();
    return s;
}

JobDatabase::JobDatabase(const JobSession &session) : m_routedName(session.databaseName), m_key(poolKey(session))
{
    if (session.file.isEmpty() && session.server.empty())
        throw fl::db::DbError(QStringLiteral("the database '%1' has no file: a label job cannot open a connection of its own")
                                  .arg(session.databaseName));
    m_db = takeIdle(m_key);
    if (!m_db && !session.server.empty()) {
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("fl_label_job_%1").arg(g_connections.fetchAndAddRelaxed(1) + 1));
        m_db->openServer(session.server);
        // The session's formats, as the library sets them on a connection it opens itself.
        fl::db::Query q(m_db->name());
        q.setSql(QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;"));
        q.execSql();
    } else if (!m_db) {
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("fl_label_job_%1").arg(g_connections.fetchAndAddRelaxed(1) + 1));
        m_db->setParams({QStringLiteral("DATABASE FILE=") + session.file});
        m_db->open(); // the plant file is in WAL mode
        sqlite3_busy_timeout(m_db->handle(), 10000);
        // WAL with NORMAL sync: a commit is atomic and survives a crash of the process; only a
        // power loss may take the last commits back (never a half-written one). It spares the
        // several disk flushes each label would otherwise wait for.
        sqlite3_exec(m_db->handle(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    if (!session.user.isEmpty() && !m_db->isPostgres())
        fl::db::setSessionUser(m_db->handle(), session.user);
    if (!session.empresa.isNull()) {
        fl::db::Query q(m_db->name());
        q.setSqlLines({QStringLiteral("begin"), QStringLiteral("  TARVO.PKG_TARVO.SET_EMPRESA(:empresa);"), QStringLiteral("end;")});
        q.param(QStringLiteral("empresa")).setValue(session.empresa);
        q.execSql();
    }
    m_route = std::make_unique<fl::db::ThreadDatabaseRoute>(session.databaseName, *m_db);
}

JobDatabase::~JobDatabase()
{
    m_route.reset();
    if (!m_db)
        return;
    try {
        m_db->rollback(); // nothing a job left open survives it
    } catch (const std::exception &) {
        m_db.reset();
        return;
    }
    Pool &p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.idle.size() < kMaxIdle)
        p.idle.push_back({m_key, std::move(m_db)});
    else
        m_db.reset();
}

} // namespace fl::labels
