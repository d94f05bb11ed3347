/*
 * Asks for a user and password in a modal-style login and leaves the outcome in Conected, Username
 * and UserCode. Confirming first wipes the outcome of any earlier attempt, then proves the
 * credentials and looks up the user's id; cancelling clears Conected and rejects.
 */
#include "station/U_LoginLiberacaoPesagemDesossa.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"

#include <QKeyEvent>
#include <QLineEdit>

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget *parent) : TCF_Login(parent)
{
    setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
    setWindowTitle(QStringLiteral("Login para Liberação"));
    keys().bind(QKeyCombination(Qt::Key_Return), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_Enter), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_Escape), [this] { SpeedButton1Click(); });
}

void TF_LoginLiberacaoPesagemDesossa::showEvent(QShowEvent *event)
{
    TCF_Login::showEvent(event);
    Edit1->setText(UsuarioBanco());
    Edit2->setFocus();
}

void TF_LoginLiberacaoPesagemDesossa::SpeedButton2Click()
{
    Conected = false;
    Username.clear();
    UserCode = 0;
    const QString usuario = Edit1->text().trimmed();
    bool provado = false;
    try {
        provado = !usuario.isEmpty() && provaCredenciais();
    } catch (...) {
        provado = false; // an unreachable store is a failed login
    }
    // The typed password is dropped whatever the proof gave, so it does not stay in the field.
    Edit2->clear();
    if (provado) {
        Conected = true;
        Username = usuario;
        fl::db::Query q;
        q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ USER_ID FROM ALL_USERS WHERE USERNAME = UPPER(:USERNAME)"));
        q.param(QStringLiteral("USERNAME")).setText(usuario);
        q.open();
        UserCode = q.isEmpty() ? 0 : q.field(QStringLiteral("USER_ID")).asInteger();
    }
    // The dialog closes as accepted even after a failed login, so the caller must test Conected
    // and not the dialog result.
    accept();
}

void TF_LoginLiberacaoPesagemDesossa::SpeedButton1Click()
{
    Conected = false;
    Edit2->clear();
    reject();
}
