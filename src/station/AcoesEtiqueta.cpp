/*
 * Runs the copy and reversal actions on boxes that already have a label, as four functions that
 * take their values and callbacks from ContextoEstacao. Each checks the user's right first, then
 * finds the box by number or as the workstation's last one, and lets the rule functions refuse it.
 * A refusal ends the action before a label job is started or a reversal is carried out. The
 * password window, job start, pallet print and screen refresh are reached through callbacks;
 * verificaSenha must be set, while the others are tested before they are called.
 */
#include "station/AcoesEtiqueta.h"

#include "common/U_MensagemPadrao.h"
#include "common/U_VerificaSenha.h"
#include "common/routines/Rotinas.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "station/MensagemEstacao.h"
#include "station/U_ImpressaoEtiquetasDetalhe.h"
#include "station/rules/EstornoEtiqueta.h"
#include "station/rules/PalletEstacao.h"
#include "station/rules/SegundaVia.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace fl::station {

namespace {

// The password window with a user name typed in once it shows (it shows the session's user
// otherwise).
class SenhaSugerida : public TF_VerificaSenha {
public:
    // The constructor only keeps the name, since the field is filled in showEvent; an empty name
    // leaves the window's own user in place.
    SenhaSugerida(QWidget *dono, QString sugerido) : TF_VerificaSenha(dono), m_sugerido(std::move(sugerido)) {}

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base handler has to run first: it may fill in the user itself, which would overwrite
        // the suggested name.
        TF_VerificaSenha::showEvent(event);
        if (!m_sugerido.isEmpty())
            Usuario->setText(m_sugerido);
    }

private:
    QString m_sugerido;
};

} // namespace

std::pair<bool, QString> verificaSenhaPadrao(QWidget *dono, const QString &sugerido)
{
    // Trimming makes a suggestion of blanks count as none. The window lives on the stack, so its
    // fields can still be read after the modal run ends.
    SenhaSugerida senha(dono, sugerido.trimmed());
    fl::ui::runModal(&senha);
    return {senha.Conectou, senha.Usuario->text().trimmed()};
}

namespace {

// Puts the text in the window's big panel. Font 0 and an invalid colour, the defaults, leave the
// panel's look as it is.
void corpo(QWidget *tela, const QString &texto, int fonte = 0, const QColor &cor = {})
{
    OpcoesMensagem o;
    o.fonte = fonte;
    o.cor = cor;
    mensagemEstacao(tela, texto, o);
}

// Puts the text in the heading instead of the panel, with the default font and colour options.
void titulo(QWidget *tela, const QString &texto)
{
    OpcoesMensagem o;
    o.noPainel = false;
    mensagemEstacao(tela, texto, o);
}

// Shows a refusal in the form the rule chose. It does not stop the action: the caller has to
// return by itself, also when the text is empty and nothing is shown.
void mostraRecusa(QWidget *tela, const Recusa &r)
{
    if (r.texto.isEmpty())
        return;
    if (r.forma == Recusa::Forma::Aviso)
        fl::ui::warning(tela, r.texto);
    else
        corpo(tela, r.texto, r.fonte, r.vermelho ? QColor(Qt::red) : QColor());
}

// The number the dialog gives: the pre-label's box, or the typed or read label number.
QString numeroDoDialogo(TF_ImpressaoEtiquetasDetalhe &d)
{
    // The pre-label number counts only when its box is ticked and the dataset is open on a row;
    // otherwise the typed or read text is used. The result can be empty, which the callers take as
    // nothing to do.
    if (d.CheckBox3->isChecked() && d.Q_Etiqueta.active() && !d.Q_Etiqueta.eof())
        return d.Q_Etiqueta.field(QStringLiteral("NUMERO_CAIXA")).asString().trimmed();
    return d.Edit1->text().trimmed();
}

// Gathers the station values that both kinds of copy need. The reason for a second copy is not
// among them; segundaViaEstacao adds it from its dialog.
DadosCopia dadosCopia(const ContextoEstacao &ctx, const CaixaProducao &c, TipoCopia tipo)
{
    DadosCopia d;
    d.tipo = tipo;
    d.layoutPadrao = ctx.layoutPadrao;
    d.layoutImpressao = ctx.layoutImpressao;
    d.layoutSecundarioEstacao = ctx.layoutSecundario;
    d.idioma = ctx.idioma;
    // The station's own decision wins when the callback is set; without it the setting read with
    // the box applies.
    d.imprimeTesteira = ctx.imprimirEtiqueta ? ctx.imprimirEtiqueta(c.codigoProduto) : c.imprimirEtiqueta;
    d.portaImpressora = ctx.portaImpressora;
    d.nomeTerminal = ctx.nomeTerminal;
    return d;
}

void preparaDialogoEstacao(ContextoEstacao &ctx, TF_ImpressaoEtiquetasDetalhe &d)
{
    d.empresaLinha = ctx.codigoEmpresa;
    d.vUtilizaPrePesagem = ctx.vUtilizaPrePesagem;
    d.utilizaEsteiraAutomatizada = ctx.utilizaEsteiraAutomatizada;
    // The callback comes last, so it sees the values set above and can replace them.
    if (ctx.preparaDialogo)
        ctx.preparaDialogo(d);
}

QString textoLayoutInativoReimpressao(const QVariant &idLayout)
{
    return QStringLiteral("Layout (") + idLayout.toString()
           + QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a copia!");
}

// Given to executaEstorno as its pallet step. It does nothing when the order builds no pallets
// here or when the context carries no pallet.
void reabrePallet(ContextoEstacao &ctx)
{
    if (ctx.imprimeEtiquetaPallet && ctx.pallet)
        ctx.pallet->reabreAposEstorno();
}

} // namespace

// Asks for the password, then for the box, and starts the job only once the layout and the copy
// limit have been checked. Cancelling the dialog or giving no number ends it silently.
void segundaViaEstacao(ContextoEstacao &ctx)
{
    const auto [conectou, usuario] = ctx.verificaSenha(ctx.tela, QString());
    const AutorizacaoCopia a = autorizaCopia(TipoCopia::SegundaVia, conectou, usuario);
    // A refusal can come without a text, and then the action ends without a message.
    if (!a.prossegue) {
        if (!a.recusa.isEmpty())
            titulo(ctx.tela, a.recusa);
        return;
    }
    TF_ImpressaoEtiquetasDetalhe d(ctx.tela);
    d.setWindowTitle(QStringLiteral("Segunda Via"));
    d.modoSegundaVia = true;
    preparaDialogoEstacao(ctx, d);
    if (fl::ui::runModal(&d) != QDialog::Accepted)
        return;
    const QString numero = numeroDoDialogo(d);
    if (numero.isEmpty())
        return;
    const auto caixa = caixaPorNumero(numero);
    // The test for a missing box comes first because layoutAtivo() may only be called on an
    // existing one. Both cases give the same message.
    if (!caixa || !caixa->layoutAtivo()) {
        fl::ui::warning(ctx.tela, QStringLiteral("Operação não permitida! Tipo Etiqueta não informado no cadastro de "
                                                 "Materiais, na Aba Geral!"));
        return;
    }
    // The copies counted for this box's idLoteEntrada are set against the quantity configured for
    // the company, so the limit is per box and not per user or terminal.
    const LimiteSegundaVia l = limiteSegundaVia(numero, quantidadeSegundasVias(caixa->idLoteEntrada),
                                                parametrosCopia(ctx.codigoEmpresa).quantidadeSegundaVia);
    if (l.atingido) {
        // At the limit no copy is printed, whatever the box's copy flag says.
        corpo(ctx.tela, l.mensagem, 15);
        return;
    }
    DadosCopia dados = dadosCopia(ctx, *caixa, TipoCopia::SegundaVia);
    dados.idMotivoSegundaVia = d.Edit3->text().trimmed().toDouble();
    if (ctx.iniciaJob)
        ctx.iniciaJob(etiquetaCopia(*caixa, dados));
}

// Takes no box number from the user: the box is the last one found for this company, order, origin
// and terminal. The login's user is suggested in the password window, but the name that comes back
// is the one checked.
void reimprimeUltimaEtiqueta(ContextoEstacao &ctx)
{
    // Only a user who really connected, and with the right, reprints.
    const auto [conectou, usuario] = ctx.verificaSenha(ctx.tela, ctx.usuarioLogin);
    const AutorizacaoCopia a = autorizaCopia(TipoCopia::Reimpressao, conectou, usuario);
    if (!a.prossegue) {
        if (!a.recusa.isEmpty())
            ExibeMensagem(a.recusa, 24, true);
        return;
    }
    const auto ultima = ultimaCaixaEstacao(ctx.codigoEmpresa, ctx.idTabelaPcp, ctx.origem, ctx.nomeTerminal);
    if (!ultima) {
        corpo(ctx.tela, QStringLiteral("Etiqueta Inexistente!"));
        return;
    }
    // The message names the layout's id, so the user knows which one to change on the product.
    if (!ultima->layoutAtivo()) {
        fl::ui::warning(ctx.tela, textoLayoutInativoReimpressao(ultima->idLayoutExp));
        return;
    }
    if (ctx.iniciaJob)
        ctx.iniciaJob(etiquetaCopia(*ultima, dadosCopia(ctx, *ultima, TipoCopia::Reimpressao)));
}

// Reverses a box the user picks in the dialog. Everything that can stop the action, including the
// question about a finished pallet, comes before executaEstorno.
void estornaEtiquetaEscolhida(ContextoEstacao &ctx)
{
    if (!ctx.direito.configurado()) {
        fl::ui::showMessage(ctx.tela, QStringLiteral("Atenção"), avisoEstornoNaoConfigurado(), QMessageBox::Warning);
        return;
    }
    TF_ImpressaoEtiquetasDetalhe d(ctx.tela);
    d.setWindowTitle(QStringLiteral("Estorno de Etiqueta"));
    d.origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
    d.modoEstorno = true;
    // Only the permitted ways of input can be selected, and the reader is preferred. With both
    // permitted, rbLeitor starts checked and rbManual can still be chosen; with only manual
    // permitted, rbManual is checked.
    d.rbManual->setEnabled(ctx.direito.permiteManual());
    d.rbLeitor->setEnabled(ctx.direito.permiteLeitor());
    (ctx.direito.permiteLeitor() ? d.rbLeitor : d.rbManual)->setChecked(true);
    preparaDialogoEstacao(ctx, d);
    // An accepted dialog may still carry the abort flag, so both results have to be tested.
    if (fl::ui::runModal(&d) != QDialog::Accepted || d.abortou)
        return;
    const QString numero = numeroDoDialogo(d);
    if (numero.isEmpty())
        return;
    const auto caixa = caixaPorNumero(numero);
    if (!caixa) {
        corpo(ctx.tela, QStringLiteral("Número de Etiqueta inexistente! [") + numero + QStringLiteral("]"), 0, Qt::red);
        return;
    }
    // A Recusa that tests true means the box may not be reversed; it carries the text and form
    // that mostraRecusa uses.
    if (const Recusa r = recusaEstornoEscolhida(*caixa, ctx.origem)) {
        mostraRecusa(ctx.tela, r);
        return;
    }
    // Filled only when the user agrees to reverse a box of a pallet that asks for confirmation. It
    // remembers the pallet until after the reversal; left empty, no pallet label is printed.
    std::optional<qint64> palletReimpresso;
    if (ctx.imprimeEtiquetaPallet) {
        const auto p = palletDaCaixa(numero);
        if (p && p->pedeConfirmacao()) {
            // Answering no ends the whole action, with the box still unreversed.
            if (!fl::ui::question(ctx.tela, perguntaPalletFinalizado(p->idPallet)))
                return;
            palletReimpresso = p->idPallet;
        }
    }
    PedidoEstorno pedido;
    pedido.idLoteEntrada = caixa->idLoteEntrada;
    pedido.idMotivoEstorno = d.edtMotivoEstorno->text().trimmed().toDouble();
    // Either trait of the box is enough to set this: conveyor or pre-weighing.
    pedido.liberaProducaoAutomatica = caixa->utilizaEsteira || caixa->utilizaPrePesagem;
    pedido.descricaoMotivo = descricaoMotivoEstorno(d.edtMotivoEstorno->text());
    executaEstorno(pedido, [&] { reabrePallet(ctx); });
    // Comes after the reversal, so if executaEstorno throws, no new pallet label is printed.
    if (palletReimpresso && ctx.imprimePallet)
        ctx.imprimePallet(*palletReimpresso);
    corpo(ctx.tela, mensagemEstornoRealizado(), 0, Qt::blue);
    if (ctx.atualizaTela)
        ctx.atualizaTela();
}

// Reverses the workstation's last box with the company's default reason. The dialog is not run
// modally from here: it is filled in and its manual search is called directly.
void estornaUltimaEtiqueta(ContextoEstacao &ctx)
{
    if (!ctx.direito.configurado()) {
        fl::ui::showMessage(ctx.tela, QStringLiteral("Atenção"), avisoEstornoNaoConfigurado(), QMessageBox::Warning);
        return;
    }
    const ParametrosCopia parametros = parametrosCopia(ctx.codigoEmpresa);
    // A null, zero, negative or non-numeric reason counts as not configured. It is checked before
    // the box is looked up, since no reason is asked for later.
    if (parametros.idMotivoEstorno.isNull() || parametros.idMotivoEstorno.toDouble() <= 0) {
        fl::ui::showMessage(ctx.tela, QStringLiteral("Atenção"), avisoMotivoPadraoAusente(), QMessageBox::Warning);
        return;
    }
    // The newest box of this workstation, never another workstation's.
    const auto ultima = ultimaCaixaEstacao(ctx.codigoEmpresa, ctx.idTabelaPcp, ctx.origem, ctx.nomeTerminal);
    if (!ultima) {
        fl::ui::warning(ctx.tela, avisoSemUltimaEtiqueta());
        return;
    }
    TF_ImpressaoEtiquetasDetalhe d(ctx.tela);
    d.setWindowTitle(QStringLiteral("Estorno de Etiqueta"));
    d.origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
    d.modoEstorno = true;
    preparaDialogoEstacao(ctx, d);
    // These values are set after preparaDialogoEstacao, so its callback cannot replace them, and
    // before the search that is to work with them.
    d.rbManual->setChecked(true);
    d.CheckBox1->setChecked(true);
    d.Edit1->setText(ultima->numeroCaixa);
    d.v_OrigemEstorno = QStringLiteral("ULTIMA_ETIQUETA");
    if (!d.pesquisaManual())
        return;
    // The box is read again by its number after the search, so the refusal rule judges a fresh
    // record; it may also no longer be found.
    const auto caixa = caixaPorNumero(ultima->numeroCaixa);
    if (!caixa) {
        corpo(ctx.tela, QStringLiteral("Número de Etiqueta inexistente!"));
        return;
    }
    if (const Recusa r = recusaEstornoUltima(*caixa, ctx.origem)) {
        mostraRecusa(ctx.tela, r);
        return;
    }
    PedidoEstorno pedido;
    pedido.idLoteEntrada = caixa->idLoteEntrada;
    // The reason comes from the company's parameters, already checked above to be greater than
    // zero.
    pedido.idMotivoEstorno = parametros.idMotivoEstorno;
    executaEstorno(pedido, [&] { reabrePallet(ctx); });
    if (ctx.atualizaTela)
        ctx.atualizaTela();
}

} // namespace fl::station
