// The station screen's confirmation, pre-label and balance routines, headless: what the operator
// is told when a box is refused, and that a refused box leaves weighing ready for the next one.

#include "EstacaoPlant.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "station/U_ControleParadaProducao.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/rules/ControleParada.h"
#include "tools/scale/BalancaVirtual.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace fl::ui::testing;

namespace {

// Drives the station screen through its login, with a virtual scale attached, and checks what the
// operator is told when an operation is refused and what state the screen is left in. `naEstacao`
// prepares the login and queues the work to do inside the station; the test then queues one step
// for each expected message. Nothing runs until `login->B_OkClick()`, and the steps must be queued
// in the order the windows appear. Results are copied to the test's local variables, because the
// station has closed by the time they are checked.
class EmissaoTela : public EstacaoPlantTest {
protected:
    void SetUp() override
    {
        EstacaoPlantTest::SetUp();
        balanca.setTaxa(0);
        portaBalanca(balanca.abrePty());
        // With a limit of 2 days, a print date three days ahead falls just outside the window that
        // the first test expects.
        exec(QStringLiteral("UPDATE \"TARVO_PCP.PARAMETROS\" SET DIAS_LIMITE_PRODUCAO = 2 WHERE CODIGO_EMPRESA = 1"));
    }
    void TearDown() override
    {
        login.reset();
        EstacaoPlantTest::TearDown();
    }

    // Opens the station from its login and runs `passos` inside it, then closes it.
    void naEstacao(ModalScript &script, const std::function<void(TF_ImpressaoEtiquetas &)> &passos)
    {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->show();
        QCoreApplication::processEvents();
        login->Edit2->setText(senha());
        // Only queued at this point. `passos` is captured by value so the script keeps its own
        // copy after this method returns.
        script.expect(QStringLiteral("F_ImpressaoEtiquetas"), [passos](QWidget *w) {
            auto *e = qobject_cast<TF_ImpressaoEtiquetas *>(w);
            ASSERT_NE(e, nullptr);
            // An ASSERT that fails inside `passos` leaves only `passos`, so `B_Sair` is still
            // clicked and the station closes.
            passos(*e);
            click(w, QStringLiteral("B_Sair"));
        });
    }

    fl::scale::BalancaVirtual balanca{fl::scale::Modo::Continuo};
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
};

// Builds a script step that compares the message text and presses OK. The comparison is an EXPECT,
// so a wrong text still gets its window closed and the run goes on.
ModalScript::Action mensagemPadrao(const QString &texto)
{
    return [texto](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("lblMsg")), texto);
        click(w, QStringLiteral("btnOk"));
    };
}

} // namespace

TEST_F(EmissaoTela, RefusedBoxesAreExplainedAndWeighingResumes)
{
    const QDate hoje = QDate::currentDate();
    const QString janela = QStringLiteral("Data de Impressão não permitida! \nSão válidas apenas datas entre ")
        + hoje.addDays(-2).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" e ")
        + hoje.addDays(2).toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral(" conforme limite de 2 dias configurado nos parametros de produção, aba Pesagem Desossa!");
    ModalScript script;
    // Each flag starts at the opposite of its expected value, so a step that never runs fails the
    // test.
    bool pesagemAposRecusa = false;
    bool confirmaAposData = true;
    bool ordemLimpa = false;
    naEstacao(script, [&](TF_ImpressaoEtiquetas &e) {
        e.Edit2->setText(QStringLiteral("1001"));
        // `click()` does nothing on a disabled button, so it is enabled by hand.
        e.BitBtn3->setEnabled(true);
        e.vIdTabelaPcP = 0;
        e.pesagemAtiva = false;
        e.BitBtn3->click(); // no order
        pesagemAposRecusa = e.pesagemAtiva && e.vContinuar;

        e.vIdTabelaPcP = 10;
        // Enabled again so that this click counts whatever state the first refusal left the button
        // in.
        e.BitBtn3->setEnabled(true);
        e.AdrockDateTimeEdit1->setDate(hoje.addDays(3));
        e.BitBtn3->click(); // outside the print-date window
        confirmaAposData = e.BitBtn3->isEnabled();

        e.edtEtiqueta->setText(QStringLiteral("OP0000009991001"));
        // The exit handler is called directly, without a focus change. The third queued message
        // answers it, and the field must be empty afterwards.
        fl::ui::guard(&e, [&e] { e.edtEtiquetaExit(); });
        ordemLimpa = e.edtEtiqueta->text().isEmpty();

        e.pesagemAtiva = false;
        e.btnLerPreEtiquetaClick();
        e.B_SaldoProducaoClick(); // no product details: nothing to show
        EXPECT_EQ(e.F_ImpressaoEtiquetaSaldoProducao, nullptr);
    });
    // The four messages follow the order of the calls in the lambda above. The balance click has
    // no step, because it must show nothing.
    script.expect(QStringLiteral("F_MensagemPadrao"),
                  mensagemPadrao(QStringLiteral("Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo controle de Produção")))
        .expect(QStringLiteral("MessageBox"),
                [&](QWidget *w) {
                    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(fl::ui::kWarningCaption));
                    EXPECT_EQ(fl::ui::messageText(w), janela);
                    click(w, QStringLiteral("OK"));
                })
        .expect(QStringLiteral("F_MensagemPadrao"), mensagemPadrao(QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagemPadrao(QStringLiteral("Atenção! Pesagem não esta ativa!")));
    login->B_OkClick();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(pesagemAposRecusa);
    EXPECT_FALSE(confirmaAposData);
    EXPECT_TRUE(ordemLimpa);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\"")).toInt(), 0);
}

TEST_F(EmissaoTela, AConfirmationIsActivityForTheStopControlEvenWhenRefused)
{
    exec(QStringLiteral("UPDATE \"TARVO_PCP.PARAMETROS\" SET UTILIZA_CONTROLE_PARADAS = 1, TEMPO_OCIOSO_CTRL_PARADAS = 5"));
    ModalScript script;
    // -1 marks a reading that was never taken, for example when an ASSERT leaves the lambda early.
    int antes = -1, depois = -1;
    naEstacao(script, [&](TF_ImpressaoEtiquetas &e) {
        ASSERT_NE(e.F_ControleParadaProducao, nullptr);
        fl::station::DetectorOcioso *detector = e.F_ControleParadaProducao->detectorOcioso();
        ASSERT_TRUE(detector->ativo());
        // Drains events left over from opening the screen, so they are not counted between the two
        // readings.
        QCoreApplication::processEvents();
        antes = detector->atividades();
        e.Edit2->setText(QStringLiteral("1001"));
        e.BitBtn3->setEnabled(true);
        e.vIdTabelaPcP = 0;
        e.BitBtn3->click(); // refused: no order
        QCoreApplication::processEvents();
        depois = detector->atividades();
    });
    script.expect(QStringLiteral("F_MensagemPadrao"),
                  mensagemPadrao(QStringLiteral("Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo controle de Produção")));
    login->B_OkClick();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_GE(antes, 0);
    // Exactly one more: a reading of 3 before the click must be 4 after it, even though a message
    // was also answered in between.
    EXPECT_EQ(depois, antes + 1);
}
