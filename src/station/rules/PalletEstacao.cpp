/*
 * Keeps the production pallet of one order item at a workstation in step with the boxes labelled
 * on it. The item's settings are read once and held by the station object, while pallet state and
 * quantities are queried again at each step, since other stations can change the same rows.
 * Enabling the panel finds or opens a pallet; after each box the quantities are refreshed, and a
 * balance of zero or less closes the pallet, hands out its label and opens the next. Going back to
 * an earlier pallet, by request or after a reversal, runs through one shared swap of two states:
 * 'I' is open, 'C' closed and 'E' ended. The panel struct carries the result of these steps and
 * also supplies the pallet ids that closing and reopening act on, so it must be filled first.
 */
#include "station/rules/PalletEstacao.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace fl::station {

using fl::db::Query;

namespace {

// Finds the connection registered as "Data_Base" for the transaction guards below; a missing
// registration raises a DbError here instead of leaving a null pointer to dereference.
fl::db::Database &dataBase()
{
    fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("Banco de dados \"Data_Base\" não encontrado."));
    return *db;
}

// A numeric 0 is not empty here, because its text is "0"; callers for whom 0 means "not set" must
// test that themselves, as almoxarifadoNovo does.
bool vazio(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The produced quantity of a pallet: the item's boxes for 'C', else their net weight.
const QString kProduzida = QStringLiteral(
    "(SELECT CASE WHEN :unidade = 'C' THEN COUNT(L.ID_LOTE_ENTRADA) ELSE SUM(L.PESO) END\n"
    "   FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET %1)");

// The programmed quantity comes from the caller because the pallet queries do not select it. The
// balance may go negative: 500 kg programmed and 512.3 kg produced give -12.3, which aposCaixa
// treats as full. For weights, SUM over no boxes is NULL, so the tests for an empty pallet rely on
// asFloat reading that as 0.
SituacaoPallet leSituacao(const Query &q, double programada)
{
    SituacaoPallet s;
    s.idPallet = q.field(QStringLiteral("ID_PALLET")).asInteger();
    s.situacao = q.field(QStringLiteral("SITUACAO")).asString();
    s.programada = programada;
    s.produzida = q.field(QStringLiteral("QUANTIDADE_PRODUZIDA")).asFloat();
    s.saldo = programada - s.produzida;
    return s;
}

} // namespace

std::optional<ItemPallet> itemPallet(qint64 idItemTabelaPcp)
{
    Query q;
    // Only the order is an inner join. Line, product and material are left joins, so an item
    // lacking one of them still returns a row with those columns null. The warehouse is the item's
    // own, or the material's when the item has none.
    q.setSql(QStringLiteral(
        "SELECT /*PRG# 4902*/ I.ID_ITEM_TABELA_PCP, I.IMPRIME_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET,\n"
        "       I.UNIDADE_PRODUZIDA_PALLET, I.PALLET_DISTINTO, NVL(I.ENDERECAR_AUTOMATICAMENTE, 0) ENDERECAR_AUTOMATICAMENTE,\n"
        "       I.ID_ENDERECO_ALMOXARIFADO, COALESCE(I.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO,\n"
        "       LP.CODIGO_ALMOXARIFADO_PRODUCAO, I.ID_LAYOUT_ETIQUETA_PALLET, LP.CODIGO_EMPRESA, LP.ID_LINHA_PRODUCAO,\n"
        "       P.CODIGO_PRODUTO\n"
        "  FROM TARVO_PCP.ITEM_TABELA_PCP I\n"
        "  JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
        "  LEFT JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO\n"
        "  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
        " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp"));
    q.param(QStringLiteral("id_item_tabela_pcp")).setInteger(idItemTabelaPcp);
    q.open();
    if (q.eof())
        return std::nullopt;
    ItemPallet i;
    i.idItemTabelaPcp = idItemTabelaPcp;
    i.imprimeEtiquetaPallet = static_cast<int>(q.field(QStringLiteral("IMPRIME_ETIQUETA_PALLET")).asInteger());
    i.quantidadeProgramada = q.field(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET")).asFloat();
    i.unidade = q.field(QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).asString();
    i.palletDistinto = static_cast<int>(q.field(QStringLiteral("PALLET_DISTINTO")).asInteger());
    i.enderecarAutomaticamente = static_cast<int>(q.field(QStringLiteral("ENDERECAR_AUTOMATICAMENTE")).asInteger());
    // The optional columns stay QVariant so that a null remains distinguishable from 0 in the
    // later fallbacks for warehouse and layout.
    i.idEnderecoAlmoxarifado = q.field(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).value();
    i.codigoAlmoxarifado = q.field(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
    i.codigoAlmoxarifadoLinha = q.field(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO")).value();
    i.idLayoutEtiquetaPallet = q.field(QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET")).value();
    i.codigoEmpresa = q.field(QStringLiteral("CODIGO_EMPRESA")).value();
    i.idLinhaProducao = q.field(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    i.codigoProduto = q.field(QStringLiteral("CODIGO_PRODUTO")).asString();
    return i;
}

// Any code other than 'C', including a blank one, counts as kilograms, matching the ELSE branch of
// the produced quantity query.
QString unidadePallet(const QString &unidade)
{
    return unidade.trimmed() == QLatin1String("C") ? QStringLiteral("Cx") : QStringLiteral("Kg");
}

// 12 boxes give "12" and 1234.5 kg gives "1,234.500". The locale is fixed so that the text does
// not change with the regional settings of the workstation.
QString formataQuantidadePallet(double valor, const QString &unidade)
{
    if (unidade.trimmed() == QLatin1String("C"))
        return QString::number(valor, 'f', 0);
    // The station works with '.' as decimal and ',' as thousands separator.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(valor, 'f', 3);
}

// The terminal name is trimmed once here because the same value is both stored in new pallets and
// compared in the searches; two different forms would make a station miss its own pallet.
PalletEstacao::PalletEstacao(ItemPallet item, QString nomeTerminal)
    : m_item(std::move(item)), m_nomeTerminal(nomeTerminal.trimmed())
{
}

// With PALLET_DISTINTO 1 only this terminal's pallet matches, with 0 that of any terminal. This
// query reads the flag from the item's current row, whereas the previous-pallet search and the
// insert use the copy held in m_item. Should several pallets be open, the lowest id wins through
// the ORDER BY.
std::optional<SituacaoPallet> PalletEstacao::buscaPallet() const
{
    Query q;
    // The inner arg() fills the placeholder inside kProduzida before the outer one inserts it,
    // which limits the total to boxes of this same item.
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ P.ID_PALLET, P.SITUACAO, %1 QUANTIDADE_PRODUZIDA\n"
                            "  FROM TARVO_PCP.PALLET P\n"
                            "  JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP\n"
                            " WHERE P.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
                            "   and p.situacao = 'I'\n"
                            "   and p.origem = 'P'\n"
                            "   and ((i.pallet_distinto = 1 and p.nome_terminal = :nome_terminal) or\n"
                            "        (i.pallet_distinto = 0))\n"
                            " ORDER BY P.ID_PALLET")
                 .arg(kProduzida.arg(QStringLiteral("AND L.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP"))));
    q.param(QStringLiteral("unidade")).setText(m_item.unidade.trimmed());
    q.param(QStringLiteral("id_item_tabela_pcp")).setInteger(m_item.idItemTabelaPcp);
    q.param(QStringLiteral("nome_terminal")).setText(m_nomeTerminal);
    q.open();
    if (q.eof())
        return std::nullopt;
    return leSituacao(q, m_item.quantidadeProgramada);
}

// Looks backwards by id and skips ended pallets: with 120 open, 119 in 'E' and 118 in 'C', the
// result is 118. A pallet in 'I' can also be returned, so callers that want to reopen it must
// still check its state. The produced total here covers all boxes on the pallet, without the item
// filter of buscaPallet.
std::optional<SituacaoPallet> PalletEstacao::buscaPalletAnterior(qint64 idPallet) const
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ P.ID_PALLET, P.SITUACAO, %1 QUANTIDADE_PRODUZIDA\n"
                            "  FROM TARVO_PCP.PALLET P\n"
                            " WHERE P.ID_PALLET = (SELECT MAX(X.ID_PALLET) FROM TARVO_PCP.PALLET X\n"
                            "                       WHERE X.ID_PALLET < :id_pallet\n"
                            "                         and x.situacao <> 'E'\n"
                            "                         and x.origem = 'P'\n"
                            "                         and x.id_item_tabela_pcp = :id_item_tabela_pcp\n"
                            "                         and ((:pallet_distinto = 1 and x.nome_terminal = :nome_terminal) or\n"
                            "                              (:pallet_distinto = 0)))")
                 .arg(kProduzida.arg(QString())));
    q.param(QStringLiteral("unidade")).setText(m_item.unidade.trimmed());
    q.param(QStringLiteral("id_pallet")).setInteger(idPallet);
    q.param(QStringLiteral("id_item_tabela_pcp")).setInteger(m_item.idItemTabelaPcp);
    q.param(QStringLiteral("pallet_distinto")).setInteger(m_item.palletDistinto);
    q.param(QStringLiteral("nome_terminal")).setText(m_nomeTerminal);
    q.open();
    if (q.eof())
        return std::nullopt;
    return leSituacao(q, m_item.quantidadeProgramada);
}

// The sequence number is drawn before the insert, so a call that finds a pallet already open uses
// up a number and leaves a gap in the ids.
qint64 PalletEstacao::AbrePallet(const QVariant &codigoAlmoxarifado)
{
    const double seq = BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                  QStringLiteral("CODIGO_PRODUTO"), QString(), m_item.codigoProduto.trimmed())
                           .toDouble();
    const double novo = ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_PALLET"));
    Query q;
    // The existence test is part of the insert: with the distinct flag at 0 an open pallet of any
    // terminal blocks the new row, otherwise only one of this terminal does. The automatic
    // dismount setting is a scalar subquery, so a company without a parameter row yields NULL and
    // then 0.
    q.setSql(QStringLiteral(
        " INSERT /*PRG# 4902*/ INTO tarvo_pcp.pallet (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA, USUARIO_ABERTURA,\n"
        "        SITUACAO, CODIGO_ALMOXARIFADO, CODIGO_CLIENTE, ID_CAMARA, ID_ORDEM_VENDA, DESMONTAR_AUTOMATICO,\n"
        "        ID_DESTINO_ABATE, TIPO, TARA_PALLET, TARA_RACK, TARA_STRECH, TARA_CANTONEIRA, ID_ITEM_TABELA_PCP,\n"
        "        ORIGEM, NOME_TERMINAL)\n"
        " SELECT :id_pallet, :sequencial_produto, SYSDATE, :usuario, 'I', :codigo_almoxarifado, NULL, NULL, NULL,\n"
        "        NVL((SELECT PR.DESMONTAR_PALLET_LER_ETQ_EXP FROM TARVO_PCP.PARAMETROS PR\n"
        "              WHERE PR.CODIGO_EMPRESA = :codigo_empresa), 0),\n"
        "        NULL, 'N', 0, 0, 0, 0, :id_item_tabela_pcp, 'P', :nome_terminal\n"
        "   FROM DUAL\n"
        "  WHERE NOT EXISTS (SELECT 1 FROM TARVO_PCP.PALLET X\n"
        "                     WHERE X.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp AND X.SITUACAO = 'I' AND X.ORIGEM = 'P'\n"
        "                       AND (:pallet_distinto = 0 OR X.NOME_TERMINAL = :nome_terminal))"));
    q.param(QStringLiteral("id_pallet")).setFloat(novo);
    q.param(QStringLiteral("sequencial_produto")).setFloat(seq);
    q.param(QStringLiteral("usuario")).setText(UsuarioBanco().trimmed());
    q.param(QStringLiteral("codigo_almoxarifado")).setValue(codigoAlmoxarifado);
    q.param(QStringLiteral("codigo_empresa")).setValue(m_item.codigoEmpresa);
    q.param(QStringLiteral("id_item_tabela_pcp")).setInteger(m_item.idItemTabelaPcp);
    q.param(QStringLiteral("nome_terminal")).setText(m_nomeTerminal);
    q.param(QStringLiteral("pallet_distinto")).setInteger(m_item.palletDistinto);
    // One affected row means the drawn id is now the open pallet. Otherwise the pallet that
    // blocked the insert is looked up, and 0 tells the caller that none was found.
    if (q.execSql() == 1)
        return static_cast<qint64>(novo);
    const auto aberto = buscaPallet();
    return aberto ? aberto->idPallet : 0;
}

QVariant PalletEstacao::almoxarifadoNovo(const QVariant &almoxarifadoProcesso) const
{
    if (!vazio(almoxarifadoProcesso) && almoxarifadoProcesso.toDouble() > 0)
        return almoxarifadoProcesso;
    if (!vazio(m_item.codigoAlmoxarifadoLinha))
        return m_item.codigoAlmoxarifadoLinha;
    return m_item.codigoAlmoxarifado;
}

// Refreshes only what changes with each box; the programmed quantity and the unit are set in
// habilitarPallet and stay as they are.
void PalletEstacao::atualizaQuantidades(const SituacaoPallet &s)
{
    m_painel.nId_Pallet = s.idPallet;
    m_painel.pallet = QString::number(s.idPallet);
    m_painel.produzido = formataQuantidadePallet(s.produzida, m_item.unidade);
    m_painel.saldo = formataQuantidadePallet(s.saldo, m_item.unidade);
}

// Clears the offer first, so that each early return leaves the reopen button hidden. Reopening is
// offered only while the open pallet has no production, since trocaPallets refuses to end a pallet
// that holds boxes.
void PalletEstacao::atualizaAnterior()
{
    m_painel.nId_PalletAnterior = 0;
    m_painel.mostraReabrir = false;
    const auto atual = buscaPallet();
    if (!atual || atual->produzida != 0)
        return;
    const auto anterior = buscaPalletAnterior(atual->idPallet);
    if (!anterior)
        return;
    m_painel.nId_PalletAnterior = anterior->idPallet;
    m_painel.mostraReabrir = true;
    m_painel.textoReabrir = QStringLiteral("<F6> Reabrir ") + QString::number(anterior->idPallet);
}

// Starts from a blank panel, which also drops an earlier error message. The resolved warehouse is
// kept in m_almoxarifado so that encerrar can open the next pallet with the same one. The returned
// reference is to the member itself and changes with later calls.
const PainelPallet &PalletEstacao::habilitarPallet(const QVariant &almoxarifadoProcesso)
{
    m_painel = PainelPallet{};
    m_painel.visivel = true;
    m_painel.unidade = unidadePallet(m_item.unidade);
    m_painel.programado = formataQuantidadePallet(m_item.quantidadeProgramada, m_item.unidade);
    m_almoxarifado = almoxarifadoNovo(almoxarifadoProcesso);
    auto atual = buscaPallet();
    // Without a product code no pallet is opened, as the insert needs the product's sequential;
    // the panel is then visible with pallet id 0. After opening, the pallet is read again because
    // another station's pallet may be the one in use.
    if (!atual && !m_item.codigoProduto.trimmed().isEmpty()) {
        AbrePallet(m_almoxarifado);
        atual = buscaPallet();
    }
    if (atual)
        atualizaQuantidades(*atual);
    atualizaAnterior();
    return m_painel;
}

// The item's layout takes precedence, and the company's homogeneous layout is used only when the
// item has none; an inactive item layout does not fall back to it. An empty id means nothing is
// configured, while an id with ativo false means it cannot be used, a difference erroLayoutInativo
// turns into two messages.
PalletEstacao::Layout PalletEstacao::layoutPallet() const
{
    Layout l;
    l.id = m_item.idLayoutEtiquetaPallet;
    if (vazio(l.id)) {
        Query q;
        q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ LAYOUT_PALLET_HOMOGENEO FROM TARVO_PCP.PARAMETROS\n"
                                " WHERE CODIGO_EMPRESA = :codigo_empresa"));
        q.param(QStringLiteral("codigo_empresa")).setValue(m_item.codigoEmpresa);
        q.open();
        if (!q.eof())
            l.id = q.field(QStringLiteral("LAYOUT_PALLET_HOMOGENEO")).value();
    }
    if (vazio(l.id))
        return l;
    Query a;
    a.setSql(QStringLiteral("SELECT /*PRG# 4902*/ ATIVO FROM TARVO_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id_layout_exp"));
    a.param(QStringLiteral("id_layout_exp")).setValue(l.id);
    a.open();
    // A layout id without a matching row counts as inactive, just like a row whose ATIVO is 0.
    l.ativo = !a.eof() && a.field(QStringLiteral("ATIVO")).asInteger() != 0;
    return l;
}

QString PalletEstacao::erroLayoutInativo(const QVariant &idLayout) const
{
    if (vazio(idLayout))
        return QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo "
                              "encontra-se Inativo!");
    return QStringLiteral("O Layout (") + idLayout.toString() + QStringLiteral(") encontra-se inativo! Por favor, verifique! ");
}

// An empty result means the pallet was closed. The layout is checked before the transaction
// begins, so a refusal writes nothing and the pallet stays open for another try.
QString PalletEstacao::ConcluirPallet(qint64 idPallet)
{
    const Layout l = layoutPallet();
    if (!l.ativo)
        return erroLayoutInativo(l.id);
    fl::db::TransactionGuard tx(dataBase());
    if (m_item.enderecarAutomaticamente == 1) {
        Query c;
        c.setSql(QStringLiteral("SELECT /*PRG# 4902*/ ID_CAMARA FROM TARVO_MAT.ENDERECO_ALMOXARIFADO\n"
                                " WHERE ID_ENDERECO_ALMOXARIFADO = :id_endereco"));
        c.param(QStringLiteral("id_endereco")).setValue(m_item.idEnderecoAlmoxarifado);
        c.open();
        // When the address has no row, the chamber is passed as null and the allocation is still
        // called.
        const QVariant camara = c.eof() ? QVariant() : c.field(QStringLiteral("ID_CAMARA")).value();
        Query a;
        a.setSql(QStringLiteral(" begin      tarvo_pcp.pkg_pallet.alocar_pallet(:id_pallet, :id_endereco, :id_camara);  end; "));
        a.param(QStringLiteral("id_pallet")).setInteger(idPallet);
        a.param(QStringLiteral("id_endereco")).setValue(m_item.idEnderecoAlmoxarifado);
        a.param(QStringLiteral("id_camara")).setValue(camara);
        a.execSql();
    }
    Query q;
    q.setSql(QStringLiteral(" begin      update tarvo_pcp.pallet         set situacao = 'C'       where id_pallet = :id_pallet;  end; "));
    q.param(QStringLiteral("id_pallet")).setInteger(idPallet);
    q.execSql();
    // Addressing and closing become permanent together; leaving earlier through an exception must
    // not keep a pallet addressed but still open.
    tx.commit();
    return {};
}

TEtiqueta PalletEstacao::etiquetaPallet(qint64 idPallet, const QString &portaImpressora) const
{
    // A pallet label: the layout printed once, no validation, no box record.
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.portaImpressora = portaImpressora.trimmed();
    e.idLinhaProducao = m_item.idLinhaProducao;
    // The layout is resolved again here, and an empty one converts to 0. In encerrar this is
    // reached only after ConcluirPallet has found an active layout.
    e.idLayoutImpressao = layoutPallet().id.toDouble();
    e.idPallet = idPallet;
    e.codigoEmpresa = m_item.codigoEmpresa;
    e.numeroCaixa = QStringLiteral("ISENTO");
    return e;
}

// The order matters: the label is issued only once the close has succeeded, and the next pallet is
// opened last. On a layout error the panel keeps the current pallet and only gains the message.
const PainelPallet &PalletEstacao::encerrar(const QString &portaImpressora,
                                            const std::function<void(const TEtiqueta &)> &imprime)
{
    // Copied now because habilitarPallet replaces the whole panel, while the label still needs the
    // id of the pallet just closed.
    const qint64 id = m_painel.nId_Pallet;
    const QString erro = ConcluirPallet(id);
    if (!erro.isEmpty()) {
        m_painel.erro = erro;
        return m_painel;
    }
    // An empty callback is allowed and simply closes the pallet without a label.
    if (imprime)
        imprime(etiquetaPallet(id, portaImpressora));
    // Passing the stored warehouse back keeps it: a value such as 12 is above 0 and wins again,
    // while an empty one goes through the line and item fallback once more.
    habilitarPallet(m_almoxarifado);
    return m_painel;
}

// If no pallet is open, the panel returns with its previous figures. When a full pallet cannot be
// closed because of its layout, it stays open with the error set, and the next box tries again.
const PainelPallet &PalletEstacao::aposCaixa(const QString &portaImpressora,
                                             const std::function<void(const TEtiqueta &)> &imprime)
{
    m_painel.erro.clear();
    const auto atual = buscaPallet();
    if (!atual)
        return m_painel;
    // Must come before encerrar, which closes the pallet id held in the panel rather than the one
    // just read.
    atualizaQuantidades(*atual);
    atualizaAnterior();
    // Less than zero is a normal case for weights, because the last box seldom lands exactly on
    // the programmed quantity.
    if (atual->saldo <= 0)
        encerrar(portaImpressora, imprime);
    return m_painel;
}

// Queries the database instead of trusting the panel, as boxes may have been added or reversed
// since the last refresh. An empty text means the pallet may be closed.
QString PalletEstacao::recusaEncerrar() const
{
    const auto atual = buscaPallet();
    if (!atual || atual->produzida <= 0)
        return QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!");
    return {};
}

QString PalletEstacao::perguntaEncerrar() const
{
    return QStringLiteral("Deseja encerrar o Pallet: ") + m_painel.pallet + QStringLiteral(" e emitir a etiqueta do mesmo?");
}

QString PalletEstacao::perguntaReabrir() const
{
    return QStringLiteral("Deseja reabrir o Pallet: ") + QString::number(m_painel.nId_PalletAnterior) + QStringLiteral(" ?");
}

namespace {

// Ends the empty open pallet and opens the previous one, both or neither (a savepoint inside a
// caller's transaction); false when either pallet is not as expected any more (another station
// put a box on it or changed it).
bool trocaPallets(qint64 atual, qint64 anterior)
{
    fl::db::TransactionGuard tx(dataBase());
    Query e;
    // The conditions are tested by the update itself, so no separate check can become outdated in
    // between. Zero affected rows means the pallet is no longer open or already holds a box, and
    // the function returns without committing.
    e.setSql(QStringLiteral(" update /*PRG# 4902*/ tarvo_pcp.pallet    set situacao = 'E'  \n"
                            "  where id_pallet = :id_pallet and situacao = 'I'\n"
                            "    and not exists (select 1 from tarvo_pcp.lote_entrada l where l.id_pallet = :id_pallet)"));
    e.param(QStringLiteral("id_pallet")).setInteger(atual);
    if (e.execSql() != 1)
        return false;
    Query i;
    // The previous pallet must be neither ended nor already open. If it fails this test, returning
    // before the commit also drops the 'E' just given to the current pallet.
    i.setSql(QStringLiteral(" update /*PRG# 4902*/ tarvo_pcp.pallet    set situacao = 'I'  \n"
                            "  where id_pallet = :id_pallet_anterior and situacao <> 'E' and situacao <> 'I'"));
    i.param(QStringLiteral("id_pallet_anterior")).setInteger(anterior);
    if (i.execSql() != 1)
        return false;
    tx.commit();
    return true;
}

} // namespace

// Acts on the two ids the panel shows, so the swap applies to exactly the pallets the operator
// confirmed; a refusal leaves the panel untouched. Example: 120 empty and 118 closed with 20 boxes
// become 120 'E' and 118 'I', and the reopen button then disappears because 118 has production.
bool PalletEstacao::reabrir()
{
    if (m_painel.nId_Pallet <= 0 || m_painel.nId_PalletAnterior <= 0)
        return false;
    if (!trocaPallets(m_painel.nId_Pallet, m_painel.nId_PalletAnterior))
        return false;
    m_painel.nId_Pallet = m_painel.nId_PalletAnterior;
    m_painel.pallet = QString::number(m_painel.nId_Pallet);
    if (const auto atual = buscaPallet())
        atualizaQuantidades(*atual);
    atualizaAnterior();
    return true;
}

// With 40 boxes programmed, an empty 120 and a closed 118 that dropped to 39 give 118 back as the
// open pallet; at 40 the empty 120 stays. Returns 0 when no pallet is open. Only the id in the
// panel is updated, so the displayed quantities need a separate refresh.
qint64 PalletEstacao::reabreAposEstorno()
{
    const auto atual = buscaPallet();
    if (!atual)
        return 0;
    if (atual->produzida == 0) {
        const auto anterior = buscaPalletAnterior(atual->idPallet);
        // The swap comes last in the condition because it writes to the database; it runs only
        // once the other tests hold. If it is refused, the current pallet is kept and returned
        // below.
        if (anterior && anterior->situacao != QLatin1String("I") && m_item.quantidadeProgramada > anterior->produzida
            && trocaPallets(atual->idPallet, anterior->idPallet)) {
            m_painel.nId_Pallet = anterior->idPallet;
            return anterior->idPallet;
        }
    }
    m_painel.nId_Pallet = atual->idPallet;
    return atual->idPallet;
}

} // namespace fl::station
