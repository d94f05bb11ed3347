/*
 * Keeps and checks the passwords of users and roles, and offers the checks as SQL functions.
 * Setting a password draws a new salt, derives a hash and writes both with the iteration count;
 * checking derives again from the stored salt and count and compares. Users and roles share
 * checkStored(), which differs only in the query it is given. Names are trimmed and upper-cased on
 * writing and on lookup, so both sides must keep doing the same. A successful set_role also
 * changes the session's role list, whereas verifying a user leaves the session alone.
 */
#include "hostdb/Users.h"

#include "hostdb/Session.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace hostdb {

namespace {

using detail::Stmt;

constexpr int kSaltBytes = 16;
// Derived hashes have this length. Changing it makes the rows already stored fail in sameBytes(),
// since their length would differ.
constexpr int kHashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kHashBytes);
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The buffer starts uninitialized and is filled in whole 32-bit words, so n must be a multiple
    // of 4: 16 bytes take 4 words, 32 take 8.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

// Compares without stopping at the first difference, so the time does not tell how much of a
// guess was right.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    // A length difference counts as a mismatch from the start. Without it {1} and {1, 0} would
    // compare equal, because the shorter array is read as if padded with zeros.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

// The work done for an unknown name, so that it takes as long as a wrong password.
bool dummyCheck(const QString &password)
{
    // Drawn once per process, on the first unknown name, and reused afterwards.
    static const QByteArray salt = randomBytes(kSaltBytes);
    static const QByteArray hash = randomBytes(kHashBytes);
    // The derivation and comparison stand left of the &&, so they run before the result is forced
    // to false.
    return sameBytes(derive(password, salt, kPasswordIterations), hash) && false;
}

void requireText(const QString &value, const char *what)
{
    if (value.trimmed().isEmpty())
        throw Error(std::string(what) + " must not be empty");
}

// The query must take the name as its one parameter and return salt, hash, iterations and a locked
// flag, in that order.
bool checkStored(sqlite3 *db, const char *sql, const QString &name, const QString &password)
{
    Stmt q(db, sql);
    q.bind(1, name.trimmed().toUpper());
    if (!q.step())
        return dummyCheck(password);
    const QByteArray salt(static_cast<const char *>(sqlite3_column_blob(q.handle(), 0)),
                          sqlite3_column_bytes(q.handle(), 0));
    const QByteArray hash(static_cast<const char *>(sqlite3_column_blob(q.handle(), 1)),
                          sqlite3_column_bytes(q.handle(), 1));
    // The count comes from the row, so passwords stored with an earlier count keep working after
    // the default changes.
    const int iterations = static_cast<int>(q.int64(2));
    const bool locked = q.int64(3) != 0;
    const bool ok = sameBytes(derive(password, salt, iterations), hash);
    // The lock is looked at only after the derivation, so a locked user costs the same work and
    // gets the same answer as a wrong password.
    return ok && !locked;
}

void bindBlob(Stmt &q, int index, const QByteArray &b)
{
    sqlite3_bind_blob(q.handle(), index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

} // namespace

void setUserPassword(sqlite3 *db, const QString &user, const QString &password, int iterations)
{
    requireText(user, "user name");
    requireText(password, "password");
    // The minimum is enforced when a password is written; checkStored() uses whatever count the
    // row holds.
    if (iterations < 100000)
        throw Error("at least 100000 iterations are required");
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = derive(password, salt, iterations);
    try {
        // The first user of an empty table gets USER_ID 101, from COALESCE(NULL, 100) + 1. For an
        // existing name only salt, hash and iterations change, so its id, creation date and lock
        // survive a new password.
        Stmt q(db, R"(INSERT INTO FL_USERS (USERNAME, USER_ID, SALT, HASH, ITERATIONS, LOCKED, CREATED)
                      VALUES (?1, (SELECT COALESCE(MAX(USER_ID), 100) + 1 FROM FL_USERS), ?2, ?3, ?4, 0, ?5)
                      ON CONFLICT (USERNAME) DO UPDATE SET SALT = ?2, HASH = ?3, ITERATIONS = ?4)");
        q.bind(1, user.trimmed().toUpper());
        bindBlob(q, 2, salt);
        bindBlob(q, 3, hash);
        q.bind(4, static_cast<qint64>(iterations)).bind(5, detail::serverNow());
        q.exec();
    } catch (const detail::SqlError &e) {
        // SqlError is internal to the detail namespace; callers of this function get the public
        // Error.
        throw Error(e.message().toStdString());
    }
}

bool verifyPassword(sqlite3 *db, const QString &user, const QString &password)
{
    return checkStored(db, "SELECT SALT, HASH, ITERATIONS, LOCKED FROM FL_USERS WHERE USERNAME = ?", user, password);
}

void setUserLocked(sqlite3 *db, const QString &user, bool locked)
{
    // An unknown name matches no row and passes silently, as it does in removeUser().
    Stmt q(db, "UPDATE FL_USERS SET LOCKED = ? WHERE USERNAME = ?");
    q.bind(1, static_cast<qint64>(locked ? 1 : 0)).bind(2, user.trimmed().toUpper()).exec();
}

void removeUser(sqlite3 *db, const QString &user)
{
    Stmt q(db, "DELETE FROM FL_USERS WHERE USERNAME = ?");
    q.bind(1, user.trimmed().toUpper()).exec();
}

void setRolePassword(sqlite3 *db, const QString &role, const QString &password, int iterations)
{
    requireText(role, "role name");
    requireText(password, "role password");
    if (iterations < 100000)
        throw Error("at least 100000 iterations are required");
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = derive(password, salt, iterations);
    try {
        // The numbered parameters let the update branch reuse the values bound for the insert, so
        // each is bound once.
        Stmt q(db, R"(INSERT INTO FL_ROLES (ROLE, SALT, HASH, ITERATIONS) VALUES (?1, ?2, ?3, ?4)
                      ON CONFLICT (ROLE) DO UPDATE SET SALT = ?2, HASH = ?3, ITERATIONS = ?4)");
        q.bind(1, role.trimmed().toUpper());
        bindBlob(q, 2, salt);
        bindBlob(q, 3, hash);
        q.bind(4, static_cast<qint64>(iterations)).exec();
    } catch (const detail::SqlError &e) {
        throw Error(e.message().toStdString());
    }
}

bool checkRolePassword(sqlite3 *db, const QString &role, const QString &password)
{
    // Roles have no lock, so a constant 0 fills the fourth column that checkStored() reads.
    return checkStored(db, "SELECT SALT, HASH, ITERATIONS, 0 FROM FL_ROLES WHERE ROLE = ?", role, password);
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    out.reserve(length);
    auto *rng = QRandomGenerator::system();
    // bounded(36) yields 0 to 35, matching the 26 letters and 10 digits; the bound must follow any
    // change of the alphabet. A length of 0 gives an empty string.
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[rng->bounded(36)]);
    return out;
}

namespace detail {

namespace {

// set_role(role, password): enables the role on the session when the password is the role's.
void setRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        // NULL arguments become empty strings. An empty role is refused at once; an empty password
        // goes through the normal check.
        const QString role = argText(argv[0]).value_or(QString()).trimmed().toUpper();
        const QString password = argText(argv[1]).value_or(QString());
        if (role.isEmpty() || !checkRolePassword(db, role, password))
            throw std::runtime_error(
                QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role).toStdString());
        // The session is touched only after the password was accepted, and a role enabled twice is
        // listed once.
        SessionState &s = session(ctx);
        if (!s.roles.contains(role))
            s.roles << role;
        return {};
    });
}

// fl_auth.verify_password(user, password): 1 when the password is the user's, else 0.
void verifyUserPassword(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const QString user = argText(argv[0]).value_or(QString());
        const QString password = argText(argv[1]).value_or(QString());
        return verifyPassword(db, user, password) ? 1 : 0;
    });
}

} // namespace

void registerAuthFunctions(sqlite3 *db, const SessionPtr &state)
{
    // SQLITE_DIRECTONLY bars calls from triggers and views. The count of 2 is what lets the
    // handlers read argv[0] and argv[1] without checking.
    registerFunction(db, state, "set_role", 2, SQLITE_DIRECTONLY, setRole);
    registerFunction(db, state, "fl_auth.verify_password", 2, SQLITE_DIRECTONLY, verifyUserPassword);
}

} // namespace detail

} // namespace hostdb
