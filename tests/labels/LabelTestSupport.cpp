/*
 * Gives tests a TCP receiver that records what each connection sends, and a private CUPS scheduler
 * that runs from a temporary folder. The receiver works on its own thread, which its constructor
 * starts; the reading methods copy its records under one mutex, and waitForClosed() sleeps until
 * the thread signals a change. The scheduler must be started first: start() writes its
 * configuration, forks cupsd and points this process at its socket, and the queue methods then run
 * the command-line tools, which inherit that setting. Destruction joins the thread, or ends the
 * child process and restores the environment.
 */
#include "labels/LabelTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fl::testing {

// A negative stopAfter means no limit. The thread is started in the body, when all members have
// been constructed, because run() uses them at once.
TcpSink::TcpSink(qint64 stopAfter) : m_listener(stopAfter >= 0), m_stopAfter(stopAfter)
{
    m_thread = std::thread([this] { run(); });
}

// The thread notices the flag after its current poll, which waits at most 20 ms, and must have
// ended before the members it uses are destroyed.
TcpSink::~TcpSink()
{
    m_quit = true;
    m_thread.join();
}

// The entry at position 0 is the listener and the rest are connections. Entries leave fds as
// connections end, but m_open and m_ended only grow, so index keeps the fixed number of each: when
// connection 0 ends, connection 1 moves to fds[1] and index[1] still says 1.
void TcpSink::run()
{
    std::vector<pollfd> fds;
    std::vector<int> index; // connection index of fds[i] (i >= 1)
    fds.push_back({m_listener.fd(), POLLIN, 0});
    index.push_back(-1);
    std::vector<int> stopped;
    while (!m_quit) {
        // The timeout exists so that m_quit is looked at even when nothing arrives.
        const int r = ::poll(fds.data(), fds.size(), 20);
        if (r <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(m_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard lock(m_mutex);
                // The new entry has no events yet, so the loop below skips it until the next poll.
                fds.push_back({c, POLLIN, 0});
                index.push_back(static_cast<int>(m_open.size()));
                m_open.emplace_back();
                m_ended.push_back(false);
                m_changed.notify_all();
            }
        }
        // The position advances only when an entry is kept; after an erase the next entry has
        // moved into the same place.
        for (size_t i = 1; i < fds.size();) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                ++i;
                continue;
            }
            const int k = index[i];
            // Reads never go past the limit: with a limit of 100 and 60 bytes received, at most 40
            // are requested.
            qint64 want = 65536;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopAfter >= 0)
                    want = std::min<qint64>(want, m_stopAfter - m_open[size_t(k)].size());
            }
            if (want <= 0) {
                // This printer has stopped reading: keep the connection, ignore it.
                stopped.push_back(fds[i].fd);
                // Left in the polled set, the unread data would make poll() return at once every
                // time. The descriptor stays open, so the sender sees a peer that no longer reads,
                // not a closed connection, and waitForClosed() does not count it.
                fds.erase(fds.begin() + long(i));
                index.erase(index.begin() + long(i));
                continue;
            }
            char buf[65536];
            const ssize_t n = ::recv(fds[i].fd, buf, size_t(want), 0);
            std::lock_guard lock(m_mutex);
            // Zero means that the sender closed and a negative value is an error; both end the
            // connection below, with the bytes received so far kept.
            if (n > 0) {
                m_open[size_t(k)].append(buf, n);
                m_changed.notify_all();
                ++i;
                continue;
            }
            ::close(fds[i].fd);
            m_ended[size_t(k)] = true;
            m_closed.push_back(m_open[size_t(k)]);
            // Added together with the entry in m_closed, so the same position in both lists refers
            // to the same connection.
            m_closedAt.push_back(std::chrono::steady_clock::now());
            m_changed.notify_all();
            fds.erase(fds.begin() + long(i));
            index.erase(index.begin() + long(i));
        }
    }
    // Starts at 1 because the listener's descriptor belongs to m_listener.
    for (size_t i = 1; i < fds.size(); ++i)
        ::close(fds[i].fd);
    for (int fd : stopped)
        ::close(fd);
}

// Counts all connections closed since construction, not since this call, and returns false when
// the time runs out first.
bool TcpSink::waitForClosed(int count, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return static_cast<int>(m_closed.size()) >= count; });
}

std::vector<QByteArray> TcpSink::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::vector<std::chrono::steady_clock::time_point> TcpSink::closedAt() const
{
    std::lock_guard lock(m_mutex);
    return m_closedAt;
}

// Joins the bytes in the order of acceptance, including connections that are still open or no
// longer being read.
QByteArray TcpSink::all() const
{
    std::lock_guard lock(m_mutex);
    QByteArray out;
    for (const QByteArray &b : m_open)
        out += b;
    return out;
}

int TcpSink::accepted() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_open.size());
}

// The port is left at zero, so the system picks a free one and getsockname() tells which.
quint16 closedLocalPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(s); // bound, never listened: nobody answers there now
    return ntohs(addr.sin_port);
}

// ---- CUPS --------------------------------------------------------------------------------

CupsServer::CupsServer()
{
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset
    // variable and for an empty one.
    m_hadPrevious = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
}

CupsServer::~CupsServer()
{
    if (m_pid > 0) {
        ::kill(static_cast<pid_t>(m_pid), SIGTERM);
        int status = 0;
        QDeadlineTimer deadline(5000);
        // Gives the scheduler five seconds to end after SIGTERM before killing it. Waiting also
        // collects the exit status, so no zombie remains.
        while (::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                ::kill(static_cast<pid_t>(m_pid), SIGKILL);
                ::waitpid(static_cast<pid_t>(m_pid), &status, 0);
                break;
            }
            QThread::msleep(10);
        }
    }
    if (m_hadPrevious)
        qputenv("CUPS_SERVER", m_previousServer);
    else
        qunsetenv("CUPS_SERVER");
    // Drops the server set by start(), after the variable is restored, so that the library goes
    // back to its default choice.
    cupsSetServer(nullptr);
}

bool CupsServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the scheduler");
        return false;
    }
    const QString root = m_dir.path();
    // The scheduler drops privileges for its helpers: they must reach the folder.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    for (const char *sub : {"spool", "cache", "state", "log", "tmp"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile conf(root + QStringLiteral("/cupsd.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("Listen %1\n"
                              "LogLevel info\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n")
                   .arg(socketPath()).toUtf8());
    conf.close();
    QFile files(root + QStringLiteral("/cups-files.conf"));
    files.open(QIODevice::WriteOnly);
    files.write(QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                               "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                               "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                    .arg(root).toUtf8());
    files.close();

    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    // Checked before forking, so that a missing installation is reported by name and not as a
    // scheduler that failed to start.
    if (!QFileInfo(cupsd).isExecutable()) {
        m_error = QStringLiteral("%1 is missing: install cups-daemon (scripts/deps.sh)").arg(cupsd);
        return false;
    }
    if (!QFileInfo(QStringLiteral("/usr/lib/cups/backend/socket")).exists()) {
        m_error = QStringLiteral("the CUPS socket backend is missing: install cups (scripts/deps.sh)");
        return false;
    }
    // The paths are encoded before fork(), leaving the child only simple system calls to make
    // before it is replaced by cupsd.
    const QByteArray confPath = QFile::encodeName(root + QStringLiteral("/cupsd.conf"));
    const QByteArray filesPath = QFile::encodeName(root + QStringLiteral("/cups-files.conf"));
    const QByteArray logPath = QFile::encodeName(root + QStringLiteral("/log/cupsd.out"));
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = QStringLiteral("cupsd could not be started: fork failed");
        return false;
    }
    // With -f the scheduler stays in the foreground, so the forked process id is its own. If it
    // cannot be executed, the child leaves with 127 and the loop below reports an exit at start.
    if (pid == 0) {
        const int out = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", confPath.constData(), "-s", filesPath.constData(), nullptr);
        ::_exit(127);
    }
    m_pid = pid;
    // The variable reaches the tools started by run(); the call after it sets the server for the
    // CUPS library in this process.
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    cupsSetServer(socketPath().toUtf8().constData());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        int status = 0;
        if (::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) == static_cast<pid_t>(m_pid)) {
            // The child has already been collected, so its id is cleared to keep the destructor
            // from signalling a process that may have reused it.
            m_pid = 0;
            m_error = QStringLiteral("cupsd exited at start: ") + errorLog();
            return false;
        }
        if (QFileInfo::exists(socketPath())) {
            ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
            // A scheduler without queues may answer "not found", which still proves that it is
            // serving requests. The socket file alone would not.
            if (response || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
                ippDelete(response);
                return true;
            }
        }
        QThread::msleep(20);
    }
    m_error = QStringLiteral("cupsd did not answer on %1: %2").arg(socketPath(), errorLog());
    return false;
}

// Output is handed over even when the program fails, but not when it does not finish. Error output
// is merged in, so m_error carries the tool's own message.
bool CupsServer::run(const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        m_error = program + QStringLiteral(" did not finish");
        p.kill();
        p.waitForFinished();
        return false;
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = program + QStringLiteral(": ") + out;
        return false;
    }
    return true;
}

bool CupsServer::addRawQueue(const QString &name, const QString &deviceUri)
{
    // Placed after -p, the -E option enables the queue and makes it accept jobs.
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"), deviceUri, QStringLiteral("-E")});
}

bool CupsServer::setDefault(const QString &name)
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

bool CupsServer::acceptJobs(const QString &name, bool accept)
{
    return run(accept ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {name});
}

bool CupsServer::removeQueue(const QString &name)
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

bool CupsServer::waitIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QString out;
        // An empty list counts only if lpstat itself succeeded; a failed call is tried again until
        // the deadline.
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) && out.trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString CupsServer::errorLog() const
{
    QFile f(m_dir.path() + QStringLiteral("/log/error_log"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no error log)");
    // Keeps the last 2000 bytes, where the reason for a failed start is most likely to be.
    return QString::fromLocal8Bit(f.readAll().right(2000));
}

} // namespace fl::testing
