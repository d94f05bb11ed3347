// floorline-plant: builds a demo plant database, or prints labels of one to try by hand.
//
//   floorline-plant --new-demo FILE [--boxes N] [--terminal NAME] [--password-stdin] [--force]
//   floorline-plant --sample-labels FILE

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Returns the process exit code: 0 when the plant is built, 1 when the old file cannot be
// replaced, 2 for bad input. Errors of the build itself arrive as exceptions and are handled in
// main().
int newDemo(const QCommandLineParser &args, QTextStream &out, QTextStream &err)
{
    const QString file = args.value(QStringLiteral("new-demo"));
    hostdb::DemoOptions options;
    // Without --boxes the default of DemoOptions stands. Zero is accepted; "12x" and -1 are
    // refused.
    if (args.isSet(QStringLiteral("boxes"))) {
        bool ok = false;
        options.boxes = args.value(QStringLiteral("boxes")).toLongLong(&ok);
        if (!ok || options.boxes < 0) {
            err << "--boxes needs a whole number of boxes\n";
            return 2;
        }
    }
    options.terminalName = args.value(QStringLiteral("terminal"));
    if (args.isSet(QStringLiteral("password-stdin"))) {
        // The password comes on standard input (never on the command line, where other users
        // of the machine could read it).
        QTextStream in(stdin);
        // Only the first line is read, and spaces around it are dropped, so a password cannot
        // begin or end with a space.
        options.userPassword = in.readLine().trimmed();
        if (options.userPassword.isEmpty()) {
            err << "no password on standard input\n";
            return 2;
        }
    }
    // The tests run left to right, so the file is removed only when --force is given and it
    // exists. A failed removal ends the run before anything is built.
    if (args.isSet(QStringLiteral("force")) && QFile::exists(file) && !QFile::remove(file)) {
        err << "cannot replace " << file << "\n";
        return 1;
    }
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    const hostdb::DemoResult r = hostdb::buildDemoPlant(file, options);
    out << "Demo plant " << file << ": " << r.boxes << " boxes on " << r.pallets << " pallets, built in "
        << QString::number(r.seconds, 'f', 1) << " s\n";
    out << "Workstation: " << r.terminalName << " (keyboard reader, labels to LPT1)\n";
    out << "Database users: TARVO (the session), SUPERVISOR (mixed pallets, second copies), OPERADOR\n";
    // An empty map means there are no user passwords to show, and the heading is then left out
    // too.
    if (!r.userPasswords.isEmpty()) {
        out << "Generated passwords, shown only now (the database keeps salted hashes):\n";
        for (auto it = r.userPasswords.cbegin(); it != r.userPasswords.cend(); ++it)
            out << "  " << it.key() << ": " << it.value() << "\n";
    }
    out << "Role TARVO_USER password, for a library that connects by itself (shown only now): " << r.rolePassword << "\n";
    return 0;
}

int printSamples(const QString &file, QTextStream &out, QTextStream &err)
{
    // Checked before opening, so a mistyped path gets a plain message and exit code 1.
    if (!QFile::exists(file)) {
        err << file << " does not exist\n";
        return 1;
    }
    sqlite3 *db = hostdb::openPlantDatabase(file);
    const QList<hostdb::SampleLabel> labels = hostdb::sampleLabels(db);
    // The labels are already in the list, so the connection can be closed before they are printed.
    sqlite3_close(db);
    out << "Labels to type or read (box labels of 12 or 32 characters; P pallet, C chamber, E address):\n";
    // Padding to 34 leaves two spaces after a 32-character label and 22 after a 12-character one,
    // which lines up the descriptions.
    for (const hostdb::SampleLabel &l : labels)
        out << "  " << l.barcode.leftJustified(34) << l.what << "\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("floorline-plant"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Builds the demo plant database of floorline."));
    args.addHelpOption();
    args.addOption({QStringLiteral("new-demo"), QStringLiteral("Build a new demo plant in <file>."), QStringLiteral("file")});
    args.addOption({QStringLiteral("boxes"), QStringLiteral("Number of boxes (default 20000)."), QStringLiteral("n")});
    args.addOption({QStringLiteral("terminal"), QStringLiteral("Workstation name (default: this machine's)."), QStringLiteral("name")});
    args.addOption({QStringLiteral("password-stdin"), QStringLiteral("Read the demo users' password from standard input.")});
    args.addOption({QStringLiteral("force"), QStringLiteral("Replace <file> when it exists.")});
    args.addOption({QStringLiteral("sample-labels"), QStringLiteral("Print labels of the plant in <file> to try by hand."),
                    QStringLiteral("file")});
    // Prints the help or a parse error and ends the process itself for --help or an unknown
    // option, so the code below sees only well-formed options.
    args.process(app);

    QTextStream out(stdout);
    // Declared outside the try block so that the handler can still write to err.
    QTextStream err(stderr);
    try {
        if (args.isSet(QStringLiteral("new-demo"))) {
            const int rc = newDemo(args, out, err);
            // With both options the demo is built first and the labels are printed afterwards,
            // from the file named by --sample-labels. A failed build returns its own code and
            // skips the labels.
            if (rc != 0 || !args.isSet(QStringLiteral("sample-labels")))
                return rc;
        }
        if (args.isSet(QStringLiteral("sample-labels")))
            return printSamples(args.value(QStringLiteral("sample-labels")), out, err);
    } catch (const std::exception &e) {
        err << "floorline-plant: " << e.what() << "\n";
        return 1;
    }
    // Reached when neither option was given. showHelp() exits the process with code 2 and does not
    // return.
    args.showHelp(2);
}
