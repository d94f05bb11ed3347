#include "platform/db/SqliteDialect.h"

#include "platform/db/DbError.h"
#include "platform/db/OracleFunctions.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace fl::db {

namespace {

// What a connection remembers of its session: the user, the last value of each sequence and
// where each sequence's high-water mark is kept.
struct SessionState {
    ~SessionState()
    {
        if (sideDb)
            sqlite3_close_v2(sideDb);
    }
    QString user = QStringLiteral("TARVO");
    QHash<QString, qint64> currval;
    struct Row {
        qint64 execution = -1; // the statement execution that took the value
        QSet<int> uses;        // places (in the statement) that already read the row's value
    };
    QHash<QString, Row> rows; // per sequence: the row that took its last value
    QHash<QString, qint64> memoryHighWater; // a database without a file (":memory:")
    sqlite3 *sideDb = nullptr;            // the high-water file of a database file
    int installs = 0;
    int dqsDml = 1;
    int dqsDdl = 1;
};

QMutex statesMutex;
QHash<sqlite3 *, SessionState *> states;

SessionState *stateOf(sqlite3_context *ctx)
{
    return static_cast<SessionState *>(sqlite3_user_data(ctx));
}

void dropState(void *p)
{
    QMutexLocker lock(&statesMutex);
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it.value() == p) {
            states.erase(it);
            break;
        }
    }
    delete static_cast<SessionState *>(p);
}

void fnHolder(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    QString user;
    {
        QMutexLocker lock(&statesMutex);
        user = stateOf(ctx)->user;
    }
    const QByteArray b = user.toUtf8();
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A prepared statement that finalizes itself.
struct Stmt {
    Stmt(sqlite3 *db, const char *sql) { ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK; }
    ~Stmt() { sqlite3_finalize(stmt); }
    void bind(int i, const QString &s)
    {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(stmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    sqlite3_stmt *stmt = nullptr;
    bool ok = false;
};

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The high-water file beside a database file: it holds the last number handed out of every
// sequence and commits on its own connection at once, whatever becomes of the transaction that
// asked, so a number is never handed out twice, by this process or another.
sqlite3 *openSideFile(const QString &path, QString *error)
{
    sqlite3 *side = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &side, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *error = side ? sqliteError(side) : QStringLiteral("out of memory");
        sqlite3_close_v2(side);
        return nullptr;
    }
    sqlite3_busy_timeout(side, 15000);
    char *err = nullptr;
    // WAL with FULL sync: a commit is on disk when it returns, after one flush of the log
    // (a rollback journal costs four flushes per number drawn). Should the mode not change (the
    // file busy in another mode), the rollback journal is as safe, only slower.
    sqlite3_exec(side, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(side,
                     "PRAGMA synchronous = FULL;"
                     "CREATE TABLE IF NOT EXISTS FL_SEQUENCE_HIGH_WATER (NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL)",
                     nullptr, nullptr, &err)
        != SQLITE_OK) {
        *error = err ? QString::fromUtf8(err) : sqliteError(side);
        sqlite3_free(err);
        sqlite3_close_v2(side);
        return nullptr;
    }
    return side;
}

// Raises the high-water mark of `name` past max(mark, fromMain) by `increment` and returns
// the new value (committed before it returns). False with `error` set when the file refuses.
bool raiseHighWater(sqlite3 *side, const QString &name, qint64 fromMain, qint64 increment, qint64 *value, QString *error)
{
    if (sqlite3_exec(side, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqliteError(side);
        return false;
    }
    qint64 mark = fromMain;
    {
        Stmt q(side, "SELECT LAST_VALUE FROM FL_SEQUENCE_HIGH_WATER WHERE NAME = ?1");
        q.bind(1, name);
        if (q.ok && sqlite3_step(q.stmt) == SQLITE_ROW) {
            const qint64 stored = sqlite3_column_int64(q.stmt, 0);
            mark = increment >= 0 ? std::max(mark, stored) : std::min(mark, stored);
        }
    }
    bool ok = false;
    {
        Stmt w(side, "INSERT OR REPLACE INTO FL_SEQUENCE_HIGH_WATER (NAME, LAST_VALUE) VALUES (?1, ?2)");
        w.bind(1, name);
        sqlite3_bind_int64(w.stmt, 2, mark + increment);
        ok = w.ok && sqlite3_step(w.stmt) == SQLITE_DONE;
    }
    if (!ok || sqlite3_exec(side, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqliteError(side);
        sqlite3_exec(side, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    *value = mark + increment;
    return true;
}

// An unqualified sequence name resolves to the one qualified name ending in ".NAME".
QString qualifySequence(sqlite3 *db, const QString &name)
{
    if (name.contains(QLatin1Char('.')))
        return name;
    Stmt q(db, "SELECT NAME FROM FL_SEQUENCES WHERE NAME LIKE '%.' || ?1");
    if (!q.ok)
        return name;
    q.bind(1, name);
    QString found;
    int count = 0;
    while (sqlite3_step(q.stmt) == SQLITE_ROW) {
        found = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, 0))).toUpper();
        ++count;
    }
    return count == 1 ? found : name;
}

// A new value of the sequence: past the plant table's LAST_VALUE and past every value this or
// any other connection ever handed out. The plant table follows in the caller's transaction.
bool takeSequenceValue(sqlite3_context *ctx, SessionState *state, const QString &name, qint64 *value)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    qint64 last = 0, increment = 1;
    {
        Stmt q(db, "SELECT LAST_VALUE, INCREMENT_BY FROM FL_SEQUENCES WHERE NAME = ?1");
        q.bind(1, name);
        if (!q.ok || sqlite3_step(q.stmt) != SQLITE_ROW) {
            functions::oraError(ctx, 2289, QStringLiteral("sequence does not exist"));
            return false;
        }
        last = sqlite3_column_int64(q.stmt, 0);
        increment = sqlite3_column_int64(q.stmt, 1);
    }
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file) {
        QMutexLocker lock(&statesMutex);
        const auto it = state->memoryHighWater.constFind(name);
        const qint64 mark = it == state->memoryHighWater.constEnd() ? last
                            : increment >= 0                        ? std::max(last, *it)
                                                                    : std::min(last, *it);
        *value = mark + increment;
        state->memoryHighWater.insert(name, *value);
    } else {
        QString error;
        if (!state->sideDb)
            state->sideDb = openSideFile(QString::fromUtf8(file) + QLatin1String(kSequenceFileSuffix), &error);
        if (!state->sideDb || !raiseHighWater(state->sideDb, name, last, increment, value, &error)) {
            functions::oraError(ctx, 8004, QStringLiteral("sequence %1 cannot record its value: %2").arg(name, error));
            return false;
        }
    }
    Stmt u(db, "UPDATE FL_SEQUENCES SET LAST_VALUE = ?2 WHERE NAME = ?1");
    u.bind(1, name);
    sqlite3_bind_int64(u.stmt, 2, *value);
    if (!u.ok || sqlite3_step(u.stmt) != SQLITE_DONE) {
        functions::oraError(ctx, 8004, QStringLiteral("sequence %1: %2").arg(name, sqliteError(db)));
        return false;
    }
    return true;
}

// ora_nextval(name [, use, execution]): `use` is the place of this NEXTVAL/CURRVAL in its
// statement (1, 2, ...) and `execution` a number of the statement's execution. Oracle gives one
// new value per row to every use in the row. Within one execution a use that already read the
// current value starts the next row; any other use belongs to the row and reads its value, in
// whatever order the engine evaluates them. Without `execution` every call takes a new value.
void fnNextval(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    SessionState *state = stateOf(ctx);
    const QString name = qualifySequence(db, argText(argv[0]).toUpper());
    const int use = argc > 2 ? sqlite3_value_int(argv[1]) : 0;
    const qint64 execution = argc > 2 ? sqlite3_value_int64(argv[2]) : -1;
    {
        QMutexLocker lock(&statesMutex);
        SessionState::Row &row = state->rows[name];
        const auto it = state->currval.constFind(name);
        if (execution >= 0 && row.execution == execution && !row.uses.contains(use) && it != state->currval.constEnd()) {
            row.uses.insert(use);
            sqlite3_result_int64(ctx, *it);
            return;
        }
        row.execution = -1; // set again once the new value is taken
        row.uses.clear();
    }
    qint64 value = 0;
    if (!takeSequenceValue(ctx, state, name, &value))
        return;
    {
        QMutexLocker lock(&statesMutex);
        state->currval.insert(name, value);
        SessionState::Row &row = state->rows[name];
        row.execution = execution;
        row.uses = {use};
    }
    sqlite3_result_int64(ctx, value);
}

void fnCurrval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    const QString name = qualifySequence(db, argText(argv[0]).toUpper()).toUpper();
    QMutexLocker lock(&statesMutex);
    const auto it = stateOf(ctx)->currval.constFind(name);
    if (it == stateOf(ctx)->currval.constEnd()) {
        lock.unlock();
        functions::oraError(ctx, 8002, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(name));
        return;
    }
    sqlite3_result_int64(ctx, *it);
}

void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))), {}, rc);
}

} // namespace

void installDialect(sqlite3 *db)
{
    if (!db)
        throw DbError(QStringLiteral("no database connection"));
    SessionState *state = nullptr;
    {
        QMutexLocker lock(&statesMutex);
        if (SessionState *existing = states.value(db)) {
            ++existing->installs;
            return;
        }
        state = new SessionState;
        state->installs = 1;
        states.insert(db, state);
    }
    // The holder owns the state: SQLite destroys it when the connection closes.
    check(db, sqlite3_create_function_v2(db, "fl_session_state", 0, SQLITE_UTF8, state, fnHolder, nullptr, nullptr, dropState),
          "registering the session state");
    check(db, functions::registerScalarFunctions(db), "registering the Oracle functions");
    check(db, sqlite3_create_function_v2(db, "ora_user", 0, SQLITE_UTF8, state, fnUser, nullptr, nullptr, nullptr), "registering USER");
    check(db, sqlite3_create_function_v2(db, "ora_nextval", 1, SQLITE_UTF8, state, fnNextval, nullptr, nullptr, nullptr), "registering NEXTVAL");
    check(db, sqlite3_create_function_v2(db, "ora_nextval", 3, SQLITE_UTF8, state, fnNextval, nullptr, nullptr, nullptr), "registering NEXTVAL");
    check(db, sqlite3_create_function_v2(db, "ora_currval", 1, SQLITE_UTF8, state, fnCurrval, nullptr, nullptr, nullptr), "registering CURRVAL");

    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, -1, &state->dqsDml);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, -1, &state->dqsDdl);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    check(db, sqlite3_exec(db,
                           "PRAGMA case_sensitive_like = ON;"
                           "CREATE TEMP TABLE IF NOT EXISTS \"TARVO.CLAUSULA_IN\" ("
                           "  CHAVE INTEGER NOT NULL, NUMERO NUMERIC, DATA DATE, CARACTER TEXT);"
                           "CREATE INDEX IF NOT EXISTS temp.\"TARVO.CLAUSULA_IN_CHAVE\" ON \"TARVO.CLAUSULA_IN\" (CHAVE);",
                           nullptr, nullptr, nullptr),
          "preparing the session");
}

void uninstallDialect(sqlite3 *db)
{
    int dqsDml = 1, dqsDdl = 1;
    {
        QMutexLocker lock(&statesMutex);
        SessionState *state = states.value(db);
        if (!state || --state->installs > 0)
            return;
        dqsDml = state->dqsDml;
        dqsDdl = state->dqsDdl;
    }
    functions::unregisterScalarFunctions(db);
    sqlite3_create_function_v2(db, "ora_user", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_nextval", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_nextval", 3, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_currval", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Removing the holder destroys the session state (and its entry in the map).
    sqlite3_create_function_v2(db, "fl_session_state", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, dqsDml, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, dqsDdl, nullptr);
    sqlite3_exec(db, "PRAGMA case_sensitive_like = OFF", nullptr, nullptr, nullptr);
}

void setSessionUser(sqlite3 *db, const QString &user)
{
    QMutexLocker lock(&statesMutex);
    SessionState *state = states.value(db);
    if (!state)
        throw DbError(QStringLiteral("the connection has no Oracle dialect installed"));
    state->user = user.toUpper();
}

QString sessionUser(sqlite3 *db)
{
    QMutexLocker lock(&statesMutex);
    const SessionState *s = states.value(db);
    return s ? s->user : QString();
}

bool isKnownSchema(const QString &name)
{
    static const QStringList schemas = {
        QStringLiteral("TARVO"),     QStringLiteral("TARVO_PCP"), QStringLiteral("TARVO_VEN"),
        QStringLiteral("TARVO_MAT"), QStringLiteral("TARVO_PEC"), QStringLiteral("TARVO_FIN"),
        QStringLiteral("TARVO_RH"),  QStringLiteral("TARVO_FIS"), QStringLiteral("TARVO_NFE")};
    return schemas.contains(name.toUpper());
}

} // namespace fl::db
