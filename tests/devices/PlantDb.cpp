/*
 * Opens an in-memory plant database and runs statements and queries on it through the library's
 * database layer.
 */
#include "PlantDb.h"

#include "hostdb/HostDb.h"
#include "platform/db/Query.h"

#include <sqlite3.h>

PlantDb::PlantDb()
{
    m_handle = hostdb::openPlantDatabase(QStringLiteral(":memory:"));
    m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
    m_db->attach(m_handle);
}

PlantDb::~PlantDb()
{
    // The library's object lets go of the handle before the handle is closed.
    m_db->detach();
    m_db.reset();
    sqlite3_close(m_handle);
}

void PlantDb::exec(const QString &oracleSql)
{
    m_db->execute(oracleSql);
}

QString PlantDb::scalar(const QString &oracleSql)
{
    fl::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(oracleSql);
    q.open();
    // A query without rows gives the same text as a NULL.
    if (q.eof() || q.field(0).isNull())
        return QStringLiteral("<null>");
    return q.field(0).asString();
}
