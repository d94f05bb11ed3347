// The validations of a box label, in their order.

#include "labels/jobs/U_GeraEtiquetaProducao.h"

#include "common/routines/Rotinas.h"
#include "labels/PecasRestantes.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/report/NumberFormat.h"

using fl::db::Query;

namespace fl::labels {

namespace {

// Empty means invalid, null, or a string holding only blanks. A number 0 is not empty, so a caller
// for whom 0 also means "none" must test that itself, as the traced origin step does.
bool vazio(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Numbers are written with up to 15 significant digits, so an order id held as the double
// 123456789 reads "123456789" and not in exponent form. The type test leaves text as it came: the
// string "00123" converts to a number too, but keeps its leading zeros.
QString texto(const QVariant &v)
{
    if (vazio(v))
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 15);
    return v.toString();
}

// An invalid date gives empty text. The expiry message is also raised for a missing date, and its
// parentheses are then empty.
QString textoData(const QDateTime &d)
{
    return d.date().toString(fl::core::FormatSettings::instance().shortDateFormat);
}

} // namespace

// The steps are not chained by early returns: a step that makes sense only after earlier success
// tests m_validou itself, and the others run regardless. The result is m_validou at the end; the
// value returned by validaOrdem is not used here. Keep the order when adding a step, since
// validaOrdemGenerica can update the item and is reached only while m_validou still holds.
bool RegrasCaixa::ValidaEtiqueta()
{
    TEtiqueta &e = m_etq;
    m_validou = true;
    // The server's clock is read once, before the production and expiry date steps, so both
    // compare with the same instant and not with the workstation's time.
    m_dataServidor = DataHoraServidor();

    // 1. Traceability of pieces.
    if (e.validaPcPrdRastreabilidade) {
        try {
            // No remaining-pieces row gives 0 here, so any positive quantity then exceeds what is
            // left.
            const double restante = QuantidadePecasRestante();
            // A QString, not the builder of temporaries that end with the lambda.
            auto mensagem = [&](double pedido) -> QString {
                return QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (")
                       + QString::number(pedido, 'g', 15) + QStringLiteral(") ultrapassou a quantidade restante possível(")
                       + QString::number(restante, 'g', 15)
                       + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
            };
            // A quantity equal to the remainder passes. With 10 left, a return of 12 labels fails
            // and the message shows 12. A return whose label count fits still goes on to the
            // second test, so its piece count is compared as well; at most one of the two messages
            // is raised.
            if (e.etiquetaRetornoMateriaPrima && restante < e.qtdEtiquetas)
                falha(mensagem(e.qtdEtiquetas), 18);
            else if (restante < e.qtdPC)
                falha(mensagem(e.qtdPC), 18);
        } catch (const std::exception &) {
            m_validou = false; // a database error fails the check without a message
        }
    }

    // 2 and 3. Line rules, or the order, lot, product and quantities.
    if (e.origemProcessoLinha == QLatin1String("T")) {
        // For origin "T" this is the only rule of the group: order, lot, product and quantities
        // are not looked at. The factory code matters only when it is to be printed in the bar
        // code, and one made of blanks counts as missing.
        if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.trimmed().isEmpty())
            falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => ")
                      + QString::number(e.idLinhaProducao, 'g', 15),
                  20);
    } else if (e.operacaoProcessoTela != QLatin1String("RE") && e.operacaoProcessoTela != QLatin1String("RP")) {
        // Operations "RE" and "RP" skip all the order checks, including the one on the item's
        // situation.
        validaOrdem();
    }

    // 4. Generic order.
    if (e.OrdemProducaoGenerica && m_validou)
        validaOrdemGenerica();

    // 5. Language.
    if (e.validaIdiomaProduto) {
        // The pair of product and language needs a row with a description that is not blank. An
        // empty language is bound as NULL, which no row equals in SQL, so it fails like an unknown
        // one. There is no try here, unlike the steps that absorb database errors: an exception
        // leaves ValidaEtiqueta.
        Query q(m_db);
        q.setSql(QStringLiteral("SELECT /*PRG #8214*/ DESCRICAO FROM TARVO_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = :seq AND ID_IDIOMA = :idioma"));
        q.param(QStringLiteral("seq")).setFloat(e.sequencialProduto);
        q.param(QStringLiteral("idioma")).setValue(vazio(e.idIdioma) ? QVariant() : e.idIdioma);
        q.open();
        if (q.eof() || q.field(0).asString().trimmed().isEmpty())
            falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
    }

    // 6. Weight range.
    if (e.validaPesoMinimoMaximo && (e.pesoLiquido < e.pesoMinimo || e.pesoLiquido > e.pesoMaximo))
        falha(QStringLiteral("Peso inválido!\rDeve estar entre ") + fl::report::formatNumber(e.pesoMinimo, QStringLiteral("0.000 Kg"))
                  + QStringLiteral(" e ") + fl::report::formatNumber(e.pesoMaximo, QStringLiteral("0.000 Kg")),
              23);

    // 7. Production date against the materials parameters of the product's warehouse company.
    if (e.validarDataValidade) {
        // A production date may lie ahead of the server's date by the configured number of days.
        // An invalid production date is not judged, and a database error leaves the result of the
        // earlier steps as it was.
        try {
            Query q(m_db);
            // The path is product, material, warehouse, company, parameters, all by inner joins. A
            // gap anywhere in it yields no row, which the code below reads as 0 days.
            q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ NVL(mp.dias_futuros_estoque, 0) dias"),
                           QStringLiteral("  FROM tarvo_ven.produto p"),
                           QStringLiteral("  JOIN tarvo_mat.material m ON m.codigo_material = p.codigo_material"),
                           QStringLiteral("  JOIN tarvo_mat.almoxarifado a ON a.codigo_almoxarifado = m.codigo_almoxarifado"),
                           QStringLiteral("  JOIN tarvo_mat.parametros mp ON mp.codigo_empresa = a.codigo_empresa"),
                           QStringLiteral(" WHERE p.sequencial_produto = :seq")});
            q.param(QStringLiteral("seq")).setFloat(e.sequencialProduto);
            q.open();
            const int dias = q.eof() ? 0 : static_cast<int>(q.field(0).asInteger());
            // addDays keeps the time of day. With 5 days and a server time of 10 March 14:00 the
            // limit is 15 March 14:00: a production date of 15 March 00:00 passes and 16 March
            // 00:00 fails. With 0 days, today at midnight still passes.
            const QDateTime limite = m_dataServidor.addDays(dias);
            if (e.dataProducao.isValid() && limite < e.dataProducao)
                falha(QStringLiteral("Data de Produção(") + textoData(e.dataProducao) + QStringLiteral(") inválida!!") + QStringLiteral("\r")
                          + QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias Futuro Estoque\") é ")
                          + textoData(limite) + QStringLiteral(".") + QStringLiteral("\r")
                          + QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem de Produção."),
                      20);
        } catch (const std::exception &) {
            // database errors here are ignored
        }
    }

    // 8. Expiry date.
    if (m_validou && (!e.dataValidade.isValid() || e.dataValidade < m_dataServidor))
        falha(QStringLiteral("Data de Validade(") + textoData(e.dataValidade) + QStringLiteral(") inválida!!"), 20);

    // 9. Yield control: the order must have been started.
    if (e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") && e.operacaoProcessoTela != QLatin1String("RE")
        && !situacaoIniciada())
        falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);

    // 10. Yield parameter of the product.
    if (e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") && e.producao == 1) {
        // Only the existence of a row counts. The product's group must lead to a family having at
        // least one raw material whose material code is also used by some product. A product
        // without a group, or a family without such a material, gives no row and fails.
        Query q(m_db);
        q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ 1 FROM tarvo_ven.produto p"),
                       QStringLiteral("  JOIN tarvo_pcp.grupo g ON g.id_grupo = p.id_grupo"),
                       QStringLiteral("  JOIN tarvo_pcp.familia f ON f.codigo_familia = g.codigo_familia"),
                       QStringLiteral("  JOIN tarvo_pcp.familia_materia_prima fm ON fm.codigo_familia = f.codigo_familia"),
                       QStringLiteral("  JOIN tarvo_mat.material m ON m.codigo_material = fm.codigo_material"),
                       QStringLiteral(" WHERE p.sequencial_produto = :seq"),
                       QStringLiteral("   AND EXISTS (SELECT 1 FROM tarvo_ven.produto x WHERE x.codigo_material = m.codigo_material)")});
        q.param(QStringLiteral("seq")).setFloat(e.sequencialProduto);
        q.open();
        if (q.eof())
            falha(QStringLiteral("Rendimento ativado!!!\rProduto ") + e.codigoProduto
                      + QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + QStringLiteral("\r")
                      + QStringLiteral("Processo abortado!"),
                  25);
    }

    // 11. Traced origin.
    if (!vazio(e.idRastreioOrigem) && e.idRastreioOrigem.toDouble() != 0 && m_validou)
        validaRastreioOrigem();

    // 12. Raw-material return labels.
    if (e.etiquetaRetornoMateriaPrima)
        validaRetorno();

    return m_validou;
}

// Stops at the first failure, so the order of the tests decides which message the operator sees:
// with both lot and product missing, only the lot is reported. The situation of the item is read
// last, once the order and the typed values have passed.
bool RegrasCaixa::validaOrdem()
{
    TEtiqueta &e = m_etq;
    // True when the key finds a row. An empty key is bound as NULL and matches nothing, so a key
    // left blank and one that is not in the table end in the same message. These queries run
    // outside the try below, and their exceptions go to the caller.
    auto existe = [&](const QString &sql, const QVariant &chave) {
        Query q(m_db);
        q.setSql(sql);
        q.param(QStringLiteral("chave")).setValue(vazio(chave) ? QVariant() : chave);
        q.open();
        return !q.eof();
    };
    if (!existe(QStringLiteral("SELECT /*PRG #8214*/ 1 FROM TARVO_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :chave"), e.idTabelaPcp)) {
        falha(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
        return false;
    }
    if (!existe(QStringLiteral("SELECT /*PRG #8214*/ 1 FROM TARVO_PCP.PARAMETRO_LOTE WHERE Numero_Lote = :chave"), e.numeroLote)) {
        falha(QStringLiteral("Informe o Lote!"), 35);
        return false;
    }
    if (e.codigoProduto.trimmed().isEmpty()) {
        falha(QStringLiteral("Informe o Produto!"), 35);
        return false;
    }
    if (e.qtdPC == 0) {
        falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
        return false;
    }
    // A tare of exactly 0 is accepted; only values below it are refused, and only when the flag
    // asks for the check.
    if (e.validaTara && e.tara < 0) {
        falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
        return false;
    }
    if (e.validaPeso && e.pesoLiquido == 0) {
        falha(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
        return false;
    }
    // Both limits are inclusive and each has its own flag. With a minimum of 10 and a maximum of
    // 20, boxes of 10 and 20 pieces pass while 9 and 21 are refused.
    if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima) {
        falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: ")
                  + QString::number(e.qtdPcMinima) + QStringLiteral(" )"),
              20);
        return false;
    }
    if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima) {
        falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ")
                  + QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
              20);
        return false;
    }
    // Here a database error is a failure shown with its own text, unlike in validaOrdemGenerica,
    // where it is dropped. Keep that difference in mind when moving queries between the two.
    try {
        Query q(m_db);
        // The row must match both the item id and the product code, so an item belonging to
        // another product is not found.
        q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ i.situacao, NVL(i.quantidade_produzida, 0) quantidade_produzida"),
                       QStringLiteral("  FROM TARVO_PCP.ITEM_TABELA_PCP i"),
                       QStringLiteral("  JOIN TARVO_VEN.PRODUTO p ON p.sequencial_produto = i.sequencial_produto"),
                       QStringLiteral(" WHERE i.id_item_tabela_pcp = :item AND p.codigo_produto = :produto")});
        q.param(QStringLiteral("item")).setValue(vazio(e.idItemTabelaPcp) ? QVariant() : e.idItemTabelaPcp);
        q.param(QStringLiteral("produto")).setText(e.codigoProduto);
        q.open();
        // No row is not an error: the situation and manual production tests are skipped and the
        // order is accepted.
        if (!q.eof()) {
            const QString situacao = q.field(0).asString();
            if (situacao == QLatin1String("P")) {
                falha(QStringLiteral("Item em Pausa!"), 35);
                return false;
            }
            // "C" is also what validaOrdemGenerica writes once the boxes go past the item's
            // target, so a later label for that item stops here.
            if (situacao == QLatin1String("C")) {
                falha(QStringLiteral("Item já concluído!"), 35);
                return false;
            }
            // A null produced quantity comes as 0 through NVL and passes; anything above 0 blocks
            // the label.
            if (q.field(1).asFloat() > 0) {
                falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto ")
                          + e.codigoProduto + QStringLiteral(" e OP ") + texto(e.idTabelaPcp) + QStringLiteral(" !"),
                      18);
                return false;
            }
        }
    } catch (const std::exception &erro) {
        falha(QString::fromUtf8(erro.what()), 12);
        return false;
    }
    return true;
}

// Works out what the item would total with this label included and closes the item when that
// exceeds its target. Passing the target is reported as a failure only for raw-material return
// labels; for other labels the item is closed and the validation result stays as it was.
void RegrasCaixa::validaOrdemGenerica()
{
    TEtiqueta &e = m_etq;
    try {
        // The item's boxes of the product are counted and weighed first, from the box index
        // alone (order, product, item, weight); the item's own values join the one total row.
        // No row when the item has no box of the product yet, or does not exist.
        Query q(m_db);
        // The target is the planned quantity plus its tolerance in percent: 1000 with a tolerance
        // of 5 gives 1000 * (1 + 5 / 100) = 1050. A null quantity or tolerance counts as 0.
        q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ b.caixas, b.peso, i.situacao,"),
                       QStringLiteral("       NVL(i.quantidade_produzir, 0) * (1 + NVL(i.tolerancia, 0) / 100) alvo, b.unidade"),
                       QStringLiteral("  FROM (SELECT l.id_item_tabela_pcp, COUNT(*) caixas, NVL(SUM(l.peso), 0) peso,"),
                       QStringLiteral("               MAX(p.codigo_unidade_medida) unidade"),
                       QStringLiteral("          FROM TARVO_VEN.PRODUTO p"),
                       QStringLiteral("          JOIN TARVO_PCP.LOTE_ENTRADA l ON l.sequencial_produto = p.sequencial_produto"),
                       QStringLiteral("         WHERE p.codigo_produto = :produto AND l.id_tabela_pcp = :ordem AND l.id_item_tabela_pcp = :item"),
                       QStringLiteral("         GROUP BY l.id_item_tabela_pcp) b"),
                       QStringLiteral("  JOIN TARVO_PCP.ITEM_TABELA_PCP i ON i.id_item_tabela_pcp = b.id_item_tabela_pcp")});
        q.param(QStringLiteral("ordem")).setValue(vazio(e.idTabelaPcp) ? QVariant() : e.idTabelaPcp);
        q.param(QStringLiteral("item")).setValue(vazio(e.idItemTabelaPcp) ? QVariant() : e.idItemTabelaPcp);
        q.param(QStringLiteral("produto")).setText(e.codigoProduto);
        q.open();
        // Only an item in situation "A" goes on, so one that already left that situation is
        // neither totalled nor updated again.
        if (q.eof() || q.field(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            return;
        // The unit decides what is totalled. Unit "U" counts boxes: 7 existing boxes become 8 with
        // an ordinary label, or 10 with a return of 3 labels. Any other unit adds weights, using
        // the return weight for return labels and the net weight otherwise. The target is compared
        // in the same measure.
        double total = 0;
        if (q.field(QStringLiteral("UNIDADE")).asString() != QLatin1String("U"))
            total = q.field(QStringLiteral("PESO")).asFloat() + (e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima : e.pesoLiquido);
        else
            total = q.field(QStringLiteral("CAIXAS")).asFloat() + (e.etiquetaRetornoMateriaPrima ? e.qtdEtiquetas : 1);
        // Reaching the target exactly does not close the item. With a target of 1050 and boxes
        // weighing 1040, a label of 10 leaves it open and one of 12 closes it.
        if (q.field(QStringLiteral("ALVO")).asFloat() < total) {
            Query u(m_db);
            u.setSql(QStringLiteral("UPDATE /*PRG #8214*/ TARVO_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = :item"));
            u.param(QStringLiteral("item")).setValue(e.idItemTabelaPcp);
            u.execSql();
            if (e.etiquetaRetornoMateriaPrima)
                falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
        }
    } catch (const std::exception &) {
        // database errors here are ignored
    }
}

// Asks the database package for the order's situation and compares it with the exact word, upper
// and lower case included. The select from DUAL gives one row, so there is no end-of-data test; a
// null situation does not match and counts as not started. Used by the yield step and by
// validaRetorno.
bool RegrasCaixa::situacaoIniciada()
{
    Query q(m_db);
    q.setSql(QStringLiteral("SELECT /*PRG #8214*/ SUBSTR(tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:ordem), 1, 30) s FROM DUAL"));
    q.param(QStringLiteral("ordem")).setValue(vazio(m_etq.idTabelaPcp) ? QVariant() : m_etq.idTabelaPcp);
    q.open();
    return q.field(0).asString() == QLatin1String("Iniciada");
}

// Compares the label's weight with what is left of the traced receipt item. ValidaEtiqueta calls
// it only for an origin that is neither empty nor 0 and while m_validou holds. The balance is
// computed from the boxes each time, not read from a stored total.
void RegrasCaixa::validaRastreioOrigem()
{
    TEtiqueta &e = m_etq;
    Query q(m_db);
    // One pass over the boxes of the origin splits their weight. A box tied to a receipt item
    // counts as received; one without that tie but with an order, and not from a return lot,
    // counts as produced; the rest count in neither sum. Grouping by the traced item's id keeps
    // the result to one row.
    q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ r.id_recepcao_produto, r.data_recepcao, t.id_recepcao_item_rastreado,"),
                   QStringLiteral("       NVL(SUM(CASE WHEN l.id_item_recepcao_produto IS NOT NULL THEN l.peso END), 0) recebido,"),
                   QStringLiteral("       NVL(SUM(CASE WHEN l.id_item_recepcao_produto IS NULL AND l.id_tabela_pcp IS NOT NULL"),
                   QStringLiteral("                     AND l.id_item_lote_devolucao IS NULL THEN l.peso END), 0) produzido,"),
                   QStringLiteral("       MAX(p.codigo_unidade_medida) unidade"),
                   QStringLiteral("  FROM tarvo_pcp.recepcao_item_rastreado t"),
                   QStringLiteral("  JOIN tarvo_ven.recepcao_produto r ON r.id_recepcao_produto = t.id_recepcao_produto"),
                   QStringLiteral("  JOIN tarvo_ven.produto p ON p.sequencial_produto = t.sequencial_produto"),
                   QStringLiteral("  JOIN tarvo_pcp.lote_entrada l ON l.id_rastreio_origem = t.id_recepcao_item_rastreado"),
                   QStringLiteral(" WHERE t.id_recepcao_item_rastreado = :item AND NVL(t.ignorar_recepcao, 0) = 0"),
                   QStringLiteral(" GROUP BY r.id_recepcao_produto, r.data_recepcao, t.id_recepcao_item_rastreado")});
    q.param(QStringLiteral("item")).setValue(e.idRastreioOrigem);
    q.open();
    // No row means that the origin is unknown, is marked to be ignored or has no box yet, since
    // the boxes come by an inner join. The check then passes.
    if (q.eof())
        return;
    TRastreioOrigem r;
    r.idOrdemRecebimento = q.field(0).asFloat();
    r.dataRecebimento = q.field(1).asDateTime();
    r.idRastreioOrigem = q.field(2).asFloat();
    r.pesoRecepcionado = q.field(3).asFloat();
    r.pesoProduzido = q.field(4).asFloat();
    r.saldoProduzir = r.pesoRecepcionado - r.pesoProduzido;
    r.unidadeMedida = q.field(5).asString();
    const double pedido = e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima : e.pesoLiquido;
    // Only products measured in "KG" are limited. With 500 received and 480 produced the balance
    // is 20: a label of 20 passes and one of 25 is refused.
    if (r.unidadeMedida == QLatin1String("KG") && r.saldoProduzir < pedido)
        falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ")
                  + fl::report::formatNumber(r.pesoRecepcionado, QStringLiteral("#####0.00")) + QStringLiteral(" Kg, Quantidade Produzida ")
                  + fl::report::formatNumber(r.pesoProduzido, QStringLiteral("#####0.00")) + QStringLiteral(" Kg. Ordem de Recebimento ")
                  + QString::number(r.idOrdemRecebimento, 'g', 15) + QStringLiteral(" de ") + textoData(r.dataRecebimento)
                  + QStringLiteral(" ID. Rastreio: ") + QString::number(r.idRastreioOrigem, 'g', 15),
              18);
}

// A return needs a started order and enough entered weight not yet returned. The start test is
// skipped once m_validou is false, but the balance is queried in either case.
void RegrasCaixa::validaRetorno()
{
    TEtiqueta &e = m_etq;
    if (m_validou && !situacaoIniciada())
        falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    Query q(m_db);
    // Each production order of the table has its own balance, entries minus returns, and MAX takes
    // the largest, not their sum: balances of 50 and 80 give 80. Entries count only for piece
    // types set as returnable for this product in the order's company. The left joins with NVL
    // make a production order without entries or without returns count 0 for that part.
    q.setSqlLines({
        QStringLiteral("SELECT /*PRG #8214*/ MAX(NVL(ent.peso, 0) - NVL(ret.peso, 0)) saldo_retorno"),
        QStringLiteral("  FROM tarvo_pcp.ordem_producao op"),
        QStringLiteral("  JOIN tarvo_pcp.tabela_pcp t ON t.id_tabela_pcp = op.id_tabela_pcp"),
        QStringLiteral("  LEFT JOIN (SELECT pd.id_ordem_producao, t2.codigo_empresa, SUM(pd.peso) peso"),
        QStringLiteral("               FROM tarvo_pec.pesagem_desossa pd"),
        QStringLiteral("               JOIN tarvo_ven.produto pp ON pp.sequencial_produto = pd.sequencial_produto"),
        QStringLiteral("               JOIN tarvo_pcp.ordem_producao op2 ON op2.id_ordem_producao = pd.id_ordem_producao"),
        QStringLiteral("               JOIN tarvo_pcp.tabela_pcp t2 ON t2.id_tabela_pcp = op2.id_tabela_pcp"),
        QStringLiteral("               JOIN tarvo_pcp.parametros par ON par.codigo_empresa = t2.codigo_empresa"),
        QStringLiteral("              WHERE pp.tipo_peca IN (SELECT r.tipo_peca_retorno FROM tarvo_pcp.parametros_produto_retorno r"),
        QStringLiteral("                                      WHERE r.codigo_empresa = par.codigo_empresa AND r.sequencial_produto = :seq)"),
        QStringLiteral("              GROUP BY pd.id_ordem_producao, t2.codigo_empresa) ent ON ent.id_ordem_producao = op.id_ordem_producao"),
        QStringLiteral("  LEFT JOIN (SELECT id_ordem_producao, SUM(peso_retorno) peso FROM tarvo_pec.entrada_desossa_retorno"),
        QStringLiteral("              GROUP BY id_ordem_producao) ret ON ret.id_ordem_producao = op.id_ordem_producao"),
        QStringLiteral(" WHERE op.id_tabela_pcp = :ordem")});
    q.param(QStringLiteral("seq")).setFloat(e.sequencialProduto);
    q.param(QStringLiteral("ordem")).setValue(vazio(e.idTabelaPcp) ? QVariant() : e.idTabelaPcp);
    q.open();
    // MAX without GROUP BY gives one row even when nothing matches, so the null test is the one
    // that catches an order without production orders.
    if (q.eof() || q.field(0).isNull())
        return; // no balance row: the check passes
    const double saldo = q.field(0).asFloat();
    // The message shows the shortfall, not the balance: entries of 300 with 120 returned leave
    // 180, and a return of 200 reports that 20 more are needed.
    if (saldo < e.pesoRetornoMateriaPrima)
        falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos ")
                  + fl::report::formatNumber(e.pesoRetornoMateriaPrima - saldo, QStringLiteral("#,##0.000"))
                  + QStringLiteral("Kg lançados na Entrada da Produção !"),
              25);
}

// ---- Remaining pieces ------------------------------------------------------------------------

double RegrasCaixa::QuantidadePecasRestante()
{
    // The same statement the station shows in its traceability group; no row counts as 0.
    Query q(m_db);
    q.setSql(sqlPecasRestantes());
    // An empty item is bound as NULL instead of as an empty string. Both parameter names, and the
    // column read below, must exist in the shared statement.
    q.param(QStringLiteral("id_item_tabela_pcp")).setValue(vazio(m_etq.idItemTabelaPcp) ? QVariant() : m_etq.idItemTabelaPcp);
    q.param(QStringLiteral("codigo_produto")).setText(m_etq.codigoProduto);
    q.open();
    return q.eof() ? 0.0 : q.field(QStringLiteral("QUANTIDADE_PC_RESTANTE")).asFloat();
}

} // namespace fl::labels
