#pragma once

// Print spooler jobs through CUPS (libcups; the server is the one libcups finds: CUPS_SERVER,
// client.conf, else the local scheduler).
//
// The application's "current printer" is one process-wide setting: empty means the spooler's
// default destination. Selecting a printer by name part (the raw spooler routine) changes it for
// the whole application, as the label jobs expect.

#include "platform/devices/PrinterTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fl::devices {

// Destinations known to the spooler, in its order (names only).
QStringList cupsDestinations();
// The default destination, or empty when there is none.
QString cupsDefaultDestination();

// The current printer (empty = the default destination).
QString currentPrinterName();
void setCurrentPrinterName(const QString &name);
// The current printer's name as the spooler knows it: the set name, else the default
// destination, else empty.
QString effectiveCurrentPrinter();

// Makes the first destination whose name contains `namePart` (ignoring case) the current
// printer. Returns false (current printer unchanged) when none matches.
bool selectPrinterByNamePart(const QString &namePart);

struct SpoolResult {
    bool ok = false;
    int jobId = 0;
    int errorCode = 0;   // the spooler's status code (ipp_status_t) on failure
    QString error;       // the spooler's text on failure
    enum class Step { None, Open, Add, Transfer, Schedule } step = Step::None;
};

// A raw job of `data` on `printer` (empty = current printer) named `title`. The job counts as
// printed only when the spooler accepted the whole document.
SpoolResult printRawJob(const QString &printer, const QString &title, const QByteArray &data);

// Copies a file unchanged into a raw spool job on `printer` (empty = current printer).
// `step` tells which part failed: Open (no such printer), Add (job refused), Transfer (reading
// the file or sending the document), Schedule (closing the document).
SpoolResult spoolFile(const QString &printer, const QString &title, const QString &filePath);

} // namespace fl::devices
