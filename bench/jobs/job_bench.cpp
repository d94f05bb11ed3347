// A box label from CriarEtq to the last byte at a network printer (a TCP listener on
// 127.0.0.1): validations, box number, box record and a ZPL layout of 30 fields, on a plant of
// 1,000,000 boxes, with the 800 ms confirmation pause set to 0. Also 100 labels in one job.
// Baseline: the same label bytes written by a raw socket (connect, write, close).
//
//   bench_label_jobs [--benchmark_...]      (FL_BENCH_BOXES overrides the plant size)

#include "hostdb/HostDb.h"
#include "labels/MensagemJob.h"
#include "labels_jobs/BoxLabel.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace fl::labels;

namespace {

// Runs a script of one or more statements. Any error ends the program, so a failed script can't
// leave a part-filled plant to be measured. The error text isn't freed because abort follows at
// once.
void exec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "seed failed: %s\n", err ? err : "?");
        std::abort();
    }
}

// Counts labels (closed connections) and their bytes.
class Sink {
public:
    // sin_port stays 0 from the zeroed address, so the system picks a free port and getsockname
    // reads it back. The thread starts last because run() uses m_fd at once; m_port isn't written
    // after that, so port() needs no lock.
    Sink()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 128);
        socklen_t l = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &l);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The thread is joined before the listening socket is closed, because run() polls m_fd until
    // it sees m_stop. With no traffic that takes about one poll timeout, 10 ms.
    ~Sink()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }
    long labels() const { return m_labels.load(); }
    long long bytes() const { return m_bytes.load(); }
    // Blocks, with no time limit, until the total reaches n. The total runs over the sink's whole
    // life, so a caller reads labels() before it sends and waits for that value plus its own
    // labels.
    void waitFor(long n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_labels.load() >= n; });
    }

private:
    // Serves all connections on one thread. The poll set is rebuilt from conns on each pass, with
    // the listener at index 0 and the open connections after it.
    void run()
    {
        std::vector<int> conns;
        char buf[65536];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_fd, POLLIN, 0}};
            for (int c : conns)
                fds.push_back({c, POLLIN, 0});
            // Covers both a timeout and a poll error; either way m_stop is looked at again.
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            // A connection accepted here isn't in fds yet, so its data is read from the next pass
            // on.
            if (fds[0].revents & POLLIN)
                conns.push_back(::accept(m_fd, nullptr, nullptr));
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    // Bytes are added before the close of the same connection is counted, so once
                    // waitFor returns, bytes() already includes the labels waited for.
                    m_bytes += n;
                } else {
                    ::close(fds[i].fd);
                    conns.erase(std::find(conns.begin(), conns.end(), fds[i].fd));
                    {
                        // The counter is atomic, yet it is raised under the mutex: otherwise the
                        // change could fall between waitFor's test and its sleep, and the wake-up
                        // would be lost.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        ++m_labels;
                    }
                    m_cv.notify_all();
                    // conns no longer matches fds after the erase, so the pass ends here. Other
                    // sockets with data waiting are reported again by the next poll.
                    break;
                }
            }
        }
    }
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_labels{0};
    std::atomic<long long> m_bytes{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
};

// The seeded database, the connection wrapper over it and the printer sink, shared by the
// benchmarks. Members are destroyed in reverse order after the destructor's body, so the sink's
// thread ends before the temporary directory is removed.
struct Plant {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    std::unique_ptr<fl::db::Database> database;
    Sink sink;

    explicit Plant(qint64 n)
    {
        hostdb::enableForAllConnections();
        db = hostdb::openPlantDatabase(dir.filePath(QStringLiteral("plant.db")));
        exec(db, R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'FRIGORIFICO', '1234');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA) VALUES (1);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, '000000000', 1);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D');
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, CODIGO_UNIDADE_MEDIDA)
SELECT x, 1000 + x, 'PRODUTO ' || x, 1, 'KG' FROM (WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 40) SELECT x FROM s);
INSERT INTO "TARVO_VEN.IDIOMA" (ID_IDIOMA, DESCRICAO) VALUES (1, 'PORTUGUES');
INSERT INTO "TARVO_VEN.PRODUTO_PCP" (SEQUENCIAL_PRODUTO, ID_IDIOMA, DESCRICAO) SELECT SEQUENCIAL_PRODUTO, 1, DESCRICAO FROM "TARVO_VEN.PRODUTO";
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, CODIGO_FABRICA) VALUES (1, 1, 'LINHA 1', 'D', 7);
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (100, 1, 'OP 100', 1);
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1000, 100, 1, 'A');
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE) VALUES (1, 1, 5);
)");
        // The label: 30 fields from the box, its product, line and company.
        std::string select = "SELECT L.NUMERO_CAIXA, L.PESO, L.QUANTIDADE, L.TARA_TOTAL, L.TARA_CAIXA, L.TARA_EMBALAGEM, "
                             "TO_CHAR(L.DATA_PRODUCAO, 'DD/MM/YYYY') DATA_PRODUCAO, TO_CHAR(L.DATA_VALIDADE, 'DD/MM/YYYY') DATA_VALIDADE, "
                             "L.ID_TABELA_PCP, L.ID_ITEM_TABELA_PCP, L.NOME_TERMINAL, L.ID_LOTE_ENTRADA, P.CODIGO_PRODUTO, P.DESCRICAO, "
                             "P.CODIGO_UNIDADE_MEDIDA, E.RAZAO_SOCIAL, E.SIF, LP.DESCRICAO LINHA, LP.CODIGO_FABRICA, T.DESCRICAO ORDEM, "
                             ":PESO PESO_INFORMADO, :QUANTIDADE QTD, :CODIGO_PRODUTO COD, :NUMERO_LOTE LOTE, :SEQUENCIAL_PRODUTO SEQ, "
                             ":TARA_CAIXA TC, :PESO_BRUTO PB, :CODIGO_FABRICA CF, :EMPRESA_CONECTADA EC, :ID_IDIOMA IDIOMA "
                             "FROM TARVO_PCP.LOTE_ENTRADA L JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
                             "JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO "
                             "JOIN TARVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = LP.CODIGO_EMPRESA "
                             "JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA";
        // These names must match the column names of the SELECT above: 20 come from the tables and
        // 10 are bind values returned under an alias.
        const char *cols[] = {"NUMERO_CAIXA", "PESO", "QUANTIDADE", "TARA_TOTAL", "TARA_CAIXA", "TARA_EMBALAGEM", "DATA_PRODUCAO",
                              "DATA_VALIDADE", "ID_TABELA_PCP", "ID_ITEM_TABELA_PCP", "NOME_TERMINAL", "ID_LOTE_ENTRADA",
                              "CODIGO_PRODUTO", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "RAZAO_SOCIAL", "SIF", "LINHA",
                              "CODIGO_FABRICA", "ORDEM", "PESO_INFORMADO", "QTD", "COD", "LOTE", "SEQ", "TC", "PB", "CF", "EC", "IDIOMA"};
        std::string zpl = "^XA^CI28";
        int y = 20;
        for (const char *c : cols) {
            zpl += "^FO20," + std::to_string(y) + "^A0N,24,24^FD<<" + std::string(c) + ">>^FS";
            y += 26;
        }
        zpl += "^FO400,20^BCN,80,Y,N,N^FD<<NUMERO_CAIXA>>^FS^XZ";
        sqlite3_stmt *st = nullptr;
        // Bound as parameters because the SELECT holds quoted date formats, which would need
        // escaping inside an SQL literal.
        sqlite3_prepare_v2(db, "INSERT INTO \"TARVO_VEN.LAYOUT_EXP\" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
                               "VALUES (10, 'CAIXA 30 CAMPOS', 1, 1, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, select.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, zpl.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);

        // One transaction for the whole load, so SQLite doesn't commit for each statement.
        exec(db, "BEGIN");
        const std::string nb = std::to_string(n);
        // Adds x = 1 to n; the first row comes before the test, so n below 1 still gives one box.
        // Box x = 41 gets number 000000041001, product 1 + 41 % 40 = 2 and order 100 + 41 % 50 =
        // 141.
        exec(db, R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO,
                       ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO)
              WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < )" + nb + R"()
              SELECT x, printf('%09d001', x), 1 + x % 40, 20.5, 4, 45000, 100 + x % 50, 1000 + x % 50, 1 FROM s)");
        // Moves both sequences up to the last seeded id, so that boxes made by the benchmarks are
        // numbered after the bulk rows.
        exec(db, "UPDATE FL_SEQUENCES SET LAST_VALUE = " + nb + " WHERE NAME IN ('TARVO_PCP.SQ_LOTE_ENTRADA', 'TARVO_PCP.SQ_NUMERO_CAIXA')");
        exec(db, "COMMIT");
        // Gathers planner statistics once the rows are in; run earlier, they would describe an
        // almost empty box table.
        exec(db, "ANALYZE");
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(db);
        fl::db::Query q;
        // Company 1 is the one seeded above.
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
        TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
        instalaExibidorMensagem([](const QString &t, int, bool) { fprintf(stderr, "message: %s\n", t.toUtf8().constData()); });
    }
    // Order matters: jobs are stopped while the database is still there, then the wrapper is
    // released, and the handle it was attached to is closed last.
    ~Plant()
    {
        jobs::stopAll(60000);
        database.reset();
        sqlite3_close(db);
    }

    // The tests' box label, heavier and with the product's language checked.
    TEtiqueta etiqueta(int labels) const
    {
        TEtiqueta e = fl::testing::boxLabel(QStringLiteral("127.0.0.1:%1").arg(sink.port()));
        e.validaIdiomaProduto = true;
        e.qtdEtiquetas = labels;
        e.qtdPC = 4;
        // The weights agree with each other: 21.3 gross less 0.8 tare is 20.5 net.
        e.pesoLiquido = 20.5;
        e.pesoBruto = 21.3;
        e.taraCaixa = 0.8;
        e.dataValidade = e.dataProducao.addDays(90);
        return e;
    }
};

// Built on the first call and kept for the later benchmarks. They call it ahead of their timed
// loops, so the build isn't part of a measured iteration.
Plant &plant()
{
    static std::unique_ptr<Plant> p;
    if (!p) {
        const qint64 n = qEnvironmentVariableIsSet("FL_BENCH_BOXES") ? qEnvironmentVariable("FL_BENCH_BOXES").toLongLong() : 1000000;
        QElapsedTimer t;
        t.start();
        p = std::make_unique<Plant>(n);
        fprintf(stderr, "plant of %lld boxes built in %.1f s\n", static_cast<long long>(n), t.elapsed() / 1000.0);
    }
    return *p;
}

// Takes a copy, so sorting leaves the caller's samples in order. p runs from 0 to 1 and the index
// is cut down to a whole number: with 300 samples, 0.5 gives 149, 0.9 gives 269 and 1.0 gives 299,
// the maximum. No samples give 0.
double percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<size_t>(p * (v.size() - 1))];
}

void BM_BoxLabelCriarEtqToLastByte(benchmark::State &state)
{
    Plant &p = plant();
    const TEtiqueta e = p.etiqueta(1);
    long bytes = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        // Read before the job starts; a label that closed before this reading would be counted in
        // it, and the wait would then be for one more.
        const long antes = p.sink.labels();
        const long long b0 = p.sink.bytes();
        QElapsedTimer t;
        t.start();
        LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
        p.sink.waitFor(antes + 1);
        ms.push_back(t.nsecsElapsed() / 1e6);
        // The sample ends when the sink has seen the connection close. What the job does after
        // that is waited for off the clock, so it neither adds to this time nor runs into the next
        // iteration.
        state.PauseTiming();
        bytes = static_cast<long>(p.sink.bytes() - b0);
        h.wait();
        state.ResumeTiming();
    }
    // The size of the last iteration's label, not a sum or a mean.
    state.counters["label_bytes"] = static_cast<double>(bytes);
    state.counters["p50_ms"] = percentil(ms, 0.5);
    state.counters["p90_ms"] = percentil(ms, 0.9);
    state.counters["max_ms"] = percentil(ms, 1.0);
}
BENCHMARK(BM_BoxLabelCriarEtqToLastByte)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_HundredLabelsOneJob(benchmark::State &state)
{
    Plant &p = plant();
    const TEtiqueta e = p.etiqueta(100);
    for (auto _ : state) {
        const long antes = p.sink.labels();
        LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
        // The sink counts closed connections, so this relies on the job using a connection of its
        // own for each of the 100 labels.
        p.sink.waitFor(antes + 100);
        state.PauseTiming();
        h.wait();
        state.ResumeTiming();
    }
    // Makes the report show labels per second rather than jobs per second.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HundredLabelsOneJob)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the bytes of one label by a raw socket: connect, write, close, to the last byte.
void BM_RawSocketLabel(benchmark::State &state)
{
    Plant &p = plant();
    const std::string label(1900, 'x');
    for (auto _ : state) {
        const long antes = p.sink.labels();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(p.sink.port());
        ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        (void)::write(fd, label.data(), label.size());
        ::close(fd);
        // The close above is what the sink counts, so this baseline ends at the same point as the
        // label benchmarks.
        p.sink.waitFor(antes + 1);
    }
}
BENCHMARK(BM_RawSocketLabel)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. An unset or
    // empty variable becomes offscreen, so no display is needed; a value already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
