// The report preview: generation on show, paging keys, page field, zoom and printing.
#include "platform/ui/testing/QtPrinters.h"

#include "common/U_Preview.h"

#include "platform/ui/ReportViewer.h"
#include "platform/ui/report/ReportLayout.h"
#include "platform/ui/testing/ModalScript.h"
#include "platform/ui/testing/PdfText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fl::ui::testing;
using fl::report::Element;

namespace {

// Runs the preview window on a small generated report and steers it with the keys, buttons and
// fields a user has. Execute() shows the window modally, and the script step works on it while the
// report is already laid out. The viewer holds the current page, scroll position and zoom; the
// page field and the status label must follow it. The second test swaps the print callback for a
// PDF export, so the printed pages can be read back as text.
fl::report::Report threePages()
{
    fl::report::Report r;
    r.name = QStringLiteral("Pallet Manual");
    // Sets the page count: two details take 240 and a third would need 360, so two fit on a page
    // and six rows make three pages.
    r.detail.height = 120;
    r.detail.add(Element::field(QRectF(0, 0, 80, 10), QStringLiteral("N")));
    r.pageFooter.height = 6;
    r.pageFooter.add(Element::label(QRectF(150, 0, 12, 6), QStringLiteral("Pag.:")));
    r.pageFooter.add(Element::system(Element::Kind::PageNumber, QRectF(162, 0, 10, 6)));
    // The detail element finds its value through this name, so it must match the one given to
    // Element::field() above.
    r.data.fields = {QStringLiteral("N")};
    for (int i = 1; i <= 6; ++i)
        r.data.rows.push_back({QStringLiteral("Caixa %1").arg(i)});
    return r;
}

} // namespace

TEST(TF_Preview, GeneratesOnShowAndPagesWithKeysButtonsAndThePageField)
{
    TF_Preview preview;
    ModalScript script;
    script.expect(QStringLiteral("F_Preview"), [&](QWidget *w) {
        fl::ui::ReportViewer *v = preview.ppViewer1;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(preview.Executed);
        ASSERT_EQ(v->pageCount(), 3);
        EXPECT_EQ(text(w, QStringLiteral("NumEdit1")), QStringLiteral("1"));
        EXPECT_EQ(text(w, QStringLiteral("L_Status")), QStringLiteral("Página 1 de 3"));
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        // The page field has the focus from the start, so the paging keys work without a click.
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);

        // Page Down walks the whole report: the bottom of each page, then the top of the next.
        QList<int> pagesSeen{v->currentPage()};
        // Stops at the bottom of page 3. The limit of 500 ends the loop if Page Down stops moving,
        // so the test fails instead of hanging.
        for (int i = 0; i < 500 && !(v->currentPage() == 3 && v->atBottom()); ++i) {
            const int before = v->currentPage();
            key(w, QStringLiteral("NumEdit1"), Qt::Key_PageDown);
            // A page change has to land at the top of the new page, or the lines above the landing
            // point would be skipped.
            if (v->currentPage() != before) {
                pagesSeen << v->currentPage();
                EXPECT_TRUE(v->atTop());
            }
        }
        // Shows that no page was skipped, repeated or revisited on the way down.
        EXPECT_EQ(pagesSeen, (QList<int>{1, 2, 3}));
        EXPECT_TRUE(v->atBottom());
        key(w, QStringLiteral("NumEdit1"), Qt::Key_PageUp);
        // Page Up from the bottom first scrolls within the page; it does not jump to page 2.
        EXPECT_EQ(v->currentPage(), 3);
        EXPECT_FALSE(v->atBottom());

        // Home and End alone move within the current page; with Ctrl they go to the first and last
        // page of the report.
        key(w, QStringLiteral("NumEdit1"), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), 1);
        key(w, QStringLiteral("NumEdit1"), Qt::Key_End);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_TRUE(v->atBottom());
        // Leaves the bottom first, so Home starts from a position inside the page.
        key(w, QStringLiteral("NumEdit1"), Qt::Key_PageUp);
        key(w, QStringLiteral("NumEdit1"), Qt::Key_Home);
        EXPECT_TRUE(v->atTop());
        key(w, QStringLiteral("NumEdit1"), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), 3);
        EXPECT_EQ(text(w, QStringLiteral("NumEdit1")), QStringLiteral("3"));

        setText(w, QStringLiteral("NumEdit1"), QStringLiteral("2"));
        // Typing alone is not what is tested here: Enter applies the page number.
        key(w, QStringLiteral("NumEdit1"), Qt::Key_Return);
        EXPECT_EQ(v->currentPage(), 2);
        click(w, QStringLiteral("B_Proxima"));
        EXPECT_EQ(text(w, QStringLiteral("NumEdit1")), QStringLiteral("3"));
        click(w, QStringLiteral("B_Primeira"));
        EXPECT_EQ(text(w, QStringLiteral("NumEdit1")), QStringLiteral("1"));
        // A number past the end is limited to the last page, so 99 shows page 3.
        setText(w, QStringLiteral("NumEdit1"), QStringLiteral("99"));
        key(w, QStringLiteral("NumEdit1"), Qt::Key_Return);
        EXPECT_EQ(v->currentPage(), 3);
        EXPECT_EQ(text(w, QStringLiteral("L_Status")), QStringLiteral("Página 3 de 3"));

        key(w, QString(), Qt::Key_Escape);
    });
    preview.Execute(threePages());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST(TF_Preview, ZoomEntriesSetTheZoomAndGiveTheFocusBackToThePageField)
{
    TF_Preview preview;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // Printing goes through this callback. The export writes into the temporary directory, which
    // must still exist when the pages are read at the end.
    preview.imprime = [&](const fl::report::Report &r) { fl::report::exportPdf(r, pdf); };
    ModalScript script;
    script.expect(QStringLiteral("F_Preview"), [&](QWidget *w) {
        fl::ui::ReportViewer *v = preview.ppViewer1;
        ASSERT_EQ(preview.AdrockComboBox1->count(), 9);
        preview.AdrockComboBox1->setFocus();
        preview.AdrockComboBox1->setCurrentIndex(8);
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test
        // emits it itself.
        emit preview.AdrockComboBox1->activated(8);
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("150%"));
        // The percentage is a computed floating-point value, hence the tolerance.
        EXPECT_NEAR(v->effectivePercent(), 150, 0.01);
        // Without this the combo box would keep the focus and take the paging keys for itself.
        EXPECT_EQ(QApplication::focusWidget(), preview.NumEdit1);
        key(w, QStringLiteral("NumEdit1"), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), 3); // the paging keys keep working
        // The combo box is not moved this time, so the zoom has to follow the index carried by the
        // signal.
        emit preview.AdrockComboBox1->activated(1);
        EXPECT_EQ(v->zoomMode(), fl::ui::ReportViewer::ZoomMode::WholePage);
        emit preview.AdrockComboBox1->activated(2);
        EXPECT_NEAR(v->effectivePercent(), 100, 0.01);
        key(w, QString(), Qt::Key_P, Qt::ControlModifier);
        key(w, QString(), Qt::Key_Escape);
    });
    preview.Execute(threePages());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    // Rows 5 and 6 fall on the third page, which is index 2 here.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Caixa 5")));
    // The label and the number are separate elements, so the spacing between them in the extracted
    // text may vary; simplified() reduces it to one space.
    EXPECT_TRUE(pages[2].simplified().contains(QStringLiteral("Pag.: 3"))) << pages[2].toStdString();
}
