// Cost of reading one box onto a pallet: the whole read through LeituraPallet (barcode layouts,
// box lookup, checks, the attach transaction with its commit, the grid and totals refresh)
// beside the same SQLite statements prepared and stepped on raw sqlite3 on the same
// connection, on plants of 10,000 and 1,000,000 boxes (one pallet per ten boxes). And the time
// from Ex_F_Pallet (modeless) to the pallet screen shown on the large plant.
//
//   bench_pallet [--benchmark_...]        (QT_QPA_PLATFORM defaults to offscreen)

#include "common/routines/Rotinas.h"
#include "hostdb/HostDb.h"
#include "host/Library.h"
#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/LeituraPallet.h"
#include "pallet/rules/PalletSql.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TranslationCache.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

namespace {

// Any failure ends the process, so no benchmark runs on a half-seeded plant. BM_RawSqlite also
// uses this for its BEGIN and COMMIT, so a failure there prints the same "seed failed" text.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "seed failed: %s\n", err ? err : "?");
        sqlite3_free(err);
        std::abort();
    }
}

// The screen side of a read, as the pallet screen does it without drawing: the grid rows are
// kept, the messages counted.
class TelaMedida : public TelaLeitura {
public:
    // Holds references only: the DadosPallet and EstadoPallet must outlive it, which is why
    // BM_LeCaixa declares both before it.
    explicit TelaMedida(DadosPallet &d, EstadoPallet &e) : m_dados(d), m_estado(e) {}
    void mensagem(const QString &t) override { ++mensagens; ultima = t; }
    // Every question is answered no at once, so a read never waits for an operator.
    bool pergunta(const QString &) override { return false; }
    void SuspendeLeituraPorta() override {}
    void ReiniciaLeituraPorta() override {}
    // Runs the grid query again for the current pallet and copies every row out, so fetching the
    // whole grid counts in the time of a read.
    void AtualizaGradePallets() override
    {
        m_dados.abrePallets(m_estado.numero_pallet);
        linhas = m_dados.Q_Pallet.allRows();
    }
    void encerrarSegueLinha() override {}
    // Answers from the first kept row, with the column position looked up in Q_Pallet. An empty
    // grid gives an invalid QVariant.
    QVariant valorGrade(const QString &campo) const override
    {
        if (linhas.empty())
            return {};
        return linhas.front()[m_dados.Q_Pallet.fieldIndex(campo)];
    }
    bool pressionaEncerrar() override { return false; }
    void TocaSomOk() override {}
    void ImprimeEtiquetaCaixa(const QString &) override {}
    int mensagens = 0;
    QString ultima;
    std::vector<std::vector<QVariant>> linhas;

private:
    DadosPallet &m_dados;
    EstadoPallet &m_estado;
};

// One seeded database with the counters that hand out its pallets and free boxes. Both read
// benchmarks draw from the same counters, so the second continues on pallets and boxes the first
// has not touched.
struct Plant {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    std::unique_ptr<fl::db::Database> database;
    qint64 boxes = 0;
    qint64 palletAberto = 0; // the first open pallet; the next ones follow it
    qint64 proximoPallet = 0;
    qint64 proximaLivre = 0; // next free box id

    explicit Plant(qint64 n) : boxes(n)
    {
        db = hostdb::openPlantDatabase(dir.filePath(QStringLiteral("plant.db")));
        // Each barcode layout ends exactly at its key: 10 + 3 - 1 = 12 and 30 + 3 - 1 = 32. Box
        // number 000000010001 under key 12 splits into box 000000010 and factory 001.
        exec(db, R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET, UTILIZA_BLOQ_DESTINO_PALLET_OV)
VALUES (1, 0, 1, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES (1, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, CODIGO_EMPRESA, CAMPO_CHAVE) VALUES (1, 1, 12), (2, 1, 32);
INSERT INTO "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS)
VALUES (1, 'NUMERO_CAIXA', 1, 9), (1, 'CODIGO_FABRICA', 10, 3), (2, 'NUMERO_CAIXA', 21, 9), (2, 'CODIGO_FABRICA', 30, 3);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D');
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, QUANTIDADE_CAIXA_PALLET)
SELECT x, 1000 + x, 'PRODUTO ' || x, 1, 10 FROM (WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 40) SELECT x FROM s);
)");
        // Integer division: 10,000 boxes give pallets 1 to 1000. Boxes 1 to 9 go on pallet 1, box
        // 10 stays free, and box 11 starts pallet 2.
        const qint64 pallets = n / 10;
        exec(db, "BEGIN");
        const std::string np = std::to_string(pallets);
        const std::string nb = std::to_string(n);
        exec(db, (R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM, DATA_ABERTURA)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < )" + np + R"()
              SELECT x, 'N', 1 + x % 40, 'E', 'E', 45000 FROM s)").c_str());
        // Nine boxes of ten are on closed pallets, one of ten is free.
        exec(db, (R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET, PESO, DATA_PRODUCAO)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < )" + nb + R"()
              SELECT x, printf('%09d001', x), 1 + ((x - 1) / 10) % 40, CASE WHEN x % 10 = 0 THEN NULL ELSE (x - 1) / 10 + 1 END,
                     20.5, 45000 FROM s)").c_str());
        // Open mixed pallets being built; a pallet takes kPorPallet boxes before the next one.
        palletAberto = pallets + 1;
        // The 200 open pallets are numbered straight after the closed ones, 1001 to 1200 on the
        // small plant, so novoPallet can find them by counting up from palletAberto.
        exec(db, (R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, TIPO, SITUACAO, ORIGEM, DATA_ABERTURA)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 200)
              SELECT )" + np + R"( + x, 'M', 'I', 'E', 45000 FROM s)").c_str());
        exec(db, "COMMIT");
        // Gathers the planner's statistics once the rows are in, so that the plans chosen reflect
        // the real table sizes.
        exec(db, "ANALYZE");
        // A negative cache_size is in KiB rather than pages, so the variable sets the page cache
        // in KiB whatever the page size.
        if (qEnvironmentVariableIsSet("FL_BENCH_CACHE_KB"))
            exec(db, ("PRAGMA cache_size = -" + qEnvironmentVariable("FL_BENCH_CACHE_KB").toStdString()).c_str());
        // The Query below is given no connection, so the named database has to exist and be
        // attached first. SET_EMPRESA then selects company 1, the only one seeded.
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(db);
        fl::db::Query q;
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
        proximaLivre = 10;
        proximoPallet = palletAberto;
    }
    // Never wraps: the runs that share a plant must together stay within the 200 open pallets. At
    // 150 reads and 40 boxes a pallet, each read benchmark takes 4.
    qint64 novoPallet() { return proximoPallet++; }
    ~Plant()
    {
        // The Database object works on this connection, so it goes before the connection is
        // closed. It may be null already, since BM_ExFPalletShown resets it.
        database.reset();
        sqlite3_close(db);
    }
    // Free boxes are the multiples of ten, so the counter steps by ten. Id 10 becomes
    // 000000010001, the same form the seed stores in NUMERO_CAIXA. A plant of 10,000 boxes has
    // 1000 free ones before the counter wraps.
    QString proximaCaixa()
    {
        const qint64 id = proximaLivre;
        proximaLivre += 10;
        if (proximaLivre > boxes)
            proximaLivre = 10; // wrapped: later reads find the box on the pallet already
        return QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0')) + QStringLiteral("001");
    }
};

// One statement of the library run on raw sqlite3: the same SQLite text the layer runs
// (taken from the layer's translation), prepared, bound, stepped to the end, finalized.
void raw(sqlite3 *db, fl::db::TranslationCache &cache, const char *oracle, const std::map<QString, QVariant> &valores)
{
    const auto t = cache.get(QString::fromUtf8(oracle));
    // Looked up once per process. The plans are printed on each call, inside the timed loop, so
    // the timings of a run with FL_BENCH_PLAN include that printing.
    static const bool plano = qEnvironmentVariableIsSet("FL_BENCH_PLAN");
    for (const auto &step : t->steps) {
        if (plano) {
            sqlite3_stmt *e = nullptr;
            const QByteArray q = "EXPLAIN QUERY PLAN " + step.sql.toUtf8();
            sqlite3_prepare_v2(db, q.constData(), -1, &e, nullptr);
            fprintf(stderr, "-- %s\n", step.sql.left(60).toUtf8().constData());
            while (sqlite3_step(e) == SQLITE_ROW)
                fprintf(stderr, "   %s\n", reinterpret_cast<const char *>(sqlite3_column_text(e, 3)));
            sqlite3_finalize(e);
        }
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = step.sql.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
        // SQLite numbers its parameters from 1. A name missing from valores is bound as NULL, so
        // callers list only the values they have; numbers are all bound as doubles.
        for (size_t i = 0; i < step.bindNames.size(); ++i) {
            const auto it = valores.find(step.bindNames[i]);
            const int n = static_cast<int>(i) + 1;
            if (it == valores.end() || it->second.isNull()) {
                sqlite3_bind_null(st, n);
            } else if (it->second.typeId() == QMetaType::QString) {
                const QByteArray b = it->second.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, because b is gone before the
                // statement is stepped.
                sqlite3_bind_text(st, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(st, n, it->second.toDouble());
            }
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
}

std::map<qint64, std::unique_ptr<Plant>> &plants()
{
    static std::map<qint64, std::unique_ptr<Plant>> p;
    return p;
}

Plant &plant(qint64 n)
{
    // The reference p dies with the clear below, as that destroys every entry of the map; the new
    // entry is therefore looked up again as q. References returned earlier for another size become
    // invalid too.
    auto &p = plants()[n];
    if (!p) {
        plants().clear(); // one plant (one "Data_Base") at a time
        auto &q = plants()[n];
        QElapsedTimer t;
        t.start();
        q = std::make_unique<Plant>(n);
        fprintf(stderr, "plant of %lld boxes built in %.1f s\n", static_cast<long long>(n), t.elapsed() / 1000.0);
        return *q;
    }
    return *p;
}

constexpr int kPorPallet = 40;

void BM_LeCaixa(benchmark::State &state)
{
    Plant &p = plant(state.range(0));
    LimpaClausulaIn(0);
    DadosPallet dados;
    dados.abreParametros(1);
    EstadoPallet estado;
    TelaMedida tela(dados, estado);
    LeituraPallet leitura(dados, estado, tela);
    qint64 n = 0;
    for (auto _ : state) {
        // True on reads 0, 40, 80 and 120 of a run. Opening the next pallet, with its own read of
        // a P code, stays out of the timing.
        if (n++ % kPorPallet == 0) {
            state.PauseTiming();
            leitura.ComDataPacketLeitorPacket(QStringLiteral("P%1").arg(p.novoPallet()));
            state.ResumeTiming();
        }
        leitura.ComDataPacketLeitorPacket(p.proximaCaixa());
    }
    // Shows the last message beside the result, so a run in which reads were answered with a
    // message can be told from a quiet one.
    if (tela.mensagens)
        state.SetLabel("messages: " + tela.ultima.toStdString());
}

// Repeats by hand the statements of one read, so a change to what LeituraPallet runs has to be
// carried over here for the comparison to hold.
void BM_RawSqlite(benchmark::State &state)
{
    Plant &p = plant(state.range(0));
    LimpaClausulaIn(0);
    // Borrowed from the plant's Database, so this benchmark needs a plant whose database has not
    // been reset.
    fl::db::TranslationCache &cache = p.database->translations();
    double pallet = 0;
    qint64 n = 0;
    for (auto _ : state) {
        if (n++ % kPorPallet == 0) {
            state.PauseTiming();
            pallet = static_cast<double>(p.novoPallet());
            InsereClausulaIn(0, pallet);
            state.ResumeTiming();
        }
        const QString numero = p.proximaCaixa();
        const QVariant empresa = 1.0;
        raw(p.db, cache, pallet_sql::Q_ParametoCodigoBarras, {{QStringLiteral("campo_chave"), 12.0}});
        raw(p.db, cache, "select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual", {});
        raw(p.db, cache, pallet_sql::Q_ParametoCodigoBarras,
            {{QStringLiteral("campo_chave"), 12.0}, {QStringLiteral("coluna_relacionada"), QStringLiteral("NUMERO_CAIXA")}});
        raw(p.db, cache, pallet_sql::Q_ParametoCodigoBarras,
            {{QStringLiteral("campo_chave"), 12.0}, {QStringLiteral("coluna_relacionada"), QStringLiteral("CODIGO_FABRICA")}});
        raw(p.db, cache, pallet_sql::ImprimeEmpresa, {{QStringLiteral("codigo_empresa"), empresa}});
        raw(p.db, cache, pallet_sql::Q_LoteEntrada, {{QStringLiteral("numero_caixa"), numero}});
        raw(p.db, cache, pallet_sql::Q_ValidaOrigemLinha, {{QStringLiteral("id_pallet"), pallet}, {QStringLiteral("origem"), QStringLiteral("D")}});
        raw(p.db, cache, pallet_sql::Q_BuscaPallet, {{QStringLiteral("id_pallet"), pallet}});
        // The seed builds the number from the id, so its first nine digits give the id back:
        // 000000010001 gives 10.
        const double caixa = numero.left(9).toDouble();
        // The attach gets a transaction of its own, so the cost of the commit is part of each read
        // here as well.
        exec(p.db, "BEGIN");
        raw(p.db, cache, pallet_sql::AdicionaCaixaPallet,
            {{QStringLiteral("id_pallet"), pallet}, {QStringLiteral("id_camara"), QVariant()}, {QStringLiteral("id_lote_entrada"), caixa}});
        exec(p.db, "COMMIT");
        raw(p.db, cache, pallet_sql::Q_Pallet, {{QStringLiteral("id_pallet_montando"), pallet}});
        raw(p.db, cache, pallet_sql::Q_Totais, {{QStringLiteral("id_pallet"), pallet}});
    }
}

void BM_ExFPalletShown(benchmark::State &state)
{
    Plant &p = plant(state.range(0));
    // After this the plant has no Database, so the read benchmarks can no longer use it.
    p.database.reset(); // the library's data module takes the connection over, as from a host
    fl::host::Library &lib = fl::host::Library::load();
    lib.dbSync(p.db);
    for (auto _ : state) {
        lib.openPalletScreen(false);
        // Handles the events waiting after the screen is opened, so they count in the time.
        // Closing the window and its events are left out.
        QCoreApplication::processEvents();
        state.PauseTiming();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Pallet") && w->isVisible())
                w->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    (void)p;
}

} // namespace

// Both reads on one plant before the next plant is built.
BENCHMARK(BM_LeCaixa)->Arg(10000)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSqlite)->Arg(10000)->Iterations(150)->Unit(benchmark::kMicrosecond);
// The fixed count also limits what a run uses up. Left to choose, the benchmark library would call
// the function again with growing counts on the same plant, taking pallets and boxes each time.
BENCHMARK(BM_LeCaixa)->Arg(1000000)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSqlite)->Arg(1000000)->Iterations(150)->Unit(benchmark::kMicrosecond);
// Registered last because it takes the database away from the plant that the reads above need.
BENCHMARK(BM_ExFPalletShown)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come before it. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("FLOORLINE_CONFIG", config.filePath(QStringLiteral("floorline.ini")).toUtf8());
    // Set after config is created, so temporary directories made later, the plants' among them,
    // lie inside it and are removed with it.
    qputenv("TMPDIR", config.path().toUtf8());
    // The offscreen platform's notes about window hints are noise here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg && type != QtInfoMsg && !msg.contains(QLatin1String("propagateSizeHints")))
            fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The library was handed the plant's connection, so it is unloaded before the plants close
    // theirs.
    fl::host::Library::unload();
    // The map is static and would otherwise outlive main, with the connection still open when
    // config removes the directory holding the plant's file.
    plants().clear();
    return 0;
}
