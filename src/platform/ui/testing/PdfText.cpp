/*
 * Reads back the text of a PDF through the external pdftotext tool, whole or page by page, and
 * provides a folder for test files.
 */
#include "platform/ui/testing/PdfText.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace fl::ui::testing {

QString pdfText(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        throw std::runtime_error("pdftotext is not installed (poppler-utils)");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The wait also fails when the tool did not start or ran over 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("pdftotext failed on " + path.toStdString() + ": "
                                  + QString::fromUtf8(p.readAllStandardError()).toStdString()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdfPages(const QString &path)
{
    // The tool ends each page with a form feed, so two pages A and B split into A, B and an empty
    // tail. Only that tail is dropped, so blank pages before it stay.
    QStringList pages = pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString testOutputDir()
{
#ifdef FL_TEST_OUTPUT_DIR
    const QString dir = QStringLiteral(FL_TEST_OUTPUT_DIR);
#else
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("test-output"));
#endif
    QDir().mkpath(dir);
    return dir;
}

} // namespace fl::ui::testing
