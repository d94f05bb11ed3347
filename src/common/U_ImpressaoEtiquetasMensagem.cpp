/*
 * Shows a large modal message and reports which button ended it. Callers set texts and buttons on
 * the kept window, then call exibe, which clears resultado, runs the window and returns what the
 * click handlers stored. An automatic OK can be started with a timer; a counter raised at each
 * hide ties that timer to one showing. With montagem_pallet set, each answer first restarts the
 * reader registered by the pallet screen.
 */
#include "common/U_ImpressaoEtiquetasMensagem.h"

#include "common/U_MensagemPadrao.h"

#include "platform/ui/Guard.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Sound.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImpressaoEtiquetasMensagem *F_ImpressaoEtiquetasMensagem = nullptr;
// Used when iniciaOkAutomatico gets a negative time, as with its default of -1.
int TF_ImpressaoEtiquetasMensagem::intervaloAutomatico = 3000;

namespace {

// Not owned, and only one reader at a time: a new registration replaces the old. The reader must
// be removed before it is destroyed, or reiniciaLeitor would call a dead object.
ReinicioLeituraPallet *g_leitorPallet = nullptr;

QFont timesBold(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QToolButton *botao(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setFixedSize(137, 28);
    b->setFont(timesBold(19, false));
    return b;
}

const QColor kVermelhoEscuro(191, 0, 0);

} // namespace

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(896, 130);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMargin(4);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    // Plain text keeps a "<" in a message from being read as markup.
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setAutoFillBackground(true);
    Panel1->setFont(timesBold(21));
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Button)); // the menu colour
    p.setColor(QPalette::WindowText, kVermelhoEscuro);
    Panel1->setPalette(p);
    outer->addWidget(Panel1);

    // Panel1 is itself a label with text, so this layout places the heading and the buttons on top
    // of its centred caption.
    auto *inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(10, 10, 10, 6);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(timesBold(24));
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, kVermelhoEscuro);
    Label1->setPalette(lp);
    inner->addWidget(Label1);
    inner->addStretch();
    auto *buttons = new QHBoxLayout;
    SpeedButton2 = botao(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("&Sim"));
    SpeedButton1 = botao(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton3 = botao(Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("&Não"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch();
    inner->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("&Não"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Escape));
    N1->setShortcutContext(Qt::WidgetShortcut);
    N1->setVisible(false);

    m_timerOk = new QTimer(this);
    m_timerOk->setSingleShot(true);
    // Compares the showing the timer was started in with the current one. Started at count 4, the
    // timer holds 4; once the window hides the count is 5, and a late timeout presses nothing.
    connect(m_timerOk, &QTimer::timeout, this, fl::ui::guarded(this, [this] {
                if (m_exibicaoTimer == m_exibicao)
                    pressionaOkAutomatico();
            }));

    connect(SpeedButton2, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
    connect(N1, &QAction::triggered, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
}

TF_ImpressaoEtiquetasMensagem::~TF_ImpressaoEtiquetasMensagem()
{
    if (F_ImpressaoEtiquetasMensagem == this)
        F_ImpressaoEtiquetasMensagem = nullptr;
}

void TF_ImpressaoEtiquetasMensagem::registraLeitorPallet(ReinicioLeituraPallet *leitor)
{
    g_leitorPallet = leitor;
}

void TF_ImpressaoEtiquetasMensagem::removeLeitorPallet(ReinicioLeituraPallet *leitor)
{
    // Removes only the caller's own registration, so a screen that closes late does not take out a
    // newer screen's reader.
    if (g_leitorPallet == leitor)
        g_leitorPallet = nullptr;
}

void TF_ImpressaoEtiquetasMensagem::setCorPainel(const QColor &cor)
{
    // Works on a copy of the current palette, so the background set in the constructor stays.
    QPalette p = Panel1->palette();
    p.setColor(QPalette::WindowText, cor);
    Panel1->setPalette(p);
}

void TF_ImpressaoEtiquetasMensagem::setCorRotulo(const QColor &cor)
{
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, cor);
    Label1->setPalette(p);
}

int TF_ImpressaoEtiquetasMensagem::exibe()
{
    // Each showing has its own answer: closed without a button (the window closed) it is 0,
    // never the answer of an earlier showing.
    resultado = 0;
    // Returns once the window closes; by then a click handler has replaced the 0, if a button or
    // Esc was used.
    fl::ui::runModal(this);
    return resultado;
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent *event)
{
    // Callers write texts with carriage returns as line breaks.
    for (QLabel *l : {Panel1, Label1})
        if (l->text().contains(QLatin1Char('\r')))
            l->setText(textoComQuebras(l->text()));
    QDialog::showEvent(event);
    fl::ui::playSound(QString::fromLatin1(fl::ui::kErrorSound));
}

void TF_ImpressaoEtiquetasMensagem::hideEvent(QHideEvent *event)
{
    // A timer started for this showing must not press OK on a later message.
    ++m_exibicao;
    m_timerOk->stop();
    QDialog::hideEvent(event);
}

void TF_ImpressaoEtiquetasMensagem::iniciaOkAutomatico(int ms)
{
    // The count rises on hide, not on show, so a timer started just before exibe belongs to the
    // showing that follows.
    m_exibicaoTimer = m_exibicao;
    // Zero is a valid time and fires as soon as the event loop runs. Starting again while the
    // timer runs restarts the wait.
    m_timerOk->start(ms < 0 ? intervaloAutomatico : ms);
}

void TF_ImpressaoEtiquetasMensagem::paraOkAutomatico()
{
    m_timerOk->stop();
}

bool TF_ImpressaoEtiquetasMensagem::pressionaOkAutomatico()
{
    // isHidden tells whether the button itself was hidden by the caller, which is how a Yes/No
    // question is recognised here.
    if (!isVisible() || SpeedButton1->isHidden() || !SpeedButton1->isEnabled())
        return false;
    SpeedButton1->click();
    return true;
}

void TF_ImpressaoEtiquetasMensagem::reiniciaLeitor()
{
    if (montagem_pallet && g_leitorPallet)
        g_leitorPallet->ReiniciaLeituraPorta();
}

// Both OK and Sim end in accept, so the dialog code cannot tell them apart; resultado does, with 1
// and 6. Clearing the focus leaves no button focused in a window that is kept for the next
// message.
void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click()
{
    reiniciaLeitor();
    if (QWidget *f = focusWidget())
        f->clearFocus();
    resultado = 6;
    accept();
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click()
{
    reiniciaLeitor();
    if (QWidget *f = focusWidget())
        f->clearFocus();
    resultado = 7;
    reject();
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton1Click()
{
    reiniciaLeitor();
    resultado = 1;
    accept();
}

void TF_ImpressaoEtiquetasMensagem::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own Escape handling would close the window with resultado still 0. Going through
    // N1 runs SpeedButton3Click, so Esc answers 7 and restarts the reader like the button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        N1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}
