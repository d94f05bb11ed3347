// The pallet screen's "2ª Via" (F8) on the real screen: password, right, the label-number
// dialog, the limit, the job record with the port chosen on the screen, and a real copy at a
// TCP printer through the station's login and screen created without ever being shown.

#include "../pallet/TelaPallet.h"

#include "labels_jobs/Sinks.h"
#include "hostdb/HostDb.h"
#include "hostdb/Users.h"
#include "labels/MensagemJob.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "pallet/TelasPallet.h"
#include "platform/ui/Screenshot.h"
#include "station/SegundaViaPallet.h"
#include "station/U_ControleParadaProducao.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <mutex>
#include <sqlite3.h>

using namespace fl::ui::testing;

namespace {

// Fixture that seeds a plant around box 5, opens the real pallet screen in each test and keeps the
// label jobs it asks for instead of printing them. SUPERVISOR may issue second copies and OPERADOR
// may not. Box 5 already has one recorded copy, so a limit of 1 is reached and a limit of 2 leaves
// room for one more. A test sets the limit, calls abre(), queues the answers to the coming windows
// in a ModalScript and only then calls f8().
class SegundaViaPalletTest : public TelaPalletTest {
protected:
    void SetUp() override
    {
        // The rows below are written through the host connection, so the base set-up has to come
        // first.
        TelaPalletTest::SetUp();
        registerSegundaViaPallet();
        // The starter captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        setSegundaViaPalletJobStarter([this](const TEtiqueta &e) { jobs << e; });
        hostdb::setUserPassword(m_host, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"), 100000);
        hostdb::setUserPassword(m_host, QStringLiteral("OPERADOR"), QStringLiteral("senha"), 100000);
        // The right to issue a copy is PERMITE_IMPRESSAO_2_VIA: 1 for SUPERVISOR, 0 for OPERADOR.
        // Order item 1000 carries layout 20 and language 2, the values the captured job is later
        // compared with.
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, PERMITE_IMPRESSAO_2_VIA) VALUES (1, 'SUPERVISOR', 'S', 1), (2, 'OPERADOR', 'O', 0);
INSERT INTO "TARVO_PCP.MOTIVO_SEGUNDA_VIA" (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (3, 'RASGADA');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ORIGEM) VALUES (100, 1, 'OP', 'P');
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, ID_LAYOUT_EXP, ID_IDIOMA) VALUES (1000, 100, 1, 20, 2);
)"));
        // The SEGUNDA_VIA flag on the box goes with the history row inserted next. Together they
        // make box 5 one that has had exactly one copy, without a reason on its row.
        caixa(5, 1, QVariant(), QStringLiteral("ID_TABELA_PCP = 100, ID_ITEM_TABELA_PCP = 1000, SEGUNDA_VIA = 1"));
        exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.SEGUNDA_VIA" (ID_SEGUNDA_VIA, ID_LOTE_ENTRADA) VALUES (1, 5))"));
    }
    void TearDown() override
    {
        setSegundaViaPalletJobStarter({});
        fl::pallet::unregisterSubScreen(fl::pallet::SubScreen::SegundaVia);
        TelaPalletTest::TearDown();
    }
    // Queues the answer to the password window; nothing is typed until f8() makes that window
    // appear. The handler captures by value because it runs after this helper has returned and its
    // reference parameters may be gone.
    void segundaVia(ModalScript &script, const QString &usuario, const QString &senha)
    {
        script.expect(QStringLiteral("F_VerificaSenha"), [=](QWidget *w) {
            setText(w, QStringLiteral("Usuario"), usuario);
            setText(w, QStringLiteral("Senha"), senha);
            click(w, QStringLiteral("SpeedButton2"));
        });
    }
    // Queues the answer to the label-number dialog and has to be called after segundaVia(), since
    // the password window comes first. The number is typed in manual mode and entered with F9,
    // then the reason is filled in. Reason 3 is the one row seeded in MOTIVO_SEGUNDA_VIA.
    void dialogo(ModalScript &script, const QString &numero)
    {
        script.expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), [=](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Informe o Número da Etiqueta...."));
            EXPECT_FALSE(child(w, QStringLiteral("pnlMotivoEstorno"))->isVisible());
            child<QRadioButton>(w, QStringLiteral("rbManual"))->setChecked(true);
            setText(w, QStringLiteral("Edit1"), numero);
            key(w, QStringLiteral("Edit1"), Qt::Key_F9);
            setText(w, QStringLiteral("Edit3"), QStringLiteral("3"));
            click(w, QStringLiteral("SpeedButton2"));
        });
    }
    // The key is delivered synchronously, so the windows it opens are answered by the script while
    // keyClick() is still running. That is why the script must be complete before this call.
    // Events still posted afterwards are handled before the test checks anything.
    void f8()
    {
        QTest::keyClick(tela.get(), Qt::Key_F8);
        QCoreApplication::processEvents();
    }
    // Filled by the starter set in SetUp. It stays empty in the derived fixture, which removes
    // that starter to run real jobs.
    QList<TEtiqueta> jobs;
};

// Every window that is shown while it watches, by object name.
class JanelasMostradas : public QObject {
public:
    // A filter on the application object sees the events of every object in the main thread, so a
    // window is recorded even if it has been closed again by the time the test looks.
    JanelasMostradas() { qApp->installEventFilter(this); }
    ~JanelasMostradas() override { qApp->removeEventFilter(this); }
    QStringList nomes;

protected:
    // Adds one entry per Show event, so a window shown twice is listed twice, in the order of
    // showing.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The widget test must precede the cast, which is valid only for widgets. isWindow()
        // leaves out child controls, which get Show events of their own.
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            nomes << o->objectName();
        // Returning false lets the event carry on to its target; true would swallow it.
        return false;
    }
};

// The same screen on a plant in a file, so that real label jobs (own connections) print.
class SegundaViaPalletJobTest : public SegundaViaPalletTest {
protected:
    // The path lies in a temporary directory owned by the fixture, so it is valid for the whole
    // test and the plant file is deleted with the fixture.
    QString plantPath() const override { return m_pastaPlanta.filePath(QStringLiteral("plant.db")); }
    void SetUp() override
    {
        // Comes ahead of the base set-up so that it is already in force for the connections opened
        // there.
        hostdb::enableForAllConnections();
        SegundaViaPalletTest::SetUp();
        // Removes the capturing starter that the base set-up has just installed, so it must follow
        // that call. From here on F8 starts real jobs.
        setSegundaViaPalletJobStarter({});
        fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
        // Texts from the jobs are collected instead of shown. Jobs may report from threads of
        // their own, hence the lock here and in mensagensJob().
        fl::labels::instalaExibidorMensagem([this](const QString &texto, int, bool) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mensagensJob << texto;
        });
        // Layout 20 of the box's order item prints the box number.
        exec(QStringLiteral(R"(UPDATE "TARVO_VEN.LAYOUT_EXP" SET NOVO_LAYOUT = 1,
                                 SQL = 'SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL',
                                 LAYOUT_ETIQUETA = '^XA^FO50,50^FD<<NUMERO_CAIXA>>^FS^XZ'
                               WHERE ID_LAYOUT_EXP = 20;
                               UPDATE "TARVO_VEN.PRODUTO" SET IMPRIMIR_ETIQUETA_PRODUCAO = 1)"));
    }
    void TearDown() override
    {
        // Jobs are stopped first because they may still use the message handler, which captures
        // this fixture, and the plant that the base tear-down takes away. Anything but 0 within
        // the time given fails the test.
        EXPECT_EQ(fl::labels::jobs::stopAll(20000), 0);
        fl::labels::instalaExibidorMensagem({});
        SegundaViaPalletTest::TearDown();
    }
    // Returns a copy made under the lock, so the caller can read it while a job is still adding
    // texts.
    QStringList mensagensJob()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mensagensJob;
    }

    QTemporaryDir m_pastaPlanta;
    std::mutex m_mutex;
    QStringList m_mensagensJob;
};

} // namespace

// Runs the whole path with a limit of 2 and one earlier copy. The final "2/3" reads as two rows
// for box 5 and highest reason 3: the seeded row has no reason and MAX skips nulls, so the 3 can
// only come from the new row, as typed in Edit3.
TEST_F(SegundaViaPalletJobTest, BelowTheLimitTheCopyReachesTheTcpPrinterThroughAStationNeverShown)
{
    TcpSink impressora;
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 2);
    abre();
    // The combo box belongs to the screen, so the sink's port can be entered only after abre().
    tela->ComboBox1->setEditText(impressora.port());
    // Starts watching after abre(), so the pallet screen's own Show event is not in the list and
    // two names are expected exactly.
    JanelasMostradas mostradas;
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    // Written out instead of calling dialogo(), because the state of the hidden station can be
    // checked only while this dialog is open. A failed ASSERT in here leaves just the handler, not
    // the test.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), [&](QWidget *w) {
        // While the dialog is up the login and the station exist, hidden, owned by the pallet
        // screen, set for a second copy; the station's stop control is created and idle.
        ASSERT_NE(F_ImpressaoEtiquetasLogin, nullptr);
        ASSERT_NE(F_ImpressaoEtiquetas, nullptr);
        EXPECT_EQ(F_ImpressaoEtiquetas->parent(), tela.get());
        EXPECT_EQ(F_ImpressaoEtiquetasLogin->parent(), tela.get());
        EXPECT_FALSE(F_ImpressaoEtiquetas->isVisible());
        EXPECT_FALSE(F_ImpressaoEtiquetasLogin->isVisible());
        EXPECT_TRUE(F_ImpressaoEtiquetas->segunda_via);
        EXPECT_FALSE(F_ImpressaoEtiquetas->producao);
        ASSERT_NE(F_ImpressaoEtiquetas->F_ControleParadaProducao, nullptr);
        EXPECT_FALSE(F_ImpressaoEtiquetas->F_ControleParadaProducao->detectorOcioso()->ativo());
        QStringList visiveis;
        for (QWidget *j : QApplication::topLevelWidgets())
            if (j->isVisible())
                visiveis << j->objectName();
        // topLevelWidgets() promises no order, so the names are sorted before the comparison.
        visiveis.sort();
        EXPECT_EQ(visiveis, (QStringList{QStringLiteral("F_ImpressaoEtiquetasDetalhe"), QStringLiteral("F_Pallet")}));
        child<QRadioButton>(w, QStringLiteral("rbManual"))->setChecked(true);
        setText(w, QStringLiteral("Edit1"), numeroCaixa(5));
        key(w, QStringLiteral("Edit1"), Qt::Key_F9);
        setText(w, QStringLiteral("Edit3"), QStringLiteral("3"));
        // The picture is taken only when the variable names a directory, and before the click that
        // closes the dialog.
        if (const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR"); !pasta.isEmpty()) {
            EXPECT_TRUE(fl::ui::saveScreenshot(w, QString::fromLocal8Bit(pasta) + QStringLiteral("/pallet-segunda-via.png")));
        }
        click(w, QStringLiteral("SpeedButton2"));
    });
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Only the password window and the dialog were ever shown.
    EXPECT_EQ(mostradas.nomes, (QStringList{QStringLiteral("F_VerificaSenha"), QStringLiteral("F_ImpressaoEtiquetasDetalhe")}));
    // Nothing of the station outlives the action.
    EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
    EXPECT_EQ(F_ImpressaoEtiquetasLogin, nullptr);
    // The search goes through all descendants of the screen, so it would also find a station that
    // the global pointers no longer refer to.
    EXPECT_TRUE(tela->findChildren<TF_ImpressaoEtiquetas *>().isEmpty());
    EXPECT_TRUE(tela->findChildren<TF_ControleParadaProducao *>().isEmpty());

    // An ASSERT, because the next line takes the first label and that needs a list that is not
    // empty.
    ASSERT_TRUE(impressora.waitFor(1));
    EXPECT_TRUE(impressora.labels().first().contains(numeroCaixa(5).toUtf8())) << impressora.labels().first().toStdString();
    // A label at the printer does not mean that the job has ended. Messages and committed rows are
    // read only once no job is running.
    ASSERT_TRUE(espera([] { return fl::labels::jobs::running() == 0; }, 20000));
    EXPECT_TRUE(mensagensJob().isEmpty()) << mensagensJob().join(QLatin1Char('|')).toStdString();
    // SQLite reports autocommit as on only while no transaction is open on the connection.
    EXPECT_TRUE(sqlite3_get_autocommit(m_host)) << "a transaction was left open on the shared connection";
    // What the job committed, read on a connection of its own.
    EXPECT_EQ(scalarNoArquivo(QStringLiteral(R"(SELECT COUNT(*) || '/' || MAX(ID_MOTIVO_SEGUNDA_VIA) FROM "TARVO_PCP.SEGUNDA_VIA" WHERE ID_LOTE_ENTRADA = 5)")),
              QStringLiteral("2/3"));
}

// With a limit of 1 the one earlier copy already fills it. The count of 1 at the end is that
// seeded row, so the refused copy has left nothing in the file.
TEST_F(SegundaViaPalletJobTest, AtTheLimitTheTextIsShownAndNoCopyIsRecorded)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 1);
    abre();
    JanelasMostradas mostradas;
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    dialogo(script, numeroCaixa(5));
    esperaMensagem(script, QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numeroCaixa(5)
                               + QStringLiteral("\" foi atingida. Limite: 1"));
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(fl::labels::jobs::running(), 0);
    EXPECT_EQ(scalarNoArquivo(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.SEGUNDA_VIA")")), QStringLiteral("1"));
    // Checks which windows may appear, not how often or in what order, so the message window is
    // allowed alongside the other two.
    for (const QString &n : mostradas.nomes)
        EXPECT_TRUE(n == QLatin1String("F_VerificaSenha") || n == QLatin1String("F_ImpressaoEtiquetasDetalhe")
                    || n == QLatin1String("F_ImpressaoEtiquetasMensagem"))
            << n.toStdString();
    EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
}

// Follows the values into the captured job: the key 5 comes from the box, layout 20 and language 2
// from order item 1000, and reason 3 from the dialog.
TEST_F(SegundaViaPalletTest, BelowTheLimitF8PrintsTheCopyToThePortOfTheScreen)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 2);
    abre();
    ASSERT_TRUE(tela->B_SegundaVia->isEnabled());
    tela->ComboBox1->setEditText(QStringLiteral("LPT2"));
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    dialogo(script, numeroCaixa(5));
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Exactly one job must have been captured, and the checks below index jobs[0], so the test
    // stops here otherwise.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].numeroCaixa, numeroCaixa(5));
    EXPECT_EQ(jobs[0].idLoteEntrada.toLongLong(), 5);
    EXPECT_EQ(jobs[0].idMotivoSegundaVia.toInt(), 3);
    EXPECT_EQ(jobs[0].idLayoutImpressao, 20);
    EXPECT_EQ(jobs[0].idIdioma.toInt(), 2);
    // Compared with the text the combo box holds now, not with the literal, so the job must carry
    // what the screen shows.
    EXPECT_EQ(jobs[0].portaImpressora, tela->ComboBox1->currentText().trimmed());
    EXPECT_TRUE(jobs[0].seta2ViaImpressa);
    // No station or login window was ever shown.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName().startsWith(QStringLiteral("F_ImpressaoEtiquetas")) &&
                     w->objectName() != QStringLiteral("F_ImpressaoEtiquetasMensagem"))
            << w->objectName().toStdString();
}

// One earlier copy against a limit of 1 must end in the message, with the starter never called.
TEST_F(SegundaViaPalletTest, AtTheLimitF8ShowsTheLimitAndStartsNoJob)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 1);
    abre();
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    dialogo(script, numeroCaixa(5));
    esperaMensagem(script, QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numeroCaixa(5)
                               + QStringLiteral("\" foi atingida. Limite: 1"));
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(jobs.isEmpty());
}

// The limit of 5 is far above the single earlier copy, so it cannot be what stops the printing.
// The first attempt leaves the password window by SpeedButton1; the second logs in with a correct
// password but a user whose right is 0.
TEST_F(SegundaViaPalletTest, WithoutTheRightOrTheLoginNothingIsPrinted)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 5);
    abre();
    {
        // The inner scope ends this script before the second one is set up for the next F8. With
        // only the password window expected, the action has to stop there.
        ModalScript script;
        script.expect(QStringLiteral("F_VerificaSenha"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
        f8();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    ModalScript script;
    segundaVia(script, QStringLiteral("OPERADOR"), QStringLiteral("senha"));
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta!\n"
                                                                    "Verifique as permissões no cadastro de funcionário!"));
        click(w, QStringLiteral("SpeedButton1"));
    });
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Covers both attempts, since the list is not cleared between them.
    EXPECT_TRUE(jobs.isEmpty());
}

// Box 6 hangs on order item 1001, which is inserted without a layout, and it has no earlier copy.
// With a limit of 5, the absent layout is the one thing left to refuse the job.
TEST_F(SegundaViaPalletTest, ABoxWithoutALayoutIsNotPrintedAndTheProductIsNamed)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 5);
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (1001, 100, 1))"));
    caixa(6, 1, QVariant(), QStringLiteral("ID_TABELA_PCP = 100, ID_ITEM_TABELA_PCP = 1001"));
    abre();
    // Filled by the dialog's handler and read by the message's handler, so both capture by
    // reference and the dialog must be expected first.
    QString produto;
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    script.expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), [&](QWidget *w) {
        child<QRadioButton>(w, QStringLiteral("rbManual"))->setChecked(true);
        setText(w, QStringLiteral("Edit1"), numeroCaixa(6));
        key(w, QStringLiteral("Edit1"), Qt::Key_F9);
        setText(w, QStringLiteral("Edit3"), QStringLiteral("3"));
        // Read after F9 has entered the number and before the click that closes the dialog.
        produto = text(w, QStringLiteral("Label4"));
        click(w, QStringLiteral("SpeedButton2"));
    });
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("Atenção Layout de Impressão de Etiquetas não Informado no Produto ") + produto);
        click(w, QStringLiteral("SpeedButton1"));
    });
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // If Label4 had been empty, the message check would have passed on the fixed text alone,
    // without naming a product.
    EXPECT_FALSE(produto.isEmpty());
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
}
