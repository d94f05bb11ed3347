/*
 * Previews a report on screen and prints it. Execute hands the report to the viewer and runs the
 * window; showing it generates the pages once, whether through the focus reaching the page field
 * or directly. The page field is the centre of the keyboard handling: previewKey passes the paging
 * and scrolling keys to teclaPagina only while that field has the focus, so zooming gives the
 * focus back to it. Buttons, menu and keys act on the viewer, which reports page and status
 * changes back to the field and the status line.
 */
#include "common/U_Preview.h"

#include "platform/ui/Guard.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Printing.h"
#include "platform/ui/ReportViewer.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *botao(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumSize(26, 26);
    // A click leaves the focus where it is, so the paging keys keep working after a toolbar button
    // is used.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

const QStringList &TF_Preview::entradasZoom()
{
    // The order matters: AdrockComboBox1Change picks the first three entries by index and reads
    // the others as a number before the "%". A new named entry needs its own branch there.
    static const QStringList entradas = {
        QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
        QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
        QStringLiteral("100%"), QStringLiteral("150%")};
    return entradas;
}

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    resize(1000, 760);
    // The default way to print. It is a replaceable member, read at the moment of printing, so a
    // function assigned later serves both the button and the menu.
    imprime = [this](const fl::report::Report &r) { fl::ui::printReportWithDialog(this, r); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(4, 4, 4, 4);
    B_Sair = botao(this, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Imprime = botao(this, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Sair->setMinimumSize(70, 26);
    B_Imprime->setMinimumSize(70, 26);

    GroupBox1 = new QGroupBox(QStringLiteral("Paginação"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *paging = new QHBoxLayout(GroupBox1);
    B_Primeira = botao(GroupBox1, QStringLiteral("B_Primeira"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    B_Anterior = botao(GroupBox1, QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    NumEdit1 = new QLineEdit(QStringLiteral("1"), GroupBox1);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    // Limits typing to numbers up to 999999, but the field can still be empty;
    // irParaPaginaDigitada deals with that.
    NumEdit1->setValidator(new QIntValidator(0, 999999, NumEdit1));
    NumEdit1->setAlignment(Qt::AlignRight);
    NumEdit1->setMaximumWidth(60);
    B_Proxima = botao(GroupBox1, QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    B_Ultima = botao(GroupBox1, QStringLiteral("B_Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"));
    // The casts give the list one element type, since the field and the buttons are of different
    // classes.
    for (QWidget *w : {static_cast<QWidget *>(B_Primeira), static_cast<QWidget *>(B_Anterior),
                       static_cast<QWidget *>(NumEdit1), static_cast<QWidget *>(B_Proxima), static_cast<QWidget *>(B_Ultima)})
        paging->addWidget(w);

    GroupBox2 = new QGroupBox(QStringLiteral("Zoom"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *zoom = new QHBoxLayout(GroupBox2);
    AdrockComboBox1 = new QComboBox(GroupBox2);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->addItems(entradasZoom());
    zoom->addWidget(AdrockComboBox1);

    tools->addWidget(B_Sair);
    tools->addWidget(B_Imprime);
    tools->addWidget(GroupBox1);
    tools->addWidget(GroupBox2);
    tools->addStretch();
    layout->addLayout(tools);

    ppViewer1 = new fl::ui::ReportViewer(this);
    ppViewer1->setDeadSpace(30);
    layout->addWidget(ppViewer1, 1);
    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(L_Status);
    setTabOrder(NumEdit1, AdrockComboBox1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = PopupMenu1->addAction(QStringLiteral("Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Irparapgina1 = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QStringLiteral("Zoom"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The keys are displayed in the menu, but with this context they would act only with the focus
    // on the menu; previewKey triggers the actions instead.
    for (QAction *a : {Imprime1, Irparapgina1, Zoom1, Sair1})
        a->setShortcutContext(Qt::WidgetShortcut);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    auto imprimir = fl::ui::guarded(this, [this] { imprime(ppViewer1->report()); });
    connect(B_Imprime, &QToolButton::clicked, this, imprimir);
    connect(Imprime1, &QAction::triggered, this, imprimir);
    connect(B_Sair, &QToolButton::clicked, this, &QDialog::reject);
    connect(Sair1, &QAction::triggered, this, &QDialog::reject);
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(); });
    connect(B_Primeira, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { ppViewer1->firstPage(); }));
    connect(B_Anterior, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { ppViewer1->priorPage(); }));
    connect(B_Proxima, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { ppViewer1->nextPage(); }));
    connect(B_Ultima, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { ppViewer1->lastPage(); }));
    // Keeps the field in step when the page changes by button or key; leaving it later then goes
    // to the page already showing.
    connect(ppViewer1, &fl::ui::ReportViewer::pageChanged, this,
            [this](int page) { NumEdit1->setText(QString::number(page)); });
    connect(ppViewer1, &fl::ui::ReportViewer::statusChanged, L_Status, &QLabel::setText);
    // activated comes from a choice by the operator, also when the same entry is chosen again, so
    // the zoom can be reapplied.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            fl::ui::guarded(this, [this](int index) { AdrockComboBox1Change(index); }));
    // The filter lets this window see the field's focus changes without a class of its own for the
    // field.
    NumEdit1->installEventFilter(this);
    fl::ui::installKeyPreview(this, this);
}

void TF_Preview::Execute(const fl::report::Report &report)
{
    // The report must be set before the modal run, because showing the window generates the pages.
    ppViewer1->setReport(report);
    fl::ui::runModal(this);
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Cleared at each showing, so a window used again generates its new report instead of keeping
    // the earlier pages.
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    // If the window is already active, the focus event can arrive within this call and generate
    // through eventFilter; the test below then finds Executed set and does not generate twice.
    NumEdit1->setFocus();
    if (!Executed) // the page field is the first control: generate now even if focus comes later
        NumEdit1Enter();
}

void TF_Preview::NumEdit1Enter()
{
    // The field gets the focus many times, for example after each zoom choice, but the pages are
    // built only once per showing.
    if (Executed)
        return;
    fl::ui::guard(this, [this] {
        ppViewer1->generate();
        // Set only after generate returns: if it throws, the flag stays false and the next focus
        // on the field tries again.
        Executed = true;
    });
}

void TF_Preview::irParaPaginaDigitada()
{
    bool ok = false;
    // An empty or unreadable text gives ok = false and no jump.
    const int page = NumEdit1->text().toInt(&ok);
    if (ok)
        ppViewer1->gotoPage(page);
    // Shows the page the viewer is really on, whatever was typed: a field emptied on page 3 reads
    // "3" again.
    NumEdit1->setText(QString::number(ppViewer1->currentPage()));
}

void TF_Preview::AdrockComboBox1Change(int index)
{
    using Mode = fl::ui::ReportViewer::ZoomMode;
    // Entries from index 3 on are converted from their text: "25%" loses its "%" and becomes 25.
    const QString entrada = AdrockComboBox1->itemText(index);
    if (index == 0)
        ppViewer1->setZoomMode(Mode::PageWidth);
    else if (index == 1)
        ppViewer1->setZoomMode(Mode::WholePage);
    else if (index == 2)
        ppViewer1->setZoomPercent(100);
    else
        ppViewer1->setZoomPercent(QString(entrada).remove(QLatin1Char('%')).toInt());
    // The paging keys work only from the page field, so the focus must not stay in the list.
    NumEdit1->setFocus();
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    // Gaining the focus makes sure the pages exist; losing it applies the typed number, as Enter
    // does. The event still goes on to the field, which needs it for its cursor.
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn)
            NumEdit1Enter();
        else if (event->type() == QEvent::FocusOut)
            fl::ui::guard(this, [this] { irParaPaginaDigitada(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true for a key it handles, even when nothing can move, such as PageUp at the top of page
// 1; otherwise the key would go on to the text field.
bool TF_Preview::teclaPagina(QKeyEvent *event)
{
    fl::ui::ReportViewer *v = ppViewer1;
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        // Scrolls up within the page first. At the top of page 3 it goes to page 2 and to its
        // bottom, so reading continues where that page ends; PageDown mirrors this.
        if (!v->atTop()) {
            v->scrollVertical(-10);
        } else if (v->currentPage() > 1) {
            v->priorPage();
            v->scrollToBottom();
        }
        return true;
    case Qt::Key_PageDown:
        if (!v->atBottom()) {
            v->scrollVertical(10);
        } else if (v->currentPage() < v->pageCount()) {
            v->nextPage();
            v->scrollToTop();
        }
        return true;
    case Qt::Key_Home:
        // With Ctrl the key changes the page, without it only the position within the page.
        if (ctrl)
            v->firstPage();
        else
            v->scrollToTop();
        return true;
    case Qt::Key_End:
        if (ctrl)
            v->lastPage();
        else
            v->scrollToBottom();
        return true;
    case Qt::Key_Up:
        v->scrollVertical(-1);
        return true;
    case Qt::Key_Down:
        v->scrollVertical(1);
        return true;
    case Qt::Key_Left:
        v->scrollHorizontal(-1);
        return true;
    case Qt::Key_Right:
        v->scrollHorizontal(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Jumps without leaving the field, so the next number can be typed at once.
        irParaPaginaDigitada();
        return true;
    default:
        return false;
    }
}

bool TF_Preview::previewKey(QWidget *, QKeyEvent *event)
{
    // Keys of the numeric pad carry an extra modifier; without removing it, comparing with the
    // exact modifiers would fail for them.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_P:
            Imprime1->trigger();
            return true;
        case Qt::Key_G:
            Irparapgina1->trigger();
            return true;
        case Qt::Key_Z:
            Zoom1->trigger();
            return true;
        // Other Ctrl combinations fall through to the tests below, so Ctrl+Home still reaches
        // teclaPagina as "first page".
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Sair1->trigger();
        return true;
    }
    // With the focus elsewhere, as in the zoom list, arrows and Enter keep their usual meaning for
    // that control.
    if (focusWidget() == NumEdit1)
        return teclaPagina(event);
    return false;
}
