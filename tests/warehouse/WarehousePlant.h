#pragma once

#include "pallet/PalletPlant.h"

// The small pallet test plant with storage: company 1's warehouse 1 (and warehouse 9 of
// company 2), chambers, addresses of every kind and boxes with a history.
//
// Chambers (ID_CAMARA / CODIGO_CAMARA): 7/101 "CAMARA 01" and 8/102 "CAMARA 02" of company 1,
// 9/109 "CAMARA INATIVA" (inactive), 10/110 "CAMARA OUTRA EMPRESA" (company 2 only).
// Addresses (ID = BUSCA) in chamber 7: 501 single, 502 single, 510 collective of 3 positions,
// 511 collective of 3 for one product only, 520 free, 530 single blocked ("PISO QUEBRADO"),
// 540 single for one product only. In chamber 8: 601 single, 620 free, 621 free for one
// product only.
class WarehousePlantTest : public PalletPlantTest {
protected:
    void SetUp() override;

    // A complete pallet of product `produto` (null: mixed) with `caixas` boxes numbered from
    // id * 100 + 1, at an address (0 = none).
    void palletCompleto(qint64 id, const QVariant &produto, int caixas = 2, qint64 endereco = 0);
    // A row of a box's storage history, dated with a day number of the stand-in bound as a date.
    void enderecamentoCaixa(qint64 idCaixa, qint64 camara, qint64 endereco, double dias);
    QVariant enderecoDoPallet(qint64 idPallet);
    qint64 palletsNoEndereco(qint64 endereco);
};
