/*
 * Prepares SQLite connections to act as the plant database: it creates the schema, registers the
 * package functions and gives each connection one shared session state. The registry maps a
 * connection to that state by weak reference, while the registered functions hold the strong ones,
 * so the state ends when SQLite drops the last function. Opening a plant file sets the timeout and
 * journal mode, then creates the schema, then installs the packages. When a package function is
 * called, the run helpers turn C++ results and exceptions into SQLite results and errors.
 */
#include "hostdb/HostDb.h"

#include "hostdb/Session.h"
#include "platform/db/SqliteDialect.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace hostdb {

namespace detail {

namespace {

std::mutex registryMutex;
// Weak references, so that an entry here never keeps a state alive after its connection has
// closed.
std::unordered_map<sqlite3 *, std::weak_ptr<SessionState>> registry;

void runParts(sqlite3 *db, bool wantIndexesAndTriggers)
{
    for (int i = 0; i < kSchemaPartCount; ++i) {
        // Parts whose names begin with "90_" or "95_" wait for the second pass; the rest run in
        // the first.
        const bool late = std::strncmp(kSchemaParts[i].name, "90_", 3) == 0
                          || std::strncmp(kSchemaParts[i].name, "95_", 3) == 0;
        if (late != wantIndexesAndTriggers)
            continue;
        try {
            execScript(db, kSchemaParts[i].sql);
        } catch (const SqlError &e) {
            // Adds the part's name, since the SQL message alone would not tell which script
            // failed.
            throw Error(QStringLiteral("schema %1: %2")
                            .arg(QString::fromLatin1(kSchemaParts[i].name), e.message())
                            .toStdString());
        }
    }
}

} // namespace

// Takes registryMutex, so the last reference to a state must never be dropped while that mutex is
// held.
SessionState::~SessionState()
{
    std::lock_guard lock(registryMutex);
    auto it = registry.find(db);
    // The entry is erased just when it has expired; one that has been given a live state again
    // stays.
    if (it != registry.end() && it->second.expired())
        registry.erase(it);
}

// Valid just inside functions registered through registerFunction, whose user data is a
// heap-allocated SessionPtr.
SessionState &session(sqlite3_context *ctx)
{
    return **static_cast<SessionPtr *>(sqlite3_user_data(ctx));
}

// Reversal wins over cancellation: with both set the result is 2. An unset cancelandoImpressao, or
// a value other than 1, gives 0.
int exclusaoCaixa(const SessionState &s)
{
    if (s.estornando)
        return 2;
    return s.cancelandoImpressao && *s.cancelandoImpressao == 1 ? 1 : 0;
}

void registerFunction(sqlite3 *db, const SessionPtr &state, const char *name, int nArg, int flags,
                      SqlFunction fn)
{
    // Each function owns its own SessionPtr copy, which SQLite deletes when the function is
    // replaced or the connection closes.
    auto *holder = new SessionPtr(state);
    const int rc = sqlite3_create_function_v2(
        db, name, nArg, SQLITE_UTF8 | flags, holder, fn, nullptr, nullptr,
        [](void *p) { delete static_cast<SessionPtr *>(p); });
    // On failure SQLite has already called the destructor with the holder.
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("cannot register %1: %2")
                        .arg(QString::fromLatin1(name), QString::fromUtf8(sqlite3_errmsg(db)))
                        .toStdString());
}

namespace {

void setResult(sqlite3_context *ctx, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this block ends.
        sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

void setError(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

} // namespace

// Runs the body inside a savepoint, so a procedure that fails halfway leaves none of its writes.
// Every std::exception ends here as an SQL error, since exceptions must not unwind through
// SQLite's C frames.
void runProcedure(sqlite3_context *ctx, const std::function<QVariant(sqlite3 *)> &body)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    if (sqlite3_exec(db, "SAVEPOINT fl_hostdb_procedimento", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        return;
    }
    auto undo = [db] {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it
        // removes it.
        sqlite3_exec(db, "ROLLBACK TO fl_hostdb_procedimento", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE fl_hostdb_procedimento", nullptr, nullptr, nullptr);
    };
    try {
        const QVariant result = body(db);
        if (sqlite3_exec(db, "RELEASE fl_hostdb_procedimento", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // Read before undo(), whose own statements would replace the connection's error
            // message.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            undo();
            setError(ctx, msg);
            return;
        }
        // Set after the RELEASE has succeeded, so a value is returned just for work that was kept.
        setResult(ctx, result);
    } catch (const ProcError &e) {
        undo();
        setError(ctx, e.fullText());
    } catch (const SqlError &e) {
        undo();
        setError(ctx, e.message());
    } catch (const std::exception &e) {
        undo();
        setError(ctx, QString::fromUtf8(e.what()));
    }
}

// Same error handling as runProcedure but without a savepoint: writes made by a body that then
// fails are not undone here.
void runFunction(sqlite3_context *ctx, const std::function<QVariant(sqlite3 *)> &body)
{
    try {
        setResult(ctx, body(sqlite3_context_db_handle(ctx)));
    } catch (const ProcError &e) {
        setError(ctx, e.fullText());
    } catch (const SqlError &e) {
        setError(ctx, e.message());
    } catch (const std::exception &e) {
        setError(ctx, QString::fromUtf8(e.what()));
    }
}

void createTables(sqlite3 *db)
{
    runParts(db, false);
}

void createIndexesAndTriggers(sqlite3 *db)
{
    runParts(db, true);
}

} // namespace detail

void createSchema(sqlite3 *db)
{
    // A new plant file has no sequences yet: a sequence high-water file left beside it by an
    // earlier database of the same name belongs to that one.
    sqlite3_stmt *st = nullptr;
    bool fresh = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'FL_SEQUENCES'", -1, &st, nullptr) == SQLITE_OK)
        fresh = sqlite3_step(st) != SQLITE_ROW;
    sqlite3_finalize(st);
    // In-memory and temporary databases have no file name, so the removal below is skipped for
    // them.
    const char *file = sqlite3_db_filename(db, "main");
    if (fresh && file && *file)
        for (const char *extra : {"", "-wal", "-shm"})
            QFile::remove(QString::fromUtf8(file) + QLatin1String(fl::db::kSequenceFileSuffix) + QLatin1String(extra));
    // Tables must exist before the indexes and triggers that refer to them.
    detail::createTables(db);
    detail::createIndexesAndTriggers(db);
}

void installPackages(sqlite3 *db)
{
    using namespace detail;
    // Declared outside the locked block: if a registration throws, this may be the last reference,
    // and the destructor it runs needs the mutex.
    SessionPtr state;
    {
        std::lock_guard lock(registryMutex);
        auto &slot = registry[db];
        // A second installation finds the live state and keeps its values; the local reference
        // also holds it while the old functions are replaced one by one.
        state = slot.lock();
        if (!state) {
            state = std::make_shared<SessionState>(db);
            slot = state;
        }
    }
    registerSessionPackages(db, state);
    registerPalletPackages(db, state);
    registerProductionPackages(db, state);
    registerAuthFunctions(db, state);
}

namespace {

// SQLite calls this while opening a connection; an error code here makes that open fail with the
// message.
int autoExtensionEntry(sqlite3 *db, const char **errorMessage, const void *)
{
    try {
        installPackages(db);
        return SQLITE_OK;
    } catch (const std::exception &e) {
        // SQLite frees this message with sqlite3_free.
        if (errorMessage)
            *errorMessage = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

} // namespace

void enableForAllConnections()
{
    // sqlite3_auto_extension ignores an entry point that is already registered.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&autoExtensionEntry));
}

sqlite3 *openPlantDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        // The text is copied before the close, because it belongs to the handle. SQLite usually
        // returns a handle even when the open fails, so it must be closed.
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw Error(QStringLiteral("cannot open %1: %2").arg(path, msg).toStdString());
    }
    try {
        // Set first, so that the journal switch and the schema scripts wait up to five seconds for
        // another connection's lock.
        sqlite3_busy_timeout(db, 5000);
        if (path != QLatin1String(":memory:") && !path.isEmpty()) {
            // WAL for the label jobs' own connections; a 64 MB page cache keeps the box indexes
            // of a million-box plant in memory.
            detail::execScript(db, "PRAGMA journal_mode=WAL; PRAGMA cache_size=-65536");
        }
        createSchema(db);
        // Harmless after enableForAllConnections(), when opening has already installed the
        // packages: the same state is found again.
        installPackages(db);
    } catch (const detail::SqlError &e) {
        sqlite3_close(db);
        throw Error(QStringLiteral("%1: %2").arg(path, e.message()).toStdString());
    } catch (...) {
        // Other exceptions, such as an Error that names a schema part, continue unchanged once the
        // handle is closed.
        sqlite3_close(db);
        throw;
    }
    return db;
}

namespace {

// The connection's state, taken out of the registry before the lock is released (the state's
// destructor takes the same lock).
detail::SessionPtr findSession(sqlite3 *db)
{
    detail::SessionPtr s;
    {
        std::lock_guard lock(detail::registryMutex);
        auto it = detail::registry.find(db);
        if (it != detail::registry.end())
            s = it->second.lock();
    }
    return s;
}

} // namespace

// Gives company 1 for a connection that has no session state.
double currentCompany(sqlite3 *db)
{
    const auto s = findSession(db);
    return s ? s->empresa : 1;
}

bool nlsParametersSet(sqlite3 *db)
{
    const auto s = findSession(db);
    return s && s->nlsSet;
}

} // namespace hostdb
