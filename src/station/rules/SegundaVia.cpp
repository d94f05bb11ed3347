/*
 * Holds the decisions and lookups behind extra copies of a box label and leaves windows and
 * printing to the caller. It can authorize the user, count the copies on record and hold them
 * against a limit, turn a reason code into its description, and build the TEtiqueta job from the
 * box and the station's settings. The functions share no state: answers come back as small
 * records, counts or texts.
 */
#include "station/rules/SegundaVia.h"

#include "platform/db/Query.h"

namespace fl::station {

using fl::db::Query;

// The result has three states: prossegue true; prossegue false with a text, when the user
// connected but lacks the right; and both empty, when there was no connection or the name is
// blank, so there is nothing to show.
AutorizacaoCopia autorizaCopia(TipoCopia tipo, bool conectou, const QString &usuario)
{
    AutorizacaoCopia a;
    if (!conectou || usuario.trimmed().isEmpty())
        return a;
    const bool direito = tipo == TipoCopia::SegundaVia ? PermiteSegundaVia(usuario) : PermiteReimpressao(usuario);
    if (direito)
        a.prossegue = true;
    else
        a.recusa = tipo == TipoCopia::SegundaVia ? recusaSegundaVia() : recusaReimpressao();
    return a;
}

QString recusaSegundaVia()
{
    return QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no cadastro "
                          "de funcionário!");
}

QString recusaReimpressao()
{
    return QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no cadastro de "
                          "Funcionários, aba \"Produção\"!");
}

int quantidadeSegundasVias(qint64 idLoteEntrada)
{
    Query q;
    q.setSql(QStringLiteral(" select count(id_lote_entrada) qtd_segunda_via   from tarvo_pcp.segunda_via   WHERE "
                            "id_lote_entrada =  :id_lote_entrada"));
    // The id is bound as a double, which holds whole numbers exactly up to 2^53.
    q.param(QStringLiteral("id_lote_entrada")).setFloat(static_cast<double>(idLoteEntrada));
    q.open();
    // No eof test is needed: a count without GROUP BY returns one row even when no copy exists,
    // and that row holds 0.
    return static_cast<int>(q.field(QStringLiteral("qtd_segunda_via")).asInteger());
}

LimiteSegundaVia limiteSegundaVia(const QString &numeroCaixa, int copias, int limite)
{
    LimiteSegundaVia l;
    // With a limit of 2, one copy made passes and two are blocked. A limit of 0 blocks even the
    // first copy.
    if (limite > copias)
        return l;
    l.atingido = true;
    l.mensagem = QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numeroCaixa.trimmed()
                 + QStringLiteral("\" foi atingida. Limite: ") + QString::number(limite);
    return l;
}

QString descricaoMotivoSegundaVia(const QString &codigo)
{
    bool ok = false;
    const double c = codigo.trimmed().toDouble(&ok);
    // Blank text fails the conversion too, so no query is opened for it. The caller gets the same
    // empty description as for an unknown code.
    if (!ok)
        return {};
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4903*/ M.DESCRICAO FROM TARVO_PCP.MOTIVO_SEGUNDA_VIA M "
                            "WHERE M.ID_MOTIVO_SEGUNDA_VIA = :ID_MOTIVO_SEGUNDA_VIA"));
    q.param(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA")).setFloat(c);
    q.open();
    return q.eof() ? QString() : q.field(QStringLiteral("DESCRICAO")).asString();
}

QString recusaMotivoSegundaViaInexistente(const QString &codigo)
{
    return QStringLiteral("O Motivo de Segunda Via informado(") + codigo.trimmed() + QStringLiteral(") não foi encontrado!");
}

TEtiqueta etiquetaCopia(const CaixaProducao &caixa, const DadosCopia &d)
{
    TEtiqueta e;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.atualizaPrateleira = false;
    e.usaSpoolImpressora = false;
    // Set for reprints as well as for second copies.
    e.seta2ViaImpressa = true;
    e.imprimeTesteira = d.imprimeTesteira;
    e.qtdEtiquetas = 1;
    e.portaImpressora = d.portaImpressora.trimmed();
    e.numeroCaixa = caixa.numeroCaixa;
    const bool temLayout = !caixa.idLayoutExp.isNull() && caixa.idLayoutExp.isValid()
                           && !caixa.idLayoutExp.toString().trimmed().isEmpty();
    // Both layouts come from the same source, the box or the station. The box's pair is used when
    // layoutPadrao is on and its main layout is filled in.
    if (d.layoutPadrao && temLayout) {
        e.idLayoutImpressao = caixa.idLayoutExp.toDouble();
        e.idLayoutImpressaoSecundaria = caixa.idLayoutExpSecundario.toDouble();
    } else {
        e.idLayoutImpressao = d.layoutImpressao;
        e.idLayoutImpressaoSecundaria = d.layoutSecundarioEstacao;
    }
    // A station language above 0 wins, then the box's own; with neither, the station's value is
    // stored as it is.
    if (d.idioma > 0)
        e.idIdioma = d.idioma;
    else if (!caixa.idIdioma.isNull() && caixa.idIdioma.isValid())
        e.idIdioma = caixa.idIdioma;
    else
        e.idIdioma = d.idioma;
    // A reprint leaves reason, lot and terminal at the defaults of TEtiqueta.
    if (d.tipo == TipoCopia::SegundaVia) {
        e.idMotivoSegundaVia = d.idMotivoSegundaVia;
        e.idLoteEntrada = caixa.idLoteEntrada;
        e.nomeTerminal = d.nomeTerminal;
    }
    return e;
}

QString avisoSemLayout(const QString &produto)
{
    return QStringLiteral("Atenção Layout de Impressão de Etiquetas não Informado no Produto ") + produto;
}

} // namespace fl::station
