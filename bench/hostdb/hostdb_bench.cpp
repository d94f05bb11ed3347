// The plant database stand-in at plant size: how long the demo plant takes to build, and what
// the pallet procedures cost on a million boxes, beside the raw statements doing the least the
// same job needs.

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// One plant of a million boxes shared by the procedure benchmarks.
struct BigPlant {
    BigPlant()
    {
        hostdb::DemoOptions options;
        options.boxes = 1000000;
        options.userPassword = QStringLiteral("bench-password");
        path = dir.filePath(QStringLiteral("plant.db"));
        hostdb::buildDemoPlant(path, options);
        db = hostdb::openPlantDatabase(path);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, R"(SELECT P.ID_PALLET,
               (SELECT MIN(L.ID_LOTE_ENTRADA) FROM "TARVO_PCP.LOTE_ENTRADA" L
                 WHERE L.ID_PALLET IS NULL AND L.CANCELADO = 0 AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
            FROM "TARVO_PCP.PALLET" P WHERE P.SITUACAO = 'I' AND P.ORIGEM = 'E' AND P.TIPO = 'N' LIMIT 1)", -1, &st, nullptr);
        sqlite3_step(st);
        pallet = sqlite3_column_int64(st, 0);
        box = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
    }
    ~BigPlant() { sqlite3_close(db); }

    QTemporaryDir dir;
    QString path;
    sqlite3 *db = nullptr;
    qint64 pallet = 0;
    qint64 box = 0;
};

BigPlant &bigPlant()
{
    static BigPlant plant;
    return plant;
}

void step(sqlite3_stmt *st, benchmark::State &state)
{
    if (sqlite3_step(st) != SQLITE_ROW && sqlite3_errcode(sqlite3_db_handle(st)) != SQLITE_DONE)
        state.SkipWithError(sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
}

void BM_BuildDemoPlant(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        hostdb::DemoOptions options;
        options.boxes = state.range(0);
        options.userPassword = QStringLiteral("bench-password");
        const auto r = hostdb::buildDemoPlant(dir.filePath(QStringLiteral("plant.db")), options);
        benchmark::DoNotOptimize(r.boxes);
    }
    state.counters["boxes/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildDemoPlant)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// A box attached to and taken off an open pallet through the pallet package.
void BM_AttachAndWithdrawBox(benchmark::State &state)
{
    BigPlant &p = bigPlant();
    sqlite3_stmt *add = nullptr, *off = nullptr;
    sqlite3_prepare_v2(p.db, R"(SELECT "tarvo_pcp.pkg_pallet.adiciona_caixa_pallet"(?1, NULL, ?2))", -1, &add, nullptr);
    sqlite3_prepare_v2(p.db, R"(SELECT "tarvo_pcp.pkg_pallet.retira_caixa_pallet"(?1, NULL))", -1, &off, nullptr);
    sqlite3_bind_int64(add, 1, p.pallet);
    sqlite3_bind_int64(add, 2, p.box);
    sqlite3_bind_int64(off, 1, p.box);
    for (auto _ : state) {
        step(add, state);
        step(off, state);
    }
    sqlite3_finalize(add);
    sqlite3_finalize(off);
}
BENCHMARK(BM_AttachAndWithdrawBox);

// Baseline: the two raw updates of the box row.
void BM_Baseline_RawBoxUpdates(benchmark::State &state)
{
    BigPlant &p = bigPlant();
    sqlite3_stmt *add = nullptr, *off = nullptr;
    sqlite3_prepare_v2(p.db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_PALLET = ?1 WHERE ID_LOTE_ENTRADA = ?2)", -1, &add, nullptr);
    sqlite3_prepare_v2(p.db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_PALLET = NULL WHERE ID_LOTE_ENTRADA = ?1)", -1, &off, nullptr);
    sqlite3_bind_int64(add, 1, p.pallet);
    sqlite3_bind_int64(add, 2, p.box);
    sqlite3_bind_int64(off, 1, p.box);
    for (auto _ : state) {
        step(add, state);
        step(off, state);
    }
    sqlite3_finalize(add);
    sqlite3_finalize(off);
}
BENCHMARK(BM_Baseline_RawBoxUpdates);

// A box found by its number (the lookup every label read starts with).
void BM_BoxByNumber(benchmark::State &state)
{
    BigPlant &p = bigPlant();
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(p.db, R"(SELECT ID_LOTE_ENTRADA, ID_PALLET, PESO FROM "TARVO_PCP.LOTE_ENTRADA" WHERE NUMERO_CAIXA = ?)", -1, &q, nullptr);
    qint64 n = 0;
    for (auto _ : state) {
        const QByteArray number = QStringLiteral("%1007").arg(1 + (n++ * 7919) % 1000000, 9, 10, QLatin1Char('0')).toLatin1();
        sqlite3_bind_text(q, 1, number.constData(), -1, SQLITE_TRANSIENT);
        step(q, state);
    }
    sqlite3_finalize(q);
}
BENCHMARK(BM_BoxByNumber);

} // namespace

BENCHMARK_MAIN();
