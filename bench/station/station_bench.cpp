// Scale frame to the weight shown at the production output station, on the user-interface
// thread: the virtual scale sends 50 frames a second (a new weight each frame) on a pty and on
// TCP; each frame's latency runs from the moment it is written to the moment the station has
// put its weight on screen. Reports p50, p99 and the worst latency in milliseconds.
//
//   bench_station [--benchmark_...]        (QT_QPA_PLATFORM defaults to offscreen)

#include "common/routines/NomeTerminal.h"
#include "hostdb/HostDb.h"
#include "hostdb/Users.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "platform/devices/ClientSocket.h"
#include "station/rules/CapturaPeso.h"
#include "tools/scale/BalancaVirtual.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

namespace {

using namespace fl::scale;

// Accepts several statements in one string, as the seed below needs. A failure ends the process,
// since a half-seeded plant would give figures that mean nothing.
void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "seed failed: %s\n", err ? err : "?");
        sqlite3_free(err);
        std::abort();
    }
}

// A plant with one line, its running order and this workstation with one scale item.
struct Plant {
    QTemporaryDir dir;
    // Plant owns this raw handle; the Database object is attached to the same connection, so the
    // UPDATEs made here and the station's queries work on the same data.
    sqlite3 *db = nullptr;
    std::unique_ptr<fl::db::Database> database;

    Plant()
    {
        qputenv("FLOORLINE_CONFIG", dir.filePath(QStringLiteral("floorline.ini")).toUtf8());
        qputenv("TMPDIR", dir.path().toUtf8());
        db = hostdb::openPlantDatabase(dir.filePath(QStringLiteral("plant.db")));
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(db);
        // Oracle dates are day counts. The six decimals kept when it is put into the SQL make a
        // step of 0.0864 s, so the order's start is in effect the moment of seeding.
        const double hoje = fl::db::toOracleDate(fl::db::ServerClock::now());
        // %1 is the current date, used for both the order and its opening history row; %2 is this
        // machine's terminal name in upper case, which ties the scale parameters to the
        // workstation running the benchmark. The seed holds one BALANCA row and one item row, and
        // pontaBalanca relies on that.
        exec(db, QStringLiteral(R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO');
INSERT INTO "TARVO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE, ENTRADA_SAIDA) VALUES (31, 'PRODUCAO', 'PRD', 'E');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, PRODUCAO) VALUES (1, 31);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, NULL, 1);
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, ATIVA, CODIGO_FABRICA)
VALUES (1, 1, 'DESOSSA', 'D', 1, 7);
INSERT INTO "TARVO_PCP.USUARIO_LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, USUARIO) VALUES (1, 'TARVO');
INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, CODIGO_EMPRESA, IMPRIMIR_ETIQUETA_DESOSSA) VALUES (1, 'TARVO', 'OPERADOR', 1, 1);
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, SITUACAO, OPERACAO, ORIGEM,
  DATA_PROGRAMACAO) VALUES (10, 1, 'OP 10', 1, 'A', 'P', 'P', %1);
INSERT INTO "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" (ID_TABELA_PCP, SITUACAO, DATA_INICIO) VALUES (10, 'A', %1);
INSERT INTO "TARVO_PCP.BALANCA" (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) VALUES (1, 'GENERICA', 'G');
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR, BITS_SEGUNDOS, BITS_DADOS,
  BITS_PARADA, PARIDADE, CONTROLE_FLUXO, TERMINAL_SEM_PORTA_SERIAL, PORTA_IMPRESSORA_1)
VALUES (1, 1, '%2', 'T', 9600, 8, 1, 'Nenhum', 'Nenhum', 0, 'LPT1');
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA_ITEM" (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, DESCRICAO_BALANCA,
  PADRAO, COMUNICACAO, PORTA, DETECTAR_PORTA_SERIAL) VALUES (1, 1, 1, 'BALANCA', 1, 'S', 'COM5', 0);
)").arg(hoje, 0, 'f', 6).arg(NomeTerminal().toUpper()));
        fl::db::Query q;
        // Selects company 1, the one every seeded row belongs to. It comes after attach because
        // the query names no connection of its own.
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
        q.param(QStringLiteral("empresa")).setInteger(1);
        q.execSql();
    }
    ~Plant()
    {
        // The wrapper goes before the handle it is attached to is closed, so it never holds a
        // closed connection.
        database.reset();
        sqlite3_close(db);
    }

    // Rewrites the seeded scale item for the given mode and transport, opens the matching end of
    // the virtual scale and records where it is. Call it before the station's forms are built, so
    // that they find the final configuration.
    void pontaBalanca(Modo modo, Transporte t, BalancaVirtual &balanca)
    {
        const ItemBalanca item = itemBalanca(modo, t);
        // No WHERE clause is needed here or in the updates below, as each table has a single row.
        exec(db, QStringLiteral(R"(UPDATE "TARVO_PCP.BALANCA" SET NOME_MODELO_BALANCA = '%1', ROTINA = '%2')").arg(item.modelo, item.rotina));
        for (const auto &[coluna, valor] : item.colunas) {
            // Turns a value into an SQL literal: null or empty text becomes NULL, text is quoted
            // ('S') and a number is written bare (9600).
            const QString v = valor.isNull() || valor.toString().isEmpty() ? QStringLiteral("NULL")
                : valor.typeId() == QMetaType::QString                       ? QStringLiteral("'%1'").arg(valor.toString())
                                                                             : valor.toString();
            exec(db, QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET %1 = %2)").arg(coluna, v));
        }
        if (t == Transporte::Serial) {
            // COM5 is the port name the seed gives the item; the setting maps it to the pty the
            // scale has just opened.
            fl::core::setSetting(QStringLiteral("ports/COM5"), balanca.abrePty());
        } else {
            // Port 0 asks the system for a free one. The number returned is stored after the
            // column loop, so it replaces any serial values set there.
            const quint16 porta = balanca.abreTcp(0);
            exec(db, QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET COMUNICACAO = 'I', PORTA = NULL, IP = '127.0.0.1',
                                      IP_PORTA = %1)").arg(porta));
        }
    }
};

// Nearest-rank percentile; v is a copy, so sorting leaves the caller's samples in arrival order.
double percentil(std::vector<double> v, double p)
{
    // Has to come first: size() - 1 on an empty vector would wrap round to a huge index.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Adding 0.5 rounds to the nearest index. With 250 samples, p = 0.99 gives 246.51 + 0.5, hence
    // index 247, the third-highest latency.
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// One iteration is a whole session with its own plant, so the time the library prints includes
// seeding and start-up. The latencies are in the counters.
void FrameToDisplayedWeight(benchmark::State &state, Modo modo, Transporte transporte)
{
    constexpr int kQuadros = 250; // 5 s at 50 frames a second
    for (auto _ : state) {
        Plant plant;
        BalancaVirtual balanca(modo);
        // The timer below sends each frame itself, which lets every frame be paired with its own
        // start time.
        balanca.setTaxa(0);
        plant.pontaBalanca(modo, transporte, balanca);
        // Declared before the station, which keeps a pointer to it, so it is also destroyed after
        // it.
        TF_ImpressaoEtiquetasLogin login;
        login.FormShow();
        TF_ImpressaoEtiquetas estacao(nullptr, &login);
        estacao.show();
        QCoreApplication::processEvents();
        // Puts the station in its weighing state by hand, in place of an operator choosing a
        // product.
        estacao.Label5->setText(QStringLiteral("PICANHA"));
        estacao.pesagemAtiva = true;
        QElapsedTimer espera;
        espera.start();
        // Over TCP the connection completes through the event loop; frames sent before that could
        // not be displayed. After 5 s the run goes on regardless.
        while (transporte == Transporte::Socket && !estacao.ssClientBalanca->isActive() && espera.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        std::vector<double> latencias;
        QElapsedTimer relogio;
        relogio.start();
        // Start time of the frame in flight, in nanoseconds on relogio; -1 means none is awaited.
        qint64 enviado = -1;
        QString esperado;
        int enviados = 0;
        QObject::connect(&estacao, &TF_ImpressaoEtiquetas::leituraTratada, [&] {
            // Only the first reading that shows the expected text counts. If the next frame leaves
            // before the last one is shown, its start time and text replace the old ones and the
            // late frame yields no sample, so "shown" may be below "frames".
            if (enviado >= 0 && estacao.lblPesoBruto->text() == esperado) {
                latencias.push_back(static_cast<double>(relogio.nsecsElapsed() - enviado) / 1e6);
                enviado = -1;
            }
        });
        QTimer cadencia;
        cadencia.setTimerType(Qt::PreciseTimer);
        cadencia.setInterval(20); // 50 frames a second
        QObject::connect(&cadencia, &QTimer::timeout, [&] {
            // Weights run from 10.00 to 10.99 kg and start again after 100 frames. Neighbouring
            // frames always differ, so text left by the previous frame can't pass for the new one.
            const double kg = 10.0 + (enviados % 100) * 0.01;
            balanca.setPeso(kg);
            esperado = fl::station::formataPeso(kg);
            // Taken after the weight is set and formatted, so that neither is counted in the
            // latency.
            enviado = relogio.nsecsElapsed();
            balanca.enviaQuadro();
            ++enviados;
        });
        cadencia.start();
        // Ends at 250 frames, or after 30 s if the timer can't keep pace. processEvents returns
        // when nothing is pending, so this polls without sleeping.
        while (enviados < kQuadros && relogio.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cadencia.stop();
        // Gives the last frame one more pass to reach the screen.
        QCoreApplication::processEvents();
        state.counters["frames"] = static_cast<double>(enviados);
        state.counters["shown"] = static_cast<double>(latencias.size());
        // With no sample the three latencies read 0, so check "shown" before trusting a low
        // figure.
        state.counters["p50_ms"] = percentil(latencias, 0.50);
        state.counters["p99_ms"] = percentil(latencias, 0.99);
        state.counters["max_ms"] = latencias.empty() ? 0 : *std::max_element(latencias.begin(), latencias.end());
    }
}

} // namespace

// A fixed single iteration keeps the library from repeating a session of five seconds or more to
// gather running time.
BENCHMARK_CAPTURE(FrameToDisplayedWeight, continuo_pty, Modo::Continuo, Transporte::Serial)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FrameToDisplayedWeight, continuo_tcp, Modo::Continuo, Transporte::Socket)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FrameToDisplayedWeight, toledo_pty, Modo::Toledo, Transporte::Serial)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FrameToDisplayedWeight, toledo_tcp, Modo::Toledo, Transporte::Socket)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform when constructed; a value set by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
