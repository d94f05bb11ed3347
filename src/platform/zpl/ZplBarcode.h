#pragma once

#include "platform/zpl/ZplLabel.h"

#include <QImage>
#include <QString>

namespace fl::zpl {

// A barcode drawn by libzint at the label's dots, not yet rotated: Format_Mono, colour 1 =
// bar, bars moduleWidth dots wide and `height` dots tall (2-D symbols: square modules of
// `magnification` dots). `text` is the human-readable line a printer would print.
struct BarcodeBitmap {
    QImage bars;
    QString text;
    QString error;   // zint's message when nothing could be encoded
};

// Encodes with zint. GS1 data that fails verification is still drawn (as the printer would
// print it); the GS1 check reports it separately (Gs1.h).
BarcodeBitmap encodeBarcode(const ZplElement &barcode);

} // namespace fl::zpl
