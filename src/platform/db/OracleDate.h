#pragma once

#include <QDateTime>
#include <functional>

namespace fl::db {

// Dates are stored as REAL days since 1899-12-30 00:00 (local wall-clock time, no zone), so
// Oracle date arithmetic (d + 1, d - 0.125, TRUNC(d)) holds unchanged in SQL.
double toOracleDate(const QDateTime &dt);
double toOracleDate(const QDate &d);
QDateTime fromOracleDate(double days);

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
