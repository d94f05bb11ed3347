/*
 * Holds one Oracle query that works out how many pieces remain for an item and product, and
 * returns it as text for the caller to bind and run. The innermost level collects the raw sums S,
 * C1, C2, G and E1 to E4, the next turns them into piece counts, and the outermost subtracts the
 * three outgoing counts from the incoming one. With 100 in, 40 out for the product, 12.5 for the
 * group and 7 for composition, 40.5 remain. Nothing clamps the result, so it is negative when more
 * went out than came in.
 */
#include "labels/PecasRestantes.h"

namespace fl::labels {

namespace {

// Every subquery is tied to the item's row (I, P, T, LP) or to the parameters directly, so one
// row of the item and product carries all the counts.
constexpr const char *kSql = R"(SELECT /*PRG #8214*/ R.QUANTIDADE_PC_SAIDA_PRODUTO, R.QUANTIDADE_PC_COMPOSICAO,
       R.QUANTIDADE_PC_SAIDA_GRUPO, R.QUANTIDADE_PC_ENTRADA_CONV,
       ROUND(R.QUANTIDADE_PC_ENTRADA_CONV
             - (R.QUANTIDADE_PC_SAIDA_PRODUTO + R.QUANTIDADE_PC_SAIDA_GRUPO + R.QUANTIDADE_PC_COMPOSICAO), 2) QUANTIDADE_PC_RESTANTE
  FROM (SELECT ROUND(B.S / B.FATOR + 0.49999) QUANTIDADE_PC_SAIDA_PRODUTO,
               ROUND((B.C1 + B.C2) / B.FATOR + 0.49999) QUANTIDADE_PC_COMPOSICAO,
               ROUND(B.G, 2) QUANTIDADE_PC_SAIDA_GRUPO,
               B.E1 + B.E2 + B.E3 + B.E4 QUANTIDADE_PC_ENTRADA_CONV
          FROM (SELECT CASE WHEN NVL(I.FATOR_RASTREABILIDADE_DESOSSA, 0) = 0 THEN 1 ELSE I.FATOR_RASTREABILIDADE_DESOSSA END FATOR,
                       (SELECT NVL(SUM(L.QUANTIDADE), 0)
                          FROM TARVO_PCP.LOTE_ENTRADA L
                         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) S,
                       (SELECT NVL(MAX(X.SOMA), 0)
                          FROM (SELECT SUM(L.QUANTIDADE) SOMA
                                  FROM TARVO_PCP.ITEM_TABELA_PCP I2
                                  JOIN TARVO_PCP.LOTE_ENTRADA L ON L.ID_TABELA_PCP = I2.ID_TABELA_PCP
                                  JOIN TARVO_VEN.PRODUTO BP ON BP.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                                  JOIN TARVO_PCP.FAMILIA_COMPOSICAO_PRODUTO F
                                    ON F.SEQUENCIAL_PRODUTO = I2.SEQUENCIAL_PRODUTO AND F.ID_GRUPO = BP.ID_GRUPO
                                 WHERE I2.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp
                                 GROUP BY L.SEQUENCIAL_PRODUTO) X) C1,
                       (SELECT NVL(SUM(L.QUANTIDADE), 0)
                          FROM TARVO_PCP.LOTE_ENTRADA L
                          JOIN TARVO_PCP.FAMILIA_COMPOSICAO_PRODUTO F ON F.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND F.ID_GRUPO = P.ID_GRUPO) C2,
                       (SELECT NVL(SUM(CASE WHEN NVL(BI.FATOR_RASTREABILIDADE_DESOSSA, 1) = 0 THEN L.QUANTIDADE
                                            ELSE L.QUANTIDADE / NVL(BI.FATOR_RASTREABILIDADE_DESOSSA, 1) END), 0)
                          FROM TARVO_PCP.LOTE_ENTRADA L
                          JOIN TARVO_VEN.PRODUTO BP ON BP.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                          LEFT JOIN TARVO_PCP.ITEM_TABELA_PCP BI ON BI.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP
                         WHERE L.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND BP.ID_GRUPO = P.ID_GRUPO
                           AND BP.CODIGO_PRODUTO <> P.CODIGO_PRODUTO) G,
                       (SELECT COUNT(*)
                          FROM TARVO_PEC.PESAGEM_DESOSSA PD
                          JOIN TARVO_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
                          JOIN TARVO_PCP.GRUPO_MATERIA_PRIMA GM ON GM.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO
                         WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND GM.ID_GRUPO = P.ID_GRUPO
                           AND LP.TIPO_PROCESSO = 'D') E1,
                       (SELECT COUNT(*)
                          FROM TARVO_PEC.PESAGEM_DESOSSA PD
                          JOIN TARVO_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO
                         WHERE OP.ID_TABELA_PCP = I.ID_TABELA_PCP
                           AND LP.TIPO_PROCESSO = 'D'
                           AND NOT EXISTS (SELECT 1 FROM TARVO_PCP.GRUPO_MATERIA_PRIMA GM
                                            WHERE GM.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO
                                              AND GM.ID_GRUPO = P.ID_GRUPO)) E2,
                       (SELECT COUNT(*)
                          FROM TARVO_PEC.CARCACA_PESAGEM CP
                          JOIN TARVO_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE
                          JOIN TARVO_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
                          JOIN TARVO_PEC.REGISTRO_ABATE RA
                            ON RA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE AND RA.SEQUENCIA_CARCACA = CP.SEQUENCIA_CARCACA
                          JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
                          JOIN TARVO_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
                         WHERE OC.DATA_ABATE = T.DATA_PROGRAMACAO
                           AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA
                           AND LP.TIPO_PROCESSO = 'M'
                           AND ((DA.MODELO_RASTREABILIDADE = 'N' AND RA.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))
                                OR (DA.MODELO_RASTREABILIDADE IN ('S', 'B') AND RA.RESULTADO_CLASSIFICACAO = 'EX'))) E3,
                       (SELECT COUNT(*)
                          FROM TARVO_PEC.CARCACA_PESAGEM CP
                          JOIN TARVO_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE
                          JOIN TARVO_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
                          JOIN TARVO_PEC.REGISTRO_ABATE RA
                            ON RA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE AND RA.SEQUENCIA_CARCACA = CP.SEQUENCIA_CARCACA
                          JOIN TARVO_PEC.DESTINO_ABATE DA ON DA.MERCADO_INTERNO = 1 AND DA.TIPO_DESTINO = 'D'
                         WHERE I.ID_ORDEM_VENDA IS NULL
                           AND OC.DATA_ABATE = T.DATA_PROGRAMACAO
                           AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA
                           AND LP.TIPO_PROCESSO = 'M') E4
                  FROM TARVO_PCP.ITEM_TABELA_PCP I
                  JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND P.CODIGO_PRODUTO = :codigo_produto
                  JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
                  LEFT JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO
                 WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp) B) R)";

} // namespace

// The product and composition counts are divided by the item's factor, where null or zero counts
// as 1, and rounded up to whole pieces by adding 0.49999 before ROUND: 5 units at factor 2 give
// 2.99999 and so 3, while 4 units give 2.49999 and so 2. C1 and C2 are added before the division,
// so they are rounded once. G differs: each lot of another product in the group is divided by the
// factor of its own item, or left undivided when that is null or zero, and the sum keeps two
// decimals.
QString sqlPecasRestantes()
{
    // The caller binds :id_item_tabela_pcp, which occurs twice, and :codigo_produto; if the item
    // is not of that product code, no row comes back. TIPO_PROCESSO picks the incoming count. With
    // 'D', E1 counts PESAGEM_DESOSSA rows whose product is in the group's raw materials and E2 the
    // others. With 'M', CARCACA_PESAGEM rows of the programmed date and company count, in E3 when
    // the item has a sales order and in E4 when it has none. Counts that do not apply are zero, so
    // the four can be added, and an item without a production line has none.
    return QString::fromUtf8(kSql);
}

} // namespace fl::labels
