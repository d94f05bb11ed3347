#pragma once

#include <QString>
#include <QStringList>

namespace fl::ui::testing {

// The text of a PDF file as pdftotext reads it (layout mode), pages separated by form feeds.
// Throws std::runtime_error when pdftotext is missing or fails.
QString pdfText(const QString &path);
// The same, one entry per page.
QStringList pdfPages(const QString &path);

// The folder where tests write files worth looking at (screenshots, PDFs): the build folder's
// test-output, created on demand.
QString testOutputDir();

} // namespace fl::ui::testing
