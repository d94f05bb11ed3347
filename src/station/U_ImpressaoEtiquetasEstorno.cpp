// TF_ImpressaoEtiquetas: reversal, reprint and second copies of labelled boxes, the pallet panel
// (open, close when full, label, reopen) and production stops. The work itself is in
// AcoesEtiqueta, PalletEstacao and TF_ControleParadaProducao; this file fills their context
// from the screen and puts the screen back in order afterwards.
#include "station/U_ImpressaoEtiquetas.h"

#include "common/U_MensagemPadrao.h"
#include "common/routines/Rotinas.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Messages.h"
#include "station/AcoesEtiqueta.h"
#include "station/Lampada.h"
#include "station/U_ControleParadaProducao.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/rules/EstornoEtiqueta.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using fl::station::ContextoEstacao;
using fl::station::PainelPallet;

namespace {

// Runs the station's actions on boxes already labelled, keeps the pallet panel in step with the
// current item, and forwards production stops. Reversals and reprints take a context built by
// contextoEstacao, while a ModoAcao object holds the screen in a special mode until the action
// ends. Pallet operations go through palletEstacao, which exists just while the item builds
// pallets, and their results return to the screen through mostraPainelPallet. habilitarPallet must
// have prepared that object first; without it the other pallet methods do nothing.
QVariant campo(const fl::db::Query &q, const char *nome)
{
    return fl::station::DadosImpressaoEtiquetas::valor(q, QString::fromLatin1(nome));
}

// The mode of one action: flags set, weighing suspended and the reader closed for its
// duration; the screen is put back as for a ready screen at the end, also after an abort.
class ModoAcao {
public:
    enum class Tipo { SegundaVia, UltimaEtiqueta, Estorno };
    ModoAcao(TF_ImpressaoEtiquetas &t, Tipo tipo) : m_t(t), m_tipo(tipo)
    {
        // The flags are cleared together before one is set from the requested type, so two modes
        // cannot be active at once.
        t.producao = t.segunda_via = t.reimpressao = t.reprocessa = t.reclassifica = t.ultima_etiqueta = t.Estorno = false;
        t.segunda_via = tipo == Tipo::SegundaVia;
        t.ultima_etiqueta = tipo == Tipo::UltimaEtiqueta;
        t.Estorno = tipo == Tipo::Estorno;
        t.pesagemAtiva = false;
        if (t.ComPortLeitor && t.ComPortLeitor->isOpen())
            t.ComPortLeitor->close();
        t.Habilita_Desabilita_Botoes(false);
    }
    ~ModoAcao()
    {
        // A destructor must not throw: a failure while putting the screen back is logged.
        try {
            restaura();
        } catch (const std::exception &e) {
            qWarning("station: the screen could not be put back after the action: %s", e.what());
        } catch (...) {
            qWarning("station: the screen could not be put back after the action");
        }
    }

private:
    // The order matters: the general enabling comes first, then the product, its button and the
    // pieces are disabled again. The other way round, the general call could undo those
    // exceptions.
    void restaura()
    {
        m_t.Estorno = false;
        m_t.segunda_via = false;
        m_t.ultima_etiqueta = false;
        m_t.Habilita_Desabilita_Botoes(true);
        m_t.Edit2->setEnabled(false);
        m_t.SpeedButton1->setEnabled(false);
        m_t.AdrockSpinEdit1->setEnabled(false);
        // The confirm button is switched off, since no weighing is ready after an action. A
        // replicated batch and the origins P and E keep the state that the general enabling gave
        // them.
        if (m_t.replicar == 0 && m_t.Origem != QLatin1String("P") && m_t.Origem != QLatin1String("E")) {
            m_t.BitBtn3->setEnabled(false);
            m_t.LedConfirma->setLigado(false);
        }
        // Weighing resumes after a second copy or a reprint, provided the login has no scale file
        // set. After a reversal it is left suspended here. The buffer is emptied so that bytes
        // received during the action do not count as a new weighing.
        if (m_tipo != Tipo::Estorno && (!m_t.login() || m_t.login()->arquivo_balanca.isEmpty())) {
            m_t.pesagemAtiva = true;
            m_t.limpaBufferBalanca();
        }
        if (m_tipo == Tipo::Estorno)
            m_t.AtualizaDataImpressao();
        m_t.producao = true;
    }

    TF_ImpressaoEtiquetas &m_t;
    Tipo m_tipo;
};

} // namespace

// Collects what an action needs, so the station routines do not depend on the form's members.
// Values are copied as they are now, while the lambdas act on the live form when called. Without a
// login form the company comes from the current session, and the printer port and user are empty.
ContextoEstacao TF_ImpressaoEtiquetas::contextoEstacao()
{
    ContextoEstacao c;
    c.tela = this;
    TF_ImpressaoEtiquetasLogin *lg = login();
    c.codigoEmpresa = lg ? lg->linha(QStringLiteral("CODIGO_EMPRESA")) : EmpresaAtual();
    c.idTabelaPcp = campo(Q_OrdemProducao, "ID_TABELA_PCP").toDouble();
    c.origem = Origem;
    c.nomeTerminal = nomeTerminal.isEmpty() ? NomeTerminal() : nomeTerminal;
    c.portaImpressora = lg ? lg->ComboBox1->currentText() : QString();
    c.usuarioLogin = lg ? lg->current_user : QString();
    c.layoutPadrao = layout_padrao;
    c.layoutImpressao = layout_impressao.toDouble();
    c.idioma = idioma.toDouble();
    c.vUtilizaPrePesagem = vUtilizaPrePesagem;
    c.utilizaEsteiraAutomatizada = lg && lg->linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).toInt() == 1;
    // The reversal right loaded at login is used when that query is open and has a row. Otherwise
    // the right is looked up for the company and the database user.
    if (lg && lg->Q_DireitosUsuarioEstorno.active() && !lg->Q_DireitosUsuarioEstorno.eof()) {
        c.direito.tipoPermissao = lg->tipoPermissaoEstorno();
        c.direito.formaLeitura = valor(lg->Q_DireitosUsuarioEstorno, QStringLiteral("FORMA_LEITURA")).toString();
    } else {
        c.direito = fl::station::direitoEstorno(c.codigoEmpresa, UsuarioBanco());
    }
    c.imprimeEtiquetaPallet = campo(Q_OrdemProducao, "IMPRIME_ETIQUETA_PALLET").toInt() == 1;
    // A borrowed pointer: the form keeps ownership, and it is null when no pallet is in use.
    c.pallet = palletEstacao.get();
    // Keeps the job handle in the form, in the same field that box labelling uses.
    c.iniciaJob = [this](const TEtiqueta &e) {
        v_gera_etiqueta = fl::labels::TGeraEtiquetaTesteira::CriarEtq(e, false);
    };
    c.imprimePallet = [this](qint64 id) { ImprimeEtiquetaPallet(static_cast<double>(id)); };
    // Refreshes just the parts of the screen that are shown; the summary is reloaded in any case.
    c.atualizaTela = [this] {
        BuscaResumoProducao(UsuarioBanco(), campo(Q_OrdemProducao, "ID_TABELA_PCP"));
        if (pnlProdutosProcessos && pnlProdutosProcessos->isVisibleTo(this))
            atualizarGridProdutosProcessos();
        if (PnlPallet->isVisibleTo(this))
            habilitarPallet(1);
    };
    return c;
}

void TF_ImpressaoEtiquetas::B_SegundaViaClick()
{
    ModoAcao modo(*this, ModoAcao::Tipo::SegundaVia);
    if (!B_SegundaVia->isEnabled())
        return;
    ContextoEstacao c = contextoEstacao();
    fl::station::segundaViaEstacao(c);
}

// The mode object is destroyed when the method ends, normally or by an exception, and that puts
// the screen back.
void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick()
{
    ContextoEstacao c = contextoEstacao();
    ModoAcao modo(*this, ModoAcao::Tipo::UltimaEtiqueta);
    fl::station::reimprimeUltimaEtiqueta(c);
}

// The button is tested before the mode is set, so a call with the button disabled leaves the
// screen untouched.
void TF_ImpressaoEtiquetas::B_EstornoClick()
{
    if (!B_Estorno->isEnabled())
        return;
    ContextoEstacao c = contextoEstacao();
    ModoAcao modo(*this, ModoAcao::Tipo::Estorno);
    fl::station::estornaEtiquetaEscolhida(c);
}

void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick()
{
    if (!b_EstornaUltimaEtiqueta->isEnabled())
        return;
    // Asked before the mode starts. On "no" the weighing and the reader have not been interrupted,
    // and just the print date is refreshed.
    if (!fl::ui::question(this, fl::station::perguntaEstornaUltima())) {
        AtualizaDataImpressao();
        return;
    }
    ContextoEstacao c = contextoEstacao();
    ModoAcao modo(*this, ModoAcao::Tipo::Estorno);
    fl::station::estornaUltimaEtiqueta(c);
}

// --- pallet panel ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::mostraPainelPallet(const PainelPallet &p)
{
    // The one place where a pallet result reaches the labels. It also sets nId_Pallet, which the
    // next box is issued with, and nId_PalletAnterior, which reopening needs.
    PnlPallet->setVisible(p.visivel);
    nId_Pallet = static_cast<double>(p.nId_Pallet);
    nId_PalletAnterior = static_cast<double>(p.nId_PalletAnterior);
    lb_Pallet->setText(p.pallet);
    lb_Programado->setText(p.programado);
    lb_Produzido->setText(p.produzido);
    lb_Saldo->setText(p.saldo);
    for (QLabel *u : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo})
        u->setText(p.unidade);
    b_reabrirpallet->setVisible(p.mostraReabrir);
    if (p.mostraReabrir)
        b_reabrirpallet->setText(p.textoReabrir);
    // Shown last, so the panel already has its new values while the error box is open.
    if (!p.erro.isEmpty())
        fl::ui::errorBox(this, p.erro);
}

// Prepares the pallet panel for the current item, or takes it down. The panel is used when ativa
// is 1, an item is known and that item prints pallet labels. Any other case drops palletEstacao
// and zeroes both ids, so ImprimeEtiqueta stops assigning boxes to a pallet.
void TF_ImpressaoEtiquetas::habilitarPallet(int ativa)
{
    QVariant item = campo(Q_OrdemProducao, "ID_ITEM_TABELA_PCP");
    // The order's item comes first; the product details supply it when the order has none.
    if (item.isNull())
        item = campo(Q_DetalhesProduto, "ID_ITEM_TABELA_PCP");
    const auto dados = ativa == 1 && !item.isNull() ? fl::station::itemPallet(item.toLongLong()) : std::nullopt;
    if (!dados || dados->imprimeEtiquetaPallet != 1) {
        palletEstacao.reset();
        PnlPallet->setVisible(false);
        nId_Pallet = 0;
        nId_PalletAnterior = 0;
        return;
    }
    fl::station::ItemPallet i = *dados;
    // A product code entered on the screen replaces the item's own code in the copy given to the
    // pallet object.
    if (!codigo_produto_new.trimmed().isEmpty())
        i.codigoProduto = codigo_produto_new;
    palletEstacao = std::make_unique<fl::station::PalletEstacao>(i, nomeTerminal.isEmpty() ? NomeTerminal() : nomeTerminal);
    // Stays null unless the process panel is shown, so a warehouse is passed on just for process
    // work.
    QVariant almoxarifadoProcesso;
    if (login() && pnlProcesso->isVisibleTo(this))
        almoxarifadoProcesso = login()->processo(QStringLiteral("CODIGO_ALMOXARIFADO"));
    mostraPainelPallet(palletEstacao->habilitarPallet(almoxarifadoProcesso));
}

// An empty text from the pallet object means success. Any other text is shown as the error and
// gives false, as does a station with no pallet in use, though that case shows no message.
bool TF_ImpressaoEtiquetas::ConcluirPallet(double idPallet)
{
    if (!palletEstacao)
        return false;
    const QString erro = palletEstacao->ConcluirPallet(static_cast<qint64>(idPallet));
    if (!erro.isEmpty()) {
        fl::ui::errorBox(this, erro);
        return false;
    }
    return true;
}

void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(double id_pallet)
{
    if (!palletEstacao)
        return;
    const QString porta = login() ? login()->ComboBox1->currentText() : QString();
    fl::labels::TGeraEtiquetaTesteira::CriarEtq(palletEstacao->etiquetaPallet(static_cast<qint64>(id_pallet), porta), false);
}

// Called by the label job after a box, and by BitBtn31Click before one. The pallet object decides
// whether a label is due and starts it through the callback; the panel then shows the resulting
// state.
void TF_ImpressaoEtiquetas::Q_BuscaPalletAfterOpen()
{
    if (!palletEstacao)
        return;
    const QString porta = login() ? login()->ComboBox1->currentText() : QString();
    mostraPainelPallet(palletEstacao->aposCaixa(porta, [](const TEtiqueta &e) { fl::labels::TGeraEtiquetaTesteira::CriarEtq(e, false); }));
}

void TF_ImpressaoEtiquetas::b_palletClick()
{
    if (!palletEstacao)
        return;
    // A non-empty text is the reason the pallet cannot be closed, and it is shown before the
    // operator is asked anything.
    const QString recusa = palletEstacao->recusaEncerrar();
    if (!recusa.isEmpty()) {
        ExibeMensagem(recusa, 15, false);
        return;
    }
    if (!fl::ui::question(this, palletEstacao->perguntaEncerrar()))
        return;
    const QString porta = login() ? login()->ComboBox1->currentText() : QString();
    mostraPainelPallet(palletEstacao->encerrar(porta, [](const TEtiqueta &e) { fl::labels::TGeraEtiquetaTesteira::CriarEtq(e, false); }));
}

// Needs a previous pallet: an id of 0 means there is none to reopen.
void TF_ImpressaoEtiquetas::b_reabrirpalletClick()
{
    if (!palletEstacao || nId_PalletAnterior <= 0)
        return;
    if (!fl::ui::question(this, palletEstacao->perguntaReabrir()))
        return;
    if (!palletEstacao->reabrir()) {
        // Another workstation labelled a box on the new pallet or changed the previous one.
        fl::ui::warning(this, QStringLiteral("O Pallet ") + QString::number(nId_PalletAnterior, 'f', 0)
                                  + QStringLiteral(" não pôde ser reaberto: os pallets foram alterados por outra estação."));
    }
    // Reads the state again from the same pallet object, so the panel and both ids show the
    // reopened pallet.
    mostraPainelPallet(palletEstacao->habilitarPallet());
}

// --- production stops ----------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::criaControleParada()
{
    // Its creation installs nothing and starts no timer (gerenciarParada does).
    F_ControleParadaProducao = new TF_ControleParadaProducao(this);
    // Logging off at the stop screen ends this station's session only.
    connect(F_ControleParadaProducao, &TF_ControleParadaProducao::logoffSolicitado, this, &QDialog::reject);
}

// Gives the stop control the current order before starting it. Without a login form the line is
// passed as 0.
void TF_ImpressaoEtiquetas::gerenciarParadaProducao()
{
    if (!F_ControleParadaProducao)
        return;
    const double linha = login() ? login()->linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble() : 0;
    F_ControleParadaProducao->setIdTabelaPCP(campo(Q_OrdemProducao, "ID_TABELA_PCP").toDouble());
    F_ControleParadaProducao->gerenciarParada(fl::station::TPrograma::SaidaProducao, linha);
}

void TF_ImpressaoEtiquetas::b_pararClick()
{
    if (!pnlParar->isVisible())
        return;
    if (!F_ControleParadaProducao)
        return;
    // The order is set again at the click, because it may have changed since the control was
    // started.
    F_ControleParadaProducao->setIdTabelaPCP(campo(Q_OrdemProducao, "ID_TABELA_PCP").toDouble());
    F_ControleParadaProducao->ativaParadaProducao();
}
