#pragma once

// The database connection of one label job. A job never runs a statement on the screens'
// connection: it opens a connection of its own to the same plant database (the same file, WAL
// and a busy timeout; or the same PostgreSQL database as the same login, with the settings libpq
// used for the screens' connection, whether the host handed it over or the library opened it),
// with the screen session's user, current company and formats, and while it lives every query
// of its thread that names the job's database (or "Data_Base") is sent to that connection.

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace fl::labels {

// What a job copies from the screen's session when it is created (on the screen's thread).
struct JobSession {
    QString databaseName; // the name the job's queries use
    QString file;         // the plant database file (SQLite)
    fl::db::Database::ServerSettings server; // the plant server's connection settings (PostgreSQL; secret)
    QString user;         // the session's database user (SQLite: set on the job's connection;
                          // PostgreSQL: the login of `server` is that user)
    QVariant empresa;     // the session's current company
};

// Reads the session of the named database. Runs on the thread that owns that database.
// Throws DbError when the database is unknown.
JobSession jobSessionOf(const QString &databaseName);

// The connection is taken from the idle connections of earlier jobs on the same file when there
// is one (warm page cache, statements already translated), else opened; it goes back there when
// the job ends (rolled back first), at most four kept.
class JobDatabase {
public:
    // Takes or opens the connection on the calling thread (the job's), sets the session's user
    // and company, and routes the session's database name to it on this thread. Throws DbError
    // when the file or the server cannot be opened.
    explicit JobDatabase(const JobSession &session);
    ~JobDatabase();
    JobDatabase(const JobDatabase &) = delete;
    JobDatabase &operator=(const JobDatabase &) = delete;

    fl::db::Database &database() { return *m_db; }
    const QString &routedName() const { return m_routedName; }

private:
    std::unique_ptr<fl::db::Database> m_db;
    QString m_routedName;
    QString m_key;
    std::unique_ptr<fl::db::ThreadDatabaseRoute> m_route;
};

// Closes the idle connections (LibExit, once no job runs any more).
void closeIdleJobDatabases();

} // namespace fl::labels
