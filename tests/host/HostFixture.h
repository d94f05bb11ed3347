/*
 * Gives the host tests a SQLite connection that belongs to the test, not to the library. The
 * handle is passed to DBSync, while the helpers write and read session rows over the same
 * connection. It must stay open until the library is unloaded.
 */
#pragma once

#include "hostdb/HostDb.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

// A plant database file built by hostdb, opened as a host would, with helpers for the session
// rows the host writes before DBSync.
class HostDbFile {
public:
    HostDbFile()
    {
        path = dir.filePath(QStringLiteral("plant.db"));
        handle = hostdb::openPlantDatabase(path);
    }
    // Runs before the members are destroyed, so the file is closed when QTemporaryDir deletes the
    // folder.
    ~HostDbFile() { sqlite3_close(handle); }

    // An SQL error marks the test as failed but does not stop it.
    void exec(const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << (err ? err : "?") << " in " << sql.toStdString();
            sqlite3_free(err);
        }
    }

    void sessionRow(const QString &name, const QString &value, int order)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(handle, "INSERT INTO \"TARVO.TARVO_SESSION\" (NAME, C_VALUE, N_VALUE) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
        // Named so that the bytes outlive the bind calls, where SQLITE_TRANSIENT makes SQLite copy
        // them.
        const QByteArray n = name.toUtf8(), v = value.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, v.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, order);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }

    QStringList sessionNames()
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // Sorted, so comparisons do not depend on insertion order.
        sqlite3_prepare_v2(handle, "SELECT NAME FROM \"TARVO.TARVO_SESSION\" ORDER BY NAME", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    QTemporaryDir dir;
    QString path;
    sqlite3 *handle = nullptr;
};
