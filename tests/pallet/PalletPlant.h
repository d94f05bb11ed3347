#pragma once

#include "support/PlantDb.h"

#include <QString>
#include <QVariant>

// A small plant for the pallet tests: company 1 with its parameters and barcode layouts
// (12 characters: box number 1-9 + plant code 10-12; 32 characters: product, weight, date,
// box number at 21), two product lines, products with full-pallet quantities, a child product
// similar to two parents, customers, contracts with slaughter destinations, a chamber and
// layouts. Pallets and boxes are added by each test.
class PalletPlantTest : public PlantDbTest {
protected:
    void SetUp() override;

    // Products (SEQUENCIAL_PRODUTO): 1 "1001" PICANHA (line D, 3 boxes a pallet), 2 "1002"
    // ALCATRA (line D, 3), 3 "2001" FIGADO (line M, 5), 4 "1003" PICANHA EXPORTACAO (line D,
    // child of 1 then of 2).
    // A pallet mounted at a pallet screen ("E"), open ("I") unless told otherwise.
    void pallet(qint64 id, const QString &tipo, const QVariant &sequencialProduto, const QString &situacao = QStringLiteral("I"),
                const QString &extra = QString());
    // A box: number of 9 digits + plant code "001" (the 12-character barcode).
    void caixa(qint64 id, const QVariant &sequencialProduto, const QVariant &idPallet = QVariant(), const QString &extra = QString());
    static QString numeroCaixa(qint64 id);
    // Sets a date column of a pallet to a day number of the stand-in (45000 = 15/03/2023,
    // fractions are the time of day), bound as a date so it is a date on either backend.
    void dataPallet(qint64 id, const QString &coluna, double dias);
    // Sets one column of the company's production parameters.
    void parametro(const QString &coluna, const QVariant &valor);
    QVariant palletDaCaixa(qint64 idCaixa);
    QVariant situacaoPallet(qint64 idPallet);
};

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
