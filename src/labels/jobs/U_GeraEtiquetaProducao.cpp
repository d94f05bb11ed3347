/*
 * Holds the database rules of a label job: it draws the box number, writes the box with its side
 * records, takes a shelf position, marks second copies and takes a box back when its label fails.
 * The methods work on the job's own record by reference, and the key that GeraLoteEntrada stores
 * there links the later steps, so it must run before the shares, the shelf and the undo.
 * NovaEtiqueta starts each label with empty keys. Where several changes belong together they share
 * a TransactionGuard; beyond that, DesfazEtiqueta reverses what is already written.
 */
#include "labels/jobs/U_GeraEtiquetaProducao.h"

#include "labels/jobs/JobRegistry.h"

#include "common/routines/Rotinas.h"
#include "platform/ui/report/NumberFormat.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcCaixa, "floorline.labels.jobs", QtWarningMsg)

using fl::db::Query;

namespace fl::labels {

namespace {

// Heads the error texts shown by the record, share, second-copy and undo steps.
const QString kPrefixoRegistro = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");

// Null, invalid or blank text counts as empty: "  " does, the number 0 does not. Keys where 0 also
// means none go through nuloSeZero.
bool vazio(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// A Variant field as the database gets it: Null when empty.
QVariant valor(const QVariant &v)
{
    return vazio(v) ? QVariant() : v;
}

// Null when 0 or empty.
QVariant nuloSeZero(const QVariant &v)
{
    if (vazio(v))
        return {};
    // Text that is not a number is kept as it is: "0" becomes Null, "A1" stays "A1".
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 0 ? QVariant() : v;
}

// Overload for plain doubles, which have no empty state: 0 is the only value turned into Null.
QVariant nuloSeZero(double d)
{
    return d == 0 ? QVariant() : QVariant(d);
}

// Keeps the time of day, unlike dataTrunc; an invalid date becomes Null.
QVariant data(const QDateTime &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Cuts the time to midnight, so 14:35 is stored as 00:00 of the same day.
QVariant dataTrunc(const QDateTime &d)
{
    return d.isValid() ? QVariant(QDateTime(d.date(), QTime(0, 0))) : QVariant();
}

// For dates held in a Variant: a date or date-time is bound as a date-time, empty becomes Null,
// and any other type, such as text, passes unchanged.
QVariant dataVariant(const QVariant &v)
{
    if (vazio(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDateTime();
    return v;
}

// The pallet a box goes onto, read for every label: the production pallet the screen named
// while it is still open; once it was closed (an earlier label of the job filled it), the
// item's production pallet open now. Other pallets stay as named.
QVariant palletAtual(const QString &db, const QVariant &idPallet)
{
    if (vazio(idPallet))
        return {};
    Query q(db);
    // A row comes back only for a production pallet (origem 'P') whose situacao is no longer 'I'.
    // The inner SELECT then takes the highest open pallet of the same item; with pallet_distinto
    // other than 0 it must also belong to the same terminal.
    q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ (SELECT MAX(x.id_pallet) FROM tarvo_pcp.pallet x"),
                   QStringLiteral("          JOIN tarvo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = x.id_item_tabela_pcp"),
                   QStringLiteral("         WHERE x.id_item_tabela_pcp = p.id_item_tabela_pcp AND x.situacao = 'I' AND x.origem = 'P'"),
                   QStringLiteral("           AND (i.pallet_distinto = 0 OR x.nome_terminal = p.nome_terminal)) id_pallet_aberto"),
                   QStringLiteral("  FROM tarvo_pcp.pallet p"),
                   QStringLiteral(" WHERE p.id_pallet = :id_pallet AND p.origem = 'P' AND p.situacao <> 'I'")});
    q.param(QStringLiteral("id_pallet")).setValue(idPallet);
    q.open();
    // No row means the named pallet is still open or is of another origin; a Null means the item
    // has no open one. Both keep the given key. If pallet 10 is closed and 12 is open, the result
    // is 12.
    if (q.eof() || q.field(0).isNull())
        return idPallet;
    return q.field(0).value();
}

} // namespace

// Keeps references to the record and the message object, so both must outlive this object. What
// the methods write into the record is seen by the job at once.
RegrasCaixa::RegrasCaixa(TEtiqueta &etiqueta, QString databaseName, MensagemJob &msg)
    : m_etq(etiqueta), m_db(std::move(databaseName)), m_msg(msg)
{
}

// Notes the refusal in m_validou before the message goes out.
void RegrasCaixa::falha(const QString &texto, int fonte)
{
    m_validou = false;
    m_msg.mostra(texto, fonte, true);
}

void RegrasCaixa::NovaEtiqueta()
{
    // Without this reset, an undo for the new label could delete the box of the previous one,
    // which is already printed, because DesfazEtiqueta goes by these keys.
    m_etq.idLoteEntradaGerado = QVariant();
    m_idContaCorrenteGerado = QVariant();
}

// ---- Box number ------------------------------------------------------------------------------

QString RegrasCaixa::GeraNumeroCaixa()
{
    // The factory code is read apart from the number: an error here is only logged, and the code
    // keeps its earlier value. It is needed further down only when the company number is part of
    // the box number.
    try {
        Query q(m_db);
        q.setSql(QStringLiteral("SELECT /*PRG #8214*/ codigo_fabrica FROM TARVO_PCP.LINHA_PRODUCAO WHERE id_linha_producao = :id"));
        q.param(QStringLiteral("id")).setFloat(m_etq.idLinhaProducao);
        q.open();
        m_etq.codigoFabricaCodBar = q.eof() ? QString() : q.field(0).asString();
    } catch (const std::exception &e) {
        qCInfo(lcCaixa) << "factory code not read:" << e.what();
    }
    try {
        // The company comes from the production line and selects the number format.
        const QVariant empresa = BuscaValor(QStringLiteral("TARVO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                            QStringLiteral("ID_LINHA_PRODUCAO"), QString(), m_etq.idLinhaProducao);
        Query q(m_db);
        q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ p.formato_numero_caixa, p.imprime_empresa"),
                       QStringLiteral("  FROM tarvo_pcp.parametro_numero_etiqueta p"),
                       QStringLiteral("  JOIN TARVO_FIS.EMPRESA e ON e.codigo_empresa = p.codigo_empresa"),
                       QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa")});
        q.param(QStringLiteral("codigo_empresa")).setValue(valor(empresa));
        q.open();
        // Without a parameter row the mask is empty, so eight digits are used, and no factory code
        // is appended.
        const QString mascara = q.eof() ? QString() : q.field(0).asString();
        const bool imprimeEmpresa = !q.eof() && q.field(1).asInteger() == 1;
        const double n = ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_NUMERO_CAIXA"));
        // With no mask set, sequence value 1234 gives "00001234". When the company is printed and
        // the factory code is "12", "012" is added at the end: "00001234012".
        QString numero = fl::report::formatNumber(n, mascara.isEmpty() ? QStringLiteral("00000000") : mascara);
        if (imprimeEmpresa) {
            bool ok = false;
            const double fabrica = m_etq.codigoFabricaCodBar.trimmed().toDouble(&ok);
            // The sequence value drawn above is lost here, leaving a gap in the numbers. The
            // caller takes the empty result as a refusal and records no box.
            if (!ok)
                return QString(); // the factory code is not a number: no box number
            numero += fl::report::formatNumber(fabrica, QStringLiteral("000"));
        }
        return numero;
    } catch (const std::exception &e) {
        // A database error also ends in an empty number, so the caller has one case to test.
        qCWarning(lcCaixa) << "box number not drawn:" << e.what();
        return QString();
    }
}

// ---- Box record ------------------------------------------------------------------------------

bool RegrasCaixa::GeraLoteEntrada()
{
    // Writes the box, then the records that hang on it: the reprocessed box, the internal labels
    // and the automatic production. False means the error has been shown and the box undone.
    TEtiqueta &e = m_etq;
    try {
        // Drawn before the insert and kept in the record, because the shares, the shelf position
        // and the undo all find the box by this key.
        e.idLoteEntradaGerado = ProximoSequencial(QStringLiteral("tarvo_pcp.sq_lote_entrada"));
        Query q(m_db);
        q.setSqlLines({
            QStringLiteral("INSERT /*PRG #8214*/ INTO TARVO_PCP.LOTE_ENTRADA (id_lote_entrada, numero_caixa, data_producao,"),
            QStringLiteral(" sequencial_produto, peso, tipo_movimento, especie_movimento, id_parametro_lote, data_validade,"),
            QStringLiteral(" quantidade, tipo_embalagem, tara_total, reimpressao, producao, reprocessamento, tara_embalagem,"),
            QStringLiteral(" tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, data_impressa, data_abate,"),
            QStringLiteral(" id_lote_anterior, data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao,"),
            QStringLiteral(" id_ordem_venda, sequencial_pedido, id_pallet, nome_terminal, peso_padrao_real, ID_PROCESSO,"),
            QStringLiteral(" AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA,"),
            QStringLiteral(" PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM)"),
            QStringLiteral(" VALUES (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso,"),
            QStringLiteral(" :tipo_movimento, :especie_movimento, :id_parametro_lote, :data_validade, :quantidade,"),
            QStringLiteral(" :tipo_embalagem, :tara_total, :reimpressao, :producao, :reprocessamento, :tara_embalagem,"),
            QStringLiteral(" :tara_caixa, :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp, :data_impressa, :data_abate,"),
            QStringLiteral(" :id_lote_anterior, :data_congelamento, :sexo, :codigo_sif, :id_local_producao,"),
            QStringLiteral(" :id_linha_producao, :id_ordem_venda, :sequencial_pedido, :id_pallet, :nome_terminal,"),
            QStringLiteral(" :peso_padrao_real, :id_processo, :agruparprocesso, :utiliza_processo_producao, :qtde_vara,"),
            QStringLiteral(" :id_recipiente_industrial, :tara_total_vara, :peso_recipiente, :id_recepcao_origem,"),
            QStringLiteral(" :id_rastreio_origem)")});
        // Short name for binding; each parameter is set by name, so the order of the lines below
        // is free.
        auto p = [&q](const char *name) -> fl::db::Param & { return q.param(QString::fromLatin1(name)); };
        p("id_lote_entrada").setValue(e.idLoteEntradaGerado);
        p("numero_caixa").setText(e.numeroCaixa);
        // Production, validity and print dates go in without their time; the automatic production
        // record further down keeps it.
        p("data_producao").setValue(dataTrunc(e.dataProducao));
        p("sequencial_produto").setFloat(e.sequencialProduto);
        p("peso").setFloat(e.pesoLiquido);
        p("tipo_movimento").setFloat(e.tipoMovimento);
        p("especie_movimento").setText(e.especieMovimento);
        p("id_parametro_lote").setFloat(e.idParametroLote);
        p("data_validade").setValue(dataTrunc(e.dataValidade));
        p("quantidade").setInteger(e.qtdPC);
        p("tipo_embalagem").setValue(valor(e.tipoEmbalagem));
        p("tara_total").setFloat(e.tara);
        p("reimpressao").setInteger(e.reimpressao);
        p("producao").setInteger(e.producao);
        p("reprocessamento").setInteger(e.reprocessamento);
        p("tara_embalagem").setFloat(e.taraEmbalagem);
        p("tara_caixa").setFloat(e.taraCaixa);
        p("id_tabela_pcp").setValue(valor(e.idTabelaPcp));
        p("id_idioma").setValue(valor(e.idIdioma));
        p("id_item_tabela_pcp").setValue(valor(e.idItemTabelaPcp));
        p("data_impressa").setValue(dataTrunc(e.dataImpressa));
        p("data_abate").setValue(dataVariant(e.dataAbate));
        p("id_lote_anterior").setValue(valor(e.idLoteAnteriorRep));
        p("data_congelamento").setValue(dataVariant(e.dataCongelamento));
        p("sexo").setValue(valor(e.sexo));
        p("codigo_sif").setText(e.codigoSif);
        p("id_local_producao").setValue(valor(e.idLocalProducao));
        p("id_linha_producao").setFloat(e.idLinhaProducao);
        p("id_ordem_venda").setValue(valor(e.idOrdemVenda));
        p("sequencial_pedido").setValue(valor(e.sequencialPedido));
        // Resolved for each box and written back to the record, so the next label of the run
        // starts from the pallet this one went onto. If the job fills pallet 10 and 12 is opened,
        // the following boxes are stored on 12.
        e.idPallet = palletAtual(m_db, valor(e.idPallet));
        p("id_pallet").setValue(e.idPallet);
        p("nome_terminal").setText(e.nomeTerminal);
        // A 0 in this and the other columns bound through nuloSeZero means no value and is stored
        // as Null.
        p("peso_padrao_real").setValue(nuloSeZero(e.pesoPadraoReal));
        p("id_processo").setValue(nuloSeZero(e.idProcesso));
        p("agruparprocesso").setText(e.agruparProcesso);
        p("utiliza_processo_producao").setInteger(e.utilizaProcessoProducao ? 1 : 0);
        p("qtde_vara").setFloat(e.qtdeVara);
        p("id_recipiente_industrial").setValue(nuloSeZero(e.idRecipienteIndustrial));
        p("tara_total_vara").setFloat(e.taraTotalVara);
        p("peso_recipiente").setFloat(e.pesoRecipiente);
        p("id_recepcao_origem").setValue(nuloSeZero(e.idRecepcaoOrigem));
        p("id_rastreio_origem").setValue(nuloSeZero(e.idRastreioOrigem));
        // From here on the box may exist. An error in any later part reaches the catch below,
        // where DesfazEtiqueta removes it by its key.
        q.execSql();

        // Applies only when the new box is a reprocessing and names the earlier box it was made
        // from.
        if (e.reprocessamento == 1 && !vazio(e.idLoteAnteriorRep)) {
            // The reprocessed box leaves stock. Its movement's key is kept (read inside the same
            // transaction, so no other session's row can be taken for it) for the undo.
            fl::db::Database *db = fl::db::Database::find(m_db);
            if (!db)
                throw fl::db::DbError(QStringLiteral("unknown database name '%1'").arg(m_db));
            // The cancel mark and the stock exit belong together: leaving this block by an
            // exception gives up both.
            fl::db::TransactionGuard transacao(*db);
            Query a(m_db);
            // Collects the values the stock movement needs. The LEFT JOINs keep the box even
            // without a product or material row, and the store is the one of the box itself if
            // set, else the one of its material.
            a.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ l.id_lote_entrada, l.sequencial_produto, l.numero_caixa,"),
                           QStringLiteral("       l.data_producao, l.peso, l.tipo_movimento, l.especie_movimento,"),
                           QStringLiteral("       NVL(l.codigo_almoxarifado, m.codigo_almoxarifado) codigo_almoxarifado"),
                           QStringLiteral("  FROM TARVO_PCP.LOTE_ENTRADA l"),
                           QStringLiteral("  LEFT JOIN TARVO_VEN.PRODUTO p ON p.sequencial_produto = l.sequencial_produto"),
                           QStringLiteral("  LEFT JOIN TARVO_MAT.MATERIAL m ON m.codigo_material = p.codigo_material"),
                           QStringLiteral(" WHERE l.id_lote_entrada = :id")});
            a.param(QStringLiteral("id")).setValue(e.idLoteAnteriorRep);
            a.open();
            // An earlier box that is not found is passed over. m_idContaCorrenteGerado then stays
            // Null, so the undo looks for no movement.
            if (!a.eof()) {
                Query u(m_db);
                u.setSql(QStringLiteral("UPDATE /*PRG #8214*/ TARVO_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 1, CANCELADO = 1 WHERE ID_LOTE_ENTRADA = :id"));
                u.param(QStringLiteral("id")).setValue(e.idLoteAnteriorRep);
                u.execSql();
                Query c(m_db);
                // Books the exit ('S') with the earlier box's own product, weight and movement
                // type, not those of the new box.
                c.setSqlLines({QStringLiteral("begin"),
                               QStringLiteral("  tarvo_pcp.pkg_conta_corrente_lote.incluir(:id, NULL, :seq, :almox, :numero, :data,"),
                               QStringLiteral("    :peso, :id_origem, :tipo, :especie, 'S', 0);"),
                               QStringLiteral("end;")});
                c.param(QStringLiteral("id")).setValue(a.field(QStringLiteral("ID_LOTE_ENTRADA")).value());
                c.param(QStringLiteral("seq")).setValue(a.field(QStringLiteral("SEQUENCIAL_PRODUTO")).value());
                c.param(QStringLiteral("almox")).setValue(a.field(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
                c.param(QStringLiteral("numero")).setValue(a.field(QStringLiteral("NUMERO_CAIXA")).value());
                c.param(QStringLiteral("data")).setValue(a.field(QStringLiteral("DATA_PRODUCAO")).value());
                c.param(QStringLiteral("peso")).setValue(a.field(QStringLiteral("PESO")).value());
                c.param(QStringLiteral("id_origem")).setValue(a.field(QStringLiteral("ID_LOTE_ENTRADA")).value());
                c.param(QStringLiteral("tipo")).setValue(a.field(QStringLiteral("TIPO_MOVIMENTO")).value());
                c.param(QStringLiteral("especie")).setValue(a.field(QStringLiteral("ESPECIE_MOVIMENTO")).value());
                c.execSql();
                Query k(m_db);
                // The highest key among the exits of this box is taken as the movement just
                // booked.
                k.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ MAX(id_conta_corrente_lote) id FROM tarvo_pcp.conta_corrente_lote"),
                               QStringLiteral(" WHERE id_lote_entrada = :id AND entrada_saida = 'S'")});
                k.param(QStringLiteral("id")).setValue(e.idLoteAnteriorRep);
                k.open();
                m_idContaCorrenteGerado = k.field(0).value();
            }
            transacao.commit();
        }

        // Runs only when the screen passed a query of internal labels and it is open.
        if (e.Q_EtiquetaInterna && e.Q_EtiquetaInterna->active()) {
            // The screen's query: its rows were fetched by the screen; only the keys are read here.
            std::vector<QVariant> ids;
            // Without an ID column the index is negative and the list stays empty, so no label is
            // claimed.
            const int coluna = e.Q_EtiquetaInterna->fieldIndex(QStringLiteral("ID"));
            if (coluna >= 0)
                for (const auto &linha : e.Q_EtiquetaInterna->allRows())
                    ids.push_back(linha.at(coluna));
            // Each label is claimed only while free, all of them or none: a label another box took
            // in the meantime fails this box (the claims made so far are rolled back).
            fl::db::Database *db = fl::db::Database::find(m_db);
            if (!db)
                throw fl::db::DbError(QStringLiteral("unknown database name '%1'").arg(m_db));
            fl::db::TransactionGuard transacao(*db);
            Query u(m_db);
            u.setSqlLines({QStringLiteral("UPDATE /*PRG #8214*/ TARVO_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :box"),
                           QStringLiteral(" WHERE ID_ETIQUETA_INTERNA = :id AND NVL(ID_LOTE_ENTRADA, 0) = 0")});
            for (const QVariant &id : ids) {
                u.param(QStringLiteral("box")).setValue(e.idLoteEntradaGerado);
                u.param(QStringLiteral("id")).setValue(id);
                // Zero rows changed means the label already belongs to a box. With labels 1, 2 and
                // 3 and label 2 taken, the throw happens before commit, so label 1 is free again.
                if (u.execSql() != 1)
                    throw fl::db::DbError(QStringLiteral("Etiqueta interna (%1) já utilizada em outra caixa!").arg(id.toString()));
            }
            transacao.commit();
            // The query lives on the screens' connection: it is reopened on their thread.
            fl::db::Query *interna = e.Q_EtiquetaInterna;
            jobs::runOnUi([interna] {
                try {
                    interna->close();
                    interna->open();
                    // Read to the end: a statement left open would keep the screens' connection
                    // on an old snapshot, and its next write would fail as locked.
                    interna->recordCount();
                } catch (const std::exception &erro) {
                    qCWarning(lcCaixa) << "internal labels not reopened:" << erro.what();
                }
            });
        }

        // Logs the box as automatic production, tied to its pre-label and production line.
        if (e.geraProducaoAutomatica) {
            Query a(m_db);
            a.setSqlLines({QStringLiteral("INSERT /*PRG #8214*/ INTO tarvo_pcp.producao_automatica (id_producao_automatica,"),
                           QStringLiteral("  id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao,"),
                           QStringLiteral("  usuario_criacao, mensagem_erro, id_tabela_pcp, origem_automatica, string_plc)"),
                           QStringLiteral("VALUES (tarvo_pcp.sq_producao_automatica.NEXTVAL, :linha, :pre, :box, :data, SYSDATE,"),
                           QStringLiteral("  USER, :mensagem, :ordem, 0, :plc)")});
            a.param(QStringLiteral("linha")).setFloat(e.idLinhaProducao);
            a.param(QStringLiteral("pre")).setFloat(e.PreEtiquetaID);
            a.param(QStringLiteral("box")).setValue(e.idLoteEntradaGerado);
            // The full production time is kept here, whereas the box record has only the day.
            a.param(QStringLiteral("data")).setValue(data(e.dataProducao));
            a.param(QStringLiteral("mensagem")).setText(QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
            a.param(QStringLiteral("ordem")).setValue(valor(e.idTabelaPcp));
            a.param(QStringLiteral("plc")).setText(StringPLC(e.PreEtiquetasLeitura, e.PreEtiquetaQtdePecas, e.pesoLiquido));
            a.execSql();
        }
        return true;
    } catch (const std::exception &erro) {
        // The same text goes to the operator and, with its reason code in front, to the undo.
        const QString mensagem = kPrefixoRegistro + QString::fromUtf8(erro.what());
        m_msg.mostra(mensagem, kFonteRegistro, true);
        // If drawing the key itself failed, it is still empty from NovaEtiqueta and the undo finds
        // nothing to delete.
        DesfazEtiqueta(QString::fromUtf8(kMotivoRegistroCaixa) + mensagem);
        return false;
    }
}

// ---- Slaughter-lot shares --------------------------------------------------------------------

bool RegrasCaixa::AtualizaLoteAbate()
{
    // Takes the list out of the record. The next label of the run finds none and returns true at
    // once, so the shares are written to one box only.
    std::shared_ptr<TListaLoteAbate> lista = std::move(m_etq.listaLoteAbate);
    m_etq.listaLoteAbate.reset();
    if (!lista)
        return true;
    try {
        for (auto it = lista->begin(); it != lista->end();) {
            // Drawn for each share, although only the INSERT uses it; a share that is added to an
            // existing row leaves a gap in the sequence.
            const QVariant chave = ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"));
            Query u(m_db);
            // Adds to an existing share first; only when no row matched is one inserted. A lot
            // listed twice with 3 and 2 pieces inserts 3 and then updates it to 5. An empty
            // quantity counts as 0.
            u.setSqlLines({QStringLiteral("UPDATE /*PRG #8214*/ tarvo_pcp.lote_entrada_lote_abate"),
                           QStringLiteral("   SET quantidade_peca = NVL(quantidade_peca, 0) + NVL(:qtd, 0)"),
                           QStringLiteral(" WHERE id_lote_entrada = :box AND id_lote_abate = :lote")});
            u.param(QStringLiteral("qtd")).setValue(valor(it->quantidadePeca));
            u.param(QStringLiteral("box")).setValue(m_etq.idLoteEntradaGerado);
            u.param(QStringLiteral("lote")).setValue(valor(it->idLoteAbate));
            if (u.execSql() == 0) {
                Query i(m_db);
                i.setSqlLines({QStringLiteral("INSERT /*PRG #8214*/ INTO tarvo_pcp.lote_entrada_lote_abate"),
                               QStringLiteral("  (id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate, quantidade_peca)"),
                               QStringLiteral("VALUES (:id, :box, :lote, NVL(:qtd, 0))")});
                i.param(QStringLiteral("id")).setValue(chave);
                i.param(QStringLiteral("box")).setValue(m_etq.idLoteEntradaGerado);
                i.param(QStringLiteral("lote")).setValue(valor(it->idLoteAbate));
                i.param(QStringLiteral("qtd")).setValue(valor(it->quantidadePeca));
                i.execSql();
            }
            it = lista->erase(it); // the share is written: drop it
        }
        return true;
    } catch (const std::exception &erro) {
        // Partly written shares are not taken back one by one: the undo is asked to remove the box
        // they belong to.
        const QString mensagem = kPrefixoRegistro + QString::fromUtf8(erro.what());
        m_msg.mostra(mensagem, kFonteRegistro, true);
        DesfazEtiqueta(QString::fromUtf8(kMotivoLoteAbate) + mensagem);
        return false;
    }
}

// ---- Shelf position --------------------------------------------------------------------------

void RegrasCaixa::AtualizaPrateleira()
{
    // Type P uses the shelves set aside for this product, type A those without a product. With any
    // other type no position is taken.
    const QString tipo = m_etq.tipoPrateleira.trimmed().toUpper();
    if (tipo != QLatin1String("P") && tipo != QLatin1String("A"))
        return;
    const QString prateleiras = tipo == QLatin1String("P") ? QStringLiteral("p.sequencial_produto = :seq")
                                                           : QStringLiteral("p.sequencial_produto IS NULL");
    auto bindSeq = [&](Query &q) {
        // The condition for type A has no :seq, so the parameter is looked up first and bound only
        // when the SQL contains it.
        if (auto *s = q.findParam(QStringLiteral("seq")))
            s->setFloat(m_etq.sequencialProduto);
    };
    try {
        // A position is taken by one UPDATE that only succeeds while it is still free: when
        // another job took it first, the next free position is chosen again.
        for (int tentativa = 0; tentativa < 20; ++tentativa) {
            Query cheia(m_db);
            // Counts the shelf numbers whose last position, the one with the highest key, is
            // taken. It decides how the next position is chosen.
            cheia.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ COUNT(*) n FROM tarvo_pcp.item_prateleira i"),
                               QStringLiteral(" WHERE i.id_lote_entrada IS NOT NULL AND i.id_item_prateleira IN"),
                               QStringLiteral("   (SELECT MAX(i2.id_item_prateleira) FROM tarvo_pcp.item_prateleira i2"),
                               QStringLiteral("      JOIN tarvo_pcp.prateleira p ON p.id_prateleira = i2.id_prateleira"),
                               QStringLiteral("     WHERE ") + prateleiras + QStringLiteral(" GROUP BY p.numero_prateleira)")});
            bindSeq(cheia);
            cheia.open();
            Query livre(m_db);
            if (cheia.field(0).asInteger() > 0) {
                // Some shelf has been filled to its end: any free position will do, gaps included,
                // in the order of aisle, shelf and position.
                livre.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ i.id_item_prateleira FROM tarvo_pcp.item_prateleira i"),
                                   QStringLiteral("  JOIN tarvo_pcp.prateleira p ON p.id_prateleira = i.id_prateleira"),
                                   QStringLiteral(" WHERE ") + prateleiras + QStringLiteral(" AND i.id_lote_entrada IS NULL"),
                                   QStringLiteral(" ORDER BY p.corredor, p.numero_prateleira, i.ordem, i.id_item_prateleira")});
            } else {
                // No shelf is full yet: continue after the highest order in use. With orders 1 to
                // 4 taken and 2 freed since, the next is 5; the gap at 2 waits until a shelf is
                // full. With nothing taken, NVL makes it order 1.
                livre.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ i.id_item_prateleira FROM tarvo_pcp.item_prateleira i"),
                                   QStringLiteral("  JOIN tarvo_pcp.prateleira p ON p.id_prateleira = i.id_prateleira"),
                                   QStringLiteral(" WHERE ") + prateleiras + QStringLiteral(" AND i.id_lote_entrada IS NULL"),
                                   QStringLiteral("   AND i.ordem = (SELECT NVL(MAX(i3.ordem), 0) + 1 FROM tarvo_pcp.item_prateleira i3"),
                                   QStringLiteral("                   JOIN tarvo_pcp.prateleira p3 ON p3.id_prateleira = i3.id_prateleira"),
                                   QStringLiteral("                  WHERE ") + QString(prateleiras).replace(QStringLiteral("p."), QStringLiteral("p3."))
                                       + QStringLiteral(" AND i3.id_lote_entrada IS NOT NULL)"),
                                   QStringLiteral(" ORDER BY p.corredor, p.numero_prateleira, i.id_item_prateleira")});
            }
            bindSeq(livre);
            livre.open();
            if (livre.eof())
                return; // no free position: no assignment
            Query ocupa(m_db);
            ocupa.setSqlLines({QStringLiteral("UPDATE /*PRG #8214*/ tarvo_pcp.item_prateleira"),
                               QStringLiteral("   SET id_lote_entrada = NVL(:gerado, (SELECT MAX(l.id_lote_entrada) FROM tarvo_pcp.lote_entrada l"),
                               QStringLiteral("                                         WHERE l.numero_caixa = :numero_caixa))"),
                               QStringLiteral(" WHERE id_item_prateleira = :posicao AND id_lote_entrada IS NULL")});
            // Without a generated key, as when this run writes no box record, NVL falls back to
            // the newest box with this number.
            ocupa.param(QStringLiteral("gerado")).setValue(valor(m_etq.idLoteEntradaGerado));
            ocupa.param(QStringLiteral("numero_caixa")).setText(m_etq.numeroCaixa);
            ocupa.param(QStringLiteral("posicao")).setValue(livre.field(0).value());
            // No row changed means another job took the position between the SELECT and this
            // UPDATE, so the loop looks again.
            if (ocupa.execSql() > 0)
                return;
        }
        throw fl::db::DbError(QStringLiteral("Nenhuma posição de prateleira pôde ser reservada."));
    } catch (const std::exception &erro) {
        // The undo deletes the box if this run recorded it, with the shelf error as the reason.
        DesfazEtiqueta(QString::fromUtf8(kMotivoPrateleira) + QString::fromUtf8(erro.what()));
    }
}

// ---- Marks -----------------------------------------------------------------------------------

void RegrasCaixa::MarcaRegistroAbate()
{
    if (!m_etq.setaImpressaoClassificacaoFinalRastreabilidade || m_etq.cracha.trimmed().isEmpty())
        return;
    // Only the first four characters of the badge are compared, within one slaughter date and
    // company: "01231" marks each row whose badge begins with "0123".
    const QStringList onde = {QStringLiteral(" WHERE SUBSTR(cracha, 1, 4) = SUBSTR(:cracha, 1, 4)"),
                              QStringLiteral("   AND data_abate = :data_abate AND codigo_empresa = :codigo_empresa")};
    auto bind = [&](Query &q) {
        q.param(QStringLiteral("cracha")).setText(m_etq.cracha);
        q.param(QStringLiteral("data_abate")).setValue(dataVariant(m_etq.dataAbate));
        q.param(QStringLiteral("codigo_empresa")).setValue(valor(m_etq.codigoEmpresa));
    };
    // A second copy is marked only on rows already printed once. If there are none, the code below
    // records a first print instead.
    if (m_etq.seta2ViaImpressa) {
        Query s(m_db);
        s.setSqlLines(QStringList{QStringLiteral("UPDATE /*PRG #8214*/ TARVO_PEC.REGISTRO_ABATE"),
                                  QStringLiteral("   SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER)")}
                      + onde + QStringList{QStringLiteral("   AND IMPRIMIU = 1")});
        bind(s);
        if (s.execSql() > 0)
            return;
    }
    Query i(m_db);
    i.setSqlLines(QStringList{QStringLiteral("UPDATE /*PRG #8214*/ TARVO_PEC.REGISTRO_ABATE SET IMPRIMIU = 1")} + onde);
    bind(i);
    i.execSql();
}

// Called after the label has been printed, so an error is shown and returned but the box is not
// undone.
bool RegrasCaixa::MarcaSegundaVia()
{
    fl::db::Database *db = fl::db::Database::find(m_db);
    try {
        if (!db)
            throw fl::db::DbError(QStringLiteral("unknown database name '%1'").arg(m_db));
        // The mark on the box and its history row are committed together or not at all.
        fl::db::TransactionGuard transacao(*db);
        Query u(m_db);
        if (!vazio(m_etq.idLoteEntrada)) {
            u.setSqlLines({QStringLiteral(" update /*PRG #8214*/ tarvo_pcp.lote_entrada "), QStringLiteral("    set segunda_via = 1 "),
                           QStringLiteral("  where id_lote_entrada = :id_lote_entrada ")});
            u.param(QStringLiteral("id_lote_entrada")).setValue(m_etq.idLoteEntrada);
            u.execSql();
            Query h(m_db);
            h.setSqlLines({QStringLiteral("INSERT /*PRG #8214*/ INTO TARVO_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO)"),
                           QStringLiteral("VALUES (:id_lote_entrada, :id_motivo, :estacao)")});
            h.param(QStringLiteral("id_lote_entrada")).setFloat(m_etq.idLoteEntrada.toDouble());
            // An empty reason is written as 0, not as Null.
            h.param(QStringLiteral("id_motivo")).setFloat(vazio(m_etq.idMotivoSegundaVia) ? 0.0 : m_etq.idMotivoSegundaVia.toDouble());
            h.param(QStringLiteral("estacao")).setText(m_etq.nomeTerminal);
            h.execSql();
        } else {
            // A reprint names no box key: the box is marked by its number only when exactly one
            // box carries it, and no history row is written.
            u.setSqlLines({QStringLiteral(" update /*PRG #8214*/ tarvo_pcp.lote_entrada "), QStringLiteral("    set segunda_via = 1 "),
                           QStringLiteral("  where numero_caixa = :numero_caixa "),
                           QStringLiteral("    and (select count(*) from tarvo_pcp.lote_entrada x where x.numero_caixa = :numero_caixa) = 1 ")});
            u.param(QStringLiteral("numero_caixa")).setText(m_etq.numeroCaixa);
            u.execSql();
        }
        transacao.commit();
        return true;
    } catch (const std::exception &erro) {
        m_msg.mostra(kPrefixoRegistro + QString::fromUtf8(erro.what()), kFonteRegistro, true);
        return false;
    }
}

// ---- Undo ------------------------------------------------------------------------------------

void RegrasCaixa::DesfazEtiqueta(const QString &motivo)
{
    // Reverses a box in dependency order: the shelf position lets go of it, the box is deleted,
    // then the box it was made from is restored. Each part runs only if the matching option was on
    // and a key was generated, so a label without a box record leaves the database as it is.
    TEtiqueta &e = m_etq;
    bool executou = false;
    try {
        // Goes before the delete, since the position holds the key of the box.
        if (e.atualizaPrateleira && !vazio(e.idLoteEntradaGerado)) {
            Query q(m_db);
            q.setSqlLines({QStringLiteral(" UPDATE /*PRG #8214*/ tarvo_pcp.item_prateleira "), QStringLiteral("    SET id_lote_entrada = null "),
                           QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada ")});
            q.param(QStringLiteral("id_lote_entrada")).setValue(e.idLoteEntradaGerado);
            q.execSql();
            executou = true;
        }
        if (e.geraLoteEntrada && !vazio(e.idLoteEntradaGerado)) {
            Query q(m_db);
            // The package variables tell the database that this delete cancels a print, and why.
            // They live as long as the database session, so the flag is set back to 0 in the same
            // block.
            q.setSqlLines({QStringLiteral("begin"), QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;"),
                           QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao := :motivo;"),
                           QStringLiteral("  delete tarvo_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada;"),
                           QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;"), QStringLiteral("end;")});
            q.param(QStringLiteral("motivo")).setText(motivo);
            q.param(QStringLiteral("id_lote_entrada")).setValue(e.idLoteEntradaGerado);
            try {
                q.execSql();
            } catch (...) {
                // When the delete fails, the block stops before its last assignment. The flag is
                // therefore cleared on its own, or later deletes on this connection would also
                // count as cancelled prints; then the error goes on to the outer catch.
                Query r(m_db);
                r.setSqlLines({QStringLiteral("begin"), QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;"),
                               QStringLiteral("end;")});
                r.execSql();
                throw;
            }
            executou = true;
        }
        // Puts the reprocessed box back into use, reversing the two marks GeraLoteEntrada set.
        if (e.reprocessamento == 1 && !vazio(e.idLoteAnteriorRep) && !vazio(e.idLoteEntradaGerado)) {
            Query q(m_db);
            q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ TARVO_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0 WHERE ID_LOTE_ENTRADA = :id"));
            q.param(QStringLiteral("id")).setValue(e.idLoteAnteriorRep);
            q.execSql();
            // Deletes exactly the movement this label booked, by the key kept at the time; earlier
            // exits of the same box are not touched.
            if (!vazio(m_idContaCorrenteGerado)) {
                Query d(m_db);
                d.setSql(QStringLiteral("DELETE /*PRG #8214*/ tarvo_pcp.conta_corrente_lote WHERE id_conta_corrente_lote = :id"));
                d.param(QStringLiteral("id")).setValue(m_idContaCorrenteGerado);
                d.execSql();
            }
            executou = true;
        }
        // Commits only when at least one statement ran.
        if (executou) {
            if (fl::db::Database *db = fl::db::Database::find(m_db))
                db->commit();
        }
    } catch (const std::exception &erro) {
        // Shown and not thrown on, because callers reach this from their own error handling.
        m_msg.mostra(kPrefixoRegistro + QString::fromUtf8(erro.what()), kFonteRegistro, true);
    }
    // Cleared even after an error, so a second call for the same label does nothing. That can
    // happen when the shelf step undoes the box and its print fails afterwards.
    e.idLoteEntradaGerado = QVariant();
    m_idContaCorrenteGerado = QVariant();
}

// ---- Formats ---------------------------------------------------------------------------------

QString StringPLC(const QString &leitura, double pecas, double pesoLiquidoKg)
{
    // Kilograms to grams, rounded to three decimals: 12.3456789 kg becomes 12345.679 g.
    const double gramas = std::round(pesoLiquidoKg * 1000.0 * 1000.0) / 1000.0;
    // Joins the reading, the pieces in two digits and the grams with '%': "ABC", 5 pieces and 12.5
    // kg give "ABC%05%12500g". Fifteen significant digits hide binary rounding residue and keep
    // ordinary weights out of exponent notation.
    return leitura + QLatin1Char('%') + fl::report::formatNumber(pecas, QStringLiteral("00")) + QLatin1Char('%')
           + QString::number(gramas, 'g', 15) + QLatin1Char('g');
}

} // namespace fl::labels
