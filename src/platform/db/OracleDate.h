#pragma once

#include <QDateTime>
#include <functional>

namespace fl::db {

// Dates are stored as REAL days since 1899-12-30 00:00 (local wall-clock time, no zone), so
// Oracle date arithmetic (d + 1, d - 0.125, TRUNC(d)) holds unchanged in SQL. Conversions take
// and build the date and time fields as they are, with no time-zone arithmetic: zones whose
// offset changed since 1899 (America/Sao_Paulo) and summer-time jumps never shift a value.
double toOracleDate(const QDateTime &dt);
double toOracleDate(const QDate &d);
// Invalid (no date) for a value outside +-3,000,000 days, NaN or infinite. The result is local
// time, except for a clock time that does not exist locally (inside a summer-time jump): that
// one comes back with the same fields in UTC, never shifted.
QDateTime fromOracleDate(double days);
bool isOracleDateInRange(double days);
// A local date-time with exactly these fields (UTC when the local clock skips that time).
QDateTime wallClock(const QDate &date, const QTime &time);

// The database server's clock, read by SYSDATE. One per process (the "server" is the one
// database). Tests pin it or shift it; production reads the machine's clock.
class ServerClock {
public:
    static QDateTime now();
    // Every later SYSDATE returns `fixed` until reset().
    static void setFixed(const QDateTime &fixed);
    // SYSDATE runs `seconds` ahead of (negative: behind) the machine clock.
    static void setOffset(qint64 seconds);
    static void reset();
};

} // namespace fl::db
