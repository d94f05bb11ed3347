#pragma once

#include <QString>
#include <stdexcept>

namespace fl::db {

// The one error type of the database layer: a failed prepare, step, bind, adapter translation or
// a refusal raised by a database procedure. `message()` is the database's own text (for a
// procedure refusal, the text the procedure raised, e.g. "ORA-20001: ..."); `sql()` is the
// statement as the caller wrote it, for technical details only.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sql = {}, int code = 0);

    const QString &message() const noexcept { return m_message; }
    const QString &sql() const noexcept { return m_sql; }
    // The SQLite result code, or 0 for errors raised by the layer itself.
    int code() const noexcept { return m_code; }

private:
    QString m_message;
    QString m_sql;
    int m_code;
};

} // namespace fl::db
