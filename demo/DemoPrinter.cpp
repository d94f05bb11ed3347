/*
 * Stores a printer port in a workstation's database row, and runs a virtual printer with a preview
 * window inside this process. The two functions do not call each other, so the caller must pass
 * matching addresses for labels to reach this printer.
 */
#include "DemoPrinter.h"

#include "platform/vprinter/VirtualPrinter.h"
#include "platform/vprinter/ui/PrinterPreview.h"

#include <sqlite3.h>
#include <stdexcept>

namespace demo {

// The station name is compared without regard to case. When no row matches, the update changes
// nothing and no exception is thrown.
void setWorkstationPrinterPort(sqlite3 *db, const QString &workstation, const QString &port)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA" SET PORTA_IMPRESSORA_1 = ?1 WHERE UPPER(ESTACAO) = UPPER(?2))", -1,
                           &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const QByteArray p = port.toUtf8();
    const QByteArray w = workstation.toUtf8();
    sqlite3_bind_text(st, 1, p.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, w.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

QObject *startVirtualPrinter(const QString &listen, const QString &folder, QString *error)
{
    fl::vprinter::PrinterOptions options;
    if (!fl::vprinter::parseListenAddress(listen, options)) {
        *error = QStringLiteral("not an address:port: %1").arg(listen);
        return nullptr;
    }
    options.folder = folder;
    auto *printer = new fl::vprinter::VirtualPrinter(options);
    // start() fills *error itself. The printer has no owner yet, so it is deleted here.
    if (!printer->start(error)) {
        delete printer;
        return nullptr;
    }
    auto *preview = new fl::vprinter::PrinterPreview;
    // Closing the window only hides it; the preview lives until the printer is destroyed, which
    // the connection below takes care of.
    preview->setAttribute(Qt::WA_DeleteOnClose, false);
    preview->setWindowTitle(QStringLiteral("floorline virtual printer - %1:%2").arg(options.address.toString()).arg(printer->port()));
    preview->follow(printer);
    QObject::connect(printer, &QObject::destroyed, preview, &QObject::deleteLater);
    preview->show();
    return printer;
}

} // namespace demo
