#pragma once

#include "platform/ui/report/ReportLayout.h"

#include <QAbstractScrollArea>
#include <QImage>

namespace fl::ui {

// Shows the pages of a banded report one at a time, with paging, zoom (page width, whole page,
// a percentage) and scrolling inside the page. The report is laid out by generate().
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportViewer(QWidget *parent = nullptr);

    void setReport(const fl::report::Report &report);
    const fl::report::Report &report() const { return m_report; }
    // Lays the report out into pages and shows the first one.
    void generate();
    bool generated() const { return m_generated; }

    int pageCount() const { return m_layout.pageCount(); }
    int currentPage() const { return m_page; } // 1-based; 0 before generate()
    void gotoPage(int page);                   // clamped to the pages there are
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoomMode(ZoomMode mode);
    void setZoomPercent(int percent); // switches to ZoomMode::Percent
    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercent() const { return m_zoomPercent; }
    // The scale in use, as a percentage of the page's natural size on a 96 dpi screen.
    double effectivePercent() const;

    // Space around the page, in pixels.
    void setDeadSpace(int pixels);

    // Scrolling inside the current page.
    bool atTop() const;
    bool atBottom() const;
    void scrollToTop();
    void scrollToBottom();
    void scrollVertical(int steps);
    void scrollHorizontal(int steps);

    QString statusText() const { return m_status; }
    const fl::report::ReportLayout &layout() const { return m_layout; }
    // The current page as shown (for tests and screenshots).
    QImage currentPageImage() const;

signals:
    void pageChanged(int page);
    void statusChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    QSize pageSizePx() const;
    void updateScrollBars();
    void setStatus(const QString &text);

    fl::report::Report m_report;
    fl::report::ReportLayout m_layout;
    bool m_generated = false;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_zoomPercent = 100;
    int m_deadSpace = 30;
    QString m_status;
    mutable QImage m_cache;
    mutable int m_cachePage = -1;
    mutable double m_cacheScale = 0;
};

} // namespace fl::ui
