/*
 * Stands in for printers by receiving bytes on a background thread, while the test asks for the
 * result through locked copies. TcpSink accepts connections and stores what each one sent once it
 * closes; FifoSink appends everything to one buffer. Both threads poll with a 20 ms limit so that
 * they notice m_stop, and the destructors join them before closing descriptors.
 */
#include "labels_jobs/Sinks.h"

#include <QDeadlineTimer>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

TcpSink::TcpSink(bool neverRead) : m_listener(neverRead), m_neverRead(neverRead)
{
    // Started in the body, once every member run() uses has been initialised.
    m_thread = std::thread([this] { run(); });
}

TcpSink::~TcpSink()
{
    m_stop = true;
    m_thread.join();
    // Needs no lock: after the join nothing else touches m_open.
    for (int fd : m_open)
        ::close(fd);
}

QString TcpSink::port() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_listener.port());
}

void TcpSink::run()
{
    struct Conn {
        int fd;
        QByteArray data;
    };
    std::vector<Conn> conns;
    while (!m_stop) {
        std::vector<pollfd> fds;
        fds.push_back({m_listener.fd(), POLLIN, 0});
        // A sink that never reads watches the listener alone, so unread data cannot keep waking
        // the loop.
        if (!m_neverRead)
            for (const Conn &c : conns)
                fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(m_listener.fd(), nullptr, nullptr);
            if (fd >= 0) {
                ++m_accepted;
                if (m_neverRead) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_open << fd;
                } else {
                    conns.push_back({fd, {}});
                }
            }
        }
        // fds[i] belongs to conns[i - 1]. A connection accepted in this round has no entry in fds
        // yet and waits for the next poll.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Conn &c = conns[i - 1];
            char buf[65536];
            const ssize_t n = ::read(c.fd, buf, sizeof buf);
            if (n > 0) {
                c.data.append(buf, n);
            } else {
                ::close(c.fd);
                // End of stream and a read error both finish the label, so a connection closed
                // without sending anything counts as one empty label.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_labels << c.data;
                c.fd = -1;
            }
        }
        // Removal waits until the loop is over, since erasing earlier would shift the pairing of
        // fds and conns.
        conns.erase(std::remove_if(conns.begin(), conns.end(), [](const Conn &c) { return c.fd < 0; }), conns.end());
    }
    for (Conn &c : conns)
        ::close(c.fd);
}

QList<QByteArray> TcpSink::labels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_labels;
}

int TcpSink::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_labels.size();
}

bool TcpSink::waitFor(int n, int ms) const
{
    QDeadlineTimer deadline(ms);
    // More than n also passes, so a test that needs an exact number checks count() too.
    while (count() < n) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

void TcpSink::resetConnections()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_open) {
        // Lingering for zero seconds makes close() send a reset instead of an orderly end. Only
        // connections in m_open are affected, and run() fills that list only under m_neverRead.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
    }
    m_open.clear();
}

FifoSink::FifoSink(const QString &path) : m_path(path)
{
    ::mkfifo(path.toLocal8Bit().constData(), 0600);
    // Read and write end in one: the FIFO never reports end of file between writers.
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    m_thread = std::thread([this] {
        char buf[65536];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_data.append(buf, n);
            }
        }
    });
}

FifoSink::~FifoSink()
{
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
    ::unlink(m_path.toLocal8Bit().constData());
}

QByteArray FifoSink::data() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

bool FifoSink::waitForCount(const QByteArray &marker, int n, int ms) const
{
    QDeadlineTimer deadline(ms);
    // Searches the whole buffer each time, so a marker split over two reads is still found.
    while (data().count(marker) < n) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}
