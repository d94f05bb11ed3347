// floorline-printer: a label printer on 127.0.0.1:9100 that prints to pictures.
//
//   floorline-printer [--listen [ADDRESS:]PORT] [--dpi 203|300|600] [--folder DIR] [--headless]
//   floorline-printer --render FILE... [--out DIR] [--dpi N]

#include "platform/vprinter/VirtualPrinter.h"
#include "platform/vprinter/ui/PrinterPreview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using fl::vprinter::PrinterJob;
using fl::vprinter::PrinterOptions;
using fl::vprinter::VirtualPrinter;

namespace {

// The static inside the function builds the stream at first use, so the render loop and the job
// lambda write through one buffer over stdout. Each message ends with Qt::endl, which flushes, so
// a reader on a pipe gets whole lines at once.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Feeds file bytes straight to submit() and never calls start(), so rendering opens no port. The
// options come by value: clearing the folder here leaves the caller's copy as it was. Returns the
// process exit status, 0 only if nothing was counted as a failure.
int renderFiles(const QStringList &files, const QString &outDir, PrinterOptions options)
{
    options.folder.clear();
    VirtualPrinter printer(options);
    QDir().mkpath(outDir);
    int failures = 0;
    for (const QString &path : files) {
        QFile f(path);
        // An unreadable file is counted and skipped, so the files after it are still rendered and
        // the exit status becomes 1.
        if (!f.open(QIODevice::ReadOnly)) {
            err() << "floorline-printer: cannot read " << path << Qt::endl;
            ++failures;
            continue;
        }
        const QString base = QFileInfo(path).completeBaseName();
        // Counts labels over the whole file, not per job. If a.zpl holds two jobs with two labels
        // and one label, the pictures are a-1.png, a-2.png and a-3.png.
        int n = 0;
        for (const PrinterJob &job : printer.submit(f.readAll(), path)) {
            for (const fl::zpl::ZplLabel &label : job.result.labels) {
                const QString png = QDir(outDir).filePath(QStringLiteral("%1-%2.png").arg(base).arg(++n));
                QFile o(png);
                // The number was already taken above, so a picture that cannot be written leaves a
                // gap and the later ones keep their names.
                if (!o.open(QIODevice::WriteOnly) || o.write(fl::zpl::toPng(label.image)) < 0) {
                    err() << "floorline-printer: cannot write " << png << Qt::endl;
                    ++failures;
                    continue;
                }
                out() << png << Qt::endl;
            }
            // Problems and unknown commands are only printed. Of what a job reports, a failed GS1
            // check alone adds to the exit status.
            const QStringList problems = job.problems();
            const QStringList unknown = job.unknownCommands();
            if (!unknown.isEmpty())
                out() << "  unknown commands: " << unknown.join(QLatin1Char(' ')) << Qt::endl;
            for (const QString &p : problems)
                out() << "  problem: " << p << Qt::endl;
            if (!job.gs1Ok())
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering and the headless printer need no display.
    bool windowless = false;
    // The arguments are scanned by hand because Qt picks its platform plugin inside the
    // QApplication constructor, before the parser below can run.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--render") == 0 || qstrcmp(argv[i], "--headless") == 0)
            windowless = true;
    // A platform already set in the environment wins over the offscreen one.
    if (windowless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("floorline-printer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Virtual ZPL label printer: listens like a network label printer and draws each label."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address and port to listen on (default 127.0.0.1:9100)."),
                                    QStringLiteral("[address:]port"), QStringLiteral("127.0.0.1:9100"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Printer resolution: 203, 300 or 600."), QStringLiteral("dpi"),
                                 QStringLiteral("203"));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Folder that keeps every job (default %1)."),
                                    QStringLiteral("dir"), QDir::homePath() + QStringLiteral("/.local/share/floorline/printer-jobs"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Job folders kept (default 1000)."), QStringLiteral("n"),
                                  QStringLiteral("1000"));
    const QCommandLineOption headless(QStringLiteral("headless"), QStringLiteral("No window: keep the jobs in the folder only."));
    const QCommandLineOption render(QStringLiteral("render"), QStringLiteral("Render ZPL files to PNG and exit (exit status 1 when a GS1 check fails)."));
    const QCommandLineOption outDir(QStringLiteral("out"), QStringLiteral("Folder for --render pictures (default: current folder)."),
                                    QStringLiteral("dir"), QStringLiteral("."));
    parser.addOptions({listen, dpi, folder, keep, headless, render, outDir});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("ZPL files for --render."), QStringLiteral("[files...]"));
    parser.process(app);

    PrinterOptions options;
    // toInt() gives 0 for text that is no number, so the check below also refuses "abc".
    options.dpi = parser.value(dpi).toInt();
    if (options.dpi != 203 && options.dpi != 300 && options.dpi != 600) {
        err() << "floorline-printer: --dpi must be 203, 300 or 600" << Qt::endl;
        return 2;
    }
    // Rendering leaves before the listen address and the job folder are read, so those options
    // have no effect on it.
    if (parser.isSet(render)) {
        if (parser.positionalArguments().isEmpty()) {
            err() << "floorline-printer: --render needs ZPL files" << Qt::endl;
            return 2;
        }
        return renderFiles(parser.positionalArguments(), parser.value(outDir), options);
    }
    // Takes the address and port into options. Bad arguments end with status 2, while a printer
    // that cannot start ends with 1.
    if (!fl::vprinter::parseListenAddress(parser.value(listen), options)) {
        err() << "floorline-printer: cannot read --listen " << parser.value(listen) << Qt::endl;
        return 2;
    }
    options.folder = parser.value(folder);
    // At least one job is kept: "0", "-5" and unreadable text all become 1.
    options.keepJobs = qMax(1, parser.value(keep).toInt());
    VirtualPrinter printer(options);
    QString error;
    if (!printer.start(&error)) {
        err() << "floorline-printer: " << error << Qt::endl;
        return 1;
    }
    // The port comes from the started printer, not from the option text, so start() must have
    // succeeded first.
    out() << "floorline-printer: listening on " << options.address.toString() << ":" << printer.port() << ", jobs in " << options.folder << Qt::endl;
    if (parser.isSet(headless)) {
        QObject::connect(&printer, &VirtualPrinter::jobReceived, &app, [](const PrinterJob &job) {
            out() << "job " << job.id << ": " << (job.label ? "label" : "data") << ", " << job.raw.size() << " bytes"
                  << (job.problems().isEmpty() && job.unknownCommands().isEmpty() && job.gs1Ok() ? "" : " (see report)") << " -> " << job.folder << Qt::endl;
        });
        return app.exec();
    }
    // Declared after the printer, so it is destroyed first and never outlives the printer it
    // follows. By Qt's default, closing this last window ends exec() and with it the printer.
    fl::vprinter::PrinterPreview preview;
    preview.setWindowTitle(QStringLiteral("floorline virtual printer - %1:%2").arg(options.address.toString()).arg(printer.port()));
    preview.follow(&printer);
    preview.show();
    return app.exec();
}
