// Label jobs on a PostgreSQL plant server: the screens' "Data_Base" works on a connection the
// host handed over, and each job opens a connection of its own to the same database as the same
// login, with the session's company and formats. Box and pallet labels go to a TCP printer.

#include "labels_jobs/BoxLabel.h"
#include "labels_jobs/Sinks.h"
#include "station/DadosCaixa.h"
#include "support/PgCluster.h"

#include "hostdb/PgPlant.h"
#include "labels/MensagemJob.h"
#include "labels/jobs/IniciaJobs.h"
#include "labels/jobs/JobDatabase.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "station/EmissaoCaixa.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

using namespace fl::labels;
using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;

namespace {

// The label jobs' plant (the same rows as the SQLite label-job tests), in the library's SQL.
const char *const kSeed[] = {
    "INSERT INTO TARVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'FRIGORIFICO TESTE LTDA', '1234')",
    "INSERT INTO TARVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (2, 'FRIGORIFICO SERRA LTDA', '4321')",
    "INSERT INTO TARVO_PCP.PARAMETROS (CODIGO_EMPRESA) VALUES (1)",
    "INSERT INTO TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, '000000', 1)",
    "INSERT INTO TARVO_VEN.LINHA (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D')",
    "INSERT INTO TARVO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1)",
    "INSERT INTO TARVO_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, CODIGO_ALMOXARIFADO) VALUES (1, 'PICANHA', 1)",
    "INSERT INTO TARVO_MAT.PARAMETROS (CODIGO_EMPRESA, DIAS_FUTUROS_ESTOQUE) VALUES (1, 2)",
    "INSERT INTO TARVO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, CODIGO_MATERIAL,"
    " CODIGO_UNIDADE_MEDIDA, ID_GRUPO, QUANTIDADE_CAIXA_PALLET) VALUES (1, '1001', 'PICANHA', 1, 1, 'KG', 1, 40)",
    "INSERT INTO TARVO_VEN.IDIOMA (ID_IDIOMA, DESCRICAO) VALUES (1, 'PORTUGUES')",
    "INSERT INTO TARVO_VEN.PRODUTO_PCP (SEQUENCIAL_PRODUTO, ID_IDIOMA, DESCRICAO) VALUES (1, 1, 'PICANHA')",
    "INSERT INTO TARVO_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, CODIGO_FABRICA)"
    " VALUES (1, 1, 'LINHA 1', 'D', 7)",
    "INSERT INTO TARVO_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (100, 1, 'OP 100', 1)",
    "INSERT INTO TARVO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1000, 100, 1, 'A')",
    "INSERT INTO TARVO_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE) VALUES (1, 1, 5)",
    "INSERT INTO TARVO_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE) VALUES (1, 'PRODUCAO', 'PRD')",
    "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM, TOTAL_CAIXAS, PESO)"
    " VALUES (100, 'N', 1, 'I', 'E', 0, 0)",
};

// Fixture for label jobs against a real PostgreSQL database. SetUp creates the database, opens the
// host connection, attaches it as "Data_Base", seeds the plant and two layouts, and captures
// operator messages. The test body then starts a job and compares what reached the TCP sink with
// what was stored. TearDown goes the other way round: jobs, then connections, then the database
// itself.
class PgJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_PG_CLUSTER();
        // The server clock is process-wide state, and other label tests pin it with setFixed, so
        // it is reset before any job here can read a date.
        fl::db::ServerClock::reset();
        QString why;
        ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(m_name, QStringLiteral("plant_template"), hostdb::pg::createPlantSchema, &why))
            << why.toStdString();
        // The host's own connection, handed to the library as DBSync does.
        m_host = PgCluster::shared().connect(m_name, &why);
        // A fatal failure here leaves SetUp and skips the test body, but GoogleTest still runs
        // TearDown, which is why TearDown must cope with a null m_host.
        ASSERT_NE(m_host, nullptr) << why.toStdString();
        m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        // Attaching comes before the first run() call, because the seed rows and layouts are
        // written through this connection. The handle stays the fixture's: TearDown closes it with
        // PQfinish after the Database is gone.
        m_db->attachPostgres(m_host);
        for (const char *sql : kSeed)
            run(QString::fromUtf8(sql));
        // The box layout prints the box, the product, the weight and the job session's company.
        addLayout(10, "SELECT :NUMERO_CAIXA NUMERO_CAIXA, :CODIGO_PRODUTO CODIGO_PRODUTO, :PESO PESO,"
                      " TARVO.PKG_TARVO.GET_EMPRESA EMPRESA FROM DUAL",
                  "^XA^FO50,50^FD<<NUMERO_CAIXA>>^FS^FO50,100^FD<<CODIGO_PRODUTO>>^FS^FO50,150^FD<<PESO>>^FS"
                  "^FO50,200^FD<<EMPRESA>>^FS^XZ");
        // The pallet layout reads the pallet's row on the job's connection.
        addLayout(20, "SELECT P.ID_PALLET, P.TOTAL_CAIXAS, :NUMERO_CAIXA NUMERO_CAIXA FROM TARVO_PCP.PALLET P"
                      " WHERE P.ID_PALLET = :ID_PALLET",
                  "^XA^FDPALLET <<ID_PALLET>> <<TOTAL_CAIXAS>> <<NUMERO_CAIXA>>^FS^XZ");
        ASSERT_TRUE(m_dir.isValid());
        const QString ini = m_dir.filePath(QStringLiteral("floorline.ini"));
        // The QSettings object is a temporary, so it is destroyed at the end of this statement and
        // the ini file is on disk before FLOORLINE_CONFIG names it. LPT1 maps to a file in the
        // temporary directory, which keeps the tests off any real port.
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/LPT1"), m_dir.filePath(QStringLiteral("lpt1")));
        qputenv("FLOORLINE_CONFIG", ini.toLocal8Bit());
        TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
        // Jobs report from their own threads, so the append is done under the mutex. The lambda
        // captures this, so it must be uninstalled before the fixture dies, and TearDown does that
        // once the jobs have stopped.
        instalaExibidorMensagem([this](const QString &texto, int, bool) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mensagens << texto;
        });
    }

    void TearDown() override
    {
        // Jobs stop first because they use the message handler and the databases released below. A
        // result other than 0 means the wait of 20 seconds was not enough.
        EXPECT_EQ(jobs::stopAll(20000), 0);
        instalaExibidorMensagem({});
        // PostgreSQL refuses to drop a database that still has sessions. The job connections kept
        // idle, the attached Database and the host's handle therefore all go before dropDatabase.
        closeIdleJobDatabases();
        m_db.reset();
        if (m_host)
            PQfinish(m_host);
        QString why;
        EXPECT_TRUE(PgCluster::shared().dropDatabase(m_name, &why)) << why.toStdString();
    }

    // Executes one statement, binding value i to the i-th parameter name. Values must follow the
    // order of the names and must not outnumber them: addLayout's id, sql and zpl land in :id,
    // :sql and :zpl.
    void run(const QString &sql, const QVariantList &values = {})
    {
        Query q;
        q.setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            q.param(q.paramNames().at(i)).setValue(values.at(i));
        try {
            q.execSql();
        } catch (const DbError &e) {
            // A database error becomes a non-fatal failure that quotes the statement, so the
            // caller carries on and later checks still report.
            ADD_FAILURE() << sql.toStdString() << ": " << e.message().toStdString();
        }
    }

    QString value(const QString &sql)
    {
        Query q;
        q.setSql(sql);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
    }

    // Stores a layout the way the jobs read it: a query plus a ZPL text whose <<NAME>> marks take
    // the query's column of that name. Both go in as bound values, so the colons in the layout's
    // own SQL, such as :NUMERO_CAIXA, are not taken for parameters of this INSERT.
    void addLayout(int id, const char *sql, const char *zpl)
    {
        run(QStringLiteral("INSERT INTO TARVO_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA)"
                           " VALUES (:id, 'ZPL', 1, 1, :sql, :zpl)"),
            {id, QString::fromUtf8(sql), QString::fromUtf8(zpl)});
    }

    // The host procedures a box or pallet label calls that the server's plant does not have yet:
    // a job without them cannot finish its label as the operator expects.
    QStringList missingProcedures()
    {
        QStringList missing;
        for (const char *name : {"tarvo_ven.pkg_layout_exp__setar_data_utilizacao", "tarvo_pcp.pkg_lote_entrada__v_cancelando_impressao",
                                 "tarvo_pcp.pkg_lote_entrada__v_motivo_nao_impressao"}) {
            // The names are written in lower case because PostgreSQL folds unquoted identifiers
            // that way in its catalog. Splitting at the dot gives, for example, schema tarvo_pcp
            // and function pkg_lote_entrada__v_cancelando_impressao.
            const QString n = QString::fromLatin1(name);
            Query q;
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM PG_PROC P JOIN PG_NAMESPACE S ON S.OID = P.PRONAMESPACE "
                                    "WHERE S.NSPNAME = :esquema AND P.PRONAME = :nome"));
            q.param(QStringLiteral("esquema")).setText(n.section(QLatin1Char('.'), 0, 0));
            q.param(QStringLiteral("nome")).setText(n.section(QLatin1Char('.'), 1));
            q.open();
            // COUNT(*) returns one row even when nothing matches, so the field can be read without
            // testing eof().
            if (q.field(0).asInteger() == 0)
                missing << n;
        }
        return missing;
    }

    // Returns a copy taken under the lock, because a job thread may append while the test is
    // comparing.
    QStringList mensagens()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mensagens;
    }

    const QString m_name = PgCluster::processDatabase(QStringLiteral("labels_jobs"));
    QTemporaryDir m_dir;
    PGconn *m_host = nullptr;
    std::unique_ptr<Database> m_db;
    std::mutex m_mutex;
    QStringList m_mensagens;
};

} // namespace

TEST_F(PgJobs, BoxLabelsAreNumberedRecordedAndPrintedOnTheJobsOwnConnection)
{
    // The screens' session works in company 2: the job's connection must too.
    if (const QStringList missing = missingProcedures(); !missing.isEmpty())
        FAIL() << "the server's plant lacks " << missing.join(QStringLiteral(", ")).toStdString();
    // The company is set on the screens' session before CriarEtq, so the job has to carry it over
    // to its own connection. Without that the fourth field of the label would show company 1, as
    // it does in the station test.
    run(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"), {2.0});
    TcpSink sink;
    TEtiqueta e = fl::testing::boxLabel(sink.port());
    e.qtdEtiquetas = 2;
    LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
    ASSERT_TRUE(h.wait(30000));
    // The end of the job says the bytes were sent, not that the sink has read them, so the test
    // waits for both labels before comparing.
    ASSERT_TRUE(sink.waitFor(2));
    // Mask '000000' turns sequence value 1 into 000001, and the line's factory code 7 is appended
    // as 007, giving 000001007. The second label draws 2 and becomes 000002007.
    EXPECT_EQ(sink.labels(), (QList<QByteArray>{
                                 "^XA^FO50,50^FD000001007^FS^FO50,100^FD1001^FS^FO50,150^FD12.5^FS^FO50,200^FD2^FS^XZ\r\n",
                                 "^XA^FO50,50^FD000002007^FS^FO50,100^FD1001^FS^FO50,150^FD12.5^FS^FO50,200^FD2^FS^XZ\r\n"}));
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    // Both boxes committed, with their order, weight and the login as their user.
    EXPECT_EQ(value(QStringLiteral("SELECT STRING_AGG(NUMERO_CAIXA || ' ' || PESO || ' ' || ID_TABELA_PCP || ' ' || USUARIO_CRIACAO, ',' "
                                   "ORDER BY ID_LOTE_ENTRADA) FROM TARVO_PCP.LOTE_ENTRADA")),
              QStringLiteral("000001007 12.5 100 FLOORLINE,000002007 12.5 100 FLOORLINE"));
    // The screens' session keeps its company; the job never touched it.
    EXPECT_EQ(value(QStringLiteral("SELECT TARVO.PKG_TARVO.GET_EMPRESA EMPRESA FROM DUAL")), QStringLiteral("2"));
}

TEST_F(PgJobs, APalletLabelReadsThePalletAndRecordsNoBox)
{
    if (const QStringList missing = missingProcedures(); !missing.isEmpty())
        FAIL() << "the server's plant lacks " << missing.join(QStringLiteral(", ")).toStdString();
    // The total is changed through the host's connection and must appear on a label built from the
    // job's connection, so the printed 7 shows the job reads the stored row and not the seeded 0.
    run(QStringLiteral("UPDATE TARVO_PCP.PALLET SET TOTAL_CAIXAS = 7 WHERE ID_PALLET = 100"));
    TcpSink sink;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(etiquetaPallet(sink.port(), 20, 1, 100, QStringLiteral("ISENTO"))).wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    // NUMERO_CAIXA in this layout is a parameter, not a pallet column, and the text ISENTO passed
    // to etiquetaPallet comes out in its place.
    EXPECT_EQ(sink.labels(), (QList<QByteArray>{"^XA^FDPALLET 100 7 ISENTO^FS^XZ\r\n"}));
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA")), QStringLiteral("0"));
}

TEST_F(PgJobs, TheStationsConfirmedBoxIsNumberedRecordedAndPrintedByItsLabelJob)
{
    if (const QStringList missing = missingProcedures(); !missing.isEmpty())
        FAIL() << "the server's plant lacks " << missing.join(QStringLiteral(", ")).toStdString();
    // The box number comes from the server's sequence, with the line's factory code.
    run(QStringLiteral("UPDATE TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA SET FORMATO_NUMERO_CAIXA = NULL"));
    TcpSink sink;
    fl::station::DadosEmissao d = fl::testing::dadosCaixaEstacao(sink.port());
    d.imprimirEtiqueta = fl::station::ImprimirEtiqueta(d.codigoProduto);
    const fl::station::Emissao emissao = fl::station::ImprimeEtiqueta(d, {});
    // The number is checked before waiting for the job: ImprimeEtiqueta has already drawn it when
    // it returns. With no mask, sequence value 1 fills nine digits and factory code 007 follows,
    // giving 000000001007. The label and the box row below must carry the same number.
    EXPECT_EQ(emissao.numeroCaixa, QStringLiteral("000000001007"));
    ASSERT_TRUE(emissao.job.wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.labels(),
              (QList<QByteArray>{"^XA^FO50,50^FD000000001007^FS^FO50,100^FD1001^FS^FO50,150^FD12.5^FS^FO50,200^FD1^FS^XZ\r\n"}));
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT NUMERO_CAIXA || ' ' || PESO || ' ' || QUANTIDADE || ' ' || TARA_TOTAL || ' ' || PRODUCAO || ' ' || "
                                   "NOME_TERMINAL FROM TARVO_PCP.LOTE_ENTRADA WHERE ID_ITEM_TABELA_PCP = 1000")),
              QStringLiteral("000000001007 12.5 3 0.8 1 ESTACAO1"));
}

TEST_F(PgJobs, ALabelThatNeverReachedThePrinterUndoesItsBox)
{
    if (const QStringList missing = missingProcedures(); !missing.isEmpty())
        FAIL() << "the server's plant lacks " << missing.join(QStringLiteral(", ")).toStdString();
    // Listening on port 0 makes the system choose a free port. Closing the server again leaves an
    // address where nobody answers, so the job's connection attempt fails.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const QString porta = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    // wait() returning true means the job ended, not that it printed. The failure shows in the
    // tables and in the operator's message below.
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(fl::testing::boxLabel(porta)).wait(30000));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA")), QStringLiteral("0"));
    // The box row is gone, but its number and reason are kept here, so the gap in the numbering
    // can be explained. Code 04 is the print failure.
    EXPECT_EQ(value(QStringLiteral("SELECT NUMERO_CAIXA || ' ' || MOTIVO FROM TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA")),
              QStringLiteral("000001007 04-Falha na impressão"));
    EXPECT_FALSE(mensagens().isEmpty());
}

TEST_F(PgJobs, AJobConnectionTakesTheSessionsLoginAndNeverShowsItsPassword)
{
    // For a server session the connection settings travel as key and value pairs in server, while
    // file stays empty.
    const JobSession session = jobSessionOf(QStringLiteral("Data_Base"));
    EXPECT_TRUE(session.file.isEmpty());
    bool hasPassword = false;
    for (const auto &[key, v] : session.server)
        hasPassword = hasPassword || (key == "password" && v == PgCluster::shared().password().toUtf8());
    EXPECT_TRUE(hasPassword); // the host's connection was opened with one; the job needs it too

    {
        // A job's connection works in the session's company and formats, on this thread only.
        std::thread([&] {
            // Inside this thread "Data_Base" means the job's connection, although the main thread
            // has its own under the same name. The company is 1 because this test never changes
            // the session's.
            JobDatabase banco(session);
            Query q(QStringLiteral("Data_Base"));
            q.setSql(QStringLiteral("SELECT TARVO.PKG_TARVO.GET_EMPRESA || ' ' || USER || ' ' || "
                                    "CURRENT_SETTING('tarvo.nls_parameters') V FROM DUAL"));
            q.open();
            EXPECT_EQ(q.field(0).asString(), QStringLiteral("1 FLOORLINE 1"));
        }).join();
    }

    // A wrong password: the job cannot connect, and no text it produces carries the password.
    JobSession wrong = session;
    const QByteArray secret = "n0t-the-Pa55word";
    for (auto &[key, v] : wrong.server)
        if (key == "password")
            v = secret;
    std::thread([&] {
        // The exception has to be caught inside the lambda, since one that leaves a thread's
        // function terminates the process.
        try {
            JobDatabase banco(wrong);
            ADD_FAILURE() << "connected with a wrong password";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("password authentication failed"))) << e.message().toStdString();
            // Two passwords are looked for: the one just tried, in what(), and the real one, in
            // message(). The server's own reason must still get through.
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(secret)));
            EXPECT_FALSE(e.message().contains(PgCluster::shared().password()));
        }
    }).join();
}
