/*
 * Shows messages with an OK button in the window behind the global F_ImpressaoEtiquetasMensagem.
 * titulo and corpo both go through mostra, which fills the window, may start a timer that presses
 * OK, and runs antes and depois around the display.
 */
#include "warehouse/MensagemWarehouse.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "pallet/U_Pallet.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

MensagemWarehouse::MensagemWarehouse(QWidget *tela) : QObject(tela)
{
    TimerMensagem = new QTimer(this);
    TimerMensagem->setObjectName(QStringLiteral("TimerMensagem"));
    TimerMensagem->setSingleShot(true);
    connect(TimerMensagem, &QTimer::timeout, this, fl::ui::guarded(this, [this] {
                TimerMensagem->stop();
                if (F_ImpressaoEtiquetasMensagem)
                    F_ImpressaoEtiquetasMensagem->pressionaOkAutomatico();
            }));
    if (!F_ImpressaoEtiquetasMensagem && !F_Pallet) {
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(tela);
        m_criou = true;
    }
}

MensagemWarehouse::~MensagemWarehouse()
{
    // m_criou limits the delete to a window made in the constructor. The global is reset so that
    // later null tests do not meet a dangling pointer.
    if (m_criou && !F_Pallet && F_ImpressaoEtiquetasMensagem) {
        delete F_ImpressaoEtiquetasMensagem;
        F_ImpressaoEtiquetasMensagem = nullptr;
    }
}

void MensagemWarehouse::titulo(const QString &texto, int tamanhoFonte)
{
    mostra(QString(), texto, tamanhoFonte);
}

void MensagemWarehouse::corpo(const QString &texto)
{
    mostra(texto, QString(), 0);
}

void MensagemWarehouse::mostra(const QString &painel, const QString &rotulo, int tamanhoFonte)
{
    if (!F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(qobject_cast<QWidget *>(parent()));
    TF_ImpressaoEtiquetasMensagem *w = F_ImpressaoEtiquetasMensagem;
    if (antes)
        antes();
    w->montagem_pallet = montando_pallet;
    // Both texts are written on every call, so the unused one is blanked instead of keeping the
    // previous message.
    w->Panel1->setText(painel);
    w->Label1->setText(rotulo);
    if (tamanhoFonte > 0) {
        QFont f = w->Label1->font();
        f.setPointSize(tamanhoFonte);
        w->Label1->setFont(f);
    }
    w->SpeedButton2->setVisible(false);
    w->SpeedButton3->setVisible(false);
    w->SpeedButton1->setVisible(true);
    if (mensagemAutomatica == 1) {
        TimerMensagem->setInterval(TF_ImpressaoEtiquetasMensagem::intervaloAutomatico);
        TimerMensagem->start();
    }
    w->exibe();
    // Stops a timeout still pending after OK was pressed by hand, which could otherwise close the
    // next message.
    TimerMensagem->stop();
    if (depois)
        depois();
}
