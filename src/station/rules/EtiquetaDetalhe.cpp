/*
 * Looks up boxes and their product, lot and weight data for the label dialog, and supplies the
 * texts that dialog shows. The two open functions build their SQL from shared fragments, so
 * leDetalhe can read the current row of either query by the same column names. numeroCaixaDoCodigo
 * works ahead of them: it cuts a box number out of a scanned barcode by layouts kept in the
 * database. Nothing is cached; each lookup runs its own query, and the caller has to check for an
 * empty result before reading details.
 */
#include "station/rules/EtiquetaDetalhe.h"

#include "platform/db/Query.h"

namespace fl::station {

using fl::db::Query;

namespace {

const QString kColunas = QStringLiteral(
    "SELECT /*PRG# 4903*/ L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, LPAD(P.CODIGO_PRODUTO, 8, '0') CODIGO_PRODUTO,\n"
    "       P.CODIGO_PRODUTO COD_PRODUTO, P.DESCRICAO, PL.NUMERO_LOTE, L.DATA_PRODUCAO, L.QUANTIDADE, L.TARA_TOTAL,\n"
    "       NVL(L.PESO, 0) + NVL(L.TARA_TOTAL, 0) PESO_BRUTO, L.PESO PESO_LIQUIDO,\n"
    "       CASE WHEN NVL(L.SEGUNDA_VIA, 0) <> 0 THEN '2ª VIA' END SEGUNDA_VIA,\n"
    "       L.ID_TABELA_PCP, L.ID_LINHA_PRODUCAO, NVL(L.CANCELADO, 0) CANCELADO, L.USUARIO_CRIACAO, I.ID_IDIOMA,\n"
    "       NVL((SELECT MAX(PD.PESAGEM_GERADA_PROCESSO_AUTOM) FROM TARVO_PEC.PESAGEM_DESOSSA PD\n"
    "             WHERE PD.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA), 0) PESAGEM_GERADA_PROCESSO_AUTOM,\n"
    "       L.DATA_ETIQUETA, ROUND((SYSDATE - L.DATA_ETIQUETA) * 86400) LIMITE_SEGUNDOS_ETIQUETA,\n"
    "       PA.MENSAGEM_ERRO, PA.ID_PRE_ETIQUETA\n");

// Left joins keep a box in the result even when it has no lot or order item; those columns then
// come back null.
const QString kJuncoes = QStringLiteral(
    "  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN TARVO_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE\n"
    "  LEFT JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP\n");

// Starts with AND, so it has to follow a WHERE condition. All four tests also hold when L is
// entirely null, which is what lets a pre-label without a box through.
const QString kDisponivel = QStringLiteral(
    "   AND NVL(L.EXPEDIDO, 0) = 0 AND L.ID_ITEM_LOTE_DEVOLUCAO IS NULL AND L.ID_ITEM_RECEPCAO_PRODUTO IS NULL\n"
    "   AND L.ID_ITEM_PEDIDO_LOTE IS NULL\n");

} // namespace

void abreQ_Etiqueta(Query &q, const QString &numero, bool preEtiqueta)
{
    q.close();
    if (preEtiqueta) {
        // A pre-label whose automatic production failed is found without a box.
        q.setSql(kColunas + QStringLiteral("  FROM TARVO_PCP.PRODUCAO_AUTOMATICA PA\n"
                                           "  LEFT JOIN TARVO_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA\n")
                 + kJuncoes + QStringLiteral(" WHERE PA.ID_PRE_ETIQUETA = :numero_caixa\n") + kDisponivel);
    } else {
        // Here the box drives the join, so one without a PRODUCAO_AUTOMATICA row is still found,
        // with MENSAGEM_ERRO and ID_PRE_ETIQUETA null.
        q.setSql(kColunas + QStringLiteral("  FROM TARVO_PCP.LOTE_ENTRADA L\n"
                                           "  LEFT JOIN TARVO_PCP.PRODUCAO_AUTOMATICA PA ON PA.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA\n")
                 + kJuncoes + QStringLiteral(" WHERE L.NUMERO_CAIXA = :numero_caixa\n") + kDisponivel);
    }
    q.param(QStringLiteral("numero_caixa")).setText(numero.trimmed());
    q.open();
}

void abreQ_ProdutoDetalhe(Query &q, const QString &codigoProduto)
{
    q.close();
    // The descending order puts the highest box number on the first row, the one current after
    // opening. kDisponivel is not appended: only the shipped flag and PRODUCAO = 1 restrict the
    // boxes.
    q.setSql(kColunas + QStringLiteral("  FROM TARVO_PCP.LOTE_ENTRADA L\n"
                                       "  LEFT JOIN TARVO_PCP.PRODUCAO_AUTOMATICA PA ON PA.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA\n")
             + kJuncoes
             + QStringLiteral(" WHERE P.CODIGO_PRODUTO = :codigo_produto AND L.PRODUCAO = 1 AND NVL(L.EXPEDIDO, 0) = 0\n"
                              " ORDER BY L.NUMERO_CAIXA DESC"));
    q.param(QStringLiteral("codigo_produto")).setText(codigoProduto.trimmed());
    q.open();
}

// Copies the current row without moving the query, so it must stand on a row. A column renamed in
// kColunas has to be renamed here too.
DetalheEtiqueta leDetalhe(const Query &q)
{
    DetalheEtiqueta d;
    auto f = [&](const char *n) { return q.field(QLatin1String(n)); };
    // The identifiers stay variants instead of being converted to numbers, because a pre-label
    // without a box has a null here.
    d.idLoteEntrada = f("ID_LOTE_ENTRADA").value();
    d.numeroCaixa = f("NUMERO_CAIXA").asString();
    d.codigoProduto = f("COD_PRODUTO").asString();
    // Uses the padded code, so product 1234 reads "00001234 - " followed by the description.
    d.produto = f("CODIGO_PRODUTO").asString() + QStringLiteral(" - ") + f("DESCRICAO").asString();
    d.dataProducao = f("DATA_PRODUCAO").asDateTime();
    d.quantidade = f("QUANTIDADE").asString();
    d.taraTotal = f("TARA_TOTAL").asFloat();
    d.pesoBruto = f("PESO_BRUTO").asFloat();
    d.pesoLiquido = f("PESO_LIQUIDO").asFloat();
    d.lote = f("NUMERO_LOTE").asString();
    d.usuarioCriacao = f("USUARIO_CRIACAO").asString();
    d.idTabelaPcp = f("ID_TABELA_PCP").value();
    d.idLinhaProducao = f("ID_LINHA_PRODUCAO").value();
    d.idIdioma = f("ID_IDIOMA").value();
    d.cancelado = static_cast<int>(f("CANCELADO").asInteger());
    d.pesagemGeradaProcessoAutom = static_cast<int>(f("PESAGEM_GERADA_PROCESSO_AUTOM").asInteger());
    d.dataEtiqueta = f("DATA_ETIQUETA").asDateTime();
    // Age of the label in seconds by the database clock: the date difference is in days, so half
    // an hour is 1/48 * 86400 = 1800. The terminal's clock plays no part.
    d.limiteSegundosEtiqueta = f("LIMITE_SEGUNDOS_ETIQUETA").asInteger();
    d.mensagemErro = f("MENSAGEM_ERRO").asString();
    d.idPreEtiqueta = f("ID_PRE_ETIQUETA").value();
    d.segundaVia = f("SEGUNDA_VIA").asString();
    return d;
}

// Picks the layout by the length of the trimmed barcode, gathers position and width from its rows,
// then cuts the text. Callers should test aplicavel, then erro, then whether numero is empty.
NumeroDoCodigo numeroCaixaDoCodigo(const QString &codigo, const QVariant &empresaLinha)
{
    NumeroDoCodigo r;
    const QString texto = codigo.trimmed();
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4903*/ i.*\n"
                            "  FROM TARVO_PCP.PARAMETRO_CODIGO_BARRAS p\n"
                            "  JOIN TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS i ON i.ID_PARAMETRO_CODIGO_BARRAS = p.ID_PARAMETRO_CODIGO_BARRAS\n"
                            " WHERE p.CAMPO_CHAVE = :campo_chave\n"
                            "   AND i.coluna_relacionada = decode(:coluna_relacionada, '', i.coluna_relacionada, :coluna_relacionada)"));
    q.param(QStringLiteral("campo_chave")).setInteger(texto.size());
    q.param(QStringLiteral("coluna_relacionada")).setText(QString());
    q.open();
    if (q.eof())
        return r;
    r.aplicavel = true;
    int posicao = 0;
    int digitos = 0;
    int fabrica = 0;
    // Rows arrive in no fixed order, so the values are collected first and combined after the
    // loop. If a column occurs twice, the last row read wins.
    for (; !q.eof(); q.next()) {
        const QString coluna = q.field(QStringLiteral("COLUNA_RELACIONADA")).asString().trimmed().toUpper();
        if (coluna == QLatin1String("NUMERO_CAIXA")) {
            posicao = static_cast<int>(q.field(QStringLiteral("POSICAO")).asInteger());
            digitos = static_cast<int>(q.field(QStringLiteral("QTD_DIGITOS")).asInteger());
        } else if (coluna == QLatin1String("CODIGO_FABRICA")) {
            fabrica = static_cast<int>(q.field(QStringLiteral("QTD_DIGITOS")).asInteger());
        }
    }
    Query e;
    e.setSql(QStringLiteral("SELECT /*PRG# 4903*/ IMPRIME_EMPRESA FROM TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA\n"
                            " WHERE CODIGO_EMPRESA = :codigo_empresa"));
    e.param(QStringLiteral("codigo_empresa")).setValue(empresaLinha);
    e.open();
    // When the company's digits are printed, the cut grows by their width while its start stays
    // put: 7 box digits and 2 factory digits give a cut of 9.
    if (!e.eof() && e.field(QStringLiteral("IMPRIME_EMPRESA")).asInteger() == 1)
        digitos += fabrica;
    // Positions count from 1. A layout without a NUMERO_CAIXA row leaves posicao at 0 and ends
    // here as an error.
    if (posicao < 1 || digitos < 1 || posicao > texto.size()) {
        r.erro = true;
        return r;
    }
    // mid() stops at the end of the text: with 13 characters, position 8 and 7 digits, only 6 are
    // left, so numero stays empty without erro being set.
    const QString corte = texto.mid(posicao - 1, digitos);
    if (corte.size() == digitos)
        r.numero = corte;
    return r;
}

QString situacaoOrdem(const QVariant &idTabelaPcp)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ O.SITUACAO FROM TARVO_PCP.TABELA_PCP O WHERE O.ID_TABELA_PCP = :id_tabela_pcp"));
    q.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
    q.open();
    // A blank SITUACAO also gives an empty string, so the caller cannot tell it from an order that
    // does not exist.
    return q.eof() ? QString() : q.field(QStringLiteral("SITUACAO")).asString().trimmed();
}

QString textoCodigoInvalido()
{
    return QStringLiteral("Código de barra inválido !");
}

QString textoEtiquetaInexistenteLeitor()
{
    return QStringLiteral("Número de Etiqueta inexistente !");
}

QString textoEtiquetaInexistenteManual()
{
    return QStringLiteral("Número de Etiqueta inexistente ou já expedida!\rCaso a etiqueta for expedida, utilize a reimpressão.");
}

QString textoPreEtiquetaSemProducao(bool naoEncontrada, const QString &mensagemErro)
{
    // Without a pre-label row there is no recorded error to quote, so mensagemErro is ignored
    // here. For a row that was found, the error goes on a second line unless it is blank.
    if (naoEncontrada)
        return QStringLiteral("Pré-etiqueta não possui produção relacionada.!");
    QString t = QStringLiteral("Pré-etiqueta não possui produção relacionada!");
    if (!mensagemErro.trimmed().isEmpty())
        t += QStringLiteral("\rÚltima ocorrência: ") + mensagemErro;
    return t;
}

QString textoProdutoInvalido()
{
    return QStringLiteral("Produto inválido ou com caixas já expedidas!\rCaso as caixas forem expedidas, utilize a reimpressão.");
}

QString textoOrdemEncerrada(const QVariant &idTabelaPcp)
{
    return QStringLiteral("A Ordem de Produção ") + idTabelaPcp.toString() + QStringLiteral(" já foi encerrada.");
}

QString textoEtiquetaCancelada()
{
    return QStringLiteral("Etiqueta está Cancelada!");
}

QString textoMotivoEstornoVazio()
{
    return QStringLiteral("É necessário informar o motivo do Estorno!");
}

QString textoMotivoEstornoInexistente(const QString &codigo)
{
    return QStringLiteral("O Motivo de Estorno informado(") + codigo.trimmed() + QStringLiteral(") não foi encontrado!");
}

QString textoMotivoSegundaViaVazio()
{
    return QStringLiteral("É necessário informar o motivo!");
}

} // namespace fl::station
