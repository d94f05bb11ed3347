#pragma once

// Small helpers over the sqlite3 API used inside hostdb: prepared statements with bound
// values, and the error type the package procedures raise.

#include "hostdb/HostDb.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace hostdb::detail {

// A refusal of a package procedure: becomes "ORA-<code>: <text>" for the caller.
class ProcError : public std::runtime_error {
public:
    ProcError(int code, const QString &text);
    const QString &fullText() const noexcept { return m_full; }

private:
    QString m_full;
};

// A failed statement inside a procedure: carries the database's own message.
class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &message);
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A prepared statement. Values bind by position (1-based); a null QVariant binds NULL.
class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int index, const QVariant &value);
    Stmt &bindNull(int index);
    Stmt &bind(int index, qint64 value);
    Stmt &bind(int index, double value);
    Stmt &bind(int index, const QString &value);
    Stmt &bind(int index, const char *value);

    // Steps once: true when a row is available. Throws SqlError on failure.
    bool step();
    // Runs to completion (for statements without rows); returns the rows changed.
    int exec();
    void reset();

    bool isNull(int col) const;
    qint64 int64(int col) const;
    double real(int col) const;
    QString text(int col) const;
    QVariant value(int col) const;
    sqlite3_stmt *handle() const noexcept { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs statements without parameters (DDL, pragmas). Throws SqlError.
void execScript(sqlite3 *db, const char *sql);

// Reads a function argument as a number: NULL gives nullopt; a text that is not a number
// raises ProcError ORA-01722.
std::optional<double> argNumber(sqlite3_value *v);
std::optional<qint64> argInteger(sqlite3_value *v);
std::optional<QString> argText(sqlite3_value *v);

// The server clock as a date (days since 1899-12-30) and the session's database user.
double serverNow();
QString sessionUser(sqlite3 *db);

} // namespace hostdb::detail
