/*
 * Builds the frame shared by the small dialogs, the login form placed inside it, and a separate
 * floating search window. Key presses come to previewKey() first, which asks the window's key
 * table; the framed dialogs then let FormKeyPress() treat Enter as a move to the next field. What
 * is left over ends in keyPressEvent(), where Esc is swallowed in both families. The login form
 * adds its widgets to ClientArea, so the base constructor has to run first.
 */
#include "common/C_Filter5.h"

#include "common/Credenciais.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *flatButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setMinimumSize(67, 25);
    // Without focus of its own, a clicked button leaves the focus in the edit, where
    // leaveFocusedControl() still finds it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TFilter5::TFilter5(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // The white palette colour is painted only when the widget fills its own background.
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette p = Panel_ToolBar->palette();
    p.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(p);
    auto *bar = new QHBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    SpeedButton2 = flatButton(Panel_ToolBar, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton1 = flatButton(Panel_ToolBar, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton1);
    bar->addStretch();
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(ClientArea, 1);

    // The lambda calls a virtual method, so a descendant changes what the button does by
    // overriding it, with no new connection.
    connect(SpeedButton2, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton1Click(); }));
    fl::ui::installKeyPreview(this, this);
}

void TFilter5::SpeedButton2Click()
{
    if (!fl::ui::leaveFocusedControl(this))
        return;
    accept();
}

void TFilter5::SpeedButton1Click()
{
    if (!fl::ui::leaveFocusedControl(this))
        return;
    reject();
}

bool TFilter5::previewKey(QWidget *target, QKeyEvent *event)
{
    // The key table wins: a key it handles never reaches FormKeyPress(), so a binding for Enter
    // replaces the move between fields.
    if (m_keys.dispatch(this, event))
        return true;
    return FormKeyPress(target, event);
}

bool TFilter5::FormKeyPress(QWidget *, QKeyEvent *event)
{
    // Keypad Enter carries KeypadModifier, so that one is allowed; Enter with Shift, Ctrl or Alt
    // is left alone.
    if (!fl::ui::isEnterKey(event) || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget *focused = focusWidget();
    if (!focused)
        return false;
    if (fl::ui::classifyForEnter(focused) == fl::ui::EnterKind::DataGrid) {
        if (auto *grid = qobject_cast<fl::ui::DataGrid *>(focused))
            grid->moveToNextColumn();
        // The column has moved, but the key is reported as not handled, unlike in the field case
        // below.
        return false;
    }
    // Has to be a named object: it must live until focusNextField() has returned.
    fl::ui::SuppressErrors ignored;
    fl::ui::focusNextField(focused);
    return true;
}

void TFilter5::keyPressEvent(QKeyEvent *event)
{
    // No Esc handling in this base: the dialog does not close on Esc by itself.
    if (event->key() == Qt::Key_Escape) {
        // QDialog::keyPressEvent() would call reject() on Esc, so the event ends here.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TCF_Login::TCF_Login(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("CF_Login"));
    auto *grid = new QGridLayout(ClientArea);
    Image1 = new QLabel(ClientArea);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    Label3 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), ClientArea);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label1 = new QLabel(QStringLiteral("Usuário"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Senha"), ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(ClientArea);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    fl::ui::setCharCase(Edit2, fl::ui::CharCase::Lower);
    // The icon spans the three rows of the first column, beside the prompt and the two edits.
    grid->addWidget(Image1, 0, 0, 3, 1);
    grid->addWidget(Label3, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(Edit1, 1, 2);
    grid->addWidget(Label2, 2, 1);
    grid->addWidget(Edit2, 2, 2);
}

bool TCF_Login::provaCredenciais()
{
    // The text is taken before the edit is cleared, and the edit is cleared before the check, so
    // it is empty whatever the outcome. Edit1 keeps the user name for another try.
    QString senha = Edit2->text();
    Edit2->clear();
    return fl::common::provaUsuarioSenha(Edit1->text(), senha);
}

TF_Pesquisa5::TF_Pesquisa5(QWidget *parent) : QDialog(parent)
{
    // CustomizeWindowHint drops the default title bar buttons, leaving a bar with only the title.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // With WidgetShortcut the menu shows the key, but the shortcut does not fire while the focus
    // is elsewhere in the window; the key table below covers that case. The same holds for
    // Localizar1.
    Sair1->setShortcutContext(Qt::WidgetShortcut);
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F9));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the window's coordinates, while popup() expects screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    // Keys trigger the actions themselves, so a handler connected to an action serves both the
    // menu and the key.
    m_keys.bind(QKeyCombination(Qt::Key_Escape), [this] { Sair1->trigger(); });
    m_keys.bind(QKeyCombination(Qt::Key_F9), [this] { Localizar1->trigger(); });
    fl::ui::installKeyPreview(this, this);
}

bool TF_Pesquisa5::previewKey(QWidget *, QKeyEvent *event)
{
    // Only the key table is asked; Enter has no field movement in this window.
    return m_keys.dispatch(this, event);
}

void TF_Pesquisa5::keyPressEvent(QKeyEvent *event)
{
    // Keeps QDialog from rejecting on Esc, so closing is left to whatever is connected to Sair1.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
