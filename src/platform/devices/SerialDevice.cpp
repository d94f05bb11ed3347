/*
 * Probes a serial device by opening it, checking that it is a character device free of exclusive
 * use, and taking its lock for a moment. An flock() belongs to one open descriptor and not to the
 * process, so the probe also notices a port that this same process has open.
 */
#include "platform/devices/SerialDevice.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fl::devices {

namespace {

// Returns false, so a caller can record the reason and fail in one statement.
bool setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool lockSerialDescriptor(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool serialDeviceAvailable(const QString &path, QString *why)
{
    const QByteArray native = QFile::encodeName(path);
    // No O_CREAT: a missing path stays missing. O_NONBLOCK: do not wait for a modem carrier.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return setWhy(why, errnoText());

    bool ok = true;
    struct stat st {};
    // Checks the opened descriptor and not the path, so the answer is about the very device opened
    // above.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ok = setWhy(why, QStringLiteral("not a character device"));
    } else {
#ifdef TIOCGEXCL
        int exclusive = 0;
        if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
            ok = setWhy(why, QStringLiteral("in exclusive use"));
#endif
        if (ok && !lockSerialDescriptor(fd))
            ok = setWhy(why, QStringLiteral("locked by another open port"));
    }
    ::close(fd); // also releases a lock we took
    return ok;
}

} // namespace fl::devices
