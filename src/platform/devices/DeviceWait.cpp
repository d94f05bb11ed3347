/*
 * Holds the caller in a nested event loop while a 5 ms timer polls the deadline and the caller's
 * condition. A per-thread counter tracks nesting, since a handler run by that loop may start
 * another wait.
 */
#include "platform/devices/DeviceWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace fl::devices {

namespace {
thread_local int t_depth = 0;
constexpr int kSliceMs = 5;
} // namespace

int responsiveWaitDepth()
{
    return t_depth;
}

void waitResponsive(int ms, const std::function<bool()> &done)
{
    if (done && done())
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(ms > 0 ? static_cast<unsigned long>(ms) : 0);
        return;
    }
    ++t_depth;
    const QDeadlineTimer deadline(ms > 0 ? ms : 0);
    QEventLoop loop;
    QTimer slice;
    slice.setInterval(kSliceMs);
    QObject::connect(&slice, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired() || (done && done()))
            loop.quit();
    });
    // One pass handles events already pending, even when ms is 0. It may satisfy the condition or
    // use up the time, and then the loop is not entered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!deadline.hasExpired() && !(done && done())) {
        slice.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    --t_depth;
}

} // namespace fl::devices
