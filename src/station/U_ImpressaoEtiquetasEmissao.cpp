// The station's box label issue: the confirmation of a weighed box, its label job, multiple
// labels, the production balance, the conference of internal labels and pre-labels. The
// decisions live in station/rules (EmissaoEtiqueta, LeituraEtiquetas, SaldoProducao) and the
// dialogs in their own classes; this file connects them to the screen's controls and datasets.
//
// Product and order details come from Q_DetalhesProduto (its columns are listed in
// docs/station.md); a column it does not carry reads as empty.

#include "station/U_ImpressaoEtiquetas.h"

#include "common/U_MensagemPadrao.h"
#include "common/routines/NomeTerminal.h"
#include "common/routines/Rotinas.h"
#include "platform/db/QueryModel.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "devices/Rotinas.h"
#include "station/EmissaoCaixa.h"
#include "station/ListaDados.h"
#include "station/Lampada.h"
#include "station/U_ImpressaoEtiquetaConferencia.h"
#include "station/U_ImpressaoEtiquetaQuantidade.h"
#include "station/U_ImpressaoEtiquetaSaldoProducao.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/U_LeituraPreEtiqueta.h"
#include "station/rules/ControleParada.h"
#include "station/rules/EmissaoEtiqueta.h"
#include "station/rules/FluxoIdentificacao.h"
#include "station/rules/SaldoProducao.h"

#include <QCoreApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace {

using fl::station::DadosImpressaoEtiquetas;

// Turns a confirmed weighing into an issued box label and keeps the screen in step with it.
// BitBtn31Click re-reads the order, has the weighing validated and stores the accepted weight,
// tare, date and pieces in the form's fields. ImprimeEtiqueta then copies those fields and the
// open datasets into one input record, runs the label job and resets the state that belonged to
// that box. Pre-label reading and the internal label conference run beforehand and leave their
// results in fields the job picks up. The field values must therefore be set before
// ImprimeEtiqueta is called.
QVariant det(const fl::db::Query &q, const char *campo)
{
    return DadosImpressaoEtiquetas::valor(q, QString::fromLatin1(campo));
}

// Reads a column or label text as a number. Null, empty and unparsable text give 0, so callers
// cannot tell a missing value from a real zero. Parsing expects a decimal point: "12.500" gives
// 12.5, while "12,500" fails and gives 0.
double num(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// Goes through num, so a flag stored as "1" or "1.0" gives 1 either way. Fractions are cut, not
// rounded: "2.9" gives 2.
int inteiro(const QVariant &v)
{
    return static_cast<int>(num(v));
}

// Warnings open a message box over the screen; other messages go to the station's own message
// display with the size and sound the rule chose.
void mostra(const fl::station::MensagemEstacao &m, QWidget *tela)
{
    if (m.advertencia)
        fl::ui::warning(tela, m.texto);
    else
        ExibeMensagem(m.texto, m.tamanho, m.som);
}

} // namespace

// The process's own IMPRIMIR_ETIQUETA flag counts while the process panel is shown and a login
// form exists. Otherwise 1 is passed, so a station without processes behaves as if printing were
// switched on there.
bool TF_ImpressaoEtiquetas::ImprimirEtiqueta(const QString &codigo_produto)
{
    const bool processo = pnlProcesso->isVisibleTo(this);
    return fl::station::ImprimirEtiqueta(codigo_produto, processo, inteiro(processo ? m_login ? m_login->processo(QStringLiteral("IMPRIMIR_ETIQUETA")) : QVariant(1) : QVariant(1)));
}

// The rule picks the layout from the default, the screen's layout and the order's item. A notice
// does not cancel the result: it is shown and the id is still returned to the caller.
double TF_ImpressaoEtiquetas::LayoutImpressao()
{
    QString aviso;
    const double id = fl::station::LayoutImpressao(layout_padrao, num(layout_impressao), det(Q_DetalhesProduto, "ID_TABELA_PCP"),
                                                   num(det(Q_DetalhesProduto, "SEQUENCIAL_PRODUTO")), &aviso);
    if (!aviso.isEmpty())
        fl::ui::warning(this, aviso);
    return id;
}

double TF_ImpressaoEtiquetas::buscaLayoutImpressaoSecundario()
{
    return fl::station::buscaLayoutImpressaoSecundario(det(Q_DetalhesProduto, "ID_TABELA_PCP"),
                                                       num(det(Q_DetalhesProduto, "SEQUENCIAL_PRODUTO")));
}

// Does nothing without a product. An order id of 0 is handed over as a null value, which keeps "no
// order" distinct from an order numbered 0.
void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida()
{
    if (Edit2->text().trimmed().isEmpty())
        return;
    fl::station::VerificaQuantidadeProduzida(vIdTabelaPcP > 0 ? QVariant(vIdTabelaPcP) : QVariant(),
                                             det(Q_DetalhesProduto, "ID_ITEM_TABELA_PCP"),
                                             num(det(Q_DetalhesProduto, "SEQUENCIAL_PRODUTO")));
}

// Returns the number of the box issued, or an empty string when no product is entered. The fields
// are copied into a plain record first, so the rule of the same name works without access to the
// form. Everything after that call updates the screen for the next box. It is reached from the
// normal confirmation and from the quantity dialog, which calls it through a callback.
QString TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString &numeroCaixa, bool somenteImpressao)
{
    if (Edit2->text().trimmed().isEmpty())
        return QString();
    const fl::db::Query &d = Q_DetalhesProduto;
    fl::station::DadosEmissao e;
    e.somenteImpressao = somenteImpressao;
    e.codigoProduto = Edit2->text().trimmed();
    e.imprimirEtiqueta = ImprimirEtiqueta(e.codigoProduto);
    e.qtdEtq = qtdEtq;
    e.numeroCaixa = numeroCaixa;
    e.codigoEmpresa = valor(Q_Parametros, QStringLiteral("CODIGO_EMPRESA"));
    e.vPreEtiquetasID = vPreEtiquetasID;
    e.vPreEtiquetasQtdePecas = vPreEtiquetasQtdePecas;
    e.vPreEtiquetasEtiqueta = vPreEtiquetasEtiqueta;
    e.vPesoPadraoReal = vPesoPadraoReal;
    // This weight, like the tare, date and pieces below, was stored by BitBtn31Click after
    // validation. It is not read from the screen again here, so a new scale frame on the labels
    // cannot change the box being issued.
    e.Peso_Gravar = Peso_Gravar;
    e.taraAgregada = taraAgregada;
    e.p_tara = p_tara;
    e.p_pesoCarretilha = p_pesoCarretilha;
    e.p_pesoGancheira = p_pesoGancheira;
    e.peso_embalagem_agregado = peso_embalagem_agregado;
    e.tara_embalagem = tara_embalagem;
    e.peso_embalagem_externa = peso_embalagem_externa;
    e.p_quantidade = p_quantidade;
    e.retornoMpPorPeca = inteiro(det(d, "RETORNO_MP_ETIQUETA_POR_PECA")) == 1;
    e.loteRetornoMateriaPrima = inteiro(valor(Q_ParametroLote, QStringLiteral("RETORNO_MATERIA_PRIMA"))) == 1;
    // The shelf lookup needs the company code, so it comes after codigoEmpresa has been filled.
    const fl::station::Prateleira prat = fl::station::VerificaPrateleira(e.codigoEmpresa, Origem, num(det(d, "SEQUENCIAL_PRODUTO")));
    e.prateleiraOrigem = prat.aplicaOrigem;
    e.controla_prateleira = controla_prateleira;
    e.tipo_prateleira = tipo_prateleira;
    e.data_producao = data_producao;
    e.p_data = p_data;
    e.generica = generica;
    e.utilizaRendimento = utiliza_rendimento == 1;
    // The origin chosen at login takes precedence; the form's own Origem serves when there is no
    // login form.
    e.v_origem = m_login ? m_login->v_origem : Origem;
    e.Operacao = Operacao;
    e.numeroLoteTexto = Label22->text();
    e.qtdMinimaPecas = inteiro(det(d, "QTD_MINIMA_PECAS"));
    e.qtdMaximaPecas = inteiro(det(d, "QTD_MAXIMA_PECAS"));
    e.tipoUnidadeMedida = det(d, "TIPO_UNIDADE_MEDIDA").toString();
    e.idioma = idioma;
    e.idiomaPadrao = idioma_padrao;
    // May open a warning box, so the copying of fields can pause here until the operator answers.
    e.idLayoutImpressao = LayoutImpressao();
    e.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario();
    e.portaImpressora = m_login ? m_login->ComboBox1->currentText() : QString();
    e.validaPeso = validaPesoMinimoMaximo;
    e.validaQtdePeca = valida_qtde_peca == 1;
    e.pesoMinimo = peso_minimo;
    e.pesoMaximo = peso_maximo;
    e.sif = valor(Q_Parametros, QStringLiteral("SIF")).toString();
    e.parametroLote = num(parametro_lote);
    e.operacaoLote = operacao_lote;
    e.reclassifica = reclassifica;
    e.movimentoReprocessamento = valor(Q_Parametros, QStringLiteral("REPROCESSAMENTO"));
    e.especieReprocessamento = v_especieReprocessamento;
    e.movimentoReclassificacao = valor(Q_Parametros, QStringLiteral("RECLASSIFICACAO"));
    e.especieReclassificacao = v_especieReclassificacao;
    e.tipoMovimento = num(tipo_movimento);
    e.especieMovimento = v_especieMovimento;
    e.idLinhaProducao = num(fl::station::chaveAtual(DBLookupComboBox2));
    e.itemDataValidade = det(d, "DATA_VALIDADE");
    e.itemDiasValidade = inteiro(det(d, "DIAS_VALIDADE"));
    e.produtoDiasValidade = inteiro(det(d, "DIAS_VALIDADE_PRODUTO"));
    e.diasCongelamento = inteiro(det(d, "DIAS_CONGELAMENTO"));
    e.itemDataAbate = det(d, "DATA_ABATE");
    e.itemSexo = det(d, "SEXO");
    e.idOrdemVenda = det(d, "ID_ORDEM_VENDA");
    e.sequencialPedido = det(d, "SEQUENCIAL_PEDIDO");
    e.idTabelaPcp = det(d, "ID_TABELA_PCP");
    e.idItemTabelaPcp = det(d, "ID_ITEM_TABELA_PCP");
    e.sequencialProduto = num(det(d, "SEQUENCIAL_PRODUTO"));
    if (m_login && m_login->UsandoLocalProducao)
        e.idLocalProducao = m_login->ID_Local_Producao;
    e.utilizaControlePC = utilizaControlePC;
    e.nomeTerminal = nomeTerminal.isEmpty() ? NomeTerminal() : nomeTerminal;
    // The pallet panel in use (prepared for an item that builds pallets): the box goes on its
    // open pallet and the job refreshes the panel afterwards.
    e.imprimePallet = palletEstacao != nullptr;
    e.nIdPallet = nId_Pallet;
    e.painelProcessoVisivel = pnlProcesso->isVisibleTo(this);
    // Process data is sent along just while the process panel is shown. The order label edit is
    // emptied at the same time, so the label used for this box is not still there for the next
    // one.
    if (e.painelProcessoVisivel && m_login) {
        e.idProcesso = num(m_login->processo(QStringLiteral("ID_PROCESSO")));
        e.agruparProcesso = m_login->processo(QStringLiteral("AGRUPAR")).toString();
        e.possuiProcessoIrmao = inteiro(m_login->processo(QStringLiteral("POSSUI_PROCESSO_IRMAO")));
        edtEtiqueta->clear();
    }
    e.painelRecipienteVisivel = pnlRecipiente->isVisibleTo(this);
    e.idRecipienteIndustrial = num(fl::station::chaveAtual(cmbRecipienteIndustrial));
    e.pesoRecipiente = vTaraTotalRecipiente;
    e.vTaraTotalVara = vTaraTotalVara;
    e.qtdeVara = edtVaras->value();
    // Takes the production line and the order assigned above, so it must stay after those two
    // assignments.
    fl::station::origemRecebimento(e.idLinhaProducao, e.idTabelaPcp, e.idRecepcaoOrigem, e.idRastreioOrigem);

    fl::station::ControlesEmissao c;
    // When replicating, progress is shown in the quantity dialog that started the job. In the
    // single-box path these two controls keep their defaults.
    if (replicar == 1 && F_ImpressaoEtiquetaQuantidade) {
        c.BarraProgressao = F_ImpressaoEtiquetaQuantidade->Gauge1;
        c.BarraStatus = F_ImpressaoEtiquetaQuantidade->BarEtiquetas;
    }
    // The adapter is created on the first pallet box and reused. It lets the job trigger
    // Q_BuscaPalletAfterOpen on the form without knowing the form.
    if (e.imprimePallet) {
        if (!consultaPallet)
            consultaPallet = new fl::station::ConsultaAposAbrir([this] { Q_BuscaPalletAfterOpen(); }, this);
        c.Q_BuscaPallet = consultaPallet;
    }
    c.pnlConfirmaPesagem = pnlEtiquetaExpedida;
    c.TimerConfirmaPesagem = TimerEtiquetaLida;
    // The internal labels checked in the conference are opened as a dataset and handed to the job
    // by pointer. With none read, the job receives no such dataset.
    if (!etiquetaInterna.isEmpty()) {
        fl::station::abreEtiquetasInternas(Q_EtiquetaInterna, etiquetaInterna);
        c.Q_EtiquetaInterna = &Q_EtiquetaInterna;
    }
    // One null test covers the three adapters because they are created together. Each joins a
    // dataset to the routine that refreshes it, and the lambdas look up the current order when
    // they run, not when they are created.
    if (!consultaResumo) {
        // The job reopens them after each box through the screen's own routines.
        consultaResumo = new fl::station::ConsultaEstacao(
            Q_Resumo, [this] { BuscaResumoProducao(UsuarioBanco(), det(Q_DetalhesProduto, "ID_TABELA_PCP")); }, modeloResumo, grdResumo,
            this);
        consultaSaldoProducao = new fl::station::ConsultaEstacao(Q_SaldoProducao, [this] { atualizarGridProdutosProcessos(); },
                                                                 modeloSaldoProducao, ctrlProdutos, this);
        consultaRastreabilidade = new fl::station::ConsultaEstacao(Q_Rastreabilidade, [this] { atualizaRastreabilidade(); }, nullptr,
                                                                   nullptr, this);
    }
    c.Q_Resumo = consultaResumo;
    c.Q_SaldoProducao = consultaSaldoProducao;
    c.Q_Rastreabilidade = consultaRastreabilidade;
    // The slaughter-lot shares of the box: one per lot row with pieces, shown in the lot summary
    // at once; the pieces edit goes back to 0.
    QList<fl::station::LinhaLoteAbate> lotesDaCaixa;
    // The list of shares is allocated when the panel is shown and at least one row qualifies.
    // Otherwise c.listaLoteAbate stays null, and the code after the job uses that to skip the lot
    // summary. Two lots with 3 and 5 pieces give two entries, 3 and 5.
    if (pnlLoteAbate->isVisibleTo(this) && m_identificacao) {
        lotesDaCaixa = m_identificacao->lotesAbate.linhasDaCaixa();
        if (!lotesDaCaixa.isEmpty()) {
            c.listaLoteAbate = std::make_shared<TListaLoteAbate>();
            for (const fl::station::LinhaLoteAbate &l : lotesDaCaixa)
                c.listaLoteAbate->push_back({QVariant(l.id_lote_abate), QVariant(l.pecas())});
        }
    }
    // The job is run here. The steps below rely on its box number and job handle, so none of them
    // may move above this call.
    const fl::station::Emissao emissao = fl::station::ImprimeEtiqueta(e, c);
    QList<QVariantHash> resumoLotes;
    // Built from the rows copied before the job, so the summary shows the same shares that were
    // handed over. The pieces edit is reset in this branch because the shares have used up its
    // count.
    if (c.listaLoteAbate) {
        for (const fl::station::LinhaLoteAbate &l : lotesDaCaixa)
            resumoLotes.append({{QStringLiteral("NUMERO_LOTE"), l.numero_lote},
                                {QStringLiteral("QUANTIDADE_PECA"), l.pecas()},
                                {QStringLiteral("ID_LOTE_ABATE"), l.id_lote_abate}});
        AdrockSpinEdit1->setValue(0);
    }
    // The handle is kept in the form because the quantity dialog asks for it, and drops it,
    // through callbacks.
    v_gera_etiqueta = emissao.job;
    numero_caixa = emissao.numeroCaixa;

    validou = false;
    // The requirement is read again for the current product. When it applies, the labels just used
    // are dropped so that the next box needs a new conference.
    vProdutoExigeLeituraEtiqueta = inteiro(det(d, "EXIGE_ETIQUETA_INTERNA")) == 1;
    if (vProdutoExigeLeituraEtiqueta)
        etiquetaInterna.clear();
    // The job has already returned at this point, so a failed refresh must not prevent the flags
    // below from being reset. The refresh is repeated after the resets, and there an error does
    // reach the caller.
    try {
        mostraCaixaNoResumo(emissao.numeroCaixa, e.Peso_Gravar, resumoLotes);
    } catch (const std::exception &) {
        validou = false;
    }
    segunda_via = false;
    habilita_botao = 0;
    LedConfirma->setLigado(false);
    // Collects the boxes of a replicated run as a quoted, comma-separated list. After boxes 100
    // and 101 the text is '100' , '101'.
    if (replicar == 1)
        clausula_in += (clausula_in.isEmpty() ? QString() : QStringLiteral(" , ")) + QLatin1Char('\'') + emissao.numeroCaixa + QLatin1Char('\'');
    // The focus moves to the product when the screen is visible and the edit accepts input.
    if (isVisible() && Edit2->isEnabled())
        Edit2->setFocus();
    mostraCaixaNoResumo(emissao.numeroCaixa, e.Peso_Gravar, resumoLotes);
    AtualizaDataImpressao();
    // A pre-label counts for one box. Clearing its id stops the next box from being issued against
    // the same pre-label.
    vPreEtiquetasID = 0;
    return emissao.numeroCaixa;
}

// Makes sure the new box is visible in the production summary. It refreshes the grid first and
// adds a row itself just when the refresh did not bring the box. Calling it twice for the same box
// is therefore harmless: the second call either finds the row or refreshes and inserts it again.
void TF_ImpressaoEtiquetas::mostraCaixaNoResumo(const QString &numeroCaixa, double pesoLiquido, const QList<QVariantHash> &lotes)
{
    BuscaResumoProducao(UsuarioBanco(), det(Q_DetalhesProduto, "ID_TABELA_PCP"));
    // Without a box number, or without the NUMERO_CAIXA column in the model, there is nothing to
    // compare or insert.
    if (numeroCaixa.isEmpty() || modeloResumo->fieldIndex(QStringLiteral("NUMERO_CAIXA")) < 0)
        return;
    for (int i = 0; i < modeloResumo->rowCount(); ++i)
        if (modeloResumo->value(i, QStringLiteral("NUMERO_CAIXA")).toString() == numeroCaixa)
            return;
    // Inserted at the top and selected, so the operator sees the latest box first.
    modeloResumo->insertRowValues(0, {{QStringLiteral("NUMERO_CAIXA"), numeroCaixa}, {QStringLiteral("PESO"), pesoLiquido}});
    grdResumo->selectRow(0);
    // The lot rows are added just for a box that had to be inserted by hand; a box already in the
    // grid has returned above.
    if (!lotes.isEmpty() && pnlResumoLote->isVisibleTo(this)) {
        // The lot summary shows the new box's shares (its columns from an empty read).
        abreResumoLote(QVariant(-1));
        modeloResumoLote->reload(Q_ResumoLote);
        for (const QVariantHash &l : lotes)
            modeloResumoLote->insertRowValues(modeloResumoLote->rowCount(), l);
    }
}

// Leaves the screen waiting for a scale that answers on request. The confirm button is enabled
// because the operator's click is what sends the request; the net weight shows zero until an
// answer arrives.
void TF_ImpressaoEtiquetas::mostraPromptPrix()
{
    BitBtn3->setEnabled(true);
    LedConfirma->setLigado(true);
    lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
    lblPesoLiq->setText(QStringLiteral("0.000"));
}

// Confirms a weighing in stages: ask the scale if needed, refuse early, re-read the order,
// validate, store the accepted values, then issue either one run of labels or a replicated batch.
// It is entered both by the operator's click and by the scale's answer, told apart by
// confirmacaoDaBalanca. The closing lines also run when validation refuses the box, so weighing
// continues after a refusal.
void TF_ImpressaoEtiquetas::BitBtn31Click()
{
    // A standard weight needs no reading, so it goes straight on to the confirmation even with
    // this scale protocol.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !confirmacaoDaBalanca && !pesoPadraoMarcado()) {
        // The operator's click only asks a Prix scale for a weight; its answer confirms.
        Nova_Pesagem = true;
        // The request is a single byte, the command configured for the scale. With the port closed
        // nothing is sent, and the method still returns to wait.
        if (ComPortBalanca->isOpen())
            ComPortBalanca->write(QByteArray(1, static_cast<char>(parametroPeriferico.ComandoLeituraPrix)));
        // With this parameter on, the product is emptied on each request, so it has to be entered
        // again before the weight can confirm a box.
        if (inteiro(valor(Q_Parametros, QStringLiteral("CONFIRMAR_PRODUTO_SAIDA_PROD"))) == 1)
            Edit2->clear();
        return;
    }
    // With production stops controlled, a confirmation is the operator's activity.
    if (pnlParar->isVisibleTo(this))
        QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(fl::station::DetectorOcioso::eventoAtividade())));
    // Cleared before any check, so a refused confirmation cannot leave the previous box's standard
    // weight behind.
    vPesoPadraoReal = 0;
    // Slaughter lots still to be confirmed ("Confirma (F5)" of the lot panel usable): no box.
    if (pnlLoteAbate->isVisibleTo(this) && b_confirmaLote->isVisibleTo(this) && b_confirmaLote->isEnabled())
        BitBtn3->setEnabled(false);
    // The lot check above works by disabling the button, so this one test covers both pending lots
    // and a button that was already off. vContinuar is set so that the flow is not left waiting.
    if (!BitBtn3->isEnabled() || Edit2->text().trimmed().isEmpty()) {
        vContinuar = true;
        return;
    }
    // The order and the product details as the database has them now.
    fl::station::FluxoIdentificacao &fluxo = identificacao();
    fluxo.releOrdemEDetalhes();
    // An id of 0 becomes an empty string, the form the item check below uses for "no item".
    id_item_tabela_pcp_new = fluxo.ordens.id_item_tabela_pcp_new ? QString::number(fluxo.ordens.id_item_tabela_pcp_new) : QString();
    const bool lotesAbate = pnlLoteAbate->isVisibleTo(this);
    if (lotesAbate) {
        // Rows without pieces (the empty closing row among them) are not shares of the box.
        QList<fl::station::LinhaLoteAbate> &linhas = fluxo.lotesAbate.linhas;
        // Erases in place, which shifts the remaining rows; the remembered row index is therefore
        // reset to -1 right after.
        linhas.erase(std::remove_if(linhas.begin(), linhas.end(), [](const fl::station::LinhaLoteAbate &l) { return l.pecas() == 0; }),
                     linhas.end());
        m_linhaLoteAbate = -1;
    }
    fl::station::EntradaConfirmacao in;
    in.exigeEtiquetaInterna = inteiro(det(Q_DetalhesProduto, "EXIGE_ETIQUETA_INTERNA")) == 1;
    in.etiquetasInternasLidas = static_cast<int>(etiquetaInterna.size());
    in.loteAbateExigido = lotesAbate;
    in.lotesAbateInformados = lotesAbate ? static_cast<int>(fluxo.lotesAbate.linhas.size()) : 0;
    // True when an item was in use, the re-read finds none, and the old item has status C. With
    // old 57 and new empty the status of 57 is queried; with old 57 and new 58 the result is false
    // and the database is not asked.
    in.itemConcluido = (id_item_tabela_pcp_new.isEmpty() || id_item_tabela_pcp_old.isEmpty()) && !id_item_tabela_pcp_old.isEmpty()
        && BuscaValor(QStringLiteral("TARVO_PCP.ITEM_TABELA_PCP"), QStringLiteral("SITUACAO"), QStringLiteral("ID_ITEM_TABELA_PCP"), QString(),
                      id_item_tabela_pcp_old)
                   .toString()
            == QLatin1String("C");
    in.vIdTabelaPcp = vIdTabelaPcP;
    in.diasLimiteProducao = fl::station::diasLimiteProducao(valor(Q_Parametros, QStringLiteral("CODIGO_EMPRESA")));
    // The server's date is the reference for the production limit, so a wrong clock on the
    // workstation does not shift it.
    in.hojeServidor = DataHoraServidor().date();
    in.dataImpressao = AdrockDateTimeEdit1->date();
    // Weight and tare go in as the texts on the screen, so what is validated is what the operator
    // sees.
    in.pesoLiquidoTexto = lblPesoLiq->text();
    in.taraTexto = lblTara->text();
    in.utilizaPrePesagem = vUtilizaPrePesagem;
    in.vPreEtiquetasID = vPreEtiquetasID;
    in.pesoPadraoVariavel = cbPesoPadraoVariavel->isChecked();
    in.pesoLiquidoProduto = num(det(Q_DetalhesProduto, "PESO_LIQUIDO"));
    in.variacaoMinima = num(det(Q_DetalhesProduto, "VARIACAO_PESO_PADRAO_MINIMO"));
    in.variacaoMaxima = num(det(Q_DetalhesProduto, "VARIACAO_PESO_PADRAO_MAXIMO"));
    // The rule decides and the form carries it out, in this order: button, messages, focus, then
    // the stored values. The form's fields for the box change just when r.grava is set.
    const fl::station::ResultadoConfirmacao r = fl::station::validaConfirmacao(in);
    if (r.desabilitaConfirma)
        BitBtn3->setEnabled(false);
    for (const fl::station::MensagemEstacao &m : r.mensagens)
        mostra(m, this);
    using Foco = fl::station::ResultadoConfirmacao::Foco;
    // The focus goes to the field the rule blames, provided it can take input. The standard weight
    // edit also needs its check box to be visible and ticked.
    if (r.foco == Foco::Produto && Edit2->isEnabled())
        Edit2->setFocus();
    else if (r.foco == Foco::DataImpressao && AdrockDateTimeEdit1->isEnabled())
        AdrockDateTimeEdit1->setFocus();
    else if (r.foco == Foco::PesoPadrao && CheckBox5->isEnabled() && CheckBox5->isVisible() && CheckBox5->isChecked())
        ndtPesoPadrao->setFocus();
    validou = r.validou;
    if (r.grava) {
        // The accepted date is stored with time 00:00; the time of printing is not part of it.
        p_data = QDateTime(r.p_data, QTime(0, 0));
        p_quantidade = AdrockSpinEdit1->value();
        Peso_Gravar = r.Peso_Gravar;
        p_tara = r.p_tara;
        vPesoPadraoReal = r.vPesoPadraoReal;
        // The scale must be unloaded before the next box; cleared before the pieces check so a
        // frame read while its message shows cannot confirm this weighing a second time.
        if (parametrizado) {
            nPeso1 = nPeso2 = nPeso3 = 0;
            Nova_Pesagem = false;
        }
        // The pieces edit's exit handling (the tare again, the pieces range). A count out of
        // range is reported there and the box goes on to its label job, which refuses it; the
        // product edit takes the focus below, as after every box.
        try {
            AdrockSpinEdit1Exit();
        } catch (const fl::ui::SilentAbort &) {
        }
        if (Origem == QLatin1String("T")) {
            BitBtn3->setEnabled(true);
            LedConfirma->setLigado(true);
        }
        // Replication hands control to a dialog that calls ImprimeEtiqueta back. The scale timer
        // and weighing are stopped first, and the three weights are copied, so the whole batch
        // rests on one reading.
        if (replicar == 1) {
            const bool ativa = pesagemAtiva;
            b_Liga->setEnabled(false);
            LedConfirma->setLigado(false);
            Timer2->stop();
            pesagemAtiva = false;
            peso_bruto_repl = num(lblPesoBruto->text());
            peso_liq_repl = num(lblPesoLiq->text());
            tara_repl = num(lblTara->text());
            // Created once and kept for later batches. The callbacks give the dialog the few form
            // operations it needs, and they read the form's fields at the time of the call.
            if (!F_ImpressaoEtiquetaQuantidade) {
                F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(this);
                F_ImpressaoEtiquetaQuantidade->ImprimeEtiqueta = [this](int qtd) { ImprimeEtiqueta(qtd, QString(), false); };
                F_ImpressaoEtiquetaQuantidade->v_gera_etiqueta = [this] { return v_gera_etiqueta; };
                F_ImpressaoEtiquetaQuantidade->esqueceJob = [this] { v_gera_etiqueta = fl::labels::LabelJobHandle(); };
                F_ImpressaoEtiquetaQuantidade->multiplas_etiquetas = [this](bool v) { multiplas_etiquetas = v; };
            }
            F_ImpressaoEtiquetaQuantidade->codigoEmpresa = valor(Q_Parametros, QStringLiteral("CODIGO_EMPRESA"));
            // Blocks until the batch dialog closes. replicar must stay 1 until then, because
            // ImprimeEtiqueta tests it to attach the progress bar and collect the box numbers.
            F_ImpressaoEtiquetaQuantidade->exec();
            BitBtn3->setEnabled(false);
            LedConfirma->setLigado(false);
            replicar = 0;
            peso_bruto_repl = peso_liq_repl = tara_repl = 0;
            CheckBox1->setChecked(false);
            pesagemAtiva = ativa;
        } else {
            // A pallet filled meanwhile (by another workstation) is closed and the next opened first.
            Q_BuscaPalletAfterOpen();
            const int pecas = static_cast<int>(p_quantidade);
            // One label per piece applies when the product asks for it and there is more than one
            // piece. With the flag on, 4 pieces give 4 labels and 1 piece gives 1; with the flag
            // off, 4 pieces give 1.
            const bool porPeca = Q_DetalhesProduto.active() && inteiro(det(Q_DetalhesProduto, "RETORNO_MP_ETIQUETA_POR_PECA")) == 1 && pecas > 1;
            ImprimeEtiqueta(porPeca ? pecas : 1, QString(), false);
            if (!pesagemAutomaticaMarcada() && !pesoPadraoMarcado() && parametrizado) {
                // Fresh readings for the next box.
                b_Liga->setChecked(false);
                b_Liga->setChecked(true);
            }
            // The production lot in force after the box.
            fluxo.buscaLote();
            // buscaLote updates the identification object; this brings its result over to the
            // form's own fields.
            sincronizaIdentificacao();
            if (leituraEtiquetaPorcionado) {
                // After a portioned label the next box starts from an empty product.
                Edit2->clear();
                if (Edit2->isEnabled())
                    Edit2->setFocus();
                AdrockSpinEdit1->setValue(0);
                AdrockSpinEdit1->setReadOnly(false);
                setCinza(AdrockSpinEdit1, false);
                Checkbox_Data->setEnabled(true);
                Checkbox_Data->setChecked(false);
                for (QLabel *l : {lblPesoBruto, lblTara, lblPesoLiq})
                    l->setText(QStringLiteral("0.000"));
                BuscaResumoProducao(UsuarioBanco(), det(Q_DetalhesProduto, "ID_TABELA_PCP"));
                cbDataFixa->setChecked(false);
            }
        }
    }
    // Bytes received while the box was being handled belong to the old weighing and are discarded
    // before weighing resumes.
    limpaBufferBalanca();
    // The prompt is delayed by the same interval as the timer of the label confirmation panel. The
    // timer is created once, and starting it again while it runs restarts the wait.
    if (r.grava && parametroPeriferico.protocoloBalancaPrix == 1 && !pesoPadraoMarcado() && !Edit2->text().trimmed().isEmpty()) {
        if (!TimerPromptPrix) {
            TimerPromptPrix = new QTimer(this);
            TimerPromptPrix->setObjectName(QStringLiteral("TimerPromptPrix"));
            TimerPromptPrix->setSingleShot(true);
            connect(TimerPromptPrix, &QTimer::timeout, this, fl::ui::guarded(this, [this] {
                        // Tested again when the timer fires, since the operator may have cleared
                        // the product or ticked the standard weight during the delay.
                        if (parametroPeriferico.protocoloBalancaPrix == 1 && !pesoPadraoMarcado() && !Edit2->text().trimmed().isEmpty())
                            mostraPromptPrix();
                    }));
        }
        TimerPromptPrix->start(TimerEtiquetaLida->interval());
    }
    // Must come before the automatic pre-label reading below, which refuses to start while
    // weighing is inactive.
    pesagemAtiva = true;
    vContinuar = true;
    // Keeps the cycle going: after one box the next pre-label is asked for at once, until the
    // operator cancels that dialog.
    if (vAumomatizarLeituraPreEtiquetaSaidaProducao)
        btnLerPreEtiquetaClick();
}

// The balance window is not modal and is reused, so labelling goes on while it is open. It asks
// for its keys through a callback and so follows a change of product.
void TF_ImpressaoEtiquetas::B_SaldoProducaoClick()
{
    if (Edit2->text().trimmed().isEmpty() || !Q_DetalhesProduto.active())
        return;
    if (!F_ImpressaoEtiquetaSaldoProducao) {
        F_ImpressaoEtiquetaSaldoProducao = new TF_ImpressaoEtiquetaSaldoProducao(this);
        F_ImpressaoEtiquetaSaldoProducao->chaves = [this] {
            return std::pair<QVariant, QVariant>(det(Q_DetalhesProduto, "ID_TABELA_PCP"), det(Q_DetalhesProduto, "SEQUENCIAL_PRODUTO"));
        };
    }
    if (!F_ImpressaoEtiquetaSaldoProducao->isVisible())
        F_ImpressaoEtiquetaSaldoProducao->show();
}

// Reports whether the product requires the conference, which tells the caller that the key has
// been used.
bool TF_ImpressaoEtiquetas::conferenciaTomaTeclaF3()
{
    return ConfereEtiquetasInternas(true);
}

// With open true the dialog appears for any product that requires internal labels. With false it
// appears just when a pending label of exactly 22 characters is waiting. The result says whether
// the product requires the conference, not whether the operator confirmed it.
bool TF_ImpressaoEtiquetas::ConfereEtiquetasInternas(bool open)
{
    const bool exige = Q_DetalhesProduto.active() && inteiro(det(Q_DetalhesProduto, "EXIGE_ETIQUETA_INTERNA")) == 1;
    vProdutoExigeLeituraEtiqueta = exige;
    if (!exige || (!open && codigoProtudoEtiquetaInterna.length() != 22))
        return exige;
    TF_ImpressaoEtiquetaConferencia dlg(this);
    dlg.vIdItemTabelaPCP = num(det(Q_DetalhesProduto, "ID_ITEM_TABELA_PCP"));
    dlg.parametroPeriferico = parametroPeriferico;
    // The dialog starts from the labels already accepted, so reopening it continues the list; its
    // list replaces the form's on confirmation.
    dlg.qEtq = etiquetaInterna;
    dlg.limpaEtiquetaPendente = [this] { codigoProtudoEtiquetaInterna.clear(); };
    dlg.zeraPecas = [this] { AdrockSpinEdit1->setValue(0); };
    // A label scanned before the dialog opened is checked as if it had been read inside it.
    if (codigoProtudoEtiquetaInterna.length() == 22) {
        dlg.edtEtiqueta->setText(codigoProtudoEtiquetaInterna);
        dlg.confereEtiqueta();
    }
    // The automatic mode is switched off while the dialog is open and put back afterwards as the
    // operator had it.
    const bool automatica = CheckBox2->isChecked();
    CheckBox2->setChecked(false);
    const bool serial = parametroPeriferico.TipoLeitor.trimmed().toUpper() == QLatin1String("S");
    // A serial reader's port is closed before the dialog runs, so the form does not hold it
    // meanwhile, and is opened again afterwards.
    if (serial)
        FechaPortaComunicacao(ComPortLeitor);
    dlg.exec();
    // On confirmation the piece count is the number of labels read, 12 labels giving 12 pieces,
    // and the edit is locked so the two cannot differ. Leaving without confirming empties the
    // list, including labels accepted in an earlier conference.
    if (dlg.vConfirmado) {
        AdrockSpinEdit1->setValue(static_cast<int>(dlg.qEtq.size()));
        etiquetaInterna = dlg.qEtq;
        AdrockSpinEdit1->setReadOnly(true);
        setCinza(AdrockSpinEdit1, true);
    } else {
        etiquetaInterna.clear();
    }
    if (serial)
        AbreLeitorEstacao();
    CheckBox2->setChecked(automatica);
    codigoProtudoEtiquetaInterna.clear();
    if (Edit2->isEnabled())
        Edit2->setFocus();
    return exige;
}

// Reads a pre-label and fills product, order and pieces from it for the next box. It can be
// started by the operator or by BitBtn31Click after a box.
void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick()
{
    // Read from the login's line on each call; without a login form the automatic repetition is
    // off.
    vAumomatizarLeituraPreEtiquetaSaidaProducao =
        m_login && inteiro(m_login->linha(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO"))) == 1;
    if (!pesagemAtiva) {
        ExibeMensagem(QStringLiteral("Atenção! Pesagem não esta ativa! "), 15, false);
        return;
    }
    // The previous pre-label is forgotten before the dialog opens, so cancelling leaves none in
    // force.
    vPreEtiquetasID = 0;
    vPreEtiquetasQtdePecas = 0;
    vPreEtiquetasEtiqueta.clear();
    TF_LeituraPreEtiqueta dlg(this);
    dlg.carregaLinha(num(fl::station::chaveAtual(DBLookupComboBox2)));
    dlg.utilizaColetaAmostraLote = inteiro(valor(Q_Parametros, QStringLiteral("UTILIZA_COLETA_AMOSTRA_LOTE")));
    dlg.limpaCampos();
    dlg.habilitaCamposPrePesagem(vUtilizaPrePesagem);
    dlg.ordemDoProduto = [this](const QString &codigo) -> double {
        // The order the product entry would select: the current one for the same product.
        return codigo == Edit2->text().trimmed() ? vIdTabelaPcP : num(fl::station::chaveAtual(cmbPrioridadeOP));
    };
    dlg.aoAceitar = [this](const fl::station::ResultadoPreEtiqueta &r) {
        vUtilizaPrePesagem = r.utilizaPrePesagem;
        // Setting the text from code does not run the edit's exit handling, so it is called
        // explicitly to load the new product's details and orders. An unchanged product skips
        // that.
        if (Edit2->text().trimmed() != r.codigoProduto) {
            Edit2->setText(r.codigoProduto);
            Edit2Exit();
        }
    };
    dlg.aoCancelar = [this] {
        vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        vContinuar = true;
    };
    if (dlg.exec() != QDialog::Accepted) {
        vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        return;
    }
    vPreEtiquetasID = dlg.vID_PreEtiqueta;
    vPreEtiquetasEtiqueta = dlg.edtEtiqueta->text();
    // When the line takes its order from the pre-label, the order list is reopened before
    // selecting. The combo is locked just when the order was found in it; otherwise the operator
    // can still choose.
    if (dlg.linha.preEtiquetaIdTabelaPcp == 1 && dlg.resultado().idTabelaPcp > 0) {
        fl::station::ordemDaPreEtiqueta(dlg.resultado().idTabelaPcp);
        abreOrdemProducao();
        if (fl::station::selecionaChave(cmbPrioridadeOP, dlg.resultado().idTabelaPcp))
            cmbPrioridadeOP->setEnabled(false);
    }
    TimerLeitorUSB->stop();
    AdrockSpinEdit1->setValue(static_cast<int>(num(dlg.edtQtdePecas->text())));
    // Read back from the spin box rather than from the dialog, so the stored count is the one the
    // box's range allowed.
    vPreEtiquetasQtdePecas = AdrockSpinEdit1->value();
    // Pieces and product now come from the pre-label and are locked against typing.
    AdrockSpinEdit1->setReadOnly(true);
    Edit2->setReadOnly(true);
}

// Finds the order behind a scanned label and selects its product and order. An empty edit is
// ignored, so passing through the field has no effect.
void TF_ImpressaoEtiquetas::edtEtiquetaExit()
{
    const QString texto = edtEtiqueta->text().trimmed();
    if (texto.isEmpty())
        return;
    // Shared ending for both failures. It throws after the message, so neither the rest of this
    // method nor the caller's normal path continues with an unknown order.
    const auto naoLocalizada = [this] {
        ExibeMensagem(fl::station::mensagemOrdemNaoLocalizada(), 15, false);
        Habilita_Desabilita_Botoes(false);
        edtEtiqueta->clear();
        throw fl::ui::SilentAbort();
    };
    const fl::station::OrdemEtiqueta o =
        fl::station::buscaOrdemEtiqueta(texto, num(fl::station::chaveAtual(cmbProcessoDetalhe)));
    if (!o.encontrada)
        naoLocalizada();
    // The product goes first because its exit handling loads the orders that the selection below
    // searches.
    if (Edit2->isEnabled() && o.codigoProduto != Edit2->text().trimmed()) {
        Edit2->setText(o.codigoProduto);
        Edit2Exit();
    }
    // An order that exists but is not in the list for this product is reported like one that was
    // not found.
    if (!fl::station::selecionaChave(cmbPrioridadeOP, o.idTabelaPcp))
        naoLocalizada();
    edtEtiqueta->clear();
}
