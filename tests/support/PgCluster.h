#pragma once

#include <QString>
#include <QStringList>
#include <functional>

typedef struct pg_conn PGconn;

// A private PostgreSQL 15 cluster for tests: initdb in a temporary folder (as the unprivileged
// user "nobody" when the tests run as root), a Unix socket in that folder and no TCP port,
// password authentication (scram) for a generated password, orafce installed.
//
// The suite shares one cluster: the CTest fixture "pg_cluster" starts it in the build tree
// before the first test that needs it and stops it after the last (floorline_test_pgcluster).
// A test program run by hand without that fixture starts a cluster of its own on first use and
// stops it when the program ends.
//
// A cluster that cannot start makes the tests that need it fail with the reason (missing
// server programs, initdb or server log text): they are never skipped.
class PgCluster {
public:
    // The cluster of this test run, started on first use.
    static PgCluster &shared();

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    QString socketDir() const { return m_dir; }
    static QString user() { return QStringLiteral("floorline"); }
    QString password() const { return m_password; }
    // "postgresql:///<database>?host=<socket folder>" (no credentials in it).
    QString uri(const QString &database) const;

    // Drops and creates an empty database with orafce and the layer's support functions.
    // Returns false with the reason in *why.
    bool createDatabase(const QString &name, QString *why);
    // The same, as a copy of database `templateName`, which `build` fills once per cluster (the
    // first test process that needs it builds it; the others wait and copy).
    bool createDatabaseFrom(const QString &name, const QString &templateName,
                            const std::function<void(PGconn *)> &build, QString *why);
    // Drops a database (closing its sessions); true when it is gone.
    bool dropDatabase(const QString &name, QString *why);
    // A database name of this test process ("<base>_<pid>"): test programs run in parallel never
    // share one.
    static QString processDatabase(const QString &base);
    // A new connection to `database` with the cluster's credentials (nullptr and *why on failure).
    PGconn *connect(const QString &database, QString *why) const;

    // The fixture program's side: start a cluster in `dir` (kept until stop) / stop it.
    static bool startIn(const QString &dir, QString *why);
    static bool stopIn(const QString &dir, QString *why);

    ~PgCluster();

private:
    PgCluster() = default;
    bool adopt(const QString &dir);
    bool onDatabase(const char *before, const QString &name, const char *after, QString *why);
    QString m_dir;
    QString m_password;
    QString m_error;
    bool m_own = false;
};

// Fails the current test (with the reason) when the shared cluster is not running.
#define ASSERT_PG_CLUSTER() ASSERT_TRUE(PgCluster::shared().ok()) << PgCluster::shared().error().toStdString()
