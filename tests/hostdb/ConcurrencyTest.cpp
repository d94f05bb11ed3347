// Many workstations on one plant: 8 processes each attach 500 boxes, drawn at random from one
// pool, to the same 10 pallets, as the pallet screen does (a transaction around the pallet
// package's attach, retried when the database reports a lock conflict). Afterwards no pallet is
// over its quantity, every pallet's count matches its boxes, every attach was done or refused
// with a message, and the box numbers the processes drew are all different. The workstations
// are this test program run again with ConcurrencyChild selected; the test runs on the
// PostgreSQL server and on the SQLite plant file.

#include "support/PgCluster.h"

#include "hostdb/HostDb.h"
#include "hostdb/PgPlant.h"
#include "platform/db/Database.h"
#include "platform/db/PgBackend.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;
using fl::db::TransactionGuard;

namespace {

constexpr int kProcesses = 8;
constexpr int kAttachesEach = 500;
constexpr int kPallets = 10;
constexpr int kBoxes = 2000;
constexpr int kFullPallet = 150; // 10 pallets take 1500 of the 2000 boxes
constexpr int kAttempts = 8;

const char *const kAttach = "BEGIN tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(:id_pallet, :id_camara, :id_lote_entrada); END;";

// One workstation: FL_CONC_PARAMS are the database parameters ("NAME=value" lines joined by
// '\n'), FL_CONC_OUT the file it writes its results to, FL_CONC_SEED its random seed.
TEST(ConcurrencyChild, Workstation)
{
    const QString params = qEnvironmentVariable("FL_CONC_PARAMS");
    if (params.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of ManyWorkstations";
    if (qEnvironmentVariableIsSet("FL_CONC_SQLITE"))
        hostdb::enableForAllConnections();
    Database db(QStringLiteral("Data_Base"));
    db.setParams(params.split(QLatin1Char('\n')));
    db.open();
    QRandomGenerator random(qEnvironmentVariableIntValue("FL_CONC_SEED"));
    QFile out(qEnvironmentVariable("FL_CONC_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    for (int i = 0; i < kAttachesEach; ++i) {
        const int box = 1 + static_cast<int>(random.bounded(kBoxes));
        const int pallet = 1 + static_cast<int>(random.bounded(kPallets));
        QString result;
        for (int attempt = 1; result.isEmpty(); ++attempt) {
            try {
                TransactionGuard transaction(db);
                Query q;
                q.setSql(QString::fromLatin1(kAttach));
                q.param(QStringLiteral("id_pallet")).setFloat(pallet);
                q.param(QStringLiteral("id_camara")).setNull();
                q.param(QStringLiteral("id_lote_entrada")).setFloat(box);
                q.execSql();
                transaction.commit();
                result = QStringLiteral("done");
            } catch (const DbError &e) {
                // SQLite reports its busy kinds as extended codes of SQLITE_BUSY.
                if ((e.code() & 0xff) == fl::db::pg::kRetryable && attempt < kAttempts)
                    continue;
                result = QStringLiteral("refused ") + e.message().simplified();
            }
        }
        Query number;
        number.setSql(QStringLiteral("SELECT TARVO_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL"));
        number.open();
        out.write(QStringLiteral("%1 %2 %3 %4\n").arg(number.field(0).asString()).arg(box).arg(pallet).arg(result).toUtf8());
    }
}

enum class Backend { Sqlite, Postgres };

class ManyWorkstations : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        if (GetParam() == Backend::Sqlite) {
            const QString path = m_dir.filePath(QStringLiteral("plant.db"));
            m_sqlite = hostdb::openPlantDatabase(path);
            m_db->attach(m_sqlite);
            m_params = QStringLiteral("DATABASE FILE=") + path;
        } else {
            ASSERT_PG_CLUSTER();
            QString why;
            ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(QStringLiteral("concurrency"), QStringLiteral("plant_template"),
                                                               hostdb::pg::createPlantSchema, &why))
                << why.toStdString();
            m_pg = PgCluster::shared().connect(QStringLiteral("concurrency"), &why);
            ASSERT_NE(m_pg, nullptr) << why.toStdString();
            m_db->attachPostgres(m_pg);
            // The workstations connect by themselves, as the library does from its settings.
            m_params = QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3")
                           .arg(PgCluster::shared().uri(QStringLiteral("concurrency")), PgCluster::user(), PgCluster::shared().password());
        }
        run(QStringLiteral("INSERT INTO TARVO_VEN.LINHA (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D')"));
        run(QStringLiteral("INSERT INTO TARVO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA,"
                           " QUANTIDADE_CAIXA_PALLET) VALUES (1, '1001', 'PICANHA', 1, %1)").arg(kFullPallet));
        TransactionGuard seed(*m_db);
        Query pallet;
        pallet.setSql(QStringLiteral("INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM)"
                                     " VALUES (:id, 'N', 1, 'I', 'E')"));
        for (int p = 1; p <= kPallets; ++p) {
            pallet.param(QStringLiteral("id")).setInteger(p);
            pallet.execSql();
        }
        Query box;
        box.setSql(QStringLiteral("INSERT INTO TARVO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO)"
                                  " VALUES (:id, :numero, 1, 10.25)"));
        for (int b = 1; b <= kBoxes; ++b) {
            box.param(QStringLiteral("id")).setInteger(b);
            box.param(QStringLiteral("numero")).setText(QStringLiteral("%1").arg(b, 12, 10, QLatin1Char('0')));
            box.execSql();
        }
        seed.commit();
    }

    void TearDown() override
    {
        m_db.reset();
        if (m_sqlite)
            sqlite3_close(m_sqlite);
        if (m_pg)
            PQfinish(m_pg);
    }

    static void run(const QString &sql)
    {
        Query q;
        q.setSql(sql);
        q.execSql();
    }

    static QStringList rows(const QString &sql)
    {
        Query q;
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.field(i).asString();
            out << row.join(QLatin1Char(' '));
        }
        return out;
    }

    QTemporaryDir m_dir;
    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    std::unique_ptr<Database> m_db;
    QString m_params;
};

TEST_P(ManyWorkstations, AttachesNeverOverfillAPalletNorLoseABoxNorRepeatANumber)
{
    std::vector<std::unique_ptr<QProcess>> workstations;
    for (int k = 0; k < kProcesses; ++k) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FL_CONC_PARAMS"), m_params);
        env.insert(QStringLiteral("FL_CONC_OUT"), m_dir.filePath(QStringLiteral("ws%1.txt").arg(k)));
        env.insert(QStringLiteral("FL_CONC_SEED"), QString::number(1000 + k));
        if (GetParam() == Backend::Sqlite)
            env.insert(QStringLiteral("FL_CONC_SQLITE"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ConcurrencyChild.Workstation")});
        ASSERT_TRUE(p->waitForStarted(30000));
        workstations.push_back(std::move(p));
    }
    for (auto &p : workstations) {
        ASSERT_TRUE(p->waitForFinished(600000)) << "a workstation did not finish";
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    // Every attach was done or refused with the database's message; numbers never repeat.
    QSet<QString> numbers;
    int done = 0, refused = 0, lines = 0;
    for (int k = 0; k < kProcesses; ++k) {
        QFile f(m_dir.filePath(QStringLiteral("ws%1.txt").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QByteArray &raw : f.readAll().split('\n')) {
            if (raw.isEmpty())
                continue;
            ++lines;
            const QStringList parts = QString::fromUtf8(raw).split(QLatin1Char(' '));
            ASSERT_GE(parts.size(), 4) << raw.toStdString();
            EXPECT_FALSE(numbers.contains(parts[0])) << "box number " << parts[0].toStdString() << " drawn twice";
            numbers.insert(parts[0]);
            if (parts[3] == QLatin1String("done")) {
                ++done;
            } else {
                ++refused;
                EXPECT_EQ(parts[3], QStringLiteral("refused"));
                EXPECT_TRUE(parts.size() > 4 && parts[4].startsWith(QLatin1String("ORA-"))) << raw.toStdString();
            }
        }
    }
    EXPECT_EQ(lines, kProcesses * kAttachesEach);
    EXPECT_GT(done, 0);
    EXPECT_GT(refused, 0); // the pallets fill up before the boxes run out

    // No pallet over its quantity; each pallet's count and weight are its boxes'.
    const QStringList pallets = rows(QStringLiteral(
        "SELECT P.ID_PALLET, P.TOTAL_CAIXAS, (SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET),"
        " ROUND(P.PESO, 2), (SELECT ROUND(NVL(SUM(L.PESO), 0), 2) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET)"
        " FROM TARVO_PCP.PALLET P ORDER BY P.ID_PALLET"));
    ASSERT_EQ(pallets.size(), kPallets);
    for (const QString &row : pallets) {
        const QStringList v = row.split(QLatin1Char(' '));
        EXPECT_LE(v[2].toInt(), kFullPallet) << row.toStdString();
        EXPECT_EQ(v[1], v[2]) << "count of pallet " << row.toStdString();
        EXPECT_EQ(v[3], v[4]) << "weight of pallet " << row.toStdString();
    }
    // Each box is on at most one pallet, and the pallets hold what the workstations attached.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA")), QStringList{QString::number(kBoxes)});
}

INSTANTIATE_TEST_SUITE_P(, ManyWorkstations, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             return info.param == Backend::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

} // namespace
