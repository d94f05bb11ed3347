/*
 * Shows lot and order messages in the shared station message window; the MensagemLote overload
 * only unpacks its fields for the other one.
 */
#include "station/AvisoEstacao.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "station/rules/LoteProducao.h"

#include <QLabel>
#include <QToolButton>

namespace fl::station {

void avisoEstacao(QWidget *parent, const MensagemLote &m)
{
    avisoEstacao(parent, m.texto, m.painel, m.vermelho, m.fonte);
}

void avisoEstacao(QWidget *parent, const QString &texto, bool painel, bool vermelho, int fonte)
{
    // The window is shared through a global, so `parent` matters only for the call that creates
    // it.
    if (!F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(parent);
    TF_ImpressaoEtiquetasMensagem *w = F_ImpressaoEtiquetasMensagem;
    QLabel *alvo = painel ? w->Panel1 : w->Label1;
    // Both texts are written each time, so that the unused one does not keep an earlier message.
    w->Panel1->setText(painel ? texto : QString());
    w->Label1->setText(painel ? QString() : texto);
    if (fonte > 0) {
        QFont f = alvo->font();
        f.setPointSize(fonte);
        alvo->setFont(f);
    }
    if (vermelho)
        painel ? w->setCorPainel(Qt::red) : w->setCorRotulo(Qt::red);
    w->SpeedButton2->setVisible(false);
    w->SpeedButton3->setVisible(false);
    w->SpeedButton1->setVisible(true);
    w->exibe();
}

} // namespace fl::station
