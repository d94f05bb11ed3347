// A box at the station of the demo plant, as `scripts/demo.sh --station` runs it: the
// workstation's scale pointed at the virtual scale on TCP (as the demo host does), the printer
// port at a TCP printer, the station opened from its login. A weighed box is confirmed, its
// label job records it and prints it, and the job's refresh brings the recorded box into the
// station's summary.

#include "DemoScale.h"
#include "labels_jobs/Sinks.h"
#include "platform_devices/DeviceTestSupport.h"

#include "common/routines/NomeTerminal.h"
#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "labels/MensagemJob.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/db/Database.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Sound.h"
#include "platform/ui/testing/ModalScript.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "tools/scale/BalancaVirtual.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>

using namespace fl::ui::testing;

namespace {

// Each test has its own demo plant file, virtual scale, printer listener and message list. SetUp
// connects them through the plant's workstation settings, so that the station finds the devices as
// it would in use. The helpers then drive the station step by step: open it, identify a product,
// bring a stable weight. Confirming the box is left to the tests.
class EmissaoDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is static state; it is reset here and again in TearDown, so that nothing
        // learnt from one test's plant carries over to the next.
        fl::db::ServerClock::reset();
        // Both variables belong to the whole process. Their old values are kept so that TearDown
        // can put them back, and they point into the temporary folder before any station code
        // runs.
        configAnterior = qgetenv("FLOORLINE_CONFIG");
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("FLOORLINE_CONFIG", pasta.filePath(QStringLiteral("floorline.ini")).toUtf8());
        qputenv("TMPDIR", pasta.path().toUtf8());
        fl::ui::setSoundRecorder([](const fl::ui::SoundEvent &) {});
        const QString arquivo = pasta.filePath(QStringLiteral("plant.db"));
        hostdb::DemoOptions o;
        o.boxes = 200;
        o.userPassword = QStringLiteral("demo-test");
        hostdb::buildDemoPlant(arquivo, o);
        // Comes before the plant is opened here and before a label job can open a connection of
        // its own.
        hostdb::enableForAllConnections();
        m_host = hostdb::openPlantDatabase(arquivo);
        ASSERT_NE(m_host, nullptr);
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        m_db->attach(m_host);
        fl::db::Query q;
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();

        // What the demo host does with --scale-address and --printer-port.
        balanca.setTaxa(0);
        // Port 0 lets the system pick a free port, which is returned and then written into the
        // workstation's settings; a result of 0 is treated as a failure to listen.
        const quint16 porta = balanca.abreTcp(0);
        ASSERT_NE(porta, 0);
        demo::setWorkstationScale(m_host, NomeTerminal().toUpper(), QStringLiteral("127.0.0.1:%1").arg(porta), QStringLiteral("continuo"));
        // The row is chosen by the same upper-case terminal name as the scale's. If no row
        // matched, the update would change nothing and report no error, and the labels would not
        // reach this listener.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA" SET PORTA_IMPRESSORA_1 = '%1' WHERE UPPER(ESTACAO) = '%2')")
                 .arg(impressora.port(), NomeTerminal().toUpper()));

        fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
        // The handler and mensagensJob() take the same mutex, so a message may arrive from another
        // thread while a test reads the list.
        fl::labels::instalaExibidorMensagem([this](const QString &texto, int, bool) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mensagensJob << texto;
        });
    }
    void TearDown() override
    {
        // The station was built with a pointer to the login, so it goes first. The jobs are
        // stopped next, while the message handler, the plant and the environment they may still
        // use are in place.
        estacao.reset();
        login.reset();
        EXPECT_EQ(fl::labels::jobs::stopAll(20000), 0);
        fl::labels::instalaExibidorMensagem({});
        fl::ui::setSoundRecorder({});
        m_db.reset();
        sqlite3_close(m_host);
        qputenv("FLOORLINE_CONFIG", configAnterior);
        qputenv("TMPDIR", tmpAnterior);
        fl::db::ServerClock::reset();
    }

    // Works on the raw SQLite handle and accepts several statements in one text. Here a table such
    // as "TARVO_PCP.PALLET" is one quoted name with the dot inside it, whereas the texts given to
    // Query write it unquoted. An error is recorded as a failure, but the test continues.
    void exec(const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(m_host, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << (err ? err : "?") << "\n" << sql.toStdString();
            sqlite3_free(err);
        }
    }
    // Reads through Query, as the station does. No row gives an empty string, which is why the
    // tests check looked-up ids with isEmpty() before using them.
    QString texto(const QString &sql)
    {
        fl::db::Query q;
        q.setSql(sql);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }
    // The first column of every row, joined by ','.
    QString linhas(const QString &sql)
    {
        fl::db::Query q;
        q.setSql(sql);
        q.open();
        QStringList t;
        for (; !q.eof(); q.next())
            t << q.field(0).asString();
        return t.join(QLatin1Char(','));
    }
    // Returns a copy, so that the caller can read it after the lock is released.
    QStringList mensagensJob()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mensagensJob;
    }
    // The station of the login's line, shown (the demo workstation's line 1, deboning).
    TF_ImpressaoEtiquetas *abreEstacao()
    {
        // To be called once per test: a second call would replace the login while the first
        // station, which was given its address, still exists. The login's FormShow is called
        // directly, and its window is never shown.
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        estacao = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, login.get());
        estacao->show();
        QCoreApplication::processEvents();
        return estacao.get();
    }
    // A stable weight until the station lets the box be confirmed.
    bool pesa(TF_ImpressaoEtiquetas *e, double kg)
    {
        // Sends up to six frames and gives the station up to a second after each, since one stable
        // frame need not be enough. Both conditions count: the button could still be enabled from
        // before, so the screen must also show this weight, e.g. "19.500" for 19.5.
        balanca.setPeso(kg);
        balanca.setMovimento(false);
        const QString bruto = QString::number(kg, 'f', 3);
        const auto pronto = [&] { return e->BitBtn3->isEnabled() && e->lblPesoBruto->text() == bruto; };
        for (int i = 0; i < 6 && !pronto(); ++i) {
            balanca.enviaQuadro();
            espera(pronto, 1000);
        }
        return pronto();
    }
    // The station open, production started (F1) and the product identified.
    TF_ImpressaoEtiquetas *produz(const QString &produto)
    {
        TF_ImpressaoEtiquetas *e = abreEstacao();
        // Frames sent before the station has connected would reach nobody. Null tells the caller
        // that no connection came within the default 10 seconds.
        if (!espera([&] { return balanca.clientes() > 0; }))
            return nullptr;
        // Turns automatic weighing off, so that a box is confirmed only when the test clicks
        // BitBtn3.
        e->CheckBox2->setChecked(false);
        click(e, QStringLiteral("B_Producao"));
        e->Edit2->setText(produto);
        // Leaving the edit is what identifies the product; the handler is called directly, so the
        // test does not depend on keyboard focus.
        e->Edit2Exit();
        return e;
    }
    // The scale unloaded when a box was just made, the pieces typed, a stable weight.
    bool proximaCaixa(TF_ImpressaoEtiquetas *e, int pecas, double kg)
    {
        // After a box the station wants to see the scale empty before it takes another weight.
        // Nova_Pesagem tells that it has; when it is already set, as it may be for a first box, no
        // empty frame is sent.
        balanca.setPeso(0);
        for (int i = 0; i < 6 && !e->Nova_Pesagem; ++i) {
            balanca.enviaQuadro();
            espera([&] { return e->Nova_Pesagem; }, 1000);
        }
        e->AdrockSpinEdit1->setValue(pecas);
        // The pieces are entered and their exit handler run before the weight comes, in the order
        // an operator would work.
        e->AdrockSpinEdit1Exit();
        return pesa(e, kg);
    }
    // Message windows are failures, with their texts.
    static void semMensagens(ModalScript &script)
    {
        // Room for three unexpected windows, each reported with its texts and then closed, so that
        // an open message cannot hold up the test. Normally none of these expectations is used, so
        // the tests look at script.failures() and not at script.finished(). Messages a test does
        // expect must be queued before this call.
        for (int i = 0; i < 3; ++i)
            script.expect(QString(), [](QWidget *w) {
                QStringList t;
                for (QLabel *l : w->findChildren<QLabel *>())
                    if (!l->text().isEmpty())
                        t << l->text();
                ADD_FAILURE() << w->objectName().toStdString() << ": " << t.join(QLatin1Char('|')).toStdString();
                w->close();
            });
    }

    template <class F>
    static bool espera(F condicao, int ms = 10000)
    {
        // The default bound of 10 seconds covers the station's reactions; waits for a label job to
        // print or to refuse a box ask for 20.
        return fl::testing::waitUntil(condicao, ms);
    }

    QTemporaryDir pasta;
    QByteArray configAnterior, tmpAnterior;
    sqlite3 *m_host = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
    fl::scale::BalancaVirtual balanca{fl::scale::Modo::Continuo};
    TcpSink impressora;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    // Declared after `login`, so that it is also destroyed before it if TearDown has not already
    // done so.
    std::unique_ptr<TF_ImpressaoEtiquetas> estacao;
    std::mutex m_mutex;
    QStringList m_mensagensJob;
};

} // namespace

// Follows one box through both of its appearances in the summary: first the row the station adds
// from its own data on confirmation, then the row read back from the record the job wrote.
TEST_F(EmissaoDemo, AWeighedBoxIsRecordedPrintedAndShownInTheSummary)
{
    ModalScript script;
    semMensagens(script);
    TF_ImpressaoEtiquetas *e = abreEstacao();
    ASSERT_EQ(e->Origem, QStringLiteral("P"));
    ASSERT_TRUE(espera([&] { return balanca.clientes() > 0; }));

    // F1, the product, a stable weight, F5.
    e->CheckBox2->setChecked(false);
    click(e, QStringLiteral("B_Producao"));
    e->Edit2->setText(QStringLiteral("1001"));
    e->Edit2Exit();
    // An open query with a row shows that the product was found; without it no weight could lead
    // to a box.
    ASSERT_TRUE(e->Q_DetalhesProduto.active() && !e->Q_DetalhesProduto.isEmpty());
    ASSERT_TRUE(pesa(e, 19.5)) << e->lblPesoBruto->text().toStdString();
    // As a Prix scale would: its answer confirms, and the prompt comes back after
    // TimerEtiquetaLida's interval (shortened here) without anything waiting.
    e->parametroPeriferico.protocoloBalancaPrix = 1;
    // The flag is up only around the click, as if the confirmation came from the scale and not
    // from the operator, and is lowered again once the click has returned.
    e->confirmacaoDaBalanca = true;
    e->TimerEtiquetaLida->setInterval(1);
    const QString liquido = e->lblPesoLiq->text();
    EXPECT_EQ(liquido, QStringLiteral("18.410")); // 19.5 less the product's 1.090 tare
    e->BitBtn3->click();
    // The box number is given during the click itself, before any job has finished, so it can be
    // read without waiting. It then identifies the box in the summary, the plant and the label.
    const QString numeroCaixa = e->numero_caixa;
    ASSERT_FALSE(numeroCaixa.isEmpty());
    e->confirmacaoDaBalanca = false;
    // The prompt has been left to a timer: the click has returned and the weighing is still
    // active.
    ASSERT_NE(e->TimerPromptPrix, nullptr);
    EXPECT_TRUE(e->pesagemAtiva);

    // At once, from the station's own data: the new box on top of the summary.
    EXPECT_EQ(e->modeloResumo->value(0, QStringLiteral("NUMERO_CAIXA")).toString(), numeroCaixa);
    // The job records and prints it, then reopens the summary: the row now comes from the box
    // record (with its key).
    ASSERT_TRUE(espera([&] { return impressora.count() >= 1; }, 20000)) << mensagensJob().join(QLatin1Char('|')).toStdString();
    // The key tells the two rows apart: it is null in the station's own row and set once the row
    // comes from the box record.
    ASSERT_TRUE(espera([&] { return !e->modeloResumo->value(0, QStringLiteral("ID_LOTE_ENTRADA")).isNull(); }))
        << mensagensJob().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(e->modeloResumo->value(0, QStringLiteral("NUMERO_CAIXA")).toString(), numeroCaixa);
    EXPECT_TRUE(mensagensJob().isEmpty()) << mensagensJob().join(QLatin1Char('|')).toStdString();
    // The record holds the net weight as a number, so it reads back as 18.41 where the screen and
    // the label write 18.410.
    EXPECT_EQ(texto(QStringLiteral("SELECT PESO || '|' || NOME_TERMINAL FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(numeroCaixa)),
              QStringLiteral("18.41|") + NomeTerminal().toUpper());
    // The wait above was satisfied by one label or more; this makes sure there is exactly one.
    ASSERT_EQ(impressora.labels().size(), 1);
    const QByteArray etiqueta = impressora.labels().first();
    EXPECT_TRUE(etiqueta.startsWith("^XA") && etiqueta.trimmed().endsWith("^XZ")) << etiqueta.constData();
    // Taken with its field marks, so that the number must fill the whole field and cannot match as
    // part of a longer one.
    const QByteArray campoCaixa = QByteArray("^FD") + numeroCaixa.toLatin1() + QByteArray("^FS");
    EXPECT_TRUE(etiqueta.contains(campoCaixa)) << etiqueta.constData();
    EXPECT_TRUE(etiqueta.contains("Peso liquido: 18.410 kg   Peso bruto: 19.500 kg")) << etiqueta.constData();
    // The shortened timer has run out and the prompt is back, with the button ready for another
    // box.
    EXPECT_TRUE(espera([&] { return e->lblPesoBruto->text() == QStringLiteral("Aguardando pesagem..."); }));
    EXPECT_TRUE(e->BitBtn3->isEnabled());
    EXPECT_EQ(script.failures(), QStringList());
}

// Takes the pieces of two slaughter lots from the lot grid to the rows stored with the box, after
// checking that unconfirmed lots hold the box back.
TEST_F(EmissaoDemo, TheSlaughterLotSharesGoWithTheBox)
{
    // The demo's deboning order that labels slaughter lots (its raw material: lots 1 and 2).
    const QString produto = texto(QStringLiteral("SELECT P.CODIGO_PRODUTO FROM TARVO_PCP.ITEM_TABELA_PCP I, TARVO_VEN.PRODUTO P "
                                                 "WHERE I.ID_TABELA_PCP = 90002 AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"));
    ASSERT_FALSE(produto.isEmpty());
    ModalScript script;
    semMensagens(script);
    TF_ImpressaoEtiquetas *e = abreEstacao();
    ASSERT_TRUE(espera([&] { return balanca.clientes() > 0; }));
    e->CheckBox2->setChecked(false);
    click(e, QStringLiteral("B_Producao"));
    e->Edit2->setText(produto);
    e->Edit2Exit();
    // The product may also belong to other orders, and the station may have preselected one of
    // them. Changing the index in code does not count as the operator's choice, so the handler is
    // called as well. If order 90002 were not offered, findData would give -1 and the assertion
    // below would stop the test.
    if (e->cmbPrioridadeOP->currentData().toLongLong() != 90002) {
        e->cmbPrioridadeOP->setCurrentIndex(e->cmbPrioridadeOP->findData(90002));
        e->cmbPrioridadeOPClick();
    }
    ASSERT_EQ(e->cmbPrioridadeOP->currentData().toLongLong(), 90002);
    ASSERT_TRUE(e->pnlLoteAbate->isVisibleTo(e));

    // Unconfirmed lots: F5 records nothing.
    e->PreparaLotesAbate();
    // No weight has been sent yet, and a disabled button ignores click(). Enabling it by hand
    // makes sure that the lot check is what stops the box.
    e->BitBtn3->setEnabled(true);
    e->BitBtn3->click();
    EXPECT_TRUE(e->numero_caixa.isEmpty());

    // Lots 1 (5 pieces) and 2 (3 pieces) confirmed, a weighed box.
    e->dbeNumeroLote->setText(QStringLiteral("1"));
    e->dbeQuantidadePecas->setText(QStringLiteral("5"));
    // The Down key finishes the first lot's row and opens a new one, so the next two texts
    // describe a second lot instead of changing the first.
    e->teclaGradeLote(Qt::Key_Down);
    e->dbeNumeroLote->setText(QStringLiteral("2"));
    e->dbeQuantidadePecas->setText(QStringLiteral("3"));
    e->b_confirmaLote->click();
    // Confirming the lots fills in the piece count with their sum, 5 + 3 = 8.
    ASSERT_EQ(e->AdrockSpinEdit1->value(), 8);
    // The gross weight is the product's own net weight plus the tare on screen, so the net weight
    // comes out at the product's standard whichever product the order holds. A weight picked at
    // random could be refused by the job.
    const double liquido = texto(QStringLiteral("SELECT PESO_LIQUIDO FROM TARVO_VEN.PRODUTO WHERE CODIGO_PRODUTO = '%1'").arg(produto)).toDouble();
    ASSERT_TRUE(pesa(e, liquido + e->lblTara->text().toDouble())) << e->lblPesoBruto->text().toStdString();
    e->BitBtn3->click();
    const QString numeroCaixa = e->numero_caixa;
    ASSERT_FALSE(numeroCaixa.isEmpty());
    // Confirming the box clears the piece count for the next one.
    EXPECT_EQ(e->AdrockSpinEdit1->value(), 0);
    ASSERT_TRUE(espera([&] { return impressora.count() >= 1; }, 20000)) << mensagensJob().join(QLatin1Char('|')).toStdString();
    // A printed label does not prove that the shares are already stored, so the two rows are
    // waited for separately.
    ASSERT_TRUE(espera([&] {
        return texto(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE A, TARVO_PCP.LOTE_ENTRADA L "
                                    "WHERE L.ID_LOTE_ENTRADA = A.ID_LOTE_ENTRADA AND L.NUMERO_CAIXA = '%1'").arg(numeroCaixa)) == QStringLiteral("2");
    })) << mensagensJob().join(QLatin1Char('|')).toStdString();
    // Lot and pieces are joined as "lot:pieces" and sorted by lot, so one comparison shows that
    // each lot kept its own count.
    EXPECT_EQ(linhas(QStringLiteral("SELECT A.ID_LOTE_ABATE || ':' || A.QUANTIDADE_PECA FROM TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE A, "
                                    "TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_LOTE_ENTRADA = A.ID_LOTE_ENTRADA AND L.NUMERO_CAIXA = '%1' "
                                    "ORDER BY A.ID_LOTE_ABATE").arg(numeroCaixa)),
              QStringLiteral("1:5,2:3"));
    // The box itself carries the total of its lots, 5 + 3.
    EXPECT_EQ(texto(QStringLiteral("SELECT QUANTIDADE FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(numeroCaixa)), QStringLiteral("8"));
    EXPECT_TRUE(mensagensJob().isEmpty()) << mensagensJob().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(script.failures(), QStringList());
}

// The station shows a box before the job has judged it, so a refused box must disappear again.
// This test follows that way back.
TEST_F(EmissaoDemo, ABoxTheJobRefusesLeavesTheSummaryOnceTheJobHasEnded)
{
    ModalScript script;
    semMensagens(script);
    TF_ImpressaoEtiquetas *e = abreEstacao();
    ASSERT_TRUE(espera([&] { return balanca.clientes() > 0; }));
    e->CheckBox2->setChecked(false);
    click(e, QStringLiteral("B_Producao"));
    e->Edit2->setText(QStringLiteral("1001"));
    e->Edit2Exit();
    // 12.5 kg less the tare is below the item's weight band: the job refuses the box.
    ASSERT_TRUE(pesa(e, 12.5)) << e->lblPesoBruto->text().toStdString();
    // The station itself lets this weight through: the box gets its number and its row at once,
    // and the refusal comes only later, from the job.
    e->BitBtn3->click();
    const QString numeroCaixa = e->numero_caixa;
    ASSERT_FALSE(numeroCaixa.isEmpty());
    EXPECT_EQ(e->modeloResumo->value(0, QStringLiteral("NUMERO_CAIXA")).toString(), numeroCaixa);
    // Here the job's message is the expected outcome, so it is waited for and not reported as a
    // failure.
    ASSERT_TRUE(espera([&] { return !mensagensJob().isEmpty(); }, 20000));
    EXPECT_TRUE(mensagensJob().first().startsWith(QStringLiteral("Peso inválido!"))) << mensagensJob().first().toStdString();
    // Waits for the first row to change, which shows that the summary was reloaded; the loop then
    // makes sure that the box has not merely moved to another row.
    ASSERT_TRUE(espera([&] { return e->modeloResumo->value(0, QStringLiteral("NUMERO_CAIXA")).toString() != numeroCaixa; }));
    for (int i = 0; i < e->modeloResumo->rowCount(); ++i)
        EXPECT_NE(e->modeloResumo->value(i, QStringLiteral("NUMERO_CAIXA")).toString(), numeroCaixa);
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(numeroCaixa)), QStringLiteral("0"));
    EXPECT_EQ(impressora.count(), 0);
    EXPECT_EQ(script.failures(), QStringList());
}

namespace {

// The four traceability counters as the station shows them.
QString contadores(TF_ImpressaoEtiquetas *e)
{
    // One text for the four counters, in the order produced, remaining, entered, siblings, so that
    // a single comparison checks them together. The four labels must exist under these names, as
    // the result of findChild is used directly.
    QStringList t;
    for (const char *nome : {"QUANTIDADE_PC_SAIDA_PRODUTO", "QUANTIDADE_PC_RESTANTE", "QUANTIDADE_PC_ENTRADA_CONV", "QUANTIDADE_PC_SAIDA_GRUPO"})
        t << e->findChild<QLabel *>(QLatin1String(nome))->text();
    return t.join(QLatin1Char('|'));
}

} // namespace

// Starts from counts set up by hand, then changes them once by making a box at the station and
// once by deleting weighings directly in the plant. Remaining is what entered less the produced
// pieces and the sibling's, and it may go below zero.
TEST_F(EmissaoDemo, TraceabilityCountersFollowTheItemAndItsBoxes)
{
    // Today's deboning order with piece traceability on (domestic market), its 1001 item with a
    // factor of 2, one box of 4 pieces already made, a group sibling's box of 3 pieces (no item:
    // factor 1) and 12 raw-material weighings that enter it.
    const QString op = texto(QStringLiteral("SELECT ID_TABELA_PCP FROM TARVO_PCP.ORDEM_PRODUCAO WHERE ID_ORDEM_PRODUCAO = 1"));
    const QString seq = texto(QStringLiteral("SELECT SEQUENCIAL_PRODUTO FROM TARVO_VEN.PRODUTO WHERE CODIGO_PRODUTO = '1001'"));
    // Any other product of the group would do; MIN just makes the choice the same in each run.
    const QString irmao = texto(QStringLiteral("SELECT MIN(B.SEQUENCIAL_PRODUTO) FROM TARVO_VEN.PRODUTO A, TARVO_VEN.PRODUTO B "
                                               "WHERE A.CODIGO_PRODUTO = '1001' AND B.ID_GRUPO = A.ID_GRUPO AND B.CODIGO_PRODUTO <> '1001'"));
    const QString item = texto(QStringLiteral("SELECT ID_ITEM_TABELA_PCP FROM TARVO_PCP.ITEM_TABELA_PCP WHERE ID_TABELA_PCP = %1 AND SEQUENCIAL_PRODUTO = %2")
                                   .arg(op, seq));
    // The four values are pasted into the SQL below, where an empty one would break the statements
    // or change what they select.
    ASSERT_FALSE(op.isEmpty() || seq.isEmpty() || irmao.isEmpty() || item.isEmpty());
    // The order of the statements matters. All boxes are first detached from the order, so that
    // the demo's own production does not count. Then the boxes with the lowest and the highest id
    // are given to the order, as the 1001 box and the sibling's. The raw-material weighings are
    // likewise cleared before the 12 new ones go in.
    exec(QStringLiteral(R"(
UPDATE "TARVO_PEC.DESTINO_ABATE" SET UTILIZA_CONTROLE_PECA = 1 WHERE MERCADO_INTERNO = 1 AND TIPO_DESTINO = 'D';
UPDATE "TARVO_PCP.LINHA_PRODUCAO" SET DESATIVAR_CONTROLE_PC_PRODUZ = 0 WHERE ID_LINHA_PRODUCAO = 1;
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET FATOR_RASTREABILIDADE_DESOSSA = 2 WHERE ID_ITEM_TABELA_PCP = %2;
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_TABELA_PCP = NULL WHERE ID_TABELA_PCP = %1;
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_TABELA_PCP = %1, SEQUENCIAL_PRODUTO = %3, ID_ITEM_TABELA_PCP = %2, QUANTIDADE = 4
 WHERE ID_LOTE_ENTRADA = (SELECT MIN(ID_LOTE_ENTRADA) FROM "TARVO_PCP.LOTE_ENTRADA");
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_TABELA_PCP = %1, SEQUENCIAL_PRODUTO = %4, ID_ITEM_TABELA_PCP = NULL, QUANTIDADE = 3
 WHERE ID_LOTE_ENTRADA = (SELECT MAX(ID_LOTE_ENTRADA) FROM "TARVO_PCP.LOTE_ENTRADA");
DELETE FROM "TARVO_PCP.GRUPO_MATERIA_PRIMA";
DELETE FROM "TARVO_PCP.FAMILIA_COMPOSICAO_PRODUTO";
DELETE FROM "TARVO_PEC.PESAGEM_DESOSSA" WHERE ID_ORDEM_PRODUCAO = 1;
INSERT INTO "TARVO_PEC.PESAGEM_DESOSSA" (ID_ORDEM_PRODUCAO, SEQUENCIAL_PRODUTO, PESO)
 VALUES (1, 10, 20), (1, 10, 20), (1, 10, 20), (1, 10, 20), (1, 10, 20), (1, 10, 20),
        (1, 10, 20), (1, 10, 20), (1, 10, 20), (1, 10, 20), (1, 10, 20), (1, 10, 20);
)").arg(op, item, seq, irmao));

    ModalScript script;
    semMensagens(script);
    TF_ImpressaoEtiquetas *e = produz(QStringLiteral("1001"));
    ASSERT_NE(e, nullptr);
    // The product may be in several orders; the counters mean something only if the station chose
    // the one prepared above.
    ASSERT_EQ(e->cmbPrioridadeOP->currentData().toString(), op);
    ASSERT_TRUE(e->utilizaControlePC);
    EXPECT_TRUE(e->gbRastreabilidadePc->isVisibleTo(e));
    // Produced 4 / 2 = 2, remaining 12 - (2 + 3 + 0) = 7, entered 12, the sibling's 3.
    EXPECT_EQ(contadores(e), QStringLiteral("2|7|12|3"));

    // A box of 2 pieces: produced (4 + 2) / 2 = 3, remaining 6, once the job has recorded it.
    ASSERT_TRUE(proximaCaixa(e, 2, 19.5)) << e->lblPesoBruto->text().toStdString();
    e->BitBtn3->click();
    const QString numeroCaixa = e->numero_caixa;
    ASSERT_FALSE(numeroCaixa.isEmpty());
    // The counters change only after the job has recorded the box, hence the wait. Remaining is
    // now 12 - (3 + 3 + 0) = 6.
    ASSERT_TRUE(espera([&] { return contadores(e) == QStringLiteral("3|6|12|3"); }))
        << contadores(e).toStdString() << " " << mensagensJob().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texto(QStringLiteral("SELECT QUANTIDADE FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(numeroCaixa)), QStringLiteral("2"));
    EXPECT_TRUE(mensagensJob().isEmpty()) << mensagensJob().join(QLatin1Char('|')).toStdString();

    // With one weighing left the item is over its raw material: the job refuses the next box
    // with the remaining count the station shows.
    exec(QStringLiteral(R"(DELETE FROM "TARVO_PEC.PESAGEM_DESOSSA" WHERE ID_ORDEM_PRODUCAO = 1
 AND ID_PESAGEM_DESOSSA > (SELECT MIN(ID_PESAGEM_DESOSSA) FROM "TARVO_PEC.PESAGEM_DESOSSA" WHERE ID_ORDEM_PRODUCAO = 1))"));
    // The weighings were deleted behind the station's back, so it is told to read its figures
    // again. With 1 weighing left, remaining is 1 - (3 + 3 + 0) = -5.
    e->AtualizaDataImpressao();
    EXPECT_EQ(contadores(e), QStringLiteral("3|-5|1|3"));
    ASSERT_TRUE(proximaCaixa(e, 2, 19.5)) << e->lblPesoBruto->text().toStdString();
    e->BitBtn3->click();
    // Even a box that will be refused gets its number at confirmation; with it the test can show
    // that nothing was recorded.
    const QString recusada = e->numero_caixa;
    ASSERT_TRUE(espera([&] { return !mensagensJob().isEmpty(); }, 20000));
    // The job must arrive at the same -5 that the station shows, and quotes it next to the 2
    // pieces entered.
    EXPECT_EQ(mensagensJob().first(), QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (2) ultrapassou a "
                                                     "quantidade restante possível(-5) em Relação a Matéria Prima que Entrou na Produção!"));
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(recusada)), QStringLiteral("0"));
    EXPECT_EQ(script.failures(), QStringList());
}

// Two boxes: one with a valid count, to show that the tare is read again at confirmation, and one
// whose count becomes invalid after it was typed, to show that the confirmation checks it again.
TEST_F(EmissaoDemo, TheConfirmationChecksThePiecesAgain)
{
    const QString item = texto(QStringLiteral("SELECT I.ID_ITEM_TABELA_PCP FROM TARVO_PCP.ITEM_TABELA_PCP I, TARVO_VEN.PRODUTO P, "
                                              "TARVO_PCP.ORDEM_PRODUCAO O WHERE O.ID_ORDEM_PRODUCAO = 1 AND I.ID_TABELA_PCP = O.ID_TABELA_PCP "
                                              "AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND P.CODIGO_PRODUTO = '1001'"));
    ASSERT_FALSE(item.isEmpty());
    ModalScript script;
    const QString foraDoIntervalo = QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de "
                                                   "Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (2 a 4) !");
    int avisos = 0;
    // Queued before semMensagens, so that the first window is taken as the expected notice; any
    // later one counts as a failure.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QWidget *w) {
        ++avisos;
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), foraDoIntervalo);
        w->close();
    });
    semMensagens(script);
    TF_ImpressaoEtiquetas *e = produz(QStringLiteral("1001"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(proximaCaixa(e, 3, 19.5)) << e->lblPesoBruto->text().toStdString();
    // The correct tare is kept before the label is overwritten, to compare with after the click.
    const QString tara = e->lblTara->text();

    // A valid count: the tare is read again (a stale one on the screen is replaced) and the box
    // goes on to its label.
    e->lblTara->setText(QStringLiteral("0.500"));
    e->BitBtn3->click();
    // Also kept to show further down that the second box received a number of its own.
    const QString primeira = e->numero_caixa;
    ASSERT_FALSE(primeira.isEmpty());
    // The 0.500 written above is gone, so the box was not made with whatever tare the screen
    // happened to show.
    EXPECT_EQ(e->lblTara->text(), tara);
    ASSERT_TRUE(espera([&] { return impressora.count() >= 1; }, 20000)) << mensagensJob().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(espera([&] {
        return texto(QStringLiteral("SELECT QUANTIDADE FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(primeira)) == QStringLiteral("3");
    })) << mensagensJob().join(QLatin1Char('|')).toStdString();

    // The item now asks 2 to 4 pieces and the lot checks them: 6 pieces are reported once by
    // the station, the confirmation still hands the box over, and the job refuses it.
    ASSERT_TRUE(proximaCaixa(e, 6, 19.5)) << e->lblPesoBruto->text().toStdString();
    // The limits arrive only after the 6 pieces were entered, when the item did not yet ask for
    // them. The notice counted below therefore comes from the confirmation and not from leaving
    // the piece edit.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET QTD_MINIMA_PECAS = 2, QTD_MAXIMA_PECAS = 4 WHERE ID_ITEM_TABELA_PCP = %1)").arg(item));
    // Switched on directly in the station, which has already identified its product and lot.
    e->valida_qtde_peca = 1;
    e->BitBtn3->click();
    const QString segunda = e->numero_caixa;
    // A new number shows that the notice did not stop the confirmation; had it done so, the first
    // box's number would still be there.
    EXPECT_NE(segunda, primeira);
    ASSERT_TRUE(espera([&] { return !mensagensJob().isEmpty(); }, 20000));
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(segunda)), QStringLiteral("0"));
    // Exactly one notice from the station, although the count was looked at on entry and again at
    // confirmation.
    EXPECT_EQ(avisos, 1);
    // After the refusal the station goes on weighing; the operator does not have to start
    // production again.
    EXPECT_TRUE(e->pesagemAtiva);
    EXPECT_EQ(script.failures(), QStringList());
}
