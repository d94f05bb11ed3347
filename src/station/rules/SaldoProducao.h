#pragma once

// The production balance of the station's current product in its current order: planned,
// produced (boxes counted for items measured in units, box weights summed for items measured by
// weight) and remaining.

#include <QString>
#include <QVariant>

namespace fl::station {

struct SaldoProducao {
    bool encontrado = false;
    QVariant ID_TABELA_PCP;
    QString CONTRATO;  // contract id + " - " + description
    QString CLIENTE;   // customer code + " - " + razao_social
    double QUANTIDADE_PRODUZIR = 0;
    double QUANTIDADE_PRODUZIDA = 0;
    double FALTA_PRODUZIR = 0;
};

// The SQL of Q_SaldoProducao (parameters id_tabela_pcp, sequencial_produto).
QString sqlSaldoProducao();

// Opens Q_SaldoProducao once. Throws on a database error.
SaldoProducao consultaSaldoProducao(const QVariant &idTabelaPcp, const QVariant &sequencialProduto);

} // namespace fl::station
