// The lot dialog and the release login, driven headless on the plant database.
#include "PlantaEstacao.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "hostdb/Users.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/testing/ModalScript.h"
#include "station/U_ImpressaoEtiquetasAlteraLote.h"
#include "station/U_LoginLiberacaoPesagemDesossa.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;

namespace {

// Runs the lot dialog and the release login as real modal windows and answers them by script.
// mostra() queues the steps for the lot dialog and then enters the modal loop; the steps type a
// lot, press buttons and queue the answer to a nested window just before the click that opens it.
// The dialogs live on the caller's stack, so their result fields can still be read after the loop
// has ended. The answers go through the one script member, which the tests check at their end with
// finished().
class LoteDialogo : public PlantaEstacaoTest {
protected:
    void TearDown() override
    {
        // The message form is a global that would outlast the test. Clearing the pointer keeps the
        // next test from using a deleted form, and deleting null is harmless when no message was
        // shown.
        delete F_ImpressaoEtiquetasMensagem;
        F_ImpressaoEtiquetasMensagem = nullptr;
        PlantaEstacaoTest::TearDown();
    }
    // Shows the dialog modally; `passos` runs inside it.
    int mostra(TF_ImpressaoEtiquetasAlteraLote &d, const std::function<void(TF_ImpressaoEtiquetasAlteraLote &)> &passos)
    {
        // Capturing by reference works because d and passos outlive the modal run below.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"), [&](QWidget *w) {
            QApplication::setActiveWindow(w);
            passos(d);
            // A dialog still open after the steps would keep runModal() from returning, so it is
            // cancelled. After an accepted lot it is already hidden and the click is skipped.
            if (w->isVisible())
                click(w, QStringLiteral("SpeedButton1"));
        });
        return fl::ui::runModal(&d);
    }
    void esperaLoteInvalido()
    {
        // Answers one message; a test queues it again for each further refusal it provokes.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("Panel1")), QStringLiteral("Lote inválido ou não permitido para o usuário!"));
            EXPECT_FALSE(child(w, QStringLiteral("SpeedButton2"))->isVisible());
            click(w, QStringLiteral("SpeedButton1"));
        });
    }
    ModalScript script;
};

TEST_F(LoteDialogo, InvalidLotKeepsTheDialogOpenUntilCancel)
{
    TF_ImpressaoEtiquetasAlteraLote d(QStringLiteral("P"), QStringLiteral("PR"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Informe o Lote"));
    const int r = mostra(d, [&](TF_ImpressaoEtiquetasAlteraLote &dlg) {
        // The field starts at 1, which is also its value after an accepted OK, and Cancel turns it
        // into 2. A 1 alone therefore does not prove that a lot was accepted; loteValido does.
        EXPECT_EQ(dlg.botaoSaida, 1);
        // Lot 3 is another user's: OK stays open, once for the message.
        dlg.Edit1->setText(QStringLiteral("3"));
        esperaLoteInvalido();
        dlg.SpeedButton2->click();
        EXPECT_TRUE(dlg.isVisible());
        // The window's close box validates like OK.
        esperaLoteInvalido();
        dlg.close();
        EXPECT_TRUE(dlg.isVisible());
        // Cancel closes at once, whatever was typed.
        dlg.SpeedButton1->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d.botaoSaida, 2);
    EXPECT_FALSE(d.loteValido);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(LoteDialogo, ValidLotIsKeptForTheStation)
{
    TF_ImpressaoEtiquetasAlteraLote d(QStringLiteral("P"), QStringLiteral("PR"));
    const int r = mostra(d, [&](TF_ImpressaoEtiquetasAlteraLote &dlg) {
        dlg.Edit1->setText(QStringLiteral("2"));
        dlg.CheckBox1->setChecked(true);
        dlg.SpeedButton2->click();
        // OK has closed the dialog by itself, so mostra() does not press Cancel and botaoSaida
        // stays 1.
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(d.botaoSaida, 1);
    EXPECT_TRUE(d.loteValido);
    EXPECT_EQ(d.loteInformado.idParametroLote, 2);
    EXPECT_EQ(d.Label16->text(), QStringLiteral("LOTE ESPECIAL"));
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(LoteDialogo, SearchOffersOnlyTheUsersLots)
{
    TF_ImpressaoEtiquetasAlteraLote d(QStringLiteral("P"), QStringLiteral("PR"));
    mostra(d, [&](TF_ImpressaoEtiquetasAlteraLote &dlg) {
        script.expect(QStringLiteral(""), [](QWidget *w) {
            // Lots 1, 2 and 9 of the user, origin and operation; not 3 (another user) nor 5 (RP).
            auto *grid = w->findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->model()->rowCount(), 3);
            setText(w, QStringLiteral("Word_Search"), QStringLiteral("ESPECIAL"));
            click(w, QStringLiteral("B_Localiza")); // one match: accepted at once
        });
        // The click returns after the search window has closed, so the chosen lot can be read on
        // the next line.
        dlg.SpeedButton3->click();
        EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("2"));
        EXPECT_EQ(dlg.Label16->text(), QStringLiteral("LOTE ESPECIAL"));
        dlg.SpeedButton2->click();
    });
    EXPECT_EQ(d.loteInformado.idParametroLote, 2);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(LoteDialogo, ReleaseLoginProvesThePassword)
{
    hostdb::setUserPassword(m_host, QStringLiteral("LIBERADOR"), QStringLiteral("chefe#1"), 100000);
    // Builds a new form for each attempt, so nothing of the good login can leak into the bad one.
    // The results are copied into the tuple before the form is destroyed.
    auto login = [&](const QString &usuario, const QString &senha) {
        TF_LoginLiberacaoPesagemDesossa l;
        script.expect(QStringLiteral("F_LoginLiberacaoPesagemDesossa"), [&](QWidget *w) {
            EXPECT_EQ(l.windowTitle(), QStringLiteral("Login para Liberação"));
            EXPECT_EQ(l.Edit1->text(), QStringLiteral("TARVO")); // the database user
            setText(w, QStringLiteral("Edit1"), usuario);
            setText(w, QStringLiteral("Edit2"), senha);
            click(w, QStringLiteral("SpeedButton2"));
        });
        fl::ui::runModal(&l);
        // The password field must be empty after a success as well as after a failure.
        EXPECT_TRUE(l.Edit2->text().isEmpty());
        return std::make_tuple(l.Conected, l.Username, l.UserCode);
    };
    auto [ok, nome, codigo] = login(QStringLiteral("liberador"), QStringLiteral("chefe#1"));
    EXPECT_TRUE(ok);
    // The name comes back as typed, in lower case, although the account was set up as LIBERADOR;
    // code that compares it has to allow for that.
    EXPECT_EQ(nome, QStringLiteral("liberador"));
    EXPECT_GT(codigo, 0);
    auto [ok2, nome2, codigo2] = login(QStringLiteral("liberador"), QStringLiteral("errada"));
    EXPECT_FALSE(ok2);
    EXPECT_TRUE(nome2.isEmpty());
    EXPECT_EQ(codigo2, 0);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

} // namespace
