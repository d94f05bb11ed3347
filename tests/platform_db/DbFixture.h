#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

struct sqlite3;

// Registers the test package on `db`: tarvo_pcp.pkg_teste.grava(x) records x in
// TARVO_PCP.REGISTRO(VALOR); tarvo_pcp.pkg_teste.recusa() refuses as a package does.
void registerTestPackage(sqlite3 *db);

// A real in-memory SQLite connection with a small plant-like schema, a few package functions
// and the library's database "Data_Base" attached to it.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs raw SQLite SQL on the host connection (set-up and checks).
    void raw(const char *sql);
    // Rows of an Oracle SQL text as "a|b;c|d" (NULL as <null>).
    QString rows(const QString &oracleSql);
    QString scalarRaw(const char *sql);

    sqlite3 *m_host = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
};
