/*
 * Reads recorded boxes and the rights and company parameters that govern their reversal, reprint
 * and second copies; it only selects, never writes. The box lookups append their own conditions to
 * one shared SELECT, and leCaixa turns the row they land on into a CaixaProducao. A lookup that
 * finds no row gives nullopt, false or a struct with its defaults, not an error. User names are
 * trimmed and upper-cased before they are compared.
 */
#include "station/rules/CaixaProducao.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"

namespace fl::station {

namespace {

using fl::db::Query;

// Ends before any WHERE, so callers can append joins, filters and an order. The LEFT JOINs keep a
// box that has no order, item, product or layout. LAYOUT_EXP is joined on the same COALESCE that
// yields ID_LAYOUT_EXP, so ATIVO belongs to the layout returned: with no item layout and material
// layout 7, both columns speak of 7. Change the two expressions together.
const QString kCaixaSql = QStringLiteral(
    "SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, L.ID_TABELA_PCP, L.ID_ITEM_TABELA_PCP, L.ID_PALLET,\n"
    "       L.ID_LINHA_PRODUCAO, L.NOME_TERMINAL, P.CODIGO_PRODUTO,\n"
    "       COALESCE(T.ORIGEM, PL.ORIGEM) ORIGEM,\n"
    "       NVL(L.SEGUNDA_VIA, 0) SEGUNDA_VIA, NVL(L.ESTORNO, 0) ESTORNO, NVL(L.EXPEDIDO, 0) EXPEDIDO,\n"
    "       NVL(L.BLOQUEADO, 0) BLOQUEADO, NVL(L.CANCELADO, 0) CANCELADO,\n"
    "       COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, I.ID_LAYOUT_EXP_SECUNDARIO,\n"
    "       COALESCE(L.ID_IDIOMA, I.ID_IDIOMA) ID_IDIOMA, LE.ATIVO,\n"
    "       CASE WHEN EXISTS (SELECT 1 FROM TARVO_PCP.PRODUCAO_AUTOMATICA PA\n"
    "                          WHERE PA.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA) THEN 1 ELSE 0 END POSSUI_PRE_ETIQUETA,\n"
    "       NVL(P.UTILIZA_PRE_PESAGEM, 0) UTILIZA_PRE_PESAGEM, NVL(P.IMPRIMIR_ETIQUETA_PRODUCAO, 0) IMPRIMIR_ETIQUETA_PRODUCAO,\n"
    "       NVL(LP.UTILIZA_ESTEIRA_AUTOMATIZADA, 0) UTILIZA_ESTEIRA_AUTOMATIZADA, L.DATA_ETIQUETA\n"
    "  FROM TARVO_PCP.LOTE_ENTRADA L\n"
    "  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
    "  LEFT JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
    "  LEFT JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP\n"
    "  LEFT JOIN TARVO_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE\n"
    "  LEFT JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
    "  LEFT JOIN TARVO_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP)\n");

} // namespace

// Copies the current row without moving the dataset or testing for its end, so the caller must be
// on a row of a query built from kCaixaSql.
CaixaProducao leCaixa(const Query &q)
{
    auto v = [&](const char *n) { return q.field(QLatin1String(n)).value(); };
    auto i = [&](const char *n) { return static_cast<int>(q.field(QLatin1String(n)).asInteger()); };
    CaixaProducao c;
    c.idLoteEntrada = q.field(QStringLiteral("ID_LOTE_ENTRADA")).asInteger();
    c.numeroCaixa = q.field(QStringLiteral("NUMERO_CAIXA")).asString();
    c.idTabelaPcp = v("ID_TABELA_PCP");
    c.idItemTabelaPcp = v("ID_ITEM_TABELA_PCP");
    c.idPallet = v("ID_PALLET");
    c.idLinhaProducao = v("ID_LINHA_PRODUCAO");
    c.nomeTerminal = q.field(QStringLiteral("NOME_TERMINAL")).asString();
    c.codigoProduto = q.field(QStringLiteral("CODIGO_PRODUTO")).asString();
    c.origem = q.field(QStringLiteral("ORIGEM")).asString();
    c.segundaVia = i("SEGUNDA_VIA");
    c.estorno = i("ESTORNO");
    c.expedido = i("EXPEDIDO");
    c.bloqueado = i("BLOQUEADO");
    c.cancelado = i("CANCELADO");
    c.idLayoutExp = v("ID_LAYOUT_EXP");
    c.idLayoutExpSecundario = v("ID_LAYOUT_EXP_SECUNDARIO");
    c.idIdioma = v("ID_IDIOMA");
    c.ativo = v("ATIVO");
    c.possuiPreEtiqueta = i("POSSUI_PRE_ETIQUETA") == 1;
    c.utilizaPrePesagem = i("UTILIZA_PRE_PESAGEM") == 1;
    c.utilizaEsteira = i("UTILIZA_ESTEIRA_AUTOMATIZADA") == 1;
    // Only 1 counts as yes. A box whose product is not found gets 0 from the NVL and so ends up
    // false here, although the struct's own default is true.
    c.imprimirEtiqueta = i("IMPRIMIR_ETIQUETA_PRODUCAO") == 1;
    c.dataEtiqueta = q.field(QStringLiteral("DATA_ETIQUETA")).asDateTime();
    return c;
}

namespace {

// Builds the SELECT around the column name because a bind parameter can carry a value but not a
// column. The right is granted only when the employee's row exists and the column holds 1.
bool direitoFuncionario(const QString &coluna, const QString &usuario)
{
    Query q;
    // The column comes from this file, never from input.
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ ") + coluna + QStringLiteral(" FROM TARVO_RH.FUNCIONARIO WHERE USERNAME = :USUARIO"));
    // USERNAME is compared as it is stored, so the given name is normalised first: " op1 " becomes
    // "OP1".
    q.param(QStringLiteral("USUARIO")).setText(usuario.trimmed().toUpper());
    q.open();
    return !q.eof() && q.field(coluna).asInteger() == 1;
}

} // namespace

void abreCaixaPorNumero(Query &q, const QString &numeroCaixa)
{
    q.close();
    const QString sql = kCaixaSql + QStringLiteral(" WHERE L.NUMERO_CAIXA = :numero_caixa");
    // A repeated lookup on the same dataset finds its text already in place and only binds the new
    // number; the close above lets the query run again with it.
    if (q.sql() != sql)
        q.setSql(sql);
    q.param(QStringLiteral("numero_caixa")).setText(numeroCaixa.trimmed());
    q.open();
}

std::optional<CaixaProducao> caixaPorNumero(const QString &numeroCaixa)
{
    // A blank number returns before any query is run.
    if (numeroCaixa.trimmed().isEmpty())
        return std::nullopt;
    Query q;
    abreCaixaPorNumero(q, numeroCaixa);
    if (q.eof())
        return std::nullopt;
    return leCaixa(q);
}

// Takes the first row of a newest-first list, with the higher ID_LOTE_ENTRADA winning when two
// boxes share a label time. With idTabelaPcp 0 the DECODE compares the column with itself and so
// accepts any order; with 12 it accepts order 12 only. A box without an order is left out in both
// cases, since null never equals null in SQL and T.ORIGEM must match too.
std::optional<CaixaProducao> ultimaCaixaEstacao(const QVariant &codigoEmpresa, double idTabelaPcp, const QString &origem,
                                                const QString &nomeTerminal)
{
    Query q;
    q.setSql(kCaixaSql + QStringLiteral(
                 " JOIN TARVO_PCP.LINHA_PRODUCAO LC ON LC.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
                 " WHERE LC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                 "   AND L.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP, 0, L.ID_TABELA_PCP, :ID_TABELA_PCP)\n"
                 "   AND L.PRODUCAO = 1\n"
                 "   AND T.ORIGEM = :ORIGEM\n"
                 "   AND L.NOME_TERMINAL = :NOME_TERMINAL\n"
                 " ORDER BY L.DATA_ETIQUETA DESC, L.ID_LOTE_ENTRADA DESC"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    q.param(QStringLiteral("ID_TABELA_PCP")).setFloat(idTabelaPcp);
    q.param(QStringLiteral("ORIGEM")).setText(origem);
    q.param(QStringLiteral("NOME_TERMINAL")).setText(nomeTerminal.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    return leCaixa(q);
}

// A label at 10:00:00 and a server time of 10:01:30 give 90. A box without a valid label time
// gives 0, the same as one labelled this second, and a label time ahead of the server gives a
// negative number.
qint64 segundosDesdeEtiqueta(const CaixaProducao &caixa)
{
    if (!caixa.dataEtiqueta.isValid())
        return 0;
    return caixa.dataEtiqueta.secsTo(DataHoraServidor());
}

bool PermiteSegundaVia(const QString &usuario)
{
    return direitoFuncionario(QStringLiteral("PERMITE_IMPRESSAO_2_VIA"), usuario);
}

bool PermiteReimpressao(const QString &usuario)
{
    return direitoFuncionario(QStringLiteral("PERMITE_REIMPRESSAO_ETIQUETAS"), usuario);
}

// Without a row both texts stay empty: configurado() and estornaUltima() are then false, but
// permiteLeitor() and permiteManual() are true, because they only exclude the opposite code.
// Callers should therefore test configurado() before the reading mode.
DireitoEstorno direitoEstorno(const QVariant &codigoEmpresa, const QString &usuario)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA\n"
                            "  FROM TARVO_PCP.PARAMETRO_USUARIO_ESTORNO\n"
                            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND USUARIO = :USUARIO"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    q.param(QStringLiteral("USUARIO")).setText(usuario.trimmed().toUpper());
    q.open();
    DireitoEstorno d;
    if (!q.eof()) {
        d.tipoPermissao = q.field(QStringLiteral("TIPO_PERMISSAO_ESTORNO")).asString();
        d.formaLeitura = q.field(QStringLiteral("FORMA_LEITURA")).asString();
    }
    return d;
}

// A company without a row keeps the defaults: a null limit, a null reason and 0 second copies.
ParametrosCopia parametrosCopia(const QVariant &codigoEmpresa)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ LIMITE_TEMPO_ESTORNO_ETIQUETA, ID_MOTIVO_ESTORNO, QUANTIDADE_SEGUNDA_VIA\n"
                            "  FROM TARVO_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
    q.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    q.open();
    ParametrosCopia p;
    if (!q.eof()) {
        p.limiteTempoEstorno = q.field(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA")).value();
        p.idMotivoEstorno = q.field(QStringLiteral("ID_MOTIVO_ESTORNO")).value();
        p.quantidadeSegundaVia = static_cast<int>(q.field(QStringLiteral("QUANTIDADE_SEGUNDA_VIA")).asInteger());
    }
    return p;
}

} // namespace fl::station
