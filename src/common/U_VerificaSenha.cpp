/*
 * Asks for a user name and password, has provaUsuarioSenha check them and leaves the answer in
 * Conectou. Each showing fills in the session's database user, resets Conectou and moves the focus
 * to the password. The keyboard and the OK button lead to SpeedButton2Click, which accepts the
 * window only when the check succeeds. SpeedButton1Click abandons the attempt. Both empty the
 * password edit.
 */
#include "common/U_VerificaSenha.h"

#include "common/Credenciais.h"
#include "common/routines/Rotinas.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStyle>
#include <QToolButton>

// Messages below warning level are off by default in this category.
Q_LOGGING_CATEGORY(lcSenha, "floorline.common.senha", QtWarningMsg)

TF_VerificaSenha::TF_VerificaSenha(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_VerificaSenha"));
    setWindowTitle(QStringLiteral("Login"));
    // CustomizeWindowHint drops the default title bar buttons, and no close button is asked for,
    // so the title bar does not offer one.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    auto *grid = new QGridLayout(ClientArea);
    Image1 = new QLabel(ClientArea);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    Label3 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), ClientArea);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label1 = new QLabel(QStringLiteral("Usuário"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2 = new QLabel(QStringLiteral("Senha"), ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Usuario = new QLineEdit(ClientArea);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    fl::ui::setCharCase(Usuario, fl::ui::CharCase::Upper);
    Senha = new QLineEdit(ClientArea);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setContextMenuPolicy(Qt::NoContextMenu); // nothing to copy from it
    fl::ui::setCharCase(Senha, fl::ui::CharCase::Lower);
    grid->addWidget(Image1, 0, 0, 3, 1);
    grid->addWidget(Label3, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(Usuario, 1, 2);
    grid->addWidget(Label2, 2, 1);
    grid->addWidget(Senha, 2, 2);
    setTabOrder(Usuario, Senha);

    fl::ui::onExit(Usuario, [this] { Usuario->setText(Usuario->text().toUpper()); });
}

void TF_VerificaSenha::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Inside an event handler nothing may escape: when the session's user cannot be read the
    // field stays empty, and OK then gives the refusal as for any unknown user.
    QString usuario;
    try {
        usuario = UsuarioBanco();
    } catch (const std::exception &e) {
        qCWarning(lcSenha, "the session's user could not be read: %s", e.what());
    } catch (...) {
        qCWarning(lcSenha, "the session's user could not be read");
    }
    Usuario->setText(usuario);
    // Reset at each showing, so a success from an earlier one cannot be read as the answer to this
    // one.
    Conectou = false;
    if (Senha->isEnabled())
        Senha->setFocus();
}

// Acts on Enter and Esc only while one of the two edits has the focus; other keys, and focus
// elsewhere, go to the base class. Enter in Usuario just moves on to Senha, while Enter in Senha
// submits.
bool TF_VerificaSenha::FormKeyPress(QWidget *target, QKeyEvent *event)
{
    const bool enter = fl::ui::isEnterKey(event);
    const bool esc = event->key() == Qt::Key_Escape;
    QWidget *focused = focusWidget();
    if ((enter || esc) && (focused == Usuario || focused == Senha)) {
        if (enter && focused == Usuario)
            Senha->setFocus(Qt::TabFocusReason);
        else
            SpeedButton2->click(); // Esc in either edit tries the password, it does not cancel
        return true;
    }
    return TFilter5::FormKeyPress(target, event);
}

void TF_VerificaSenha::SpeedButton2Click()
{
    // The focused edit is left before any text is read, so that exit handling such as the
    // upper-casing of Usuario comes first.
    fl::ui::leaveFocusedControl(this);
    QString senha = Senha->text();
    // Emptied before the check, so the edit is blank whatever the outcome, even if the check
    // throws.
    Senha->clear();
    Conectou = fl::common::provaUsuarioSenha(Usuario->text(), senha);
    if (Conectou) {
        // Normalised before accept so that the caller reads the final form: " ana " becomes "ANA".
        Usuario->setText(Usuario->text().trimmed().toUpper());
        accept();
        return;
    }
    // After a refusal the window stays open with Conectou false, ready for another password.
    fl::ui::errorBox(this, mensagemRecusa());
    Senha->setFocus();
}

// Clears the password and the result before the base class does its own cancel handling, so a
// caller finds Conectou false afterwards.
void TF_VerificaSenha::SpeedButton1Click()
{
    Senha->clear();
    Conectou = false;
    TFilter5::SpeedButton1Click();
}
