/*
 * Finds the production orders a line may work on for a product, picks the one to show and builds
 * the SQL behind the order combo and the balance grid. OrdensEstacao::localiza drives the search:
 * it tries the orders of the production day, falls back to those by priority, and hands the
 * candidates' numbers to the offers query through key 9 of TARVO.CLAUSULA_IN. That key is shared
 * state, so it has to be filled before abreOrdemProducao runs. The object also remembers the last
 * product and item, which decides whether the offers are loaded again. The remaining functions
 * work out the production date, the pallet panel and a product from its EAN.
 */
#include "station/rules/OrdemProducao.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"

using fl::db::Query;

namespace fl::station {

namespace {

// The orders that may be produced: active order of the line, shown in the shift, and, when the
// company controls production, started and running.
const char *const kRegrasOrdem = R"(
   AND NVL(TARVO_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(T.ID_TABELA_PCP, :ID_LINHA_PRODUCAO, 'I'), 1) = 1
   AND (NVL((SELECT MAX(PR.UTILIZA_CONTROLE_PRODUCAO) FROM TARVO_PCP.PARAMETROS PR
              WHERE PR.CODIGO_EMPRESA = :CODIGO_EMPRESA), 0) = 0
        OR (TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada'
            AND TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('A', 'S'))))";

// Puts kRegrasOrdem where the SQL has the REGRAS marker. The fragment starts with AND, so the
// marker must follow a complete WHERE condition, and it brings the binds :ID_LINHA_PRODUCAO and
// :CODIGO_EMPRESA, which whoever opens the query has to set.
QString comRegras(const char *sql)
{
    return QString::fromUtf8(sql).replace(QStringLiteral("/*REGRAS*/"), QString::fromUtf8(kRegrasOrdem));
}

// A parameter the SQL does not declare is skipped silently. The grid needs this because its query
// may arrive with its own text, which need not have all the binds of sqlSaldoProducao.
void setIfDeclared(Query &q, const QString &name, const QVariant &v)
{
    if (fl::db::Param *p = q.findParam(name))
        p->setValue(v);
}

} // namespace

// An unknown line is not an error: the three arguments are kept and company, process type and
// permission stay at the defaults of ContextoLinha.
ContextoLinha contextoDaLinha(qint64 idLinha, qint64 idProcesso, const QString &nomeTerminal)
{
    ContextoLinha c;
    c.idLinha = idLinha;
    c.idProcesso = idProcesso;
    c.nomeTerminal = nomeTerminal;
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ CODIGO_EMPRESA, TIPO_PROCESSO, PERMITE_SELECIONAR_OP\n"
                            "  FROM TARVO_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO"));
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setInteger(idLinha);
    q.open();
    if (!q.isEmpty()) {
        c.empresa = q.field(QStringLiteral("CODIGO_EMPRESA")).asInteger();
        c.tipoProcesso = q.field(QStringLiteral("TIPO_PROCESSO")).asString();
        // Just the value 1 lets the operator choose the order; abreOrdemProducao cuts the offers
        // to one order otherwise.
        c.permiteSelecionarOp = q.field(QStringLiteral("PERMITE_SELECIONAR_OP")).asInteger() == 1;
    }
    return c;
}

// Before the day's start hour, production still belongs to the previous date. With a start of
// "05:00", 03:20 on the 10th gives the 9th, while 05:00 exactly gives the 10th. The hours are
// compared as text, so the start must be a zero-padded 24-hour "HH:mm". An empty start means the
// plain calendar date.
QDate dataProducaoDia(const QString &horaInicioDia, const QDateTime &servidor)
{
    const QString hora = servidor.toString(QStringLiteral("HH:mm"));
    if (!horaInicioDia.trimmed().isEmpty() && hora < horaInicioDia.trimmed())
        return servidor.date().addDays(-1);
    return servidor.date();
}

// Uses the server's clock rather than the station's, so stations with different clocks agree on
// the date. A company without a start hour gets the calendar date.
QDate dataProducaoAtual(qint64 empresa)
{
    const QVariant hora = BuscaValor(QStringLiteral("TARVO_PCP.PARAMETROS"), QStringLiteral("HORA_INICIO_DIA"),
                                     QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
    return dataProducaoDia(hora.toString(), DataHoraServidor());
}

// The join with G doubles the rows: an order of the production day appears in group 1 and again in
// group 2, and the sort puts group 1 on top, where tomaLinha reads. The date condition drops
// orders without a programmed date, so GENERICA is 0 in this result. Product '0' stands for any
// product.
QString sqlOrdemProducaoDefault()
{
    // Group 1: orders programmed for the production day; group 2: any running order of the line
    // programmed up to today.
    static const QString sql = comRegras(R"(SELECT /*PRG# 4902*/ T.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP,
       CASE WHEN T.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END GENERICA, T.ID_LINHA_PRODUCAO, I.DATA_ETIQUETA,
       T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, G.ORDEM
  FROM TARVO_PCP.TABELA_PCP T, TARVO_PCP.ITEM_TABELA_PCP I, TARVO_VEN.PRODUTO P,
       (SELECT 1 ORDEM FROM DUAL UNION ALL SELECT 2 ORDEM FROM DUAL) G
 WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
   AND (P.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = '0')
   AND I.SITUACAO NOT IN ('C', 'P') AND I.SITUACAO = 'A' AND T.SITUACAO = 'A'
   AND T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (:ID_PROCESSO = 0 OR NVL(I.ID_PROCESSO, 0) = :ID_PROCESSO)
   AND TRUNC(T.DATA_PROGRAMACAO) <= TRUNC(SYSDATE)
   AND (G.ORDEM = 2 OR TRUNC(T.DATA_PROGRAMACAO) = :DATA)/*REGRAS*/
 ORDER BY G.ORDEM, T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, T.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP)");
    return sql;
}

// Has no date condition, unlike the default query, so orders without a programmed date (GENERICA
// 1) and orders programmed for later days can be found here. The order's priority sorts first,
// then the item's, then the label date, with today in place of an empty one.
QString sqlPrioridadeOp()
{
    static const QString sql = comRegras(R"(SELECT /*PRG# 4902*/ T.ID_TABELA_PCP, T.PRIORIDADE,
       NVL(I.DATA_ETIQUETA, TRUNC(SYSDATE)) DATA_ORDEM, I.ID_ITEM_TABELA_PCP,
       CASE WHEN T.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END GENERICA, I.DATA_ETIQUETA, T.DESCRICAO
  FROM TARVO_PCP.TABELA_PCP T, TARVO_PCP.ITEM_TABELA_PCP I, TARVO_VEN.PRODUTO P
 WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND I.SITUACAO = 'A' AND T.SITUACAO = 'A'
   AND T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (:ID_PROCESSO = 0 OR NVL(I.ID_PROCESSO, 0) = :ID_PROCESSO)/*REGRAS*/
 ORDER BY T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, NVL(I.DATA_ETIQUETA, TRUNC(SYSDATE)), T.ID_TABELA_PCP)");
    return sql;
}

// The candidates come from key 9 of CLAUSULA_IN; with no numbers there the result is empty. The
// nested MINs choose the item: lowest priority first, then lowest id. Items 10 (priority 2), 11
// (priority 1) and 12 (priority 1) give item 11. An empty priority counts as 0 and so wins over 1.
// The LEFT JOINs keep orders that have no material, sales order or slaughter destination.
QString sqlOrdemProducao()
{
    // One row per order: its first item of the product that is not concluded.
    static const QString sql = QStringLiteral(R"(SELECT /*PRG# 4902*/ T.ID_TABELA_PCP,
       T.ID_TABELA_PCP || ' - ' || T.DESCRICAO DESCRICAO, T.OPERACAO, I.ID_ITEM_TABELA_PCP, I.SITUACAO,
       P.CODIGO_PRODUTO, I.PRIORIDADE_PRODUCAO, M.CODIGO_ALMOXARIFADO, I.IMPRIME_ETIQUETA_PALLET,
       I.ID_LAYOUT_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET,
       CASE WHEN I.UNIDADE_PRODUZIDA_PALLET = 'C' THEN 'Cx' ELSE 'Kg' END UNIDADE_PRODUZIDA_PALLET,
       NVL(I.ENDERECAR_AUTOMATICAMENTE, 0) ENDERECAR_AUTOMATICAMENTE, I.ID_ENDERECO_ALMOXARIFADO, I.PALLET_DISTINTO,
       NVL(D.EXIGE_ETIQUETA_INTERNA, 0) EXIGE_ETIQUETA_INTERNA
  FROM TARVO_PCP.TABELA_PCP T
  JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP
  JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
  LEFT JOIN TARVO_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
 WHERE T.ID_TABELA_PCP IN (SELECT C.NUMERO FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 9)
   AND TRUNC(NVL(T.DATA_PROGRAMACAO, SYSDATE)) <= TRUNC(SYSDATE)
   AND NVL(TARVO_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(T.ID_TABELA_PCP, :ID_LINHA_PRODUCAO, 'I'), 1) = 1
   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND I.SITUACAO <> 'C'
   AND I.ID_ITEM_TABELA_PCP = (SELECT MIN(I2.ID_ITEM_TABELA_PCP) FROM TARVO_PCP.ITEM_TABELA_PCP I2
                                WHERE I2.ID_TABELA_PCP = T.ID_TABELA_PCP AND I2.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                                  AND I2.SITUACAO <> 'C'
                                  AND NVL(I2.PRIORIDADE_PRODUCAO, 0) =
                                      (SELECT MIN(NVL(I3.PRIORIDADE_PRODUCAO, 0)) FROM TARVO_PCP.ITEM_TABELA_PCP I3
                                        WHERE I3.ID_TABELA_PCP = T.ID_TABELA_PCP
                                          AND I3.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I3.SITUACAO <> 'C'))
 ORDER BY T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, T.ID_TABELA_PCP)");
    return sql;
}

// Weight to produce is the quantity itself for unit 'P', otherwise quantity times gross weight:
// 100 units of 12.5 kg make 1250 kg, and 500 kg produced is 40%. A zero target is divided as 1 to
// avoid a division error, and an item in situation 'C' shows 100 whatever was weighed. The marked
// ORDER BY sections each end in a comma, so the closing X.CODIGO_PRODUTO must stay: it completes
// the list with or without an active section.
QString sqlSaldoProducao()
{
    static const QString sql = QStringLiteral(R"(SELECT /*PRG# 4902*/ X.*,
       CASE WHEN X.SITUACAO_ITEM = 'C' THEN 100
            ELSE ROUND(100 * X.PESO_PRODUZIDO / CASE WHEN X.PESO_PRODUZIR = 0 THEN 1 ELSE X.PESO_PRODUZIR END, 2)
       END PERCENTUAL_PRODUZIDO,
       TRIM(TO_CHAR(X.PESO_PRODUZIDO, 'FM999G990D0')) || ' / ' || TRIM(TO_CHAR(X.PESO_PRODUZIR, 'FM999G990D0')) || ' KG'
         DESCRICAO_PERCENTUAL
  FROM (SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE_PRODUZIR,
               NVL((SELECT ROUND(SUM(L.PESO), 3) FROM TARVO_PCP.LOTE_ENTRADA L
                     WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND L.CANCELADO = 0), 0) PESO_PRODUZIDO,
               NVL((SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L
                     WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND L.CANCELADO = 0), 0) CAIXAS,
               CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE_PRODUZIR
                    ELSE ROUND(I.QUANTIDADE_PRODUZIR * NVL(P.PESO_BRUTO, 0)) END PESO_PRODUZIR,
               CASE WHEN NVL(P.PESO_BRUTO, 0) = 0 THEN 0
                    WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE_PRODUZIR
                    ELSE ROUND(I.QUANTIDADE_PRODUZIR / P.PESO_BRUTO) END PECAS_PRODUZIR,
               T.ID_TABELA_PCP, I.SITUACAO SITUACAO_ITEM
          FROM TARVO_PCP.TABELA_PCP T, TARVO_PCP.ITEM_TABELA_PCP I, TARVO_VEN.PRODUTO P
         WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
           AND T.ID_TABELA_PCP = :ID_TABELA_PCP AND T.SITUACAO = 'A'
           AND (:ID_PROCESSO = 0 OR NVL(I.ID_PROCESSO, 0) = :ID_PROCESSO)
           AND TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada'
           AND TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('A', 'S')
           AND (:FILTRO_MINHA_ESTACAO = 0 OR EXISTS (
                 SELECT 1 FROM TARVO_PCP.LINHA_PROC_TERMINAL_PRODUTO LT, TARVO_PCP.LINHA_PRODUCAO_PROC_TERMINAL PT,
                               TARVO_PCP.PARAMETRO_BALANCA B
                  WHERE PT.ID_LINHA_PRODUCAO_PROC_TERM = LT.ID_LINHA_PRODUCAO_PROC_TERM
                    AND B.ID_PARAMETRO_BALANCA = PT.ID_PARAMETRO_BALANCA AND PT.TIPO = 'S'
                    AND B.ESTACAO = :NOME_COMPUTADOR AND LT.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO))) X
 ORDER BY
/*DESCRICAO(R) X.DESCRICAO, DESCRICAO(R)*/
/*CODIGO_PRODUTO(R) X.CODIGO_PRODUTO, CODIGO_PRODUTO(R)*/
/*MAIS_PRODUZIDO(R) X.PESO_PRODUZIDO DESC, MAIS_PRODUZIDO(R)*/
 X.CODIGO_PRODUTO)");
    return sql;
}

// An empty product becomes '0', which the SQL reads as any product. The query is closed before the
// binds change, so the reopening runs with the new values.
void abreOrdemProducaoDefault(Query &q, const ContextoLinha &c, const QString &codigoProduto, const QDate &data)
{
    // The text is replaced just when the query holds another one; repeated searches only bind
    // again.
    if (q.sql() != sqlOrdemProducaoDefault())
        q.setSql(sqlOrdemProducaoDefault());
    q.close();
    const QString produto = codigoProduto.trimmed();
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(produto.isEmpty() ? QStringLiteral("0") : produto);
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setInteger(c.idLinha);
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(c.empresa);
    q.param(QStringLiteral("ID_PROCESSO")).setInteger(c.idProcesso);
    // The SQL compares this bind with a truncated date, so a time of day in it would make group 1
    // match nothing.
    q.param(QStringLiteral("DATA")).setDateTime(data.startOfDay());
    q.open();
}

// The '0' wildcard does not exist in this SQL, so an empty product finds no order here, although
// the default query would accept it.
void abrePrioridadeOp(Query &q, const ContextoLinha &c, const QString &codigoProduto)
{
    if (q.sql() != sqlPrioridadeOp())
        q.setSql(sqlPrioridadeOp());
    q.close();
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setInteger(c.idLinha);
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(c.empresa);
    q.param(QStringLiteral("ID_PROCESSO")).setInteger(c.idProcesso);
    q.open();
}

// Key 9 must already hold the candidate orders. The query is left on its first row, which localiza
// relies on when it reads the item right after the call.
void abreOrdemProducao(Query &q, const ContextoLinha &c, const QString &codigoProduto)
{
    if (q.sql() != sqlOrdemProducao())
        q.setSql(sqlOrdemProducao());
    q.close();
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setInteger(c.idLinha);
    q.open();
    // A line that does not let the operator choose offers only the first order by priority.
    if (!c.permiteSelecionarOp && q.recordCount() > 1) {
        // The first order's number has to be read before the query closes. Key 9 is then rewritten
        // with that number alone: candidates 501, 502 and 503 in priority order leave just 501,
        // and the reopened query offers one order. The key stays narrowed after the return.
        const qint64 primeira = q.field(QStringLiteral("ID_TABELA_PCP")).asInteger();
        LimpaClausulaIn(9);
        InsereClausulaIn(9, static_cast<double>(primeira));
        q.close();
        q.open();
    }
    q.first();
}

// Reloads the grid in the requested order and puts the cursor back on the product it was on. When
// no row comes back the query is left closed, so callers have to test active() before reading
// fields.
void atualizarGridProdutosProcessos(Query &Q_SaldoProducao, const QString &vNomeTerminal,
                                    TOrdemProdutosProcesso ordenacao, int filtraMinhaEstacao, qint64 idProcessoProducao,
                                    qint64 idTabelaPcp)
{
    static const QStringList secoes = {QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                       QStringLiteral("MAIS_PRODUZIDO")};
    // The product must be remembered before the close, since the row is gone afterwards. A closed
    // or finished query leaves it empty, and the grid then starts at the first row.
    QString produtoAtual;
    if (Q_SaldoProducao.active() && !Q_SaldoProducao.eof())
        produtoAtual = Q_SaldoProducao.field(QStringLiteral("CODIGO_PRODUTO")).asString();
    Q_SaldoProducao.close();
    if (Q_SaldoProducao.sqlLines().isEmpty())
        Q_SaldoProducao.setSql(sqlSaldoProducao());
    // All sections go off before one goes on. Otherwise the sort of an earlier call would stay
    // active and could come before the new one.
    AtivaTrechosSQL(Q_SaldoProducao, secoes, false);
    // The enum value is the index into secoes, so both must keep the same order. A value outside
    // the list activates no section and leaves the sort by product code.
    const int i = static_cast<int>(ordenacao);
    if (i >= 0 && i < secoes.size())
        AtivaTrechosSQL(Q_SaldoProducao, {secoes.at(i)}, true);
    setIfDeclared(Q_SaldoProducao, QStringLiteral("ID_TABELA_PCP"), idTabelaPcp);
    setIfDeclared(Q_SaldoProducao, QStringLiteral("ID_PROCESSO"), idProcessoProducao);
    setIfDeclared(Q_SaldoProducao, QStringLiteral("FILTRO_MINHA_ESTACAO"), filtraMinhaEstacao == 1 ? 1 : 0);
    setIfDeclared(Q_SaldoProducao, QStringLiteral("NOME_COMPUTADOR"), vNomeTerminal);
    Q_SaldoProducao.open();
    if (Q_SaldoProducao.isEmpty()) {
        Q_SaldoProducao.close();
        return;
    }
    // The new sort or filter may have moved the product or removed it, so it is searched by code;
    // if it is gone, the cursor falls to the first row.
    if (!produtoAtual.isEmpty()) {
        for (Q_SaldoProducao.first(); !Q_SaldoProducao.eof(); Q_SaldoProducao.next())
            if (Q_SaldoProducao.field(QStringLiteral("CODIGO_PRODUTO")).asString() == produtoAtual)
                return;
    }
    Q_SaldoProducao.first();
}

// Uses the same terminal tables and the same TIPO 'S' as the station filter of sqlSaldoProducao,
// so it tells whether that filter could match any product. COUNT(*) returns a row even when
// nothing matches, which is why there is no test for an empty result.
bool estacaoTemProdutos(const QString &nomeTerminal)
{
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ COUNT(*) N FROM TARVO_PCP.LINHA_PROC_TERMINAL_PRODUTO LT,
       TARVO_PCP.LINHA_PRODUCAO_PROC_TERMINAL PT, TARVO_PCP.PARAMETRO_BALANCA P
 WHERE PT.ID_LINHA_PRODUCAO_PROC_TERM = LT.ID_LINHA_PRODUCAO_PROC_TERM
   AND P.ID_PARAMETRO_BALANCA = PT.ID_PARAMETRO_BALANCA AND PT.TIPO = 'S' AND P.ESTACAO = :ESTACAO)"));
    q.param(QStringLiteral("ESTACAO")).setText(nomeTerminal);
    q.open();
    return q.field(QStringLiteral("N")).asInteger() > 0;
}

// Copies the rows into a list by walking the query itself, which moves the cursor that other code
// reads. A closed query gives an empty list.
QList<OrdemOferecida> ordensOferecidas(Query &q)
{
    QList<OrdemOferecida> out;
    if (!q.active())
        return out;
    // Taken before the scan, which ends past the last row. The steps after the loop treat it as
    // the number of rows beyond the first: 2 means two steps from the first row.
    const int atual = q.recNo();
    for (q.first(); !q.eof(); q.next()) {
        OrdemOferecida o;
        o.idTabelaPcp = q.field(QStringLiteral("ID_TABELA_PCP")).asInteger();
        o.idItemTabelaPcp = q.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
        o.descricao = q.field(QStringLiteral("DESCRICAO")).asString();
        o.situacaoItem = q.field(QStringLiteral("SITUACAO")).asString();
        o.imprimeEtiquetaPallet = static_cast<int>(q.field(QStringLiteral("IMPRIME_ETIQUETA_PALLET")).asInteger());
        // Kept as a variant so that painelPalletDaOrdem can tell an empty layout from a number.
        o.idLayoutEtiquetaPallet = q.field(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).value();
        o.exigeEtiquetaInterna = static_cast<int>(q.field(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asInteger());
        out << o;
    }
    q.first();
    for (int i = 0; i < atual && !q.eof(); ++i)
        q.next();
    return out;
}

// The three queries have the same type, so swapped arguments would still compile. The order is:
// orders of the day, orders by priority, offers for the combo.
OrdensEstacao::OrdensEstacao(Query &def, Query &prio, Query &ordem) : m_default(def), m_prioridade(prio), m_ordem(ordem)
{
}

// The query must have a row. The values go both to the object, where id_item_tabela_pcp_new feeds
// the reload test of localiza, and to the result for the caller.
void OrdensEstacao::tomaLinha(Query &q, Resultado &r)
{
    q.first();
    generica = q.field(QStringLiteral("GENERICA")).asInteger() == 1;
    vIdTabelaPcP = q.field(QStringLiteral("ID_TABELA_PCP")).asInteger();
    data_etiqueta_informada_op = !q.field(QStringLiteral("DATA_ETIQUETA")).isNull();
    id_item_tabela_pcp_new = q.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
    r.generica = generica;
    r.vIdTabelaPcP = vIdTabelaPcP;
    r.data_etiqueta_informada_op = data_etiqueta_informada_op;
}

// Searches with codigoProduto but reloads the offers for codigo_produto_new, which is not set
// here, so the caller has to keep the two in step. ordemAtual is the order the combo showed
// before, used when the one found is not offered.
OrdensEstacao::Resultado OrdensEstacao::localiza(const ContextoLinha &c, const QString &codigoProduto,
                                                 qint64 ordemAtual, bool permiteDataAbate)
{
    Resultado r;
    vIdTabelaPcP = -1;
    const QString produto = codigoProduto.trimmed();
    abreOrdemProducaoDefault(m_default, c, produto, dataProducaoAtual(c.empresa));
    Query *candidatas = &m_default;
    // For process type "I" the orders of the day are passed over even when there are some, and the
    // choice goes by priority. candidatas follows the query used, because its rows later become
    // the offers.
    if (!m_default.isEmpty() && c.tipoProcesso != QLatin1String("I")) {
        tomaLinha(m_default, r);
    } else {
        abrePrioridadeOp(m_prioridade, c, produto);
        candidatas = &m_prioridade;
        if (!m_prioridade.isEmpty()) {
            tomaLinha(m_prioridade, r);
        } else {
            // No order was found in either query. id_item_tabela_pcp_new is not touched, so it
            // still holds the item of an earlier search when the reload test compares it.
            vIdTabelaPcP = 0;
            r.proximaOrdem = true;
        }
    }

    // The offers are loaded again just when the product or the item changed, so repeated searches
    // for the same pair keep the open list.
    if ((codigo_produto_new != codigo_produto_old || id_item_tabela_pcp_new != id_item_tabela_pcp_old) &&
        !codigo_produto_new.isEmpty()) {
        // The pair is remembered before the offers replace id_item_tabela_pcp_new. If the search
        // gave item 12 and the first offer is item 11, old stays 12 and new becomes 11; the next
        // search sets new to 12 again, finds it equal and does not reload.
        codigo_produto_old = codigo_produto_new;
        id_item_tabela_pcp_old = id_item_tabela_pcp_new;
        // The key is emptied first, or the orders of the previous product would be candidates too.
        // An order of the day is inserted twice, once for each group, which does not change the
        // result of an IN.
        LimpaClausulaIn(9);
        if (candidatas->active())
            for (candidatas->first(); !candidatas->eof(); candidatas->next())
                InsereClausulaIn(9, static_cast<double>(candidatas->field(QStringLiteral("ID_TABELA_PCP")).asInteger()));
        abreOrdemProducao(m_ordem, c, codigo_produto_new);
        r.recarregouOfertas = true;
        if (!m_ordem.isEmpty())
            id_item_tabela_pcp_new = m_ordem.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
    }

    // The combo shows the order found, else the order it showed before, else its first order.
    const QList<OrdemOferecida> ofertas = ordensOferecidas(m_ordem);
    auto oferecida = [&](qint64 id) {
        for (const OrdemOferecida &o : ofertas)
            if (o.idTabelaPcp == id)
                return true;
        return false;
    };
    // The order found can be missing from the offers, for example when it is programmed for a
    // later day or when the list was cut to one order. vIdTabelaPcP keeps the order found even
    // then: with 501 found but not offered and 480 shown before and still offered, vIdTabelaPcP is
    // 501 and ordemMostrada is 480.
    if (vIdTabelaPcP > 0 && oferecida(vIdTabelaPcP))
        r.ordemMostrada = vIdTabelaPcP;
    else if (ordemAtual > 0 && oferecida(ordemAtual))
        r.ordemMostrada = ordemAtual;
    else if (!ofertas.isEmpty())
        r.ordemMostrada = ofertas.first().idTabelaPcp;
    r.comboHabilitado = c.permiteSelecionarOp;
    // Leaves the offers query on the shown order, so fields read from it afterwards belong to that
    // order and not to the first one.
    if (r.ordemMostrada > 0) {
        for (m_ordem.first(); !m_ordem.eof(); m_ordem.next())
            if (m_ordem.field(QStringLiteral("ID_TABELA_PCP")).asInteger() == r.ordemMostrada)
                break;
    }

    if (r.ordemMostrada > 0) {
        Query q;
        // The item comes through a LEFT JOIN, so an order without an item of this product still
        // returns its situation, with the slaughter date filled by SYSDATE.
        q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ T.SITUACAO, T.OPERACAO, NVL(I.DATA_ABATE, SYSDATE) DATA_ABATE,
       I.IMPRIMIR_DATA_ABATE_REPROCESSO
  FROM TARVO_PCP.TABELA_PCP T
  LEFT JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP AND I.SEQUENCIAL_PRODUTO =
       (SELECT P.SEQUENCIAL_PRODUTO FROM TARVO_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)
 WHERE T.ID_TABELA_PCP = :ID_TABELA_PCP)"));
        q.param(QStringLiteral("CODIGO_PRODUTO")).setText(produto);
        q.param(QStringLiteral("ID_TABELA_PCP")).setInteger(r.ordemMostrada);
        q.open();
        if (!q.isEmpty()) {
            if (q.field(QStringLiteral("SITUACAO")).asString() == QLatin1String("I")) {
                r.ordemInativa = true;
                r.painelDataAbate = -1;
                QString texto;
                for (const OrdemOferecida &o : ofertas)
                    if (o.idTabelaPcp == r.ordemMostrada)
                        texto = o.descricao;
                r.mensagem = mensagemOrdemInativa(texto);
            } else {
                const auto imprimir = q.field(QStringLiteral("IMPRIMIR_DATA_ABATE_REPROCESSO"));
                // Flag 1 with permission gives 1 and the date; an empty or 0 flag gives -1. Flag 1
                // without permission enters neither branch and keeps the initial value of the
                // result.
                if (imprimir.asInteger() == 1 && permiteDataAbate) {
                    r.painelDataAbate = 1;
                    r.dataAbate = q.field(QStringLiteral("DATA_ABATE")).asDateTime();
                } else if (imprimir.isNull() || imprimir.asInteger() == 0) {
                    r.painelDataAbate = -1;
                }
            }
        }
    }

    // This message cannot overwrite the one for an inactive order: that one needs a shown order,
    // which comes from m_ordem, and here m_ordem is empty.
    if (m_default.isEmpty() && m_ordem.isEmpty() && (!m_prioridade.active() || m_prioridade.isEmpty())) {
        r.semOrdem = true;
        r.mensagem = mensagemSemOrdemParaProduto(produto);
    }
    if (vIdTabelaPcP < 0)
        vIdTabelaPcP = 0;
    return r;
}

// Reads the rows already loaded, without a new search, so it reflects the last localiza or
// trocaLinha.
QList<OrdemOferecida> OrdensEstacao::ofertas()
{
    return ordensOferecidas(m_ordem);
}

// Emptying key 9 before reopening keeps the orders of the previous line out of the list, because
// the offers query takes its orders from that key. The remembered product and item are left as
// they were.
void OrdensEstacao::trocaLinha(const ContextoLinha &c)
{
    LimpaClausulaIn(9);
    abreOrdemProducao(m_ordem, c, codigo_produto_new);
    if (!m_ordem.isEmpty())
        id_item_tabela_pcp_new = m_ordem.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
}

QString mensagemSemOrdemParaProduto(const QString &produto)
{
    return QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + produto + QStringLiteral("!");
}

// localiza passes the description from the combo, which already starts with the order's number, as
// in "501 - " and the text.
QString mensagemOrdemInativa(const QString &ordem)
{
    return QStringLiteral("A Ordem de Produção escolhida como padrão (") + ordem + QStringLiteral(") está Inativa! ");
}

QString mensagemProdutoEncerrado()
{
    return QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!");
}

QString mensagemSemLayoutPallet()
{
    return QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo "
                          "encontra-se Inativo!");
}

// Returns 0 when the pallet label is not wanted, 1 when a layout is available and -1 when it is
// wanted without one, the case mensagemSemLayoutPallet describes. The first offer decides, even if
// the combo shows another. A layout on the item is accepted without a query; the company's layout
// is looked up just when the item has none.
int painelPalletDaOrdem(const QList<OrdemOferecida> &ofertas, qint64 empresa)
{
    if (ofertas.isEmpty() || ofertas.first().imprimeEtiquetaPallet != 1)
        return 0;
    if (!ofertas.first().idLayoutEtiquetaPallet.isNull())
        return 1;
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ P.LAYOUT_PALLET_HOMOGENEO, L.ATIVO ATIVO_HOMOGENEO
  FROM TARVO_PCP.PARAMETROS P LEFT JOIN TARVO_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = P.LAYOUT_PALLET_HOMOGENEO
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    q.open();
    // The LEFT JOIN returns a row even when the company names no layout, so a row alone proves
    // nothing: the layout must be filled and its ATIVO must be 1.
    const bool ativo = !q.isEmpty() && !q.field(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).isNull() &&
                       q.field(QStringLiteral("ATIVO_HOMOGENEO")).asInteger() == 1;
    return ativo ? 1 : -1;
}

// The EAN is tried first, so a text that is both an EAN and a product code gives the EAN's
// product. Without a match the trimmed text comes back as the product code, unchecked, and the
// caller has to cope with a code that does not exist.
QString produtoDoTextoOuEan(const QString &texto)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO FROM TARVO_VEN.PRODUTO P, TARVO_VEN.PRODUTO_EAN E\n"
                            " WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND E.CODIGO_EAN = :CODIGO_EAN"));
    q.param(QStringLiteral("CODIGO_EAN")).setText(texto.trimmed());
    q.open();
    return q.isEmpty() ? texto.trimmed() : q.field(QStringLiteral("CODIGO_PRODUTO")).asString();
}

} // namespace fl::station
