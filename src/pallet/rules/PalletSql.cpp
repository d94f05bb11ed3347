/*
 * Keeps the SQL and PL/SQL texts for listing, mounting, closing and filling pallets, plus the
 * lookups offered by search windows. Callers pass a text to a query object, bind its parameters by
 * name and read the columns by alias, so renaming a parameter or an alias breaks calling code
 * without any compile error. The blocks that insert and close a pallet commit by themselves, while
 * the block that attaches a box holds no commit and leaves that to the caller's transaction. The
 * texts contain accented UTF-8 aliases, so they must be decoded as UTF-8.
 */
#include "pallet/rules/PalletSql.h"

namespace pallet_sql {

// RESTANTE is computed in the outer select because a select list cannot reuse its own aliases.
// With a minimum of 48 and 30 boxes in stock it gives 18, with 50 boxes it gives -2, and a pallet
// tied to a client gets 0. Only boxes that are not shipped, not cancelled and not linked to an
// order item are counted. Pallets of origin 'E' are listed while still incomplete, those of origin
// 'P' or 'R' only once they have left situation 'I'. A null :ID_PALLET_MONTANDO flags no row,
// which leaves plain descending id order.
const char *const Q_Pallet = R"(SELECT /*PRG# 6312*/ X.*,
       CASE WHEN X.CODIGO_CLIENTE IS NULL THEN X.QUANTIDADE_MINIMA - X.QUANTIDADE_CAIXAS ELSE 0 END RESTANTE
  FROM (SELECT P.ID_PALLET,
               CASE WHEN P.TIPO = 'M' THEN 'Misto'
                    ELSE SUBSTR(LPAD(TRIM(PR.CODIGO_PRODUTO), 8, '0') || ' - ' || PR.DESCRICAO, 1, 100) END PRODUTO,
               CASE WHEN P.CODIGO_CLIENTE IS NOT NULL
                    THEN SUBSTR(LPAD(P.CODIGO_CLIENTE, 8, '0') || ' - ' || C.RAZAO_SOCIAL, 1, 100) END CLIENTE,
               (SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L
                 WHERE L.ID_PALLET = P.ID_PALLET AND L.EXPEDIDO = 0 AND L.CANCELADO = 0
                   AND L.ID_ITEM_PEDIDO_LOTE IS NULL) QUANTIDADE_CAIXAS,
               NVL(PR.QUANTIDADE_CAIXA_PALLET, 0) QUANTIDADE_MINIMA,
               P.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO, P.CODIGO_CLIENTE, P.ID_ORDEM_VENDA,
               P.DATA_ABERTURA, P.USUARIO_ABERTURA,
               DECODE(P.SITUACAO, 'I', 'IMCOMPLETO', 'E', 'ENCERRADO', 'C', 'COMPLETO') SITUACAO,
               CASE WHEN P.ID_ORDEM_VENDA IS NOT NULL
                    THEN LPAD(P.ID_ORDEM_VENDA, 8, '0') || ' - ' || OV.DESCRICAO END CONTRATOOV,
               P.PESO, P.ID_CAMARA, CA.DESCRICAO CAMARA, P.TIPO TIPO_PALLET, P.ID_DESTINO_ABATE,
               CASE WHEN P.ID_PALLET = :ID_PALLET_MONTANDO THEN 1 ELSE 0 END ID_PALLET_MONTANDO
          FROM TARVO_PCP.PALLET P
          LEFT JOIN TARVO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
          LEFT JOIN TARVO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
          LEFT JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = P.ID_ORDEM_VENDA
          LEFT JOIN TARVO_MAT.CAMARA CA ON CA.ID_CAMARA = P.ID_CAMARA
         WHERE (P.ORIGEM = 'E' OR (P.ORIGEM IN ('P', 'R') AND P.SITUACAO <> 'I'))
           AND P.SITUACAO <> 'E'
           AND P.ID_PALLET IN (SELECT NUMERO FROM TARVO.CLAUSULA_IN WHERE CHAVE = 0)) X
 ORDER BY X.ID_PALLET_MONTANDO DESC, X.ID_PALLET DESC)";

// Unlike Q_Pallet, the count takes in every box of the pallet, shipped or cancelled ones too, and
// SITUACAO stays the raw letter. Only type 'N' has quantities: other types give 0 and 0, hence
// RESTANTE 0. A product without a full-pallet quantity counts as 0, so 12 boxes give -12 when the
// pallet has no client. CODIGO_PRODUTO is trimmed because adicionaCaixaManual compares it as text
// with the box's code, where trailing blanks would make equal codes differ.
const char *const Q_BuscaPallet = R"(SELECT /*PRG# 6312*/ X.*,
       CASE WHEN X.CODIGO_CLIENTE IS NULL THEN X.QUANTIDADE_MINIMA - X.QUANTIDADE_CAIXAS ELSE 0 END RESTANTE
  FROM (SELECT P.ID_PALLET,
               CASE WHEN P.TIPO = 'N'
                    THEN (SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET)
                    ELSE 0 END QUANTIDADE_CAIXAS,
               CASE WHEN P.TIPO = 'N' THEN NVL(PR.QUANTIDADE_CAIXA_PALLET, 0) ELSE 0 END QUANTIDADE_MINIMA,
               P.SEQUENCIAL_PRODUTO, TRIM(PR.CODIGO_PRODUTO) CODIGO_PRODUTO, P.CODIGO_CLIENTE,
               P.ID_ORDEM_VENDA, P.SITUACAO, P.ID_CAMARA, P.TIPO TIPO_PALLET
          FROM TARVO_PCP.PALLET P
          LEFT JOIN TARVO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
         WHERE P.ID_PALLET = :id_pallet) X)";

// The product code comes in two forms: '1234' gives '00001234' in CODIGO_PRODUTO, for display, and
// '1234' in COD_PRODUTO, for comparisons. The descending sort puts rows without an order item
// first because Oracle ranks nulls highest, so a caller that reads only the first row depends on
// this ORDER BY. CANCELADO is never null here, but EXPEDIDO and LIBERADO can be. The destination
// comes from the box's sales order, so a box without an order has none.
const char *const Q_LoteEntrada = R"(SELECT /*PRG# 6312*/ L.NUMERO_CAIXA, L.DATA_PRODUCAO,
       LPAD(TRIM(P.CODIGO_PRODUTO), 8, '0') CODIGO_PRODUTO, TRIM(P.CODIGO_PRODUTO) COD_PRODUTO,
       P.DESCRICAO, L.SEQUENCIAL_PRODUTO, L.ID_LOTE_ENTRADA, L.ID_PALLET, L.ID_ORDEM_VENDA,
       NVL(L.CANCELADO, 0) CANCELADO, L.LIBERADO, L.ID_ITEM_PEDIDO_LOTE, L.EXPEDIDO,
       OV.ID_DESTINO_ABATE, LI.ORIGEM
  FROM TARVO_PCP.LOTE_ENTRADA L
  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
  LEFT JOIN TARVO_VEN.LINHA LI ON LI.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
  LEFT JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = L.ID_ORDEM_VENDA
 WHERE L.NUMERO_CAIXA = :numero_caixa
 ORDER BY l.id_item_pedido_lote DESC)";

// The full quantity falls back from the product to the pallet's own minimum and then to 0, which
// covers pallets without a product. With no product quantity, a pallet minimum of 40 and 25 boxes,
// the row holds '0025', 40 and a RESTANTE of 15. PESO is null, not 0, for a pallet without boxes,
// since SUM over no rows is null.
const char *const Q_Totais = R"(SELECT /*PRG# 6312*/
       LPAD((SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET), 4, '0') QTDE_CAIXAS,
       (SELECT SUM(L.PESO) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET) PESO,
       NVL(PR.QUANTIDADE_CAIXA_PALLET, NVL(P.QUANTIDADE_MINIMA, 0)) QUANTIDADE_MINIMA,
       NVL(PR.QUANTIDADE_CAIXA_PALLET, NVL(P.QUANTIDADE_MINIMA, 0))
         - (SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET) RESTANTE
  FROM TARVO_PCP.PALLET P
  LEFT JOIN TARVO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
 WHERE P.ID_PALLET = :id_pallet)";

// A returned row means a conflict, not a pass. An empty pallet, or one whose boxes all share
// :origem, gives no row. A line with a null ORIGEM does not count as different, because a
// comparison with null is not true.
const char *const Q_ValidaOrigemLinha = R"(SELECT /*PRG# 6312*/ 1 VALIDA
  FROM DUAL
 WHERE EXISTS (SELECT 1
                 FROM TARVO_PCP.LOTE_ENTRADA L
                 JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                 JOIN TARVO_VEN.LINHA LI ON LI.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
                WHERE L.ID_PALLET = :id_pallet AND L.EXPEDIDO = 0 AND L.CANCELADO = 0
                  AND LI.ORIGEM <> :origem))";

// The relation has a direction: the bound code is the child, usually the box, and the rows are the
// parents whose pallets may take it. If 100 is the parent of 200, a 200 box fits a 100 pallet, but
// the reverse needs its own row in the table.
const char *const Q_Similar = R"(SELECT /*PRG# 6312*/ TRIM(PAI.CODIGO_PRODUTO) CODIGO_PRODUTO
  FROM TARVO_VEN.PRODUTO FILHO
  JOIN tarvo_ven.produto_similar_pallet S ON S.sequencial_produto_filho = FILHO.SEQUENCIAL_PRODUTO
  JOIN TARVO_VEN.PRODUTO PAI ON PAI.SEQUENCIAL_PRODUTO = S.sequencial_produto
 WHERE FILHO.CODIGO_PRODUTO = :codigo_produto)";

const char *const Q_Parametros = R"(SELECT /*PRG# 6312*/ MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET,
       UTILIZA_BLOQ_DESTINO_PALLET_OV, DESMONTAR_PALLET_COMP_PADRAO, DESMONTAR_PALLET_LER_ETQ_EXP,
       QUANTIDADE_SEGUNDA_VIA
  FROM TARVO_PCP.PARAMETROS
 WHERE CODIGO_EMPRESA = :codigo_empresa)";

// PESO_LIMITE is the average weight less the allowed variation: 1000 with 10 percent gives 900,
// and with a null percentage the default of 70 gives 300. The active flags are scalar subqueries,
// so an unset layout yields a null flag and the parameter row is still returned.
const char *const Q_Layout = R"(SELECT /*PRG# 6312*/ P.LAYOUT_PALLET_EAN LAYOUT_PALLET_MISTO, P.LAYOUT_PALLET_HOMOGENEO,
       P.LAYOUT_PALLET_PESO, P.PESO_MEDIO_PALLET,
       P.PESO_MEDIO_PALLET - P.PESO_MEDIO_PALLET * NVL(P.PERCENTUAL_VARIACAO_PESO, 70) / 100 PESO_LIMITE,
       (SELECT E.ATIVO FROM TARVO_VEN.LAYOUT_EXP E WHERE E.ID_LAYOUT_EXP = P.LAYOUT_PALLET_EAN) ATIVO_PALLET_MISTO,
       (SELECT E.ATIVO FROM TARVO_VEN.LAYOUT_EXP E WHERE E.ID_LAYOUT_EXP = P.LAYOUT_PALLET_HOMOGENEO) ATIVO_PALLET_HOMOGENEO,
       (SELECT E.ATIVO FROM TARVO_VEN.LAYOUT_EXP E WHERE E.ID_LAYOUT_EXP = P.LAYOUT_PALLET_PESO) ATIVO_PALLET_PESO
  FROM TARVO_PCP.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :codigo_empresa)";

const char *const Q_Arquivos = R"(SELECT /*PRG# 6312*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ATIVO
  FROM TARVO_VEN.LAYOUT_EXP
 WHERE ID_LAYOUT_EXP = :ID_LAYOUT)";

// A null :coluna_relacionada makes the OR true for every item of the layout, otherwise only the
// items of that column remain. Sorting by POSICAO returns the fields in the order they stand in
// the barcode.
const char *const Q_ParametoCodigoBarras = R"(SELECT /*PRG# 6312*/ P.CAMPO_CHAVE, I.COLUNA_RELACIONADA, I.POSICAO, I.QTD_DIGITOS
  FROM TARVO_PCP.PARAMETRO_CODIGO_BARRAS P
  JOIN TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I ON I.ID_PARAMETRO_CODIGO_BARRAS = P.ID_PARAMETRO_CODIGO_BARRAS
 WHERE P.CAMPO_CHAVE = :campo_chave
   AND (:coluna_relacionada IS NULL OR I.COLUNA_RELACIONADA = :coluna_relacionada)
 ORDER BY I.POSICAO)";

const char *const Q_ParametroLeitor = R"(SELECT /*PRG #7842*/ *
  FROM TARVO_PCP.PARAMETRO_BALANCA
 WHERE ESTACAO = :estacao AND CODIGO_EMPRESA = :codigo_empresa)";

const char *const ImprimeEmpresa = "select /*PRG# 6312*/ imprime_empresa from tarvo_pcp.parametro_numero_etiqueta \n"
                                   " where codigo_empresa = :codigo_empresa ";

const char *const PalletPorId = " select /*PRG# 6312*/ * from tarvo_pcp.pallet \n"
                                "  where id_pallet = :id_pallet ";

// The commit inside the block ends the session's whole transaction: earlier pending work is saved
// with it, and a later rollback cannot reopen the pallet.
const char *const FecharPallet = " begin /*PRG# 6312*/ \n"
                                 " tarvo_pcp.pkg_pallet.fechar_pallet(:id_pallet); \n"
                                 " commit; \n"
                                 " end; ";

// There is no commit in this text on purpose of its use: adicionaCaixaManual runs it inside
// emTransacao, which commits on success and rolls back on failure.
const char *const AdicionaCaixaPallet = "BEGIN \n"
                                        "   tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(:id_pallet, :id_camara, :id_lote_entrada); \n"
                                        "END;";

const char *const MontarParametros = R"(SELECT /*PRG# 7637*/ DESMONTAR_PALLET_COMP_PADRAO, DESMONTAR_PALLET_LER_ETQ_EXP
  FROM TARVO_PCP.PARAMETROS
 WHERE CODIGO_EMPRESA = :codigo_empresa)";

// The pallet row stores the product's sequence number, so the code has to be resolved with this
// before InserePallet can run.
const char *const ProdutoPorCodigo = "SELECT /*PRG# 7637*/ SEQUENCIAL_PRODUTO FROM TARVO_VEN.PRODUTO \n"
                                     " WHERE CODIGO_PRODUTO = :PRODUTO";

// New pallets start in situation 'I' with origin 'E', the one origin that Q_Pallet lists while
// incomplete. The opening time and user come from the database session, not from the workstation,
// while the id must be supplied by the caller. The commit also saves whatever else is pending in
// the session.
const char *const InserePallet = R"(BEGIN /*PRG# 7637*/
  INSERT INTO tarvo_pcp.pallet (id_pallet, sequencial_produto, data_abertura, usuario_abertura, situacao,
                                codigo_cliente, id_camara, id_ordem_venda, desmontar_automatico,
                                id_destino_abate, tipo, tara_pallet, tara_rack, tara_strech,
                                tara_cantoneira, origem, nome_terminal)
  VALUES (:id_pallet, :sequencial_produto, SYSDATE, TRIM(USER), 'I',
          :codigo_cliente, :id_camara, :id_ordem_venda, :desmontar_automatico,
          :id_destino_abate, :tipo, :tara_pallet, :tara_rack, :tara_strech,
          :tara_cantoneira, 'E', :nome_terminal);
  commit;
END;)";

const char *const PermiteMontarMisto = "SELECT /*PRG #7637*/ PERMITE_MONTAR_PALLET_MISTO\n"
                                       "  FROM TARVO_RH.FUNCIONARIO\n"
                                       " WHERE USERNAME = :USUARIO";

const char *const UsuarioAlteraDesmontagem =
    "SELECT 1 FROM TARVO_PCP.PARAMETROS_USUARIO_PALLET WHERE USUARIO = :USUARIO AND CODIGO_EMPRESA = :CODIGO_EMPRESA";

const char *const CamaraPorCodigo = "SELECT /*PRG# 7637*/ id_camara, descricao FROM tarvo_mat.camara "
                                    "WHERE codigo_camara = :codigo_camara ";

// The quoted aliases of the search texts keep their case and accents in Oracle and so can serve as
// column headings.
const char *const PesquisaProduto =
    "SELECT /*PRG# 7637*/ CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM TARVO_VEN.PRODUTO ORDER BY DESCRICAO";

const char *const PesquisaCliente = "SELECT /*PRG# 7637*/ CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Descrição\" "
                                    "FROM TARVO_FIN.CLIENTE  ORDER BY RAZAO_SOCIAL ";

const char *const PesquisaContrato =
    "SELECT /*PRG# 7637*/ ID_ORDEM_VENDA \"Código\", NUMERO_REFERENCIA_CLIENTE \"N° Ref Cliente.\", "
    "DESCRICAO \"Descrição\", NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref Frigorífico\", "
    "SHIPPING_MARKS \"Shipping Marks\" FROM Tarvo_Ven.Ordem_Venda ORDER BY DESCRICAO";

// A null ativo counts as active here, whereas PesquisaLayout, which tests ativo = 1 directly,
// drops such rows.
const char *const PesquisaDestinoAbate =
    "SELECT /*PRG# 7637*/ id_destino_abate \"Código\", descricao \"Descrição\" FROM tarvo_pec.destino_abate "
    "WHERE tipo_destino = 'D' AND NVL(ativo, 1) = 1 ORDER BY id_destino_abate";

// The first column is the chamber's code, not its id, so a chosen row still has to go through
// CamaraPorCodigo to get the id_camara a pallet stores.
const char *const PesquisaCamara =
    "SELECT /*PRG# 7637*/ C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\" ,c.numero_camara \"Número Câmara\"   "
    "FROM TARVO_MAT.CAMARA C ORDER BY C.DESCRICAO";

const char *const PesquisaLayout = "Select /*PRG #1626*/ ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\" "
                                   "From Tarvo_Ven.LAYOUT_EXP where ativo = 1 and destino = 'ET' ";

} // namespace pallet_sql
