/*
 * Keeps translations of Oracle statements by their exact text, for one SQLite or PostgreSQL
 * connection. get() translates a miss using the function names that refreshFunctions() collected.
 */
#include "platform/db/TranslationCache.h"

#include "platform/db/PgBackend.h"

#include <sqlite3.h>

#include <cstring>

namespace fl::db {

namespace {
constexpr int kMaxEntries = 2000;
}

TranslationCache::TranslationCache(sqlite3 *db) : m_db(db)
{
    refreshFunctions();
}

TranslationCache::TranslationCache(PGconn *conn) : m_pg(conn)
{
    refreshFunctions();
}

void TranslationCache::refreshFunctions()
{
    // Cached translations were made with the old function names, so they go whenever the names are
    // read again.
    m_cache.clear();
    m_functions.clear();
    if (m_pg) {
        m_functions = pg::functionNames(m_pg);
        return;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_function_list", -1, &stmt, nullptr) != SQLITE_OK)
        return;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        // Only dotted names count here, in lower case: PKG.CALC is kept as pkg.calc, upper is
        // skipped.
        if (name && std::strchr(name, '.'))
            m_functions.insert(QString::fromUtf8(name).toLower());
    }
    sqlite3_finalize(stmt);
}

std::shared_ptr<const Translation> TranslationCache::get(const QString &oracleSql)
{
    auto it = m_cache.constFind(oracleSql);
    if (it != m_cache.constEnd())
        return *it;
    auto t = std::make_shared<const Translation>(translateOracle(oracleSql, m_functions, m_pg ? SqlDialect::Postgres : SqlDialect::Sqlite));
    if (!t->cacheable)
        return t;
    // A full cache is emptied whole; translations already handed out live on through their
    // shared_ptr.
    if (m_cache.size() >= kMaxEntries)
        m_cache.clear();
    m_cache.insert(oracleSql, t);
    return t;
}

} // namespace fl::db
