/*
 * Gives each test a fresh plant database on SQLite or PostgreSQL behind the same helpers. SetUp()
 * opens the backend's connection and attaches it to a library database, and TearDown() undoes this
 * in reverse. From then on m_pg decides the route: when it is set, exec() and scalar() translate
 * the SQL and go through the library's query layer, otherwise they call SQLite directly on m_host.
 * Dates are converted both ways, so one expectation fits both backends.
 */
#include "support/PlantDb.h"

#include "support/PgCluster.h"

#include "hostdb/HostDb.h"
#include "hostdb/PgPlant.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <sqlite3.h>

std::string plantBackendName(const ::testing::TestParamInfo<PlantBackend> &info)
{
    return info.param == PlantBackend::Sqlite ? "Sqlite" : "Postgres";
}

namespace {

// The stand-in's stored names ("TARVO_PCP.PALLET") as the library writes them, statement by
// statement.
QStringList serverStatements(const QString &sql)
{
    // Matches only a quoted schema.table pair: "TARVO_PCP.PALLET" becomes TARVO_PCP.PALLET, while
    // a quoted name without a dot stays as written.
    static const QRegularExpression stored(QStringLiteral(R"re("([A-Za-z_]+)\.([A-Za-z_0-9$#]+)")re"));
    QString text = sql;
    text.replace(stored, QStringLiteral("\\1.\\2"));
    QStringList out;
    QString current;
    bool inString = false;
    for (const QChar c : text) {
        // A doubled quote inside a literal flips the flag twice and so leaves it unchanged. The
        // semicolon in 'a;b' is therefore kept as text.
        if (c == QLatin1Char('\''))
            inString = !inString;
        if (c == QLatin1Char(';') && !inString) {
            if (!current.trimmed().isEmpty())
                out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no closing semicolon.
    if (!current.trimmed().isEmpty())
        out << current;
    return out;
}

} // namespace

void PlantDbTest::SetUp()
{
    fl::db::ServerClock::reset();
    if (backend() == PlantBackend::Postgres) {
        ASSERT_PG_CLUSTER();
        QString why;
        // Tests of one process reuse this name one after another; createDatabaseFrom() drops any
        // database still carrying it before copying the template.
        m_pgName = PgCluster::processDatabase(QStringLiteral("plant_test"));
        ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(m_pgName, QStringLiteral("plant_template"), hostdb::pg::createPlantSchema, &why))
            << why.toStdString();
        m_pg = PgCluster::shared().connect(m_pgName, &why);
        ASSERT_NE(m_pg, nullptr) << why.toStdString();
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        m_db->attachPostgres(m_pg);
        return;
    }
    m_host = hostdb::openPlantDatabase(plantPath());
    ASSERT_NE(m_host, nullptr);
    m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
    m_db->attach(m_host);
}

void PlantDbTest::TearDown()
{
    // The library database goes first because it is attached to the connection closed below.
    m_db.reset();
    if (m_host)
        sqlite3_close(m_host);
    m_host = nullptr;
    // GoogleTest also calls TearDown() after a fatal failure in SetUp(), so either connection may
    // still be null here. The session is closed before its database is dropped.
    if (m_pg) {
        PQfinish(m_pg);
        m_pg = nullptr;
        QString why;
        EXPECT_TRUE(PgCluster::shared().dropDatabase(m_pgName, &why)) << why.toStdString();
    }
    fl::db::ServerClock::reset();
}

// The backends differ after an error: on PostgreSQL each failing statement is reported and the
// rest still run, whereas sqlite3_exec() stops at the first one.
void PlantDbTest::exec(const QString &sql)
{
    if (m_pg) {
        for (const QString &statement : serverStatements(sql)) {
            try {
                fl::db::Query q(m_db->name());
                q.setSql(statement);
                q.execSql();
            } catch (const fl::db::DbError &e) {
                ADD_FAILURE() << "SQL failed: " << e.message().toStdString() << "\n" << statement.toStdString();
            }
        }
        return;
    }
    char *err = nullptr;
    if (sqlite3_exec(m_host, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (err ? err : "?") << "\n" << sql.toStdString();
        sqlite3_free(err);
    }
}

QString PlantDbTest::data(double dias) const
{
    // Seventeen significant digits are enough to read back exactly the same double.
    if (!m_pg)
        return QString::number(dias, 'g', 17);
    // For example, 1.5 becomes 1899-12-31 12:00:00. The format stops at whole seconds, so smaller
    // fractions are lost.
    return QStringLiteral("CAST('%1' AS TIMESTAMP)").arg(fl::db::fromOracleDate(dias).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QVariant PlantDbTest::scalar(const QString &sql)
{
    if (m_pg) {
        const QStringList statements = serverStatements(sql);
        try {
            fl::db::Query q(m_db->name());
            // Only the first statement runs, as on SQLite, where a single prepare compiles just
            // the first one.
            q.setSql(statements.value(0));
            q.open();
            if (q.eof())
                return {};
            const QVariant v = q.field(0).value();
            // Turns a timestamp back into the day number, so noon on 1899-12-31 compares as 1.5 on
            // both backends.
            if (v.typeId() == QMetaType::QDateTime)
                return fl::db::toOracleDate(v.toDateTime());
            return v;
        } catch (const fl::db::DbError &e) {
            ADD_FAILURE() << "SQL failed: " << e.message().toStdString() << "\n" << sql.toStdString();
            return {};
        }
    }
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
            // The text is copied now because SQLite's pointer is no longer valid once the
            // statement is finalized.
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            break;
        case SQLITE_BLOB:
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            break;
        // NULL leaves out invalid, the same result as no row.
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
    // A separate read-only connection cannot see uncommitted changes of m_host. With ":memory:" it
    // opens an empty database of its own, so a query on plant tables fails to prepare and the
    // result stays empty.
    if (sqlite3_open_v2(plantPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // SQLite normally returns a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return out;
}
