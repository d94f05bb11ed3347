/*
 * Opens a plant on the backend the test parameter names, fills it with a small fixed set of rows
 * and gives the tests short ways to run SQL on it. SetUp attaches the raw SQLite or PostgreSQL
 * handle to the library's Database, and from then on the helpers go through Query and need no
 * knowledge of the backend. Statements that may be refused go through run, which turns a DbError
 * into its text, while value lets the error escape. The fixture owns the raw handles and closes
 * them after the Database is gone.
 */
#include "PlantBackends.h"

#include "support/PgCluster.h"

#include "hostdb/HostDb.h"
#include "hostdb/PgPlant.h"
#include "platform/db/Query.h"

#include <libpq-fe.h>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;

namespace {

// Rows every case starts from, written in the library's SQL (the same text on both backends).
const char *const kSeed[] = {
    "INSERT INTO TARVO_VEN.LINHA (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D')",
    "INSERT INTO TARVO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, QUANTIDADE_CAIXA_PALLET)"
    " VALUES (1, '1001', 'PICANHA', 1, 3)",
    "INSERT INTO TARVO_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES (1, 101, 'CAMARA 1')",
    "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) VALUES (1, 'N', 1, 'I', 'E')",
    "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) VALUES (2, 'N', 1, 'E', 'E')",
    "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) VALUES (3, 'M', NULL, 'I', 'E')",
};

} // namespace

// The assertions return from this method only. A derived SetUp must check HasFatalFailure before
// it goes on.
void PlantBackends::SetUp()
{
    m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
    if (GetParam() == PlantBackend::Sqlite) {
        m_sqlite = hostdb::openPlantDatabase(QStringLiteral(":memory:"));
        m_db->attach(m_sqlite);
    } else {
        ASSERT_PG_CLUSTER();
        QString why;
        ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(QStringLiteral("plant"), QStringLiteral("plant_template"),
                                                           hostdb::pg::createPlantSchema, &why))
            << why.toStdString();
        m_pg = PgCluster::shared().connect(QStringLiteral("plant"), &why);
        ASSERT_NE(m_pg, nullptr) << why.toStdString();
        m_db->attachPostgres(m_pg);
    }
    for (const char *sql : kSeed)
        ASSERT_EQ(run(QString::fromUtf8(sql)), QString()) << sql;
    // Number, printed number, cancelled, shipped, reversed, pallet. Box 105 refers to pallet 3, so
    // the pallets have to be seeded first. Product 1 and weight 10.5 are the same for all boxes
    // and stand in the statement below.
    const char *const boxes[] = {"101, '000000000101', 0, 0, 0, NULL", "102, '000000000102', 1, 0, 0, NULL",
                                 "103, '000000000103', 0, 1, 0, NULL", "104, '000000000104', 0, 0, 1, NULL",
                                 "105, '000000000105', 0, 0, 0, 3", "106, '000000000106', 0, 0, 0, NULL",
                                 "107, '000000000107', 0, 0, 0, NULL"};
    for (const char *values : boxes)
        ASSERT_EQ(run(QStringLiteral("INSERT INTO TARVO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CANCELADO, EXPEDIDO,"
                                     " ESTORNO, ID_PALLET, SEQUENCIAL_PRODUTO, PESO) VALUES (%1, 1, 10.5)")
                          .arg(QLatin1String(values))),
                  QString());
}

void PlantBackends::TearDown()
{
    // The Database still refers to the attached handle, so it goes before the handle is closed.
    // Either handle can be null here: only one backend is opened, and SetUp may have stopped
    // early.
    m_db.reset();
    if (m_sqlite)
        sqlite3_close(m_sqlite);
    if (m_pg)
        PQfinish(m_pg);
}

QString PlantBackends::run(const QString &sql, const QVariantList &values)
{
    try {
        Query q;
        q.setSql(sql);
        // The nth value goes to the nth parameter name, so the list must not be longer than the
        // statement's parameters.
        for (int i = 0; i < values.size(); ++i)
            q.param(q.paramNames().at(i)).setValue(values.at(i));
        q.execSql();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

void PlantBackends::exec(std::initializer_list<const char *> statements)
{
    // The first failing statement ends this loop and returns to the caller, which carries on
    // unless it checks for a fatal failure.
    for (const char *sql : statements)
        ASSERT_EQ(run(QString::fromUtf8(sql)), QString()) << sql;
}

// Unlike run, this does not catch DbError: a query that fails throws out of the test body and
// fails the test there.
QString PlantBackends::value(const QString &sql, const QVariantList &values)
{
    Query q;
    q.setSql(sql);
    for (int i = 0; i < values.size(); ++i)
        q.param(q.paramNames().at(i)).setValue(values.at(i));
    q.open();
    return q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
}

QString PlantBackends::pallet(int id)
{
    // Gives, for example, "C 3 31.5" for a complete pallet of three boxes.
    return value(QStringLiteral("SELECT SITUACAO || ' ' || TOTAL_CAIXAS || ' ' || PESO FROM TARVO_PCP.PALLET WHERE ID_PALLET = %1").arg(id));
}

std::string plantBackendName(const ::testing::TestParamInfo<PlantBackend> &info)
{
    return info.param == PlantBackend::Sqlite ? std::string("Sqlite") : std::string("Postgres");
}
