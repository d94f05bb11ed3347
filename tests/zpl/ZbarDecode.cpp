/*
 * Turns a picture into 8-bit grey, has zbar scan it with every symbology enabled, and copies each
 * symbol found into Qt types before the zbar objects are destroyed.
 */
#include "zpl/ZbarDecode.h"

#include <zbar.h>

using namespace zbar;

QList<DecodedSymbol> decodeBarcodes(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width(), h = grey.height();
    QByteArray pixels(qsizetype(w) * h, '\0');
    // Copied row by row because Qt pads scan lines to 4 bytes: a 50-pixel row takes 52, while zbar
    // expects 50.
    for (int y = 0; y < h; ++y)
        memcpy(pixels.data() + qsizetype(y) * w, grey.constScanLine(y), size_t(w));
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *img = zbar_image_create();
    zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img, unsigned(w), unsigned(h));
    // No cleanup handler is given, so pixels keeps ownership and must outlive img.
    zbar_image_set_data(img, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, img);
    QList<DecodedSymbol> out;
    for (const zbar_symbol_t *s = zbar_image_first_symbol(img); s; s = zbar_symbol_next(s)) {
        DecodedSymbol d;
        d.type = QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s)));
        d.data = QByteArray(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
        d.gs1 = (zbar_symbol_get_modifiers(s) & (1u << ZBAR_MOD_GS1)) != 0;
        out.append(d);
    }
    zbar_image_destroy(img);
    zbar_image_scanner_destroy(scanner);
    return out;
}
