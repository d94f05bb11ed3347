// floorline-host: loads libfloorline.so like the plant's business application does, hands it
// the open plant database and opens the pallet screen (or, with --station, the production
// output station).
//
//   floorline-host [--db FILE] [--language 1|2|3] [--company N] [--modeless] [--station]
//                  [--printer [--printer-listen ADDRESS:PORT]] [--printer-port PORT]
//                  [--scale-address ADDRESS:PORT [--scale-mode MODE]]
//   floorline-host --new-demo FILE [--boxes N]
//   floorline-host [--db FILE] --sample-labels
//   floorline-host --server URI [--language 1|2|3] [--company N] [--modeless]

#include "DemoHost.h"
#include "DemoPrinter.h"
#include "DemoScale.h"

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "platform/core/Settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace {

using DbSyncFn = void (*)(void *, void *, void *);
using ExFPalletFn = void (*)(void *, bool);
using LibExitFn = void (*)();

// The stream is created on the first call and kept until the program ends. It buffers its text, so
// messages end with Qt::endl, which also flushes them before the process can return from main.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Used both for a database file just built and for a server plant just filled. The user list is
// printed only if the result carries passwords, so a result without them gives the summary line
// alone.
void reportDemo(const QString &where, const hostdb::DemoResult &result)
{
    out() << "Built the demo plant in " << where << " in " << QString::number(result.seconds, 'f', 1) << " s: " << result.boxes
          << " boxes, " << result.pallets << " pallets, workstation " << result.terminalName << "." << Qt::endl;
    if (!result.userPasswords.isEmpty()) {
        // Generated once for this plant and stored only as salted hashes: shown now, never again.
        out() << "Demo users (passwords shown only now):" << Qt::endl;
        for (auto it = result.userPasswords.cbegin(); it != result.userPasswords.cend(); ++it)
            out() << "  " << it.key() << "  " << it.value() << Qt::endl;
    }
}

// Zero or a negative count keeps the default number of boxes from DemoOptions. main passes the
// text of --boxes through toLongLong, which gives 0 for an absent or non-numeric value, so both
// end in that default. A failed build throws and is reported by main's catch; the return value can
// only be 0.
int buildDemo(const QString &path, qint64 boxes)
{
    hostdb::DemoOptions options;
    if (boxes > 0)
        options.boxes = boxes;
    out() << "Building the demo plant in " << path << " (" << options.boxes << " boxes)..." << Qt::endl;
    reportDemo(path, hostdb::buildDemoPlant(path, options));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("floorline-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host program of the floorline plug-in library (the demo plant)."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Plant database file (default: %1).").arg(demo::defaultDatabasePath()),
                                      QStringLiteral("file"));
    const QCommandLineOption newDemo(QStringLiteral("new-demo"), QStringLiteral("Build a new demo plant in FILE and exit."), QStringLiteral("file"));
    const QCommandLineOption boxes(QStringLiteral("boxes"), QStringLiteral("Number of boxes of a new demo plant."), QStringLiteral("n"));
    const QCommandLineOption samples(QStringLiteral("sample-labels"), QStringLiteral("Print barcodes to try on the pallet screen and exit."));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Language: 1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Default company code."), QStringLiteral("n"),
                                     QStringLiteral("1"));
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("Open the pallet screen modeless."));
    const QCommandLineOption printer(QStringLiteral("printer"),
                                     QStringLiteral("Run the virtual label printer and its preview in this process; the workstation prints to it."));
    const QCommandLineOption printerListen(QStringLiteral("printer-listen"), QStringLiteral("Where the virtual printer listens (default 127.0.0.1:9100)."),
                                           QStringLiteral("address:port"), QStringLiteral("127.0.0.1:9100"));
    const QCommandLineOption printerPort(QStringLiteral("printer-port"),
                                         QStringLiteral("Set the demo workstation's printer port (e.g. 127.0.0.1:9100, LPT1)."), QStringLiteral("port"));
    const QCommandLineOption station(QStringLiteral("station"),
                                     QStringLiteral("Open the production output station (its login) instead of the pallet screen."));
    const QCommandLineOption scaleAddress(QStringLiteral("scale-address"),
                                          QStringLiteral("Point the demo workstation's scale at a virtual scale on ADDRESS:PORT (floorline-scale MODE --tcp PORT)."),
                                          QStringLiteral("address:port"));
    const QCommandLineOption scaleMode(QStringLiteral("scale-mode"),
                                       QStringLiteral("The virtual scale's frame format (default continuo; toledo, digitron, libratek, lider, ...)."),
                                       QStringLiteral("mode"), QStringLiteral("continuo"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Run on a PostgreSQL plant server (a libpq connection URI; the login from PGUSER, "
                                                   "PGPASSWORD or ~/.pgpass). An empty database gets the plant's schema."),
                                    QStringLiteral("uri"));
    parser.addOptions({dbOption, newDemo, boxes, samples, language, company, modeless, printer, printerListen, printerPort,
                       station, scaleAddress, scaleMode, server});
    // Options have to be registered before this call. On --help or an unknown option it prints its
    // text and ends the process itself, so the code below sees only options that parsed.
    parser.process(app);

    // Exit codes from here on: 0 when the work is done, 1 when an exception was thrown, 2 for
    // unusable arguments, a database file that does not exist or a library that cannot be used.
    try {
        if (parser.isSet(newDemo))
            return buildDemo(parser.value(newDemo), parser.value(boxes).toLongLong());
        // The refused options all need a SQLite file, and in server mode db stays null. Refusing
        // them here is what lets the sample listing further down use db without a test.
        if (parser.isSet(server) &&
            (parser.isSet(dbOption) || parser.isSet(samples) || parser.isSet(printerPort) || parser.isSet(scaleAddress))) {
            err() << "floorline-host: --server does not go with --db, --sample-labels, --printer-port or --scale-address" << Qt::endl;
            return 2;
        }

        PGconn *serverConn = nullptr;
        const bool defaultDb = !parser.isSet(dbOption);
        const QString dbPath = defaultDb ? demo::defaultDatabasePath() : parser.value(dbOption);
        // Only the default plant is built on demand, with --boxes applied to it. A path given with
        // --db must already exist, so a mistyped name ends with code 2 instead of leaving a new
        // plant under that name.
        if (!parser.isSet(server) && !QFileInfo::exists(dbPath)) {
            if (!defaultDb) {
                err() << "floorline-host: plant database not found: " << dbPath << " (build one with --new-demo FILE)" << Qt::endl;
                return 2;
            }
            buildDemo(dbPath, parser.value(boxes).toLongLong());
        }

        hostdb::enableForAllConnections(); // connections the library opens for label jobs
        // From here exactly one of db and serverConn is set. The later steps test these pointers,
        // rather than the options, to choose between SQLite and PostgreSQL.
        sqlite3 *db = nullptr;
        if (parser.isSet(server)) {
            hostdb::DemoResult built;
            serverConn = demo::openServerPlant(parser.value(server), parser.value(boxes).toLongLong(), &built);
            // Nothing is printed unless the call filled in boxes or passwords, so starting again
            // on a plant that was not built this time stays quiet.
            if (built.boxes > 0 || !built.userPasswords.isEmpty())
                reportDemo(QStringLiteral("the server"), built);
        }
        else
            db = hostdb::openPlantDatabase(dbPath);
        // Closes whichever connection is open. Returns past this point have to go through it or
        // close db themselves, as the sample listing does. The library uses the same handle, so
        // once it is loaded it must be finished and unloaded first.
        auto closeDatabase = [&] {
            if (serverConn)
                PQfinish(serverConn);
            if (db)
                sqlite3_close(db);
        };
        if (parser.isSet(samples)) {
            // Shorter codes are padded to 24 columns so that the descriptions line up, and longer
            // ones are printed whole: a 13-digit GTIN gets 11 spaces, a 32-character label none.
            for (const hostdb::SampleLabel &label : hostdb::sampleLabels(db))
                out() << label.barcode.leftJustified(24) << "  " << label.what << Qt::endl;
            sqlite3_close(db);
            return 0;
        }

        const QString settingsPath = qEnvironmentVariableIsSet("FLOORLINE_CONFIG")
                                         ? qEnvironmentVariable("FLOORLINE_CONFIG")
                                         : QDir::homePath() + QStringLiteral("/.config/floorline/floorline.ini");
        demo::ensureSettingsFile(settingsPath, demo::dataFolder() + QStringLiteral("/printer-LPT1.prn"));
        bool numbers = false;
        // One flag serves both conversions. The company is converted only if the language was a
        // number, so a bad language leaves the flag false and a good company cannot set it back to
        // true. Only the number format is checked here, not whether the language lies between 1
        // and 3.
        const int languageNumber = parser.value(language).toInt(&numbers);
        const int companyNumber = numbers ? parser.value(company).toInt(&numbers) : 0;
        if (!numbers) {
            err() << "floorline-host: --language and --company take a number" << Qt::endl;
            closeDatabase();
            return 2;
        }
        // The library is told which kind of handle DBSync receives (docs/host.md).
        fl::core::setSetting(QStringLiteral("database/handle"), serverConn ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
        if (serverConn) {
            QUrl shown(parser.value(server)); // the session rows never keep a password
            shown.setPassword(QString());
            // A URI that QUrl cannot parse is recorded simply as "postgresql", because its
            // password could not be located and removed from the raw text.
            demo::startServerSession(serverConn, languageNumber, companyNumber,
                                     shown.isValid() ? shown.toString() : QStringLiteral("postgresql"));
        } else {
            demo::startSession(db, languageNumber, companyNumber, dbPath);
        }

        // Owned by this block, so the printer keeps running while the screen is open and is
        // destroyed after the library is unloaded, but before the QApplication declared outside
        // the block.
        std::unique_ptr<QObject> virtualPrinter;
        if (parser.isSet(printer)) {
            QString error;
            virtualPrinter.reset(demo::startVirtualPrinter(parser.value(printerListen), demo::dataFolder() + QStringLiteral("/printer-jobs"), &error));
            // A printer that does not start is reported without ending the program; the screen
            // still opens, and virtualPrinter stays null for the test below.
            if (!virtualPrinter)
                err() << "floorline-host: virtual printer not started: " << error << Qt::endl;
        }
        // An explicit --printer-port wins. With --printer alone the workstation is pointed at the
        // --printer-listen address, and only if the printer really started, so a failed start
        // leaves the stored port as it was. In server mode the workstation is not changed.
        if (db && (parser.isSet(printerPort) || virtualPrinter))
            demo::setWorkstationPrinterPort(db, hostdb::defaultTerminalName(),
                                            parser.isSet(printerPort) ? parser.value(printerPort) : parser.value(printerListen));

        // --scale-mode has no effect without --scale-address. Bad values throw, which ends the
        // program before the library is loaded.
        if (db && parser.isSet(scaleAddress))
            demo::setWorkstationScale(db, hostdb::defaultTerminalName(), parser.value(scaleAddress), parser.value(scaleMode));

        void *lib = nullptr;
        QStringList tried;
        for (const QString &candidate : demo::libraryCandidates(QCoreApplication::applicationDirPath(), QStringLiteral(FLOORLINE_SO_NAME))) {
            // The first candidate that loads wins. RTLD_NOW resolves the functions the library
            // needs at once, so an unresolved one is reported here rather than in the middle of a
            // screen; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
            lib = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
            if (lib)
                break;
            // dlerror describes the latest failure and is cleared by reading it, so the text is
            // collected before the next candidate is tried.
            tried << candidate + QStringLiteral(": ") + QString::fromLocal8Bit(dlerror());
        }
        if (!lib) {
            err() << "floorline-host: cannot load the library:\n  " << tried.join(QStringLiteral("\n  ")) << Qt::endl;
            closeDatabase();
            return 2;
        }
        auto dbSync = reinterpret_cast<DbSyncFn>(dlsym(lib, "DBSync"));
        // Both screens are called through the same function type, so the option changes only the
        // name that is looked up and the name shown if it is not found.
        const char *screenEntry = parser.isSet(station) ? "Ex_F_ImpressaoEtiquetas" : "Ex_F_Pallet";
        auto exFPallet = reinterpret_cast<ExFPalletFn>(dlsym(lib, screenEntry));
        auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
        if (!dbSync || !exFPallet || !libExit) {
            err() << "floorline-host: the library does not export DBSync, " << screenEntry << " and LibExit" << Qt::endl;
            dlclose(lib);
            closeDatabase();
            return 2;
        }

        // The pointer arrives as void *, so the library can tell a PGconn from a sqlite3 only by
        // the "database/handle" setting, which must therefore be stored before this call. The host
        // keeps ownership and closes the handle itself.
        dbSync(nullptr, serverConn ? static_cast<void *>(serverConn) : static_cast<void *>(db), nullptr);
        const bool modal = !parser.isSet(modeless);
        exFPallet(nullptr, modal);
        // A modal screen has to be finished when the call returns, since the code goes straight on
        // to LibExit. A modeless one returns at once and needs the event loop, which by Qt's
        // default ends when the last window is closed.
        if (!modal)
            app.exec();
        // The order matters: LibExit needs the library still loaded and its database connection
        // still open, then the library is unloaded, and only then is the connection closed.
        libExit();
        dlclose(lib);
        closeDatabase();
        return 0;
    } catch (const std::exception &e) {
        err() << "floorline-host: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
