#pragma once

// A plant in a file (label jobs open their own connections to it) with a production output
// line: company 1, line 1, order 100 of origin 'P' with item 1000 (product 1001, layout 10),
// employees with and without rights, reversal and second-copy reasons, and helpers that record
// boxes as the label job would at two workstations.

#include "labels_jobs/JobPlant.h"

#include <QDateTime>

class CopiaPlantTest : public JobPlantTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A box of item 1000 made at `terminal`, `segundosAtras` before the server's now.
    qint64 caixa(const QString &numero, const QString &terminal, int segundosAtras = 0, const QVariant &idPallet = {});
    QDateTime agora() const { return m_agora; }

    QDateTime m_agora;
};
