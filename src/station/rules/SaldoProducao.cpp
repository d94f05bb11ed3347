/*
 * Works out the production balance of one product in one order: the query does all the arithmetic,
 * and consultaSaldoProducao binds the two keys, opens it and copies the resulting row into a
 * SaldoProducao. The inner select yields a row per order item with planned quantity, box count and
 * box weight; the outer one groups those rows by order, contract and customer and sums them.
 */
#include "station/rules/SaldoProducao.h"

#include "platform/db/Query.h"

namespace fl::station {

// A lot counts as produced when its PRODUCAO is 1 and it matches the item on order, item and
// product. An item fills either CAIXAS or PESO and leaves the other at 0: a 'U' item with 40
// planned and 25 such lots gives 25 produced and 15 remaining. FALTA_PRODUZIR turns negative when
// more was produced than planned.
QString sqlSaldoProducao()
{
    // Per item: boxes counted when measured in units ('U'), box weights summed when measured by
    // weight ('P'); an order with items of both kinds adds the two.
    return QStringLiteral(
        "SELECT /*PRG# 4902*/ x.ID_TABELA_PCP, x.CONTRATO, x.CLIENTE,\n"
        "       SUM(x.QUANTIDADE_PRODUZIR) QUANTIDADE_PRODUZIR,\n"
        "       SUM(x.CAIXAS) + SUM(x.PESO) QUANTIDADE_PRODUZIDA,\n"
        "       SUM(x.QUANTIDADE_PRODUZIR) - (SUM(x.CAIXAS) + SUM(x.PESO)) FALTA_PRODUZIR\n"
        "  FROM (SELECT t.ID_TABELA_PCP,\n"
        "               CASE WHEN c.ID_CONTRATO IS NULL THEN NULL ELSE c.ID_CONTRATO || ' - ' || c.DESCRICAO END CONTRATO,\n"
        "               CASE WHEN cl.CODIGO_CLIENTE IS NULL THEN NULL ELSE cl.CODIGO_CLIENTE || ' - ' || cl.RAZAO_SOCIAL END CLIENTE,\n"
        "               NVL(i.QUANTIDADE_PRODUZIR, 0) QUANTIDADE_PRODUZIR,\n"
        "               CASE WHEN i.TIPO_UNIDADE_MEDIDA = 'U' THEN\n"
        "                 (SELECT COUNT(1) FROM TARVO_PCP.LOTE_ENTRADA le\n"
        "                   WHERE le.PRODUCAO = 1 AND le.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
        "                     AND le.ID_TABELA_PCP = i.ID_TABELA_PCP AND le.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP)\n"
        "               ELSE 0 END CAIXAS,\n"
        "               CASE WHEN i.TIPO_UNIDADE_MEDIDA = 'P' THEN\n"
        "                 (SELECT NVL(SUM(le.PESO), 0) FROM TARVO_PCP.LOTE_ENTRADA le\n"
        "                   WHERE le.PRODUCAO = 1 AND le.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
        "                     AND le.ID_TABELA_PCP = i.ID_TABELA_PCP AND le.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP)\n"
        "               ELSE 0 END PESO\n"
        "          FROM TARVO_PCP.ITEM_TABELA_PCP i\n"
        "          JOIN TARVO_PCP.TABELA_PCP t ON t.ID_TABELA_PCP = i.ID_TABELA_PCP\n"
        "          LEFT JOIN TARVO_PCP.CONTRATO c ON c.ID_CONTRATO = t.ID_CONTRATO\n"
        "          LEFT JOIN TARVO_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = c.CODIGO_CLIENTE\n"
        "         WHERE i.ID_TABELA_PCP = :id_tabela_pcp AND i.SEQUENCIAL_PRODUTO = :sequencial_produto) x\n"
        " GROUP BY x.ID_TABELA_PCP, x.CONTRATO, x.CLIENTE");
}

SaldoProducao consultaSaldoProducao(const QVariant &idTabelaPcp, const QVariant &sequencialProduto)
{
    SaldoProducao s;
    fl::db::Query q;
    q.setSql(sqlSaldoProducao());
    q.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
    q.param(QStringLiteral("sequencial_produto")).setValue(sequencialProduto);
    q.open();
    // Because of the GROUP BY, an order without this product gives no row at all instead of a row
    // of nulls; encontrado then stays false and the quantities stay 0.
    if (q.eof())
        return s;
    s.encontrado = true;
    s.ID_TABELA_PCP = q.field(QStringLiteral("ID_TABELA_PCP")).value();
    // CONTRATO is null in the row when the order has no contract, and CLIENTE when no customer is
    // joined.
    s.CONTRATO = q.field(QStringLiteral("CONTRATO")).asString();
    s.CLIENTE = q.field(QStringLiteral("CLIENTE")).asString();
    s.QUANTIDADE_PRODUZIR = q.field(QStringLiteral("QUANTIDADE_PRODUZIR")).asFloat();
    s.QUANTIDADE_PRODUZIDA = q.field(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat();
    s.FALTA_PRODUZIR = q.field(QStringLiteral("FALTA_PRODUZIR")).asFloat();
    return s;
}

} // namespace fl::station
