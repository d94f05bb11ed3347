/*
 * Lays a report out and paints it in two passes. Paginator walks the rows once, measures each band
 * and stacks it on the current page; the painting functions then turn those millimetre positions
 * into pixels for an image, a printer or a PDF. Texts are worked out again while painting, because
 * the page count is known only after the last band is placed. A PlacedBand points at a Band inside
 * the report, so the report has to outlive its layout and keep its bands where they are.
 */
#include "platform/ui/report/ReportLayout.h"

#include <QPageRanges>

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace fl::report {

namespace {

// High resolution keeps font metric rounding small, and one fixed value makes page breaks
// independent of the device painted on later.
constexpr double kMeasureDpi = 1200.0;

const QPaintDevice &measureDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kMeasureDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

// Stacks bands downward from m_y and opens a new page when one would reach into the footer's
// space.
class Paginator {
public:
    Paginator(const Report &r, ReportLayout &out) : m_report(r), m_out(out)
    {
        const QRectF area = r.printableRectMm();
        m_top = area.top();
        m_footerTop = area.bottom() - (r.pageFooter.isEmpty() ? 0.0 : r.pageFooter.height);
    }

    void run()
    {
        const ReportData &data = m_report.data;
        const int rows = data.rowCount();
        m_nextRow = rows > 0 ? 0 : -1;
        startPage();
        place(m_report.title, m_nextRow, 0, rows - 1);

        const int levels = static_cast<int>(m_report.groups.size());
        std::vector<int> groupStart(static_cast<std::size_t>(levels), 0);
        for (int row = 0; row < rows; ++row) {
            // Staying at `levels` means no group changed, so the footer and header loops below do
            // nothing. With two levels, a change in the outer one gives 0: footers 1, 0 close,
            // then headers 0, 1 open, even if the inner value is equal in both rows.
            int changed = levels; // outermost level whose value changed
            if (row == 0) {
                changed = 0;
            } else {
                for (int g = 0; g < levels; ++g) {
                    const QString &f = m_report.groups[static_cast<std::size_t>(g)].field;
                    if (data.value(row, f) != data.value(row - 1, f)) {
                        changed = g;
                        break;
                    }
                }
            }
            // These footers belong to the groups that ended at row - 1, so they must run before
            // groupStart is overwritten for the new ones.
            if (row > 0)
                for (int g = levels - 1; g >= changed; --g)
                    place(m_report.groups[static_cast<std::size_t>(g)].footer, row - 1,
                          groupStart[static_cast<std::size_t>(g)], row - 1);
            m_nextRow = row;
            for (int g = changed; g < levels; ++g) {
                groupStart[static_cast<std::size_t>(g)] = row;
                // A header prints before its rows, so the end of its group is looked up ahead for
                // its sums.
                place(m_report.groups[static_cast<std::size_t>(g)].header, row, row,
                      groupEnd(row, g));
            }
            place(m_report.detail, row, row, row);
            // Moves on only after the detail is placed: if the detail of row 5 starts a new page,
            // the footer of the page it leaves still reads row 4.
            m_lastRow = row;
        }
        if (rows > 0)
            for (int g = levels - 1; g >= 0; --g)
                place(m_report.groups[static_cast<std::size_t>(g)].footer, rows - 1,
                      groupStart[static_cast<std::size_t>(g)], rows - 1);
        place(m_report.summary, rows > 0 ? rows - 1 : -1, 0, rows - 1);
        finishPage();
    }

private:
    // The last row of the group of level g that starts at `row`.
    int groupEnd(int row, int level) const
    {
        const ReportData &data = m_report.data;
        int last = row;
        while (last + 1 < data.rowCount()) {
            bool same = true;
            // Outer levels count too, as an inner group ends when an outer value changes. For rows
            // (A, x), (A, x), (B, x), level 1 from row 0 ends at row 1.
            for (int g = 0; g <= level && same; ++g) {
                const QString &f = m_report.groups[static_cast<std::size_t>(g)].field;
                same = data.value(last + 1, f) == data.value(row, f);
            }
            if (!same)
                break;
            ++last;
        }
        return last;
    }

    PlacedBand measure(const Band &band, double top, int row, int first, int last) const
    {
        PlacedBand pb;
        pb.band = &band;
        pb.top = top;
        pb.row = row;
        pb.firstRow = first;
        pb.lastRow = last;
        double height = band.height;
        ReportContext ctx;
        ctx.report = &m_report;
        ctx.row = row;
        ctx.firstRow = first;
        ctx.lastRow = last;
        ctx.printDate = m_out.printDate;
        for (const Element &e : band.elements) {
            double h = e.rect.height();
            if (e.visible && e.stretch) {
                const double need = textHeightMm(elementText(e, ctx), e.font, e.rect.width(), e.wordWrap);
                h = std::max(h, need);
                // The band grows by the largest excess, not by the sum: in a 10 mm band, a 4 mm
                // element that needs 9 mm gives 15 mm.
                height = std::max(height, band.height + (h - e.rect.height()));
            }
            // Hidden and fixed elements get an entry too, since paintPage() matches heights to
            // elements by index.
            pb.elementHeights.push_back(h);
        }
        pb.height = height;
        return pb;
    }

    void place(const Band &band, int row, int first, int last)
    {
        if (band.isEmpty())
            return;
        PlacedBand pb = measure(band, m_y, row, first, last);
        // A band taller than the page body goes on a fresh page as it is; without m_hasBody it
        // would first leave a page with no body. The tiny tolerance keeps rounding in the added
        // heights from pushing out a band that fits exactly.
        if (m_y + pb.height > m_footerTop + 1e-9 && m_hasBody) {
            finishPage();
            // The new page's header reads the row of the band that moved there.
            m_nextRow = row;
            startPage();
            pb.top = m_y;
        }
        m_y += pb.height;
        m_hasBody = true;
        m_out.pages.back().bands.push_back(std::move(pb));
    }

    void startPage()
    {
        m_out.pages.emplace_back();
        m_y = m_top;
        m_hasBody = false;
        const Band &header = m_report.pageHeader;
        if (!header.isEmpty()) {
            PlacedBand pb = measure(header, m_y, m_nextRow, 0, m_report.data.rowCount() - 1);
            m_y += pb.height;
            m_out.pages.back().bands.push_back(std::move(pb));
        }
    }

    void finishPage()
    {
        const Band &footer = m_report.pageFooter;
        if (!footer.isEmpty())
            m_out.pages.back().bands.push_back(
                measure(footer, m_footerTop, m_lastRow, 0, m_report.data.rowCount() - 1));
    }

    const Report &m_report;
    ReportLayout &m_out;
    double m_top = 0;
    double m_footerTop = 0;
    double m_y = 0;
    bool m_hasBody = false;
    int m_nextRow = -1;
    int m_lastRow = -1;
};

} // namespace

ReportContext ReportLayout::context(const Report &report, int page, const PlacedBand &band) const
{
    ReportContext ctx;
    ctx.report = &report;
    ctx.row = band.row;
    ctx.firstRow = band.firstRow;
    ctx.lastRow = band.lastRow;
    ctx.page = page + 1;
    ctx.pageCount = pageCount();
    ctx.printDate = printDate;
    return ctx;
}

// Converts the width to pixels of the measuring device and the result back: 50 mm is about 2362 px
// at 1200 dpi. The box is very tall so that its height never limits the text, and an empty text is
// measured as a space to keep one line's height.
double textHeightMm(const QString &text, const QFont &font, double widthMm, bool wordWrap)
{
    const double pxPerMm = kMeasureDpi / 25.4;
    QFontMetricsF fm(font, &measureDevice());
    const int flags = wordWrap ? Qt::TextWordWrap : 0;
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * pxPerMm, 1e7), flags,
                                     text.isEmpty() ? QStringLiteral(" ") : text);
    return r.height() / pxPerMm;
}

ReportLayout layoutReport(const Report &report)
{
    ReportLayout out;
    // Fixed once, so every page prints the same moment.
    out.printDate = report.printDate.isValid() ? report.printDate : QDateTime::currentDateTime();
    Paginator(report, out).run();
    return out;
}

void paintPage(QPainter &painter, const Report &report, const ReportLayout &layout, int pageIndex,
               double pxPerMm)
{
    if (pageIndex < 0 || pageIndex >= layout.pageCount())
        return;
    painter.save();
    const PageLayout &page = layout.pages[static_cast<std::size_t>(pageIndex)];
    const double left = report.margins.left();
    for (const PlacedBand &pb : page.bands) {
        const ReportContext ctx = layout.context(report, pageIndex, pb);
        for (std::size_t i = 0; i < pb.band->elements.size(); ++i) {
            const Element &e = pb.band->elements[i];
            if (!e.visible)
                continue;
            const double h = i < pb.elementHeights.size() ? pb.elementHeights[i] : e.rect.height();
            // pb.top already counts from the page's top edge, while element positions start at the
            // left margin, so only that margin is added.
            const QRectF mm(left + e.rect.left(), pb.top + e.rect.top(), e.rect.width(), h);
            const QRectF px(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
            switch (e.kind) {
            case Element::Kind::Image: {
                if (e.image.isNull())
                    break;
                QSizeF size = QSizeF(e.image.size()).scaled(px.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(px.topLeft(), size), e.image);
                break;
            }
            case Element::Kind::Line:
                painter.setPen(QPen(e.color, e.lineWidth * pxPerMm));
                painter.drawLine(px.topLeft(), px.topRight());
                break;
            case Element::Kind::Box:
                painter.setPen(QPen(e.color, e.lineWidth * pxPerMm));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(px);
                break;
            default: {
                painter.setFont(e.font);
                painter.setPen(e.color);
                int flags = static_cast<int>(e.alignment);
                if (e.wordWrap)
                    flags |= Qt::TextWordWrap;
                painter.drawText(px, flags, elementText(e, ctx));
                break;
            }
            }
        }
    }
    painter.restore();
}

QImage renderPage(const Report &report, const ReportLayout &layout, int pageIndex, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    const QSizeF mm = report.pageSizeMm();
    QImage image(qMax(1, qRound(mm.width() * pxPerMm)), qMax(1, qRound(mm.height() * pxPerMm)),
                 QImage::Format_ARGB32_Premultiplied);
    // Must match pxPerMm and be set before painting starts: fonts sized in points follow the
    // image's resolution and would otherwise not scale with the rectangles. At 96 dpi this is
    // 3780.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, report, layout, pageIndex, pxPerMm);
    return image;
}

void renderReport(const Report &report, const ReportLayout &layout, QPagedPaintDevice &device)
{
    const QPageLayout pageLayout(report.pageSize, report.orientation, QMarginsF(0, 0, 0, 0),
                                 QPageLayout::Millimeter);
    // Set before painting begins so that the first page has it. The device margins are zero
    // because the layout's positions already count from the paper's edge.
    device.setPageLayout(pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("the report could not be sent to the printer or file");
    const double pxPerMm = device.logicalDpiX() / 25.4;
    // A printer set to a page range (by the print dialog) gets only those pages.
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (int i = 0; i < layout.pageCount(); ++i) {
        if (!ranges.isEmpty() && !ranges.contains(i + 1))
            continue;
        // A paged device starts with its first page open, so newPage() is due only between painted
        // pages: for the range 3-4, page 3 needs none and page 4 needs one.
        if (!first && !device.newPage()) {
            painter.end();
            throw std::runtime_error("the printer refused a new page");
        }
        first = false;
        paintPage(painter, report, layout, i, pxPerMm);
    }
    painter.end();
}

void exportPdf(const Report &report, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("floorline"));
    renderReport(report, layoutReport(report), writer);
}

} // namespace fl::report
