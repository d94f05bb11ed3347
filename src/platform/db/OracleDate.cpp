#include "platform/db/OracleDate.h"

#include <QMutex>
#include <cmath>
#include <optional>

namespace fl::db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// Beyond this many days from 1899 no calendar date is meaningful (QDate's own range is far
// wider); Oracle's dates end at 31/12/9999.
constexpr double kMaxDays = 3.0e6;

QMutex clockMutex;
std::optional<QDateTime> fixedNow;
qint64 offsetSeconds = 0;
} // namespace

QDateTime wallClock(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    if (local.isValid() && local.time() == time)
        return local;
    // A clock time that does not exist here (the hour skipped when summer time starts): the
    // stored fields still hold, so keep them on a zone without jumps.
    return QDateTime(date, time, Qt::UTC);
}

double toOracleDate(const QDateTime &dt)
{
    // The fields as written, whatever the zone says: an invalid local time (inside a summer-time
    // jump) still carries its date and time, and converting through UTC would shift the value by
    // the zone's historical offset.
    const QDate d = dt.date();
    if (!d.isValid())
        return 0.0;
    const QTime t = dt.time().isValid() ? dt.time() : QTime(0, 0);
    return static_cast<double>(kEpoch.daysTo(d)) + t.msecsSinceStartOfDay() / kMsPerDay;
}

double toOracleDate(const QDate &d)
{
    return static_cast<double>(kEpoch.daysTo(d));
}

bool isOracleDateInRange(double days)
{
    return std::isfinite(days) && std::fabs(days) < kMaxDays;
}

QDateTime fromOracleDate(double days)
{
    if (!isOracleDateInRange(days))
        return {};
    const double whole = std::floor(days);
    // Round to the millisecond so that d + 0.5 gives 12:00:00.000 exactly.
    qint64 ms = std::llround((days - whole) * kMsPerDay);
    qint64 dayCount = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++dayCount;
    }
    return wallClock(kEpoch.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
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
