/*
 * Turns sqlite3 result codes into C++ exceptions and moves values between Qt types and SQLite. A
 * Stmt is prepared by its constructor, gets its parameters bound, is stepped or run with exec(),
 * and has its columns read while a row is current; reset() readies it for another round. Failures
 * to prepare, step or run a script surface as SqlError, while the argument readers raise ProcError
 * for text that is not a number. Those readers treat empty text as NULL; Stmt keeps the two apart.
 */
#include "hostdb/SqlUtil.h"

#include "platform/db/OracleDate.h"
#include "platform/db/SqliteDialect.h"

#include <QDateTime>
#include <cmath>

namespace hostdb::detail {

// The code is zero-padded to five digits, so 1722 reads "ORA-01722". The text is put in last, so a
// "%1" inside it stays as it is.
ProcError::ProcError(int code, const QString &text)
    : std::runtime_error(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text).toStdString())
    , m_full(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text))
{
}

SqlError::SqlError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

Stmt::Stmt(sqlite3 *db, const char *sql) : m_db(db)
{
    // A throwing constructor never reaches the destructor, so the handle is finalized here; the
    // message is copied first.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqlError(msg);
    }
}

Stmt::~Stmt()
{
    sqlite3_finalize(m_stmt);
}

Stmt &Stmt::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Stmt &Stmt::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Stmt &Stmt::bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Stmt &Stmt::bind(int index, const QString &value)
{
    // The UTF-8 buffer dies with this call, so SQLITE_TRANSIENT makes SQLite take its own copy. A
    // null QString binds as empty text, not as NULL.
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt &Stmt::bind(int index, const char *value)
{
    sqlite3_bind_text(m_stmt, index, value, -1, SQLITE_TRANSIENT);
    return *this;
}

Stmt &Stmt::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(m_stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Dates go through the same conversion as serverNow(), so bound values and server stamps
    // compare directly.
    case QMetaType::QDateTime:
        return bind(index, fl::db::toOracleDate(value.toDateTime()));
    case QMetaType::QDate:
        return bind(index, fl::db::toOracleDate(value.toDate()));
    default:
        return bind(index, value.toString());
    }
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, which may change the connection's error state. After
    // the reset the statement can be run again.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw SqlError(msg);
}

int Stmt::exec()
{
    while (step()) {
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so the
    // result means nothing after DDL.
    return sqlite3_changes(m_db);
}

void Stmt::reset()
{
    // sqlite3_reset keeps the old bindings; clearing them makes a parameter that is not bound
    // again NULL instead of the last round's value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Stmt::isNull(int col) const
{
    // Columns count from 0, unlike the parameters of bind(), which count from 1.
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 Stmt::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double Stmt::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

QString Stmt::text(int col) const
{
    // The text is fetched before its length, because the fetch may convert the column and the
    // length must be that of the UTF-8 form. NULL gives a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QVariant Stmt::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(int64(col));
    case SQLITE_FLOAT:
        return QVariant(real(col));
    case SQLITE_TEXT:
        return QVariant(text(col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, col)),
                                   sqlite3_column_bytes(m_stmt, col)));
    default:
        return QVariant();
    }
}

void execScript(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite allocates err, so it is freed once its text is copied. Statements ahead of the
        // failing one stay in effect unless the script opened a transaction.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

std::optional<double> argNumber(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v))).trimmed();
        if (t.isEmpty())
            return std::nullopt; // '' is NULL
        bool ok = false;
        // Conversion uses the C locale: "12.5" is accepted, "12,5" raises ORA-01722.
        const double d = t.toDouble(&ok);
        if (!ok)
            throw ProcError(1722, QStringLiteral("número inválido"));
        return d;
    }
    }
}

std::optional<qint64> argInteger(sqlite3_value *v)
{
    const auto d = argNumber(v);
    if (!d)
        return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<qint64>(std::llround(*d));
}

std::optional<QString> argText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                        sqlite3_value_bytes(v));
    // The text is not trimmed, so a single space is still a value here, while argNumber() reads it
    // as NULL.
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

double serverNow()
{
    return fl::db::toOracleDate(fl::db::ServerClock::now());
}

QString sessionUser(sqlite3 *db)
{
    // A connection the database layer has not adopted has the layer's default user.
    const QString user = fl::db::sessionUser(db).trimmed().toUpper();
    return user.isEmpty() ? QStringLiteral("TARVO") : user;
}

} // namespace hostdb::detail
