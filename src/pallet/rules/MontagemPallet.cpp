/*
 * Checks what was entered in the mounting dialog, inserts the new pallet and records which labels
 * to print for it. validaMontagem and the permission and lookup functions only read,
 * Inserir_Pallet writes the row, and aplicaLayoutsMontagem changes EstadoPallet, whose box-label
 * flag anexaCaixa in LeituraPallet consults after each box. Refusals come back as values naming a
 * control and a message, so the caller does the displaying; the exception is a missing product at
 * insertion, which is thrown.
 */
#include "pallet/rules/MontagemPallet.h"

#include "pallet/rules/LeituraPallet.h"
#include "pallet/rules/PalletSql.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"

#include <stdexcept>

using fl::db::Query;

namespace montagem {

namespace {

// An empty text or "0" (the dialog's numeric edits start at 0).
bool vazioOuZero(const QString &texto)
{
    // Blank text, "0" and "0.00" all count as not filled in. Text that is not a number, such as
    // "abc", counts as filled in and is left to later checks.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v == 0 : t == QLatin1String("0");
}

QVariant nuloSeZero(double v)
{
    // The dialog's 0 means "none", so it is sent as null and not as a reference to a record
    // numbered 0.
    return v == 0 ? QVariant() : QVariant(v);
}

QString numeroTexto(const QVariant &v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Whole numbers lose their decimal part, so a customer held as 45.0 appears as "45" in the
    // message.
    if (ok && d == static_cast<double>(static_cast<qint64>(d)))
        return QString::number(static_cast<qint64>(d));
    return v.toString();
}

} // namespace

QString layoutInativo(const QString &id, bool comEspacoFinal)
{
    return QStringLiteral("O Layout (") + id + QStringLiteral(") encontra-se inativo! Por favor, verifique!")
           + (comEspacoFinal ? QStringLiteral(" ") : QString());
}

QString clienteContratoDiferente(const QString &clienteContrato, const QString &clienteTela)
{
    return QStringLiteral("O Cliente do contrato (") + clienteContrato + QStringLiteral(") é diferente do cliente informado na Tela(")
           + clienteTela + QStringLiteral(").") + QStringLiteral("\r") + QStringLiteral("Informe apenas 1 cliente!");
}

std::optional<qint64> sequencialProduto(const QString &codigoProduto)
{
    if (codigoProduto.trimmed().isEmpty())
        return std::nullopt;
    Query q;
    q.setSql(QString::fromUtf8(pallet_sql::ProdutoPorCodigo));
    q.param(QStringLiteral("PRODUTO")).setText(codigoProduto);
    q.open();
    // A product row whose sequence is null is treated like an unknown code, so callers have a
    // single "not found" case.
    if (q.isEmpty() || q.field(0).isNull())
        return std::nullopt;
    return q.field(0).asInteger();
}

double Inserir_Pallet(const NovoPallet &p)
{
    QVariant sequencial;
    // Only type "N" needs a product; for other types the sequence stays null and the product code
    // is ignored.
    if (p.vTipo == QLatin1String("N")) {
        const std::optional<qint64> seq = sequencialProduto(p.vCodProduto);
        // A pallet of product 0 would accept any product: refused instead.
        if (!seq)
            throw std::runtime_error(informeProduto.toStdString());
        sequencial = *seq;
    }
    // Drawn after the product check, so a refused pallet does not use up a sequence number. A
    // nonzero id from the caller is kept as it is.
    const double id = p.id_pallet == 0 ? ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_PALLET")) : p.id_pallet;

    Query q;
    q.setSql(QString::fromUtf8(pallet_sql::InserePallet));
    q.param(QStringLiteral("id_pallet")).setFloat(id);
    q.param(QStringLiteral("sequencial_produto")).setValue(sequencial);
    q.param(QStringLiteral("codigo_cliente")).setValue(nuloSeZero(p.vCodCliente));
    // Here only null means "no chamber": a 0 is sent as 0, unlike the customer, contract and
    // destination, which go through nuloSeZero.
    q.param(QStringLiteral("id_camara")).setValue(p.v_IdCamara.isNull() ? QVariant() : QVariant(p.v_IdCamara.toDouble()));
    q.param(QStringLiteral("id_ordem_venda")).setValue(nuloSeZero(p.vIdContrato));
    q.param(QStringLiteral("desmontar_automatico")).setInteger(p.vDesmontaAut);
    q.param(QStringLiteral("id_destino_abate")).setValue(nuloSeZero(p.vIdDestinoAbate));
    q.param(QStringLiteral("tipo")).setText(p.vTipo);
    q.param(QStringLiteral("tara_pallet")).setFloat(p.taraPallet);
    q.param(QStringLiteral("tara_rack")).setFloat(p.taraRack);
    q.param(QStringLiteral("tara_strech")).setFloat(p.taraStrech);
    q.param(QStringLiteral("tara_cantoneira")).setFloat(p.taraCantoneira);
    q.param(QStringLiteral("nome_terminal")).setText(p.nomeTerminal);
    q.execSql();
    // Read back from the parameter, so the caller also learns an id that was drawn from the
    // sequence.
    return q.param(QStringLiteral("id_pallet")).value().toDouble();
}

Recusa ValidaClienteContrato(bool cliente, bool contrato, const QString &codigoCliente, const QString &codigoContrato)
{
    if (!cliente || !contrato)
        return {};
    const QVariant clienteContrato = BuscaValor(QStringLiteral("TARVO_VEN.ORDEM_VENDA"), QStringLiteral("CODIGO_CLIENTE"),
                                                QStringLiteral("ID_ORDEM_VENDA"), QString(), codigoContrato.trimmed());
    bool ok = false;
    // Compared as numbers, so a typed "0045" matches customer 45. Text that is not numeric fails
    // the conversion and is refused.
    const double tela = codigoCliente.trimmed().toDouble(&ok);
    if (!clienteContrato.isNull() && ok && clienteContrato.toDouble() == tela)
        return {};
    // When the contract has no customer or is not found, numeroTexto gives an empty text and the
    // message shows empty parentheses for it.
    return {QStringLiteral("nedtCliente"), clienteContratoDiferente(numeroTexto(clienteContrato), codigoCliente.trimmed()), true};
}

// The first failed check decides the answer, so only one control is reported at a time. Unchecked
// options are skipped whatever their edits contain.
Recusa validaMontagem(const EntradaMontagem &e)
{
    // toInt gives 0 for blank or non-numeric text, so "", "abc" and "-3" are all refused by the
    // same comparison.
    if (e.layoutPallet && e.editLayoutPallet.trimmed().toInt() < 1)
        return {QStringLiteral("Edit_LayOut_Pallet"), informeLayoutPallet};
    if (e.layoutCaixa && e.editLayoutCaixa.trimmed().toInt() < 1)
        return {QStringLiteral("Edit_LayOut_Caixa"), informeLayoutCaixa};
    // The blank-or-zero test comes first, which spares a database lookup for a code that cannot be
    // accepted.
    if (e.produto && (vazioOuZero(e.codigoProduto) || !sequencialProduto(e.codigoProduto.trimmed())))
        return {QStringLiteral("nedtProduto"), informeProduto};
    if (e.cliente && vazioOuZero(e.codigoCliente))
        return {QStringLiteral("nedtCliente"), informeCliente};
    if (e.contrato && vazioOuZero(e.codigoContrato))
        return {QStringLiteral("nedContratoOV"), informeContrato};
    // Runs last because the comparison needs both codes, and by now each checked one is known to
    // be neither blank nor zero.
    if (e.contrato) {
        Recusa r = ValidaClienteContrato(e.cliente, e.contrato, e.codigoCliente, e.codigoContrato);
        if (!r.ok())
            return r;
    }
    return {};
}

bool PermitePalletMisto(const QString &usuario)
{
    Query q;
    q.setSql(QString::fromUtf8(pallet_sql::PermiteMontarMisto));
    q.param(QStringLiteral("USUARIO")).setText(usuario);
    q.open();
    // Permission needs both a row and the value 1; a user the query does not find is denied.
    return !q.isEmpty() && q.field(0).asInteger() == 1;
}

QVariant destinoAbateAtivo(const QVariant &idDestino)
{
    // NVL makes a destination with a null ATIVO count as active, so only an explicit value other
    // than 1 excludes it.
    return BuscaValor(QStringLiteral("TARVO_PEC.DESTINO_ABATE"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_DESTINO_ABATE"),
                      QStringLiteral("TIPO_DESTINO = 'D' AND NVL(ATIVO,1) = 1 "), idDestino);
}

std::optional<Camara> camaraPorCodigo(double codigoCamara)
{
    Query q;
    q.setSql(QString::fromUtf8(pallet_sql::CamaraPorCodigo));
    q.param(QStringLiteral("codigo_camara")).setFloat(codigoCamara);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return Camara{q.field(QStringLiteral("ID_CAMARA")).value(), q.field(QStringLiteral("DESCRICAO")).asString()};
}

Recusa alteracaoDesmontagem(const QString &compPadrao, const QString &usuario, int empresa)
{
    // "N" refuses everyone, "P" accepts only users for whom the query returns a row in this
    // company, and any other value, empty included, lets the change through without a query.
    if (compPadrao == QLatin1String("N"))
        return {QStringLiteral("cbDesmontaAut"), desmontagemBloqueada, true};
    if (compPadrao == QLatin1String("P")) {
        Query q;
        q.setSql(QString::fromUtf8(pallet_sql::UsuarioAlteraDesmontagem));
        q.param(QStringLiteral("USUARIO")).setText(usuario);
        q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
        q.open();
        if (q.isEmpty())
            return {QStringLiteral("cbDesmontaAut"), desmontagemSemPermissao, true};
    }
    return {};
}

QString aplicaLayoutsMontagem(EstadoPallet &estado, bool layoutCaixa, const QString &editLayoutCaixa, bool layoutPallet,
                              const QString &editLayoutPallet)
{
    // Reset before any check, so an early return leaves the refused layout switched off. If box
    // layout 12 is active and pallet layout 30 is not, printing stays on for box layout 12, the
    // pallet label stays off and the message names 30.
    estado.ImprimeLayoutCaixa = false;
    estado.LayoutCaixaMontagem = 0;
    estado.ImprimeLayoutPallet = false;
    estado.LayoutPalletMontagem = 0;
    if (layoutCaixa) {
        const int id = editLayoutCaixa.trimmed().toInt();
        // A refused box layout ends the method here, so the pallet layout is not examined and both
        // labels stay off.
        if (LayoutExportacaoAtivo(id) == 0)
            return layoutInativo(QString::number(id));
        estado.ImprimeLayoutCaixa = true;
        estado.LayoutCaixaMontagem = id;
    }
    if (layoutPallet) {
        const QString texto = editLayoutPallet.trimmed();
        // Blank text gets its own message; without this test it would become 0 and be looked up as
        // a layout number.
        if (texto.isEmpty())
            return layoutPalletNaoInformado;
        const int id = texto.toInt();
        if (LayoutExportacaoAtivo(id) == 0)
            return layoutInativo(texto);
        estado.ImprimeLayoutPallet = true;
        estado.LayoutPalletMontagem = id;
    }
    return {};
}

} // namespace montagem
