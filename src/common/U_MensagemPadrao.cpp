/*
 * Shows a message and waits for the operator. ExibeMensagem first moves to the user-interface
 * thread if needed, then builds a window for this one message, sets text, size and sound, and runs
 * it modally; showEvent plays the sound. The text and sound-file helpers also serve other screens.
 */
#include "common/U_MensagemPadrao.h"

#include "platform/core/Settings.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Sound.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

QString textoComQuebras(const QString &texto)
{
    QString t = texto;
    // The pair goes first: "a\r\nb\rc" becomes "a\nb\nc". Replacing lone returns first would turn
    // the pair into two line feeds and leave a blank line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString arquivoSomErro()
{
    // Read at each call, so a changed setting applies from the next message on.
    return fl::core::setting(QStringLiteral("sounds/error_file"), QStringLiteral("c:\\work\\Erro.wav")).toString();
}

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    resize(620, 220);

    auto *layout = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    auto *panelLayout = new QVBoxLayout(Panel1);
    lblMsg = new QLabel(Panel1);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setMinimumWidth(580);
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    lblMsg->setFont(f);
    QPalette p = lblMsg->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(p);
    panelLayout->addWidget(lblMsg);
    layout->addWidget(Panel1, 1);

    auto *buttons = new QHBoxLayout;
    btnSim = new QPushButton(QStringLiteral("&Sim"), this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnNao = new QPushButton(QStringLiteral("&Não"), this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // An auto-default button becomes the default when it gets the focus; switching that off keeps
    // Enter on Ok.
    btnSim->setAutoDefault(false);
    btnNao->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnSim);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnNao);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSim, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNao, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_MensagemPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (DisparaSomErro)
        fl::ui::playSound(arquivoSomErro());
}

void ExibeMensagem(const QString &texto, int tamanho, bool tocaSom)
{
    // Widgets may only be used on the application's thread. The test also prevents a deadlock,
    // because a blocking queued call to one's own thread would never return. The lambda copies its
    // arguments, and the caller waits until the message is closed.
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(qApp, [=] { ExibeMensagem(texto, tamanho, tocaSom); },
                                  Qt::BlockingQueuedConnection);
        return;
    }
    TF_MensagemPadrao janela;
    janela.lblMsg->setText(textoComQuebras(texto.trimmed()));
    QFont f = janela.lblMsg->font();
    f.setPointSize(tamanho);
    janela.lblMsg->setFont(f);
    // Must follow the text and the font, since both decide the size.
    janela.adjustSize(); // tall enough for the whole text at that size
    // Set before the modal run, because showEvent reads it.
    janela.DisparaSomErro = tocaSom;
    janela.btnSim->hide();
    janela.btnNao->hide();
    janela.btnOk->show();
    fl::ui::runModal(&janela);
}
