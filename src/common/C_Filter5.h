#pragma once

#include "platform/ui/KeyPreview.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// The small modal dialogs: a white tool panel with "&OK" (SpeedButton2) and "&Cancela"
// (SpeedButton1) above the client area. Both first take the focus away from the focused edit so
// its exit handler runs; when that handler fails the dialog stays open. The window sees key
// presses before its controls: its key table first, then Enter moves to the next control (a
// data grid selects its next column; an error of the move is ignored). Esc does nothing here.
class TFilter5 : public QDialog, public fl::ui::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TFilter5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar;
    QToolButton *SpeedButton2; // "&OK"
    QToolButton *SpeedButton1; // "&Cancela"
    QWidget *ClientArea;

    fl::ui::KeyMap &keys() { return m_keys; }
    bool previewKey(QWidget *target, QKeyEvent *event) override;

protected:
    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();
    virtual bool FormKeyPress(QWidget *target, QKeyEvent *event);
    void keyPressEvent(QKeyEvent *event) override;

private:
    fl::ui::KeyMap m_keys;
};

// The login dialogs: prompt, user edit Edit1, password edit Edit2 (lower case, shown as '*').
// Descendants prove the typed user with provaCredenciais().
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label3; // "Digite o nome e a Senha do Usuário"
    QLabel *Label1; // "Usuário"
    QLabel *Label2; // "Senha"
    QLineEdit *Edit1;
    QLineEdit *Edit2;

    // Proves Edit1/Edit2 against the plant database's user store and wipes the typed password
    // (Edit2 is emptied). False for an unknown user, a wrong password or an unreachable store.
    bool provaCredenciais();
};

// A stay-on-top tool window with a pop-up menu holding Sair1 (Esc) and Localizar1 (F9); the
// items have no handlers in the base.
class TF_Pesquisa5 : public QDialog, public fl::ui::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TF_Pesquisa5(QWidget *parent = nullptr);

    QMenu *PopupMenu1;
    QAction *Sair1;
    QAction *Localizar1;

    fl::ui::KeyMap &keys() { return m_keys; }
    bool previewKey(QWidget *target, QKeyEvent *event) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    fl::ui::KeyMap m_keys;
};
