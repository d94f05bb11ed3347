/*
 * Plays serial devices through pseudo-terminals and redirects environment variables for the length
 * of a test. PtyPair opens both ends, hands out only the slave's path, and moves bytes through the
 * master. The two scoped classes save a variable when built and put it back when destroyed, so
 * objects that change the same variable must end in reverse order of creation. The environment is
 * shared by the whole process, so they also affect other code running in it.
 */
#include "platform_devices/DeviceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace fl::testing {

PtyPair::PtyPair()
{
    // Raw mode is handed to openpty() so that it holds from the first byte; otherwise the terminal
    // would echo input and translate carriage returns.
    struct termios raw {};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        // With both ends at -1, ok() is false and send() and receive() return at once.
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    // A device that nobody reads must not block the test: a full line drops what is sent.
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // The slave end stays open here although nothing reads it: on Linux, reads on the master fail
    // once the last slave handle is closed, which would happen whenever the port is closed.
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    hangUp();
}

void PtyPair::send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from the first unsent one.
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // full (EAGAIN) or gone
        done += n;
    }
}

QByteArray PtyPair::receive(int timeoutMs)
{
    QByteArray out;
    if (m_master < 0)
        return out;
    struct pollfd p {m_master, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
        struct pollfd more {m_master, POLLIN, 0};
        // The full timeout applies only to the first byte. After that, 20 ms of silence ends the
        // message, so a writer that pauses longer has its data split over two calls.
        if (::poll(&more, 1, 20) <= 0)
            break;
    }
    return out;
}

void PtyPair::hangUp()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Resetting both handles lets the destructor call this again after a test has already hung up.
    m_master = m_slave = -1;
}

ScopedPortConfig::ScopedPortConfig()
{
    // Kept apart from the value because qgetenv() returns an empty array both for an unset
    // variable and for an empty one.
    m_hadPrevious = qEnvironmentVariableIsSet("FLOORLINE_CONFIG");
    m_previous = qgetenv("FLOORLINE_CONFIG");
    qputenv("FLOORLINE_CONFIG", QFile::encodeName(file()));
}

ScopedPortConfig::~ScopedPortConfig()
{
    if (m_hadPrevious)
        qputenv("FLOORLINE_CONFIG", m_previous);
    else
        qunsetenv("FLOORLINE_CONFIG");
}

QString ScopedPortConfig::file() const
{
    return m_dir.filePath(QStringLiteral("floorline.ini"));
}

void ScopedPortConfig::map(const QString &name, const QString &value)
{
    QSettings s(file(), QSettings::IniFormat);
    s.setValue(QStringLiteral("ports/") + name, value);
    s.sync();
}

QString ScopedPortConfig::mapLink(const QString &name, const QString &target)
{
    const QString link = m_dir.filePath(QStringLiteral("tty") + name);
    // QFile::link() does not replace an existing file, so the old link goes first and a name can
    // be mapped again to another target.
    QFile::remove(link);
    QFile::link(target, link);
    map(name, link);
    return link;
}

ScopedTempFolder::ScopedTempFolder()
{
    m_hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    m_previous = qgetenv("TMPDIR");
    // m_dir was created before this line runs, so the folder itself lies in the previous temporary
    // folder.
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
}

ScopedTempFolder::~ScopedTempFolder()
{
    if (m_hadPrevious)
        qputenv("TMPDIR", m_previous);
    else
        qunsetenv("TMPDIR");
}

} // namespace fl::testing
