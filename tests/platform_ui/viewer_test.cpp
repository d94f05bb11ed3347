// The report viewer: paging, zoom and scrolling inside a page.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/ui/ReportViewer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace fl::report;
using fl::ui::ReportViewer;

namespace {
Report threePages()
{
    Report r;
    // Bands of 100 mm fit twice on a 297 mm page, so the six rows below make three pages.
    r.detail.height = 100;
    r.detail.add(Element::field(QRectF(0, 0, 50, 10), QStringLiteral("N")));
    r.data.fields = {QStringLiteral("N")};
    for (int i = 0; i < 6; ++i)
        r.data.rows.push_back({i});
    return r;
}
} // namespace

TEST(ReportViewer, PagesAreWalkedAndClampedWithStatusAndSignals)
{
    ReportViewer v;
    v.resize(800, 600);
    v.setReport(threePages());
    // Setting a report does not lay it out: the current page stays 0 until generate() is called.
    EXPECT_EQ(v.currentPage(), 0);
    QSignalSpy pages(&v, &ReportViewer::pageChanged);
    v.generate();
    ASSERT_EQ(v.pageCount(), 3);
    EXPECT_EQ(v.currentPage(), 1);
    EXPECT_EQ(v.statusText(), QStringLiteral("Página 1 de 3"));
    v.lastPage();
    EXPECT_EQ(v.currentPage(), 3);
    v.nextPage();
    EXPECT_EQ(v.currentPage(), 3);
    v.gotoPage(-4);
    EXPECT_EQ(v.currentPage(), 1);
    v.gotoPage(2);
    EXPECT_EQ(v.statusText(), QStringLiteral("Página 2 de 3"));
    // The four signals carry 1, 3, 1 and 2, from generate(), lastPage(), gotoPage(-4) and
    // gotoPage(2). nextPage() on the last page changes nothing and so sends none.
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages.last().at(0).toInt(), 2);
    EXPECT_FALSE(v.currentPageImage().isNull());
}

TEST(ReportViewer, ZoomModesAndScrollingInsideThePage)
{
    ReportViewer v;
    v.resize(800, 600);
    v.show();
    v.setReport(threePages());
    v.generate();
    // Page width: the page fills the width less the dead space on both sides.
    const double natural = 96.0 / 25.4;
    // At 100 percent a millimetre takes 96 / 25.4 = 3.78 pixels. A viewport 800 pixels wide would
    // leave 740 for the 210 mm page, or 3.52 pixels a millimetre, about 93.2 percent.
    const double expectedWidthScale = (v.viewport()->width() - 60) / 210.0;
    EXPECT_NEAR(v.effectivePercent(), expectedWidthScale / natural * 100, 0.01);
    v.setZoomMode(ReportViewer::ZoomMode::WholePage);
    EXPECT_TRUE(v.atTop());
    EXPECT_TRUE(v.atBottom()); // the whole page is visible: nothing to scroll
    // At 150 percent the page is about 1684 pixels tall in a window of 600, so there is something
    // to scroll.
    v.setZoomPercent(150);
    EXPECT_NEAR(v.effectivePercent(), 150, 0.01);
    EXPECT_TRUE(v.atTop());
    EXPECT_FALSE(v.atBottom());
    v.scrollVertical(10);
    EXPECT_FALSE(v.atTop());
    v.scrollToBottom();
    EXPECT_TRUE(v.atBottom());
    v.scrollToTop();
    EXPECT_TRUE(v.atTop());
}
