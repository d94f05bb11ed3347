// The password confirmation: right, wrong, unknown, locked and unreachable give one refusal;
// Esc in the password tries it; no text anywhere holds the password.
#include "platform/ui/testing/QtPrinters.h"

#include "common/C_Filter5.h"
#include "common/Credenciais.h"
#include "common/U_VerificaSenha.h"

#include "hostdb/Users.h"
#include "platform/ui/Messages.h"
#include "platform/ui/testing/ModalScript.h"
#include "support/PlantDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;

namespace {

// Runs the confirmation dialog and the shared check behind it against users stored in the test
// database. The dialog opens with the session's user, puts the name in upper case and has the pair
// checked; success sets Conectou and closes it, while a refusal shows one fixed message and
// returns to an emptied password field. The check empties the string it was given whatever the
// outcome. Some tests detach the store to make it unreachable, and attach it again before they go
// on.
const QString kSenha = QStringLiteral("pallet#2024");

// Prepares a usable and a locked user with the same password, so that only the lock can explain
// why the second is refused.
class SenhaTest : public PlantDbTest {
protected:
    void SetUp() override
    {
        PlantDbTest::SetUp();
        hostdb::setUserPassword(m_host, QStringLiteral("SUPERVISOR"), kSenha);
        hostdb::setUserPassword(m_host, QStringLiteral("BLOQUEADO"), kSenha);
        hostdb::setUserLocked(m_host, QStringLiteral("BLOQUEADO"), true);
    }
    // Every text a person or a copy could see in a window.
    static QStringList visibleTexts(QWidget *w)
    {
        QStringList out{w->windowTitle(), fl::ui::messageText(w)};
        for (auto *l : w->findChildren<QLabel *>())
            out << l->text();
        // Takes the real text as well as the masked one, so a password left in its field is found
        // even though the screen shows only dots.
        for (auto *e : w->findChildren<QLineEdit *>())
            out << e->text() << e->displayText();
        for (auto *b : w->findChildren<QAbstractButton *>())
            out << b->text();
        return out;
    }
    // Call it only once the password field should be empty: while the password is typed in, the
    // field's own text makes it fail.
    void expectNoSecret(QWidget *w)
    {
        for (const QString &t : visibleTexts(w))
            EXPECT_FALSE(t.contains(kSenha)) << t.toStdString();
    }
};

} // namespace

TEST_F(SenhaTest, TheRightPasswordClosesTheDialogWithTheProvenUser)
{
    TF_VerificaSenha dlg;
    ModalScript script;
    script.expect(QStringLiteral("F_VerificaSenha"), [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Login"));
        EXPECT_EQ(text(w, QStringLiteral("Usuario")), QStringLiteral("TARVO")); // the session's user
        EXPECT_EQ(QApplication::focusWidget(), dlg.Senha);
        dlg.Usuario->setFocus();
        setText(w, QStringLiteral("Usuario"), QStringLiteral("supervisor"));
        // The name is typed in lower case; Enter puts it in upper case and moves on without trying
        // the password.
        key(w, QStringLiteral("Usuario"), Qt::Key_Return); // Enter in Usuario goes to Senha
        EXPECT_EQ(QApplication::focusWidget(), dlg.Senha);
        EXPECT_EQ(text(w, QStringLiteral("Usuario")), QStringLiteral("SUPERVISOR"));
        setText(w, QStringLiteral("Senha"), kSenha);
        key(w, QStringLiteral("Senha"), Qt::Key_Return);
    });
    EXPECT_EQ(fl::ui::runModal(&dlg), QDialog::Accepted);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(dlg.Conectou);
    EXPECT_EQ(dlg.Usuario->text(), QStringLiteral("SUPERVISOR"));
    // The field is emptied on success too, because the dialog object outlives its window and could
    // still be read.
    EXPECT_TRUE(dlg.Senha->text().isEmpty());
    expectNoSecret(&dlg);
}

TEST_F(SenhaTest, EveryRefusalGivesTheSameMessageAndTheDialogStays)
{
    // One way to be refused per row: wrong password, unknown user, locked user, unreachable store
    // and empty name. All but the first give the right password, so the other cause has to produce
    // the refusal.
    struct Case {
        const char *user;
        QString password;
        bool dropStore;
    };
    const Case cases[] = {
        {"SUPERVISOR", QStringLiteral("errada"), false},
        {"NINGUEM", kSenha, false},
        {"BLOQUEADO", kSenha, false},
        {"SUPERVISOR", kSenha, true},
        {"", kSenha, false},
    };
    // A new dialog for each case, so Conectou and the texts cannot carry over from the case
    // before.
    for (const Case &c : cases) {
        TF_VerificaSenha dlg;
        ModalScript script;
        QString refusal;
        script
            .expect(QStringLiteral("F_VerificaSenha"), [&](QWidget *w) {
                setText(w, QStringLiteral("Usuario"), QString::fromLatin1(c.user));
                setText(w, QStringLiteral("Senha"), c.password);
                // Detached only after the dialog has opened and been filled in, so it is the
                // password check that meets the missing store, not the reading of the session's
                // user.
                if (c.dropStore)
                    m_db->detach();
                click(w, QStringLiteral("SpeedButton2"));
            })
            .expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
                refusal = fl::ui::messageText(w);
                expectNoSecret(w);
                click(w, QStringLiteral("OK"));
            })
            .expect(QStringLiteral("F_VerificaSenha"), [&](QWidget *w) {
                EXPECT_FALSE(dlg.Conectou);
                EXPECT_TRUE(dlg.Senha->text().isEmpty());
                // Lets pending events run, in case the focus is moved by a queued call.
                QTest::qWait(0);
                // Asks the window for its focus widget, which does not depend on the window being
                // the active one.
                EXPECT_EQ(w->focusWidget(), dlg.Senha);
                expectNoSecret(w);
                click(w, QStringLiteral("SpeedButton1"));
            });
        EXPECT_EQ(fl::ui::runModal(&dlg), QDialog::Rejected) << c.user;
        EXPECT_TRUE(script.finished()) << c.user << ": " << script.report().toStdString();
        EXPECT_EQ(refusal, QStringLiteral("Senha e usuário não combinam !")) << c.user;
        EXPECT_FALSE(dlg.Conectou);
        // The following case and the base fixture need the store again.
        if (c.dropStore)
            m_db->attach(m_host);
    }
}

TEST_F(SenhaTest, EscInThePasswordTriesItInsteadOfCancelling)
{
    TF_VerificaSenha dlg;
    ModalScript script;
    script.expect(QStringLiteral("F_VerificaSenha"), [&](QWidget *w) {
        setText(w, QStringLiteral("Usuario"), QStringLiteral("SUPERVISOR"));
        setText(w, QStringLiteral("Senha"), kSenha);
        dlg.Senha->setFocus();
        // QDialog normally rejects on Esc. In this field the key has to submit the password
        // instead, so the right one ends in Accepted.
        key(w, QStringLiteral("Senha"), Qt::Key_Escape);
    });
    EXPECT_EQ(fl::ui::runModal(&dlg), QDialog::Accepted);
    EXPECT_TRUE(dlg.Conectou);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(SenhaTest, TheCheckWipesThePasswordItWasGivenAndLoginDialogsUseIt)
{
    // The copy shares its data with kSenha until it is changed. Emptying it must not touch the
    // constant, which is used again below and still has to be right.
    QString senha = kSenha;
    EXPECT_TRUE(fl::common::provaUsuarioSenha(QStringLiteral("supervisor"), senha));
    EXPECT_TRUE(senha.isEmpty());
    senha = QStringLiteral("errada");
    EXPECT_FALSE(fl::common::provaUsuarioSenha(QStringLiteral("SUPERVISOR"), senha));
    // A refused password is wiped as well, not only a proven one.
    EXPECT_TRUE(senha.isEmpty());

    TCF_Login login;
    login.Edit1->setText(QStringLiteral("SUPERVISOR"));
    login.Edit2->setText(kSenha);
    // The login dialog is never shown; its check is called directly on the two fields and must
    // empty the password field itself.
    EXPECT_TRUE(login.provaCredenciais());
    EXPECT_TRUE(login.Edit2->text().isEmpty());
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.Label3->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
}

TEST_F(SenhaTest, AFailureReadingTheSessionUserLeavesItEmptyAndOkRefuses)
{
    TF_VerificaSenha dlg;
    // An old name is set beforehand, so an empty field later proves that opening cleared it and
    // did not merely fail to fill it.
    dlg.Usuario->setText(QStringLiteral("ANTERIOR"));
    m_db->detach(); // the session's user cannot be read while the dialog opens
    ModalScript script;
    QString refusal;
    script
        .expect(QStringLiteral("F_VerificaSenha"), [&](QWidget *w) {
            EXPECT_TRUE(text(w, QStringLiteral("Usuario")).isEmpty());
            setText(w, QStringLiteral("Senha"), kSenha);
            click(w, QStringLiteral("SpeedButton2"));
        })
        .expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
            refusal = fl::ui::messageText(w);
            click(w, QStringLiteral("OK"));
        })
        .expect(QStringLiteral("F_VerificaSenha"), [&](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
    // The failed read must neither escape from runModal() nor close the dialog; the user meets it
    // only as the usual refusal after OK.
    EXPECT_NO_THROW(EXPECT_EQ(fl::ui::runModal(&dlg), QDialog::Rejected));
    m_db->attach(m_host);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(refusal, TF_VerificaSenha::mensagemRecusa());
    EXPECT_FALSE(dlg.Conectou);
}
