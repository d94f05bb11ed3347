/*
 * Fills a TEtiqueta with the fixed settings of a single label print, plus the port, layout,
 * company, pallet and box number of the caller.
 */
#include "labels/jobs/IniciaJobs.h"

namespace fl::labels {

TEtiqueta etiquetaPallet(const QString &portaImpressora, double idLayout, const QVariant &codigoEmpresa,
                         const QVariant &idPallet, const QString &numeroCaixa)
{
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.qtdEtiquetas = 1;
    e.sqlFixaImpressao.clear();
    // An empty number becomes ISENTO; "123" stays "123".
    e.numeroCaixa = numeroCaixa.isEmpty() ? QStringLiteral("ISENTO") : numeroCaixa;
    e.idPallet = idPallet;
    e.idLayoutImpressao = idLayout;
    e.codigoEmpresa = codigoEmpresa;
    e.portaImpressora = portaImpressora;
    return e;
}

} // namespace fl::labels
