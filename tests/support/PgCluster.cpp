/*
 * Starts, finds and stops a PostgreSQL server for tests, and creates and drops the databases they
 * use. shared() first tries to adopt a running cluster named by the environment and otherwise runs
 * startIn() on a new folder and adopts that. Adoption relies on what startIn() leaves in the
 * folder: the server's pid file and a password file. Database commands go through short-lived
 * sessions on the "postgres" database, and failures travel back as text in *why or, for the
 * cluster itself, in m_error.
 */
#include "support/PgCluster.h"

#include <QCoreApplication>

#include "platform/db/PgBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <cstdlib>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// An empty variable counts the same as an unset one.
QString binDir()
{
    const QString env = qEnvironmentVariable("FLOORLINE_PG_BIN");
    return env.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : env;
}

// The server refuses to run as root: as root, its programs run as "nobody".
bool asRoot()
{
    return geteuid() == 0;
}

// Runs one server program (as "nobody" when root); false with its output in *why.
bool runServerProgram(const QString &program, const QStringList &args, QString *why)
{
    QProcess p;
    // The server programs report errors on stderr; merging the channels puts that text into the
    // readAll() used for *why.
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = binDir() + QLatin1Char('/') + program;
    if (asRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path} + args);
    else
        p.start(path, args);
    // The 120 s allowed here is longer than the 60 s that startIn() gives pg_ctl, so a slow server
    // start is reported by pg_ctl itself before this limit cuts it off.
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        *why = QStringLiteral("%1 did not run: %2").arg(program, p.errorString());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    // An exit code means something only after a normal exit, so a crash is tested separately.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("%1 failed (exit %2): %3").arg(program).arg(p.exitCode()).arg(QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

// As root, the server programs run as "nobody" and can use only what that user may reach, so paths
// created by the tests change owner here. Without root the files already belong to the right user
// and nothing is done.
bool giveToServerUser(const QString &path, QString *why)
{
    if (!asRoot())
        return true;
    const passwd *pw = getpwnam("nobody");
    if (!pw || chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) {
        *why = QStringLiteral("cannot hand %1 to the unprivileged user 'nobody'").arg(path);
        return false;
    }
    return true;
}

// Returns at most the last 1500 bytes, where the cause of a failed start usually stands, or an
// empty string when the file cannot be opened.
QString tail(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromLocal8Bit(all.right(1500)).trimmed();
}

} // namespace

// The cluster is a function-local static, so its destructor runs at program end and stops a server
// started here.
PgCluster &PgCluster::shared()
{
    static PgCluster cluster;
    static bool started = false;
    if (!started) {
        // Set before the first attempt, so a failed start is not repeated: later calls return the
        // same object with m_error still filled.
        started = true;
        const QString fixtureDir = qEnvironmentVariable("FLOORLINE_PG_CLUSTER");
        if (!fixtureDir.isEmpty() && cluster.adopt(fixtureDir))
            return cluster;
        // No running fixture cluster: one of our own, in a new folder under /tmp (the socket
        // path must stay short).
        QByteArray tmpl = QByteArrayLiteral("/tmp/flpg-XXXXXX");
        // mkdtemp() replaces the X characters in place, so from here on tmpl holds the path of the
        // real folder.
        if (!mkdtemp(tmpl.data())) {
            cluster.m_error = QStringLiteral("cannot create a temporary folder for the PostgreSQL test cluster");
            return cluster;
        }
        QString why;
        if (!startIn(QString::fromLocal8Bit(tmpl), &why)) {
            cluster.m_error = QStringLiteral("the PostgreSQL test cluster did not start: ") + why;
            QDir(QString::fromLocal8Bit(tmpl)).removeRecursively();
            return cluster;
        }
        // Marks the server as ours to stop and delete. An adopted fixture cluster keeps m_own
        // false, because other test programs may still be using it.
        cluster.m_own = true;
        cluster.adopt(QString::fromLocal8Bit(tmpl));
    }
    return cluster;
}

// Both the pid file and a readable password are required. On failure m_dir and m_password keep
// their values; on success an error from an earlier attempt is cleared, so ok() becomes true when
// the fallback cluster works after the fixture's folder did not.
bool PgCluster::adopt(const QString &dir)
{
    QFile pw(dir + QStringLiteral("/password"));
    if (!QFileInfo::exists(dir + QStringLiteral("/data/postmaster.pid")) || !pw.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no running PostgreSQL test cluster in %1").arg(dir);
        return false;
    }
    m_dir = dir;
    m_password = QString::fromLatin1(pw.readAll()).trimmed();
    m_error.clear();
    return true;
}

PgCluster::~PgCluster()
{
    if (m_own) {
        QString why;
        stopIn(m_dir, &why);
        QDir(m_dir).removeRecursively();
    }
}

QString PgCluster::uri(const QString &database) const
{
    // libpq takes a host that begins with a slash as the folder of a Unix socket, so no TCP port
    // is needed.
    return QStringLiteral("postgresql:///%1?host=%2").arg(database, m_dir);
}

// Turns the exception of the library's connect into a null result with its text in *why. The
// caller owns the returned connection and must close it with PQfinish().
PGconn *PgCluster::connect(const QString &database, QString *why) const
{
    try {
        return fl::db::pg::connect(uri(database), user(), m_password);
    } catch (const std::exception &e) {
        *why = QString::fromUtf8(e.what());
        return nullptr;
    }
}

// Runs `before` + the quoted database name + `after` on the maintenance database.
bool PgCluster::onDatabase(const char *before, const QString &name, const char *after, QString *why)
{
    // A database cannot be dropped from a session connected to it, so the command runs from
    // "postgres".
    PGconn *admin = connect(QStringLiteral("postgres"), why);
    if (!admin)
        return false;
    const QByteArray ident = name.toUtf8();
    // The returned text includes the double quotes, so plant_test_42 becomes DROP DATABASE IF
    // EXISTS "plant_test_42" WITH (FORCE). libpq allocates it, hence PQfreemem().
    char *quoted = PQescapeIdentifier(admin, ident.constData(), ident.size());
    const QByteArray sql = QByteArray(before) + QByteArray(quoted) + QByteArray(after);
    PQfreemem(quoted);
    PGresult *r = PQexec(admin, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        *why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    PQfinish(admin);
    return ok;
}

// A database that does not exist also gives true, and FORCE ends sessions that would otherwise
// make the drop fail.
bool PgCluster::dropDatabase(const QString &name, QString *why)
{
    return onDatabase("DROP DATABASE IF EXISTS ", name, " WITH (FORCE)", why);
}

QString PgCluster::processDatabase(const QString &base)
{
    return base + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid());
}

bool PgCluster::createDatabase(const QString &name, QString *why)
{
    // Drop and create are sent separately because neither may run in a transaction block, and
    // several commands in one PQexec() form one. The drop clears a leftover of the same name,
    // which a reused process id can produce.
    if (!dropDatabase(name, why) || !onDatabase("CREATE DATABASE ", name, "", why))
        return false;
    bool ok = true;
    PGconn *conn = connect(name, why);
    if (!conn)
        return false;
    // startIn() has already run this script in template1, which CREATE DATABASE copies, so the
    // script must tolerate objects that exist.
    PGresult *r = PQexec(conn, fl::db::pg::oracleSupportSql().toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        *why = QStringLiteral("the Oracle support functions: ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        ok = false;
    }
    PQclear(r);
    PQfinish(conn);
    return ok;
}

namespace {

// Rows count as success too, because the advisory lock is taken with a SELECT.
bool exec(PGconn *conn, const QByteArray &sql, QString *why)
{
    PGresult *r = PQexec(conn, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        *why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

// The result carries its own double quotes and goes into SQL text as it is; adding quotes around
// it would break the statement.
QByteArray quotedName(PGconn *conn, const QString &name)
{
    const QByteArray ident = name.toUtf8();
    char *quoted = PQescapeIdentifier(conn, ident.constData(), ident.size());
    const QByteArray q(quoted);
    PQfreemem(quoted);
    return q;
}

} // namespace

bool PgCluster::createDatabaseFrom(const QString &name, const QString &templateName,
                                   const std::function<void(PGconn *)> &build, QString *why)
{
    PGconn *admin = connect(QStringLiteral("postgres"), why);
    if (!admin)
        return false;
    const QByteArray templ = quotedName(admin, templateName), target = quotedName(admin, name);
    const QByteArray building = quotedName(admin, templateName + QStringLiteral("_building"));
    // One builder at a time across the test processes; the lock ends with the session.
    bool ok = exec(admin, "SELECT pg_advisory_lock(4711)", why);
    // values holds only a pointer, so this byte array must outlive the PQexecParams() call.
    const QByteArray templateText = templateName.toUtf8();
    const char *values[] = {templateText.constData()};
    // Asked after the lock is requested, so a process that waited for another builder sees the
    // finished template and skips the build. The name is compared as a plain value here, not as a
    // quoted identifier.
    PGresult *r = PQexecParams(admin, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr, nullptr, 0);
    const bool exists = PQntuples(r) > 0;
    PQclear(r);
    if (ok && !exists) {
        // Removes what a builder that died halfway left behind, since the create would fail on an
        // existing name.
        ok = exec(admin, "DROP DATABASE IF EXISTS " + building, why)
             && exec(admin, "CREATE DATABASE " + building, why);
        PGconn *conn = ok ? connect(templateName + QStringLiteral("_building"), why) : nullptr;
        ok = conn != nullptr;
        if (ok) {
            try {
                build(conn);
            } catch (const std::exception &e) {
                *why = QString::fromUtf8(e.what());
                ok = false;
            }
            // PostgreSQL refuses to rename a database that has open sessions, so the build
            // connection must close before the rename below.
            PQfinish(conn);
        }
        // Renamed only when complete, so a failed build is never copied.
        ok = ok && exec(admin, "ALTER DATABASE " + building + " RENAME TO " + templ, why);
        if (!ok)
            exec(admin, "DROP DATABASE IF EXISTS " + building, why);
    }
    // The copy runs on the session that took the lock. FILE_COPY copies the template's files
    // directly instead of writing each block through the write-ahead log.
    ok = ok && exec(admin, "DROP DATABASE IF EXISTS " + target + " WITH (FORCE)", why)
         && exec(admin, "CREATE DATABASE " + target + " TEMPLATE " + templ + " STRATEGY FILE_COPY", why);
    // Ending the session releases the advisory lock and lets the next waiting process go on.
    PQfinish(admin);
    return ok;
}

// The order matters: the folder changes owner before initdb runs in it, the password exists before
// the superuser is made, and template1 is filled before any test database is copied from it. A
// failure can leave files in the folder; shared() removes its own.
bool PgCluster::startIn(const QString &dir, QString *why)
{
    if (!QFileInfo(binDir() + QStringLiteral("/initdb")).isExecutable()) {
        *why = QStringLiteral("PostgreSQL 15 server programs not found in %1 (scripts/deps.sh installs postgresql-15 and "
                              "postgresql-15-orafce)").arg(binDir());
        return false;
    }
    if (!QDir().mkpath(dir) || !giveToServerUser(dir, why))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Four 32-bit random numbers in hex give up to 32 digits; leading zeros are not padded, so the
    // length varies.
    QString password;
    for (int i = 0; i < 4; ++i)
        password += QString::number(QRandomGenerator::system()->generate(), 16);
    // initdb reads the superuser's password from a file the server user can read; it is gone
    // once the cluster exists. The tests read it from "password" (private to the folder).
    const QString pwFile = dir + QStringLiteral("/initdb-password");
    {
        // The inner block closes the file, and so flushes it, before initdb reads it.
        QFile f(pwFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(password.toLatin1() + '\n') < 0) {
            *why = QStringLiteral("cannot write %1").arg(pwFile);
            return false;
        }
    }
    QFile::setPermissions(pwFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!giveToServerUser(pwFile, why))
        return false;
    const bool initialised = runServerProgram(QStringLiteral("initdb"),
                                              {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-U"), user(),
                                               QStringLiteral("--pwfile=") + pwFile, QStringLiteral("--auth-local=scram-sha-256"),
                                               QStringLiteral("--auth-host=reject"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                               QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                                              why);
    // Comes before the result is checked, so the file also goes when initdb fails.
    QFile::remove(pwFile);
    if (!initialised)
        return false;
    {
        QFile f(dir + QStringLiteral("/password"));
        if (!f.open(QIODevice::WriteOnly) || f.write(password.toLatin1()) < 0) {
            *why = QStringLiteral("cannot write the cluster's password file");
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // No TCP port; the socket in the folder; durability traded for speed (a test cluster).
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c synchronous_commit=off "
                                           "-c full_page_writes=off -c max_connections=60 -c shared_buffers=64MB")
                                .arg(dir);
    const QString log = dir + QStringLiteral("/server.log");
    QFile(log).open(QIODevice::WriteOnly);
    giveToServerUser(log, why);
    // With -w, pg_ctl returns only once the server is ready or the 60 s are over, so the
    // connection below does not race the start.
    if (!runServerProgram(QStringLiteral("pg_ctl"),
                          {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-l"), log, QStringLiteral("-w"),
                           QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
                          why)) {
        *why += QStringLiteral("\nserver log: ") + tail(log);
        return false;
    }
    // Every database created from now on starts with orafce and the layer's functions (creating
    // the extension costs seconds; copying a template costs nothing).
    PGconn *conn = nullptr;
    try {
        conn = fl::db::pg::connect(QStringLiteral("postgresql:///template1?host=%1").arg(dir), user(), password);
    } catch (const std::exception &e) {
        *why = QString::fromUtf8(e.what());
        return false;
    }
    PGresult *r = PQexec(conn, fl::db::pg::oracleSupportSql().toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        *why = QStringLiteral("orafce and the layer's functions: ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // Must be closed before any database is created: PostgreSQL will not copy template1 while
    // another session is connected to it.
    PQfinish(conn);
    return ok;
}

// No pid file means nothing to stop and counts as success, so this can be called on a folder that
// never held a cluster. Fast mode disconnects clients instead of waiting for them, and -w returns
// after shutdown, so the caller can then delete the folder.
bool PgCluster::stopIn(const QString &dir, QString *why)
{
    if (!QFileInfo::exists(dir + QStringLiteral("/data/postmaster.pid")))
        return true;
    return runServerProgram(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("fast"),
                             QStringLiteral("-w"), QStringLiteral("stop")},
                            why);
}
