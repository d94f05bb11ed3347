/*
 * Shows one message in the shared station window, setting its text, look and automatic closing
 * before the modal showing and undoing the temporary parts after it.
 */
#include "station/MensagemEstacao.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"

#include <QLabel>
#include <QToolButton>

namespace fl::station {

void mensagemEstacao(QWidget *dono, const QString &texto, const OpcoesMensagem &o)
{
    if (!F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(dono);
    TF_ImpressaoEtiquetasMensagem &w = *F_ImpressaoEtiquetasMensagem;
    // Stops an automatic OK still running from an earlier message, which could otherwise close
    // this one.
    w.paraOkAutomatico();
    w.montagem_pallet = o.montagemPallet;
    w.Panel1->setText(o.noPainel ? texto : QString());
    w.Label1->setText(o.noPainel ? QString() : texto);
    w.SpeedButton1->setVisible(true);
    w.SpeedButton2->setVisible(false);
    w.SpeedButton3->setVisible(false);
    const QFont fonteAnterior = w.Panel1->font();
    // Saved before any change, so that the colour can be put back after the window closes.
    const QPalette paletaAnterior = w.Panel1->palette();
    if (o.fonte > 0) {
        QFont f = fonteAnterior;
        f.setPointSize(o.fonte);
        w.Panel1->setFont(f);
    }
    if (o.cor.isValid())
        w.setCorPainel(o.cor);
    // Has to start before exibe(), which returns only once the message is closed.
    if (o.automatica)
        w.iniciaOkAutomatico();
    w.exibe();
    w.paraOkAutomatico();
    // Colours belong to one message; the 15-point font after a limit message stays, as the
    // pallet screen expects.
    if (o.cor.isValid())
        w.Panel1->setPalette(paletaAnterior);
}

} // namespace fl::station
