/*
 * Submits raw print jobs to the CUPS scheduler over libcups' default connection and keeps the
 * application's choice of printer. Both job functions go through rawJob(), which picks the
 * printer, creates the job, streams the document from a callback and closes it, and cancels the
 * job if a step after creation fails. An empty printer argument falls back to the stored name,
 * then to the scheduler's default. The stored name is shared between threads under a mutex.
 */
#include "platform/devices/CupsPrinting.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <mutex>

#include <cups/cups.h>

namespace fl::devices {

namespace {

std::mutex g_printerMutex;
QString g_currentPrinter;

constexpr qint64 kChunk = 64 * 1024;

QString lastCupsError()
{
    const char *text = cupsLastErrorString();
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown spooler error");
}

int lastCupsCode()
{
    // Status values up to 0xFF belong to the IPP success range. They are replaced by the internal
    // error code, so a failed result never carries a success code: IPP_STATUS_OK (0) becomes
    // IPP_STATUS_ERROR_INTERNAL.
    const int code = static_cast<int>(cupsLastError());
    return code > 0xFF ? code : static_cast<int>(IPP_STATUS_ERROR_INTERNAL);
}

// Reads the last error libcups recorded, so it must run before any further CUPS call, which could
// overwrite it.
SpoolResult fail(SpoolResult::Step step)
{
    SpoolResult r;
    r.step = step;
    r.errorCode = lastCupsCode();
    r.error = lastCupsError();
    return r;
}

bool destinationExists(const QString &name)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    // The destination returned by cupsGetNamedDest() belongs to the caller and is freed here; only
    // its existence matters.
    cupsFreeDests(1, dest);
    return true;
}

// Sends the bytes of an open document in pieces.
bool writeDocument(const char *data, qint64 size)
{
    // The last piece is shortened to what remains: 150000 bytes go out as 65536, 65536 and 18928.
    // A size of 0 sends nothing and counts as success.
    for (qint64 done = 0; done < size; done += kChunk) {
        const size_t n = static_cast<size_t>(std::min(kChunk, size - done));
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data + done, n) != HTTP_STATUS_CONTINUE)
            return false;
    }
    return true;
}

// One raw job: create, send the document, close it. `source` delivers the document's bytes.
SpoolResult rawJob(const QString &printer, const QString &title,
                   const std::function<bool(QString *error)> &source)
{
    // The name is settled once, so a change of the current printer during the job cannot split its
    // calls between two printers.
    const QString name = printer.isEmpty() ? effectiveCurrentPrinter() : printer;
    if (name.isEmpty() || !destinationExists(name)) {
        SpoolResult r;
        r.step = SpoolResult::Step::Open;
        r.errorCode = static_cast<int>(IPP_STATUS_ERROR_NOT_FOUND);
        r.error = name.isEmpty() ? QStringLiteral("no printer is installed")
                                 : QStringLiteral("printer \"%1\" not found").arg(name);
        return r;
    }
    const QByteArray nameBytes = name.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, nameBytes.constData(), title.toUtf8().constData(), 0, nullptr);
    if (job <= 0)
        return fail(SpoolResult::Step::Add);
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nameBytes.constData(), job, title.toUtf8().constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // The failure is captured before the cancel request, whose own status would otherwise
        // replace it.
        SpoolResult r = fail(SpoolResult::Step::Transfer);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nameBytes.constData(), job, 0);
        return r;
    }
    QString sourceError;
    if (!source(&sourceError)) {
        SpoolResult r = fail(SpoolResult::Step::Transfer);
        // A message from the source, such as a file read error, replaces the spooler's text, while
        // the code still comes from lastCupsCode().
        if (!sourceError.isEmpty())
            r.error = sourceError;
        // The document is still open on the connection, so it is finished before the cancel
        // request uses that connection.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nameBytes.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nameBytes.constData(), job, 0);
        return r;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nameBytes.constData()) != IPP_STATUS_OK) {
        SpoolResult r = fail(SpoolResult::Step::Schedule);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nameBytes.constData(), job, 0);
        return r;
    }
    SpoolResult r;
    r.ok = true;
    r.jobId = job;
    return r;
}

} // namespace

QStringList cupsDestinations()
{
    // CUPS-Get-Printers asks the scheduler only (no network browsing), in its order.
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const attrs[] = {"printer-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, attrs);
    QStringList names;
    // cupsDoRequest() frees the request itself, so only the response is deleted here. Without a
    // response the list stays empty.
    if (ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
        for (ipp_attribute_t *a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
             a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
            names << QString::fromUtf8(ippGetString(a, 0, nullptr));
        ippDelete(response);
    }
    return names;
}

QString cupsDefaultDestination()
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    QString name;
    if (ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
            name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        ippDelete(response);
    }
    return name;
}

QString currentPrinterName()
{
    std::lock_guard lock(g_printerMutex);
    return g_currentPrinter;
}

void setCurrentPrinterName(const QString &name)
{
    std::lock_guard lock(g_printerMutex);
    g_currentPrinter = name;
}

QString effectiveCurrentPrinter()
{
    // currentPrinterName() returns a copy and releases the mutex, so the lock is not held while
    // the scheduler is asked for its default.
    const QString set = currentPrinterName();
    return set.isEmpty() ? cupsDefaultDestination() : set;
}

bool selectPrinterByNamePart(const QString &namePart)
{
    const QString part = namePart.toUpper();
    const QStringList names = cupsDestinations();
    for (const QString &name : names) {
        // An empty part is contained in every name, so it selects the first destination, if there
        // is one.
        if (name.toUpper().contains(part)) {
            setCurrentPrinterName(name);
            return true;
        }
    }
    return false;
}

SpoolResult printRawJob(const QString &printer, const QString &title, const QByteArray &data)
{
    return rawJob(printer, title, [&](QString *) { return writeDocument(data.constData(), data.size()); });
}

SpoolResult spoolFile(const QString &printer, const QString &title, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        SpoolResult r;
        r.step = SpoolResult::Step::Transfer;
        r.errorCode = static_cast<int>(IPP_STATUS_ERROR_DOCUMENT_ACCESS);
        r.error = file.errorString();
        // Still check the printer first, so a missing printer is reported as such.
        const QString name = printer.isEmpty() ? effectiveCurrentPrinter() : printer;
        // A missing printer outranks the unreadable file: step, code and text are all overwritten,
        // and no job is created in either case.
        if (name.isEmpty() || !destinationExists(name)) {
            r.step = SpoolResult::Step::Open;
            r.errorCode = static_cast<int>(IPP_STATUS_ERROR_NOT_FOUND);
            r.error = QStringLiteral("printer \"%1\" not found").arg(name);
        }
        return r;
    }
    return rawJob(printer, title, [&](QString *error) {
        QByteArray chunk;
        // read() returns an empty array both at the end of the file and on an error, so
        // file.error() is checked after the loop to keep a truncated document from being reported
        // as printed.
        while (!(chunk = file.read(kChunk)).isEmpty()) {
            if (!writeDocument(chunk.constData(), chunk.size()))
                return false;
        }
        if (file.error() != QFileDevice::NoError) {
            *error = file.errorString();
            return false;
        }
        return true;
    });
}

} // namespace fl::devices
