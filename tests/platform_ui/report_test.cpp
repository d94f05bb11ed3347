// Banded reports: groups with sums, pages, stretching text, and the PDF they print to.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/ui/report/ReportLayout.h"
#include "platform/ui/testing/PdfText.h"

#include <QDir>
#include <QFile>
#include <QPageRanges>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fl::report;
using fl::ui::testing::pdfPages;
using fl::ui::testing::pdfText;

namespace {

QFont font(double pt, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// Boxes of two products, each in lots: PRODUTO, LOTE, NUMERO_CAIXA, PESO.
ReportData boxes()
{
    // The rows of one product, and of one lot within it, stand next to each other. The weights
    // give 21.75 for lot 1, 12 for lot 2 and 3000.125 for lot 3, hence 33.75 and 3000.125 by
    // product and 3033.875 overall, which are the sums expected from the printed page.
    ReportData d;
    d.fields = {QStringLiteral("PRODUTO"), QStringLiteral("LOTE"), QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO")};
    // A row holds bare values without names, so they must stand in the order of d.fields above.
    auto add = [&](const char *p, int lote, int caixa, double peso) {
        d.rows.push_back({QString::fromUtf8(p), lote, caixa, peso});
    };
    add("Alcatra", 1, 1001, 10.5);
    add("Alcatra", 1, 1002, 11.25);
    add("Alcatra", 2, 1003, 12.0);
    add("Picanha", 3, 2001, 1000.125);
    add("Picanha", 3, 2002, 2000.0);
    return d;
}

// Builds the report that most of these tests start from; each gets its own copy and may clear
// groups or rows before laying it out. Rectangles are in millimetres and count from the corner of
// their band, so each band starts again at 0.
Report twoLevelReport()
{
    Report r;
    r.name = QStringLiteral("Detalhes do Pallet");
    r.printDate = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
    r.pageHeader.height = 12;
    r.pageHeader.add(Element::label(QRectF(0, 0, 150, 7), QStringLiteral("Detalhes do Pallet"), font(14, true)));
    r.pageHeader.add(Element::label(QRectF(0, 7, 30, 5), QStringLiteral("Número Série"), font(8)));
    // This label shares its top of 7 mm with the one before it, so the two come out of the PDF as
    // one line of text.
    r.pageHeader.add(Element::label(QRectF(60, 7, 30, 5), QStringLiteral("Peso Líquido"), font(8), Qt::AlignRight));

    Group produto;
    produto.field = QStringLiteral("PRODUTO");
    produto.header.height = 6;
    produto.header.add(Element::label(QRectF(0, 0, 20, 6), QStringLiteral("Produto:"), font(9, true)));
    produto.header.add(Element::field(QRectF(20, 0, 60, 6), QStringLiteral("PRODUTO"), QString(), font(9, true)));
    produto.footer.height = 6;
    produto.footer.add(Element::label(QRectF(0, 0, 40, 6), QStringLiteral("Total Produto"), font(9, true)));
    // The band that holds a sum sets its scope: here the rows of one product, in the lot footer
    // the rows of one lot, in the summary all rows. The element itself names just the field and
    // the picture.
    produto.footer.add(Element::sum(QRectF(60, 0, 30, 6), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), font(9, true)));
    Group lote;
    lote.field = QStringLiteral("LOTE");
    lote.header.height = 5;
    lote.header.add(Element::label(QRectF(5, 0, 15, 5), QStringLiteral("Lote:"), font(8)));
    lote.header.add(Element::field(QRectF(20, 0, 20, 5), QStringLiteral("LOTE"), QString(), font(8)));
    lote.footer.height = 5;
    lote.footer.add(Element::label(QRectF(5, 0, 40, 5), QStringLiteral("Total Lote"), font(8)));
    lote.footer.add(Element::sum(QRectF(60, 0, 30, 5), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), font(8)));
    // The outer group comes first. Lots open and close inside a product, so "Total Lote" prints
    // before "Total Produto".
    r.groups = {produto, lote};

    r.detail.height = 5;
    r.detail.add(Element::field(QRectF(0, 0, 30, 5), QStringLiteral("NUMERO_CAIXA"), QString(), font(8)));
    r.detail.add(Element::field(QRectF(60, 0, 30, 5), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), font(8), Qt::AlignRight));

    r.summary.height = 7;
    r.summary.add(Element::label(QRectF(0, 0, 40, 7), QStringLiteral("Total Geral"), font(10, true)));
    r.summary.add(Element::sum(QRectF(60, 0, 30, 7), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), font(10, true)));

    r.pageFooter.height = 6;
    r.pageFooter.add(Element::line(0, 0, 190));
    r.pageFooter.add(Element::label(QRectF(0, 1, 80, 5), QStringLiteral("Tarvo - Sistemas Corporativos - RB"), font(7)));
    r.pageFooter.add(Element::label(QRectF(100, 1, 20, 5), QStringLiteral("Emissão:"), font(7)));
    r.pageFooter.add(Element::system(Element::Kind::PrintDate, QRectF(120, 1, 25, 5), font(7)));
    r.pageFooter.add(Element::label(QRectF(160, 1, 12, 5), QStringLiteral("Pag.:"), font(7)));
    r.pageFooter.add(Element::system(Element::Kind::PageNumber, QRectF(172, 1, 10, 5), font(7)));
    r.data = boxes();
    return r;
}

// The lines of a PDF page with runs of blanks folded to one.
QStringList lines(const QString &page)
{
    QStringList out;
    for (QString l : page.split(QLatin1Char('\n'))) {
        // Folding blanks and dropping empty lines leaves the words and their order to compare, not
        // their exact distance on the page.
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

} // namespace

TEST(Report, TwoGroupLevelsWithSumsPrintToPdfInBandOrder)
{
    const QString path = QDir(fl::ui::testing::testOutputDir()).filePath(QStringLiteral("report_two_groups.pdf"));
    exportPdf(twoLevelReport(), path);
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    // One page shows the whole order of bands: page header, product header, lot header, rows, lot
    // footer, product footer, then the summary after the last product and the page footer at the
    // end. A change of product also closes the open lot, as between "Total Lote 12,000" and
    // "Produto: Picanha".
    const QStringList expected = {
        QStringLiteral("Detalhes do Pallet"),
        QStringLiteral("Número Série Peso Líquido"),
        QStringLiteral("Produto: Alcatra"),
        QStringLiteral("Lote: 1"),
        QStringLiteral("1001 10,500"),
        QStringLiteral("1002 11,250"),
        QStringLiteral("Total Lote 21,750"),
        QStringLiteral("Lote: 2"),
        QStringLiteral("1003 12,000"),
        QStringLiteral("Total Lote 12,000"),
        QStringLiteral("Total Produto 33,750"),
        QStringLiteral("Produto: Picanha"),
        QStringLiteral("Lote: 3"),
        QStringLiteral("2001 1.000,125"),
        QStringLiteral("2002 2.000,000"),
        QStringLiteral("Total Lote 3.000,125"),
        QStringLiteral("Total Produto 3.000,125"),
        QStringLiteral("Total Geral 3.033,875"),
        QStringLiteral("Tarvo - Sistemas Corporativos - RB Emissão: 15/03/2024 Pag.: 1"),
    };
    EXPECT_EQ(lines(pages[0]), expected);
}

TEST(Report, RowsThatDoNotFitGoToNewPagesWithHeaderAndFooterOnEach)
{
    Report r = twoLevelReport();
    // Without groups the page breaks depend on the 5 mm detail band alone: 253.6 / 5 holds 50
    // whole rows, so 120 rows split into 50, 50 and 20. The 7 mm summary still fits under the last
    // 20, which is why no fourth page appears.
    r.groups.clear();
    r.data.rows.clear();
    for (int i = 0; i < 120; ++i)
        r.data.rows.push_back({QStringLiteral("P"), 1, 5000 + i, 1.0});
    const ReportLayout layout = layoutReport(r);
    // 297 mm page, 6.35 + 19.05 mm margins, 12 mm header, 6 mm footer: 253.6 mm, 50 rows a page.
    ASSERT_EQ(layout.pageCount(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    exportPdf(r, path);
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const QStringList l = lines(pages[p]);
        EXPECT_EQ(l.first(), QStringLiteral("Detalhes do Pallet")) << p;
        EXPECT_TRUE(l.last().endsWith(QStringLiteral("Pag.: ") + QString::number(p + 1))) << l.last().toStdString();
        // The summary prints once, after the last row, unlike the page header and footer, which
        // repeat.
        EXPECT_EQ(pages[p].contains(QStringLiteral("Total Geral")), p == 2);
    }
    // Boxes are numbered from 5000, so the fiftieth row is 5049 and 5050 must open the second
    // page. Together these checks show that no row is lost or printed twice at the break.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("5049")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("5050")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("5050")));
    EXPECT_TRUE(lines(pages[2]).contains(QStringLiteral("Total Geral 120,000"))) << pages[2].toStdString();
}

TEST(Report, AStretchingTextGrowsItsBandAndNoRowsStillGiveOnePage)
{
    Report r;
    r.detail.height = 5;
    Element memo = Element::field(QRectF(0, 0, 40, 5), QStringLiteral("DESCRICAO"), QString(), font(8));
    // Wrapping breaks the text inside the 40 mm width, and stretching lets the band grow to hold
    // the lines that result.
    memo.wordWrap = true;
    memo.stretch = true;
    r.detail.add(memo);
    r.data.fields = {QStringLiteral("DESCRICAO")};
    r.data.rows.push_back({QStringLiteral("curta")});
    r.data.rows.push_back({QString(QStringLiteral("uma descrição de erro bem longa ").repeated(8))});
    const ReportLayout layout = layoutReport(r);
    ASSERT_EQ(layout.pageCount(), 1);
    const auto &bands = layout.pages[0].bands;
    // Only the two rows give bands here, as the report sets no header, footer, summary or group.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_DOUBLE_EQ(bands[0].height, 5);
    // The short text keeps the designed 5 mm, while the long one must grow to more than three
    // times that height.
    EXPECT_GT(bands[1].height, 15);
    EXPECT_DOUBLE_EQ(bands[1].top, bands[0].top + bands[0].height);

    // With its rows cleared, the report still prints its fixed bands, and a sum over nothing shows
    // 0,000 rather than a blank.
    Report empty = twoLevelReport();
    empty.data.rows.clear();
    const ReportLayout emptyLayout = layoutReport(empty);
    ASSERT_EQ(emptyLayout.pageCount(), 1);
    QTemporaryDir dir;
    exportPdf(empty, dir.filePath(QStringLiteral("e.pdf")));
    const QString text = pdfText(dir.filePath(QStringLiteral("e.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Geral")));
    EXPECT_TRUE(text.contains(QStringLiteral("0,000")));
}

TEST(Report, AnUnwritablePdfPathIsAnError)
{
    // A folder that cannot exist: its parent is a plain file.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(exportPdf(twoLevelReport(), dir.filePath(QStringLiteral("arquivo/y.pdf"))), std::runtime_error);
}

TEST(Report, APrinterWithAPageRangeGetsOnlyThosePages)
{
    Report r = twoLevelReport();
    r.groups.clear();
    r.data.rows.clear();
    for (int i = 0; i < 120; ++i)
        r.data.rows.push_back({QStringLiteral("P"), 1, 5000 + i, 1.0});
    ASSERT_EQ(layoutReport(r).pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.pdf"));
    {
        // The inner block ends the writer's life before pdfPages reads the file, so the PDF is
        // complete by then.
        QPdfWriter writer(path);
        QPageRanges ranges;
        // Page ranges count from 1, so these are the second and third pages of the layout.
        ranges.addPage(2);
        ranges.addPage(3);
        writer.setPageRanges(ranges);
        renderReport(r, layoutReport(r), writer);
    }
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    // The printed number is the page's place in the whole report, not in the file: the first page
    // of this PDF says 2. Its first row is 5050, since the 50 rows of the skipped page are not
    // moved along.
    EXPECT_TRUE(lines(pages[0]).last().endsWith(QStringLiteral("Pag.: 2"))) << pages[0].toStdString();
    EXPECT_TRUE(lines(pages[1]).last().endsWith(QStringLiteral("Pag.: 3"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("5050")));
}
