#include "labels/jobs/JobDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"

#include <QAtomicInt>
#include <mutex>
#include <vector>
#include <sqlite3.h>

namespace fl::labels {

namespace {

QAtomicInt g_connections;

// Connections of jobs that ended, kept for the next job on the same file: a job then starts with
// a warm page cache and its statements already translated. Used by one job at a time.
struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<fl::db::Database>> idle;
};

Pool &pool()
{
    static Pool *p = new Pool; // never destroyed: jobs may outlive the library's unload
    return *p;
}

constexpr size_t kMaxIdle = 4;

std::unique_ptr<fl::db::Database> takeIdle(const QString &file)
{
    Pool &p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (auto it = p.idle.begin(); it != p.idle.end(); ++it) {
        if ((*it)->param(QStringLiteral("DATABASE FILE")) == file) {
            std::unique_ptr<fl::db::Database> db = std::move(*it);
            p.idle.erase(it);
            return db;
        }
    }
    return nullptr;
}

} // namespace

void closeIdleJobDatabases()
{
    std::vector<std::unique_ptr<fl::db::Database>> closing;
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
    sqlite3 *handle = db->handle();
    if (const char *file = sqlite3_db_filename(handle, "main"))
        s.file = QString::fromUtf8(file);
    s.user = fl::db::sessionUser(handle);
    fl::db::Query q(databaseName);
    q.setSql(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    s.empresa = q.field(0).value();
    return s;
}

JobDatabase::JobDatabase(const JobSession &session) : m_routedName(session.databaseName)
{
    if (session.file.isEmpty())
        throw fl::db::DbError(QStringLiteral("the database '%1' has no file: a label job cannot open a connection of its own")
                                  .arg(session.databaseName));
    m_db = takeIdle(session.file);
    if (!m_db) {
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("fl_label_job_%1").arg(g_connections.fetchAndAddRelaxed(1) + 1));
        m_db->setParams({QStringLiteral("DATABASE FILE=") + session.file});
        m_db->open(); // the plant file is in WAL mode
        sqlite3_busy_timeout(m_db->handle(), 10000);
        // WAL with NORMAL sync: a commit is atomic and survives a crash of the process; only a
        // power loss may take the last commits back (never a half-written one). It spares the
        // several disk flushes each label would otherwise wait for.
        sqlite3_exec(m_db->handle(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    if (!session.user.isEmpty())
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
        p.idle.push_back(std::move(m_db));
    else
        m_db.reset();
}

} // namespace fl::labels
