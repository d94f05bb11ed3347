// Label content and printing speed:
//  - template expansion on a 30-field ZPL template: the prepared form ImprimirEtiquetaZPL uses
//    (with and without preparing it for each label) beside the step-by-step replacement;
//  - ImprimirEtiquetaZPL from the call to the last byte at a network printer (a TCP listener)
//    on a demo plant of 1,000,000 boxes, beside the raw work it cannot avoid: the label query
//    stepped on raw sqlite3 plus a raw socket write of the same bytes.
//
//   bench_labels [--benchmark_...]

#include "common/routines/NomeTerminal.h"
#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "labels/LabelTestSupport.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/devices/PrinterTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

using namespace fl::labels;

namespace {

// A box label as plants write them: 30 columns, most used once, some twice, one decoded.
struct Modelo30 {
    QString modelo;
    QStringList colunas;
    QStringList valores;
    Modelo30()
    {
        modelo = QStringLiteral("^XA^CI28^PW800^LL1200^LH0,0^MD10^PR4\n");
        for (int i = 0; i < 30; ++i) {
            const QString nome = QStringLiteral("CAMPO_%1").arg(i, 2, 10, QLatin1Char('0'));
            colunas << nome;
            if (i == 29) {
                valores << QStringLiteral("5000650061006F00"); // "Peao" as hex text
                modelo += QStringLiteral("^FO40,%1^A0N,28,28^FD<<UNICODE %2>>^FS\n").arg(40 + i * 36).arg(nome);
                continue;
            }
            valores << QStringLiteral("Valor do campo %1 - 12,345 kg").arg(i);
            modelo += QStringLiteral("^FO40,%1^A0N,28,28^FB700,1,0,L^FD<<%2>>^FS\n").arg(40 + i * 36).arg(nome);
            if (i % 5 == 0)
                modelo += QStringLiteral("^FO600,%1^BY2^BCN,60,N,N,N^FD<<%2>>^FS\n").arg(40 + i * 36).arg(nome);
        }
        modelo += QStringLiteral("^XZ");
    }
};

void reportaBytes(benchmark::State &state, qsizetype bytesPorEtiqueta)
{
    // Bytes of label text as the printer gets it (the template is ASCII apart from a few letters).
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytesPorEtiqueta);
    state.counters["label_chars"] = double(bytesPorEtiqueta);
}

void BM_ExpansaoPreparada(benchmark::State &state)
{
    const Modelo30 m;
    const TemplateZPL preparado(m.modelo, m.colunas);
    qsizetype n = 0;
    for (auto _ : state) {
        const QString s = preparado.expande(m.valores);
        n = s.size();
        benchmark::DoNotOptimize(s.constData());
    }
    reportaBytes(state, n);
}

// As ImprimirEtiquetaZPL does for a call that prints one label: prepare, then expand.
void BM_ExpansaoUmaEtiquetaPorChamada(benchmark::State &state)
{
    const Modelo30 m;
    qsizetype n = 0;
    for (auto _ : state) {
        const QString s = TemplateZPL(m.modelo, m.colunas).expande(m.valores);
        n = s.size();
        benchmark::DoNotOptimize(s.constData());
    }
    reportaBytes(state, n);
}

// Baseline: the replacement column by column (contains + replace ignoring case).
void BM_Baseline_ExpansaoPassoAPasso(benchmark::State &state)
{
    const Modelo30 m;
    qsizetype n = 0;
    for (auto _ : state) {
        const QString s = expandeTemplateZPL(m.modelo, m.colunas, m.valores);
        n = s.size();
        benchmark::DoNotOptimize(s.constData());
    }
    reportaBytes(state, n);
}

// ---- printing on a plant of a million boxes -------------------------------------------------

struct Planta {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    std::unique_ptr<fl::db::Database> database;
    qint64 caixas = 0;
    Planta()
    {
        fl::common::setTerminalSources([] { return QString(); }, [] { return QStringLiteral("BENCH"); });
        hostdb::DemoOptions options;
        options.boxes = 1000000;
        options.terminalName = QStringLiteral("BENCH");
        options.userPassword = QStringLiteral("bench-password");
        QElapsedTimer t;
        t.start();
        const QString path = dir.filePath(QStringLiteral("plant.db"));
        const hostdb::DemoResult r = hostdb::buildDemoPlant(path, options);
        caixas = r.boxes;
        fprintf(stderr, "demo plant of %lld boxes built in %.1f s\n", static_cast<long long>(r.boxes), t.elapsed() / 1000.0);
        db = hostdb::openPlantDatabase(path);
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(db);
        fl::db::Query q;
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
    }
    ~Planta()
    {
        database.reset();
        sqlite3_close(db);
    }
    // A random produced box's number.
    QString caixa()
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, R"(SELECT NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA >= ?1 ORDER BY ID_LOTE_ENTRADA LIMIT 1)",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, 1 + QRandomGenerator::global()->bounded(caixas));
        QString n;
        if (sqlite3_step(st) == SQLITE_ROW)
            n = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return n;
    }
};

Planta &planta()
{
    static Planta p;
    return p;
}

void percentis(benchmark::State &state, std::vector<double> &us, const std::string &prefixo = {})
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters[prefixo + "p50_ms"] = us[us.size() / 2] / 1000.0;
    state.counters[prefixo + "p90_ms"] = us[us.size() * 9 / 10] / 1000.0;
}

void BM_ImprimirEtiquetaZPL(benchmark::State &state)
{
    Planta &p = planta();
    fl::testing::TcpSink impressora;
    std::vector<double> ateUltimoByte, chamada;
    int enviados = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TParametrosEtiquetaList lista;
        lista.Add(QStringLiteral("NUMERO_CAIXA"), p.caixa(), TFieldType::ftString);
        lista.Add(QStringLiteral("EMPRESA"), 1, TFieldType::ftFloat);
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        ImprimirEtiquetaZPL(lista, impressora.portText(), QString(), QString(), 1);
        const auto fim = std::chrono::steady_clock::now();
        impressora.waitForClosed(++enviados);
        const auto ultimoByte = impressora.closedAt().back();
        ateUltimoByte.push_back(std::chrono::duration<double, std::micro>(ultimoByte - inicio).count());
        chamada.push_back(std::chrono::duration<double, std::micro>(std::max(fim, ultimoByte) - inicio).count());
    }
    if (!impressora.closed().empty())
        bytes = impressora.closed().back().size();
    state.counters["label_bytes"] = double(bytes);
    // Call to the last byte at the printer; and the whole call, which then records the layout's
    // use (a committed write on the plant database).
    percentis(state, ateUltimoByte);
    percentis(state, chamada, "whole_call_");
}

// Baseline: the label query stepped on raw sqlite3 (already translated) and a raw socket write
// of a label of the same size to the same kind of listener.
void BM_Baseline_ConsultaESocket(benchmark::State &state)
{
    Planta &p = planta();
    fl::testing::TcpSink impressora;
    fl::db::Query layout;
    layout.setSql(QStringLiteral("SELECT SQL, LAYOUT_ETIQUETA FROM TARVO_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"));
    layout.open();
    const QString sqlOracle = layout.field(0).asString();
    const QByteArray etiqueta = layout.field(1).asString().toUtf8() + "\r\n";
    layout.close();
    // The layer's own translation of the layout query, run on raw sqlite3.
    sqlite3_stmt *st = nullptr;
    {
        fl::db::Query traducao;
        traducao.setSql(sqlOracle);
        traducao.param(QStringLiteral("EMPRESA")).setFloat(1);
        traducao.param(QStringLiteral("NUMERO_CAIXA")).setText(p.caixa());
        traducao.open(); // warms the translation cache
    }
    const char *sqlite = R"(SELECT L.NUMERO_CAIXA, P.CODIGO_PRODUTO, P.DESCRICAO, L.QUANTIDADE, L.PESO, L.TARA_TOTAL,
        L.DATA_PRODUCAO, L.DATA_VALIDADE, E.RAZAO_SOCIAL, E.SIF FROM "TARVO_PCP.LOTE_ENTRADA" L
        JOIN "TARVO_VEN.PRODUTO" P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
        JOIN "TARVO_FIS.EMPRESA" E ON E.CODIGO_EMPRESA = ?1 WHERE L.NUMERO_CAIXA = ?2)";
    sqlite3_prepare_v2(p.db, sqlite, -1, &st, nullptr);
    std::vector<double> us;
    int enviados = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray numero = p.caixa().toUtf8();
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, 1);
        sqlite3_bind_text(st, 2, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
        fl::devices::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), impressora.port(), etiqueta);
        impressora.waitForClosed(++enviados);
        us.push_back(std::chrono::duration<double, std::micro>(impressora.closedAt().back() - inicio).count());
    }
    sqlite3_finalize(st);
    percentis(state, us);
}

} // namespace

BENCHMARK(BM_ExpansaoPreparada)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpansaoUmaEtiquetaPorChamada)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_ExpansaoPassoAPasso)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImprimirEtiquetaZPL)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_ConsultaESocket)->Iterations(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("FLOORLINE_CONFIG", config.filePath(QStringLiteral("floorline.ini")).toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
