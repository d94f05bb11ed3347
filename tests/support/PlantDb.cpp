#include "support/PlantDb.h"

#include "hostdb/HostDb.h"
#include "platform/db/OracleDate.h"

#include <sqlite3.h>

void PlantDbTest::SetUp()
{
    fl::db::ServerClock::reset();
    m_host = hostdb::openPlantDatabase(plantPath());
    ASSERT_NE(m_host, nullptr);
    m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
    m_db->attach(m_host);
}

void PlantDbTest::TearDown()
{
    m_db.reset();
    sqlite3_close(m_host);
    fl::db::ServerClock::reset();
}

void PlantDbTest::exec(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_host, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (err ? err : "?") << "\n" << sql.toStdString();
        sqlite3_free(err);
    }
}

QVariant PlantDbTest::scalar(const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    QVariant out;
    if (sqlite3_prepare_v2(m_host, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << sqlite3_errmsg(m_host) << "\n" << sql.toStdString();
        return out;
    }
    if (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            out = static_cast<qint64>(sqlite3_column_int64(st, 0));
            break;
        case SQLITE_FLOAT:
            out = sqlite3_column_double(st, 0);
            break;
        case SQLITE_TEXT:
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            break;
        case SQLITE_BLOB:
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            break;
        default:
            break;
        }
    }
    sqlite3_finalize(st);
    return out;
}

QString PlantDbTest::scalarNoArquivo(const QString &sql) const
{
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(plantPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}
