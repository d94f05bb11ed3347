#pragma once

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace fl::db {

class Database;
struct Translation;
struct TranslatedStatement;

// A named parameter of a query (":name" in its text). Names compare case-insensitively.
// Empty text is bound as NULL (Oracle's '' is NULL).
class Param {
public:
    explicit Param(const QString &name) : m_name(name) {}
    const QString &name() const noexcept { return m_name; }

    void setInteger(qint64 v) { m_value = v; }
    void setFloat(double v) { m_value = v; }
    void setDateTime(const QDateTime &v) { m_value = v; }
    void setText(const QString &v) { m_value = v; }
    void setBlob(const QByteArray &v) { m_value = v; }
    void setNull() { m_value = QVariant(); }
    // QVariant of int/longlong/double/QString/QDateTime/QDate/QByteArray/bool, or invalid/null.
    void setValue(const QVariant &v) { m_value = v; }

    const QVariant &value() const noexcept { return m_value; }
    bool isNull() const { return m_value.isNull(); }

private:
    QString m_name;
    QVariant m_value;
};

// A column value of the current row.
class Field {
public:
    Field(QString name, QVariant value, bool isDate)
        : m_name(std::move(name)), m_value(std::move(value)), m_isDate(isDate) {}
    const QString &name() const noexcept { return m_name; }
    bool isNull() const { return m_value.isNull(); }
    // Null as an invalid QVariant; a column declared DATE as QDateTime; else the stored type.
    QVariant value() const;
    QString asString() const;   // Null gives ""; numbers without exponent or trailing zeros
    qint64 asInteger() const;   // Null gives 0; a non-numeric text raises DbError
    double asFloat() const;     // Null gives 0
    QDateTime asDateTime() const; // Null gives an invalid QDateTime
    QByteArray asBlob() const;
    bool asBoolean() const { return asInteger() != 0; }

private:
    QString m_name;
    QVariant m_value;
    bool m_isDate;
};

// A query object bound to a database by name (resolved when it opens), with its SQL text as a
// list of lines and named parameters parsed from that text:
//  - ":name" declares parameter "name" (names may start with a digit: ":1");
//  - "::" is a literal colon and declares nothing;
//  - nothing inside quotes declares a parameter, but text inside comments does (the optional
//    sections of AtivaTrechosSQL rely on "::" there).
// Changing the text closes the query and re-parses its parameters, keeping the values of
// parameters whose names survive.
//
// Rows are fetched on demand and kept, so first() after next() and recordCount() work.
class Query {
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &databaseName() const noexcept { return m_databaseName; }
    void setDatabaseName(const QString &name);

    // SQL text.
    const QStringList &sqlLines() const noexcept { return m_lines; }
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    void setSql(const QString &text);          // split at line breaks
    void setSqlLines(const QStringList &lines);
    void addLine(const QString &line);
    void setLine(int index, const QString &line);
    void clearSql();

    // Parameters, in order of first appearance.
    const std::vector<Param> &params() const noexcept { return m_params; }
    Param &param(const QString &name);          // throws DbError when undeclared
    Param *findParam(const QString &name);      // nullptr when undeclared
    QStringList paramNames() const;

    // Runs a statement that returns rows (also accepted for a block or DML: no rows).
    void open();
    // Runs a statement or a PL/SQL block; returns the number of rows changed.
    int execSql();
    void close();
    bool active() const noexcept { return m_active; }

    // Result navigation (valid while active).
    bool eof() const noexcept { return m_eof; }
    bool isEmpty() const { return m_rows.empty() && m_eof; }
    void first();
    void next();
    int recordCount();
    int recNo() const noexcept { return m_current; }

    // Fields of the current row.
    int fieldCount() const noexcept { return static_cast<int>(m_fieldNames.size()); }
    const QStringList &fieldNames() const noexcept { return m_fieldNames; }
    int fieldIndex(const QString &name) const;   // -1 when absent
    Field field(const QString &name) const;      // throws DbError when absent
    Field field(int index) const;
    Field fieldByName(const QString &name) const { return field(name); }
    // All fetched rows (fetches the rest first).
    const std::vector<std::vector<QVariant>> &allRows();
    bool fieldIsDate(int index) const;

    // Runs after every successful open().
    std::function<void(Query &)> afterOpen;

private:
    friend class Database;
    void reparseParams();
    void fetchOne();
    void finalizeStatement();
    void ensureNotActive(const char *what) const;
    Database &resolve();
    int runBlock(Database &db, const Translation &t);
    void prepareAndBind(Database &db, const TranslatedStatement &st);
    std::vector<QVariant> boundValues(const TranslatedStatement &st);
    void openPostgres(Database &db, const Translation &t);
    void openSqlite(Database &db, const Translation &t);

    QString m_databaseName;
    Database *m_db = nullptr;
    QStringList m_lines;
    std::vector<Param> m_params;

    bool m_active = false;
    bool m_eof = true;
    bool m_done = true;
    int m_current = -1;
    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_fieldNames;
    std::vector<bool> m_fieldIsDate;
    std::vector<std::vector<QVariant>> m_rows;
};

// Parameter names declared by an SQL text (the rules above), in order of first appearance,
// each once, as written the first time.
QStringList parseParamNames(const QString &sql);

} // namespace fl::db
