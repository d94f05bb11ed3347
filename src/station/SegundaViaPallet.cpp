/*
 * Runs the pallet screen's second copy of a box label, from password to job start. It borrows a
 * hidden login and station, fills their datasets and fields for the chosen box, and builds the job
 * record from them. The barcode reader is closed before the dialog and reopened at the end unless
 * the box has no layout. The pallet screen reaches this through a registered factory, which turns
 * its widgets and data into the context.
 */
#include "station/SegundaViaPallet.h"

#include "common/routines/Rotinas.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "pallet/rules/DadosPallet.h"
#include "platform/ui/ModalRunner.h"
#include "station/EstacaoInvisivel.h"
#include "station/MensagemEstacao.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasDetalhe.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/rules/DetalhesProduto.h"
#include "station/rules/SegundaVia.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fl::station {

namespace {

using Valor = DadosImpressaoEtiquetas;

// Shows messages with the options common to this action, in the heading or in the panel. Each call
// works on a copy of those options, so a font size set for one message does not carry over to the
// next.
class Mensagens {
public:
    explicit Mensagens(const ContextoPalletSegundaVia &ctx) : m_ctx(ctx)
    {
        m_o.montagemPallet = true;
        m_o.automatica = ctx.mensagemAutomatica;
    }
    void rotulo(const QString &t) const
    {
        OpcoesMensagem o = m_o;
        o.noPainel = false;
        mensagemEstacao(m_ctx.tela, t, o);
    }
    void painel(const QString &t, int fonte = 0) const
    {
        OpcoesMensagem o = m_o;
        o.fonte = fonte;
        mensagemEstacao(m_ctx.tela, t, o);
    }

private:
    // Held by reference, so the context has to outlive this object.
    const ContextoPalletSegundaVia &m_ctx;
    OpcoesMensagem m_o;
};

// The dialog was confirmed: prepares the copy on the borrowed login and station and starts its
// job. Returns false when the reader must stay closed (no layout for the box).
bool imprimeCopia(ContextoPalletSegundaVia &ctx, const Mensagens &msg, TF_ImpressaoEtiquetasDetalhe &d,
                  TF_ImpressaoEtiquetasLogin &login, TF_ImpressaoEtiquetas &estacao)
{
    // Only the label number counts (a pre-label number given in the dialog is not used).
    estacao.numero_caixa = d.Edit1->text().trimmed();
    // True lets the reader be opened again: giving no number is treated like a cancelled dialog.
    if (estacao.numero_caixa.isEmpty())
        return true;

    // The line comes from the dialog's own dataset, so the dialog must still exist here although
    // it has been closed.
    login.abreLinhaDaCaixa(Valor::valor(d.Q_Etiqueta, QStringLiteral("ID_LINHA_PRODUCAO")));
    abreCaixaPorNumero(estacao.Q_Produto, estacao.numero_caixa);
    const bool existe = !estacao.Q_Produto.eof();
    // When no box is found the default record stands in, so the datasets below are still opened,
    // with its default keys, before the message is shown.
    const CaixaProducao caixa = existe ? leCaixa(estacao.Q_Produto) : CaixaProducao{};
    estacao.idioma_padrao = caixa.idIdioma;
    estacao.abreParametros(EmpresaAtual());
    abreDetalhesProduto(estacao.Q_DetalhesProduto, caixa.idTabelaPcp.toLongLong(), caixa.idItemTabelaPcp.toLongLong(),
                        caixa.codigoProduto, caixa.origem);
    if (!existe) {
        // The reader is suspended before the message about the missing box is shown.
        if (ctx.suspendeLeitor)
            ctx.suspendeLeitor();
        msg.painel(QStringLiteral("Número de Etiqueta inexistente!"));
        return true;
    }

    // Compares the copies already counted for this box with the quantity given by the pallet
    // screen.
    const LimiteSegundaVia limite =
        limiteSegundaVia(d.Edit1->text().trimmed(), quantidadeSegundasVias(caixa.idLoteEntrada), ctx.quantidadeSegundaVia);
    if (limite.atingido) {
        // At the limit the text is shown and no copy is printed, whatever the box's copy flag.
        msg.painel(limite.mensagem, 15);
        return true;
    }

    // The port is put into the borrowed login's combo and read back from it below, so the copy
    // takes the pallet screen's port.
    login.ComboBox1->setEditText(ctx.portaImpressora);
    estacao.layout_padrao = true;
    estacao.Operacao = QStringLiteral("PR");

    DadosCopia dados;
    dados.tipo = TipoCopia::SegundaVia;
    dados.layoutPadrao = estacao.layout_padrao;
    dados.layoutImpressao = estacao.layout_impressao.toDouble();
    // Asked only now, after the box, parameter and product datasets of the borrowed station have
    // been opened.
    dados.layoutSecundarioEstacao = estacao.buscaLayoutImpressaoSecundario();
    dados.idioma = estacao.idioma.toDouble();
    dados.imprimeTesteira = estacao.ImprimirEtiqueta(caixa.codigoProduto);
    dados.portaImpressora = login.ComboBox1->currentText();
    dados.idMotivoSegundaVia = d.Edit3->text().trimmed().toDouble();
    dados.nomeTerminal = NomeTerminal();
    TEtiqueta e = etiquetaCopia(caixa, dados);
    // Sets the number explicitly to the one typed or read in the dialog.
    e.numeroCaixa = estacao.numero_caixa;
    // Zero means that no layout was found for the copy. This is the one result that keeps the
    // reader closed, and no job is started.
    if (e.idLayoutImpressao == 0) {
        msg.rotulo(avisoSemLayout(d.Label4->text()));
        return false;
    }
    // A starter in the context takes over the job completely; otherwise the job is created here
    // and its handle is kept in the borrowed station.
    if (ctx.iniciaJob)
        ctx.iniciaJob(e);
    else
        estacao.v_gera_etiqueta = fl::labels::TGeraEtiquetaTesteira::CriarEtq(e, false);
    return true;
}

} // namespace

// Checks the password and the right before the reader is closed, so those two exits only restore
// it. After that the reader is reopened on each normal path except the one without a layout.
void segundaViaPallet(ContextoPalletSegundaVia &ctx)
{
    const Mensagens msg(ctx);
    const auto [conectou, usuario] = ctx.verificaSenha(nullptr, QString());
    if (!conectou) {
        if (ctx.restauraLeitor)
            ctx.restauraLeitor();
        return;
    }
    if (!PermiteSegundaVia(usuario)) {
        msg.rotulo(QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta!\rVerifique as permissões no "
                                  "cadastro de funcionário!"));
        if (ctx.restauraLeitor)
            ctx.restauraLeitor();
        return;
    }
    if (ctx.fechaLeitor)
        ctx.fechaLeitor();
    // Stays true when the button is disabled or the dialog is cancelled, so the reader comes back
    // in both cases.
    bool reabreLeitor = true;
    {
        // Login, then station, both owned by the pallet screen and never shown; released in
        // the reverse order after the dialog (also when something in between throws).
        EstacaoInvisivel emprestada(ctx.tela);
        // Valid only inside this block, because the borrowed windows are destroyed at its end.
        TF_ImpressaoEtiquetas &estacao = *emprestada.estacao();
        // Puts the borrowed station into second-copy mode: segunda_via is the one flag set, and
        // the other modes are switched off.
        estacao.producao = false;
        estacao.segunda_via = true;
        estacao.reimpressao = false;
        estacao.reprocessa = false;
        estacao.ultima_etiqueta = false;
        estacao.Estorno = false;
        // Without the callback the button counts as enabled.
        if (!ctx.botaoHabilitado || ctx.botaoHabilitado()) {
            TF_ImpressaoEtiquetasDetalhe d(ctx.tela);
            d.modoSegundaVia = true;
            if (ctx.preparaDialogo)
                ctx.preparaDialogo(d);
            if (fl::ui::runModal(&d) == QDialog::Accepted)
                reabreLeitor = imprimeCopia(ctx, msg, d, *emprestada.login(), estacao);
        }
    }
    // Comes after the block, so the borrowed login and station are already gone when the reader is
    // opened.
    if (reabreLeitor && ctx.abreLeitor)
        ctx.abreLeitor();
}

} // namespace fl::station

namespace {

// Holds the replaceable job starter. Being a local static, it is created on first use and does not
// depend on the order in which globals are initialised.
std::function<void(const TEtiqueta &)> &starter()
{
    static std::function<void(const TEtiqueta &)> s;
    return s;
}

} // namespace

void setSegundaViaPalletJobStarter(std::function<void(const TEtiqueta &)> s)
{
    // An empty function removes the replacement, and later copies start their job in the default
    // way.
    starter() = std::move(s);
}

void registerSegundaViaPallet()
{
    // The action runs whole inside the factory (password, dialog, job) and opens no screen of
    // its own; the pallet screen closed its reader before and it is set up again here.
    fl::pallet::registerSubScreen(fl::pallet::SubScreen::SegundaVia, [](TF_Pallet &tela) -> std::unique_ptr<QDialog> {
        fl::station::ContextoPalletSegundaVia ctx;
        ctx.tela = &tela;
        // Port, copy limit and automatic-message setting are read at each call, so changes on the
        // pallet screen count for the next copy.
        ctx.portaImpressora = tela.ComboBox1->currentText();
        ctx.quantidadeSegundaVia = DadosPallet::valor(tela.dados().Q_Parametros, QStringLiteral("QUANTIDADE_SEGUNDA_VIA")).toInt();
        ctx.mensagemAutomatica = tela.dados().mensagemAutomatica() == 1;
        // The callbacks hold the screen by reference; the context that carries them lives only for
        // this call.
        ctx.botaoHabilitado = [&tela] { return tela.B_SegundaVia->isEnabled(); };
        ctx.abreLeitor = [&tela] { tela.ConfiguraPortaLeitor(); };
        // Restoring the reader after a refused password is the same step as opening it after the
        // copy.
        ctx.restauraLeitor = ctx.abreLeitor;
        ctx.suspendeLeitor = [&tela] { tela.SuspendeLeituraPorta(); };
        // Left empty without a replacement, which makes imprimeCopia create the job itself.
        if (starter())
            ctx.iniciaJob = starter();
        fl::station::segundaViaPallet(ctx);
        // The action has already finished, so there is no dialog to hand back.
        return nullptr;
    });
}
