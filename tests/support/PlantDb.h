#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

struct sqlite3;

// A fresh in-memory plant database (schema and host packages from hostdb) with the library's
// database "Data_Base" attached to it, as a host would hand it over.
class PlantDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Where the plant lives: in memory unless a test needs a file (label jobs open connections
    // of their own to it).
    virtual QString plantPath() const { return QStringLiteral(":memory:"); }

    // Raw SQLite SQL on the host connection (set-up and checks).
    void exec(const QString &sql);
    // First column of the first row of a raw SQLite query; invalid QVariant for no row / NULL.
    QVariant scalar(const QString &sql);
    // The same, as text, read on a connection of its own to the plant file: what another
    // process (a label job, another workstation) sees committed. Empty for an in-memory plant.
    QString scalarNoArquivo(const QString &sql) const;

    sqlite3 *m_host = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
};
