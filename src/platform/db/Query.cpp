/*
 * Runs SQL text on the connection its database name resolves to and keeps the resulting rows as
 * variants. A change of text closes the query and parses the parameters again, carrying values
 * over by name. open() and execSql() take the translation of the text from the database: a single
 * statement goes straight to SQLite or PostgreSQL, while a block or a translation of several steps
 * goes through runBlock() under a transaction guard. Both engines fill the same names, date flags
 * and rows, so navigation and Field work alike for either; m_done stays false only while a SQLite
 * statement may still have rows to step. close() resets this state and comes before each run.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/PgBackend.h"
#include "platform/db/TranslationCache.h"

#include <QLocale>
#include <atomic>
#include <cmath>
#include <sqlite3.h>

namespace fl::db {

// ---- parameters in SQL text ------------------------------------------------------------------

QStringList parseParamNames(const QString &sql)
{
    QStringList names;
    const int n = static_cast<int>(sql.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // At a colon: "::" is a literal colon, ":name" declares a parameter. Returns the index after.
    auto colon = [&](int i) {
        // Both colons are consumed together, so in "a::b" the second one cannot start a parameter
        // "b".
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':'))
            return i + 2;
        int j = i + 1;
        while (j < n && isNameChar(sql[j]))
            ++j;
        // A colon with no name character after it, as in ":=", declares nothing and is stepped
        // over alone.
        if (j > i + 1) {
            const QString name = sql.mid(i + 1, j - i - 1);
            // The first spelling wins: ":Id" followed by ":ID" yields the one name "Id".
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
        return std::max(j, i + 1);
    };
    // Inside a comment parameters count, but quotes start nothing. Returns the index after it.
    auto comment = [&](int i, QStringView end) {
        // Jumping through colon() cannot skip the end mark, because neither a line break nor "*"
        // is a name character.
        while (i < n && QStringView(sql).mid(i, end.size()) != end)
            i = sql[i] == QLatin1Char(':') ? colon(i) : i + 1;
        // A comment that is never closed leaves i at n; the clamp keeps the returned index from
        // passing the end of the text.
        return std::min(n, i + static_cast<int>(end.size()));
    };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text declares nothing.
            ++i;
            // A doubled quote needs no case of its own: in 'it''s' the second quote ends one
            // literal and the third opens the next, so the text between stays quoted.
            while (i < n && sql[i] != c)
                ++i;
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            i = comment(i + 2, u"\n");
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = comment(i + 2, u"*/");
        } else if (c == QLatin1Char(':')) {
            i = colon(i);
        } else {
            ++i;
        }
    }
    return names;
}

// ---- Field -----------------------------------------------------------------------------------

QVariant Field::value() const
{
    if (m_value.isNull())
        return {};
    if (m_isDate)
        return asDateTime();
    return m_value;
}

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::Double:
        if (m_isDate)
            return asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    {
        // Plain decimal text with a leading zero ("0.5"); screens format for display themselves.
        QString s = oracleNumberText(m_value.toDouble());
        // ".5" becomes "0.5"; for "-.5" the zero goes in at index 1, after the sign, giving
        // "-0.5".
        if (s.startsWith(QLatin1Char('.')))
            s.prepend(QLatin1Char('0'));
        else if (s.startsWith(QLatin1String("-.")))
            s.insert(1, QLatin1Char('0'));
        return s;
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

// Integers are returned directly, without a detour through double, which would round values beyond
// 2^53. Other values are taken as a number first and then cut to an integer.
qint64 Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    if (m_value.typeId() == QMetaType::LongLong)
        return m_value.toLongLong();
    // NaN stands for text that is not a number, so one test below rejects both such text and a
    // stored NaN.
    const double v = m_value.typeId() == QMetaType::Double ? m_value.toDouble() : parseOracleNumber(m_value.toString()).value_or(NAN);
    if (std::isnan(v))
        throw DbError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(m_value.toString(), m_name));
    // Oracle refuses a number that does not fit the integer it is read into (ORA-01455).
    if (!(std::fabs(v) < 9.2e18))
        throw DbError(QStringLiteral("ORA-01455: converting column overflows integer datatype (field '%1')").arg(m_name));
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. It is defined only
    // because the check above kept the value below 2^63 (about 9.22e18).
    return static_cast<qint64>(v);
}

double Field::asFloat() const
{
    if (m_value.isNull())
        return 0.0;
    if (m_value.typeId() == QMetaType::LongLong || m_value.typeId() == QMetaType::Double)
        return m_value.toDouble();
    const auto v = parseOracleNumber(m_value.toString());
    if (!v)
        throw DbError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(m_value.toString(), m_name));
    return *v;
}

// Decides by the stored type, not by m_isDate: a number is read as an Oracle day number and other
// values as ISO text. A computed column without a declared type can therefore still be read as a
// date.
QDateTime Field::asDateTime() const
{
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::LongLong || m_value.typeId() == QMetaType::Double) {
        // The year limits are those of Oracle's DATE, -4712 to 9999. A number outside them raises
        // an error instead of giving a date the server could not hold.
        const QDateTime dt = fromOracleDate(m_value.toDouble());
        if (!dt.isValid() || dt.date().year() > 9999 || dt.date().year() < -4712)
            throw DbError(QStringLiteral("ORA-01841: %1 is not a valid date for field '%2'").arg(m_value.toString(), m_name));
        return dt;
    }
    const QDateTime dt = QDateTime::fromString(m_value.toString(), Qt::ISODate);
    if (!dt.isValid())
        throw DbError(QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(m_value.toString(), m_name));
    return dt;
}

// A value that is not binary comes back as the UTF-8 bytes of its text, so the number 12 gives the
// two bytes "12".
QByteArray Field::asBlob() const
{
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::QByteArray)
        return m_value.toByteArray();
    return m_value.toString().toUtf8();
}

// ---- Query -----------------------------------------------------------------------------------

Query::Query(const QString &databaseName) : m_databaseName(databaseName) {}

// The database holds a pointer to this object while a result is open, so the query must unregister
// before it goes away.
Query::~Query()
{
    close();
}

// Closing comes first because an open statement and the registration belong to the database of the
// old name.
void Query::setDatabaseName(const QString &name)
{
    close();
    m_databaseName = name;
}

void Query::setSql(const QString &text)
{
    close();
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &l : m_lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    reparseParams();
}

void Query::setSqlLines(const QStringList &lines)
{
    close();
    m_lines = lines;
    reparseParams();
}

void Query::addLine(const QString &line)
{
    close();
    m_lines << line;
    reparseParams();
}

// The index counts from 0. The query is closed even when the index turns out to be out of range.
void Query::setLine(int index, const QString &line)
{
    close();
    if (index < 0 || index >= m_lines.size())
        throw DbError(QStringLiteral("SQL line %1 does not exist").arg(index));
    m_lines[index] = line;
    reparseParams();
}

// Unlike the other text changes this drops the parameters with their values, so text set
// afterwards starts with null parameters.
void Query::clearSql()
{
    close();
    m_lines.clear();
    m_params.clear();
}

// Rebuilds the list in the order of the new text and copies values over by name. A parameter
// missing from one intermediate text loses its value, even if a later change declares it again.
// Param pointers and references obtained earlier are invalid after this.
void Query::reparseParams()
{
    std::vector<Param> old = std::move(m_params);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before being
    // refilled.
    m_params.clear();
    for (const QString &name : parseParamNames(sql())) {
        Param p(name);
        for (const Param &o : old)
            if (o.name().compare(name, Qt::CaseInsensitive) == 0)
                p.setValue(o.value());
        m_params.push_back(p);
    }
}

// The pointer leads into m_params and is good only until the SQL text changes.
Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::param(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name), sql());
}

QStringList Query::paramNames() const
{
    QStringList out;
    for (const Param &p : m_params)
        out << p.name();
    return out;
}

// The name is looked up at each run, so a query can be built and given its text before its
// database exists.
Database &Query::resolve()
{
    Database *db = Database::find(m_databaseName);
    if (!db)
        throw DbError(QStringLiteral("unknown database name '%1'").arg(m_databaseName), sql());
    return *db;
}

namespace {

// Binds one value at a 1-based position, choosing the SQLite storage class from the variant's
// type. Types not listed are bound as their text.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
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
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    // Dates are stored as Oracle day numbers, so they compare and subtract as plain numbers in
    // SQL.
    case QMetaType::QDateTime:
        sqlite3_bind_double(stmt, index, toOracleDate(v.toDateTime()));
        break;
    case QMetaType::QDate:
        sqlite3_bind_double(stmt, index, toOracleDate(v.toDate()));
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before the
        // statement is stepped.
        sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            sqlite3_bind_null(stmt, index); // Oracle: '' is NULL
        } else {
            const QByteArray b = s.toUtf8();
            sqlite3_bind_text(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
    }
    }
}

// SQLite types each value, not each column, so the same column may give different variant types
// from row to row. NULL gives an invalid QVariant.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

// SQLite reports no declared type for an expression, so a computed date is not flagged and stays a
// number. The prefix test also accepts forms with a precision, such as "TIMESTAMP(6)".
bool isDateType(const char *decl)
{
    if (!decl)
        return false;
    return qstricmp(decl, "DATE") == 0 || qstrnicmp(decl, "TIMESTAMP", 9) == 0 || qstricmp(decl, "DATETIME") == 0;
}

} // namespace

// Leaves a statement in m_stmt ready to step, which the caller must finalise; the errors raised
// while preparing leave none behind. Positions run through the named parameters, then the fixed
// values, then the stamp: with two names and one fixed value these are 1 and 2, 3, and 4.
void Query::prepareAndBind(Database &db, const TranslatedStatement &st)
{
    sqlite3 *h = db.handle();
    const QByteArray text = st.sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        finalizeStatement();
        throw DbError(message, sql(), sqlite3_errcode(h));
    }
    // A text of blanks and comments prepares to no statement; left active, it would never end.
    if (!m_stmt)
        throw DbError(QStringLiteral("SQL text without a statement"), sql());
    // SQLite compiles just the first statement and points tail at the remainder. Without this
    // check the rest of the text would be silently ignored.
    for (; tail && *tail; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail))) {
            finalizeStatement();
            throw DbError(QStringLiteral("more than one statement in one SQL text"), sql());
        }
    }
    for (size_t i = 0; i < st.bindNames.size(); ++i) {
        // A name the text does not declare is bound as NULL rather than refused.
        const Param *p = findParam(st.bindNames[i]);
        bindValue(m_stmt, static_cast<int>(i + 1), p ? p->value() : QVariant());
    }
    for (size_t i = 0; i < st.fixedValues.size(); ++i)
        bindValue(m_stmt, static_cast<int>(st.bindNames.size() + i + 1), st.fixedValues[i]);
    if (st.stamped) {
        // The counter is shared by all queries and is atomic, so each stamped statement gets its
        // own number even when connections run on different threads.
        static std::atomic<qint64> executions{0};
        sqlite3_bind_int64(m_stmt, static_cast<int>(st.bindNames.size() + st.fixedValues.size() + 1), ++executions);
    }
}

// Builds the $1..$n list for PostgreSQL in the same order as prepareAndBind(): named parameters
// first, then fixed values. The positions in untypedBinds index this combined list from 0.
std::vector<QVariant> Query::boundValues(const TranslatedStatement &st)
{
    std::vector<QVariant> values;
    values.reserve(st.bindNames.size() + st.fixedValues.size());
    for (const QString &name : st.bindNames) {
        const Param *p = findParam(name);
        values.push_back(p ? p->value() : QVariant());
    }
    for (const QString &v : st.fixedValues)
        values.push_back(v);
    // A number the server must type from where it stands goes as its text (texts are sent untyped).
    for (const int i : st.untypedBinds) {
        QVariant &v = values[static_cast<size_t>(i)];
        // NULL stays NULL; converting it would send the text "0" instead.
        if (v.isNull() || !v.isValid())
            continue;
        // The shortest form that reads back to the same double is sent, so 0.1 goes as "0.1" and
        // not with 17 digits. Integer types follow as plain digits, and a bool as "1" or "0".
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            v = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (v.canConvert<qint64>() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QDateTime &&
                 v.typeId() != QMetaType::QByteArray)
            v = QString::number(v.toLongLong());
    }
    return values;
}

// A statement on a PostgreSQL connection: the server sends every row at once.
void Query::openPostgres(Database &db, const Translation &t)
{
    // open() comes here only with exactly one step, so front() exists.
    const TranslatedStatement &st = t.steps.front();
    pg::Result r = pg::exec(db.pgHandle(), st.sql, boundValues(st), sql());
    const int n = static_cast<int>(r.names.size());
    const std::vector<bool> &quoted = t.quotedColumns;
    for (int i = 0; i < n; ++i) {
        const QString &name = r.names[i];
        // The flags by position are used only when there is one for each returned column;
        // otherwise they cannot be matched up and the name itself is looked up. Names not quoted
        // are raised to upper case, as Oracle reports them.
        const bool keep = static_cast<int>(quoted.size()) == n ? quoted[i] : t.quotedNames.contains(name);
        m_fieldNames << (keep ? name : name.toUpper());
    }
    m_fieldIsDate = std::move(r.isDate);
    m_rows = std::move(r.rows);
    // All rows are already here and m_stmt is null, so later calls of fetchOne() return at once.
    m_done = true;
    m_active = true;
    m_db = &db;
    db.registerQuery(this);
}

// Clearing the pointer makes a second call harmless, which the error paths and close() rely on.
// Fetched rows are copies and outlive the statement.
void Query::finalizeStatement()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

// Adds at most one row to m_rows. At the end of the rows or on an error it sets m_done and
// releases the statement, so callers can loop on m_done.
void Query::fetchOne()
{
    if (!m_stmt)
        m_done = true;
    if (m_done)
        return;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        std::vector<QVariant> row;
        const int n = sqlite3_column_count(m_stmt);
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(m_stmt, i));
        m_rows.push_back(std::move(row));
        return;
    }
    m_done = true;
    if (rc != SQLITE_DONE) {
        // Handle, message and code are read before the statement is finalised: the handle comes
        // from the statement, and later calls may replace the error.
        sqlite3 *h = sqlite3_db_handle(m_stmt);
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        const int code = sqlite3_extended_errcode(h);
        finalizeStatement();
        throw DbError(message, sql(), code);
    }
    // Finalising at the last row, not at close(), ends the read snapshot while the dataset stays
    // open for navigation.
    finalizeStatement();
}

void Query::openSqlite(Database &db, const Translation &t)
{
    const TranslatedStatement &st = t.steps.front();
    const Translation *translation = &t;
    prepareAndBind(db, st);
    const int n = sqlite3_column_count(m_stmt);
    // The columns of a statement run again are those of its last run unless the engine
    // names them differently now (a changed table): compared without building any text.
    Translation::Columns &cached = translation->columns;
    bool same = static_cast<int>(cached.raw.size()) == n;
    for (int i = 0; same && i < n; ++i) {
        const char *decl = sqlite3_column_decltype(m_stmt, i);
        // constData() of a null QByteArray points to an empty text, not to null. It is turned back
        // into nullptr so that a column without a declared type compares equal to SQLite's null.
        const char *cachedDecl = cached.decl[i].isNull() ? nullptr : cached.decl[i].constData();
        same = qstrcmp(cached.raw[i].constData(), sqlite3_column_name(m_stmt, i)) == 0 && qstrcmp(cachedDecl, decl) == 0;
    }
    if (!same) {
        cached = {};
        const std::vector<bool> &quoted = translation->quotedColumns;
        for (int i = 0; i < n; ++i) {
            // The bytes are copied, because SQLite's name pointers do not outlive the statement
            // while the cached columns do.
            cached.raw.emplace_back(sqlite3_column_name(m_stmt, i));
            cached.decl.emplace_back(sqlite3_column_decltype(m_stmt, i));
            const QString name = QString::fromUtf8(cached.raw.back());
            // Unquoted names are upper case on the server; quoted aliases keep their case.
            const bool keep = static_cast<int>(quoted.size()) == n ? quoted[i] : translation->quotedNames.contains(name);
            cached.names << (keep ? name : name.toUpper());
            cached.isDate.push_back(isDateType(cached.decl.back().constData()));
        }
    }
    m_fieldNames = cached.names;
    m_fieldIsDate = cached.isDate;
    m_done = false;
    m_active = true;
    m_db = &db;
    db.registerQuery(this);
    // Rows are read ahead until the statement ends (up to a bound): a statement left in the
    // middle of its rows keeps the connection's read snapshot (WAL), and the screens would never
    // see what the label jobs commit on their own connections (a box on the pallet, the next
    // box number) while such a dataset stays open. Larger results are read as they are used.
    constexpr std::size_t kLeituraAntecipada = 512;
    // The first fetch always happens, so open() can tell an empty result and an error in the first
    // step surfaces there. Three rows take four calls, the fourth finding the end; a result of
    // exactly 512 rows leaves the loop with its end not yet seen.
    do
        fetchOne();
    while (!m_done && m_rows.size() < kLeituraAntecipada);
}

void Query::open()
{
    close();
    Database &db = resolve();
    const auto translation = db.translations().get(sql());
    // A block or several steps yield no result set: the query stays inactive, eof() stays true and
    // afterOpen is not called.
    if (translation->isBlock || translation->steps.size() != 1) {
        runBlock(db, *translation);
        return;
    }
    try {
        if (db.isPostgres())
            openPostgres(db, *translation);
        else
            openSqlite(db, *translation);
    } catch (...) {
        // A failure may come after the query was registered or some rows were read, so everything
        // is undone before the error goes on.
        close();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    if (afterOpen)
        afterOpen(*this);
}

// Runs the steps in order. A step with assignTo writes its result into that parameter before the
// next step binds its values, which is how variables pass through a block. An error leaves before
// guard.commit().
int Query::runBlock(Database &db, const Translation &t)
{
    TransactionGuard guard(db);
    int changes = 0;
    for (const TranslatedStatement &st : t.steps) {
        if (db.isPostgres()) {
            const pg::Result r = pg::exec(db.pgHandle(), st.sql, boundValues(st), sql());
            changes += r.changed;
            if (!st.assignTo.isEmpty())
                if (Param *p = findParam(st.assignTo))
                    p->setValue(r.rows.empty() || r.rows.front().empty() ? QVariant() : r.rows.front().front());
            continue;
        }
        prepareAndBind(db, st);
        m_done = false;
        QVariant assigned;
        bool first = true;
        try {
            for (;;) {
                const int rc = sqlite3_step(m_stmt);
                if (rc == SQLITE_ROW) {
                    // Only the first column of the first row is kept. Further rows are stepped
                    // through so that the statement runs to its end.
                    if (first && !st.assignTo.isEmpty())
                        assigned = columnValue(m_stmt, 0);
                    first = false;
                    continue;
                }
                if (rc != SQLITE_DONE) {
                    sqlite3 *h = db.handle();
                    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql(), sqlite3_extended_errcode(h));
                }
                break;
            }
        } catch (...) {
            // The exception already holds its own copy of the message and code, so the statement
            // can be released here.
            finalizeStatement();
            m_done = true;
            throw;
        }
        changes += sqlite3_changes(db.handle());
        finalizeStatement();
        m_done = true;
        // When no row came, assigned is still invalid and the parameter becomes NULL instead of
        // keeping its earlier value.
        if (!st.assignTo.isEmpty())
            if (Param *p = findParam(st.assignTo))
                p->setValue(assigned);
    }
    guard.commit();
    // Takes effect once, after all steps have succeeded and the guard has committed.
    if (t.commitInBlock)
        db.commit();
    return changes;
}

// Any rows are discarded and the query is left inactive, even if it was open before.
int Query::execSql()
{
    close();
    Database &db = resolve();
    const auto translation = db.translations().get(sql());
    if (translation->isBlock || translation->steps.size() != 1)
        return runBlock(db, *translation);
    const TranslatedStatement &st = translation->steps.front();
    if (db.isPostgres())
        return pg::exec(db.pgHandle(), st.sql, boundValues(st), sql()).changed;
    prepareAndBind(db, st);
    int rc;
    // A SQLite statement finishes only when stepped to its end, so rows it returns are passed
    // over.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    sqlite3 *h = db.handle();
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        const int code = sqlite3_extended_errcode(h);
        finalizeStatement();
        throw DbError(message, sql(), code);
    }
    finalizeStatement();
    return sqlite3_changes(h);
}

// May be called at any time and repeatedly. The text and parameter values stay, so the query can
// be run again as it is. With m_eof and m_done set, loops over a closed query end at once and
// recordCount() gives 0.
void Query::close()
{
    finalizeStatement();
    if (m_db) {
        m_db->unregisterQuery(this);
        m_db = nullptr;
    }
    m_active = false;
    m_eof = true;
    m_done = true;
    m_current = -1;
    m_fieldNames.clear();
    m_fieldIsDate.clear();
    m_rows.clear();
}

// Moves back over the kept rows without running the statement again.
void Query::first()
{
    if (!m_active)
        return;
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
}

// Steps the statement only when the cursor stands on the last kept row. If no row follows, m_eof
// is set and m_current stays put, so fields still read the last row after the end.
void Query::next()
{
    if (!m_active || m_eof)
        return;
    if (m_current + 1 >= static_cast<int>(m_rows.size()))
        fetchOne();
    if (m_current + 1 < static_cast<int>(m_rows.size()))
        ++m_current;
    else
        m_eof = true;
}

// Reads all remaining rows into memory to count them; the current row does not move. An error
// while fetching is raised from here.
int Query::recordCount()
{
    while (!m_done)
        fetchOne();
    return static_cast<int>(m_rows.size());
}

// The reference is to the query's own rows and they vanish at close() or the next run. Dates in it
// are unconverted, unlike those from Field::value().
const std::vector<std::vector<QVariant>> &Query::allRows()
{
    recordCount();
    return m_rows;
}

// When two columns share a name, the first one is found.
int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Query::fieldIsDate(int index) const
{
    return index >= 0 && index < static_cast<int>(m_fieldIsDate.size()) && m_fieldIsDate[index];
}

Field Query::field(int index) const
{
    if (index < 0 || index >= m_fieldNames.size())
        throw DbError(QStringLiteral("field index %1 out of range").arg(index), sql());
    // Without a current row, as in an empty result, the field keeps its name and reads as NULL.
    // The value is copied, so a Field stays usable after next() or close().
    const QVariant v = (m_current >= 0 && m_current < static_cast<int>(m_rows.size())) ? m_rows[m_current][index] : QVariant();
    return Field(m_fieldNames[index], v, fieldIsDate(index));
}

Field Query::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(name), sql());
    return field(i);
}

} // namespace fl::db
