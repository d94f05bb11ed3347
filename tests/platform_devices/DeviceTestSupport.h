#pragma once

// Real devices for the device tests: pseudo-terminal pairs standing in for serial lines, and a
// private settings file whose [ports] group points logical port names at them.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fl::testing {

// A pseudo-terminal pair in raw mode. The test plays the device on the master side; the
// library opens the slave path (or a link to it) as its serial port.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Sends bytes as the device would (they arrive at the port); what does not fit in a full
    // line (nobody reading) is dropped.
    void send(const QByteArray &bytes);
    // What the port wrote, waiting up to `timeoutMs` for the first byte.
    QByteArray receive(int timeoutMs);
    // The device goes away: both ends of the pair are closed.
    void hangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// Points FLOORLINE_CONFIG at a settings file of its own for its lifetime (restoring the
// previous value) and maps logical port names in it.
class ScopedPortConfig {
public:
    ScopedPortConfig();
    ~ScopedPortConfig();
    ScopedPortConfig(const ScopedPortConfig &) = delete;
    ScopedPortConfig &operator=(const ScopedPortConfig &) = delete;

    // [ports] name=value
    void map(const QString &name, const QString &value);
    // Maps `name` to a symbolic link (in this object's folder) to `target`; returns the link.
    QString mapLink(const QString &name, const QString &target);
    QString folder() const { return m_dir.path(); }
    QString file() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Points TMPDIR (the workstation's temporary folder) at a folder of its own for its lifetime.
class ScopedTempFolder {
public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the condition.
template <typename F>
bool waitUntil(F condition, int timeoutMs = 5000);

} // namespace fl::testing

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename F>
bool fl::testing::waitUntil(F condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
