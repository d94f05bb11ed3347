/*
 * Decides which production lot the station works with, who may change it, and which slaughter lots
 * go with a box. BuscaLote finds the lot and CarregaParametroLote fills in its rules, both on the
 * shared member lote. aplicaLoteInformado takes over a lot given by the user and either writes it
 * to the order or sets a flag that holds BuscaLote still until voltaLoteDaOrdem clears it.
 * LotesAbate keeps a list of rows: prepara fills it, posta checks rows against the order and
 * confirma closes it. An empty message, or a Validacao still ok, means success.
 */
#include "station/rules/LoteProducao.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"

using fl::db::Query;

namespace fl::station {

namespace {

// These must match the quoted column aliases of the two queries below, accents included, because
// BuscaLote reads the fields by these names.
const QString kNumero = QStringLiteral("Número do Lote");
const QString kDescricao = QStringLiteral("Descrição");
const QString kOperacao = QStringLiteral("Operação");

// The order item's lot.
const char *const kBuscaLoteOP = R"(SELECT /*PRG# 4902*/ PL.NUMERO_LOTE "Número do Lote", PL.DESCRICAO "Descrição",
       PL.OPERACAO "Operação", PL.ID_PARAMETRO_LOTE
  FROM TARVO_PCP.ITEM_TABELA_PCP I, TARVO_PCP.PARAMETRO_LOTE PL, TARVO_PCP.PARAMETRO_LOTE_USUARIO U
 WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP
   AND PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE AND PL.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND PL.ORIGEM = :ORIGEM AND U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND U.USUARIO = :USERNAME)";

// The lots of the station's operation.
const char *const kBuscaLote = R"(SELECT /*PRG# 4902*/ PL.NUMERO_LOTE "Número do Lote", PL.DESCRICAO "Descrição",
       PL.OPERACAO "Operação", PL.ID_PARAMETRO_LOTE
  FROM TARVO_PCP.PARAMETRO_LOTE PL, TARVO_PCP.PARAMETRO_LOTE_USUARIO U
 WHERE PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.ORIGEM = :ORIGEM AND PL.OPERACAO = :OPERACAO
   AND U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND U.USUARIO = :USERNAME
 ORDER BY PL.NUMERO_LOTE)";

// A blank user in the context falls back to the database user, so the permission joins have a name
// to match.
QString usuarioDe(const ContextoLote &c)
{
    return c.usuario.trimmed().isEmpty() ? UsuarioBanco().trimmed() : c.usuario.trimmed();
}

// Accepts a whole number that fits 64 bits, outer blanks allowed: 12 passes; 12A, 1.5 and blank
// text do not.
bool ehNumero(const QString &t)
{
    bool ok = false;
    t.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// While a lot given by the user is in force, the same key offers the way back to the order's lot.
QString LoteProducao::legendaBotao() const
{
    return gerandoCaixaEmLoteEspecificadoPeloUsuario ? QStringLiteral("<F9>&Voltar Lote") : QStringLiteral("<F9>&Lote");
}

// Uses the order item's lot when the order has a programming date and the details are open,
// otherwise the lots of the operation. Both queries join the user table, so a lot the user has no
// row for counts as not found.
MensagemLote LoteProducao::BuscaLote(const ContextoLote &c)
{
    // A lot given by the user stays in force: lote is left alone while the flag is set.
    if (gerandoCaixaEmLoteEspecificadoPeloUsuario)
        return {};
    bool programada = false;
    // Only the presence of DATA_PROGRAMACAO counts, not its value. Without an order the lookup is
    // skipped.
    if (c.idTabelaPcp > 0)
        programada = !BuscaValor(QStringLiteral("TARVO_PCP.TABELA_PCP"), QStringLiteral("DATA_PROGRAMACAO"),
                                 QStringLiteral("ID_TABELA_PCP"), QString(), c.idTabelaPcp)
                          .isNull();
    Query q;
    const bool doItem = programada && c.detalhesAbertos;
    q.setSql(QString::fromUtf8(doItem ? kBuscaLoteOP : kBuscaLote));
    // Each query has parameters the other lacks, so the binding must follow the same choice as the
    // SQL text.
    if (doItem) {
        q.param(QStringLiteral("ID_TABELA_PCP")).setInteger(c.idTabelaPcp);
        q.param(QStringLiteral("ID_ITEM_TABELA_PCP")).setInteger(c.idItemTabelaPcp);
    } else {
        q.param(QStringLiteral("OPERACAO")).setText(c.operacao);
    }
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(c.empresa);
    q.param(QStringLiteral("ORIGEM")).setText(c.origem);
    q.param(QStringLiteral("USERNAME")).setText(usuarioDe(c));
    q.open();
    if (q.isEmpty()) {
        // With numero cleared, a later CarregaParametroLote returns at once instead of reloading
        // the old lot.
        lote.operacao_lote.clear();
        lote.numero.clear();
        MensagemLote m;
        m.texto = mensagemLoteNaoCadastrado();
        return m;
    }
    // Only the first row is used; for the operation query that is the first in NUMERO_LOTE order.
    lote.operacao_lote = q.field(kOperacao).asString().toUpper();
    lote.numero = q.field(kNumero).asString();
    lote.descricao = q.field(kDescricao).asString();
    return CarregaParametroLote(c);
}

// Reloads the rules of the lot whose number is in lote.numero. The fields are written only after a
// row is found, so an error return leaves lote as the caller set it.
MensagemLote LoteProducao::CarregaParametroLote(const ContextoLote &c)
{
    const QString numero = lote.numero.trimmed();
    // Blank or 0 means no lot: nothing is loaded and no error is given.
    if (numero.isEmpty() || numero == QLatin1String("0"))
        return {};
    Query q;
    // The same number may exist under several origins. The sort puts rows of the station's own
    // ORIGEM first, then the others, lowest ID first within each group, and only the first row is
    // read.
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ ID_PARAMETRO_LOTE, VALIDA_QTDE_PECA, VALIDA_PESO,
       OPERACAO OPERACAO_LOTE, DESCRICAO, SOBRA_PRODUCAO
  FROM TARVO_PCP.PARAMETRO_LOTE
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND NUMERO_LOTE = :NUMERO_LOTE
 ORDER BY CASE WHEN ORIGEM = :ORIGEM THEN 0 ELSE 1 END, ID_PARAMETRO_LOTE)"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(c.empresa);
    q.param(QStringLiteral("NUMERO_LOTE")).setText(numero);
    q.param(QStringLiteral("ORIGEM")).setText(c.origem);
    // Tested before the query is opened, so text that is not a number gives the invalid-lot
    // message without a search.
    if (!ehNumero(numero)) {
        MensagemLote m{mensagemLoteInvalido(), true, true, 0};
        return m;
    }
    q.open();
    if (q.isEmpty())
        return MensagemLote{mensagemLoteInvalido(), true, true, 0};
    lote.parametro_lote = q.field(QStringLiteral("ID_PARAMETRO_LOTE")).asInteger();
    lote.valida_qtde_peca = static_cast<int>(q.field(QStringLiteral("VALIDA_QTDE_PECA")).asInteger());
    lote.validaPesoMinimoMaximo = q.field(QStringLiteral("VALIDA_PESO")).asInteger() == 1;
    lote.operacao_lote = q.field(QStringLiteral("OPERACAO_LOTE")).asString();
    lote.descricao = q.field(QStringLiteral("DESCRICAO")).asString();
    lote.loteSobra = static_cast<int>(q.field(QStringLiteral("SOBRA_PRODUCAO")).asInteger());
    if (lote.operacao_lote == QLatin1String("RC"))
        lote.reclassifica = true;
    return {};
}

// The flag has to be cleared first, or BuscaLote would return without searching.
MensagemLote LoteProducao::voltaLoteDaOrdem(const ContextoLote &c)
{
    gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    return BuscaLote(c);
}

// Takes over a lot in three steps: check the user's right to it, load it into lote with the old
// values kept aside, then write it to the order or mark it as the user's own. aceito is set only
// after the first two succeed.
LoteProducao::ResultadoTroca LoteProducao::aplicaLoteInformado(const ContextoLote &c, const LoteInformado &l,
                                                              bool definitivo, const QString &codigoProduto)
{
    ResultadoTroca r;
    // The user must be allowed in the chosen lot before the station takes it over.
    Query v;
    v.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ PL.ID_PARAMETRO_LOTE
  FROM TARVO_PCP.PARAMETRO_LOTE PL, TARVO_PCP.PARAMETRO_LOTE_USUARIO U
 WHERE PL.ID_PARAMETRO_LOTE = :ID_PARAMETRO_LOTE AND U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE
   AND U.USUARIO = :USUARIO)"));
    v.param(QStringLiteral("ID_PARAMETRO_LOTE")).setInteger(l.idParametroLote);
    v.param(QStringLiteral("USUARIO")).setText(usuarioDe(c));
    v.open();
    if (v.isEmpty() || l.numeroLote.trimmed().isEmpty()) {
        r.mensagens << MensagemLote{mensagemLoteInexistente(), false, false, 0};
        return r;
    }
    // Copied before the first change, because CarregaParametroLote can still refuse the lot after
    // the assignments below have altered lote.
    const LoteVigente anterior = lote;
    // For lot number 0 CarregaParametroLote loads nothing and these values stand. For other
    // numbers the row it finds replaces the ID, both checks and the description.
    lote.parametro_lote = l.idParametroLote;
    lote.valida_qtde_peca = l.validaQtdePeca;
    lote.validaPesoMinimoMaximo = l.validaPeso == 1;
    lote.numero = l.numeroLote.trimmed();
    lote.descricao = l.descricao;
    if (MensagemLote m = CarregaParametroLote(c)) {
        lote = anterior;
        r.mensagens << m;
        return r;
    }
    r.aceito = true;
    if (definitivo) {
        if (c.idTabelaPcp != 0) {
            Query u;
            // The condition is order plus product, so each item of the order with this product
            // gets the lot, not just the one on screen.
            u.setSql(QStringLiteral(R"(UPDATE /*PRG# 4902*/ TARVO_PCP.ITEM_TABELA_PCP SET ID_PARAMETRO_LOTE = :ID_PARAMETRO_LOTE
 WHERE ID_TABELA_PCP = :ID_TABELA_PCP
   AND SEQUENCIAL_PRODUTO = (SELECT P.SEQUENCIAL_PRODUTO FROM TARVO_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO))"));
            u.param(QStringLiteral("ID_PARAMETRO_LOTE")).setInteger(lote.parametro_lote);
            u.param(QStringLiteral("ID_TABELA_PCP")).setInteger(c.idTabelaPcp);
            u.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
            u.execSql();
            r.gravouOrdem = true;
        } else {
            // The lot is still accepted for now, only not written to an order. The flag is not set
            // on this path.
            r.mensagens << MensagemLote{mensagemLoteNaoDefinitivo(), true, false, 15};
        }
    } else {
        // From here on BuscaLote keeps this lot instead of searching again.
        gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
    }
    return r;
}

// Refusal is tested first, so a user without the right is not asked for a password. Null means no
// right in permite and no password in solicitaSenha: 1 with null gives Permitido, 0 with 1 gives
// Recusado.
PermissaoLote decidePermissaoLote(const QString &usuario, const QVariant &permite, const QVariant &solicitaSenha)
{
    PermissaoLote p;
    if (permite.isNull() || permite.toLongLong() != 1) {
        p.decisao = DecisaoLote::Recusado;
        p.mensagem = MensagemLote{mensagemSemPermissaoLote(usuario), true, false, 13};
    } else if (!solicitaSenha.isNull() && solicitaSenha.toLongLong() == 1) {
        p.decisao = DecisaoLote::PedeSenha;
    } else {
        p.decisao = DecisaoLote::Permitido;
    }
    return p;
}

namespace {

// Serves both the station user and the user who releases a change. A release passes 0 as the
// password flag, so it cannot end in PedeSenha and ask for yet another password. The name is
// matched without regard to case.
PermissaoLote permissaoDe(const QString &usuario, bool liberacao)
{
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ PERMITE_REIMPRESSAO_ETIQUETAS, PERMITE_ALTERAR_LOTE_IMP_EQTA,
       SOLICITA_SENHA_ALTERA_LOTE
  FROM TARVO_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(:USERNAME))"));
    q.param(QStringLiteral("USERNAME")).setText(usuario.trimmed());
    q.open();
    if (q.isEmpty()) {
        PermissaoLote p;
        if (liberacao) { // the releasing user has no employee row: no right
            p.decisao = DecisaoLote::Recusado;
            p.mensagem = MensagemLote{mensagemSemPermissaoLote(usuario.trimmed()), true, false, 13};
        }
        // A station user without an employee row gets the PermissaoLote just as it was
        // constructed.
        return p;
    }
    PermissaoLote p = decidePermissaoLote(usuario.trimmed(), q.field(QStringLiteral("PERMITE_ALTERAR_LOTE_IMP_EQTA")).value(),
                                          liberacao ? QVariant(0)
                                                    : q.field(QStringLiteral("SOLICITA_SENHA_ALTERA_LOTE")).value());
    return p;
}

} // namespace

PermissaoLote permissaoAlterarLote(const QString &usuario)
{
    return permissaoDe(usuario, false);
}

PermissaoLote permissaoLiberacao(const QString &usuarioLiberacao)
{
    return permissaoDe(usuarioLiberacao, true);
}

QString mensagemSemPermissaoLote(const QString &usuario)
{
    return QStringLiteral("O usuário \"") + usuario + QStringLiteral("\" não possui permissão para alterar o lote!");
}

// Looks up a typed lot without touching the station's current one. Company, number, origin,
// operation and the user's right must all match the same row, and the single message does not tell
// which of them failed. The fields filled in v.lote are those aplicaLoteInformado reads.
ValidacaoLote validaLoteInformado(qint64 empresa, const QString &numero, const QString &origem, const QString &operacao,
                                  const QString &usuario)
{
    ValidacaoLote v;
    // Blank becomes lot 0 and is still looked up, whereas CarregaParametroLote skips both.
    const QString n = numero.trimmed().isEmpty() ? QStringLiteral("0") : numero.trimmed();
    bool ok = false;
    const qint64 valor = n.toLongLong(&ok);
    if (!ok) {
        v.estado = ValidacaoLote::NaoNumero;
        v.mensagem = QStringLiteral("'%1' is not a valid integer value").arg(n);
        return v;
    }
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ PL.ID_PARAMETRO_LOTE, PL.DESCRICAO, PL.VALIDA_QTDE_PECA, PL.NUMERO_LOTE,
       PL.VALIDA_PESO
  FROM TARVO_PCP.PARAMETRO_LOTE PL, TARVO_PCP.PARAMETRO_LOTE_USUARIO U
 WHERE PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.NUMERO_LOTE = :NUMERO_LOTE AND PL.ORIGEM = :ORIGEM
   AND PL.OPERACAO = :OPERACAO AND U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND U.USUARIO = TRIM(:USUARIO))"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    // Bound as a number, so 007 typed by the user looks for lot 7.
    q.param(QStringLiteral("NUMERO_LOTE")).setInteger(valor);
    q.param(QStringLiteral("ORIGEM")).setText(origem);
    q.param(QStringLiteral("OPERACAO")).setText(operacao);
    q.param(QStringLiteral("USUARIO")).setText(usuario.trimmed().isEmpty() ? UsuarioBanco() : usuario);
    q.open();
    if (q.isEmpty()) {
        v.estado = ValidacaoLote::Invalido;
        v.mensagem = mensagemLoteInvalidoOuNaoPermitido();
        return v;
    }
    v.estado = ValidacaoLote::Valido;
    v.lote.idParametroLote = q.field(QStringLiteral("ID_PARAMETRO_LOTE")).asInteger();
    v.lote.validaQtdePeca = static_cast<int>(q.field(QStringLiteral("VALIDA_QTDE_PECA")).asInteger());
    v.lote.validaPeso = static_cast<int>(q.field(QStringLiteral("VALIDA_PESO")).asInteger());
    v.lote.numeroLote = q.field(QStringLiteral("NUMERO_LOTE")).asString();
    v.lote.descricao = q.field(QStringLiteral("DESCRICAO")).asString();
    return v;
}

// Only builds the search; the caller runs it. It filters by company, origin, operation and user as
// validaLoteInformado does, so the list offers lots that pass that check for the same values. The
// user is taken as given, with no fallback to the database user.
ComandoPesquisaLote pesquisaLotes(qint64 empresa, const QString &origem, const QString &operacao, const QString &usuario)
{
    ComandoPesquisaLote c;
    c.sql = QStringLiteral(R"(select /*PRG# 4902*/ t.Numero_Lote "Número do Lote", T.DESCRICAO "Descrição"
  from tarvo_pcp.parametro_lote t, tarvo_pcp.parametro_lote_usuario u
 WHERE T.CODIGO_EMPRESA = :PESQ_EMPRESA AND t.Origem = :PESQ_ORIGEM AND t.operacao = :PESQ_OPERACAO
   AND t.id_parametro_lote = u.id_parametro_lote AND u.usuario = :PESQ_USUARIO)");
    c.parametros.insert(QStringLiteral("PESQ_EMPRESA"), empresa);
    c.parametros.insert(QStringLiteral("PESQ_ORIGEM"), origem);
    c.parametros.insert(QStringLiteral("PESQ_OPERACAO"), operacao);
    c.parametros.insert(QStringLiteral("PESQ_USUARIO"), usuario.trimmed());
    return c;
}

QString mensagemLoteNaoCadastrado()
{
    return QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem "
                          "permissão para o mesmo!");
}

QString mensagemLoteInvalido()
{
    return QStringLiteral("Lote inválido!");
}

QString mensagemLoteInvalidoOuNaoPermitido()
{
    return QStringLiteral("Lote inválido ou não permitido para o usuário!");
}

QString mensagemLoteInexistente()
{
    return QStringLiteral("Lote inexistente ou não permitido para o usuário! Verifique se está cadastrado nos lotes de "
                          "produção ou se o usuário possui permissão para o mesmo!");
}

QString mensagemLoteNaoDefinitivo()
{
    return QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!");
}

// --- slaughter lots ---

QList<LoteAbateOrdem> lotesAbateDaOrdem(qint64 idTabelaPcp, const QString &sequencia)
{
    // A sequence of 0 lifts the filter and gives every slaughter lot of the order. The GROUP BY
    // keeps a lot used by several production orders from appearing twice.
    QList<LoteAbateOrdem> out;
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ LA.NUMERO_LOTE, LA.ID_LOTE_ABATE
  FROM TARVO_PCP.ORDEM_PRODUCAO OP, TARVO_PCP.ORDEM_PRODUCAO_LOTE OPL, TARVO_PEC.LOTE_ABATE LA
 WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP AND OPL.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO
   AND LA.ID_LOTE_ABATE = OPL.ID_LOTE_ABATE
   AND (:SEQUENCIA = 0 OR LA.SEQUENCIA = :SEQUENCIA)
 GROUP BY LA.NUMERO_LOTE, LA.ID_LOTE_ABATE
 ORDER BY LA.NUMERO_LOTE DESC)"));
    q.param(QStringLiteral("ID_TABELA_PCP")).setInteger(idTabelaPcp);
    bool ok = false;
    const qint64 s = sequencia.trimmed().toLongLong(&ok);
    if (!ok) // a sequence that is not a number names no lot
        return out;
    q.param(QStringLiteral("SEQUENCIA")).setInteger(s);
    q.open();
    for (; !q.eof(); q.next())
        out << LoteAbateOrdem{q.field(QStringLiteral("NUMERO_LOTE")).asString(),
                              q.field(QStringLiteral("ID_LOTE_ABATE")).asInteger()};
    return out;
}

// Checks one row against the order and, on success, writes the slaughter lot's ID and number into
// linha. A row with blank or 0 pieces passes unchecked, and its ID is not filled in.
LotesAbate::Validacao LotesAbate::validaLoteOP(LinhaLoteAbate &linha, qint64 idTabelaPcp)
{
    Validacao v;
    const QString pecas = linha.quantidade_peca.trimmed();
    if (pecas.isEmpty() || pecas == QLatin1String("0"))
        return v;
    // lotesAbateDaOrdem would take 0 as no filter and return lots the user did not name, so 0 is
    // answered here with an empty list and refused below.
    const QList<LoteAbateOrdem> lotes =
        linha.sequencia.trimmed() == QLatin1String("0") ? QList<LoteAbateOrdem>()
                                                        : lotesAbateDaOrdem(idTabelaPcp, linha.sequencia);
    if (lotes.isEmpty()) {
        v.ok = false;
        v.focoNumero = true;
        v.mensagem = QStringLiteral("Lote de Abate ") + linha.sequencia.trimmed() +
                     QStringLiteral(" não informado na Matéria-Prima da OP!");
        return v;
    }
    // Catches text other than blank or 0 for which pecas() still gives no positive count.
    if (linha.pecas() <= 0) {
        v.ok = false;
        v.mensagem = QStringLiteral("É necessário Informar a Quantidade de Peças!");
        return v;
    }
    // If several lots share the sequence, the descending sort of the query makes the highest
    // NUMERO_LOTE win.
    linha.id_lote_abate = lotes.first().id_lote_abate;
    linha.numero_lote = lotes.first().numero_lote;
    return v;
}

// linha is a copy, so validaLoteOP can complete it while a refused row leaves the list as it was.
// A row still missing its sequence or its pieces is stored without being checked.
LotesAbate::Validacao LotesAbate::posta(int indice, LinhaLoteAbate linha, qint64 idTabelaPcp)
{
    Validacao v;
    if (!linha.sequencia.trimmed().isEmpty() && !linha.quantidade_peca.trimmed().isEmpty())
        v = validaLoteOP(linha, idTabelaPcp);
    if (!v.ok)
        return v;
    // An index outside the list, such as the -1 passed by prepara, appends instead of replacing.
    if (indice >= 0 && indice < linhas.size())
        linhas[indice] = linha;
    else
        linhas << linha;
    return v;
}

// An index outside the list is ignored, so calling with nothing selected as -1 does no harm to the
// rows.
void LotesAbate::remove(int indice)
{
    if (indice >= 0 && indice < linhas.size())
        linhas.removeAt(indice);
}

int LotesAbate::somaPecas() const
{
    int soma = 0;
    for (const LinhaLoteAbate &l : linhas)
        soma += l.pecas();
    return soma;
}

// Rows already in the list are kept. Only an empty list is filled, from the entry lot with the
// highest ID_LOTE_ENTRADA for this product and order.
LotesAbate::Validacao LotesAbate::prepara(const QString &codigoProduto, qint64 idTabelaPcp)
{
    Validacao v;
    // Takes off the blank row that confirma appended. Only one is removed, so confirma and prepara
    // have to alternate.
    if (!linhas.isEmpty() && linhas.last().sequencia.trimmed().isEmpty())
        linhas.removeLast();
    if (!linhas.isEmpty())
        return v;
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ LA.NUMERO_LOTE, LA.ID_LOTE_ABATE, LA.SEQUENCIA, LL.QUANTIDADE_PECA
  FROM TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE LL, TARVO_PEC.LOTE_ABATE LA
 WHERE LA.ID_LOTE_ABATE = LL.ID_LOTE_ABATE
   AND LL.ID_LOTE_ENTRADA = (SELECT MAX(L.ID_LOTE_ENTRADA) FROM TARVO_PCP.LOTE_ENTRADA L, TARVO_VEN.PRODUTO P
                              WHERE P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO
                                AND L.ID_TABELA_PCP = :ID_TABELA_PCP)
 ORDER BY LL.ID_LOTE_ENTRADA_LOTE_ABATE)"));
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
    q.param(QStringLiteral("ID_TABELA_PCP")).setInteger(idTabelaPcp);
    q.open();
    for (; !q.eof(); q.next()) {
        LinhaLoteAbate l;
        l.sequencia = q.field(QStringLiteral("SEQUENCIA")).asString();
        l.quantidade_peca = q.field(QStringLiteral("QUANTIDADE_PECA")).asString();
        // Loaded rows pass the same check as typed ones, against the current order. The first
        // refused row ends the loading: the rows before it stay and its message is returned.
        v = posta(-1, l, idTabelaPcp);
        if (!v.ok)
            break;
    }
    return v;
}

// Refuses an empty list. Otherwise it appends a blank row, which prepara removes the next time it
// is called.
LotesAbate::Validacao LotesAbate::confirma()
{
    Validacao v;
    if (linhas.isEmpty()) {
        v.ok = false;
        v.mensagem = QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!");
        return v;
    }
    linhas << LinhaLoteAbate{};
    return v;
}

// Keeps the list order and leaves out rows without a positive piece count, so code that needs the
// lots of a box should read them here and not from linhas.
QList<LinhaLoteAbate> LotesAbate::linhasDaCaixa() const
{
    QList<LinhaLoteAbate> out;
    for (const LinhaLoteAbate &l : linhas)
        if (l.pecas() > 0)
            out << l;
    return out;
}

// The destination of the sales order decides. When that gives no row, as with a null order ID, the
// lowest-numbered destination with MERCADO_INTERNO 1 and TIPO_DESTINO D decides instead; with none
// of those either, the answer is false.
bool DestinoEtiquetaLoteAbate(const QVariant &idOrdemVenda)
{
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ D.LOTE_ABATE_TESTEIRA FROM TARVO_VEN.ORDEM_VENDA OV, TARVO_PEC.DESTINO_ABATE D
 WHERE D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE AND OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA)"));
    q.param(QStringLiteral("ID_ORDEM_VENDA")).setValue(idOrdemVenda);
    q.open();
    if (q.isEmpty()) {
        q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ D.LOTE_ABATE_TESTEIRA FROM TARVO_PEC.DESTINO_ABATE D\n"
                                " WHERE D.MERCADO_INTERNO = 1 AND D.TIPO_DESTINO = 'D' ORDER BY D.ID_DESTINO_ABATE"));
        q.open();
        if (q.isEmpty())
            return false;
    }
    return q.field(QStringLiteral("LOTE_ABATE_TESTEIRA")).asInteger() == 1;
}

// The database is asked only when linhaLoteAbateOpDestino is 1 and the first tests have passed.
// With the details open, loteAbateEtiqueta 1 and linhaLoteAbateOpDestino 0, the panel applies
// without a query.
bool painelLoteAbateAplica(bool detalhesAbertos, int loteAbateEtiqueta, int linhaLoteAbateOpDestino,
                           const QVariant &idOrdemVenda)
{
    if (!detalhesAbertos || loteAbateEtiqueta != 1)
        return false;
    return linhaLoteAbateOpDestino != 1 || DestinoEtiquetaLoteAbate(idOrdemVenda);
}

} // namespace fl::station
