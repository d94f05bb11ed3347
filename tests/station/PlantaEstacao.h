#pragma once

#include "support/PlantDb.h"

#include <QDateTime>

// A small plant for the station's orders, lots and product identification. The server clock is
// fixed at 15/03/2024 10:00 (day 45366); company 1 starts its production day at 06:00.
//
// Products (code, GTIN-13): 1001 PICANHA 7891000001004, 1002 ALCATRA 7891000002001,
// 1003 COXAO (material blocked) 7891000003008, 1004 MAMINHA (no EAN), 3001 QUARTO (line 'T').
// Lines: 1 deboning ('D', the operator may choose the order, asks for pieces), 2 industrialised
// ('I', one order offered).
// Orders of line 1: 100 programmed today (priority 2, labels slaughter lots), 101 programmed three
// days ago (priority 1), 102 generic, 103 inactive, 104 programmed yesterday (priority 3).
// Line 2: 200 today (priority 2) and 201 today (priority 1), both for 1001.
// Items: 1000 (100, 1001, lot 1), 1001 (101, 1001, lot 2), 1002 (100, 1002), 1010 (101, 1002,
// concluded), 1020 (102, 1002, lot 2), 1030 (103, 1002), 1040 (104, 1001), 2000 (200, 1001),
// 2010 (201, 1001).
// Production lots (number = id): 1 "LOTE DESOSSA" and 2 "LOTE ESPECIAL" (TARVO), 3 "LOTE RESTRITO"
// (only user OPERX1), 5 "LOTE REPROCESSO" (operation RP), 9 "LOTE SEM DESCRICAO".
// Slaughter lots (id = sequence): 1 and 2 in order 100's raw material, 3 not.
// Employees: TARVO may change lots, SEMDIREITO may not, COMSENHA must give a password,
// LIBERADOR may release.
class PlantaEstacaoTest : public PlantDbTest {
protected:
    void SetUp() override;

    static QDateTime agora() { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }
    static constexpr int kHoje = 45366;
};
