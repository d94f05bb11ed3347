/*
 * Gives the report model its behaviour: finding values by field name, building elements, computing
 * page geometry in millimetres and turning an element into text. elementText() joins these: it
 * reads the element through a context that supplies the current row, the row range and the page
 * numbers, then applies the element's format. A lookup that misses gives an empty value or a zero
 * sum and raises no error, so a misspelled field shows only in the output.
 */
#include "platform/ui/report/Report.h"

#include "platform/ui/report/NumberFormat.h"

#include "platform/core/FormatSettings.h"

namespace fl::report {

// Case is ignored, and of two fields with the same name the first is found.
int ReportData::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportData::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    const auto &r = rows[static_cast<std::size_t>(row)];
    // A row may hold fewer values than there are fields; the absent ones read as empty.
    return c < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(c)] : QVariant();
}

Element Element::label(const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment alignment)
{
    Element e;
    e.kind = Kind::Text;
    e.rect = rect;
    e.text = text;
    e.font = font;
    e.alignment = alignment;
    return e;
}

Element Element::field(const QRectF &rect, const QString &field, const QString &format, const QFont &font,
                       Qt::Alignment alignment)
{
    // The field name travels in the text member, where elementText() reads it back as a name for
    // the Field and Sum kinds.
    Element e = label(rect, field, font, alignment);
    e.kind = Kind::Field;
    e.format = format;
    return e;
}

Element Element::sum(const QRectF &rect, const QString &field, const QString &format, const QFont &font,
                     Qt::Alignment alignment)
{
    Element e = label(rect, field, font, alignment);
    e.kind = Kind::Sum;
    e.format = format;
    return e;
}

Element Element::system(Kind kind, const QRectF &rect, const QFont &font, Qt::Alignment alignment)
{
    // The text stays empty because these kinds take theirs from the context when the element is
    // printed.
    Element e = label(rect, QString(), font, alignment);
    e.kind = kind;
    return e;
}

Element Element::picture(const QRectF &rect, const QImage &image)
{
    Element e;
    e.kind = Kind::Image;
    e.rect = rect;
    e.image = image;
    return e;
}

Element Element::line(double top, double left, double width, double lineWidth)
{
    Element e;
    e.kind = Kind::Line;
    // The parameters come as top then left, the rectangle wants left then top: line(10, 5, 180, w)
    // runs from x 5 to x 185 at y 10.
    e.rect = QRectF(left, top, width, 0);
    e.lineWidth = lineWidth;
    return e;
}

QSizeF Report::pageSizeMm() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the sides, so A4 goes from 210 by 297 to 297 by 210.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QRectF Report::printableRectMm() const
{
    const QSizeF s = pageSizeMm();
    // Margins apply to the page as already turned: A4 portrait with 10 mm on each side leaves 190
    // by 277 starting at (10, 10).
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

QVariant ReportContext::value(const QString &field) const
{
    return report ? report->data.value(row, field) : QVariant();
}

double ReportContext::sum(const QString &field) const
{
    if (!report)
        return 0;
    const int c = report->data.fieldIndex(field);
    if (c < 0)
        return 0;
    double total = 0;
    // Both ends count, so rows 2 to 4 add three values, and a last row below the first gives 0.
    // Values that do not convert to a number add 0.
    for (int r = firstRow; r <= lastRow && r < report->data.rowCount(); ++r) {
        const auto &row = report->data.rows[static_cast<std::size_t>(r)];
        if (c < static_cast<int>(row.size()))
            total += row[static_cast<std::size_t>(c)].toDouble();
    }
    return total;
}

QString elementText(const Element &e, const ReportContext &ctx)
{
    switch (e.kind) {
    case Element::Kind::Text:
        return e.text;
    case Element::Kind::Field:
        return formatValue(ctx.value(e.text), e.format);
    case Element::Kind::Sum:
        return formatNumber(ctx.sum(e.text), e.format);
    case Element::Kind::Count:
        return formatNumber(ctx.count(), e.format.isEmpty() ? QStringLiteral("0") : e.format);
    case Element::Kind::PageNumber:
        return QString::number(ctx.page);
    case Element::Kind::PageCount:
        return QString::number(ctx.pageCount);
    case Element::Kind::PrintDate:
        // The format is a Qt date pattern here, not a number picture.
        return ctx.printDate.date().toString(
            e.format.isEmpty() ? fl::core::FormatSettings::instance().shortDateFormat : e.format);
    case Element::Kind::Computed:
        // Calling an empty std::function would throw, so an element without one prints blank.
        return e.compute ? e.compute(ctx) : QString();
    case Element::Kind::Image:
    case Element::Kind::Line:
    case Element::Kind::Box:
        return {};
    }
    return {};
}

} // namespace fl::report
