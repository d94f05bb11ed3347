// Cost of the warehouse work on a large plant: confirming a batch of 20 pallets at an address
// (the rules' walk with its checks and alocar_pallet for each pallet, in one transaction, and the
// grid reload), and a label lookup of a box with a 50-event history (box, history and its
// numbering). Each beside the same SQLite statements on raw sqlite3 on the same connection.
//
//   bench_warehouse [--benchmark_...]

#include "common/routines/Rotinas.h"
#include "hostdb/HostDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TranslationCache.h"
#include "warehouse/rules/ConsultaEtiqueta.h"
#include "warehouse/rules/ConsultaEtiquetaSql.h"
#include "warehouse/rules/EnderecamentoPallet.h"
#include "warehouse/rules/EnderecamentoSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

// Runs a string of one or more statements and ends the process on the first error. The raw
// confirmation benchmark also uses it for BEGIN and COMMIT, so a failure there is reported as a
// seed failure too.
void exec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "seed failed: %s\n", err ? err : "?");
        sqlite3_free(err);
        std::abort();
    }
}

// Shared by the seed, which leaves this many pallets unaddressed, and by both confirmation
// benchmarks, which move exactly those.
constexpr int kLote = 20;
constexpr qint64 kCaixaHistorico = 5; // the box with 50 history events

// A plant of n boxes: one pallet per ten boxes, closed and stored; 20 complete pallets to
// address; two free floor areas and a collective rack in one chamber.
struct Plant {
    // Removed only after the destructor's body has closed the database file inside it.
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    std::unique_ptr<fl::db::Database> database;
    // Lowest id of the pallets to address; they are the last kLote ids of the plant.
    qint64 primeiroLote = 0;

    // n should be a multiple of ten and give more than kLote pallets: boxes are assigned ten to a
    // pallet, and a remainder would point to a pallet that is not inserted.
    explicit Plant(qint64 n)
    {
        db = hostdb::openPlantDatabase(dir.filePath(QStringLiteral("plant.db")));
        // The bar code layout is a 9-digit box number followed by a 3-digit factory code, 12
        // characters in all, which is the form of the box numbers generated below. Addresses 1 and
        // 2 are the targets of the batch; 3 holds the pallets already stored.
        exec(db, R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA) VALUES (1);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES (1, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, CODIGO_EMPRESA, CAMPO_CHAVE) VALUES (1, 1, 12);
INSERT INTO "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS)
VALUES (1, 'NUMERO_CAIXA', 1, 9), (1, 'CODIGO_FABRICA', 10, 3);
INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO) VALUES (1, 'MATERIAL');
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, QUANTIDADE_CAIXA_PALLET)
SELECT x, 1000 + x, 'PRODUTO ' || x, 1, 10 FROM (WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 40) SELECT x FROM s);
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1);
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES (1, 1, 'CAMARA 01');
INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO,
  NUMERO_POSICOES, PERMITE_MISTURAR_PRODUTOS) VALUES (1, 1, 'AREA LIVRE 1', 1, 1, 'L', NULL, 1), (2, 2, 'AREA LIVRE 2', 1, 1, 'L', NULL, 1),
  (3, 3, 'ESTOQUE GERAL', 1, 1, 'L', NULL, 1);
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (1, 1, 'DESOSSA', 'D');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (1, 1, 'OP', 1);
INSERT INTO "TARVO_PCP.SETOR_INDUSTRIA" VALUES (1, 'QUALIDADE');
INSERT INTO "TARVO_PCP.MOTIVO_BLOQUEIO" VALUES (1, 'ANALISE');
)");
        // For n = 1,000,000 this gives 100,000 pallets. Ids 99,981 to 100,000 get situation 'C'
        // with no chamber or address, and the rest get 'E' in chamber 1 at address 3.
        const qint64 pallets = n / 10;
        const std::string np = std::to_string(pallets);
        // A single transaction, so the bulk inserts share one commit.
        exec(db, "BEGIN");
        // Closed pallets stored in the general area; their boxes with them.
        exec(db, R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM, ID_CAMARA,
                      ID_ENDERECO_ALMOXARIFADO, DATA_ABERTURA)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < )" + np + R"()
              SELECT x, 'N', 1 + x % 40, CASE WHEN x > )" + std::to_string(pallets - kLote) + R"( THEN 'C' ELSE 'E' END, 'E',
                     CASE WHEN x > )" + std::to_string(pallets - kLote) + R"( THEN NULL ELSE 1 END,
                     CASE WHEN x > )" + std::to_string(pallets - kLote) + R"( THEN NULL ELSE 3 END, 45000 FROM s)");
        // A box takes its pallet's product: pallet k holds product 1 + k % 40, and box x belongs
        // to pallet (x - 1) / 10 + 1. Box 5 is thus on pallet 1 with product 2, and box 11 on
        // pallet 2 with product 3. Change both inserts together, or pallets will hold boxes of
        // another product.
        exec(db, R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET, PESO, DATA_PRODUCAO,
                      DATA_ETIQUETA, CODIGO_ALMOXARIFADO, ID_TABELA_PCP, ID_CAMARA)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < )" + std::to_string(n) + R"()
              SELECT x, printf('%09d001', x), 1 + ((x - 1) / 10 + 1) % 40, (x - 1) / 10 + 1, 20.5, 45000, 45000 + x / 100000.0, 1, 1, 1
                FROM s)");
        // The looked-up box: 25 blockings and 25 releases.
        exec(db, R"(INSERT INTO "TARVO_PCP.HIST_BLOQUEIO_LOTE_ENTRADA" (ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO, USUARIO, CODIGO_SETOR,
                      CODIGO_MOTIVO_BLOQUEIO)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 49)
              SELECT )" + std::to_string(kCaixaHistorico) + R"(, x % 2, 45000 + x, 'ANALISTA', 1, 1 FROM s)");
        exec(db, "COMMIT");
        // Run once the data is complete, so the planner's statistics describe the full tables for
        // the rules and the raw statements alike.
        exec(db, "ANALYZE");
        // Attached to the handle used for seeding, which the raw benchmarks also use: both sides
        // share one connection and its page cache.
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(db);
        fl::db::Query q;
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
        primeiroLote = pallets - kLote + 1;
    }
    ~Plant()
    {
        // The wrapper is released before the connection under it is closed.
        database.reset();
        sqlite3_close(db);
    }
};

// Holds one plant at a time, since plant() empties the map before building another size. It lives
// in a function so that main can clear it explicitly.
std::map<qint64, std::unique_ptr<Plant>> &plants()
{
    static std::map<qint64, std::unique_ptr<Plant>> p;
    return p;
}

// Returns the plant of n boxes, building it when the size changes. The library may call a
// benchmark function several times while it settles the iteration count, and those calls reuse the
// same plant, with the pallets wherever the last call left them.
Plant &plant(qint64 n)
{
    auto &p = plants();
    auto &slot = p[n];
    if (!slot) {
        // Drops the plant of the other size first, so two never exist under the name Data_Base.
        // This also destroys the entry slot refers to, which is why the map is looked up again
        // below.
        p.clear();
        QElapsedTimer t;
        t.start();
        auto &novo = p[n];
        novo = std::make_unique<Plant>(n);
        fprintf(stderr, "plant of %lld boxes built in %.1f s\n", static_cast<long long>(n), t.elapsed() / 1000.0);
        return *novo;
    }
    return *slot;
}

// Runs an Oracle statement as the SQLite steps the translation cache gives for it, with no Query
// object involved. Each step is prepared and finalized on every call, so that cost is part of the
// raw figures.
void raw(sqlite3 *db, fl::db::TranslationCache &cache, const char *oracle, const std::map<QString, QVariant> &valores)
{
    const auto t = cache.get(QString::fromUtf8(oracle));
    for (const auto &step : t->steps) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = step.sql.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
        // Names are matched by position and SQLite counts parameters from 1, so bindNames[0] is
        // parameter 1.
        for (size_t i = 0; i < step.bindNames.size(); ++i) {
            const auto it = valores.find(step.bindNames[i]);
            const int k = static_cast<int>(i) + 1;
            // A name absent from valores is bound as NULL. Text is bound as text and everything
            // else as a double, which holds the ids used here exactly.
            if (it == valores.end() || it->second.isNull())
                sqlite3_bind_null(st, k);
            else if (it->second.typeId() == QMetaType::QString) {
                const QByteArray b = it->second.toString().toUtf8();
                // SQLite must take its own copy, because b is gone before the statement is
                // stepped.
                sqlite3_bind_text(st, k, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_double(st, k, it->second.toDouble());
        }
        // Reads to the last row, so that a query pays for its whole result, though no column is
        // fetched.
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
}

// Stands in for the addressing screen: nothing is drawn, and messages are counted with the latest
// one kept for the benchmark's label.
struct TelaMedida : TelaEnderecamento {
    int mensagens = 0;
    QString ultima;
    void mensagemTitulo(const QString &t) override { ++mensagens, ultima = t; }
    void mensagemCorpo(const QString &t) override { ++mensagens, ultima = t; }
    void caixaErro(const QString &t) override { ++mensagens, ultima = t; }
    void gradeAtualizada() override {}
};

// The batch of 20 pallets confirmed at one free area, then at the other (each confirmation
// moves every pallet and its ten boxes).
void BM_ConfirmaLote20(benchmark::State &state)
{
    Plant &p = plant(state.range(0));
    EstadoEnderecamento estado;
    TelaMedida tela;
    // The rules work on estado and tela, which are declared first so that they outlive them. The
    // benchmark passes its pallets, chamber and address by changing estado afterwards.
    EnderecamentoPallet regras(estado, tela);
    regras.abreParametros(1);
    for (qint64 i = 0; i < kLote; ++i)
        estado.pallets << p.primeiroLote + i;
    estado.V_ID_CAMARA = 1;
    qint64 n = 0;
    for (auto _ : state) {
        // Alternates between addresses 1 and 2, so consecutive iterations find the pallets at the
        // other area and have to move them.
        estado.V_ID_ENDERECO = 1 + (n++ % 2);
        regras.AtualizaListaPallets();
        regras.confirma();
    }
    // A message may mean that the batch was refused and less work was timed, so the latest one is
    // printed beside the figure.
    if (tela.mensagens)
        state.SetLabel("messages: " + tela.ultima.toStdString());
}

// Allocates the same pallets with the same alternation of addresses, but without the rules' checks
// or the list reload. The gap to BM_ConfirmaLote20 is the cost of those and of the database layer.
void BM_ConfirmaLote20RawSqlite(benchmark::State &state)
{
    Plant &p = plant(state.range(0));
    fl::db::TranslationCache &cache = p.database->translations();
    qint64 n = 0;
    for (auto _ : state) {
        const double endereco = 1 + (n++ % 2);
        // One transaction for the whole batch, as in the confirmation it is compared with.
        exec(p.db, "BEGIN");
        for (qint64 i = 0; i < kLote; ++i)
            raw(p.db, cache, enderecamento_sql::AlocarPallet,
                {{QStringLiteral("p_id_pallet"), double(p.primeiroLote + i)}, {QStringLiteral("p_id_endereco_almoxarifado"), endereco},
                 {QStringLiteral("p_id_camara"), 1.0}});
        exec(p.db, "COMMIT");
    }
}

// Pads the box id to nine digits and appends the factory code: box 5 becomes 000000005001, the
// same text the seed's printf makes.
const QString kNumero = QStringLiteral("%1").arg(kCaixaHistorico, 9, 10, QLatin1Char('0')) + QStringLiteral("001");

void BM_ConsultaEtiqueta50(benchmark::State &state)
{
    plant(state.range(0));
    ConsultaEtiqueta consulta;
    int linhas = 0;
    QString numero;
    bool achou = false;
    for (auto _ : state) {
        // Cuts the box number out of the bar code by company 1's layout; the cut is part of the
        // measured lookup.
        numero = consulta.recortaNumeroCaixa(kNumero, 1).value_or(QString());
        achou = consulta.abreCaixa(numero);
        // Fetching all rows makes the time cover the full history rather than just opening the
        // query.
        linhas = achou ? static_cast<int>(consulta.Q_Operacoes.allRows().size()) : 0;
    }
    // Shows that the box was really found and how long its history is; a lookup that found nothing
    // would look fast.
    state.SetLabel("box " + numero.toStdString() + (achou ? " found" : " not found") + ", history rows: " + std::to_string(linhas));
}

// The box and history statements alone, without cutting the bar code or keeping the rows.
void BM_ConsultaEtiqueta50RawSqlite(benchmark::State &state)
{
    Plant &p = plant(state.range(0));
    fl::db::TranslationCache &cache = p.database->translations();
    for (auto _ : state) {
        raw(p.db, cache, consulta_etiqueta_sql::Q_LoteEntrada, {{QStringLiteral("numero_caixa"), kNumero}});
        raw(p.db, cache, consulta_etiqueta_sql::Q_Operacoes, {{QStringLiteral("numero_caixa"), kNumero}});
    }
}

} // namespace

BENCHMARK(BM_ConfirmaLote20)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmaLote20RawSqlite)->Arg(1000000)->Unit(benchmark::kMillisecond);
// The two sizes show how the lookup grows with the plant. Moving to 10,000 boxes discards the
// large plant, so it is built again for the next size; the raw lookup after it reuses that one.
BENCHMARK(BM_ConsultaEtiqueta50)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsultaEtiqueta50RawSqlite)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // No widget is created here, so the core application is enough and no display platform is
    // needed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plants().clear(); // the large plant goes before the database registry
    return 0;
}
