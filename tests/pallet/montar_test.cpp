// The mounting dialog driven headless on the plant database.
#include "TelaPallet.h"

#include "common/routines/NomeTerminal.h"
#include "hostdb/Users.h"
#include "pallet/U_PalletMontar.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include "platform/ui/DataGrid.h"
#include <gtest/gtest.h>

using namespace fl::ui::testing;

namespace {

// Runs the mounting dialog under a modal script and checks what reaches the pallet table. Most
// tests go through montar(), which queues a step that fills fields and clicks while the dialog is
// open, then returns the dialog's result. A window that an action opens needs its step queued
// before that action, because the call that opens it returns only after the window has been
// answered. The script is shared by all showings in a test, so the check that it finished reveals
// expected windows that never appeared.
class MontarTest : public TelaPalletTest {
protected:
    // Shows the dialog modally; `passos` runs inside it.
    int montar(const std::function<void(TF_PalletMontar &)> &passos)
    {
        // Each showing gets a new dialog. The latest one stays owned by the fixture, so a test can
        // still read fields such as id_pallet after the modal loop has ended.
        dialogo = std::make_unique<TF_PalletMontar>();
        script.expect(QStringLiteral("F_PalletMontar"), [&](QWidget *w) {
            QApplication::setActiveWindow(w);
            passos(*dialogo);
            // Steps that leave the dialog open are ended with the cancel button, otherwise
            // runModal would keep waiting. Steps that confirmed successfully have already hidden
            // it.
            if (w->isVisible())
                click(w, QStringLiteral("SpeedButton1"));
        });
        return fl::ui::runModal(dialogo.get());
    }
    // Moves the focus from one field to another, as Tab does.
    static void sai(QWidget *de, QWidget *para)
    {
        // Qt sends focus events only within the active window; without this, setFocus would merely
        // remember the widget and no exit handling would run.
        QApplication::setActiveWindow(de->window());
        de->setFocus(Qt::TabFocusReason);
        // Lets the first field really receive the focus before it is taken away, so that leaving
        // it counts as an exit.
        QCoreApplication::processEvents();
        para->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    qint64 pallets() { return scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.PALLET")")).toLongLong(); }

    ModalScript script;
    std::unique_ptr<TF_PalletMontar> dialogo;
};

void ok(QWidget *w)
{
    click(w, QStringLiteral("OK"));
}

} // namespace

TEST_F(MontarTest, AProductPalletWithChamberTaresAndDisassemblyIsInserted)
{
    // This makes the automatic disassembly box start ticked; the test of the company's rule leaves
    // the parameter alone and finds the box clear.
    parametro(QStringLiteral("DESMONTAR_PALLET_LER_ETQ_EXP"), 1);
    const int r = montar([](TF_PalletMontar &d) {
        EXPECT_EQ(d.nedtIdPallet->text(), QStringLiteral("1"));
        EXPECT_TRUE(d.rbProduto->isChecked());
        EXPECT_TRUE(d.cbDesmontaAut->isChecked());
        EXPECT_FALSE(d.nedtCliente->isEnabled());
        EXPECT_FALSE(d.edtDestino->isEnabled());
        // Operators type codes while the table keeps internal keys: product 1002 is stored as 2
        // and chamber 101 as 7.
        d.nedtProduto->setText(QStringLiteral("1002"));
        d.nedtCamara->setText(QStringLiteral("101"));
        // Both tares are exact in binary, so their text form can be compared without rounding;
        // 0.125 also shows that three decimals survive.
        d.nedtTaraPallet->setValue(22.5);
        d.nedtTaraCantoneira->setValue(0.125);
        d.SpeedButton2->click();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(dialogo->id_pallet, 1);
    // Joining the columns checks the row in one comparison. A null in any of them turns the whole
    // result null, so a column left unfilled fails the test too.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT SEQUENCIAL_PRODUTO || '|' || ID_CAMARA || '|' || DESMONTAR_AUTOMATICO || '|' || TIPO
                                          || '|' || TARA_PALLET || '|' || TARA_CANTONEIRA || '|' || ORIGEM || '|' || SITUACAO
                                          || '|' || NOME_TERMINAL FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = 1)"))
                  .toString(),
              QStringLiteral("2|7|1|N|22.5|0.125|E|I|") + NomeTerminal());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, AnUnknownProductIsRefusedAndACancelledMountingLeavesAGap)
{
    montar([this](TF_PalletMontar &d) {
        d.nedtProduto->setText(QStringLiteral("4711"));
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("É necessário informar o Produto!"));
            ok(w);
        });
        d.SpeedButton2->click();
        // A refusal keeps the dialog open with the focus on the missing field; montar() then
        // cancels it.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.nedtProduto);
    });
    EXPECT_EQ(pallets(), 0);
    // The number is drawn from the sequence when the dialog opens and is not given back: the
    // cancelled showing used 1 without inserting a row, so this one shows 2.
    montar([](TF_PalletMontar &d) { EXPECT_EQ(d.nedtIdPallet->text(), QStringLiteral("2")); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, AMixedPalletNeedsAnAuthorisedUserOncePerShowing)
{
    // Switches the password question on; the contract test leaves it unset and picks "Misto"
    // without being asked.
    parametro(QStringLiteral("UTILIZA_PERMISSAO_PALLET_MISTO"), 1);
    hostdb::setUserPassword(m_host, QStringLiteral("SUPERVISOR"), QStringLiteral("chefe#1"));
    hostdb::setUserPassword(m_host, QStringLiteral("OPERADOR"), QStringLiteral("linha#2"));
    // Both users have valid passwords and differ in the permission column, so the refusal of
    // OPERADOR can come only from that permission.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, PERMITE_MONTAR_PALLET_MISTO)
                           VALUES (1, 'SUPERVISOR', 'SUPERVISOR', 1), (2, 'OPERADOR', 'OPERADOR', 0))"));
    // Queues the answer to one password prompt. The strings are captured by value because the step
    // runs after this call has returned, when the temporaries passed in are gone.
    auto senha = [this](const QString &usuario, const QString &s) {
        script.expect(QStringLiteral("F_VerificaSenha"), [usuario, s](QWidget *w) {
            setText(w, QStringLiteral("Usuario"), usuario);
            setText(w, QStringLiteral("Senha"), s);
            click(w, QStringLiteral("SpeedButton2"));
        });
    };
    montar([&](TF_PalletMontar &d) {
        // Cancelled confirmation: back to "Produto".
        script.expect(QStringLiteral("F_VerificaSenha"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
        d.rbMisto->click();
        EXPECT_TRUE(d.rbProduto->isChecked());
        // A user without the permission: the message, back to "Produto".
        senha(QStringLiteral("OPERADOR"), QStringLiteral("linha#2"));
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Usuário sem permissão para montar Pallet Misto!"));
            ok(w);
        });
        d.rbMisto->click();
        EXPECT_TRUE(d.rbProduto->isChecked());
        // An authorised user: mixed, and no second question in this showing.
        senha(QStringLiteral("SUPERVISOR"), QStringLiteral("chefe#1"));
        d.rbMisto->click();
        EXPECT_TRUE(d.rbMisto->isChecked());
        EXPECT_FALSE(d.nedtProduto->isEnabled());
        // No password step is queued for this round trip, so the authorisation given above has to
        // carry over when "Misto" is picked again.
        d.rbProduto->click();
        d.rbMisto->click();
        EXPECT_TRUE(d.rbMisto->isChecked());
        d.SpeedButton2->click();
    });
    // COALESCE turns the missing product into '-', as a null would blank the type as well; "M-"
    // therefore means mixed and without product.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT TIPO || COALESCE(SEQUENCIAL_PRODUTO, '-') FROM "TARVO_PCP.PALLET")")).toString(),
              QStringLiteral("M-"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, AContractOfAnotherCustomerIsRefusedWithBothCustomers)
{
    montar([this](TF_PalletMontar &d) {
        d.rbMisto->click();
        d.cbCliente->click();
        d.cbContratoOV->click();
        EXPECT_TRUE(d.nedtCliente->isEnabled());
        EXPECT_TRUE(d.nedContratoOV->isEnabled());
        d.nedtCliente->setText(QStringLiteral("11"));
        d.nedContratoOV->setText(QStringLiteral("500"));
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_TRUE(w->windowTitle().isEmpty());
            EXPECT_EQ(fl::ui::messageText(w),
                      QStringLiteral("O Cliente do contrato (10) é diferente do cliente informado na Tela(11).\rInforme apenas 1 cliente!"));
            ok(w);
        });
        d.SpeedButton2->click();
        EXPECT_TRUE(d.isVisible());
        // Contract 500 belongs to customer 10. Correcting the customer alone is enough, since the
        // contract typed before the refusal is still in its field.
        d.nedtCliente->setText(QStringLiteral("10"));
        d.SpeedButton2->click();
    });
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT CODIGO_CLIENTE || '|' || ID_ORDEM_VENDA FROM "TARVO_PCP.PALLET")")).toString(),
              QStringLiteral("10|500"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, AnInactiveDestinationIsRejectedOnLeavingTheField)
{
    montar([this](TF_PalletMontar &d) {
        d.chkDestino->click();
        EXPECT_TRUE(d.edtDestino->isEnabled());
        d.edtDestino->setText(QStringLiteral("3"));
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Destino Abate não cadastrado ou inativo!"));
            EXPECT_EQ(w->windowTitle(), QStringLiteral(".:: Advertência ::."));
            ok(w);
        });
        // The destination is checked when the field loses the focus, not at OK, so the message
        // opens during this move.
        sai(d.edtDestino, d.nedtCamara);
        EXPECT_EQ(d.edtDestino->text(), QStringLiteral("0"));
        // The focus returns through the event loop some time after the message closes, hence the
        // wait of up to two seconds instead of an immediate check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.focusWidget() == d.edtDestino; }, 2000));
        d.edtDestino->setText(QStringLiteral("2"));
        sai(d.edtDestino, d.nedtCamara);
        EXPECT_EQ(d.lblDestinoAbate->text(), QStringLiteral("EUROPA"));
        d.chkDestino->click();
        EXPECT_EQ(d.edtDestino->text(), QStringLiteral("0"));
        EXPECT_FALSE(d.edtDestino->isEnabled());
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, TheAutomaticDisassemblyBoxFollowsTheCompanysRule)
{
    struct Caso {
        const char *nome;
        QVariant regra;
        bool usuarioListado;
        bool muda;
    };
    // "N" refuses even a listed user, "P" decides by the list, and no value at all lets an
    // unlisted user change the box.
    const QList<Caso> casos = {
        {"nobody may change", QStringLiteral("N"), true, false},
        {"listed users, not listed", QStringLiteral("P"), false, false},
        {"listed users, listed", QStringLiteral("P"), true, true},
        {"everybody", QVariant(), false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database: the row inserted for the first case would otherwise make
        // the second one's user count as listed.
        exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.PARAMETROS_USUARIO_PALLET")"));
        if (c.usuarioListado)
            exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PARAMETROS_USUARIO_PALLET" (USUARIO, CODIGO_EMPRESA) VALUES ('TARVO', 1))"));
        parametro(QStringLiteral("DESMONTAR_PALLET_COMP_PADRAO"), c.regra);
        montar([&](TF_PalletMontar &d) {
            EXPECT_FALSE(d.cbDesmontaAut->isChecked());
            if (!c.muda)
                script.expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
                    EXPECT_TRUE(fl::ui::messageText(w).startsWith(QStringLiteral("Operação não permitida!")));
                    ok(w);
                });
            d.cbDesmontaAut->click();
            // The box starts clear, so one click leaves it ticked exactly when the change is
            // allowed; a refused click has to be undone by the dialog.
            EXPECT_EQ(d.cbDesmontaAut->isChecked(), c.muda);
        });
    }
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, AnInactiveBoxLayoutChosenAtMountingIsReportedAndNotKept)
{
    TF_Pallet &t = abre();
    t.estado().ImprimeLayoutPallet = true; // left by an earlier mounting
    t.estado().LayoutPalletMontagem = 3;
    // The pallet screen creates this dialog itself, so the step reaches its controls by object
    // name instead of through the fixture's pointer.
    script.expect(QStringLiteral("F_PalletMontar"), [](QWidget *w) {
        setText(w, QStringLiteral("nedtProduto"), QStringLiteral("1001"));
        child<QCheckBox>(w, QStringLiteral("cb_Layout_Caixa"))->click();
        setText(w, QStringLiteral("Edit_LayOut_Caixa"), QStringLiteral("21"));
        click(w, QStringLiteral("SpeedButton2"));
    });
    esperaMensagem(script, QStringLiteral("O Layout (21) encontra-se inativo! Por favor, verifique!"));
    QTest::keyClick(t.cxGrid1, Qt::Key_F2);
    // The refused box layout is dropped, and so is the pallet layout 3 set above, although this
    // mounting never ticked it.
    EXPECT_FALSE(t.estado().ImprimeLayoutCaixa);
    EXPECT_FALSE(t.estado().ImprimeLayoutPallet);
    EXPECT_EQ(t.estado().LayoutPalletMontagem, 0);
    EXPECT_FALSE(t.numero_pallet().isEmpty()); // the pallet stays current
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(MontarTest, ADialogWhoseOpeningFailedClosesWithoutInsertingAndOkNeedsAType)
{
    // The pallet sequence is missing: the dialog fails while it opens.
    exec(QStringLiteral("DELETE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_PALLET'"));
    QStringList erros;
    // Collects exceptions raised while the dialog runs. The handler refers to the local list, so
    // it is removed once the dialog is done.
    fl::ui::setExceptionHandler([&](QObject *, const std::exception_ptr &e) { erros << fl::ui::errorMessage(e); });
    dialogo = std::make_unique<TF_PalletMontar>();
    // Nobody clicks in this step: the dialog has to close by itself within the limit.
    script.expectSelfClose(QStringLiteral("F_PalletMontar"), 3000);
    EXPECT_EQ(fl::ui::runModal(dialogo.get()), QDialog::Rejected);
    fl::ui::setExceptionHandler({});
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(pallets(), 0);
    // Restores the sequence at 0 with a step of 1, so the next dialog can open and draw its
    // number.
    exec(QStringLiteral("INSERT INTO FL_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('TARVO_PCP.SQ_PALLET', 0, 1)"));

    // However the type radios came to be both unchecked, OK inserts nothing.
    const int r = montar([](TF_PalletMontar &d) {
        // Qt does not let the checked button of an exclusive group be unchecked directly, so
        // exclusivity is lifted for the change and restored before OK.
        d.rbProduto->setAutoExclusive(false);
        d.rbProduto->setChecked(false);
        d.rbProduto->setAutoExclusive(true);
        ASSERT_FALSE(d.rbMisto->isChecked());
        d.SpeedButton2->click();
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(pallets(), 0);
}
