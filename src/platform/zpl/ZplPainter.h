#pragma once

#include "platform/zpl/ZplGraphics.h"
#include "platform/zpl/ZplLabel.h"

namespace fl::zpl {

// The largest picture drawn, in dots (a 4 x 6 inch label at 600 dpi is 8.6 million).
inline constexpr qsizetype kMaxLabelPixels = 24 * 1000 * 1000;

// Draws the label as the printer would print it (black dots on white, no smoothing) into
// label.image (Format_Mono, the label's resolution in its dots per metre), and records each
// element's bounds. Barcode errors and missing graphics are
// added to label.problems. Needs a QGuiApplication (fonts).
void paintLabel(ZplLabel &label, const GraphicStore &store);

} // namespace fl::zpl
