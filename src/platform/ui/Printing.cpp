/*
 * Turns query rows into report data and sends a laid-out report to paper or to a PDF file. The
 * dialog path lays the report out first, because the page count bounds the range the operator may
 * pick, and hands that same layout to the painter. The direct path asks nobody: a setting decides
 * between a PDF file and the default printer.
 */
#include "platform/ui/Printing.h"

#include "platform/core/Settings.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/report/ReportLayout.h"

#include <QDateTime>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace fl::ui {

namespace {

void printTo(QPrinter &printer, const fl::report::Report &report)
{
    printer.setFullPage(true);
    printer.setDocName(report.name);
    fl::report::renderReport(report, fl::report::layoutReport(report), printer);
}

QString pdfFileName(const fl::report::Report &report)
{
    QString base = report.name;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    // A run of other characters has already become one underscore ("Vendas: 2" gives "Vendas_2"),
    // so only an empty report name gets here.
    if (base.isEmpty())
        base = QStringLiteral("relatorio");
    // The milliseconds keep two prints of the same report within one second from sharing a file
    // name.
    return base + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"))
        + QStringLiteral(".pdf");
}

} // namespace

fl::report::ReportData reportData(const fl::db::QueryModel &model)
{
    fl::report::ReportData data;
    data.fields = model.fieldNames();
    data.rows.reserve(static_cast<std::size_t>(model.rowCount()));
    for (int r = 0; r < model.rowCount(); ++r) {
        std::vector<QVariant> row;
        row.reserve(static_cast<std::size_t>(data.fields.size()));
        // One value per field, in field order, so an index into the fields is also an index into
        // the row.
        for (int c = 0; c < data.fields.size(); ++c)
            row.push_back(model.value(r, c));
        data.rows.push_back(std::move(row));
    }
    return data;
}

bool printReportWithDialog(QWidget *parent, const fl::report::Report &report)
{
    // The dialog offers the report's own pages; the range chosen is honoured when painting.
    const fl::report::ReportLayout layout = fl::report::layoutReport(report);
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, layout.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, layout.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // Besides a cancel, this covers a dialog the runner refused to show because nobody could
    // answer it.
    if (runModal(&dialog) != QDialog::Accepted)
        return false;
    // The range 1 to last was preset above; choosing all pages drops it, so no range is left on
    // the printer.
    if (printer.printRange() == QPrinter::AllPages)
        printer.setPageRanges(QPageRanges());
    printer.setFullPage(true);
    printer.setDocName(report.name);
    fl::report::renderReport(report, layout, printer);
    return true;
}

QString printReportDirect(const fl::report::Report &report)
{
    const QString folder = fl::core::setting(QStringLiteral("printing/pdf_folder")).toString();
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(pdfFileName(report));
        fl::report::exportPdf(report, path);
        return path;
    }
    // Checked only after the PDF folder, so a machine without a printer can still produce files.
    if (QPrinterInfo::defaultPrinter().isNull())
        throw UserError(QStringLiteral("Nenhuma impressora instalada."));
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printTo(printer, report);
    return printer.printerName();
}

} // namespace fl::ui
