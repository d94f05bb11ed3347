#pragma once

// A fresh plant database in memory with the host packages, and small helpers to run SQL on it
// the way the library's database layer does ("SELECT "pkg.proc"(?, ...)" with bound values).

#include "hostdb/HostDb.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>
#include <sqlite3.h>

class PlantDb {
public:
    explicit PlantDb(const QString &path = QStringLiteral(":memory:"));
    ~PlantDb();
    PlantDb(const PlantDb &) = delete;
    PlantDb &operator=(const PlantDb &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs statements; fails the test on an error.
    void exec(const QString &sql);
    // First column of the first row (invalid QVariant when no row or NULL).
    QVariant scalar(const QString &sql, const QVariantList &args = {});
    // Runs one statement with bound values; returns the error text, empty on success.
    QString tryExec(const QString &sql, const QVariantList &args = {});
    // Calls a package procedure or function: SELECT "name"(args). Returns the error text, or
    // empty on success (the value goes to *result when given).
    QString call(const char *name, const QVariantList &args, QVariant *result = nullptr);

    // Company 1 with its parameters, a product line, products 1001 (full pallet = 3 boxes) and
    // 1002, customer 10, chamber 1 (addresses: single 11, collective 12 with 2 positions,
    // free 13, blocked 14) and chamber 2 (address 21), reversal reason 1, movement type 1.
    void seedBasics();
    // Inserts a box and returns its id.
    qint64 addBox(const QString &numero, qint64 sequencialProduto = 1, double peso = 10.0,
                  const QVariant &pallet = QVariant());
    // Inserts an open pallet of origin 'E' for the product and returns its id.
    qint64 addPallet(qint64 id, const QVariant &sequencialProduto = 1, const QString &situacao = QStringLiteral("I"));

private:
    sqlite3 *m_db = nullptr;
};
