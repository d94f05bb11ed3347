/*
 * Draws one page of a laid-out report in a scroll area, at a scale set by the zoom mode.
 * setReport() only stores the report and drops the old layout; generate() must follow before
 * paging or painting has any effect. A change of page, zoom, dead space or view size recomputes
 * the scroll ranges, and painting then reads the bar positions and fetches the page through a
 * cache that holds a single page at a single scale.
 */
#include "platform/ui/ReportViewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace fl::ui {

namespace {
constexpr double kScreenDpi = 96.0;
constexpr int kStep = 20; // pixels of one scroll step
} // namespace

ReportViewer::ReportViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(kStep);
    horizontalScrollBar()->setSingleStep(kStep);
    setFocusPolicy(Qt::NoFocus);
}

void ReportViewer::setReport(const fl::report::Report &report)
{
    m_report = report;
    m_layout = {};
    m_generated = false;
    m_page = 0;
    // No page has this number, so the image of the previous report cannot be reused for the same
    // page and scale.
    m_cachePage = -1;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::generate()
{
    m_layout = fl::report::layoutReport(m_report);
    m_generated = true;
    // Page 0 makes gotoPage(1) see a change; otherwise laying out again while on page 1 would
    // return early without a repaint or signals.
    m_page = 0;
    gotoPage(1);
}

void ReportViewer::gotoPage(int page)
{
    // With no pages the clamp below would have an upper bound under its lower one, which
    // std::clamp does not allow.
    if (!m_generated || pageCount() == 0)
        return;
    // priorPage() on page 1 asks for 0, gets 1 and stops at the next test. The scroll position is
    // not reset here, so a caller wanting the top of the new page calls scrollToTop().
    page = std::clamp(page, 1, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    updateScrollBars();
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
    emit pageChanged(m_page);
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercent(int percent)
{
    m_zoomPercent = std::clamp(percent, 1, 1000);
    setZoomMode(ZoomMode::Percent);
}

void ReportViewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

// The fitted modes divide the view, less the dead space on both sides, by the page size: a 900
// pixel view with 30 pixels of dead space and a 210 mm page give 840 / 210 = 4 pixels per mm. The
// floor of 0.05 keeps the scale positive when the view is smaller than its dead space.
double ReportViewer::pixelsPerMm() const
{
    const QSizeF mm = m_report.pageSizeMm();
    const double natural = kScreenDpi / 25.4;
    const QSize area = viewport()->size() - QSize(2 * m_deadSpace, 2 * m_deadSpace);
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        return std::max(0.05, area.width() / mm.width());
    case ZoomMode::WholePage:
        return std::max(0.05, std::min(area.width() / mm.width(), area.height() / mm.height()));
    case ZoomMode::Percent:
        break;
    }
    return natural * m_zoomPercent / 100.0;
}

double ReportViewer::effectivePercent() const
{
    return pixelsPerMm() / (kScreenDpi / 25.4) * 100.0;
}

QSize ReportViewer::pageSizePx() const
{
    const QSizeF mm = m_report.pageSizeMm();
    const double s = pixelsPerMm();
    return QSize(qRound(mm.width() * s), qRound(mm.height() * s));
}

void ReportViewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setPageStep(view.width());
    // The range is what does not fit: a page 1188 pixels high with 30 pixels of dead space in a
    // 700 pixel view scrolls from 0 to 548.
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * m_deadSpace - view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * m_deadSpace - view.width()));
}

// When the whole page fits, the range is 0 to 0 and both atTop() and atBottom() are true.
bool ReportViewer::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool ReportViewer::atBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void ReportViewer::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void ReportViewer::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReportViewer::scrollVertical(int steps)
{
    verticalScrollBar()->setValue(verticalScrollBar()->value() + steps * verticalScrollBar()->singleStep());
}

void ReportViewer::scrollHorizontal(int steps)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + steps * horizontalScrollBar()->singleStep());
}

QImage ReportViewer::currentPageImage() const
{
    if (!m_generated || m_page < 1)
        return {};
    const double scale = pixelsPerMm();
    if (m_cachePage != m_page || !qFuzzyCompare(m_cacheScale, scale)) {
        // The layout counts pages from 0 and the renderer takes dots per inch, hence the factor
        // 25.4: 4 pixels per mm are 101.6 dpi.
        m_cache = fl::report::renderPage(m_report, m_layout, m_page - 1, scale * 25.4);
        m_cachePage = m_page;
        m_cacheScale = scale;
    }
    return m_cache;
}

void ReportViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QImage img = currentPageImage();
    if (img.isNull())
        return;
    const QSize view = viewport()->size();
    int x = m_deadSpace - horizontalScrollBar()->value();
    // A page narrower than the view is centred sideways; vertically it stays at the top.
    if (img.width() + 2 * m_deadSpace < view.width())
        x = (view.width() - img.width()) / 2;
    const int y = m_deadSpace - verticalScrollBar()->value();
    // The shadow goes first, 3 pixels down and right, so the page covers all but its edge.
    p.fillRect(QRect(x + 3, y + 3, img.width(), img.height()), QColor(0, 0, 0, 90));
    p.drawImage(QPoint(x, y), img);
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In the fitted modes the scale follows the view size, so the ranges change with it.
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ReportViewer::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(text);
}

} // namespace fl::ui
