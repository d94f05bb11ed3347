#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <string>

struct sqlite3;
typedef struct pg_conn PGconn;

// Where a plant test's database lives.
enum class PlantBackend { Sqlite, Postgres };

// Test names of a table of cases run on both backends ("Sqlite", "Postgres").
std::string plantBackendName(const ::testing::TestParamInfo<PlantBackend> &info);

// A fresh plant database (schema and host packages from hostdb) with the library's database
// "Data_Base" attached to it, as a host would hand it over: an in-memory SQLite plant, or, for a
// fixture whose backend() is Postgres, a plant database on the suite's PostgreSQL cluster (its
// test program is declared with floorline_test(PG)).
class PlantDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Where the plant lives: in memory unless a test needs a file (label jobs open connections
    // of their own to it).
    virtual QString plantPath() const { return QStringLiteral(":memory:"); }

    // The backend of this test; a fixture run on both overrides it with its parameter.
    virtual PlantBackend backend() const { return PlantBackend::Sqlite; }

    // Set-up and checks in the stand-in's words: tables under their stored names
    // ("TARVO_PCP.PALLET" in double quotes), statements separated by ';'. On SQLite they run as
    // they are on the host connection; on PostgreSQL the names become the server's schemas and
    // each statement runs through the library's layer on the same connection.
    void exec(const QString &sql);
    // A date of the stand-in (days since 1899-12-30, fractions the time of day) as a literal in
    // set-up text for exec(): the number on SQLite, a timestamp on PostgreSQL.
    QString data(double dias) const;
    // First column of the first row; invalid QVariant for no row / NULL. A date comes back as
    // the stand-in stores it: days since 1899-12-30.
    QVariant scalar(const QString &sql);
    // The same, as text, read on a connection of its own to the plant file: what another
    // process (a label job, another workstation) sees committed. Empty for an in-memory plant.
    QString scalarNoArquivo(const QString &sql) const;

    sqlite3 *m_host = nullptr;
    PGconn *m_pg = nullptr;
    std::unique_ptr<fl::db::Database> m_db;

private:
    QString m_pgName;
};
