/*
 * Prepares a screen's label record for a job: copies it, settles the database name and recognises
 * boxes without a number.
 */
#include "labels/TEtiqueta.h"

namespace fl::labels {

TEtiqueta copiaParaJob(const TEtiqueta &origem)
{
    TEtiqueta copia = origem;
    copia.Q_ParametrosAdicionais = nullptr;
    copia.atualizarQuantidadeEtiquetasInternasImpressas = false;
    copia.etiquetaInterna = false;
    return copia;
}

QString nomeBancoJob(const TEtiqueta &etiqueta)
{
    const QString nome = etiqueta.dataBaseName.trimmed();
    return nome.isEmpty() ? QStringLiteral("data_base") : nome;
}

bool caixaIsenta(const TEtiqueta &etiqueta)
{
    // Blanks are not trimmed: "isento" matches, "ISENTO " does not.
    return etiqueta.numeroCaixa.toUpper() == QLatin1String("ISENTO");
}

} // namespace fl::labels
