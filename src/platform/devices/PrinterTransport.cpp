/*
 * Carries label bytes to a printer over TCP or through a device file, and hands plain text to a
 * handler for the current printer. classifyPrinterPort() picks the channel, PrinterDevice::open()
 * turns the port text into a non-blocking descriptor, and write() and close() then work on that
 * descriptor; sendToNetworkPrinter() and writeToPrinterPort() run these steps in order. Because
 * the descriptor is non-blocking, writeAll() can wait in poll() with a limit. The timeouts and the
 * text handler are shared by the whole process, so they are copied under a mutex and used after it
 * is released.
 */
#include "platform/devices/PrinterTransport.h"

#include "platform/devices/PortNames.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fl::devices {

namespace {

// Guards g_timeouts and g_currentPrinter. It is not recursive, so code that holds it must not call
// the getters and setters below.
std::mutex g_mutex;
NetworkTimeouts g_timeouts;
CurrentPrinterTextHandler g_currentPrinter;

// Send buffer of printer sockets: small enough that a printer that stops reading is noticed
// within the write timeout instead of after megabytes have vanished into kernel buffers.
constexpr int kSocketSendBuffer = 64 * 1024;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

using Clock = std::chrono::steady_clock;

// Time left as a poll() timeout. A passed deadline gives 0 and not a negative number, because
// poll() takes a negative timeout as waiting for ever.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Writes to a descriptor in non-blocking mode, waiting at most `timeoutMs` for each bit of
// progress. A reader that went away (EPIPE) is an error, never a signal to the host process.
DeliveryResult writeAll(int fd, const QByteArray &data, int timeoutMs, bool socket)
{
    // write() has no flag like the MSG_NOSIGNAL of send(), so for devices SIGPIPE is blocked in
    // this thread during the loop and the old mask is put back at the end. Leave the loop with
    // break: a return inside it would skip that.
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    if (!socket)
        pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    DeliveryResult result = DeliveryResult::success();
    qsizetype done = 0;
    while (done < data.size()) {
        // The timeout starts afresh on each pass, so a slow printer that keeps taking bytes is not
        // cut off. An error or hang-up also ends the wait; the send or write below then reports it
        // through errno.
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            result = DeliveryResult::failure(
                QStringLiteral("the printer stopped taking data (%1 of %2 bytes sent in %3 ms)")
                    .arg(done).arg(data.size()).arg(timeoutMs));
            break;
        }
        if (r < 0) {
            result = DeliveryResult::failure(errnoText(errno));
            break;
        }
        const ssize_t n = socket ? ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL)
                                 : ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            result = DeliveryResult::failure(errnoText(errno));
            break;
        }
        // Short writes are normal in non-blocking mode. If 65536 of 100000 bytes are taken, the
        // next pass offers the remaining 34464 from that offset.
        done += n;
    }
    if (!socket) {
        // Drop a SIGPIPE raised by this write before unblocking it again.
        timespec zero{0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    }
    return result;
}

} // namespace

// The first matching test wins. GENERIC is compared trimmed and in any case, but TSPRN and PRN
// exactly as given, so TSPRN with a leading space ends as a Device.
PrinterPort classifyPrinterPort(const QString &portText, bool prnIsCurrentPrinter)
{
    PrinterPort p;
    p.text = portText;
    if (portText.trimmed().compare(QLatin1String("GENERIC"), Qt::CaseInsensitive) == 0) {
        p.channel = PrinterChannel::RawSpooler;
        return p;
    }
    if (portText == QLatin1String("TSPRN") || (prnIsCurrentPrinter && portText == QLatin1String("PRN"))) {
        p.channel = PrinterChannel::CurrentPrinter;
        return p;
    }
    // Group 1 is the host, bracketed when it is an IPv6 address with colons of its own; group 2 is
    // the port.
    static const QRegularExpression net(
        QStringLiteral("^(?:socket://)?(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9][A-Za-z0-9.-]*):(\\d{1,5})/?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = portText.trimmed();
    if (!isLogicalPortName(trimmed)) {
        const auto m = net.match(trimmed);
        const int port = m.hasMatch() ? m.captured(2).toInt() : 0;
        // Five digits can exceed the port range: label1:9100 gives host label1 and port 9100,
        // while label1:70000 fails here and is left as a device name.
        if (m.hasMatch() && port > 0 && port < 65536) {
            p.channel = PrinterChannel::Network;
            p.host = m.captured(1);
            if (p.host.startsWith(QLatin1Char('[')))
                p.host = p.host.mid(1, p.host.size() - 2);
            p.port = static_cast<quint16>(port);
            return p;
        }
    }
    p.channel = PrinterChannel::Device;
    return p;
}

NetworkTimeouts networkTimeouts()
{
    std::lock_guard lock(g_mutex);
    return g_timeouts;
}

void setNetworkTimeouts(const NetworkTimeouts &timeouts)
{
    std::lock_guard lock(g_mutex);
    g_timeouts = timeouts;
}

// Tries the addresses of the host in turn until one connects. The caller owns the returned
// descriptor, which stays non-blocking as writeAll() needs.
int connectNetworkPrinter(const QString &host, quint16 port, QString *error)
{
    const NetworkTimeouts t = networkTimeouts();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray portBytes = QByteArray::number(port);
    if (const int rc = ::getaddrinfo(hostBytes.constData(), portBytes.constData(), &hints, &found); rc != 0) {
        *error = QStringLiteral("%1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(rc)));
        return -1;
    }
    QString lastError = QStringLiteral("no address");
    int fd = -1;
    // One deadline for all addresses, started after the name lookup. With 5000 ms, a first address
    // that uses up 3000 ms leaves 2000 ms for the others.
    const auto deadline = Clock::now() + std::chrono::milliseconds(t.connectMs);
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            lastError = errnoText(errno);
            continue;
        }
        const int sndbuf = kSocketSendBuffer;
        ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            fd = s;
            break;
        }
        if (errno != EINPROGRESS) {
            lastError = errnoText(errno);
            ::close(s);
            continue;
        }
        pollfd p{s, POLLOUT, 0};
        int r;
        // The remaining time is worked out again on each retry, so signals cannot stretch the wait
        // past the deadline.
        do {
            r = ::poll(&p, 1, remainingMs(deadline));
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            lastError = QStringLiteral("no answer within %1 ms").arg(t.connectMs);
            ::close(s);
            continue;
        }
        // A socket also becomes writable when the connection attempt fails, so the outcome has to
        // be read from SO_ERROR; 0 means connected.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (r < 0 || soError != 0) {
            lastError = errnoText(r < 0 ? errno : soError);
            ::close(s);
            continue;
        }
        fd = s;
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        *error = QStringLiteral("connection to %1:%2 failed: %3").arg(host).arg(port).arg(lastError);
    return fd;
}

DeliveryResult sendToNetworkPrinter(const QString &host, quint16 port, const QByteArray &data)
{
    PrinterDevice printer;
    // open() splits this text again with classifyPrinterPort(), so a host that contains colons is
    // bracketed to keep them apart from the one before the port.
    DeliveryResult r = printer.open(QStringLiteral("%1:%2").arg(host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host).arg(port));
    if (!r.ok)
        return r;
    r = printer.write(data);
    const DeliveryResult c = printer.close();
    return r.ok ? c : r;
}

PrinterDevice::~PrinterDevice()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

DeliveryResult PrinterDevice::open(const QString &portName)
{
    // Ends whatever was open and so resets m_socket and m_failed. The device branch relies on
    // that, as it sets neither.
    close();
    const PrinterPort target = classifyPrinterPort(portName, false);
    if (target.channel == PrinterChannel::Network) {
        QString why;
        m_path = QStringLiteral("%1:%2").arg(target.host).arg(target.port);
        const int fd = connectNetworkPrinter(target.host, target.port, &why);
        if (fd < 0)
            return DeliveryResult::failure(why);
        m_fd = fd;
        m_socket = true;
        return DeliveryResult::success();
    }
    QString why;
    const auto resolved = resolvePort(portName, &why);
    if (!resolved)
        return DeliveryResult::failure(why);
    m_path = resolved->path;
    const QByteArray path = QFile::encodeName(m_path);
    struct stat st{};
    const bool exists = ::stat(path.constData(), &st) == 0;
    // O_NONBLOCK keeps open() from waiting for a FIFO reader or a modem carrier. O_NOCTTY keeps a
    // terminal from becoming the controlling terminal of the process.
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (!exists) {
        // Only a plain file named explicitly by the administrator may be created.
        if (!resolved->configured)
            return DeliveryResult::failure(QStringLiteral("%1: no such device").arg(m_path));
        flags |= O_CREAT;
    } else if (S_ISREG(st.st_mode)) {
        flags |= O_TRUNC;
    } else if (S_ISDIR(st.st_mode)) {
        return DeliveryResult::failure(QStringLiteral("%1 is a folder").arg(m_path));
    }
    int fd;
    do {
        fd = ::open(path.constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        // A FIFO without a reader: the printer is not there.
        return DeliveryResult::failure(QStringLiteral("%1: %2").arg(m_path, err == ENXIO ? QStringLiteral("no printer is reading") : errnoText(err)));
    }
    m_fd = fd;
    return DeliveryResult::success();
}

DeliveryResult PrinterDevice::write(const QByteArray &data)
{
    if (m_fd < 0)
        return DeliveryResult::failure(QStringLiteral("device not open"));
    DeliveryResult r = writeAll(m_fd, data, networkTimeouts().writeMs, m_socket);
    m_failed = !r.ok;
    if (!r.ok)
        r.error = QStringLiteral("%1: %2").arg(m_path, r.error);
    return r;
}

DeliveryResult PrinterDevice::close()
{
    if (m_fd < 0)
        return DeliveryResult::success();
    const int fd = m_fd;
    // Forget the descriptor before closing it, so that neither a second close() nor the destructor
    // closes the same number again once it has been reused.
    m_fd = -1;
    if (m_socket) {
        m_socket = false;
        if (m_failed) {
            // A printer that stopped reading: drop the connection instead of waiting on it.
            linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        } else {
            // Orderly end: the printer sees end-of-data after the last byte.
            ::shutdown(fd, SHUT_WR);
        }
    }
    m_failed = false;
    // On Linux the descriptor is released even when close() reports EINTR, so that counts as
    // success and is not retried.
    if (::close(fd) != 0 && errno != EINTR)
        return DeliveryResult::failure(QStringLiteral("%1: %2").arg(m_path, errnoText(errno)));
    return DeliveryResult::success();
}

DeliveryResult writeToPrinterPort(const QString &portText, const QByteArray &data)
{
    PrinterDevice device;
    DeliveryResult r = device.open(portText);
    if (!r.ok)
        return r;
    r = device.write(data);
    const DeliveryResult c = device.close();
    return r.ok ? c : r;
}

void setCurrentPrinterTextHandler(CurrentPrinterTextHandler handler)
{
    std::lock_guard lock(g_mutex);
    g_currentPrinter = std::move(handler);
}

DeliveryResult printTextOnCurrentPrinter(const QString &text)
{
    // The handler is copied and called outside the lock, so it may run long or call functions here
    // that take g_mutex without a deadlock.
    CurrentPrinterTextHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_currentPrinter;
    }
    if (!handler)
        return DeliveryResult::failure(QStringLiteral("printing on the current printer is not available here"));
    return handler(text);
}

QByteArray toWindows1252(const QString &text)
{
    // The Latin-1 fallback differs in the bytes 0x80 to 0x9F: Windows-1252 has the euro sign at
    // 0x80, Latin-1 has no euro sign.
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

QString fromWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace fl::devices
