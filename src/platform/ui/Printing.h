#pragma once

#include "platform/ui/report/Report.h"

class QWidget;

namespace fl::db {
class QueryModel;
}

namespace fl::ui {

// The rows of a query model as report data: field names and values (dates as QDateTime).
fl::report::ReportData reportData(const fl::db::QueryModel &model);

// Prints a report after the print dialog (shown through the modal runner); false when the
// operator cancelled. The dialog offers the report's pages (1 to its last) and only the range
// chosen there is printed. Throws when printing fails.
bool printReportWithDialog(QWidget *parent, const fl::report::Report &report);

// Prints a report straight to the default printer, without a dialog. When the setting
// "printing/pdf_folder" names a folder, the pages go to a PDF file there instead (demo
// workstations without printers, tests); the file's path is returned. Throws UserError
// "Nenhuma impressora instalada." when there is neither.
QString printReportDirect(const fl::report::Report &report);

} // namespace fl::ui
