#pragma once

// The plant on both backends: the SQLite stand-in and a PostgreSQL server built by hostdb::pg,
// each reached through the library's database layer ("Data_Base"). Case tables written as
// TEST_P on this fixture (or one derived from it) run on both, so the two keep the same
// refusals and texts.

#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

struct sqlite3;
typedef struct pg_conn PGconn;

enum class PlantBackend { Sqlite, Postgres };

class PlantBackends : public ::testing::TestWithParam<PlantBackend> {
protected:
    // A fresh plant with a product line, product 1 (3 boxes make a full pallet), chamber 1,
    // pallets 1 (open), 2 (closed) and 3 (mixed), and boxes 101..107: free; cancelled; shipped;
    // reversed; on pallet 3; free; free.
    void SetUp() override;
    void TearDown() override;

    bool postgres() const { return GetParam() == PlantBackend::Postgres; }

    // Runs the library's SQL with its parameters bound in order; the error text, empty on success.
    static QString run(const QString &sql, const QVariantList &values = {});
    // Runs statements that must succeed (set-up rows); fails the test otherwise.
    static void exec(std::initializer_list<const char *> statements);
    // The first column of the first row as text ("<none>" without a row).
    static QString value(const QString &sql, const QVariantList &values = {});
    // "situation count weight" of a pallet.
    static QString pallet(int id);

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
};

std::string plantBackendName(const ::testing::TestParamInfo<PlantBackend> &info);

// Runs every TEST_P of `fixture` on both backends.
#define INSTANTIATE_ON_BOTH_BACKENDS(fixture)                                                                     \
    INSTANTIATE_TEST_SUITE_P(, fixture, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName)
