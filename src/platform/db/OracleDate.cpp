#include "platform/db/OracleDate.h"

#include <QMutex>
#include <cmath>
#include <optional>

namespace fl::db {

namespace {
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));
constexpr double kMsPerDay = 86400000.0;

QMutex clockMutex;
std::optional<QDateTime> fixedNow;
qint64 offsetSeconds = 0;
} // namespace

double toOracleDate(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    // Wall-clock difference, free of daylight-saving jumps: both sides as local-less times.
    const QDateTime local(dt.date(), dt.time());
    return static_cast<double>(kEpoch.msecsTo(local)) / kMsPerDay;
}

double toOracleDate(const QDate &d)
{
    return static_cast<double>(kEpoch.date().daysTo(d));
}

QDateTime fromOracleDate(double days)
{
    if (!std::isfinite(days))
        return {};
    const double whole = std::floor(days);
    // Round to the millisecond so that d + 0.5 gives 12:00:00.000 exactly.
    qint64 ms = std::llround((days - whole) * kMsPerDay);
    qint64 dayCount = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++dayCount;
    }
    return QDateTime(kEpoch.date().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDateTime ServerClock::now()
{
    QMutexLocker lock(&clockMutex);
    if (fixedNow)
        return *fixedNow;
    return QDateTime::currentDateTime().addSecs(offsetSeconds);
}

void ServerClock::setFixed(const QDateTime &fixed)
{
    QMutexLocker lock(&clockMutex);
    fixedNow = fixed;
}

void ServerClock::setOffset(qint64 seconds)
{
    QMutexLocker lock(&clockMutex);
    fixedNow.reset();
    offsetSeconds = seconds;
}

void ServerClock::reset()
{
    QMutexLocker lock(&clockMutex);
    fixedNow.reset();
    offsetSeconds = 0;
}

} // namespace fl::db
