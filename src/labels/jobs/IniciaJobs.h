#pragma once

// Records for the kinds of label job that screens of this library start.

#include "labels/TEtiqueta.h"

#include <QString>
#include <QVariant>

namespace fl::labels {

// A pallet label (or a box label chosen at mounting): prints the layout once to the port, with
// no validation and no box record. `numeroCaixa` "ISENTO" for a pallet label.
TEtiqueta etiquetaPallet(const QString &portaImpressora, double idLayout, const QVariant &codigoEmpresa,
                         const QVariant &idPallet, const QString &numeroCaixa);

} // namespace fl::labels
