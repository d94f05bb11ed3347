#include "platform/zpl/ZplPainter.h"

#include "platform/zpl/ZplBarcode.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace fl::zpl {

namespace {

// The angles suit QTransform::rotate, which turns clockwise on screen because y grows downwards.
int angleOf(Orientation o)
{
    switch (o) {
    case Orientation::Rotated: return 90;
    case Orientation::Inverted: return 180;
    case Orientation::Bottom: return 270;
    default: return 0;
    }
}

// Places a local box (0,0,w,h) on the label: with ^FO its rotated box starts at the origin;
// with ^FT the local point `anchor` sits on the origin.
QTransform placement(const ZplElement &e, int w, int h, QPointF anchor)
{
    QTransform t;
    const int x = e.origin.x(), y = e.origin.y();
    const int a = angleOf(e.orientation);
    if (e.typeset) {
        // QTransform applies the last call to a point first: the anchor moves to (0,0), the field
        // turns about it, and the result is carried to the origin. In another order the field
        // would swing away from its position.
        t.translate(x, y);
        t.rotate(a);
        t.translate(-anchor.x(), -anchor.y());
        return t;
    }
    // Turning about (0,0) throws the box into negative coordinates, and this shift brings its
    // top-left corner back to the origin. A 100 x 20 box turned by 90° covers x from -20 to 0, so
    // it is moved right by h = 20.
    switch (a) {
    case 90: t.translate(x + h, y); break;
    case 180: t.translate(x + w, y + h); break;
    case 270: t.translate(x, y + w); break;
    default: t.translate(x, y); break;
    }
    t.rotate(a);
    return t;
}

QFont fontFor(char font, int height, int width)
{
    const bool scalable = !(font >= 'A' && font <= 'H');
    QFont f(scalable ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans Mono"));
    // QFont refuses a pixel size of zero or less, so a missing or tiny height becomes 4.
    f.setPixelSize(qMax(4, height));
    f.setBold(scalable);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    // The printer's font 0 is narrower than DejaVu Sans Condensed: 85 % of its width brings a
    // line of text to about the length the printer gives it.
    const double base = scalable ? 85.0 : 100.0;
    // A width or height of 0 means natural proportions. Height 40 with width 20 gives a ratio of
    // 0.5, which for a scalable font makes a stretch of 85 x 0.5 = 42.5, rounded to 43.
    const double ratio = width > 0 && height > 0 ? double(width) / height : 1.0;
    const int stretch = qBound(10, int(std::lround(base * ratio)), 400);
    if (stretch != 100)
        f.setStretch(stretch);
    return f;
}

// Where the baseline sits in a text cell of the given height (font 0 keeps about a quarter of
// its cell for descenders).
int baselineIn(int height)
{
    return int(std::lround(height * 0.78));
}

// Fills each line greedily and breaks only at spaces, so a word wider than the block stays whole
// on a line of its own. An empty paragraph still gives an empty line, so the result has at least
// one entry.
QStringList wrapLines(const QString &text, const QFontMetrics &fm, int width)
{
    QStringList out;
    const QStringList paragraphs = QString(text).replace(QStringLiteral("\\&"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        QString line;
        for (const QString &word : para.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                out.append(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        out.append(line);
    }
    return out;
}

// Takes a one-bit image in which index 1 is a black dot and makes index 0 transparent. Without
// this the white parts of a barcode or graphic would wipe out what was drawn beneath them. The new
// colour table goes on a copy, so the caller's image keeps its own.
QImage maskImage(const QImage &mono)
{
    QImage m = mono;
    m.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)});
    return m.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Keeps references only, so the label and the store must outlive it. The QPainter comes with each
// call, which lets the same object draw on the label or on the separate layer of a reverse field.
class LabelPainter {
public:
    LabelPainter(ZplLabel &label, const GraphicStore &store) : m_label(label), m_store(store) {}

    void paint(QPainter &p, ZplElement &e)
    {
        switch (e.kind) {
        case ZplElement::Kind::Text: text(p, e); break;
        case ZplElement::Kind::Barcode: barcode(p, e); break;
        case ZplElement::Kind::Box: box(p, e); break;
        case ZplElement::Kind::Circle: circle(p, e); break;
        case ZplElement::Kind::Diagonal: diagonal(p, e); break;
        case ZplElement::Kind::Graphic: graphic(p, e); break;
        }
    }

private:
    void text(QPainter &p, ZplElement &e)
    {
        const QFont font = fontFor(e.font, e.fontHeight, e.fontWidth);
        const QFontMetrics fm(font, p.device());
        const int h = e.fontHeight;
        QStringList lines;
        int w = 0;
        int lineStep = h + e.blockSpacing;
        if (e.blockWidth > 0) {
            lines = wrapLines(e.text, fm, e.blockWidth);
            if (lines.size() > e.blockLines) {
                m_label.problems.append(QStringLiteral("%1 text \"%2\" needs %3 lines, the block has %4: the rest is printed over the last line")
                                            .arg(e.command, e.text.left(40)).arg(lines.size()).arg(e.blockLines));
                const QString rest = lines.mid(e.blockLines - 1).join(QLatin1Char(' '));
                lines = lines.mid(0, e.blockLines - 1);
                lines.append(rest);
            }
            w = e.blockWidth;
        } else {
            lines = {e.text};
            w = fm.horizontalAdvance(e.text);
        }
        // Spacing lies between lines only, so one is taken off: 3 lines of height 30 with spacing
        // 5 give 3 x 35 - 5 = 100.
        const int boxH = int(lines.size()) * lineStep - e.blockSpacing;
        const int base = baselineIn(h);
        // For a block, the ^FT point is the baseline of the last line. In a box 100 high with
        // lines of 30, that is 100 - 30 + 23 = 93, the same y the loop below gives the third line
        // (2 x 35 + 23).
        const QPointF anchor(0, e.blockWidth > 0 ? boxH - h + base : base);
        p.save();
        p.setTransform(placement(e, w, boxH, anchor));
        p.setFont(font);
        p.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            int x = 0;
            const int lw = fm.horizontalAdvance(lines[i]);
            // The indent applies from the second line on, and only when the block is neither
            // centred nor right-justified.
            if (e.blockWidth > 0) {
                if (e.blockJustify == 'C')
                    x = (w - lw) / 2;
                else if (e.blockJustify == 'R')
                    x = w - lw;
                else if (i > 0)
                    x = e.blockIndent;
            }
            p.drawText(QPoint(x, i * lineStep + base), lines[i]);
        }
        // Must come before restore(), which drops the transform. For turned text this is the
        // upright rectangle in label dots.
        e.bounds = p.transform().mapRect(QRect(0, 0, w, boxH));
        p.restore();
    }

    void barcode(QPainter &p, ZplElement &e)
    {
        const BarcodeBitmap b = encodeBarcode(e);
        // A null bitmap means the data could not be encoded. The reason is reported and the bounds
        // are left alone.
        if (b.bars.isNull()) {
            m_label.problems.append(QStringLiteral("%1 barcode \"%2\" not drawn: %3").arg(e.command, QString::fromUtf8(e.data), b.error));
            return;
        }
        const int barsW = b.bars.width(), barsH = b.bars.height();
        const bool hrt = e.interpretation && !b.text.isEmpty();
        // The readable line grows with the bars: module width 2 gives 6 x 2 + 6 = 18 dots and a
        // gap of 3, while module width 10 would give 66 and is held at 60.
        const int hrtH = hrt ? qBound(10, 6 * e.moduleWidth + 6, 60) : 0;
        const int gap = hrt ? qMax(2, hrtH / 5) : 0;
        const int barsTop = hrt && e.interpretationAbove ? hrtH + gap : 0;
        const int totalH = barsH + (hrt ? hrtH + gap : 0);
        p.save();
        // The ^FT anchor is the foot of the bars, not of the whole box, so the bars stay in place
        // whether the readable line is above, below or absent.
        p.setTransform(placement(e, barsW, totalH, QPointF(0, barsTop + barsH)));
        p.drawImage(QPoint(0, barsTop), maskImage(b.bars));
        if (hrt) {
            const QFont font = fontFor('0', hrtH, 0);
            p.setFont(font);
            p.setPen(Qt::black);
            const QFontMetrics fm(font, p.device());
            const int textY = e.interpretationAbove ? baselineIn(hrtH) : barsH + gap + baselineIn(hrtH);
            p.drawText(QPoint((barsW - fm.horizontalAdvance(b.text)) / 2, textY), b.text);
        }
        e.bounds = p.transform().mapRect(QRect(0, 0, barsW, totalH));
        p.restore();
    }

    // Orientation plays no part here. With h = 50, an ^FT at y = 200 covers rows 150 to 199.
    QRect fieldRect(const ZplElement &e, int w, int h) const
    {
        // Graphic fields: ^FO is the top-left corner, ^FT the bottom-left one.
        return e.typeset ? QRect(e.origin.x(), e.origin.y() - h, w, h) : QRect(e.origin.x(), e.origin.y(), w, h);
    }

    void box(QPainter &p, ZplElement &e)
    {
        const QRect r = fieldRect(e, e.width, e.height);
        const QColor colour = e.white ? Qt::white : Qt::black;
        const int t = e.thickness;
        if (e.rounding > 0 && t * 2 < qMin(r.width(), r.height())) {
            // The radius is a share, in eighths, of half the shorter side: rounding 4 on a shorter
            // side of 80 gives 4 / 8 x 80 / 2 = 20. The inner radius is smaller by the thickness,
            // so the border keeps its width round the corners.
            const double radius = e.rounding / 8.0 * qMin(r.width(), r.height()) / 2.0;
            QPainterPath outer, inner;
            outer.addRoundedRect(QRectF(r), radius, radius);
            inner.addRoundedRect(QRectF(r).adjusted(t, t, -t, -t), qMax(0.0, radius - t), qMax(0.0, radius - t));
            p.fillPath(outer.subtracted(inner), colour);
        } else if (t * 2 >= r.width() || t * 2 >= r.height()) {
            // The borders meet, so no hole is left. Plain lines come this way too: a box 400 wide
            // and 3 high with thickness 3.
            p.fillRect(r, colour);
        } else {
            p.fillRect(QRect(r.left(), r.top(), r.width(), t), colour);
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. For rows 0 to
            // 49 and t = 3 the bar starts at 47 and fills 47 to 49.
            p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), colour);
            p.fillRect(QRect(r.left(), r.top(), t, r.height()), colour);
            p.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), colour);
        }
        e.bounds = r;
    }

    void circle(QPainter &p, ZplElement &e)
    {
        const QRect r = fieldRect(e, e.width, e.width);
        const QColor colour = e.white ? Qt::white : Qt::black;
        QPainterPath outer, inner;
        // The inner path stays empty when the thickness reaches the centre, and subtracting it
        // then leaves a full disc.
        outer.addEllipse(QRectF(r));
        if (e.thickness * 2 < e.width)
            inner.addEllipse(QRectF(r).adjusted(e.thickness, e.thickness, -e.thickness, -e.thickness));
        p.fillPath(outer.subtracted(inner), colour);
        e.bounds = r;
    }

    void diagonal(QPainter &p, ZplElement &e)
    {
        const QRect r = fieldRect(e, e.width, e.height);
        const int t = e.thickness;
        // The line is a parallelogram with flat ends on the top and bottom edges, so the thickness
        // is measured horizontally. Leaning left in a box 100 wide with t = 4, it runs from x 0-4
        // at the top to 96-100 at the bottom.
        QPolygon poly;
        if (e.leaning)
            poly << r.topLeft() << QPoint(r.left() + t, r.top()) << QPoint(r.right() + 1, r.bottom() + 1) << QPoint(r.right() + 1 - t, r.bottom() + 1);
        else
            poly << QPoint(r.left(), r.bottom() + 1) << QPoint(r.left() + t, r.bottom() + 1) << QPoint(r.right() + 1, r.top()) << QPoint(r.right() + 1 - t, r.top());
        QPainterPath path;
        path.addPolygon(poly);
        p.fillPath(path, e.white ? Qt::white : Qt::black);
        e.bounds = r;
    }

    void graphic(QPainter &p, ZplElement &e)
    {
        const QImage g = m_store.find(e.graphicName);
        if (g.isNull())
            return; // reported by the interpreter
        // Unsmoothed scaling repeats whole dots; smoothing would bring in greys between black and
        // white.
        const QImage scaled = g.scaled(g.width() * e.magX, g.height() * e.magY, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QRect r = fieldRect(e, scaled.width(), scaled.height());
        p.drawImage(r.topLeft(), maskImage(scaled));
        e.bounds = r;
    }

    ZplLabel &m_label;
    const GraphicStore &m_store;
};

// Kept as the printer's dots: one bit each (a 4 x 6 inch label at 203 dpi is 124 KB, not 4 MB).
// Drawing is unsmoothed, so every pixel is black or white; Qt's dithering conversion is not
// needed and costs more than the drawing.
QImage toDots(const QImage &rgb)
{
    QImage dots(rgb.size(), QImage::Format_Mono);
    // Index 1 is black, so a set bit in the rows below is a printed dot.
    dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    dots.setDotsPerMeterX(rgb.dotsPerMeterX());
    dots.setDotsPerMeterY(rgb.dotsPerMeterY());
    const int w = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *dst = dots.scanLine(y);
        // Format_Mono keeps the leftmost pixel in the highest bit. A row of 20 pixels takes 3
        // bytes; the last one reads only 4 pixels and its low four bits stay 0. Green alone is
        // tested because the pixels are black or white. The source must have 32 bits per pixel.
        for (int byte = 0; byte < (w + 7) / 8; ++byte) {
            uchar bits = 0;
            const int x0 = byte * 8;
            const int n = qMin(8, w - x0);
            for (int k = 0; k < n; ++k)
                if (qGreen(src[x0 + k]) < 128)
                    bits |= uchar(0x80 >> k);
            dst[byte] = bits;
        }
    }
    return dots;
}

} // namespace

void paintLabel(ZplLabel &label, const GraphicStore &store)
{
    int w = qMax(1, label.widthDots);
    // A label without a length is drawn 6 inches long, 1218 dots at 203 dpi.
    int h = label.lengthDots > 0 ? label.lengthDots : 6 * label.dpi;
    // The product is widened before multiplying, since two large int sides such as 50000 x 50000
    // would overflow. A label of 4000 x 8000 dots is over the limit and is cut to 6000 long.
    if (qsizetype(w) * h > kMaxLabelPixels) {
        label.problems.append(QStringLiteral("label of %1 x %2 dots is larger than the preview draws; cut to %3 dots long")
                                  .arg(w).arg(h).arg(kMaxLabelPixels / w));
        if (w > 32000)
            w = 32000;
        h = int(qMax<qsizetype>(1, kMaxLabelPixels / w));
    }
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(std::lround(label.dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(label.dpi / 0.0254)));
    LabelPainter painter(label, store);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        for (ZplElement &e : label.elements) {
            if (!e.reverse) {
                painter.paint(p, e);
                continue;
            }
            // Reverse field: draw on a layer, then invert what lies under its black dots.
            QImage layer(w, h, QImage::Format_RGB32);
            // The layer has the label's size, so the element keeps its coordinates, and it starts
            // white, so each dark pixel belongs to this element.
            layer.fill(Qt::white);
            {
                QPainter lp(&layer);
                lp.setRenderHint(QPainter::Antialiasing, false);
                lp.setRenderHint(QPainter::TextAntialiasing, false);
                painter.paint(lp, e);
            }
            // The painter has to let go of the image before its pixels are changed directly.
            p.end();
            // A field may lie partly or wholly off the label; clipping keeps the pixel access
            // inside both images, and an empty area skips the loops.
            const QRect area = e.bounds.intersected(image.rect());
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const QRgb *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
                QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = area.left(); x <= area.right(); ++x) {
                    // White under the field turns black and black turns white, so where two
                    // reverse fields overlap the second undoes the first.
                    if (qGray(src[x]) < 128)
                        dst[x] = qGray(dst[x]) < 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                }
            }
            // begin() resets the painter's settings, so the hints must be given again or later
            // elements could be smoothed.
            p.begin(&image);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setRenderHint(QPainter::TextAntialiasing, false);
        }
    }
    // Turned only after all drawing, so the elements' bounds still refer to the upright label.
    if (label.upsideDown)
        image = image.transformed(QTransform().rotate(180));
    label.image = toDots(image);
}

} // namespace fl::zpl
