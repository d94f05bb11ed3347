#include "platform/db/PgBackend.h"

#include "platform/db/DbError.h"
#include "platform/db/OracleDate.h"
#include "platform/db/SqliteDialect.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace fl::db::pg {

namespace {

// Type OIDs of the built-in types the layer reads and binds (pg_type.h, stable across versions).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700;

// Each session works with Oracle's functions (orafce's schema oracle ahead of PostgreSQL's own
// same-named ones), ISO dates and text that is UTF-8.
constexpr const char *kSessionOptions = "-c search_path=public,oracle,pg_catalog -c datestyle=ISO,YMD "
                                        "-c client_encoding=UTF8";

QString connectionError(PGconn *conn)
{
    return conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory");
}

QDateTime parseTimestamp(const char *text, int length)
{
    // "2026-12-15", "2026-12-15 10:00:00", "2026-12-15 10:00:00.25", "...-03" (timestamptz:
    // the wall clock of the session's zone is what Oracle's DATE holds).
    QString s = QString::fromLatin1(text, length);
    if (s.size() > 19) {
        const qsizetype zone = s.indexOf(QRegularExpression(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$")), 19);
        if (zone > 0)
            s.truncate(zone);
    }
    // Built from its fields: a wall-clock time inside a local summer-time jump keeps them.
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    const QTime t = s.size() > 11 ? QTime::fromString(s.mid(11), Qt::ISODateWithMs) : QTime(0, 0);
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

QVariant readValue(const PGresult *res, int row, int col, Oid type)
{
    if (PQgetisnull(res, row, col))
        return {};
    const char *text = PQgetvalue(res, row, col);
    const int length = PQgetlength(res, row, col);
    switch (type) {
    case kBool:
        return QVariant(static_cast<qint64>(text[0] == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    case kNumeric: {
        // Oracle's NUMBER: an integral value reads as an integer, any other as a double.
        const QByteArray b = QByteArray::fromRawData(text, length);
        if (!b.contains('.') && !b.contains('e') && !b.contains('E') && !b.contains('N')) {
            bool ok = false;
            const qint64 v = b.toLongLong(&ok);
            if (ok)
                return QVariant(v);
        }
        return QVariant(b.toDouble());
    }
    case kDate:
    case kTimestamp:
    case kTimestamptz: {
        const QDateTime dt = parseTimestamp(text, length);
        if (!dt.date().isValid()) // infinity, or a year beyond 9999
            return QVariant(QString::fromLatin1(text, length));
        return QVariant(toOracleDate(dt));
    }
    case kBytea: {
        size_t size = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray out(reinterpret_cast<const char *>(raw), static_cast<qsizetype>(size));
        PQfreemem(raw);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// One bound value: its type (0 lets the server infer it from where it stands, as Oracle
// converts a text to the column's type), its text and its format.
struct BoundValue {
    Oid type = 0;
    QByteArray data;
    bool null = true;
    bool binary = false;
};

BoundValue bindValue(const QVariant &v)
{
    BoundValue b;
    if (v.isNull() || !v.isValid())
        return b;
    b.null = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        b.type = kInt8;
        b.data = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.type = kNumeric;
        b.data = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::QDateTime: {
        // The fields as written, as on SQLite: a local time inside a summer-time jump is not a
        // valid QDateTime, yet it still carries its date and time.
        const QDateTime dt = v.toDateTime();
        const QTime t = dt.time().isValid() ? dt.time() : QTime(0, 0);
        b.type = kTimestamp;
        b.data = (dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss.zzz"))).toLatin1();
        break;
    }
    case QMetaType::QDate:
        b.type = kTimestamp;
        b.data = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    case QMetaType::QByteArray:
        b.type = kBytea;
        b.data = v.toByteArray();
        b.binary = true;
        break;
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            b.null = true; // Oracle: '' is NULL
        } else {
            b.data = s.toUtf8();
        }
    }
    }
    return b;
}

bool isRetryable(const char *state)
{
    // 40001 serialisation failure, 40P01 deadlock, 55P03 lock not available.
    return state && (qstrcmp(state, "40001") == 0 || qstrcmp(state, "40P01") == 0 || qstrcmp(state, "55P03") == 0);
}

[[noreturn]] void throwResult(PGconn *conn, PGresult *res, const QString &callerSql)
{
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    QString message = primary ? QString::fromUtf8(primary) : connectionError(conn);
    static const QRegularExpression numericType(QStringLiteral("type (numeric|bigint|integer|smallint|real|double precision)"));
    // Oracle's texts for what the screens tell apart.
    if (state && qstrcmp(state, "23505") == 0)
        message = QStringLiteral("ORA-00001: unique constraint violated (%1)").arg(message);
    else if (state && qstrcmp(state, "22012") == 0)
        message = QStringLiteral("ORA-01476: divisor is equal to zero");
    else if (state && qstrcmp(state, "22P02") == 0 && message.contains(numericType))
        message = QStringLiteral("ORA-01722: número inválido"); // text that is no number where a number goes
    const int code = isRetryable(state) ? kRetryable : 1;
    PQclear(res);
    throw DbError(message, callerSql, code);
}

} // namespace

namespace {

// Connects with `keys`/`values` plus the layer's session options; `expand`: the first value is a
// connection URI whose settings the later keys override. Throws DbError with libpq's reason.
PGconn *openWith(std::vector<const char *> keys, std::vector<const char *> values, bool expand)
{
    keys.insert(keys.end(), {"options", "fallback_application_name", nullptr});
    values.insert(values.end(), {kSessionOptions, "floorline", nullptr});
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), expand ? 1 : 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString reason = connectionError(conn);
        PQfinish(conn);
        throw DbError(QStringLiteral("cannot connect to the database server: %1").arg(reason));
    }
    // Notices ("... does not exist, skipping") are not errors; libpq would print them.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    return conn;
}

} // namespace

PGconn *connect(const QString &uri, const QString &user, const QString &password)
{
    const QByteArray u = uri.toUtf8(), us = user.toUtf8(), pw = password.toUtf8();
    std::vector<const char *> keys{"dbname"};
    std::vector<const char *> values{u.constData()};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(us.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(pw.constData());
    }
    // The URI's settings (host, port, database...) apply, and the keys after it override them,
    // so the user and password given here win over any written in the URI.
    return openWith(keys, values, true);
}

std::vector<std::pair<QByteArray, QByteArray>> settingsOf(PGconn *conn)
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    PQconninfoOption *options = conn ? PQconninfo(conn) : nullptr;
    if (!options)
        throw DbError(QStringLiteral("the database server connection's settings cannot be read"));
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        // Our own session options are set again by connect(); a replication or dbname that is a
        // whole connection string never comes back from PQconninfo (dbname is the resolved name).
        if (!o->val || !*o->val || qstrcmp(o->keyword, "options") == 0 || qstrcmp(o->keyword, "fallback_application_name") == 0)
            continue;
        out.emplace_back(QByteArray(o->keyword), QByteArray(o->val));
    }
    PQconninfoFree(options);
    return out;
}

PGconn *connect(const std::vector<std::pair<QByteArray, QByteArray>> &settings)
{
    std::vector<const char *> keys, values;
    for (const auto &[key, value] : settings) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    return openWith(keys, values, false);
}

void disconnect(PGconn *conn)
{
    PQfinish(conn);
}

void control(PGconn *conn, const char *sql)
{
    PGresult *res = PQexec(conn, sql);
    if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK)
        throwResult(conn, res, QString::fromUtf8(sql));
    PQclear(res);
}

bool inTransaction(PGconn *conn)
{
    const PGTransactionStatusType s = PQtransactionStatus(conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

FunctionNames functionNames(PGconn *conn)
{
    FunctionNames out;
    PGresult *res = PQexec(conn, "SELECT n.nspname || '.' || replace(p.proname, '__', '.') FROM pg_proc p "
                                 "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                 "WHERE n.nspname IN ('tarvo','tarvo_pcp','tarvo_ven','tarvo_mat','tarvo_pec',"
                                 "'tarvo_fin','tarvo_rh','tarvo_fis','tarvo_nfe','fl_auth')");
    if (PQresultStatus(res) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(res); ++i)
            out.insert(QString::fromUtf8(PQgetvalue(res, i, 0)).toLower());
    PQclear(res);
    return out;
}

Result exec(PGconn *conn, const QString &sql, const std::vector<QVariant> &values, const QString &callerSql)
{
    std::vector<BoundValue> bound;
    bound.reserve(values.size());
    for (const QVariant &v : values)
        bound.push_back(bindValue(v));
    std::vector<Oid> types;
    std::vector<const char *> data;
    std::vector<int> lengths, formats;
    for (const BoundValue &b : bound) {
        types.push_back(b.type);
        data.push_back(b.null ? nullptr : b.data.constData());
        lengths.push_back(static_cast<int>(b.data.size()));
        formats.push_back(b.binary ? 1 : 0);
    }
    const QByteArray text = sql.toUtf8();
    PGresult *res = PQexecParams(conn, text.constData(), static_cast<int>(bound.size()), types.data(), data.data(),
                                 lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throwResult(conn, res, callerSql);
    Result out;
    const int columns = PQnfields(res);
    std::vector<Oid> columnTypes;
    for (int c = 0; c < columns; ++c) {
        out.names << QString::fromUtf8(PQfname(res, c));
        const Oid type = PQftype(res, c);
        columnTypes.push_back(type);
        out.isDate.push_back(type == kDate || type == kTimestamp || type == kTimestamptz);
    }
    const int rows = PQntuples(res);
    out.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.push_back(readValue(res, r, c, columnTypes[c]));
        out.rows.push_back(std::move(row));
    }
    out.changed = QByteArray(PQcmdTuples(res)).toInt();
    PQclear(res);
    return out;
}

} // namespace fl::db::pg
