/*
 * Turns one parsed barcode element into a one-bit image with libzint. encodeBarcode maps the
 * element's symbology and options onto a zint symbol, encodes the data and has zint rasterise it,
 * then toModules enlarges that raster to printer dots. Failures at any of these stages come back
 * in the result's error text, with no image set.
 */
#include "platform/zpl/ZplBarcode.h"

#include "platform/zpl/Gs1.h"

#include <zint.h>

namespace fl::zpl {

namespace {

// Owns the zint handle, so each early return in encodeBarcode frees it. Keep it uncopied: a copy
// would delete the same handle twice.
struct Symbol {
    zint_symbol *s = ZBarcode_Create();
    ~Symbol() { ZBarcode_Delete(s); }
};

// zint's raster at one pixel per module, scaled to dots.
QImage toModules(const zint_symbol *s, int moduleDots, int heightDots, bool twoD)
{
    const int w = s->bitmap_width;
    const int h = s->bitmap_height;
    QImage img(w, h, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    img.fill(0);
    const unsigned char *p = s->bitmap;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The bitmap is three bytes per pixel with no row padding. Bars are black on white, so
            // one channel is enough to tell them apart.
            const unsigned char *px = p + (qsizetype(y) * w + x) * 3;
            if (px[0] < 128)
                img.setPixel(x, y, 1);
        }
    }
    const int targetW = w * moduleDots;
    const int targetH = twoD ? h * moduleDots : qMax(1, heightDots);
    // Fast transformation repeats pixels and keeps bar edges sharp. A linear raster 95 modules
    // wide at 3 dots becomes 285 dots wide, while its height is stretched to heightDots on its
    // own.
    return img.scaled(targetW, targetH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

BarcodeBitmap encodeBarcode(const ZplElement &e)
{
    BarcodeBitmap out;
    Symbol sym;
    zint_symbol *s = sym.s;
    s->show_hrt = 0;
    s->scale = 0.5f; // one pixel per module
    s->whitespace_width = 0;
    s->whitespace_height = 0;
    s->border_width = 0;
    s->output_options = BARCODE_NO_QUIET_ZONES;
    // Guard bars stay level with the others, since toModules stretches the whole raster and would
    // stretch a descent too.
    s->guard_descent = 0;
    s->height = 10;
    QByteArray input = e.data;
    bool twoD = false;
    switch (e.symbology) {
    case Symbology::Code128:
        if (e.gs1) {
            QString problem;
            const QString bracketed = gs1Bracketed(e.data, &problem);
            if (bracketed.isEmpty()) {
                out.error = problem;
                return out;
            }
            s->symbology = BARCODE_GS1_128;
            // The no-check flag lets zint draw values with a wrong check digit or date.
            s->input_mode = GS1_MODE | GS1NOCHECK_MODE;
            input = bracketed.toLatin1();
        } else {
            s->symbology = BARCODE_CODE128;
            s->input_mode = UNICODE_MODE;
        }
        break;
    case Symbology::Ean13:
        s->symbology = BARCODE_EANX;
        // A check digit supplied by the layout is cut off here and zint computes its own, so a
        // wrong one does not stop the drawing.
        input = ean13Digits(e.data).left(12);
        break;
    case Symbology::Interleaved2of5:
        s->symbology = BARCODE_C25INTER;
        s->option_2 = e.checkDigit ? 1 : 0;
        break;
    case Symbology::Code39:
        s->symbology = BARCODE_CODE39;
        s->option_2 = e.checkDigit ? 1 : 0;
        input = input.toUpper();
        break;
    case Symbology::QrCode:
        s->symbology = BARCODE_QRCODE;
        s->input_mode = UNICODE_MODE;
        s->option_1 = e.mode == 'L' ? 1 : e.mode == 'M' ? 2 : e.mode == 'H' ? 4 : 3;
        twoD = true;
        break;
    case Symbology::DataMatrix:
        s->symbology = BARCODE_DATAMATRIX;
        s->input_mode = e.gs1 ? (GS1_MODE | GS1NOCHECK_MODE) : UNICODE_MODE;
        if (e.gs1) {
            QString problem;
            const QString bracketed = gs1Bracketed(e.data, &problem);
            if (!bracketed.isEmpty())
                input = bracketed.toLatin1();
        }
        twoD = true;
        break;
    }
    if (input.isEmpty()) {
        out.error = QStringLiteral("no data");
        return out;
    }
    int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(input.constData()), int(input.size()));
    // Results below ZINT_ERROR are warnings and still give a symbol.
    if (rc >= ZINT_ERROR && s->input_mode == UNICODE_MODE && e.symbology != Symbology::QrCode) {
        // Not valid UTF-8 (a label without ^CI28): the bytes as they are.
        ZBarcode_Clear(s);
        s->input_mode = DATA_MODE;
        rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(input.constData()), int(input.size()));
    }
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromUtf8(s->errtxt);
        return out;
    }
    rc = ZBarcode_Buffer(s, 0);
    if (rc >= ZINT_ERROR || !s->bitmap) {
        out.error = QString::fromUtf8(s->errtxt);
        return out;
    }
    const int module = twoD ? qMax(1, e.magnification) : qMax(1, e.moduleWidth);
    out.bars = toModules(s, module, e.height, twoD);
    out.text = QString::fromUtf8(reinterpret_cast<const char *>(s->text));
    // Linear symbols fall back to the raw data as their readable line; for 2-D symbols an empty
    // text stays empty.
    if (out.text.isEmpty() && !twoD)
        out.text = QString::fromUtf8(e.data);
    return out;
}

} // namespace fl::zpl
