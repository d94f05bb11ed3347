// The station's login: refusals, rights and what it hands the station.
#include "EstacaoPlant.h"

#include "platform/ui/Messages.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "tools/scale/BalancaVirtual.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace fl::ui::testing;
using fl::ui::messageText;

namespace {

// Drives the station's login form against the plant database with a simulated scale attached, and
// checks both the form's fields and what was written to the tables. The tests change rows where
// needed, open the form with abre() and, where a login is tried, type a password and call
// B_OkClick(). That call blocks while a message or the station window is open, so the ModalScript
// that answers it has to be filled beforehand. The refused logins leave the form visible, while
// the accepted one ends with it hidden and the station gone.
class LoginTest : public EstacaoPlantTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the name returned by abrePty() is then handed to
        // portaBalanca() before a test creates the form.
        EstacaoPlantTest::SetUp();
        balanca.setTaxa(0);
        portaBalanca(balanca.abrePty());
    }

    // Replaces an earlier form if there is one. The event loop is run once so that work queued by
    // show() is done before a test reads the combo boxes. The reference is valid until the next
    // abre() or TearDown().
    TF_ImpressaoEtiquetasLogin &abre()
    {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->show();
        QCoreApplication::processEvents();
        return *login;
    }

    void digitaSenha(const QString &s)
    {
        login->Edit2->setText(s);
    }

    // Reads the table instead of the form, so a port merely typed into ComboBox1 can be told from
    // one that was saved.
    QString portaGravada()
    {
        return scalar(QStringLiteral(R"(SELECT PORTA_IMPRESSORA_1 FROM "TARVO_PCP.PARAMETRO_BALANCA" WHERE ID_PARAMETRO_BALANCA = 1)"))
            .toString();
    }

    void TearDown() override
    {
        // Without this the form would live until the fixture's members are destroyed, which is
        // after the base TearDown() has run.
        login.reset();
        EstacaoPlantTest::TearDown();
    }

    // Declared before login, so it is destroyed after the form.
    fl::scale::BalancaVirtual balanca{fl::scale::Modo::Continuo};
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
};

TEST_F(LoginTest, ShowListsTheUsersLinesAndLoadsTheWorkstation)
{
    abre();
    EXPECT_EQ(login->Edit1->text(), QStringLiteral("TARVO"));
    EXPECT_TRUE(login->Edit1->isReadOnly());
    // Only deboning is allowed to this employee: the offal line is not listed.
    ASSERT_EQ(login->DBLookupComboBox2->count(), 1);
    EXPECT_EQ(login->DBLookupComboBox2->currentText(), QStringLiteral("DESOSSA - LINHA 1"));
    EXPECT_EQ(login->v_origem, QStringLiteral("D"));
    EXPECT_EQ(login->ComboBox1->currentText(), QStringLiteral("LPT1"));
    EXPECT_FALSE(login->cmbProcessos->isVisible()); // the line has no production steps
    EXPECT_EQ(login->parametroPeriferico.id_parametro_balanca.toInt(), 1);
}

TEST_F(LoginTest, WrongPasswordIsRefusedAndSavesNothing)
{
    abre();
    // Differs from the stored LPT1, so a port saved too early would show in the last check.
    login->ComboBox1->setEditText(QStringLiteral("COM3"));
    digitaSenha(QStringLiteral("errada"));
    ModalScript script;
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(messageText(w), QStringLiteral("Senha e usuário não combinam !"));
        click(w, QStringLiteral("OK"));
    });
    login->B_OkClick();
    // The checks in the lambda run only if the box appears; this one fails when it never did.
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(login->conectou);
    EXPECT_TRUE(login->current_user.isEmpty());
    EXPECT_TRUE(login->Edit2->text().isEmpty()) << "the typed password is not kept";
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(portaGravada(), QStringLiteral("LPT1")) << "the printer port is saved only after the password was accepted";
}

TEST_F(LoginTest, UserWithoutPrintRightsSeesNoLineAndIsRefused)
{
    // There is no WHERE, so the right is taken from all employees and the one line listed in the
    // first test disappears.
    exec(QStringLiteral(R"(UPDATE "TARVO_RH.FUNCIONARIO" SET IMPRIMIR_ETIQUETA_DESOSSA = 0)"));
    abre();
    EXPECT_EQ(login->DBLookupComboBox2->count(), 0);
    digitaSenha(senha());
    ModalScript script;
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(messageText(w), QStringLiteral("O Usuário sem permissão para esta operação ! "));
        click(w, QStringLiteral("OK"));
    });
    login->B_OkClick();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->estacao(), nullptr);
}

TEST_F(LoginTest, LineWithoutRunningOrderCannotBeOpened)
{
    // Half a day after its start, each history row gets an end, so none is left open as a running
    // order.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" SET DATA_FIM = DATA_INICIO + 0.5)"));
    abre();
    digitaSenha(senha());
    ModalScript script;
    script.expect(QStringLiteral("F_MensagemPadrao"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("lblMsg")),
                  QStringLiteral("Não é possível iniciar a pesagem! \nNão existe Ordem de Produção ativa  para a linha 1 - DESOSSA - LINHA 1 !"));
        click(w, QStringLiteral("btnOk"));
    });
    login->B_OkClick();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->estacao(), nullptr);
}

TEST_F(LoginTest, GoodPasswordOpensTheStationAndClosingItClosesTheLogin)
{
    abre();
    login->ComboBox1->setEditText(QStringLiteral("COM3"));
    digitaSenha(senha());
    ModalScript script;
    script.expect(QStringLiteral("F_ImpressaoEtiquetas"), [this](QWidget *w) {
        auto *e = qobject_cast<TF_ImpressaoEtiquetas *>(w);
        // A failed ASSERT here leaves just the lambda; the checks after B_OkClick() would still
        // run.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->login(), login.get());
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Saída da Produção"));
        EXPECT_EQ(e->Label15->text(), QStringLiteral("Desossa"));
        EXPECT_EQ(e->Origem, QStringLiteral("P"));
        EXPECT_EQ(e->Label14->text(), QStringLiteral("TARVO"));
        EXPECT_EQ(e->Operacao, QStringLiteral("PR"));
        EXPECT_EQ(e->DBLookupComboBox2->currentText(), QStringLiteral("DESOSSA - LINHA 1"));
        EXPECT_EQ(e->cmbBalanca->currentText(), QStringLiteral("BALANCA DA LINHA"));
        EXPECT_TRUE(e->B_Producao->isEnabled());
        // Reversal right 'U': only the reversal of the last label, and only once weighing is ready.
        EXPECT_FALSE(e->B_Estorno->isEnabled());
        EXPECT_FALSE(e->Edit2->isEnabled());
        e->Habilita_Desabilita_Botoes(true);
        EXPECT_FALSE(e->B_Estorno->isEnabled());
        EXPECT_TRUE(e->b_EstornaUltimaEtiqueta->isEnabled());
        EXPECT_TRUE(e->Edit2->isEnabled());
        click(w, QStringLiteral("B_Sair"));
    });
    login->B_OkClick();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(login->conectou);
    EXPECT_EQ(login->current_user, QStringLiteral("TARVO"));
    EXPECT_GT(login->codigo_user, 0);
    EXPECT_EQ(portaGravada(), QStringLiteral("COM3"));
    EXPECT_FALSE(login->isVisible());
    // Both the login's pointer and the global one must be null, or later code could reach a
    // station that is already destroyed.
    EXPECT_EQ(login->estacao(), nullptr);
    EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
}

} // namespace
