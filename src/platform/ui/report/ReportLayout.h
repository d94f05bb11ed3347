#pragma once

#include "platform/ui/report/Report.h"

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace fl::report {

// A band as placed on a page (millimetres from the page's top left corner).
struct PlacedBand {
    const Band *band = nullptr;
    double top = 0;
    double height = 0;
    int row = -1;      // the row its fields read
    int firstRow = 0;  // the rows its sums cover
    int lastRow = -1;
    std::vector<double> elementHeights; // per element, after stretching
};

struct PageLayout {
    std::vector<PlacedBand> bands;
};

struct ReportLayout {
    std::vector<PageLayout> pages;
    QDateTime printDate;
    int pageCount() const { return static_cast<int>(pages.size()); }
    ReportContext context(const Report &report, int page, const PlacedBand &band) const;
};

// The height (mm) a text needs in a given width (mm) with a font, as printed.
double textHeightMm(const QString &text, const QFont &font, double widthMm, bool wordWrap);

// Cuts the report into pages: bands never split; a band that does not fit below the previous
// one starts a new page (after the page footer of the page it leaves). A report always has at
// least one page.
ReportLayout layoutReport(const Report &report);

// Paints one page with its top left corner at the painter's origin, at `pixelsPerMm`.
void paintPage(QPainter &painter, const Report &report, const ReportLayout &layout, int pageIndex,
               double pixelsPerMm);

// A page as an image at `dpi` (fonts scale with it).
QImage renderPage(const Report &report, const ReportLayout &layout, int pageIndex, double dpi);

// Paints every page on a paged device (a PDF writer or a printer; a printer must be in full-page
// mode), page size from the report, no device margins. When the device has page ranges (chosen
// in the print dialog), only the pages in them are painted; a range past the report paints none.
// Throws std::runtime_error when the device cannot be painted on.
void renderReport(const Report &report, const ReportLayout &layout, QPagedPaintDevice &device);

// Writes the report as a PDF file. Throws std::runtime_error when the file cannot be written.
void exportPdf(const Report &report, const QString &path);

} // namespace fl::report
