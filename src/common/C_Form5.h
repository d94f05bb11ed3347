#pragma once

#include "platform/ui/KeyPreview.h"

#include <QDialog>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The look shared by the maintenance screens: a white tool panel at the top (a thin top panel,
// the tool bar with 70 x 26 buttons, a bottom line) and the client area below it, where each
// screen puts its controls. Screens are dialogs so that they can be shown modally (through the
// modal runner) or modeless.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar;
    QWidget *Panel_TopToolBar;
    QToolBar *ToolBar1;
    QFrame *Bevel_Panel;
    // Where a screen lays out its own controls.
    QWidget *ClientArea;

    // A tool button of the tool bar (objectName `name`); the caption may carry an '&' mnemonic.
    QToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint = QString());
};

// The base of the maintenance and lookup screens. The window sees key presses before its
// controls: its key table runs first (function keys press buttons), then Esc presses B_Sair and
// Enter moves to the next control (in a data grid it selects the next column instead; in a memo
// or a grouping grid it passes on).
class TF_Single_Form5 : public TF_Global_Form5, public fl::ui::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    QToolButton *B_Sair;
    QMenu *PopupMenu1;
    QAction *Sair1;

    // The screen's keys; handlers run inside the handler guard.
    fl::ui::KeyMap &keys() { return m_keys; }

    bool previewKey(QWidget *target, QKeyEvent *event) override;

protected:
    // Enter as described above; true when the key was swallowed.
    virtual bool FormKeyPress(QWidget *target, QKeyEvent *event);
    virtual void B_SairClick();

private:
    fl::ui::KeyMap m_keys;
};
