#include "platform/db/SqliteDialect.h"

#include "platform/db/DbError.h"
#include "platform/db/OracleFunctions.h"

#include <QHash>
#include <QMutex>
#include <sqlite3.h>

namespace fl::db {

namespace {

// What a connection remembers of its session: the user and the last value of each sequence.
struct SessionState {
    QString user = QStringLiteral("TARVO");
    QHash<QString, qint64> currval;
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

// Runs the sequence update for `name`; returns false when no row has that name.
bool bumpSequence(sqlite3 *db, const QString &name, qint64 *value, QString *stored)
{
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "UPDATE FL_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1 "
                      "RETURNING LAST_VALUE, NAME";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        *value = sqlite3_column_int64(stmt, 0);
        *stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        found = true;
    }
    sqlite3_finalize(stmt);
    return found;
}

// An unqualified sequence name resolves to the one qualified name ending in ".NAME".
QString qualifySequence(sqlite3 *db, const QString &name)
{
    if (name.contains(QLatin1Char('.')))
        return name;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT NAME FROM FL_SEQUENCES WHERE NAME LIKE '%.' || ?1", -1, &stmt, nullptr) != SQLITE_OK)
        return name;
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    QString found;
    int count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        found = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        ++count;
    }
    sqlite3_finalize(stmt);
    return count == 1 ? found : name;
}

void fnNextval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    const QString name = qualifySequence(db, argText(argv[0]).toUpper());
    qint64 value = 0;
    QString stored;
    if (!bumpSequence(db, name, &value, &stored)) {
        functions::oraError(ctx, 2289, QStringLiteral("sequence does not exist"));
        return;
    }
    {
        QMutexLocker lock(&statesMutex);
        stateOf(ctx)->currval.insert(stored.toUpper(), value);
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
