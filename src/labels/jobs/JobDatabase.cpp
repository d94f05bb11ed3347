#include "labels/jobs/JobDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"

#include <QAtomicInt>
#include <sqlite3.h>

namespace fl::labels {

namespace {
QAtomicInt g_connections;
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
    m_db = std::make_unique<fl::db::Database>(QStringLiteral("fl_label_job_%1").arg(g_connections.fetchAndAddRelaxed(1) + 1));
    m_db->setParams({QStringLiteral("DATABASE FILE=") + session.file});
    m_db->open(); // busy timeout set by the layer; the plant file is in WAL mode
    sqlite3_busy_timeout(m_db->handle(), 10000);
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
    m_db.reset();
}

} // namespace fl::labels
