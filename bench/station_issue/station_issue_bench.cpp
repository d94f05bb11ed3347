// A box at the station from its stable weight to the last byte of its label at a network printer
// (a TCP listener on 127.0.0.1), on a plant of 1,000,000 boxes: the scale frame through the
// generic parser and the capture rule, the confirmation checks (print-date window read from the
// company), the product and order lookups (print flag, main and secondary layouts), the box
// number, the job record and the label job (validations, box record, layout). The job's 800 ms
// confirmation pause is set to 0. Baseline: the checks and lookups alone, without the job.
//
//   bench_station_issue [--benchmark_...]
//
// Environment:
//   FL_BENCH_BOXES=n        plant size (default 1,000,000)
//   FL_BENCH_PLANT=file     keep the seeded plant in `file` and reuse it on the next run (the
//                           schema's indexes are brought up to date when it is opened again)
//   FL_BENCH_TRACE=1        time every statement of every connection (the station's and the
//                           label jobs') and print the costliest at the end

#include "BalancaVirtual.h"
#include "devices/U_RotinaBalanca.h"
#include "hostdb/HostDb.h"
#include "labels/MensagemJob.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/Sinks.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "station/DadosCaixa.h"
#include "station/EmissaoCaixa.h"
#include "station/rules/CapturaPeso.h"
#include "station/rules/DadosImpressaoEtiquetas.h"
#include "station/rules/OrdemProducao.h"
#include "station/rules/EmissaoEtiqueta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>

using namespace fl::station;

namespace {

void exec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "seed failed: %s\n", err ? err : "?");
        std::abort();
    }
}

// Statement timings over all connections (FL_BENCH_TRACE): count, total and worst per SQL text.
struct Tempo {
    long n = 0;
    double total = 0, pior = 0;
};
std::mutex g_tempoMutex;
std::map<std::string, Tempo> g_tempos;
bool g_tracando = false;

int aoPerfil(unsigned tipo, void *, void *p, void *x)
{
    if (tipo != SQLITE_TRACE_PROFILE || !g_tracando)
        return 0;
    const double ms = *static_cast<sqlite3_int64 *>(x) / 1e6;
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(p));
    std::lock_guard<std::mutex> lock(g_tempoMutex);
    Tempo &t = g_tempos[sql ? std::string(sql).substr(0, 400) : std::string("?")];
    ++t.n;
    t.total += ms;
    t.pior = std::max(t.pior, ms);
    return 0;
}

int instalaPerfil(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &aoPerfil, nullptr);
    return SQLITE_OK;
}

void imprimePerfil()
{
    std::lock_guard<std::mutex> lock(g_tempoMutex);
    std::vector<std::pair<std::string, Tempo>> v(g_tempos.begin(), g_tempos.end());
    std::sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.second.total > b.second.total; });
    fprintf(stderr, "\nstatements by total time (count, total ms, mean ms, worst ms):\n");
    for (size_t i = 0; i < v.size() && i < 30; ++i) {
        std::string sql = v[i].first;
        std::replace(sql.begin(), sql.end(), '\n', ' ');
        fprintf(stderr, "%6ld %9.1f %7.3f %7.2f  %s\n", v[i].second.n, v[i].second.total, v[i].second.total / v[i].second.n,
                v[i].second.pior, sql.substr(0, 220).c_str());
    }
}

void semeia(sqlite3 *db, qint64 n)
{
    exec(db, R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'FRIGORIFICO', '1234');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, DIAS_LIMITE_PRODUCAO) VALUES (1, 3);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, NULL, 1);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D');
INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO) VALUES (1, 'CARNE');
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA)
SELECT x, 1000 + x, 'PRODUTO ' || x, 1, 1, 'KG' FROM (WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 40) SELECT x FROM s);
INSERT INTO "TARVO_VEN.IDIOMA" (ID_IDIOMA, DESCRICAO) VALUES (1, 'PORTUGUES');
INSERT INTO "TARVO_VEN.PRODUTO_PCP" (SEQUENCIAL_PRODUTO, ID_IDIOMA, DESCRICAO) SELECT SEQUENCIAL_PRODUTO, 1, DESCRICAO FROM "TARVO_VEN.PRODUTO";
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, CODIGO_FABRICA) VALUES (1, 1, 'LINHA 1', 'D', 7);
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO)
SELECT 100 + x, 1, 'OP ' || x, 1 FROM (WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 49) SELECT x FROM s);
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, QUANTIDADE_PRODUZIR, TIPO_UNIDADE_MEDIDA, ID_LAYOUT_EXP)
SELECT 1000 + x, 100 + x, 1 + x % 40, 'A', 1e12, 'P', 10 FROM (WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 49) SELECT x FROM s);
INSERT INTO "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, SITUACAO, DATA_INICIO)
SELECT ID_TABELA_PCP, ID_TABELA_PCP, 'A', 44635 FROM "TARVO_PCP.TABELA_PCP";
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE) VALUES (1, 1, 5);
INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) VALUES (10, 'CAIXA', 1, 1,
 'SELECT L.NUMERO_CAIXA, L.PESO, L.QUANTIDADE, L.TARA_TOTAL, TO_CHAR(L.DATA_PRODUCAO, ''DD/MM/YYYY'') DATA_PRODUCAO,
     TO_CHAR(L.DATA_VALIDADE, ''DD/MM/YYYY'') DATA_VALIDADE, P.CODIGO_PRODUTO, P.DESCRICAO, E.RAZAO_SOCIAL, E.SIF, T.DESCRICAO ORDEM
    FROM TARVO_PCP.LOTE_ENTRADA L JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
    JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO
    JOIN TARVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
    JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA',
 '^XA^CI28^FO20,20^A0N,28,28^FD<<DESCRICAO>>^FS^FO20,60^A0N,24,24^FDProduto <<CODIGO_PRODUTO>>  OP <<ORDEM>>^FS^FO20,90^A0N,24,24^FDPeso <<PESO>> kg  Pecas <<QUANTIDADE>>  Tara <<TARA_TOTAL>>^FS^FO20,120^A0N,24,24^FDProducao <<DATA_PRODUCAO>>  Validade <<DATA_VALIDADE>>^FS^FO20,150^A0N,20,20^FD<<RAZAO_SOCIAL>> SIF <<SIF>>^FS^FO400,200^BCN,80,Y,N,N^FD<<NUMERO_CAIXA>>^FS^XZ');
)");
    exec(db, "BEGIN");
    const std::string nb = std::to_string(n);
    // Boxes spread over the 50 orders (one item each, the item's product), ten workstations and
    // a year of production days: 20,000 boxes per order item at 1,000,000, 2,000 of them made
    // by the measured workstation.
    exec(db, R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO,
                   ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, PRODUCAO, NOME_TERMINAL, DATA_ETIQUETA)
          WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < )" + nb + R"()
          SELECT x, printf('%09d007', x), 1 + x % 50 % 40, 18 + x % 7, 4, 44635 + x * 365 / )" + nb + R"(, 100 + x % 50, 1000 + x % 50, 1, 1,
                 'ESTACAO' || (1 + x / 50 % 10), 44635.0 + x * 365.0 / )" + nb + R"( FROM s)");
    exec(db, "UPDATE FL_SEQUENCES SET LAST_VALUE = " + nb + " WHERE NAME IN ('TARVO_PCP.SQ_LOTE_ENTRADA', 'TARVO_PCP.SQ_NUMERO_CAIXA')");
    exec(db, "COMMIT");
}

struct Planta {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    std::unique_ptr<fl::db::Database> database;
    TcpSink sink;

    explicit Planta(qint64 n)
    {
        hostdb::enableForAllConnections();
        if (qEnvironmentVariableIsSet("FL_BENCH_TRACE"))
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&instalaPerfil));
        const QString guardada = qEnvironmentVariable("FL_BENCH_PLANT");
        const bool reusa = !guardada.isEmpty() && QFile::exists(guardada);
        db = hostdb::openPlantDatabase(guardada.isEmpty() ? dir.filePath(QStringLiteral("plant.db")) : guardada);
        if (reusa) {
            fprintf(stderr, "reusing the plant in %s\n", qPrintable(guardada));
        } else {
            semeia(db, n);
        }
        exec(db, "ANALYZE");
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(db);
        fl::db::Query q;
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
        fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
        fl::labels::instalaExibidorMensagem(
            [](const QString &t, int, bool) { fprintf(stderr, "message: %s\n", t.toUtf8().constData()); });
    }
    ~Planta()
    {
        fl::labels::jobs::stopAll(60000);
        database.reset();
        sqlite3_close(db);
    }
};

Planta &planta()
{
    static std::unique_ptr<Planta> p;
    if (!p) {
        const qint64 n = qEnvironmentVariableIsSet("FL_BENCH_BOXES") ? qEnvironmentVariable("FL_BENCH_BOXES").toLongLong() : 1000000;
        QElapsedTimer t;
        t.start();
        p = std::make_unique<Planta>(n);
        fprintf(stderr, "plant of %lld boxes built in %.1f s\n", static_cast<long long>(n), t.elapsed() / 1000.0);
    }
    return *p;
}

// Waits for the n-th label at the printer, looking every 0.1 ms (the sink's own wait looks every
// 5 ms, too coarse for the figure measured).
bool esperaEtiqueta(const TcpSink &sink, int n, int ms)
{
    QElapsedTimer t;
    t.start();
    while (sink.count() < n) {
        if (t.elapsed() > ms)
            return false;
        QThread::usleep(100);
    }
    return true;
}

double percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<size_t>(p * (v.size() - 1))];
}

// The station with product 1001 of order 100 identified and the scale armed.
struct Estacao {
    TBalanca balanca;
    TCapturaPeso captura;
    QByteArray quadro;

    Estacao()
    {
        fl::scale::configura(balanca, fl::scale::Modo::EstavelDinamico, fl::scale::Transporte::Serial);
        captura.pesagemAtiva = true;
        captura.pesagemAutomatica = true;
        captura.detalhesProdutoAbertos = true;
        captura.limite_peso = 3;
        captura.p_tara = 0.8;
        fl::scale::Leitura l;
        l.peso = 21.3;
        quadro = fl::scale::quadro(fl::scale::Modo::EstavelDinamico, l);
        // The parser has seen the box settle: the next stable frame is the one measured.
        captura.LeituraGenerica(balanca, QString::fromLatin1(quadro));
    }

    // From the stable frame to the job started; the job's handle, or an empty one when refused.
    fl::labels::LabelJobHandle confirma(const QString &porta)
    {
        captura.Nova_Pesagem = true; // the scale was unloaded since the last box
        const TCapturaPeso::Resultado r = captura.LeituraGenerica(balanca, QString::fromLatin1(quadro));
        if (!r.confirmar)
            return {};
        EntradaConfirmacao c;
        c.vIdTabelaPcp = 100;
        c.diasLimiteProducao = diasLimiteProducao(1);
        c.hojeServidor = QDate::currentDate();
        c.dataImpressao = c.hojeServidor;
        c.pesoLiquidoTexto = r.liquido;
        c.taraTexto = QStringLiteral("0.800");
        const ResultadoConfirmacao v = validaConfirmacao(c);
        if (!v.grava)
            return {};
        DadosEmissao d = fl::testing::dadosCaixaEstacao(porta);
        d.p_quantidade = 4;
        d.produtoDiasValidade = 90;
        d.Peso_Gravar = v.Peso_Gravar;
        d.p_tara = v.p_tara;
        d.imprimirEtiqueta = ImprimirEtiqueta(d.codigoProduto);
        d.idLayoutImpressao = LayoutImpressao(true, 0, d.idTabelaPcp, d.sequencialProduto);
        d.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario(d.idTabelaPcp, d.sequencialProduto);
        return ImprimeEtiqueta(d, {}).job;
    }
};

void BM_StableWeightToLabelBytes(benchmark::State &state)
{
    Planta &p = planta();
    Estacao estacao;
    std::vector<double> ms;
    for (auto _ : state) {
        const int antes = p.sink.count();
        QElapsedTimer t;
        t.start();
        fl::labels::LabelJobHandle h = estacao.confirma(p.sink.port());
        if (!h.valid() || !esperaEtiqueta(p.sink, antes + 1, 60000)) {
            state.SkipWithError("the box was not labelled");
            break;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        h.wait();
        state.ResumeTiming();
    }
    state.counters["label_bytes"] = p.sink.labels().isEmpty() ? 0.0 : static_cast<double>(p.sink.labels().last().size());
    state.counters["p50_ms"] = percentil(ms, 0.5);
    state.counters["p99_ms"] = percentil(ms, 0.99);
    state.counters["max_ms"] = percentil(ms, 1.0);
}
BENCHMARK(BM_StableWeightToLabelBytes)->Unit(benchmark::kMillisecond)->Iterations(300);

// Baseline: the station's own share, the frame through the checks and lookups to the record,
// without drawing a number or starting the job.
void BM_StationChecksAndLookupsOnly(benchmark::State &state)
{
    planta();
    Estacao estacao;
    for (auto _ : state) {
        estacao.captura.Nova_Pesagem = true;
        const TCapturaPeso::Resultado r = estacao.captura.LeituraGenerica(estacao.balanca, QString::fromLatin1(estacao.quadro));
        EntradaConfirmacao c;
        c.vIdTabelaPcp = 100;
        c.diasLimiteProducao = diasLimiteProducao(1);
        c.hojeServidor = QDate::currentDate();
        c.dataImpressao = c.hojeServidor;
        c.pesoLiquidoTexto = r.liquido;
        benchmark::DoNotOptimize(validaConfirmacao(c));
        benchmark::DoNotOptimize(ImprimirEtiqueta(QStringLiteral("1001")));
        benchmark::DoNotOptimize(LayoutImpressao(true, 0, 100, 1));
        benchmark::DoNotOptimize(buscaLayoutImpressaoSecundario(100, 1));
    }
}
BENCHMARK(BM_StationChecksAndLookupsOnly)->Unit(benchmark::kMicrosecond);

// What the station reads again after every box: its summary of the order's boxes made here
// (read to the end, as the grid shows them), the products grid of the order with each item's
// produced weight and boxes, and the produced-quantity check of the item.
void BM_SummariesAfterBox(benchmark::State &state)
{
    planta();
    DadosImpressaoEtiquetas dados;
    std::vector<double> ms;
    int linhas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        dados.abreResumo(100, QStringLiteral("ESTACAO1"), false, QVariant());
        linhas = 0;
        for (; !dados.Q_Resumo.eof(); dados.Q_Resumo.next())
            ++linhas;
        atualizarGridProdutosProcessos(dados.Q_SaldoProducao, QStringLiteral("ESTACAO1"), TOrdemProdutosProcesso::CODIGO_PRODUTO, 0, 0, 100);
        benchmark::DoNotOptimize(VerificaQuantidadeProduzida(100, 1000, 1));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["summary_rows"] = linhas;
    state.counters["grid_rows"] = dados.Q_SaldoProducao.active() ? dados.Q_SaldoProducao.recordCount() : 0;
    state.counters["p50_ms"] = percentil(ms, 0.5);
    state.counters["p99_ms"] = percentil(ms, 0.99);
}
BENCHMARK(BM_SummariesAfterBox)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    planta();
    g_tracando = qEnvironmentVariableIsSet("FL_BENCH_TRACE");
    benchmark::RunSpecifiedBenchmarks();
    if (g_tracando)
        imprimePerfil();
    benchmark::Shutdown();
    return 0;
}
