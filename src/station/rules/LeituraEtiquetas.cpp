/*
 * Decides whether a barcode read at the box station may be used, and returns the data found or a
 * refusal text. Raw input is first reduced to a bare code, by codigoDoPacote for whole packets or
 * by ColetorQRCode for single keystrokes. Internal labels are checked one at a time against the
 * list of earlier ones, which abreEtiquetasInternas can then open as a dataset. Pre-labels and
 * order labels are cut by position and resolved to a product and an order. ColetorQRCode keeps
 * state between calls, and ordemDaPreEtiqueta changes the session's IN-clause list 9; the checks
 * themselves only read.
 */
#include "station/rules/LeituraEtiquetas.h"

#include "common/routines/Rotinas.h"
#include "common/routines/RotinasTexto.h"
#include "platform/db/Query.h"

using fl::db::Query;

namespace fl::station {

namespace {

// A number part of a barcode; 0 when it cannot be read.
double numero(const QString &texto)
{
    // Unreadable text and a real zero both come back as 0, so callers treat 0 as "no number".
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// A product code as the plant keeps it: the barcode's digits without leading zeros.
QString codigoProdutoDe(const QString &texto)
{
    // "000001234" becomes "1234". Text that is not a positive number is returned trimmed, which
    // lets alphanumeric codes through unchanged.
    const double v = numero(texto);
    return v > 0 ? QString::number(static_cast<qlonglong>(v)) : texto.trimmed();
}

} // namespace

// ---- Internal labels -------------------------------------------------------------------------

ResultadoConferencia confereEtiquetaInterna(const QString &codigo, const QList<EtiquetaConferida> &lista,
                                            double vIdItemTabelaPCP)
{
    // The checks run from the cheapest to the dearest, and the database is asked only after the
    // text has passed the local ones. Each refusal returns at once with aceita still false, so the
    // operator sees the first reason only.
    ResultadoConferencia r;
    if (codigo.isEmpty())
        return r;
    if (codigo.length() != 22) {
        r.mensagem = QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!");
        return r;
    }
    // The database cannot catch this case: a label that is in the list but not yet bound to a box
    // still looks free there.
    for (const EtiquetaConferida &e : lista)
        if (e.codigoBarra == codigo) {
            r.mensagem = QStringLiteral("Etiqueta já Lida!");
            return r;
        }
    const QString produto = codigo.mid(10, 8);
    // The first label of a list sets the product, and later ones must match the last row. The
    // comparison is numeric, so "00001001" and "1001" are the same product. A last row without a
    // readable code switches the check off.
    if (!lista.isEmpty()) {
        const double atual = numero(lista.last().codigoProduto);
        if (atual > 0 && numero(produto) != atual) {
            r.mensagem = QStringLiteral("Etiqueta pertence ao produto (") + produto
                + QStringLiteral("), diferente do produto da produção!");
            return r;
        }
    }
    // The first ten characters are the order item: "0000000123" must equal item 123. A double
    // holds ten-digit integers exactly, so comparing with != is sound here.
    bool ok = false;
    const double item = codigo.left(10).toDouble(&ok);
    if (!ok || item != vIdItemTabelaPCP) {
        r.mensagem = QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !");
        return r;
    }
    // The LEFT JOIN keeps labels that are in no box yet. An inner join would drop them, and a
    // usable label would be reported as not found.
    Query q;
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ ei.ID_ETIQUETA_INTERNA, ei.CODIGO_BARRA, ei.ID_LOTE_ENTRADA, le.NUMERO_CAIXA"),
                   QStringLiteral("  FROM TARVO_PCP.ETIQUETA_INTERNA ei"),
                   QStringLiteral("  LEFT JOIN TARVO_PCP.LOTE_ENTRADA le ON le.ID_LOTE_ENTRADA = ei.ID_LOTE_ENTRADA"),
                   QStringLiteral(" WHERE ei.CODIGO_BARRA = :codigo_barra")});
    q.param(QStringLiteral("codigo_barra")).setText(codigo);
    q.open();
    if (q.eof()) {
        r.mensagem = QStringLiteral("Etiqueta Interna não encontrada!");
        return r;
    }
    // A lot entry other than zero means the label already went into a box, whose number is put in
    // the message.
    if (q.field(QStringLiteral("ID_LOTE_ENTRADA")).asFloat() != 0) {
        r.mensagem = QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ")
            + q.field(QStringLiteral("NUMERO_CAIXA")).asString() + QStringLiteral(")!");
        return r;
    }
    // The list is not touched here; adding r.etiqueta to it is up to the caller. The id stays a
    // QVariant so that abreEtiquetasInternas can bind it just as the database returned it.
    r.aceita = true;
    r.etiqueta.codigoBarra = codigo;
    r.etiqueta.codigoProduto = produto;
    r.etiqueta.id = q.field(QStringLiteral("ID_ETIQUETA_INTERNA")).value();
    return r;
}

void abreEtiquetasInternas(fl::db::Query &q, const QList<EtiquetaConferida> &lista)
{
    q.close();
    // One placeholder is made for each label, so two labels give "IN (:id0, :id1)" and no value is
    // pasted into the SQL.
    QStringList chaves;
    for (int i = 0; i < lista.size(); ++i)
        chaves << QStringLiteral(":id%1").arg(i);
    // "IN ()" is not valid SQL, while "IN (NULL)" matches no row, so an empty list opens an empty
    // dataset with the usual columns.
    if (chaves.isEmpty())
        chaves << QStringLiteral("NULL");
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ ID_ETIQUETA_INTERNA ID, CODIGO_BARRA CODBAR_ETIQUETA,"),
                   QStringLiteral("       SUBSTR(CODIGO_BARRA, 11, 8) CODIGO_PRODUTO, ID_LOTE_ENTRADA"),
                   QStringLiteral("  FROM TARVO_PCP.ETIQUETA_INTERNA"),
                   QStringLiteral(" WHERE ID_ETIQUETA_INTERNA IN (") + chaves.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   QStringLiteral(" ORDER BY ID_ETIQUETA_INTERNA")});
    // The names must be built from the same index as the placeholders above, or a parameter would
    // stay unbound.
    for (int i = 0; i < lista.size(); ++i)
        q.param(QStringLiteral("id%1").arg(i)).setValue(lista.at(i).id);
    q.open();
    q.recordCount(); // no statement left open on the shared connection
    q.first();
}

QString codigoDoPacote(const QString &pacote)
{
    QString limpo = pacote;
    // NUL characters go first because trimmed() does not treat them as white space; one at the end
    // would shield the blanks before it.
    limpo.remove(QChar(0));
    limpo = limpo.trimmed();
    return limpo.contains(QLatin1Char('=')) ? ValorAposIgual(limpo) : limpo;
}

ColetorQRCode::Acao ColetorQRCode::tecla(QChar c, bool enter, QString *texto)
{
    // Enter is tested before the full-buffer check, otherwise a complete code could never be
    // submitted. v_QRCODE is kept so that it can still be read afterwards.
    if (enter) {
        // Enter always reaches the field: it checks what was read.
        v_lerQRCODE = false;
        return Acao::Normal;
    }
    // Once 22 digits are held, '=' and '&' are swallowed too, and the text is handed back each
    // time so the field keeps showing the code. Nothing in this method empties a full buffer, so
    // the owner has to clear v_QRCODE before another code can be collected.
    if (v_QRCODE.length() >= 22) {
        if (texto)
            *texto = v_QRCODE;
        return Acao::Engole;
    }
    // A second '=' during a collection does not restart it; it falls through to the collecting
    // branch, which swallows it without keeping it.
    if (c == QLatin1Char('=') && !v_lerQRCODE) {
        v_lerQRCODE = true;
        v_QRCODE.clear();
        return Acao::LimpaCampo;
    }
    if (c == QLatin1Char('&')) {
        v_lerQRCODE = false;
        if (texto)
            *texto = v_QRCODE;
        return Acao::Engole;
    }
    // During a collection the field never receives the key itself. Its content comes from
    // v_QRCODE, so separators and letters inside the QR code do not show up.
    if (v_lerQRCODE) {
        if (c.isDigit())
            v_QRCODE.append(c);
        if (texto)
            *texto = v_QRCODE;
        return Acao::Engole;
    }
    return Acao::Normal;
}

// ---- Pre-labels ------------------------------------------------------------------------------

CodigoPreEtiqueta divideCodigoPreEtiqueta(const QString &codigo)
{
    // Offsets are zero-based, and characters 20 to 22 are skipped. "000001234" + "0000005678" +
    // "001" + "12" gives product 000001234, number 0000005678 and 12 pieces. A short text yields
    // empty parts instead of failing, and lePreEtiqueta checks for those.
    CodigoPreEtiqueta c;
    c.produto = codigo.mid(0, 9);
    c.numero = codigo.mid(9, 10);
    c.pecas = codigo.mid(22, 2);
    return c;
}

ResultadoPreEtiqueta lePreEtiqueta(const QString &codigo, const LinhaPreEtiqueta &linha, int utilizaColetaAmostraLote,
                                   const std::function<double(const QString &)> &ordemDoProduto)
{
    // Fields are filled as the checks advance, so a refused result may already hold a product or
    // an order. Callers must look at aceita before using any of them.
    ResultadoPreEtiqueta r;
    const QString texto = codigo.trimmed();
    CodigoPreEtiqueta partes = divideCodigoPreEtiqueta(texto);
    r.pecasCodigo = partes.pecas;
    QString produto = partes.produto;
    double idPre = numero(partes.numero);
    if (linha.preEtiquetaIdAlfanumerico == 1) {
        // The alphanumeric code: characters 3 to 9 of the number part.
        const QString alfa = partes.numero.mid(2, 7).trimmed();
        // The product printed in the barcode is dropped and taken from the database instead. A
        // number part "00AB123450" is looked up as "AB12345". With a blank code produto stays
        // empty and the reading ends as semDados; an unknown one goes on to the main query with
        // idPre 0 and is judged there.
        produto.clear();
        idPre = 0;
        if (!alfa.isEmpty()) {
            Query a;
            a.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ p.CODIGO_PRODUTO, pe.ID_PRE_ETIQUETA"),
                           QStringLiteral("  FROM TARVO_PCP.PRE_ETIQUETA pe, TARVO_VEN.PRODUTO p"),
                           QStringLiteral(" WHERE p.SEQUENCIAL_PRODUTO = pe.SEQUENCIAL_PRODUTO AND pe.ID_ALFA = :id_alfa")});
            a.param(QStringLiteral("id_alfa")).setText(alfa);
            a.open();
            if (!a.eof()) {
                produto = a.field(0).asString();
                idPre = a.field(1).asFloat();
            } else {
                // An unknown code is an unknown pre-label.
                produto = alfa;
            }
        }
    }
    if (produto.trimmed().isEmpty() || partes.numero.trimmed().isEmpty()) {
        r.semDados = true;
        return r;
    }
    // The query needs the code without padding, since it is compared as text. Number and product
    // must both match, so a valid number combined with another product's code is refused.
    const QString codigoProduto = codigoProdutoDe(produto);
    Query q;
    q.setSqlLines({QStringLiteral("select /*PRG# 4902*/ pe.id_pre_etiqueta, pe.pecas, pe.amostra, pe.data_coleta_amostra,"),
                   QStringLiteral("       pe.id_tabela_pcp, p.codigo_produto, p.utiliza_pre_pesagem"),
                   QStringLiteral("  from tarvo_pcp.pre_etiqueta pe, tarvo_ven.produto p"),
                   QStringLiteral(" where p.sequencial_produto = pe.sequencial_produto"),
                   QStringLiteral("   and pe.id_pre_etiqueta = :id_pre_etiqueta and p.codigo_produto = :codigo_produto")});
    q.param(QStringLiteral("id_pre_etiqueta")).setFloat(idPre);
    q.param(QStringLiteral("codigo_produto")).setText(codigoProduto);
    q.open();
    if (q.eof()) {
        r.mensagem = QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
        return r;
    }
    // Applies only when the setting is 1 and the pre-label is marked "S"; it is refused as long as
    // no collection date is recorded.
    if (utilizaColetaAmostraLote == 1 && q.field(QStringLiteral("AMOSTRA")).asString() == QLatin1String("S")
        && q.field(QStringLiteral("DATA_COLETA_AMOSTRA")).isNull()) {
        r.mensagem = QStringLiteral("Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!");
        return r;
    }
    r.codigoProduto = q.field(QStringLiteral("CODIGO_PRODUTO")).asString();
    r.utilizaPrePesagem = q.field(QStringLiteral("UTILIZA_PRE_PESAGEM")).asInteger() == 1;
    r.idTabelaPcp = q.field(QStringLiteral("ID_TABELA_PCP")).asFloat();
    // A line that does not switch orders may only take pre-labels of its current order: order 500
    // passes while the station is on 500 and is refused on 501. Pre-labels without an order skip
    // the test. With no callback the current order counts as 0, so a pre-label that has an order
    // is refused.
    if (linha.preEtiquetaIdTabelaPcp == 0 && r.idTabelaPcp > 0) {
        const double atual = ordemDoProduto ? ordemDoProduto(r.codigoProduto) : 0.0;
        if (r.idTabelaPcp != atual) {
            r.mensagem = QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP ")
                + q.field(QStringLiteral("ID_TABELA_PCP")).asString();
            return r;
        }
    }
    r.idPreEtiqueta = q.field(QStringLiteral("ID_PRE_ETIQUETA")).asFloat();
    r.pecasPreEtiqueta = static_cast<int>(q.field(QStringLiteral("PECAS")).asInteger());
    // COUNT returns exactly one row even when nothing matches, so the field can be read without
    // testing eof(). Rows that have no lot entry yet do not count as use.
    Query u;
    u.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ COUNT(1) FROM TARVO_PCP.PRODUCAO_AUTOMATICA"),
                   QStringLiteral(" WHERE ID_PRE_ETIQUETA = :id_pre_etiqueta AND ID_LOTE_ENTRADA IS NOT NULL")});
    u.param(QStringLiteral("id_pre_etiqueta")).setFloat(r.idPreEtiqueta);
    u.open();
    if (u.field(0).asInteger() > 0) {
        r.mensagem = QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
        return r;
    }
    // Only the value 1 stops the immediate confirmation; any other value lets the pieces of the
    // barcode stand.
    r.confirmaJa = linha.utilizaPreEtqQuantidade != 1;
    r.aceita = true;
    return r;
}

void ordemDaPreEtiqueta(double idTabelaPcp)
{
    // The list must be emptied first, because orders left from an earlier use would be selected
    // along with this one.
    LimpaClausulaIn(9);
    InsereClausulaIn(9, idTabelaPcp);
}

// ---- Order labels ----------------------------------------------------------------------------

QString mensagemOrdemNaoLocalizada()
{
    return QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!");
}

OrdemEtiqueta buscaOrdemEtiqueta(const QString &etiqueta, double idProcessoLogin)
{
    OrdemEtiqueta o;
    const QString texto = etiqueta.trimmed();
    if (texto.isEmpty())
        return o;
    // The prefix decides how the rest is read, in upper or lower case. Without "OP" the whole text
    // is taken as an order id.
    const QString tipo = texto.left(2).toUpper();
    Query q;
    if (tipo == QLatin1String("OP")) {
        // "OP" + "000000500" + "000001234" gives order 500 and product "1234". Whatever follows
        // the eleventh character belongs to the product code.
        const double ordem = numero(texto.mid(2, 9));
        const QString produto = codigoProdutoDe(texto.mid(11));
        // The read order's item of the read product, its outputs, the deboning weighings they
        // went into and the order those weighings belong to; the weighed product must be a raw
        // material of some technical sheet.
        q.setSqlLines({
            QStringLiteral("SELECT /*PRG# 4902*/ pd.CODIGO_PRODUTO, i2.ID_PROCESSO, op.ID_TABELA_PCP,"),
            QStringLiteral("       (SELECT COUNT(1) FROM TARVO_PCP.LINHA_PRODUCAO_PROCESSO lp, TARVO_PCP.LINHA_PRODUCAO_PROCESSO lp2"),
            QStringLiteral("         WHERE lp.ID_LINHA_PRODUCAO = t2.ID_LINHA_PRODUCAO AND lp.ID_PROCESSO = i2.ID_PROCESSO"),
            QStringLiteral("           AND lp2.ID_LINHA_PRODUCAO = lp.ID_LINHA_PRODUCAO AND lp2.AGRUPAR = lp.AGRUPAR"),
            QStringLiteral("           AND lp2.ID_PROCESSO <> lp.ID_PROCESSO) POSSUI_PROCESSO_AGRUPADO"),
            QStringLiteral("  FROM TARVO_PCP.ITEM_TABELA_PCP i, TARVO_VEN.PRODUTO p,"),
            QStringLiteral("       TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS s, TARVO_PEC.PESAGEM_DESOSSA pd0,"),
            QStringLiteral("       TARVO_PCP.ORDEM_PRODUCAO op, TARVO_PCP.TABELA_PCP t2, TARVO_PCP.ITEM_TABELA_PCP i2,"),
            QStringLiteral("       TARVO_VEN.PRODUTO pd"),
            QStringLiteral(" WHERE i.ID_TABELA_PCP = :id_tabela_pcp AND p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO"),
            QStringLiteral("   AND p.CODIGO_PRODUTO = :codigo_produto"),
            QStringLiteral("   AND s.ID_ITEM_TABELA_PCP_ORIGEM = i.ID_ITEM_TABELA_PCP"),
            QStringLiteral("   AND pd0.ID_PESAGEM_DESOSSA = s.ID_PESAGEM_DESOSSA"),
            QStringLiteral("   AND op.ID_ORDEM_PRODUCAO = pd0.ID_ORDEM_PRODUCAO"),
            QStringLiteral("   AND t2.ID_TABELA_PCP = op.ID_TABELA_PCP AND i2.ID_TABELA_PCP = op.ID_TABELA_PCP"),
            QStringLiteral("   AND pd.SEQUENCIAL_PRODUTO = i2.SEQUENCIAL_PRODUTO"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM TARVO_PCP.FICHA_TECNICA_ITEM f"),
            QStringLiteral("                WHERE f.SEQUENCIAL_PRODUTO = pd0.SEQUENCIAL_PRODUTO AND f.ESPECIE = 'M')"),
            QStringLiteral(" ORDER BY i2.ID_ITEM_TABELA_PCP")});
        q.param(QStringLiteral("id_tabela_pcp")).setFloat(ordem);
        q.param(QStringLiteral("codigo_produto")).setText(produto);
    } else {
        // Returns the same four columns as the query above, with a constant 0 in the last, so both
        // are read by position below. A process of 0 switches the filter off; otherwise items
        // without a process are left out. Rows whose SITUACAO is null also drop out, as NULL <>
        // 'C' is not true in SQL.
        q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ p.CODIGO_PRODUTO, i.ID_PROCESSO, i.ID_TABELA_PCP, 0 POSSUI_PROCESSO_AGRUPADO"),
                       QStringLiteral("  FROM TARVO_PCP.ITEM_TABELA_PCP i, TARVO_VEN.PRODUTO p"),
                       QStringLiteral(" WHERE i.ID_TABELA_PCP = :id_tabela_pcp AND p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO"),
                       QStringLiteral("   AND i.SITUACAO <> 'C'"),
                       QStringLiteral("   AND (:id_processo = 0 OR NVL(i.ID_PROCESSO, 0) = :id_processo)"),
                       QStringLiteral(" ORDER BY i.ID_ITEM_TABELA_PCP")});
        q.param(QStringLiteral("id_tabela_pcp")).setFloat(numero(texto));
        q.param(QStringLiteral("id_processo")).setFloat(idProcessoLogin);
    }
    // Only the first row is used. The ORDER BY in both queries makes that the item with the lowest
    // id, so the same label gives the same answer while the data is unchanged.
    q.open();
    if (q.eof())
        return o;
    o.encontrada = true;
    o.codigoProduto = q.field(0).asString();
    o.idProcesso = q.field(1).asFloat();
    o.idTabelaPcp = q.field(2).asFloat();
    o.possuiProcessoAgrupado = static_cast<int>(q.field(3).asInteger());
    // The count covers other processes that share the row's group on the same production line.
    // When there are some, the product becomes that of the lowest-numbered technical sheet using
    // the row's product as an 'M' item. If no sheet does, the row's product stays; order and
    // process are kept either way.
    if (tipo == QLatin1String("OP") && o.possuiProcessoAgrupado > 0) {
        // A grouped process: the product made from the row's product.
        Query f;
        f.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ pf.CODIGO_PRODUTO"),
                       QStringLiteral("  FROM TARVO_PCP.FICHA_TECNICA ft, TARVO_PCP.FICHA_TECNICA_ITEM fi,"),
                       QStringLiteral("       TARVO_VEN.PRODUTO pf, TARVO_VEN.PRODUTO pm"),
                       QStringLiteral(" WHERE fi.ID_FICHA_TECNICA = ft.ID_FICHA_TECNICA AND fi.ESPECIE = 'M'"),
                       QStringLiteral("   AND pm.SEQUENCIAL_PRODUTO = fi.SEQUENCIAL_PRODUTO AND pm.CODIGO_PRODUTO = :codigo_produto"),
                       QStringLiteral("   AND pf.SEQUENCIAL_PRODUTO = ft.SEQUENCIAL_PRODUTO"),
                       QStringLiteral(" ORDER BY ft.ID_FICHA_TECNICA")});
        f.param(QStringLiteral("codigo_produto")).setText(o.codigoProduto);
        f.open();
        if (!f.eof())
            o.codigoProduto = f.field(0).asString();
    }
    return o;
}

} // namespace fl::station
