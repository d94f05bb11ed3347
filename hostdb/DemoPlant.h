#pragma once

// The demo plant: a realistic plant database in one file, so every screen has something to
// show without the host's server or any device: one company with its parameters, layouts and
// label numbering, products of each line, customers and contracts, cold chambers with storage
// addresses of each type, a workstation for this machine (keyboard reader, printer port LPT1),
// users, production orders, and boxes: free, on open, complete and closed pallets, shipped,
// cancelled and reversed.

#include <QList>
#include <QMap>
#include <QString>

struct sqlite3;

namespace hostdb {

struct DemoOptions {
    qint64 boxes = 20000;        // produced boxes (rows of TARVO_PCP.LOTE_ENTRADA)
    QString terminalName;        // the workstation configured; empty = defaultTerminalName()
    QString userPassword;        // password of the demo users; empty = one random per user
    quint32 seed = 20240315;     // the same seed builds the same plant
};

struct DemoResult {
    qint64 boxes = 0;
    qint64 pallets = 0;
    double seconds = 0;                     // time taken to build
    QString terminalName;
    QMap<QString, QString> userPasswords;   // only the generated ones, to be shown once
    QString rolePassword;                   // generated role password (TARVO_USER), shown once
};

// The workstation name the library will compute on this machine: the "ClientName" environment
// variable when it names a remote client, else the computer name (at most 15 characters), upper
// case.
QString defaultTerminalName();

// Builds the demo plant in a new file (it must not exist). Throws Error.
DemoResult buildDemoPlant(const QString &path, const DemoOptions &options = {});

struct SampleLabel {
    QString what;     // what it is, for the person trying the screens
    QString barcode;  // what to type or read
};

// Labels of the plant that a newcomer can type: free boxes that fit an open pallet, the open
// pallet, a complete and a closed pallet, a box already on a pallet, a shipped and a cancelled
// box, a chamber and an address, the blocked address.
QList<SampleLabel> sampleLabels(sqlite3 *db);

} // namespace hostdb
