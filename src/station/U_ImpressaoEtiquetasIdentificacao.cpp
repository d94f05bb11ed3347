// The station's identification of the next box on the screen: F1, the product edit and its
// search, reader packets, the order combo, the products grid, the production lot (Alt+F9) and
// the slaughter-lot grid. The decisions are FluxoIdentificacao's (station/rules); this file
// shows them on the screen's controls and keeps the screen's state fields in step.
#include "station/U_ImpressaoEtiquetas.h"

#include "common/C_PesquisaGlobal5.h"
#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "common/U_MensagemPadrao.h"
#include "common/routines/Rotinas.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "station/AvisoEstacao.h"
#include "station/U_ControleParadaProducao.h"
#include "station/U_ImpressaoEtiquetasAlteraLote.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/U_LoginLiberacaoPesagemDesossa.h"
#include "station/ListaDados.h"
#include "station/Lampada.h"
#include "station/rules/FluxoIdentificacao.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using namespace fl::station;

namespace {

// Sets both the WindowText and ButtonText roles, so the same helper colours the lot labels and the
// B_Lote button.
void pinta(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::ButtonText, cor);
    w->setPalette(p);
}

// Changes only the look of the edit. Callers set read-only themselves, and the two have to go
// together or the edit looks locked while it still accepts typing.
void cinza(QWidget *edit, bool sim)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, sim ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    p.setColor(QPalette::Text, sim ? QColor(0xA0, 0xA0, 0xA0) : QColor(Qt::black));
    edit->setPalette(p);
}

// The screen as the identification sees it.
class TelaEstacao : public TelaIdentificacao {
public:
    // The pointer is not owned. The screen itself keeps this adapter in m_telaIdentificacao, so
    // the adapter must not be used once the screen is gone.
    explicit TelaEstacao(TF_ImpressaoEtiquetas *t) : e(t) {}
    TF_ImpressaoEtiquetas *e;

    QString textoProduto() const override { return e->Edit2->text(); }
    void setTextoProduto(const QString &t) override { e->Edit2->setText(t); }
    // Does nothing while the product edit is disabled or hidden, so the flow can ask for the focus
    // without checking the state of the screen first.
    void focaProduto() override
    {
        if (e->Edit2->isEnabled() && e->Edit2->isVisible())
            e->Edit2->setFocus();
    }
    bool produtoHabilitado() const override { return e->Edit2->isEnabled(); }
    void setDescricao(const QString &t, int fonte) override
    {
        e->Label5->setText(t);
        QFont f = e->Label5->font();
        f.setPointSize(fonte);
        e->Label5->setFont(f);
    }
    // setValue emits valueChanged, and the handler in ligaIdentificacao takes that as typing only
    // while the edit has the focus. This is also where the edit becomes editable again after
    // AtualizaPainelLoteAbate has locked it.
    void setPecas(int valor, bool editavel) override
    {
        e->AdrockSpinEdit1->setValue(valor);
        e->AdrockSpinEdit1->setReadOnly(!editavel);
        cinza(e->AdrockSpinEdit1, !editavel);
    }
    int pecas() const override { return e->AdrockSpinEdit1->value(); }
    void mostraLote(const QString &numero, const QString &descricao, bool vermelho) override
    {
        e->Label22->setText(numero);
        e->Label16->setText(descricao);
        const QColor cor = vermelho ? QColor(Qt::red) : QColor(Qt::blue);
        pinta(e->Label22, cor);
        pinta(e->Label16, cor);
        pinta(e->B_Lote, vermelho ? QColor(Qt::red) : QColor(0, 0, 0x80));
    }
    void mostraOrdens(const QList<OrdemOferecida> &ofertas, qint64 atual, bool habilitado) override
    {
        // The blocker lasts until the method returns, so listeners of the combo see neither the
        // emptied list nor the steps of rebuilding it.
        QSignalBlocker b(e->cmbPrioridadeOP);
        e->cmbPrioridadeOP->clear();
        for (const OrdemOferecida &o : ofertas)
            e->cmbPrioridadeOP->addItem(o.descricao, o.idTabelaPcp);
        // findData gives -1 when the flow's order is not among the offers, and the first offer is
        // then shown instead. With offers 10 and 20 and a current order of 30, the combo ends on
        // 10, and everything below works on 10, not 30.
        e->cmbPrioridadeOP->setCurrentIndex(e->cmbPrioridadeOP->findData(atual));
        if (e->cmbPrioridadeOP->currentIndex() < 0 && e->cmbPrioridadeOP->count() > 0)
            e->cmbPrioridadeOP->setCurrentIndex(0);
        e->cmbPrioridadeOP->setEnabled(habilitado);
        // The pallet panel and the pallet-label button follow the order item shown.
        const qint64 mostrada = e->cmbPrioridadeOP->currentData().toLongLong();
        QList<OrdemOferecida> atualOfertada;
        for (const OrdemOferecida &o : ofertas)
            if (o.idTabelaPcp == mostrada)
                atualOfertada = {o};
        // The result has three cases: 1 turns the pallet panel on, 0 turns it off quietly, and a
        // negative value turns it off, shows the missing-layout message and disables the station's
        // buttons.
        const int pallet = painelPalletDaOrdem(atualOfertada, e->identificacao().linha.empresa);
        // The query has to stand on the shown order before habilitarPallet runs. The product code
        // is copied here as well, because the handlers call sincronizaIdentificacao only after the
        // flow has returned.
        posicionaOrdem(mostrada);
        e->codigo_produto_new = e->identificacao().ordens.codigo_produto_new;
        e->habilitarPallet(pallet == 1 ? 1 : 0);
        e->PnlPallet->setEnabled(pallet == 1);
        if (pallet < 0) {
            ExibeMensagem(mensagemSemLayoutPallet(), 15, false);
            e->Habilita_Desabilita_Botoes(false);
        }
        e->mostraBotaoBarra(e->btnEtqPallet, !atualOfertada.isEmpty() && atualOfertada.first().imprimeEtiquetaPallet == 1);
        e->abreGrfOrdem(mostrada);
    }
    // Q_OrdemProducao on the order shown, so the pallet panel reads that order's item.
    void posicionaOrdem(qint64 idTabelaPcp)
    {
        fl::db::Query &q = e->Q_OrdemProducao;
        if (!q.active() || idTabelaPcp <= 0)
            return;
        // Returning from inside the loop leaves the cursor on the matching row. When no row
        // matches, the loop has run past the last one, so the cursor goes back to the first row
        // rather than staying at the end.
        for (q.first(); !q.eof(); q.next())
            if (q.field(QStringLiteral("ID_TABELA_PCP")).asInteger() == idTabelaPcp)
                return;
        q.first();
    }
    // With index -1 the combo has no current data, so ordemMostrada answers 0 until the list is
    // rebuilt or the user chooses again.
    void limpaComboOrdem() override { e->cmbPrioridadeOP->setCurrentIndex(-1); }
    qint64 ordemMostrada() const override { return e->cmbPrioridadeOP->currentData().toLongLong(); }
    void mensagemEstacao(const QString &texto, int fonte) override { avisoEstacao(e, texto, false, false, fonte); }
    bool perguntaEstacao(const QString &texto, int fonte) override
    {
        // The message window is created once, with the screen as parent, and then reused. Text,
        // font size and button visibility are therefore set on every question, since they may
        // still hold what an earlier message left.
        if (!F_ImpressaoEtiquetasMensagem)
            F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(e);
        TF_ImpressaoEtiquetasMensagem *m = F_ImpressaoEtiquetasMensagem;
        m->Panel1->setText(QString());
        m->Label1->setText(texto);
        QFont f = m->Label1->font();
        f.setPointSize(fonte);
        m->Label1->setFont(f);
        m->SpeedButton1->setVisible(false);
        m->SpeedButton2->setVisible(true);
        m->SpeedButton3->setVisible(true);
        // Only a result of 6 returns true; any other way of closing the window answers false.
        return m->exibe() == 6;
    }
    void exibeMensagem(const QString &texto, int fonte, bool som) override { ExibeMensagem(texto, fonte, som); }
    void erro(const QString &texto) override { fl::ui::errorBox(e, texto); }
    void ociosa() override { e->Habilita_Desabilita_Botoes(false); }
    bool abortaProcesso() const override { return e->AbortaProcesso; }
    void desligaBalanca() override
    {
        if (e->b_Liga->isChecked())
            e->b_Liga->setChecked(false);
    }
    void desabilitaSegundaViaEstornos() override
    {
        e->B_SegundaVia->setEnabled(false);
        e->B_Estorno->setEnabled(false);
        e->b_EstornaUltimaEtiqueta->setEnabled(false);
    }
    // The panel can be shown without a valid date. The date edit then keeps the date it already
    // had.
    void painelDataAbate(int mostra, const QDateTime &data) override
    {
        e->pnlDataAbate->setVisible(mostra > 0);
        if (mostra > 0 && data.isValid())
            e->cxDataAbateRep->setDate(data.date());
    }
    void painelLoteAbate(bool visivel) override
    {
        e->pnlLoteAbate->setVisible(visivel);
        e->pnlResumoLote->setVisible(visivel);
    }
    void focaLoteAbate() override
    {
        if (e->dbeNumeroLote->isVisible())
            e->dbeNumeroLote->setFocus();
    }
    // The two controls are not treated alike: false disables both, but true enables only the
    // balance button and leaves CheckBox5 as it is.
    void saldoEPesoPadrao(bool habilitados) override
    {
        e->B_SaldoProducao->setEnabled(habilitados);
        if (!habilitados)
            e->CheckBox5->setEnabled(false);
    }
    void atualizaRecipiente() override
    {
        e->VerificaRecipienteIndustrial(e->Edit2->text().trimmed());
        e->UltimoRecipienteUsado();
        e->CalculaTaraRecipiente();
    }
    void configuraPesoPadrao(bool produtoNovo) override { e->ConfiguraPesoPadrao(produtoNovo); }
    void atualizaTaraEPesoPadrao() override
    {
        e->Atualiza_Tara();
        e->AtualizaPesoPadrao();
    }
    void atualizaDataProducao() override { e->AtualizaDataProducao(); }
    // Runs in the middle of a flow call, before sincronizaIdentificacao has copied anything. The
    // two flags are therefore copied by hand first; otherwise AtualizaDataImpressao would work
    // with those of the previous product.
    void atualizaDataImpressao() override
    {
        // The flow has just read the traceability and slaughter-date flags this uses.
        e->utilizaControlePC = e->m_identificacao->utilizaControlePC;
        e->DataProducaoDataAbate = e->m_identificacao->DataProducaoDataAbate;
        e->AtualizaDataImpressao();
    }
    void atualizaGridProdutos() override
    {
        // isVisibleTo ignores whether the screen itself is shown yet, so the grid is also filled
        // while the station is still opening. A hidden panel skips the query.
        if (e->pnlProdutosProcessos->isVisibleTo(e))
            e->atualizarGridProdutosProcessos();
    }
    void aposEtiquetaPorcionado() override
    {
        e->ndtPesoPadraoExit();
        if (e->pesagemAutomaticaMarcada())
            e->BitBtn31Click();
    }
    // The internal labels confirmed for the next box (the conference keeps them on the screen).
    int etiquetasEmConferencia() const override { return static_cast<int>(e->etiquetaInterna.size()); }
    void esqueceEtiquetasInternas() override { e->etiquetaInterna.clear(); }
    // Only the first confirmed label is looked at; its product stands for the whole conference.
    // With no labels the answer is an empty string.
    QString produtoConferencia() const override
    {
        return e->etiquetaInterna.isEmpty() ? QString() : produtoDaEtiquetaInterna(e->etiquetaInterna.first().codigoBarra);
    }
    // A station without a login counts as having no scale file, the same reading that B_LoteClick
    // and AdrockSpinEdit1Exit use when they turn weighing back on.
    bool semArquivoBalanca() const override { return !e->login() || e->login()->arquivo_balanca.isEmpty(); }
    bool terminalSemPortaSerial() const override { return e->parametroPeriferico.TerminalSemPortaSerial == 1; }
};

// Builds the line context from the login's current rows, so the login must be positioned on the
// new line or process before this is called. The process counts only while its panel is shown:
// with process 7 selected but the panel hidden, the context gets process 0. Without a login both
// ids are 0.
ContextoLinha contextoDa(TF_ImpressaoEtiquetas *e)
{
    TF_ImpressaoEtiquetasLogin *l = e->login();
    const qint64 idLinha = l ? l->linha(QStringLiteral("ID_LINHA_PRODUCAO")).toLongLong() : 0;
    const qint64 idProcesso =
        l && e->pnlProcesso->isVisibleTo(e) ? l->processo(QStringLiteral("ID_PROCESSO")).toLongLong() : 0;
    return contextoDaLinha(idLinha, idProcesso, e->nomeTerminal);
}

// Keys of the product edit (collected for GTIN-13 and internal labels) and its entry.
class FiltroProduto : public QObject {
public:
    // The filter is a child of the screen, which deletes it. installEventFilter does not take
    // ownership.
    explicit FiltroProduto(TF_ImpressaoEtiquetas *t) : QObject(t), e(t) {}
    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() == QEvent::FocusIn) {
            fl::ui::guarded(e, [this] { e->Edit2Enter(); })();
        } else if (ev->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(ev);
            const QString t = k->text();
            // Only single printable characters go to the collector. Enter, Backspace and the
            // arrows reach the edit untouched. Returning true swallows the key, so a character
            // that tecla refuses never appears in the edit.
            if (t.size() == 1 && t.at(0).isPrint())
                return !e->identificacao().leitura.tecla(t.at(0), e->ProdutoPorCodigoBarras());
        }
        return false;
    }
    TF_ImpressaoEtiquetas *e;
};

// Entering the pieces edit.
class FiltroPecas : public QObject {
public:
    explicit FiltroPecas(TF_ImpressaoEtiquetas *t) : QObject(t), e(t) {}
    bool eventFilter(QObject *, QEvent *ev) override
    {
        // The event is passed on after the check, so the spin box still gets its normal focus
        // handling even when AdrockSpinEdit1Enter sends the focus back to the product.
        if (ev->type() == QEvent::FocusIn)
            fl::ui::guarded(e, [this] { e->AdrockSpinEdit1Enter(); })();
        return false;
    }
    TF_ImpressaoEtiquetas *e;
};

} // namespace

// Creates the flow on first use and refreshes its context on every call. Handlers should get the
// flow through here after the login's line, Origem or Operacao changes; a reference taken earlier
// stays valid but keeps the old values until the next call.
FluxoIdentificacao &TF_ImpressaoEtiquetas::identificacao()
{
    if (!m_identificacao) {
        auto tela = std::make_shared<TelaEstacao>(this);
        // The flow receives the adapter by reference, so the screen holds a shared pointer to keep
        // it alive. Methods that cast m_telaIdentificacao rely on identificacao() having run and
        // on a TelaEstacao being what is stored.
        m_telaIdentificacao = tela;
        m_identificacao = std::make_shared<FluxoIdentificacao>(*tela, contextoDa(this), Origem, Q_OrdemProducaoDefault,
                                                               Q_Prioridade_OP, Q_OrdemProducao, Q_DetalhesProduto);
    }
    m_identificacao->linha = contextoDa(this);
    m_identificacao->Origem = Origem;
    m_identificacao->Operacao = Operacao.isEmpty() ? QStringLiteral("PR") : Operacao;
    // This flag travels both ways: in here, and back in sincronizaIdentificacao. The screen's
    // value wins on each call, so a change made by the flow is lost if identificacao() runs again
    // before the flag has been copied back.
    m_identificacao->lote.gerandoCaixaEmLoteEspecificadoPeloUsuario = gerandoCaixaEmLoteEspecificadoPeloUsuario;
    return *m_identificacao;
}

// The screen's state fields follow the identification.
void TF_ImpressaoEtiquetas::sincronizaIdentificacao()
{
    TF_ImpressaoEtiquetas *e = this;
    // Needs an existing flow, so identificacao() must have been called before this method.
    const FluxoIdentificacao &f = *e->m_identificacao;
    // This copy can only turn producao on, never off; the same goes for reclassifica and
    // pesagemAtiva below. If the screen has true and the flow false, the field stays true, so
    // clearing these fields has to be done on the screen.
    e->producao = e->producao || f.producao;
    e->codigo_produto_new = f.ordens.codigo_produto_new;
    e->codigo_produto_old = f.ordens.codigo_produto_old;
    e->id_item_tabela_pcp_new = QString::number(f.ordens.id_item_tabela_pcp_new);
    e->id_item_tabela_pcp_old = QString::number(f.ordens.id_item_tabela_pcp_old);
    e->id_tabela_pcp_new = QString::number(f.id_tabela_pcp_new);
    e->vIdTabelaPcP = static_cast<double>(f.ordens.vIdTabelaPcP);
    e->generica = f.ordens.generica ? 1 : 0;
    e->codigo_produto_new_pecas = f.codigo_produto_new_pecas;
    e->codigo_produto_old_pecas = f.codigo_produto_old_pecas;
    e->codigoEAN13Lido = f.codigoEAN13Lido;
    e->codigoEAN13LidoOld = f.codigoEAN13LidoOld;
    e->leituraEtiquetaPorcionado = f.leituraEtiquetaPorcionado;
    e->utilizaControlePC = f.utilizaControlePC;
    e->DataProducaoDataAbate = f.DataProducaoDataAbate;
    e->vUtilizaPrePesagem = f.vUtilizaPrePesagem;
    e->peso_minimo = f.peso_minimo;
    e->peso_maximo = f.peso_maximo;
    e->qtdePecaLoteOld = f.qtdePecaLoteOld;
    const LoteVigente &l = f.lote.lote;
    // Zero means no lot parameter and becomes an empty text rather than "0".
    e->parametro_lote = l.parametro_lote ? QString::number(l.parametro_lote) : QString();
    e->operacao_lote = l.operacao_lote;
    e->valida_qtde_peca = l.valida_qtde_peca;
    e->validaPesoMinimoMaximo = l.validaPesoMinimoMaximo;
    e->loteSobra = l.loteSobra;
    e->reclassifica = e->reclassifica || l.reclassifica;
    e->gerandoCaixaEmLoteEspecificadoPeloUsuario = f.lote.gerandoCaixaEmLoteEspecificadoPeloUsuario;
    e->B_Lote->setText(f.lote.legendaBotao());
    // Pieces and production date come from the label only when a portioned label was read. For
    // other products the screen keeps its own values. The label carries a date without a time, so
    // the start of that day is used.
    if (f.leituraEtiquetaPorcionado) {
        e->p_quantidade = f.etiquetaPorcionado.pecas;
        e->data_producao = f.etiquetaPorcionado.dataProducao.startOfDay();
    }
    if (f.pesagemAtiva)
        e->pesagemAtiva = true;
}

// Both line parameters have to agree: the first must be 1 and the second "B". Without a login the
// answer is false and products are identified by typed code.
bool TF_ImpressaoEtiquetas::ProdutoPorCodigoBarras()
{
    return m_login && m_login->linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toLongLong() == 1 &&
           m_login->linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B");
}

void TF_ImpressaoEtiquetas::ligaIdentificacao()
{
    using fl::ui::guarded;
    // Meant to run once per screen. A second call would add another filter and another set of
    // connections, and each key and click would be handled twice.
    Edit2->installEventFilter(new FiltroProduto(this));
    // textEdited is emitted for the user's typing but not for setText, so a code the flow writes
    // into the edit does not stop the weighing or clear the scale buffer.
    connect(Edit2, &QLineEdit::textEdited, this, guarded(this, [this] {
                pesagemAtiva = false;
                cbDataFixa->setChecked(false);
                limpaBufferBalanca();
                if (ProdutoPorCodigoBarras())
                    TimerLeitorUSB->start();
            }));
    connect(Edit2, &QLineEdit::returnPressed, this, guarded(this, [this] {
                // Enter already closes the code, so the pending timeout is cancelled to keep it
                // from handling the same text a second time.
                TimerLeitorUSB->stop();
                FluxoIdentificacao &f = identificacao();
                f.Edit2Enter_Tecla(ProdutoPorCodigoBarras(), false);
                sincronizaIdentificacao();
            }));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(this, [this] { SpeedButton1Click(); }));
    // activated comes only from the user, so the selections made by mostraOrdens do not come back
    // here. It also fires when the same item is chosen again, which is why cmbPrioridadeOPClick
    // compares the ids.
    connect(cmbPrioridadeOP, &QComboBox::activated, this, guarded(this, [this] { cmbPrioridadeOPClick(); }));
    connect(ctrlProdutos, &QAbstractItemView::clicked, this, guarded(this, [this] { ctrlProdutosClick(); }));
    connect(cmbItens, &QComboBox::activated, this, guarded(this, [this] { atualizarGridProdutosProcessos(); }));
    connect(cmbClassificar, &QComboBox::activated, this, guarded(this, [this] { atualizarGridProdutosProcessos(); }));
    connect(DBLookupComboBox2, &QComboBox::activated, this, guarded(this, [this] { DBLookupComboBox2CloseUp(); }));
    connect(cmbProcessoDetalhe, &QComboBox::activated, this, guarded(this, [this] { cmbProcessoDetalheCloseUp(); }));
    AdrockSpinEdit1->installEventFilter(new FiltroPecas(this));
    fl::ui::onExit(AdrockSpinEdit1, [this] { AdrockSpinEdit1Exit(); });
    connect(AdrockSpinEdit1, &QSpinBox::valueChanged, this, guarded(this, [this] {
                if (!AdrockSpinEdit1->hasFocus())
                    return; // set by the station, not typed
                // A typed count suspends the weighing and drops the readings so far, since they
                // were taken for another number of pieces. AdrockSpinEdit1Exit judges the new
                // count when the focus leaves.
                pesagemAtiva = false;
                BitBtn3->setEnabled(false);
                limpaBufferBalanca();
            }));
    // Enter in the lot's pieces works as the Down arrow, posting the row and moving on, but only
    // when both edits are filled.
    connect(dbeQuantidadePecas, &QLineEdit::returnPressed, this, guarded(this, [this] {
                if (!dbeNumeroLote->text().trimmed().isEmpty() && !dbeQuantidadePecas->text().trimmed().isEmpty())
                    teclaGradeLote(Qt::Key_Down);
            }));
}

void TF_ImpressaoEtiquetas::B_ProducaoClick()
{
    // The method can be reached without the mouse, so the button's state is checked here. The
    // button is disabled further down, which makes a repeated call do nothing until a new line or
    // process enables it again.
    if (!B_Producao->isEnabled())
        return;
    if (!pesagemAutomaticaMarcada()) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
    }
    FluxoIdentificacao &f = identificacao();
    Operacao = QStringLiteral("PR");
    producao = true;
    f.B_ProducaoClick();
    Nova_Pesagem = true;
    pesagemAtiva = true;
    Habilita_Desabilita_Botoes(true);
    // These settings come after Habilita_Desabilita_Botoes so that they have the last word over
    // its general enabling of the buttons.
    B_Producao->setEnabled(false);
    edtEtiqueta->setEnabled(true);
    BitBtn3->setEnabled(false);
    sincronizaIdentificacao();
    if (Edit2->isEnabled())
        Edit2->setFocus();
}

void TF_ImpressaoEtiquetas::Edit2Enter()
{
    identificacao().Edit2Enter();
    sincronizaIdentificacao();
}

// Leaving the edit takes one of three routes: a GTIN lookup in barcode mode, a replay of an
// internal label, or the flow's plain exit. The comparison with codigo_produto_new keeps an
// already identified product from being looked up again each time the focus leaves.
void TF_ImpressaoEtiquetas::Edit2Exit()
{
    FluxoIdentificacao &f = identificacao();
    const QString texto = Edit2->text().trimmed();
    // A code typed or read whole (not key by key) is taken as it would have been collected.
    if (ProdutoPorCodigoBarras() && !texto.isEmpty() && texto != f.ordens.codigo_produto_new &&
        !ehEtiquetaPorcionado(texto)) {
        f.ConsultaProdutoGTIN(texto);
    } else if (texto.size() == kTamanhoEtiquetaInterna && texto.toStdString().find_first_not_of("0123456789") == std::string::npos) {
        // The collector is emptied first, or the replayed digits would be added to those left from
        // earlier keys. Each digit then goes through tecla as if typed, and Edit2Enter_Tecla
        // finishes the code as Enter would.
        f.leitura.esquece();
        for (QChar c : texto)
            f.leitura.tecla(c, false);
        f.Edit2Enter_Tecla(false, false);
    } else {
        f.Edit2Exit();
    }
    sincronizaIdentificacao();
}

void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QString &Str)
{
    identificacao().DataPacketLeitorPacket(Str, ProdutoPorCodigoBarras());
    // The packet has been handled whole, so a timeout left over from earlier typing must not
    // process the edit again.
    TimerLeitorUSB->stop();
    sincronizaIdentificacao();
}

void TF_ImpressaoEtiquetas::SpeedButton1Click()
{
    // While a pre-label is in use it dictates the product, so the search is refused before it
    // opens.
    if (vPreEtiquetasID > 0) {
        ExibeMensagem(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"), 15, false);
        return;
    }
    Edit2->setFocus();
    const ContextoLinha c = contextoDa(this);
    const ComandoPesquisa p = pesquisaProdutos(c.empresa, c.idLinha, c.idProcesso);
    // The search window has no parent and is kept in the global after the first use, so later
    // searches reuse it.
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(nullptr);
    const QVariant escolhido = F_PesquisaGlobal5->Open(p.sql, p.parametros, 1, 2, 3, pgWordSearch);
    // A null result means nothing was chosen; the current product and the running timer are left
    // as they were.
    if (escolhido.isNull())
        return;
    TimerLeitorUSB->stop();
    identificacao().produtoEscolhido(escolhido.toString());
    sincronizaIdentificacao();
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPClick()
{
    const qint64 id = cmbPrioridadeOP->currentData().toLongLong();
    FluxoIdentificacao &f = identificacao();
    if (id == f.id_tabela_pcp_new)
        return;
    // The previous order is saved before the flow moves on, because sincronizaIdentificacao copies
    // only the new id. Going from order 10 to 20, id_tabela_pcp_old becomes "10" before the flow
    // receives 20.
    id_tabela_pcp_old = QString::number(f.id_tabela_pcp_new);
    f.cmbPrioridadeOPClick(id);
    sincronizaIdentificacao();
}

void TF_ImpressaoEtiquetas::ctrlProdutosClick()
{
    if (!Edit2->isEnabled() || !Q_SaldoProducao.active())
        return;
    const int linha = ctrlProdutos->currentRow();
    // The column is found by name, so the order of the query's fields does not matter. A missing
    // field gives -1 and the click is ignored, as is a click with no current row.
    const int coluna = modeloSaldoProducao->fieldNames().indexOf(QStringLiteral("CODIGO_PRODUTO"));
    if (linha < 0 || coluna < 0)
        return;
    identificacao().produtoEscolhido(modeloSaldoProducao->value(linha, coluna).toString());
    sincronizaIdentificacao();
}

void TF_ImpressaoEtiquetas::abreOrdemProducao()
{
    FluxoIdentificacao &f = identificacao();
    // The qualified name calls the free function of the rules; unqualified, the call would find
    // this method. The query must be reopened before mostraOrdens, which moves its cursor to the
    // shown order.
    fl::station::abreOrdemProducao(Q_OrdemProducao, f.linha, f.ordens.codigo_produto_new);
    static_cast<TelaEstacao *>(m_telaIdentificacao.get())
        ->mostraOrdens(f.ordens.ofertas(), f.id_tabela_pcp_new, f.linha.permiteSelecionarOp);
}

void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos()
{
    const ContextoLinha c = contextoDa(this);
    // With nothing selected, cmbClassificar gives -1 and qMax turns it into the first ordering. An
    // empty order combo passes order 0.
    fl::station::atualizarGridProdutosProcessos(
        Q_SaldoProducao, nomeTerminal, static_cast<TOrdemProdutosProcesso>(qMax(0, cmbClassificar->currentIndex())),
        cmbItens->currentIndex(), c.idProcesso, cmbPrioridadeOP->currentData().toLongLong());
    // When the query did not open, the model is emptied, so ctrlProdutosClick cannot pick a
    // product from rows of an earlier selection.
    if (Q_SaldoProducao.active())
        modeloSaldoProducao->reload(Q_SaldoProducao);
    else
        modeloSaldoProducao->clear();
}

// --- slaughter lots ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AtualizaPainelLoteAbate()
{
    FluxoIdentificacao &f = identificacao();
    // detalhesAbertos() comes first so that the product fields are read only while the details
    // query is open. With it closed the panel does not apply.
    const bool aplica =
        f.detalhesAbertos() &&
        painelLoteAbateAplica(true, static_cast<int>(Q_DetalhesProduto.field(QStringLiteral("LOTE_ABATE_ETIQUETA")).asInteger()),
                              m_login ? static_cast<int>(m_login->linha(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO")).toLongLong()) : 0,
                              Q_DetalhesProduto.field(QStringLiteral("ID_ORDEM_VENDA")).value());
    f.loteAbateVisivel = aplica;
    m_telaIdentificacao ? static_cast<TelaEstacao *>(m_telaIdentificacao.get())->painelLoteAbate(aplica) : void();
    // With the panel on, the pieces are the sum of the lot rows, so they cannot be typed. Nothing
    // is unlocked here when the panel goes off; setPecas does that for the next product.
    if (aplica) {
        AdrockSpinEdit1->setReadOnly(true);
        cinza(AdrockSpinEdit1, true);
    }
}

void TF_ImpressaoEtiquetas::AbreLotesAbateOrdem()
{
    if (!pnlLoteAbate->isVisibleTo(this))
        return;
    dbeNumeroLote->setReadOnly(false);
    dbeQuantidadePecas->setReadOnly(false);
    identificacao().lotesAbate.limpa();
    // -1 marks a row not yet posted. It is reset together with the list, since an old index would
    // point at a row that no longer exists.
    m_linhaLoteAbate = -1;
    dbeNumeroLote->clear();
    dbeQuantidadePecas->clear();
    AdrockSpinEdit1->setValue(0);
}

void TF_ImpressaoEtiquetas::PreparaLotesAbate()
{
    FluxoIdentificacao &f = identificacao();
    const LotesAbate::Validacao v = f.lotesAbate.prepara(
        f.detalhesAbertos() ? Q_DetalhesProduto.field(QStringLiteral("CODIGO_PRODUTO")).asString() : QString(),
        f.id_tabela_pcp_new);
    // A refusal only shows its message. The steps below run either way, leaving the weighing
    // locked and the focus on the lot number.
    if (!v.ok)
        ExibeMensagem(v.mensagem, 15, false);
    AdrockSpinEdit1->setValue(f.lotesAbate.somaPecas());
    m_linhaLoteAbate = -1;
    dbeNumeroLote->clear();
    dbeQuantidadePecas->clear();
    // The weights stay locked from here until b_confirmaLoteClick accepts the lots and reverses
    // these four settings.
    PnlPesos->setEnabled(false);
    pesagemAtiva = false;
    b_confirmaLote->setEnabled(true);
    BitBtn3->setEnabled(false);
    dbeNumeroLote->setFocus();
}

namespace {

// Posts the slaughter-lot row the two lot edits show; a refused row shows its message and keeps
// the focus on the edit to correct.
bool postaLinhaLoteAbate(TF_ImpressaoEtiquetas *e, FluxoIdentificacao &f)
{
    LinhaLoteAbate l;
    l.sequencia = e->dbeNumeroLote->text().trimmed();
    l.quantidade_peca = e->dbeQuantidadePecas->text().trimmed();
    // A negative m_linhaLoteAbate posts a new row; otherwise the row at that index is replaced.
    const LotesAbate::Validacao v = f.lotesAbate.posta(e->m_linhaLoteAbate, l, f.id_tabela_pcp_new);
    if (v.ok)
        return true;
    ExibeMensagem(v.mensagem, 15, false);
    (v.focoNumero ? e->dbeNumeroLote : e->dbeQuantidadePecas)->setFocus();
    return false;
}

} // namespace

// Left and Right only switch between the two edits and post nothing. Up moves to the previous row,
// and any other key counts as Down.
void TF_ImpressaoEtiquetas::teclaGradeLote(int tecla)
{
    FluxoIdentificacao &f = identificacao();
    LotesAbate &a = f.lotesAbate;
    if (tecla == Qt::Key_Left || tecla == Qt::Key_Right) {
        (dbeNumeroLote->hasFocus() ? dbeQuantidadePecas : dbeNumeroLote)->setFocus();
        return;
    }
    // Up / Down: the row being edited is posted when its pieces are filled, else dropped.
    if (!dbeQuantidadePecas->text().trimmed().isEmpty()) {
        if (!postaLinhaLoteAbate(this, f))
            return;
        // A new row goes to the end of the list, so its index is the last one. The move below then
        // starts from the row just posted.
        if (m_linhaLoteAbate < 0)
            m_linhaLoteAbate = static_cast<int>(a.linhas.size()) - 1;
    }
    AdrockSpinEdit1->setValue(a.somaPecas());
    // With two rows posted, a third one typed in becomes index 2. Down then gives 3, past the end,
    // so the edits are cleared for a new row; Up gives 1 and shows the second row. From an empty
    // new row (-1) both Up and Down lead to row 0, if there is one.
    int alvo = m_linhaLoteAbate + (tecla == Qt::Key_Up ? -1 : 1);
    if (tecla == Qt::Key_Up && alvo < 0)
        alvo = 0;
    if (alvo >= 0 && alvo < a.linhas.size()) {
        m_linhaLoteAbate = alvo;
        dbeNumeroLote->setText(a.linhas.at(alvo).sequencia);
        dbeQuantidadePecas->setText(a.linhas.at(alvo).quantidade_peca);
    } else {
        m_linhaLoteAbate = -1; // a new row
        dbeNumeroLote->clear();
        dbeQuantidadePecas->clear();
    }
    dbeNumeroLote->setFocus();
    dbeNumeroLote->selectAll();
}

void TF_ImpressaoEtiquetas::b_confirmaLoteClick()
{
    FluxoIdentificacao &f = identificacao();
    LotesAbate &a = f.lotesAbate;
    // The row in the edits is posted only when both are filled, and a refusal stops the
    // confirmation with the focus on the edit to correct. A row with just one edit filled is not
    // posted and is cleared once the lots are confirmed.
    if (!dbeNumeroLote->text().trimmed().isEmpty() && !dbeQuantidadePecas->text().trimmed().isEmpty() &&
        !postaLinhaLoteAbate(this, f))
        return;
    const LotesAbate::Validacao v = a.confirma();
    if (!v.ok) {
        ExibeMensagem(v.mensagem, 15, false);
        return;
    }
    m_linhaLoteAbate = -1;
    dbeNumeroLote->clear();
    dbeQuantidadePecas->clear();
    AdrockSpinEdit1->setValue(a.somaPecas());
    // Releases what PreparaLotesAbate locked. This must come after confirma() has accepted, or a
    // box could be weighed without confirmed lots.
    PnlPesos->setEnabled(true);
    pesagemAtiva = true;
    b_confirmaLote->setEnabled(false);
    BitBtn3->setEnabled(true);
    BitBtn3->setFocus();
}

// --- production lot (Alt+F9) -----------------------------------------------------------------------

void TF_ImpressaoEtiquetas::B_LoteClick()
{
    if (!B_Lote->isEnabled())
        return;
    FluxoIdentificacao &f = identificacao();
    TelaEstacao &tela = *static_cast<TelaEstacao *>(m_telaIdentificacao.get());
    // With a user-given lot in force the button works as the way back to the order's lot. No
    // permission is asked and the weighing is not interrupted.
    if (f.lote.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        const MensagemLote m = f.lote.voltaLoteDaOrdem(f.contextoLote());
        tela.mostraLote(f.lote.lote.numero, f.lote.lote.descricao, f.lote.loteVermelho());
        if (m)
            avisoEstacao(this, m);
        sincronizaIdentificacao();
        return;
    }
    const QString usuario = UsuarioBanco();
    PermissaoLote p = permissaoAlterarLote(usuario);
    if (p.decisao == DecisaoLote::SemFuncionario)
        return;
    // Someone with the right can release the change with their own login. Their permission
    // replaces the first one and goes through the same refusal check below; closing the login
    // without connecting ends the method.
    if (p.decisao == DecisaoLote::PedeSenha) {
        TF_LoginLiberacaoPesagemDesossa liberacao(this);
        fl::ui::runModal(&liberacao);
        if (!liberacao.Conected)
            return;
        p = permissaoLiberacao(liberacao.Username);
    }
    if (p.decisao == DecisaoLote::Recusado) {
        avisoEstacao(this, p.mensagem);
        return;
    }
    // Readings taken under the old lot are dropped and weighing stops while the dialog is open, so
    // that no box is closed halfway through the change.
    pesagemAtiva = false;
    limpaBufferBalanca();
    TF_ImpressaoEtiquetasAlteraLote dialogo(Origem, f.Operacao, this);
    dialogo.empresa = f.linha.empresa;
    fl::ui::runModal(&dialogo);
    if (dialogo.botaoSaida == 1 && dialogo.loteValido) {
        // The lot is checked against the product of the open details. Before any product is
        // identified, the text in the edit is used instead.
        const LoteProducao::ResultadoTroca r = f.lote.aplicaLoteInformado(
            f.contextoLote(), dialogo.loteInformado, dialogo.CheckBox1->isChecked(),
            f.detalhesAbertos() ? Q_DetalhesProduto.field(QStringLiteral("CODIGO_PRODUTO")).asString() : Edit2->text());
        // Shows the lot the flow now holds, so the labels are right whether the new lot was
        // accepted or refused.
        tela.mostraLote(f.lote.lote.numero, f.lote.lote.descricao, f.lote.loteVermelho());
        for (const MensagemLote &m : r.mensagens)
            avisoEstacao(this, m);
        if (r.aceito && Edit2->isEnabled() && Edit2->isVisible())
            Edit2->setFocus();
    }
    // Runs after a cancelled dialog too. A station with a scale file does not get its weighing
    // turned on by this line.
    if (!m_login || m_login->arquivo_balanca.isEmpty())
        pesagemAtiva = true;
    sincronizaIdentificacao();
}

// --- pieces --------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Enter()
{
    // The limits for the pieces belong to a product, so an empty product edit sends the focus back
    // there.
    if (!Edit2->text().trimmed().isEmpty())
        return;
    ExibeMensagem(QStringLiteral("Operação não permitida!") + QLatin1Char('\n') +
                      QStringLiteral("Informe o produto que será produzido."),
                  15, false);
    if (Edit2->isEnabled())
        Edit2->setFocus();
}

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Exit()
{
    if (Edit2->text().trimmed().isEmpty())
        return;
    // The tare is refreshed before the count is judged, so this happens for a refused count as
    // well.
    Atualiza_Tara();
    FluxoIdentificacao &f = identificacao();
    const int minimo = f.detalhesAbertos() ? static_cast<int>(Q_DetalhesProduto.field(QStringLiteral("QTD_MINIMA_PECAS")).asInteger()) : 0;
    const int maximo = f.detalhesAbertos() ? static_cast<int>(Q_DetalhesProduto.field(QStringLiteral("QTD_MAXIMA_PECAS")).asInteger()) : 0;
    const int pecas = AdrockSpinEdit1->value();
    // An out-of-range count is refused only when valida_qtde_peca is 1. With limits of 5 and 10, a
    // count of 12 passes when the lot does not ask for the check; when it does, the message is
    // shown. With no details open both limits are 0.
    if (pecasValidas(pecas, minimo, maximo) || valida_qtde_peca != 1) {
        if (pesoPadraoMarcado())
            AtualizaPesoPadrao();
        if (pesagemAutomaticaMarcada() && !parametrizado && !b_Liga->isChecked())
            b_Liga->setChecked(true);
        if (!m_login || m_login->arquivo_balanca.isEmpty())
            pesagemAtiva = true;
        return;
    }
    avisoEstacao(this, mensagemPecasForaDoIntervalo(minimo, maximo), false, false, 13);
    // For these products the count can come from the slaughter-lot rows, so it is set back to 0
    // and the focus may leave, instead of being held on the edit.
    if (f.detalhesAbertos() && Q_DetalhesProduto.field(QStringLiteral("LOTE_ABATE_ETIQUETA")).asInteger() == 1)
        AdrockSpinEdit1->setValue(0);
    else
        throw fl::ui::SilentAbort(); // the focus goes back to the pieces edit
}

// --- line and process ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp()
{
    TF_ImpressaoEtiquetasLogin *lg = m_login;
    if (!lg)
        return;
    // Has to come first: contextoDa and the parameter reads below take the line from the login,
    // not from the combo.
    lg->posicionaLinha(fl::station::chaveAtual(DBLookupComboBox2));
    // The stop control counts idle time for the line now chosen.
    if (pnlParar->isVisibleTo(this) && F_ControleParadaProducao)
        F_ControleParadaProducao->atualizaLinhaProducao(lg->linha(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    const QVariant empresa = lg->linha(QStringLiteral("CODIGO_EMPRESA"));
    // The parameters are reread for the line's company before the automatic-weighing column is
    // looked up in them further down.
    abreParametros(empresa);
    Q_ParametrosAfterOpen();
    // A line of another company brings that company's scales and ports.
    if (!trocaEmpresaBalancas(empresa) && !B_Producao->isEnabled())
        B_Producao->setEnabled(true);
    FluxoIdentificacao &f = identificacao();
    // The combo also fires when the same line is chosen again. The orders are dropped only on a
    // real change, found by comparing with the remembered text.
    if (DBLookupComboBox2->currentText() != m_linhaLembrada) {
        cmbPrioridadeOP->clear();
        cmbPrioridadeOP->setEnabled(false);
        f.ordens.trocaLinha(f.linha);
        m_linhaLembrada = DBLookupComboBox2->currentText();
        lg->DBLookupComboBox2Exit(); // the login's origin and the process panels of the line
    }
    const QString tipo = lg->linha(QStringLiteral("TIPO_PROCESSO")).toString();
    const fl::station::OrigemEstacao o = fl::station::origemDaLinha(tipo);
    // Automatic weighing follows the company's parameter for the line's kind.
    if (parametroPeriferico.protocoloBalancaPrix != 1) {
        // Types D and E share one column, T has its own and the rest use the third. For a line of
        // type E, a 1 in IMPRESSAO_AUTOMATICA_PRODUCAO ticks CheckBox2. When protocoloBalancaPrix
        // is 1 the tick is left as it is.
        const char *coluna = (tipo == QLatin1String("D") || tipo == QLatin1String("E")) ? "IMPRESSAO_AUTOMATICA_PRODUCAO"
                             : tipo == QLatin1String("T")                                ? "IMPRESSAO_AUTOMATICA_TENDAL"
                                                                                         : "IMPRESSAO_AUTOMATICA_MIUDOS";
        CheckBox2->setChecked(DadosImpressaoEtiquetas::valor(Q_Parametros, QString::fromLatin1(coluna)).toLongLong() == 1);
    }
    ReiniciaPesagem(true);
    if (replicar == 0 && tipo != QLatin1String("D") && tipo != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        LedConfirma->setLigado(false);
    }
    // Automatic weighing starts the new line from zero: scale switch and confirmation off, the
    // standard weight cleared and the three weights shown as 0.000.
    if (CheckBox2->isChecked()) {
        b_Liga->setChecked(false);
        LedConfirma->setLigado(false);
        BitBtn3->setEnabled(false);
        ndtPesoPadrao->setValue(0);
        lblPesoBruto->setText(QStringLiteral("0.000"));
        lblTara->setText(QStringLiteral("0.000"));
        lblPesoLiq->setText(QStringLiteral("0.000"));
        CheckBox5->setChecked(false);
    }
    Origem = o.origem;
    Label15->setText(o.rotulo);
    B_Producao->setText(tipo == QLatin1String("E") ? QStringLiteral("F1-Embutidos") : QStringLiteral("<F1> Pr&odução"));
    B_SegundaVia->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(true);
    aplicaDireitosEstorno();
    pesagemAtiva = false;
    // The button is left as it is only when the scale query is open and stands at its end, as it
    // does with no rows.
    if (!qryBalanca.active() || !qryBalanca.eof())
        B_Producao->setEnabled(true);
    AtualizaPainelLoteAbate();
    edtEtiqueta->setEnabled(false);
    if (pnlProdutosProcessos->isVisibleTo(this))
        atualizarGridProdutosProcessos();
    mostraBotaoBarra(btnCarregarGRF, false);
    habilitaCamposPrePesagem();
    // Called for its effect: Origem changed after the flow was last given its context in this
    // method, so the flow is refreshed before its state is copied back to the screen.
    identificacao();
    sincronizaIdentificacao();
}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp()
{
    TF_ImpressaoEtiquetasLogin *lg = m_login;
    if (lg) {
        // The login's process is moved first, because contextoDa reads it from there, and the
        // login's own combo is then set to match.
        lg->posicionaProcesso(fl::station::chaveAtual(cmbProcessoDetalhe));
        fl::station::selecionaChave(lg->cmbProcessos, lg->processo(QStringLiteral("ID_PROCESSO")));
    }
    FluxoIdentificacao &f = identificacao();
    // Unlike the line combo, there is no check for a repeated choice: picking the same process
    // again also drops the orders and restarts the weighing.
    cmbPrioridadeOP->clear();
    cmbPrioridadeOP->setEnabled(false);
    f.ordens.trocaLinha(f.linha);
    m_linhaLembrada = DBLookupComboBox2->currentText();
    ReiniciaPesagem(true);
    pesagemAtiva = false;
    verifica_tara = false;
    B_Producao->setEnabled(true);
    // Closing the details takes away the old product's limits and lot settings, so they cannot be
    // applied under the new process.
    Q_DetalhesProduto.close();
    edtEtiqueta->setEnabled(false);
    // The order combo was cleared above, so the grid is filled for the new process with order 0.
    atualizarGridProdutosProcessos();
    sincronizaIdentificacao();
}
