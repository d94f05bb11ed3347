/*
 * Builds the window frame shared by the screens and the way keys and exit commands reach it. The
 * first constructor stacks a white tool panel over ClientArea; the second adds the exit button,
 * its menu and the key handling on top of that. The Sair1 menu action, which is also bound to Esc,
 * clicks B_Sair, and that click runs the virtual B_SairClick, so an override in a screen sees
 * these exits. Other keys go through previewKey, first to the m_keys table and then to
 * FormKeyPress.
 */
#include "common/C_Form5.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A plain child widget shows its parent's background, so the white Window colour takes effect only
// together with autoFillBackground.
QWidget *whitePanel(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    return w;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = whitePanel(this, QStringLiteral("Panel_ToolBar"));
    auto *toolLayout = new QVBoxLayout(Panel_ToolBar);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(0);
    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(3);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    toolLayout->addWidget(Panel_TopToolBar);
    toolLayout->addWidget(ToolBar1);
    toolLayout->addWidget(Bevel_Panel);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(Panel_ToolBar);
    // The stretch of 1 gives ClientArea the extra height when the window grows; the tool panel
    // keeps its own.
    layout->addWidget(ClientArea, 1);
}

QToolButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumSize(70, 26);
    // Without focus on click, the field being edited stays the focus widget while a button's
    // handler runs.
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(b);
    return b;
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    // This replaces the default dialog flags to gain the minimize and maximize buttons. Changing
    // flags hides a visible window, so it is done before the first show.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    connect(B_Sair, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_SairClick(); }));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut is there to be displayed in the menu; the window's Esc comes from the m_keys
    // binding below.
    Sair1->setShortcutContext(Qt::WidgetShortcut);
    // Going through click() means that disabling B_Sair also blocks the menu item and Esc.
    connect(Sair1, &QAction::triggered, this, fl::ui::guarded(this, [this] { B_Sair->click(); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    m_keys.bind(QKeyCombination(Qt::Key_Escape), [this] { Sair1->trigger(); });
    fl::ui::installKeyPreview(this, this);
}

bool TF_Single_Form5::previewKey(QWidget *target, QKeyEvent *event)
{
    if (m_keys.dispatch(this, event))
        return true;
    return FormKeyPress(target, event);
}

bool TF_Single_Form5::FormKeyPress(QWidget *target, QKeyEvent *event)
{
    // Keypad Enter carries KeypadModifier, so that flag is ignored; Shift, Ctrl or Alt with Enter
    // passes on untouched.
    if (!fl::ui::isEnterKey(event) || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget *focused = focusWidget() ? focusWidget() : target;
    switch (fl::ui::classifyForEnter(focused)) {
    case fl::ui::EnterKind::Field:
        fl::ui::focusNextField(focused);
        return true;
    case fl::ui::EnterKind::DataGrid:
        // The column moves first, and false still lets the grid receive the Enter.
        if (auto *grid = qobject_cast<fl::ui::DataGrid *>(focused))
            grid->moveToNextColumn();
        return false;
    case fl::ui::EnterKind::Memo:
    case fl::ui::EnterKind::GridLibrary:
        return false;
    }
    return false;
}

void TF_Single_Form5::B_SairClick()
{
    close();
}
