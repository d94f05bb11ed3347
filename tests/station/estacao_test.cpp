// The station screen: creation only (second copies), start-up checks, rights, dates and keys.
#include "EstacaoPlant.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "station/EstacaoInvisivel.h"
#include "station/U_ControleParadaProducao.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "tools/scale/BalancaVirtual.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QSpinBox>
#include <QToolButton>

using namespace fl::ui::testing;
using fl::ui::messageText;

namespace {

// Builds the station directly, without going through the login's OK, and checks its creation,
// start-up warnings, button rights, dates and function keys. `abre()` prepares a login, creates
// the station on top of it and shows it without blocking, so the test body can work on `estacao`
// afterwards. Messages expected at start-up must be queued in a ModalScript before `abre()` is
// called. The station holds a pointer to the login, so it is released first wherever both are
// reset. One test uses an `EstacaoInvisivel` instead, which creates the pair without showing it.
class EstacaoTest : public EstacaoPlantTest {
protected:
    void SetUp() override
    {
        EstacaoPlantTest::SetUp();
        balanca.setTaxa(0);
        portaBalanca(balanca.abrePty());
    }
    void TearDown() override
    {
        // The station was built with `login.get()`, so it must go while the login still exists.
        estacao.reset();
        login.reset();
        EstacaoPlantTest::TearDown();
    }

    TF_ImpressaoEtiquetas &abre()
    {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        // The login's show handler is called directly; `abre()` does not show the login window
        // itself.
        login->FormShow();
        estacao = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, login.get());
        estacao->show();
        // Delivers pending events, so work waiting in the event loop is done before a test reads
        // the screen.
        QCoreApplication::processEvents();
        return *estacao;
    }

    fl::scale::BalancaVirtual balanca{fl::scale::Modo::Continuo};
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    // Inside this class the name hides the `estacao()` function that EstacaoEstornoTest calls for
    // the workstation name. Being declared after `login`, it is also destroyed before it.
    std::unique_ptr<TF_ImpressaoEtiquetas> estacao;
};

TEST_F(EstacaoTest, CreationOnlyGivesDatasetsAndFieldsWithoutShowingAnything)
{
    // Stops are on for the company: still nothing may be recorded by a station never shown.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET UTILIZA_CONTROLE_PARADAS = 1, TEMPO_OCIOSO_CTRL_PARADAS = 5)"));
    QWidget pallet; // the borrower, owner of the message window
    F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(&pallet);
    // A QPointer turns null when its object is deleted, which lets the test see whether the window
    // outlived the station.
    QPointer<TF_ImpressaoEtiquetasMensagem> mensagem = F_ImpressaoEtiquetasMensagem;
    {
        // The inner block sets the lifetime: the borrowed login and station are destroyed at its
        // closing brace, and the checks after it look at what remains.
        fl::station::EstacaoInvisivel emprestada(&pallet);
        TF_ImpressaoEtiquetasLogin *l = emprestada.login();
        TF_ImpressaoEtiquetas *e = emprestada.estacao();
        ASSERT_TRUE(l && e);
        EXPECT_FALSE(l->isVisible());
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(e->login(), l);
        EXPECT_EQ(F_ImpressaoEtiquetas, e);
        // Only creation ran: no line listed, nothing loaded.
        EXPECT_FALSE(l->Q_Linha.active());
        EXPECT_TRUE(e->layout_padrao);
        EXPECT_FALSE(e->segunda_via);
        EXPECT_EQ(e->Operacao, QStringLiteral("PR"));
        // The borrower fills the line itself and uses the station's datasets.
        l->Q_Linha.setSql(QStringLiteral("SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA FROM TARVO_PCP.LINHA_PRODUCAO L "
                                         "WHERE L.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"));
        l->Q_Linha.param(QStringLiteral("ID_LINHA_PRODUCAO")).setInteger(1);
        // The line must be open before `abreParametros`, which gets the company code from its
        // current row.
        l->Q_Linha.open();
        e->abreParametros(l->linha(QStringLiteral("CODIGO_EMPRESA")));
        EXPECT_EQ(fl::station::DadosImpressaoEtiquetas::valor(e->Q_Parametros, QStringLiteral("PRODUCAO")).toInt(), 31);
        // The stop control is created with the station but stays passive (no idle detector, no
        // clock): an idle period passing records nothing.
        TF_ControleParadaProducao *parada = e->F_ControleParadaProducao;
        ASSERT_NE(parada, nullptr);
        EXPECT_EQ(parada->parent(), e);
        EXPECT_FALSE(parada->isVisible());
        EXPECT_FALSE(parada->detectorOcioso()->ativo());
        EXPECT_FALSE(parada->cronoTimer->isActive());
        // Forces the idle period to end at once instead of waiting for it. Stops are switched on
        // for the company, so the count of 0 below comes from the passive state of the control.
        parada->detectorOcioso()->expira();
        EXPECT_FALSE(parada->isVisible());
        EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")")).toInt(), 0);
    }
    // Both global pointers must be cleared with the borrowed pair, or later code could reach
    // destroyed windows.
    EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
    EXPECT_EQ(F_ImpressaoEtiquetasLogin, nullptr);
    EXPECT_FALSE(mensagem.isNull()) << "the borrower's message window survives the station";
    // The window is a child of `pallet` and would be deleted with it, leaving the global pointer
    // dangling. Deleting it first is allowed, since a Qt child removes itself from its parent, and
    // the global can then be cleared.
    delete mensagem.data();
    F_ImpressaoEtiquetasMensagem = nullptr;
}

TEST_F(EstacaoTest, StartUpChecks)
{
    // No scale for the workstation: warned once, F1 disabled.
    exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.PARAMETRO_BALANCA_ITEM")"));
    ModalScript script;
    // A single step is queued, so one warning is what the start-up has to produce.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(messageText(w), QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        click(w, QStringLiteral("OK"));
    });
    abre();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(estacao->B_Producao->isEnabled());
    // Second copies stay available without a scale; only production is closed.
    EXPECT_TRUE(estacao->B_SegundaVia->isEnabled());
}

TEST_F(EstacaoTest, MissingMovementTypeLeavesOnlySair)
{
    // Covers both ways of lacking the movement type: a parameter row with a null value, and no row
    // at all. The second statement runs on the data the first one left.
    for (const char *semTipo : {R"(UPDATE "TARVO_PCP.PARAMETROS" SET PRODUCAO = NULL)", R"(DELETE FROM "TARVO_PCP.PARAMETROS")"}) {
        SCOPED_TRACE(semTipo);
        // The previous case's station and login are released before the data changes, so the next
        // `abre()` reads the new parameters from the start.
        estacao.reset();
        login.reset();
        exec(QString::fromLatin1(semTipo));
        ModalScript script;
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("Panel1")), QStringLiteral("É necessário informar os Tipos de Movimento no Cadastro de "
                                                                       "Parâmetros de Produção! Complete os dados para dar início à Pesagem"));
            click(w, QStringLiteral("SpeedButton1"));
        });
        abre();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_TRUE(estacao->B_Sair->isEnabled());
        EXPECT_FALSE(estacao->B_Producao->isEnabled());
        EXPECT_FALSE(estacao->BitBtn3->isEnabled());
        EXPECT_FALSE(estacao->B_SegundaVia->isEnabled());
    }
}

TEST_F(EstacaoTest, ReversalButtonsFollowTheUsersRight)
{
    // Expected buttons for each right: T gives both reversals, U only that of the last label, and
    // a missing row or another letter gives neither.
    struct Caso {
        const char *direito; // nullptr: no row
        bool estorno;
        bool ultima;
    };
    for (const Caso c : {Caso{"T", true, true}, Caso{"U", false, true}, Caso{nullptr, false, false}, Caso{"X", false, false}}) {
        SCOPED_TRACE(c.direito ? c.direito : "no row");
        estacao.reset();
        login.reset();
        // Clears the row of the previous case, which also serves as the set-up of the case without
        // a row.
        exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.PARAMETRO_USUARIO_ESTORNO")"));
        if (c.direito)
            exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PARAMETRO_USUARIO_ESTORNO" VALUES (1, 'TARVO', '%1', 'A'))").arg(QLatin1String(c.direito)));
        abre();
        // The rights must be loaded before the buttons are enabled, since the station takes its
        // reversal buttons from them.
        login->abreDireitosEstorno(); // what OK does before the station opens
        estacao->Habilita_Desabilita_Botoes(true);
        EXPECT_EQ(estacao->B_Estorno->isEnabled(), c.estorno);
        EXPECT_EQ(estacao->b_EstornaUltimaEtiqueta->isEnabled(), c.ultima);
        // Disabling applies whatever the right is, so both buttons must be off even for T.
        estacao->Habilita_Desabilita_Botoes(false);
        EXPECT_FALSE(estacao->B_Estorno->isEnabled());
        EXPECT_FALSE(estacao->b_EstornaUltimaEtiqueta->isEnabled());
    }
}

TEST_F(EstacaoTest, ProductionDayStartsAtTheCompanysHour)
{
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET HORA_INICIO_DIA = '06:00')"));
    abre();
    const QDate hoje = QDate::currentDate();
    struct Caso {
        QTime hora;
        QDate esperado;
    };
    // The boundary is inclusive: at 05:59 the production day is still yesterday, and at 06:00 it
    // is already today.
    for (const Caso c : {Caso{QTime(5, 59), hoje.addDays(-1)}, Caso{QTime(6, 0), hoje}, Caso{QTime(23, 0), hoje}}) {
        // The server clock is fixed at each hour on today's date, so the result does not depend on
        // when the test runs.
        fl::db::ServerClock::setFixed(QDateTime(hoje, c.hora));
        estacao->AtualizaDataProducao();
        EXPECT_EQ(estacao->data_producao.date(), c.esperado) << c.hora.toString().toStdString();
        EXPECT_EQ(estacao->p_data.date(), c.esperado) << "the print date follows when not fixed";
    }
}

TEST_F(EstacaoTest, APrintDateAfterTodayIsRefusedAndReset)
{
    abre();
    const QDate hoje = fl::db::ServerClock::now().date();
    // Set by hand so that the change of date below has something to switch off.
    estacao->pesagemAtiva = true;
    estacao->AdrockDateTimeEdit1->setDate(hoje.addDays(1));
    EXPECT_FALSE(estacao->pesagemAtiva) << "changing the date stops weighing";
    ModalScript script;
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(messageText(w), QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
        click(w, QStringLiteral("OK"));
    });
    // `guard` returns false when the handler refuses. The message has to be queued before this
    // call, because it is shown during it.
    EXPECT_FALSE(fl::ui::guard(estacao.get(), [this] { estacao->AdrockDateTimeEdit1Exit(); }));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The refusal puts today's date back and turns weighing on again, so the operator can go on
    // without further steps.
    EXPECT_EQ(estacao->AdrockDateTimeEdit1->date(), hoje);
    EXPECT_TRUE(estacao->pesagemAtiva);
}

TEST_F(EstacaoTest, FunctionKeys)
{
    abre();
    QApplication::setActiveWindow(estacao.get());
    estacao->Habilita_Desabilita_Botoes(true);
    // The focus starts away from the product field, so the effect of F2 can be seen.
    estacao->B_Producao->setFocus();
    QTest::keyClick(estacao->B_Producao, Qt::Key_F2);
    EXPECT_EQ(estacao->focusWidget(), static_cast<QWidget *>(estacao->Edit2));
    {
        // F3 goes to the pieces, which refuse to be entered while no product is identified and
        // hand the focus back to the product.
        ModalScript script;
        script.expect(QStringLiteral("F_MensagemPadrao"), [](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("lblMsg")),
                      QStringLiteral("Operação não permitida!\nInforme o produto que será produzido."));
            // Closed without pressing a button, which must also let the station give the focus
            // back.
            w->close();
        });
        QTest::keyClick(estacao->Edit2, Qt::Key_F3);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    // The key is still remembered after the refusal and the return of the focus.
    EXPECT_EQ(estacao->teclaPressionada, Qt::Key_F3);
    EXPECT_EQ(estacao->focusWidget(), static_cast<QWidget *>(estacao->Edit2));
    // Alt+F6 only with an industrial container: the tare button is disabled here, the focus stays.
    estacao->B_Tara->setEnabled(false);
    QTest::keyClick(estacao->Edit2, Qt::Key_F6, Qt::AltModifier);
    EXPECT_EQ(estacao->focusWidget(), static_cast<QWidget *>(estacao->Edit2));
}

} // namespace
