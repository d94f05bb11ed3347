#pragma once

// Delivery of label bytes to printers, without windows:
//  - a port text chooses the channel (classifyPrinterPort);
//  - device names (LPT1..LPT4, COM1..COM20, PRN and names of the [ports] map) go through the
//    port-name map to device files; a name the map refuses is an error and nothing is created;
//  - "host:port" and "socket://host:port" are network printers reached over TCP (the usual
//    port 9100), with connect and write timeouts;
//  - raw spooler jobs go to CUPS (CupsPrinting.h);
//  - "TSPRN" / "PRN" as the current printer are printed as plain text through Qt's printing,
//    which needs the widget side: it installs the handler with setCurrentPrinterTextHandler.
// Every function here is safe to call from any thread; none shows a window.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace fl::devices {

enum class PrinterChannel {
    RawSpooler,     // "GENERIC" in any case
    CurrentPrinter, // "TSPRN" (exact case); "PRN" only where the caller says so
    Network,        // host:port or socket://host:port
    Device,         // anything else: a name for the port-name map
};

struct PrinterPort {
    PrinterChannel channel = PrinterChannel::Device;
    QString text;      // the port text as given
    QString host;      // Network
    quint16 port = 0;  // Network
};

// The channel of a port text. `prnIsCurrentPrinter`: whether "PRN" (exact case) means the
// current printer (label files) or the device PRN (texts).
PrinterPort classifyPrinterPort(const QString &portText, bool prnIsCurrentPrinter);

// Timeouts of network printers; settable (tests use short ones). Defaults: connect 5000 ms,
// write 10000 ms (a printer that stops reading fails after that long without progress).
struct NetworkTimeouts {
    int connectMs = 5000;
    int writeMs = 10000;
};
NetworkTimeouts networkTimeouts();
void setNetworkTimeouts(const NetworkTimeouts &timeouts);

// Outcome of a delivery step: empty error = success.
struct DeliveryResult {
    bool ok = false;
    QString error; // technical text (errno text, refusal reason) for logs and details
    static DeliveryResult success() { return {true, {}}; }
    static DeliveryResult failure(const QString &e) { return {false, e}; }
};

// Writes all bytes to a TCP printer and closes the connection, within the timeouts.
DeliveryResult sendToNetworkPrinter(const QString &host, quint16 port, const QByteArray &data);
// Connects to a TCP printer within the connect timeout; the descriptor, or -1 with the reason.
int connectNetworkPrinter(const QString &host, quint16 port, QString *error);

// Opening, writing and closing a printer port (a device of the port-name map or a network
// printer), kept apart because the callers report each step with its own text. A device is
// opened for writing (created only when the [ports] map names a plain file path explicitly, as
// a demo printer file), truncated when it is a regular file, and never created for a refused
// name; a FIFO without a reader is an error at once. A network printer is connected at open().
// Writes give up after the write timeout without progress.
class PrinterDevice {
public:
    PrinterDevice() = default;
    ~PrinterDevice();
    PrinterDevice(const PrinterDevice &) = delete;
    PrinterDevice &operator=(const PrinterDevice &) = delete;

    DeliveryResult open(const QString &portText);
    DeliveryResult write(const QByteArray &data);
    DeliveryResult close();
    const QString &path() const noexcept { return m_path; }

private:
    int m_fd = -1;
    bool m_socket = false;
    bool m_failed = false;
    QString m_path;
};

// Open + write + close in one step (network ports included).
DeliveryResult writeToPrinterPort(const QString &portText, const QByteArray &data);

// The text of the current printer, through the installed handler (widget side). Without a
// handler the result is a failure saying so.
using CurrentPrinterTextHandler = std::function<DeliveryResult(const QString &text)>;
void setCurrentPrinterTextHandler(CurrentPrinterTextHandler handler);
DeliveryResult printTextOnCurrentPrinter(const QString &text);

// The Windows-1252 ("ANSI") code page, through Qt's ICU-backed codec. Characters outside the
// code page become '?'.
QByteArray toWindows1252(const QString &text);
QString fromWindows1252(const QByteArray &bytes);

} // namespace fl::devices
