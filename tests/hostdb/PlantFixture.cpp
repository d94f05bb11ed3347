/*
 * Wraps one SQLite plant database for tests that talk to it directly through the sqlite3 API.
 * Statements are prepared, bound by bindAll, stepped and finalized within a single call, so no
 * statement outlives the method that made it. Helpers split by how they treat errors: exec and
 * scalar record a test failure, while tryExec and call hand the error text back so that a test can
 * compare it. The seeding helpers are built on these and fill the tables the packages work with.
 */
#include "PlantFixture.h"

#include <QByteArray>

namespace {

// Chooses the SQLite type from the variant's type, because SQLite functions and comparisons see
// the type of the bound value: 1 and '1' are not the same to them.
void bindAll(sqlite3_stmt *st, const QVariantList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args[i];
        // An invalid variant and a null one both become SQL NULL.
        if (!v.isValid() || v.isNull()) {
            // SQLite numbers its parameters from 1, the list from 0.
            sqlite3_bind_null(st, i + 1);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else {
            // Whatever is neither a double nor an int or long long is bound as its string form,
            // including booleans and dates.
            const QByteArray t = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy; the byte array dies at the end of
            // this iteration, before the statement is stepped.
            sqlite3_bind_text(st, i + 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
}

} // namespace

PlantDb::PlantDb(const QString &path)
{
    m_db = hostdb::openPlantDatabase(path);
}

PlantDb::~PlantDb()
{
    sqlite3_close(m_db);
}

// Takes several statements separated by semicolons. SQLite stops at the first one that fails, and
// those before it keep their effect. The failure is recorded without ending the test.
void PlantDb::exec(const QString &sql)
{
    char *err = nullptr;
    const QByteArray s = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, s.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (err ? err : "?") << "\n" << s.constData();
        // The message was allocated by SQLite and has to be released with its own function.
        sqlite3_free(err);
    }
}

// Reads the first row only. No row, a NULL, a blob and an error all give an invalid variant, but
// an error also records a failure.
QVariant PlantDb::scalar(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, s.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "prepare failed: " << sqlite3_errmsg(m_db) << "\n" << s.constData();
        return {};
    }
    bindAll(st, args);
    QVariant out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            out = QVariant(static_cast<qint64>(sqlite3_column_int64(st, 0)));
            break;
        case SQLITE_FLOAT:
            out = QVariant(sqlite3_column_double(st, 0));
            break;
        case SQLITE_TEXT:
            out = QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            break;
        default:
            break;
        }
    } else if (rc != SQLITE_DONE) {
        // The message is read before the statement is finalized, since later calls on the
        // connection may replace it.
        ADD_FAILURE() << "step failed: " << sqlite3_errmsg(m_db) << "\n" << s.constData();
    }
    sqlite3_finalize(st);
    return out;
}

// Only the first statement of the text is compiled and run, unlike exec.
QString PlantDb::tryExec(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, s.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(m_db));
    bindAll(st, args);
    int rc;
    // Rows are thrown away, but stepping goes on to the end so that the whole statement takes
    // effect and a late error is not missed.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    const QString err = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    return err;
}

// With two arguments the text becomes SELECT "name"(?, ?). The quotes are needed because the name
// contains a dot, which SQL would otherwise read as a separator. On an error *result is left as it
// was.
QString PlantDb::call(const char *name, const QVariantList &args, QVariant *result)
{
    QString sql = QStringLiteral("SELECT \"%1\"(").arg(QString::fromLatin1(name));
    for (int i = 0; i < args.size(); ++i)
        sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
    sql += QLatin1Char(')');
    sqlite3_stmt *st = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, s.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(m_db));
    bindAll(st, args);
    // One step is enough: a SELECT without a table gives exactly one row, and the function runs
    // while that row is produced.
    const int rc = sqlite3_step(st);
    QString err;
    if (rc == SQLITE_ROW) {
        if (result) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                *result = QVariant(static_cast<qint64>(sqlite3_column_int64(st, 0)));
                break;
            case SQLITE_FLOAT:
                *result = QVariant(sqlite3_column_double(st, 0));
                break;
            case SQLITE_TEXT:
                *result = QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
                break;
            default:
                *result = QVariant();
            }
        }
    } else {
        err = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    sqlite3_finalize(st);
    return err;
}

// The table names are quoted for the same reason as in call: schema and table form a single SQLite
// name. Besides the usable rows there are some to be refused: chamber 3 and address 15 are
// inactive, and address 14 has situation B. Product 1 fills a pallet with 3 boxes, product 2 with
// 40.
void PlantDb::seedBasics()
{
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'FRIGORIFICO TESTE LTDA', '1234');
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'FILIAL TESTE');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, ID_MOTIVO_ESTORNO) VALUES (1, 1);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D');
INSERT INTO "TARVO_MAT.EMBALAGEM" (ID_EMBALAGEM, DESCRICAO, PESO, PESO_EMBALAGEM_INDIVIDUAL) VALUES (1, 'CAIXA 20 KG', 0.8, 0.05);
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, QUANTIDADE_CAIXA_PALLET, ID_EMBALAGEM)
  VALUES (1, '1001', 'PICANHA', 1, 3, 1), (2, '1002', 'ALCATRA', 1, 40, 1);
INSERT INTO "TARVO_FIN.CLIENTE" (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (10, 'CLIENTE TESTE');
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1);
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES (1, 101, 'CAMARA 1'), (2, 102, 'CAMARA 2');
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO) VALUES (3, 103, 'CAMARA DESATIVADA', 0);
INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO"
  (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO)
  VALUES (11, 11, 'C1-UNICO', 1, 1, 'U', 1, 'L'), (12, 12, 'C1-COLETIVO', 1, 1, 'C', 2, 'L'),
         (13, 13, 'C1-LIVRE', 1, 1, 'L', NULL, 'L'), (14, 14, 'C1-BLOQUEADO', 1, 1, 'U', 1, 'B'),
         (21, 21, 'C2-LIVRE', 2, 1, 'L', NULL, 'L');
INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO"
  (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO, ATIVO)
  VALUES (15, 15, 'C1-INATIVO', 1, 1, 'L', 0);
INSERT INTO "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (1, 'PESO ERRADO');
INSERT INTO "TARVO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE) VALUES (1, 'PRODUCAO', 'PRD');
)"));
}

// The id is not passed in but read back from SQLite.
qint64 PlantDb::addBox(const QString &numero, qint64 sequencialProduto, double peso, const QVariant &pallet)
{
    const QString err = tryExec(
        QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, ID_PALLET,
                           DATA_PRODUCAO, CODIGO_ALMOXARIFADO) VALUES (?, ?, ?, ?, 45000, 1))"),
        {numero, sequencialProduto, peso, pallet});
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    // This is the last successful insert on the connection, so after a failed insert it is an
    // older id or 0. The failed expectation above does not stop the test.
    return sqlite3_last_insert_rowid(m_db);
}

// A null product makes a pallet of type M, any other value one of type N.
qint64 PlantDb::addPallet(qint64 id, const QVariant &sequencialProduto, const QString &situacao)
{
    // Each question mark takes its own value, so the product is bound twice: once for the CASE and
    // once for its column.
    const QString err = tryExec(
        QStringLiteral(R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM, DATA_ABERTURA)
                          VALUES (?, CASE WHEN ? IS NULL THEN 'M' ELSE 'N' END, ?, ?, 'E', 45000))"),
        {id, sequencialProduto, sequencialProduto, situacao});
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    return id;
}
