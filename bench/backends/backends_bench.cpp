// Scan-to-attach on both backends at 1,000,000 boxes: the embedded SQLite plant file and a
// PostgreSQL server over its Unix socket (a private cluster, tests/support/PgCluster.h).
//
// A scan is what the pallet screen does with a box label: find the box by its number, then
// attach it to the pallet with the pallet package in a transaction. Figures:
//  - one workstation: the mean time of a scan;
//  - 1, 4 and 8 workstations at once (processes, each with its own connection): attaches per
//    second over all of them.
//
//   bench_backends [--boxes N] [--scans N]
// (the workstations are this program run again with --workstation). The default plant is small
// (20,000 boxes) so a run takes a minute; --boxes 1000000 (or FL_BENCH_BOXES=1000000) gives the
// million-box figures. Both plants are loaded with their box indexes dropped and built again
// after the load, as a bulk load is done.
//
// Durability is the same on both sides: the SQLite plant commits with synchronous=FULL (one
// flush per commit), and the bench's own PostgreSQL cluster is restarted without the test
// cluster's fsync=off, with the server's durable defaults, before anything is measured.

#include "support/PgCluster.h"

#include "hostdb/HostDb.h"
#include "hostdb/PgPlant.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;
using fl::db::TransactionGuard;

namespace {

constexpr int kPallets = 100;

const char *const kFindBox = "SELECT ID_LOTE_ENTRADA, ID_PALLET, NVL(CANCELADO, 0) CANCELADO FROM TARVO_PCP.LOTE_ENTRADA "
                             "WHERE NUMERO_CAIXA = :numero";
const char *const kAttach = "BEGIN tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(:id_pallet, :id_camara, :id_lote_entrada); END;";

// One scan; false when the box was refused or not found.
bool scan(Database &db, qint64 box, int pallet)
{
    Query find;
    find.setSql(QString::fromLatin1(kFindBox));
    find.param(QStringLiteral("numero")).setText(QStringLiteral("%1").arg(box, 12, 10, QLatin1Char('0')));
    find.open();
    if (find.eof())
        return false;
    const qint64 id = find.field(0).asInteger();
    for (int attempt = 1;; ++attempt) {
        try {
            TransactionGuard t(db);
            Query q;
            q.setSql(QString::fromLatin1(kAttach));
            q.param(QStringLiteral("id_pallet")).setFloat(pallet);
            q.param(QStringLiteral("id_camara")).setNull();
            q.param(QStringLiteral("id_lote_entrada")).setFloat(static_cast<double>(id));
            q.execSql();
            t.commit();
            return true;
        } catch (const DbError &e) {
            if ((e.code() & 0xff) != 5 || attempt >= 10) {
                static bool told = false;
                if (!told)
                    std::fprintf(stderr, "an attach was refused: %s\n", qPrintable(e.message()));
                told = true;
                return false;
            }
        }
    }
}

// A workstation: `scans` scans of random boxes onto random pallets. Prints "OK n".
int workstation(const QString &params, bool sqlite, int scans, int seed, int boxes)
{
    if (sqlite)
        hostdb::enableForAllConnections();
    Database db(QStringLiteral("Data_Base"));
    db.setParams(params.split(QLatin1Char('\n')));
    db.open();
    QRandomGenerator random(seed);
    int done = 0;
    for (int i = 0; i < scans; ++i)
        done += scan(db, 1 + random.bounded(boxes), 1 + static_cast<int>(random.bounded(kPallets))) ? 1 : 0;
    std::printf("OK %d\n", done);
    return 0;
}

void execSqlite(sqlite3 *db, const QByteArray &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "seed: %s\n", err);
        std::exit(1);
    }
}

void seedSqlite(sqlite3 *db, int boxes)
{
    QElapsedTimer timer;
    timer.start();
    // The box table's indexes, dropped for the load and built again after it.
    QList<QByteArray> indexes;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'TARVO_PCP.LOTE_ENTRADA' AND sql IS NOT NULL",
                           -1, &st, nullptr);
        QByteArray drops;
        while (sqlite3_step(st) == SQLITE_ROW) {
            drops += "DROP INDEX \"" + QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + "\";";
            indexes << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        execSqlite(db, drops);
    }
    execSqlite(db, QStringLiteral(
        "BEGIN;"
        "INSERT INTO \"TARVO_VEN.PRODUTO\" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, QUANTIDADE_CAIXA_PALLET) VALUES (1, '1001', 'PICANHA', 0);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO \"TARVO_PCP.PALLET\" (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) SELECT i, 'N', 1, 'I', 'E' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "INSERT INTO \"TARVO_PCP.LOTE_ENTRADA\" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO) "
        "SELECT i, substr('000000000000' || i, -12, 12), 1, 20.5 FROM n;"
        "COMMIT;").arg(kPallets).arg(boxes).toUtf8());
    const double load = timer.nsecsElapsed() / 1e9;
    execSqlite(db, indexes.join(';') + ";ANALYZE;");
    std::printf("SQLite seed: %d boxes loaded in %.1f s, indexes built in %.1f s\n", boxes, load, timer.nsecsElapsed() / 1e9 - load);
}

void execPostgres(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "seed: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

// The load runs on the server (generate_series), with the box table's triggers off (the seed
// writes what they would) and its indexes dropped, then built again from their saved
// definitions.
void seedPostgres(PGconn *conn, int boxes)
{
    QElapsedTimer timer;
    timer.start();
    execPostgres(conn, QStringLiteral(
        "SET maintenance_work_mem = '256MB';"
        "CREATE TEMP TABLE fl_bench_indexes AS SELECT indexname, indexdef FROM pg_indexes"
        " WHERE schemaname = 'tarvo_pcp' AND tablename = 'lote_entrada'"
        "   AND indexname NOT IN (SELECT conname FROM pg_constraint WHERE conrelid = 'tarvo_pcp.lote_entrada'::regclass);"
        "DO $$ DECLARE r record; BEGIN"
        "  FOR r IN SELECT indexname FROM fl_bench_indexes LOOP EXECUTE format('DROP INDEX tarvo_pcp.%I', r.indexname); END LOOP;"
        " END $$;"
        "BEGIN;"
        "ALTER TABLE tarvo_pcp.lote_entrada DISABLE TRIGGER USER;"
        "INSERT INTO tarvo_ven.produto (sequencial_produto, codigo_produto, descricao, quantidade_caixa_pallet) VALUES (1, '1001', 'PICANHA', 0);"
        "INSERT INTO tarvo_pcp.pallet (id_pallet, tipo, sequencial_produto, situacao, origem) SELECT i, 'N', 1, 'I', 'E' FROM generate_series(1, %1) i;"
        "INSERT INTO tarvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, data_etiqueta, usuario_criacao) "
        "SELECT i, lpad(i::text, 12, '0'), 1, 20.5, LOCALTIMESTAMP, 'TARVO' FROM generate_series(1, %2) i;"
        "ALTER TABLE tarvo_pcp.lote_entrada ENABLE TRIGGER USER;"
        "COMMIT;").arg(kPallets).arg(boxes).toUtf8());
    const double load = timer.nsecsElapsed() / 1e9;
    execPostgres(conn, QByteArrayLiteral(
        "DO $$ DECLARE r record; BEGIN FOR r IN SELECT indexdef FROM fl_bench_indexes LOOP EXECUTE r.indexdef; END LOOP; END $$;"
        "DROP TABLE fl_bench_indexes;"
        "ANALYZE;"));
    std::printf("PostgreSQL seed: %d boxes loaded in %.1f s, indexes built in %.1f s\n", boxes, load, timer.nsecsElapsed() / 1e9 - load);
}

// The test cluster trades durability for speed (fsync=off on its command line, which no
// ALTER SYSTEM overrides). The bench's own cluster is restarted with the server's defaults for
// durability (fsync, synchronous_commit, full_page_writes on), so its commits reach the disk as
// SQLite's do. Returns the settings the server then reports.
QString restartDurable(const PgCluster &cluster)
{
    const QString bin = qEnvironmentVariableIsSet("FLOORLINE_PG_BIN") ? qEnvironmentVariable("FLOORLINE_PG_BIN")
                                                                      : QStringLiteral("/usr/lib/postgresql/15/bin");
    const QString dir = cluster.socketDir();
    const QStringList args = {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-l"), dir + QStringLiteral("/server.log"),
                              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                              QStringLiteral("-c listen_addresses='' -k %1 -c max_connections=60 -c shared_buffers=128MB").arg(dir),
                              QStringLiteral("restart")};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0) // the server refuses root; the cluster belongs to "nobody"
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), bin + QStringLiteral("/pg_ctl")} + args);
    else
        p.start(bin + QStringLiteral("/pg_ctl"), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "the PostgreSQL cluster did not restart: %s\n", p.readAll().constData());
        std::exit(1);
    }
    QString why;
    PGconn *conn = cluster.connect(QStringLiteral("bench"), &why);
    if (!conn) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        std::exit(1);
    }
    PGresult *r = PQexec(conn, "SELECT current_setting('fsync'), current_setting('synchronous_commit'), current_setting('full_page_writes')");
    const QString settings = QStringLiteral("fsync=%1 synchronous_commit=%2 full_page_writes=%3")
                                 .arg(QString::fromUtf8(PQgetvalue(r, 0, 0)), QString::fromUtf8(PQgetvalue(r, 0, 1)),
                                      QString::fromUtf8(PQgetvalue(r, 0, 2)));
    PQclear(r);
    PQfinish(conn);
    return settings;
}

double throughput(const QString &params, bool sqlite, int workstations, int scansEach, int boxes)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> running;
    for (int k = 0; k < workstations; ++k) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--workstation"), params, sqlite ? QStringLiteral("sqlite") : QStringLiteral("pg"),
                  QString::number(scansEach), QString::number(100 + k), QString::number(boxes)});
        running.push_back(std::move(p));
    }
    int done = 0;
    for (auto &p : running) {
        p->waitForFinished(-1);
        const QByteArray out = p->readAllStandardOutput();
        if (!out.startsWith("OK "))
            std::fprintf(stderr, "workstation failed: %s %s\n", out.constData(), p->readAllStandardError().constData());
        done += out.mid(3).trimmed().toInt();
    }
    return done / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == QLatin1String("--workstation"))
        return workstation(args[2], args[3] == QLatin1String("sqlite"), args[4].toInt(), args[5].toInt(), args[6].toInt());
    int boxes = qEnvironmentVariableIsSet("FL_BENCH_BOXES") ? qEnvironmentVariableIntValue("FL_BENCH_BOXES") : 20000;
    int scans = 2000;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--boxes"))
            boxes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--scans"))
            scans = args[i + 1].toInt();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    sqlite3 *lite = hostdb::openPlantDatabase(file);
    seedSqlite(lite, boxes);
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(lite, "SELECT (SELECT journal_mode FROM pragma_journal_mode), (SELECT synchronous FROM pragma_synchronous)", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            std::printf("SQLite: journal_mode=%s synchronous=%d (2 = FULL)\n", sqlite3_column_text(st, 0), sqlite3_column_int(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(lite);

    // A cluster of the bench's own, never the test suite's running one: its settings change.
    qunsetenv("FLOORLINE_PG_CLUSTER");
    PgCluster &cluster = PgCluster::shared();
    if (!cluster.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(cluster.error()));
        return 1;
    }
    QString why;
    if (!cluster.createDatabaseFrom(QStringLiteral("bench"), QStringLiteral("plant_template"), hostdb::pg::createPlantSchema, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    PGconn *conn = cluster.connect(QStringLiteral("bench"), &why);
    if (!conn) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    seedPostgres(conn, boxes);
    PQfinish(conn);
    std::printf("PostgreSQL: %s\n", qPrintable(restartDurable(cluster)));

    const struct {
        const char *name;
        bool sqlite;
        QString params;
    } backends[] = {
        {"SQLite file", true, QStringLiteral("DATABASE FILE=") + file},
        {"PostgreSQL (Unix socket)", false,
         QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3").arg(cluster.uri(QStringLiteral("bench")), PgCluster::user(), cluster.password())},
    };
    std::printf("%d boxes, %d pallets\n", boxes, kPallets);
    for (const auto &b : backends) {
        if (b.sqlite)
            hostdb::enableForAllConnections();
        {
            Database db(QStringLiteral("Data_Base"));
            db.setParams(b.params.split(QLatin1Char('\n')));
            db.open();
            QRandomGenerator random(7);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < scans; ++i)
                scan(db, 1 + random.bounded(boxes), 1 + static_cast<int>(random.bounded(kPallets)));
            std::printf("%-26s scan-to-attach, one workstation: %8.0f us per scan\n", b.name, timer.nsecsElapsed() / 1e3 / scans);
        }
        for (int n : {1, 4, 8})
            std::printf("%-26s %d workstation(s): %8.0f attaches/s\n", b.name, n,
                        throughput(b.params, b.sqlite, n, std::max(1, scans / 2 / n), boxes)); // the same work shared out
        std::fflush(stdout);
    }
    return 0;
}
