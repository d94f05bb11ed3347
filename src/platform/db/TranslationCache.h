#pragma once

#include "platform/db/OracleAdapter.h"

#include <QHash>
#include <memory>

struct sqlite3;
typedef struct pg_conn PGconn;

namespace fl::db {

// Translations of one connection's statements, keyed by their Oracle text, so a statement run
// again does not pay the tokenizer again. The function names registered on the connection
// take part in a translation, so the cache is cleared whenever they are re-read.
class TranslationCache {
public:
    explicit TranslationCache(sqlite3 *db);
    explicit TranslationCache(PGconn *conn);

    std::shared_ptr<const Translation> get(const QString &oracleSql);
    void refreshFunctions();
    const FunctionNames &functions() const { return m_functions; }

private:
    sqlite3 *m_db = nullptr;
    PGconn *m_pg = nullptr;
    FunctionNames m_functions;
    QHash<QString, std::shared_ptr<const Translation>> m_cache;
};

} // namespace fl::db
