#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>

struct sqlite3;

// A real plant database (the hostdb stand-in, in memory) with the library's "Data_Base"
// attached to it, for the configuration loader and the port detection.
class PlantDb {
public:
    PlantDb();
    ~PlantDb();
    PlantDb(const PlantDb &) = delete;
    PlantDb &operator=(const PlantDb &) = delete;

    // Runs one statement of Oracle SQL through the library's layer.
    void exec(const QString &oracleSql);
    // The first column of the first row of an Oracle SQL query, as text ("<null>" for NULL).
    QString scalar(const QString &oracleSql);

    sqlite3 *handle() const { return m_handle; }
    fl::db::Database &database() { return *m_db; }

private:
    sqlite3 *m_handle = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
};
