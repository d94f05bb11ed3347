/*
 * Decides whether a labelled box may be reversed, words the answers for the operator, and carries
 * out the reversal in the database. The two refusal functions work on a box record already loaded,
 * add their own tests, and then share one helper for origin, earlier reversal and shipment; the
 * first test that fails supplies the answer. The pallet lookup tells the caller whether to ask
 * before going on. The execution step repeats none of these tests, so the caller must have run
 * them first. It takes the box by its lot entry id and does its work inside one transaction.
 */
#include "station/rules/EstornoEtiqueta.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace fl::station {

using fl::db::Query;

QString avisoEstornoNaoConfigurado()
{
    return QStringLiteral("ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em "
                          "Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");
}

QString avisoMotivoPadraoAusente()
{
    return QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!");
}

QString perguntaEstornaUltima()
{
    return QStringLiteral("Deseja estornar a última pesagem?");
}

QString avisoSemUltimaEtiqueta()
{
    return QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! ");
}

// The letter is trimmed but compared with case, so "P " matches and "p" does not. The phrase
// completes the sentence built in recusaComum; with an unknown letter that sentence simply ends
// after "estornada ".
QString fraseOrigem(const QString &origem)
{
    const QString o = origem.trimmed();
    if (o == QLatin1String("M"))
        return QStringLiteral("pelo Miúdos!");
    if (o == QLatin1String("P"))
        return QStringLiteral("pela Desossa!");
    if (o == QLatin1String("E"))
        return QStringLiteral("pelo Embutidos!");
    if (o == QLatin1String("I"))
        return QStringLiteral("pelo Industrializados!");
    if (o == QLatin1String("T"))
        return QStringLiteral("pelo Tendal!");
    return {};
}

namespace {

Recusa corpo(const QString &texto, int fonte, bool vermelho = true)
{
    // Filled by position, so the order of the fields in Recusa matters here and in the other
    // initialisers of this file.
    return Recusa{Recusa::Forma::Corpo, texto, fonte, vermelho};
}

// Another origin, already reversed, shipped: shared by both reversals.
Recusa recusaComum(const CaixaProducao &c, const QString &origemEstacao)
{
    // Both sides are trimmed, so a padded "P  " equals "P". Two blank origins also count as equal
    // and go on to the next tests.
    if (c.origem.trimmed() != origemEstacao.trimmed()) {
        // A box without origin gets no message, but it is not reversed here either.
        if (c.origem.trimmed().isEmpty())
            return Recusa{Recusa::Forma::Corpo, QString(), 0, false};
        return corpo(QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" deverá ser estornada ")
                         + fraseOrigem(c.origem),
                     20, false);
    }
    if (c.estorno != 0)
        return corpo(QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" já passou pelo Estorno!"), 20);
    if (c.expedido != 0)
        return corpo(QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" já foi Expedida!"), 20);
    // A default Recusa has Forma::Nenhuma and converts to false, which callers read as permission
    // to go on. The blank-origin case above uses Corpo with empty text instead, so it converts to
    // true and still refuses.
    return {};
}

} // namespace

Recusa recusaEstornoEscolhida(const CaixaProducao &c, const QString &origemEstacao)
{
    // The layout and block tests come before the shared ones, so a blocked box that was also
    // shipped is reported as blocked. They answer with a warning box, where the font size stays 0.
    if (!c.layoutAtivo())
        return Recusa{Recusa::Forma::Aviso,
                      QStringLiteral("Layout (") + c.idLayoutExp.toString()
                          + QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a cópia! [")
                          + c.numeroCaixa + QStringLiteral("]"),
                      0, false};
    if (c.bloqueado == 1)
        return Recusa{Recusa::Forma::Aviso,
                      QStringLiteral("A Etiqueda informada [") + c.numeroCaixa
                          + QStringLiteral("] encontra-se BLOQUEADA! Não é possível efetuar o estorno!"),
                      0, false};
    return recusaComum(c, origemEstacao);
}

Recusa recusaEstornoUltima(const CaixaProducao &c, const QString &origemEstacao)
{
    // Tested first because it sends the operator to another button: a box made from a pre-label
    // gets this answer even when it was already reversed or shipped.
    if (c.possuiPreEtiqueta)
        return corpo(QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. Utilize o "
                                    "botão \"Estorno\" !"),
                     15, false);
    return recusaComum(c, origemEstacao);
}

Recusa recusaTempoEstorno(qint64 segundos, const QVariant &limite, const QDateTime &dataEtiqueta)
{
    // A missing limit must leave before the conversion below, which would turn it into 0 and
    // refuse any label older than 0 seconds.
    if (limite.isNull() || !limite.isValid())
        return {};
    const qint64 l = limite.toLongLong();
    // The limit itself is still allowed: with a limit of 60, 60 seconds passes and 61 is refused.
    if (segundos <= l)
        return {};
    return Recusa{Recusa::Forma::Aviso,
                  QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma ultrapassou o "
                                 "limite de ")
                      + QString::number(l) + QStringLiteral(" segundos parametrizados. Data Produção Etiqueta: ")
                      + dataEtiqueta.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("!"),
                  0, false};
}

std::optional<PalletDaCaixa> palletDaCaixa(const QString &numeroCaixa)
{
    Query q;
    // The inner join gives no row for a box without a pallet. The subquery counts the boxes on the
    // pallet including this one, so a box alone on its pallet gives qtde 1, which pedeConfirmacao
    // does not ask about.
    q.setSql(QStringLiteral(" select /*PRG# 4902*/ p.situacao , p.id_pallet,\n"
                            "        (select count(*) from tarvo_pcp.lote_entrada x where x.id_pallet = p.id_pallet) qtde\n"
                            "   from tarvo_pcp.lote_entrada l\n"
                            "   join tarvo_pcp.pallet p on p.id_pallet = l.id_pallet\n"
                            "  where l.numero_caixa = :numero_caixa"));
    q.param(QStringLiteral("numero_caixa")).setText(numeroCaixa.trimmed());
    q.open();
    // No value covers both an unknown box number and a box that is on no pallet; the caller cannot
    // tell them apart.
    if (q.eof())
        return std::nullopt;
    PalletDaCaixa p;
    p.idPallet = q.field(QStringLiteral("id_pallet")).asInteger();
    p.situacao = q.field(QStringLiteral("situacao")).asString();
    p.qtde = q.field(QStringLiteral("qtde")).asInteger();
    return p;
}

QString perguntaPalletFinalizado(qint64 idPallet)
{
    return QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet ") + QString::number(idPallet)
           + QStringLiteral(" já finalizado, caso confirme a operação uma nova Etiqueta de Pallet será impressa!");
}

void executaEstorno(const PedidoEstorno &pedido, const std::function<void()> &mesmaTransacao)
{
    fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("Banco de dados \"Data_Base\" não encontrado."));
    // The id is bound as a floating value, which is exact for whole numbers up to 2^53.
    const double id = static_cast<double>(pedido.idLoteEntrada);
    // Opened before the first statement, so an exception from any step below leaves the function
    // without reaching the commit and the earlier steps are undone.
    fl::db::TransactionGuard tx(*db);
    {
        Query q;
        // The shelf slot row stays and only loses its link to the box. No matching row is not
        // treated as an error, so boxes that never had a slot pass through here too.
        q.setSql(QStringLiteral(" UPDATE /*PRG# 4902*/ tarvo_pcp.item_prateleira     SET id_lote_entrada = null   WHERE "
                                "id_lote_entrada =  :id_lote_entrada"));
        q.param(QStringLiteral("id_lote_entrada")).setFloat(id);
        q.execSql();
    }
    {
        Query q;
        q.setSql(QStringLiteral(" BEGIN  TARVO_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO(:ID_LOTE_ENTRADA); END; "));
        q.param(QStringLiteral("ID_LOTE_ENTRADA")).setFloat(id);
        q.execSql();
    }
    if (pedido.liberaProducaoAutomatica) {
        Query q;
        // The WHERE clause sees the id as it was before the update, so clearing it and writing the
        // message in one statement works. Split in two, the message would have to be written
        // first, since the cleared id no longer finds the row. A reason "Peso errado" is stored as
        // "REGISTRO ESTORNADO - < Peso errado > ".
        q.setSql(QStringLiteral(" UPDATE /*PRG# 4902*/ tarvo_pcp.producao_automatica    SET id_lote_entrada = null,\n"
                                "        mensagem_erro = :mensagem_erro  WHERE id_lote_entrada = :id_lote_entrada"));
        q.param(QStringLiteral("mensagem_erro"))
            .setText(QStringLiteral("REGISTRO ESTORNADO - < ") + pedido.descricaoMotivo + QStringLiteral(" > "));
        q.param(QStringLiteral("id_lote_entrada")).setFloat(id);
        q.execSql();
    }
    {
        Query q;
        q.setSql(QStringLiteral(" BEGIN   UPDATE /*PRG# 4902*/ tarvo_pcp.etiqueta_interna      SET id_lote_entrada = null "
                                "    WHERE id_lote_entrada = :id_lote_entrada; END; "));
        q.param(QStringLiteral("id_lote_entrada")).setFloat(id);
        q.execSql();
    }
    {
        Query q;
        // Runs after the shelf, process, automatic-production and internal label steps, which all
        // find their rows through the same lot entry id.
        q.setSql(QStringLiteral("BEGIN  tarvo_pcp.pkg_lote_entrada.estorna_lote_entrada(:id_lote_entrada,:id_motivo_estorno); END;"));
        q.param(QStringLiteral("id_lote_entrada")).setFloat(id);
        if (pedido.idMotivoEstorno.isNull() || !pedido.idMotivoEstorno.isValid())
            q.param(QStringLiteral("id_motivo_estorno")).setNull();
        else
            q.param(QStringLiteral("id_motivo_estorno")).setFloat(pedido.idMotivoEstorno.toDouble());
        q.execSql();
    }
    // Called before the commit so that its work stands or falls with the reversal: if it throws,
    // the box is not reversed either. It must not commit by itself. An empty function is skipped.
    if (mesmaTransacao)
        mesmaTransacao();
    tx.commit();
}

QString descricaoMotivoEstorno(const QVariant &idMotivo)
{
    // Null, blank and non-numeric reasons return an empty text without a query, the same result as
    // a number that has no row. For example " 12 " is looked up as 12, while "abc" stops at the
    // conversion check.
    if (idMotivo.isNull() || !idMotivo.isValid() || idMotivo.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    const double codigo = idMotivo.toString().trimmed().toDouble(&ok);
    if (!ok)
        return {};
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4903*/ M.DESCRICAO FROM TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO M "
                            "WHERE M.ID_MOTIVO_ESTORNO = :ID_MOTIVO_ESTORNO"));
    q.param(QStringLiteral("ID_MOTIVO_ESTORNO")).setFloat(codigo);
    q.open();
    return q.eof() ? QString() : q.field(QStringLiteral("DESCRICAO")).asString();
}

QString mensagemEstornoRealizado()
{
    // The text depends on the setting alone, not on the outcome of the reversal, so it belongs
    // after executaEstorno has returned without an exception. An absent or null setting counts as
    // no workflow, as does text that is not a number, because toInt gives 0 for it.
    const QVariant wf = ValorConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"));
    if (wf.isValid() && !wf.isNull() && wf.toInt() != 0)
        return QStringLiteral("Estorno encaminhado para aprovação!");
    return QStringLiteral("Estorno de Etiqueta realizado com sucesso!");
}

} // namespace fl::station
