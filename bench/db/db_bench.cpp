// Cost of the database layer: translating the library's Oracle statements, and one point
// lookup through Query beside the same statement prepared and stepped on raw sqlite3.
// Seeded database: 1,000,000 boxes in a table shaped like the plant's box table.

#include "platform/db/Database.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/OracleAdapterInternal.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Both the number of rows seeded and the modulus that wraps the lookup keys, so a key computed in
// the benchmarks stays within the boxes that exist.
constexpr int kBoxes = 1000000;

// The benchmarks pick statements by position: the ranges 0 to 5 below must cover the array
// exactly, and the layer lookup takes entry 1, so adding or reordering entries means changing them
// too.
const char *const kStatements[] = {
    "select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
    "SELECT ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_PRODUTO, PESO_LIQUIDO, ID_PALLET FROM TARVO_PCP.LOTE_ENTRADA "
    "WHERE NUMERO_CAIXA = :NUMERO_CAIXA AND NVL(CANCELADO, 0) = 0 ORDER BY DECODE(ID_ITEM_PEDIDO, NULL, 0, 1)",
    " begin /*PRG# 6312*/ \n tarvo_pcp.pkg_pallet.fechar_pallet(:id_pallet); \n commit; \n end; ",
    "SELECT /*ROTINASBALANCA*/ NVL(PBI.PORTA, P.PORTA) PORTA, NVL(B.ROTINA, 'G') ROTINA "
    "FROM TARVO_PCP.PARAMETRO_BALANCA P, TARVO_PCP.PARAMETRO_BALANCA_ITEM PBI, TARVO_PCP.BALANCA B "
    "WHERE PBI.ID_BALANCA = B.ID_BALANCA(+) AND P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+) "
    "AND P.ESTACAO = :NOME_ESTACAO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NVL(PBI.PADRAO,1) = 1",
    "SELECT SYSDATE \"Data\" FROM DUAL",
    "SELECT 'P' || LPAD(ID_PALLET, 6, '0') || ' ' || TO_CHAR(PESO_LIQUIDO / 1000, 'FM990D000') ETIQUETA, "
    "TRUNC(SYSDATE) + 6/24 TURNO, (PESO_BRUTO - TARA) * 100 / NVL(PESO_PADRAO, 1) - 100 VARIACAO "
    "FROM TARVO_PCP.LOTE_ENTRADA WHERE ID_PALLET = :ID AND PESO_LIQUIDO BETWEEN :MINIMO * 0.7 AND :MAXIMO * 1.7",
};

// Holds one in-memory connection used two ways: directly by the raw lookup and through Database by
// the layer. There is no destructor, so both pointers stay valid until the process ends.
struct Plant {
    sqlite3 *db = nullptr;
    fl::db::Database *database = nullptr;

    Plant()
    {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db,
                     "CREATE TABLE DUAL (DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
                     "CREATE TABLE \"TARVO_PCP.LOTE_ENTRADA\" (ID_LOTE_ENTRADA INTEGER PRIMARY KEY, NUMERO_CAIXA TEXT,"
                     " CODIGO_PRODUTO TEXT, PESO_LIQUIDO NUMERIC, ID_PALLET INTEGER, CANCELADO INTEGER, ID_ITEM_PEDIDO INTEGER);",
                     nullptr, nullptr, nullptr);
        // One transaction around the whole load spares a commit per row.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        // Every column derives from the box id: box 1042 gets number 000000001042, product 00042
        // and, by integer division, pallet 26.
        sqlite3_prepare_v2(db, "INSERT INTO \"TARVO_PCP.LOTE_ENTRADA\" VALUES (?1, printf('%012d', ?1), printf('%05d', ?1 % 500), 20.5, ?1 / 40, 0, NULL)", -1, &st, nullptr);
        for (int i = 1; i <= kBoxes; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_step(st);
            // A stepped statement must be reset before it can be bound again.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Building the index after the load sorts the keys once instead of updating the tree on
        // each insert. Without it each lookup would scan the table.
        sqlite3_exec(db, "COMMIT; CREATE INDEX LE_NUMERO ON \"TARVO_PCP.LOTE_ENTRADA\"(NUMERO_CAIXA);", nullptr, nullptr, nullptr);
        database = new fl::db::Database(QStringLiteral("Data_Base"));
        database->attach(db);
    }
};

Plant &plant()
{
    // Built on the first call, so a run filtered to the translation benchmarks skips the seeding.
    static Plant p;
    return p;
}

QString boxNumber(int i)
{
    // Must match the printf('%012d') of the seed, since the column is compared as text: 42 becomes
    // 000000000042.
    return QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0'));
}

void BM_Translate(benchmark::State &state)
{
    const QString sql = QString::fromUtf8(kStatements[state.range(0)]);
    // Names the procedure that entry 2 of kStatements calls.
    fl::db::FunctionNames functions{QStringLiteral("tarvo_pcp.pkg_pallet.fechar_pallet")};
    for (auto _ : state)
        benchmark::DoNotOptimize(fl::db::translateOracle(sql, functions));
    state.SetLabel(sql.left(40).toStdString());
}
BENCHMARK(BM_Translate)->DenseRange(0, 5);

// The share of a translation spent rewriting arithmetic and || into NUMBER-aware calls.
void BM_ExpressionRewrite(benchmark::State &state)
{
    // Tokenizing stays outside the loop, so only the rewrite is timed.
    const fl::db::SqlTokens tokens = fl::db::tokenizeSql(QString::fromUtf8(kStatements[state.range(0)]));
    for (auto _ : state)
        benchmark::DoNotOptimize(fl::db::detail::rewriteExpressions(tokens));
}
BENCHMARK(BM_ExpressionRewrite)->DenseRange(0, 5);

void BM_PointLookupLayer(benchmark::State &state)
{
    // Seeds and attaches the database before timing starts; the Query below is given no database
    // of its own.
    plant();
    const QString sql = QString::fromUtf8(kStatements[1]);
    int i = 1;
    for (auto _ : state) {
        fl::db::Query q;
        q.setSql(sql);
        q.param(QStringLiteral("NUMERO_CAIXA")).setText(boxNumber(i));
        q.open();
        if (q.eof()) {
            state.SkipWithError("box not found");
            break;
        }
        benchmark::DoNotOptimize(q.field(QStringLiteral("PESO_LIQUIDO")).asFloat());
        // Strides through the table rather than reading neighbours: 1 leads to 7921, and 992081
        // wraps to 1. The final + 1 keeps the key in 1..kBoxes, never 0.
        i = (i + 7919) % kBoxes + 1;
    }
}
BENCHMARK(BM_PointLookupLayer);

void BM_PointLookupRawSqlite(benchmark::State &state)
{
    sqlite3 *db = plant().db;
    // Entry 1 of kStatements written by hand in SQLite's dialect; keep the two alike or the
    // comparison loses its meaning. NULLS LAST gives Oracle's ascending order, as SQLite puts
    // nulls first.
    const char *sql = "SELECT ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_PRODUTO, PESO_LIQUIDO, ID_PALLET FROM \"TARVO_PCP.LOTE_ENTRADA\" "
                      "WHERE NUMERO_CAIXA = ?1 AND ora_nvl(CANCELADO, 0) = 0 ORDER BY ora_decode(ID_ITEM_PEDIDO, NULL, 0, 1) NULLS LAST";
    int i = 1;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        // Prepared and finalized on every pass, to stand beside the layer's new Query per lookup.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        const QByteArray key = boxNumber(i).toUtf8();
        sqlite3_bind_text(st, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
        sqlite3_finalize(st);
        i = (i + 7919) % kBoxes + 1;
    }
}
BENCHMARK(BM_PointLookupRawSqlite);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags, such as --benchmark_filter, out of argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
