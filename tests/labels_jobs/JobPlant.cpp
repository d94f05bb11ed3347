/*
 * Builds the plant that a label-job test runs against and takes it down again. SetUp() writes the
 * settings file and points FLOORLINE_CONFIG at it, opens the database for the backend in use,
 * fills in the rows a box label refers to, adds layout 10 and installs a handler that collects job
 * messages. Jobs work on threads of their own, so the messages sit behind m_mutex and are handed
 * out as copies. TearDown() stops the jobs before the handler and the database go away.
 */
#include "labels_jobs/JobPlant.h"

#include "hostdb/HostDb.h"
#include "labels_jobs/BoxLabel.h"
#include "labels/MensagemJob.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/db/DbError.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

#include <QSettings>
#include <sqlite3.h>

void JobPlantTest::SetUp()
{
    fl::db::ServerClock::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("plant.db"));
    m_fifo = m_dir->filePath(QStringLiteral("lpt1.fifo"));
    const QString ini = m_dir->filePath(QStringLiteral("floorline.ini"));
    {
        // The braces matter: QSettings writes its pending values at the latest when it is
        // destroyed, so the file is complete before FLOORLINE_CONFIG names it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("ports/LPT1"), m_fifo);
    }
    qputenv("FLOORLINE_CONFIG", ini.toLocal8Bit());
    if (backend() == PlantBackend::Postgres) {
        // A database of this test on the suite's cluster; jobs connect to it with the session's
        // login. No plant file.
        m_file.clear();
        PlantDbTest::SetUp();
        // A fatal assertion inside the base SetUp() only leaves that function. Without this check
        // the inserts below would run against a database that was never opened.
        if (HasFatalFailure())
            return;
    } else {
        hostdb::enableForAllConnections();
        m_host = hostdb::openPlantDatabase(m_file);
        ASSERT_NE(m_host, nullptr);
        // Read once, here, so a derived fixture has to clear the flag before SetUp() runs, for
        // example in its constructor.
        if (m_attachDataBase) {
            m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
            m_db->attach(m_host);
        }
    }
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'FRIGORIFICO TESTE LTDA', '1234');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA) VALUES (1);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, '000000', 1);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D');
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1);
INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO, CODIGO_ALMOXARIFADO) VALUES (1, 'PICANHA', 1);
INSERT INTO "TARVO_MAT.PARAMETROS" (CODIGO_EMPRESA, DIAS_FUTUROS_ESTOQUE) VALUES (1, 2);
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, ID_GRUPO)
  VALUES (1, '1001', 'PICANHA', 1, 1, 'KG', 1), (2, '1002', 'ALCATRA', 1, 1, 'KG', 1);
INSERT INTO "TARVO_VEN.IDIOMA" (ID_IDIOMA, DESCRICAO) VALUES (1, 'PORTUGUES'), (2, 'INGLES');
INSERT INTO "TARVO_VEN.PRODUTO_PCP" (SEQUENCIAL_PRODUTO, ID_IDIOMA, DESCRICAO) VALUES (1, 1, 'PICANHA');
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, CODIGO_FABRICA)
  VALUES (1, 1, 'LINHA 1', 'D', 7);
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (100, 1, 'OP 100', 1);
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1000, 100, 1, 'A');
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE) VALUES (1, 1, 5);
INSERT INTO "TARVO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE) VALUES (1, 'PRODUCAO', 'PRD');
)"));
    addLayoutZPL(10);
    // The pause is a static setting that outlives a test, so it is put back to zero here. A test
    // that needs the pause sets it itself before creating its job.
    fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
    // The handler captures this and may be called from a job's thread, hence the lock. It must be
    // removed before the fixture is destroyed, which TearDown() does.
    fl::labels::instalaExibidorMensagem([this](const QString &texto, int fonte, bool som) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mensagens.push_back({texto, fonte, som});
    });
}

void JobPlantTest::TearDown()
{
    // Comes first because a running job may still use the database and the message handler. Any
    // job left after 20 seconds fails the test.
    EXPECT_EQ(fl::labels::jobs::stopAll(20000), 0);
    fl::labels::instalaExibidorMensagem({});
    PlantDbTest::TearDown();
}

qint64 JobPlantTest::count(const QString &table, const QString &where)
{
    // The whole dotted name goes inside one pair of quotes, since the plant's tables are named
    // that way. The condition is pasted in as it stands, so callers quote their own values.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
}

TEtiqueta JobPlantTest::etiquetaCaixa(const QString &porta) const
{
    return fl::testing::boxLabel(porta);
}

// The template's <<...>> names match the column aliases of the query, so the two have to change
// together. The filler sits between the last field and ^XZ: a label cut short or mixed with
// another one loses its end mark.
void JobPlantTest::addLayoutZPL(int id, int enchimento, bool ativo)
{
    const QByteArray sql = "SELECT :NUMERO_CAIXA NUMERO_CAIXA, :CODIGO_PRODUTO CODIGO_PRODUTO, :PESO PESO FROM DUAL";
    const QByteArray zpl = "^XA^FO50,50^FD<<NUMERO_CAIXA>>^FS^FO50,100^FD<<CODIGO_PRODUTO>>^FS^FO50,150^FD<<PESO>>^FS"
                           + QByteArray(enchimento, 'x') + "^XZ";
    if (m_pg) {
        try {
            fl::db::Query q(m_db->name());
            q.setSql(QStringLiteral("INSERT INTO TARVO_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
                                    "VALUES (:ID, 'CAIXA ZPL', :ATIVO, 1, :SQL, :ZPL)"));
            q.param(QStringLiteral("ID")).setValue(id);
            q.param(QStringLiteral("ATIVO")).setValue(ativo ? 1 : 0);
            q.param(QStringLiteral("SQL")).setText(QString::fromUtf8(sql));
            q.param(QStringLiteral("ZPL")).setText(QString::fromUtf8(zpl));
            q.execSql();
        } catch (const fl::db::DbError &e) {
            // Turns the exception into a test failure, so a bad insert is reported with its
            // message and does not escape from the fixture.
            ADD_FAILURE() << e.message().toStdString();
        }
        return;
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(m_host,
                       "INSERT INTO \"TARVO_VEN.LAYOUT_EXP\" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
                       "VALUES (?, 'CAIXA ZPL', ?, 1, ?, ?)",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, id);
    sqlite3_bind_int(st, 2, ativo ? 1 : 0);
    sqlite3_bind_text(st, 3, sql.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, zpl.constData(), -1, SQLITE_TRANSIENT);
    // Also reports a failed prepare: st is then still null, and stepping a null statement returns
    // an error code instead of SQLITE_DONE.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(m_host);
    sqlite3_finalize(st);
}

QList<MensagemVista> JobPlantTest::mensagens() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mensagens;
}

QStringList JobPlantTest::textos() const
{
    QStringList out;
    // Walks the copy that mensagens() returns. Taking m_mutex here as well would deadlock, because
    // std::mutex is not recursive.
    for (const MensagemVista &m : mensagens())
        out << m.texto;
    return out;
}
