// TF_ImpressaoEtiquetas: creation, start-up, keys, button enabling, dates, summaries, timers and
// closing. Controls are created in U_ImpressaoEtiquetasTela.cpp; weighing is in
// U_ImpressaoEtiquetasPesagem*.cpp.
#include "station/U_ImpressaoEtiquetas.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "common/U_MensagemPadrao.h"
#include "common/routines/HabilitaControles.h"
#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "devices/U_RotinaBalanca.h"
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "platform/db/Database.h"
#include "platform/db/QueryModel.h"
#include "platform/devices/ClientSocket.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "station/Lampada.h"
#include "station/ListaDados.h"
#include "station/U_ImpressaoEtiquetasLogin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using fl::station::DadosImpressaoEtiquetas;

// Set as the last step of the constructor, so other code cannot reach a half-built window through
// it, and cleared by the destructor.
TF_ImpressaoEtiquetas *F_ImpressaoEtiquetas = nullptr;

namespace {

// Lets field names be plain literals. Callers that must tell a missing setting from a zero test
// isNull() on the result.
QVariant campo(const fl::db::Query &q, const char *nome)
{
    return DadosImpressaoEtiquetas::valor(q, QString::fromLatin1(nome));
}

// A null or non-numeric value becomes 0, so a setting that was never filled in reads as switched
// off in the "== 1" tests.
int inteiro(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

// The order matters: ligaEventos connects controls made by criaControles, and FormCreate comes
// after both. Without a login argument the global login window is used, and that may be null too,
// so later code tests m_login before using it.
TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(QWidget *parent, TF_ImpressaoEtiquetasLogin *login)
    : TF_Single_Form5(parent), m_login(login ? login : F_ImpressaoEtiquetasLogin)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    // Qt holds back the resize event of a window not yet shown, so FormResize, which needs
    // ctrlProdutos, does not run before criaControles.
    resize(1280, 800);
    criaControles();
    ligaEventos();
    ligaTeclas();
    FormCreate();
    F_ImpressaoEtiquetas = this;
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas()
{
    FormDestroy();
    // Another instance may have taken the global pointer since; in that case it is left alone.
    if (F_ImpressaoEtiquetas == this)
        F_ImpressaoEtiquetas = nullptr;
}

// --- creation ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormCreate()
{
    vPreEtiquetasID = 0;
    gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    F_MensagemPadrao = new TF_MensagemPadrao(this);
    F_MensagemPadrao->setObjectName(QStringLiteral("F_MensagemPadrao"));
    objBalanca = std::make_unique<TBalanca>();
    // The message window may already exist and belong to someone else. m_criouMensagem records
    // that this window made it, and FormDestroy deletes it only then.
    if (!F_ImpressaoEtiquetasMensagem) {
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(this);
        m_criouMensagem = true;
    }
    // The process-wide number format is left alone: weights are formatted explicitly.
    sqlBuscaLoteOP = Q_BuscaLoteOP.sql();
    sqlBuscaLote = Q_BuscaLote.sql();
    Operacao = QStringLiteral("PR");
    criaControleParada();
}

void TF_ImpressaoEtiquetas::FormDestroy()
{
    // Closing the scale's ports below must not look like a scale that went away.
    ssClientBalanca->blockSignals(true);
    for (QObject *porta : std::as_const(FListaDeBalanca))
        porta->blockSignals(true);
    // The timers stop before the ports and scale object go, because their handlers use them:
    // Timer1Timer reads ComPortBalanca, and tentaReconectarBalanca could start a connection again
    // in the middle of closing.
    TimerReconexaoBalanca->stop();
    TimerEsperaBalanca->stop();
    Timer1->stop();
    Timer2->stop();
    TimerEtiquetaLida->stop();
    TimerLeitorUSB->stop();
    // Deleted here, not left to Qt's parent clean-up, so that the global pointer can be emptied at
    // the same moment. The parent test leaves alone a message window that has since been replaced
    // or given another parent.
    if (m_criouMensagem && F_ImpressaoEtiquetasMensagem && F_ImpressaoEtiquetasMensagem->parent() == this) {
        delete F_ImpressaoEtiquetasMensagem;
        F_ImpressaoEtiquetasMensagem = nullptr;
    }
    m_criouMensagem = false;
    // The splitter lets go of its port before fechaBalancas closes the ports.
    ComDataPacketBalanca->setPort(nullptr);
    fechaBalancas();
    objBalanca.reset();
}

void TF_ImpressaoEtiquetas::ligaEventos()
{
    using fl::ui::guarded;
    connect(Timer1, &QTimer::timeout, this, guarded(this, [this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, guarded(this, [this] { Timer2Timer(); }));
    connect(TimerEtiquetaLida, &QTimer::timeout, this, guarded(this, [this] { TimerEtiquetaLidaTimer(); }));
    connect(TimerLeitorUSB, &QTimer::timeout, this, guarded(this, [this] { TimerLeitorUSBTimer(); }));
    connect(TimerReconexaoBalanca, &QTimer::timeout, this, guarded(this, [this] { tentaReconectarBalanca(); }));
    fl::ui::onExit(edtEtiqueta, [this] { edtEtiquetaExit(); });

    // Scale data arrives by two routes: the serial splitter goes through
    // ComDataPacketBalancaPacket, while the socket's splitter hands its packets straight to
    // despachaLeitura. The reader has its own splitter and handler.
    connect(ComDataPacketBalanca, &fl::devices::PacketSplitter::packet, this,
            guarded(this, [this](const QString &s) { ComDataPacketBalancaPacket(s); }));
    connect(DataPacketLeitor, &fl::devices::PacketSplitter::packet, this,
            guarded(this, [this](const QString &s) { DataPacketLeitorPacket(s); }));
    connect(SocketDataPacketBalanca, &fl::devices::PacketSplitter::packet, this,
            guarded(this, [this](const QString &s) { despachaLeitura(s); }));
    // A dropped socket counts as a lost scale only when the workstation is configured with
    // communication "I"; otherwise the signal is ignored.
    connect(ssClientBalanca, &fl::devices::ClientSocket::disconnected, this, guarded(this, [this] {
                if (parametroPeriferico.balancaComunicacao == QLatin1String("I"))
                    balancaPerdida(QStringLiteral("desconectada"));
            }));
    connect(ssClientBalanca, &fl::devices::ClientSocket::readyRead, this, guarded(this, [this] { ssClientBalancaRead(); }));
    // The handler always gets 1, whatever error the socket reports.
    connect(ssClientBalanca, &fl::devices::ClientSocket::errorOccurred, this, guarded(this, [this] {
                int codigo = 1;
                ssClientBalancaError(codigo);
            }));

    connect(BitBtn3, &QPushButton::clicked, this, guarded(this, [this] { BitBtn31Click(); }));
    connect(B_Producao, &QPushButton::clicked, this, guarded(this, [this] { B_ProducaoClick(); }));
    // Same effect as F2: it only moves the focus to the product field.
    connect(btnProduto, &QPushButton::clicked, this, guarded(this, [this] {
                if (Edit2->isEnabled() && Edit2->isVisible())
                    Edit2->setFocus();
            }));
    connect(B_UltimaEtiqueta, &QPushButton::clicked, this, guarded(this, [this] { B_UltimaEtiquetaClick(); }));
    connect(B_SegundaVia, &QPushButton::clicked, this, guarded(this, [this] { B_SegundaViaClick(); }));
    connect(B_Estorno, &QPushButton::clicked, this, guarded(this, [this] { B_EstornoClick(); }));
    connect(b_EstornaUltimaEtiqueta, &QPushButton::clicked, this, guarded(this, [this] { b_EstornaUltimaEtiquetaClick(); }));
    connect(B_Tara, &QPushButton::clicked, this, guarded(this, [this] { B_TaraClick(); }));
    connect(B_Lote, &QPushButton::clicked, this, guarded(this, [this] { B_LoteClick(); }));
    connect(b_parar, &QPushButton::clicked, this, guarded(this, [this] { b_pararClick(); }));
    connect(b_pallet, &QPushButton::clicked, this, guarded(this, [this] { b_palletClick(); }));
    connect(b_reabrirpallet, &QPushButton::clicked, this, guarded(this, [this] { b_reabrirpalletClick(); }));
    connect(b_confirmaLote, &QPushButton::clicked, this, guarded(this, [this] { b_confirmaLoteClick(); }));
    connect(B_SaldoProducao, &QToolButton::clicked, this, guarded(this, [this] { B_SaldoProducaoClick(); }));
    connect(btnLerPreEtiqueta, &QToolButton::clicked, this, guarded(this, [this] { btnLerPreEtiquetaClick(); }));
    connect(btnCarregarGRF, &QToolButton::clicked, this, guarded(this, [this] { btnCarregarGRFClick(); }));

    // toggled, unlike clicked, also fires when code changes the checked state, so setChecked() on
    // this button runs Liga or Desliga too.
    connect(b_Liga, &QToolButton::toggled, this, guarded(this, [this](bool ligado) { ligado ? Liga() : Desliga(); }));
    // activated fires only when the user picks an item, so filling the combo or setting its index
    // in code does not run the handler.
    connect(cmbBalanca, &QComboBox::activated, this, guarded(this, [this] { cmbBalancaClick(); }));
    connect(CheckBox5, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox5Click(); }));
    connect(cbPesoPadraoVariavel, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox5Click(); }));
    connect(CheckBox1, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, guarded(this, [this] { CheckBox1Click(); }));
    connect(cmbRecipienteIndustrial, &QComboBox::activated, this, guarded(this, [this] { cmbRecipienteIndustrialCloseUp(); }));
    fl::ui::onExit(ndtPesoPadrao, [this] { ndtPesoPadraoExit(); });
    fl::ui::onExit(edtVaras, [this] { CalculaTaraRecipiente(); });
    fl::ui::onExit(Edit2, [this] { Edit2Exit(); });

    connect(Checkbox_Data, &QCheckBox::clicked, this, guarded(this, [this] { Checkbox_DataClick(); }));
    // dateChanged also fires for dates set by code, as ReiniciaPesagem does, but not when the new
    // date equals the old one.
    connect(AdrockDateTimeEdit1, &QDateEdit::dateChanged, this, guarded(this, [this] { AdrockDateTimeEdit1Change(); }));
    connect(cxDataAbateRep, &QDateEdit::dateChanged, this, guarded(this, [this] { AdrockDateTimeEdit1Change(); }));
    fl::ui::onExit(AdrockDateTimeEdit1, [this] { AdrockDateTimeEdit1Exit(); });
    fl::ui::onExit(cxDataAbateRep, [this] { cxDataAbateRepExit(); });
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on these two into a
    // click.
    lblDataImpressao->installEventFilter(this);
    lblFixar->installEventFilter(this);
    // The connection is to the selection model the grid has now, so the grid's model must be set
    // before this point. A later setModel() would create a new selection model and this link would
    // be lost.
    connect(grdResumo->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded(this, [this] { Q_ResumoAfterScroll(); }));
    ligaIdentificacao();
}

void TF_ImpressaoEtiquetas::ligaTeclas()
{
    // The window sees every key first (FormKeyPress): the table of FormKeyDown.
}

// --- start-up ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // The start-up runs once, on the first show. The mark is set before FormShow, so a show event
    // arriving while it displays a message cannot start it again, and a start-up that failed is
    // not repeated.
    if (!m_mostrou) {
        m_mostrou = true;
        fl::ui::guard(this, [this] { FormShow(); });
    }
}

void TF_ImpressaoEtiquetas::FormShow()
{
    // May be null, so each use below is tested. The start-up has two early ends, a missing
    // production movement type and a missing factory code, and both skip all that follows them.
    auto *lg = m_login;
    vUtilizaPrePesagem = false;
    qtdePecaLoteOld = 0;
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    p_tara = 0;
    codigoEAN13Lido.clear();
    codigoEAN13LidoOld.clear();
    multiplas_etiquetas = false;
    utilizaControlePC = false;
    DataProducaoDataAbate = false;
    leituraEtiquetaPorcionado = false;
    gbRastreabilidadePc->hide();
    ReiniciaPesagem();
    Checkbox_Data->setEnabled(false);
    cbDataFixa->setEnabled(false);

    utiliza_rendimento = inteiro(ValorConfiguracao(QStringLiteral("utiliza_rendimento")));
    v_permite_data_abate_impres_etq = inteiro(ValorConfiguracao(QStringLiteral("permite_data_abate_impres_etq"))) == 1;

    // Line and process of the login, and the panels that follow the line.
    if (lg) {
        // Runs before the two combos are filled from the login's queries and set to its current
        // line and process.
        lg->AjustaProcessosLinha();
        fl::station::preencheCombo(DBLookupComboBox2, lg->Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"),
                                   lg->linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        if (lg->Q_Processo.active())
            fl::station::preencheCombo(cmbProcessoDetalhe, lg->Q_Processo, QStringLiteral("ID_PROCESSO"),
                                       QStringLiteral("DESCRICAO_PROCESSO"), lg->processo(QStringLiteral("ID_PROCESSO")));
    }
    // Drops bytes received before the start-up, so an old reading is not taken for a new weight.
    if (ComPortBalanca->isOpen())
        ComPortBalanca->clearBuffers();

    // The login line's company is used; the current company stands in when there is no login.
    const QVariant empresa = lg ? lg->linha(QStringLiteral("CODIGO_EMPRESA")) : EmpresaAtual();
    abreParametros(empresa);
    // Without the production movement type the start-up goes on to its red message below (and
    // leaves only "Sair"), rather than stopping half-way with the screen usable.
    if (!campo(Q_Parametros, "PRODUCAO").isNull())
        Q_ParametrosAfterOpen();
    vHabilitado_UE = inteiro(campo(Q_Parametros, "HABILITADO_UE")) == 1;

    // Scales of the workstation.
    carregaBalancas(empresa);
    if (replicar == 0 && Origem != QLatin1String("P") && Origem != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        LedConfirma->setLigado(false);
    }
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !pesoPadraoMarcado() && !Edit2->text().trimmed().isEmpty()) {
        mostraPromptPrix();
    }

    // Origin, F1 caption, rights.
    const fl::station::OrigemEstacao origem = fl::station::origemDaLinha(lg ? lg->v_origem : QString());
    // The origin code and its caption come from the login's origin, which is an empty string when
    // there is no login.
    Origem = origem.origem;
    Label15->setText(origem.rotulo);
    B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
    B_SegundaVia->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(true);
    aplicaDireitosEstorno();

    // Movement types.
    const QVariant producaoMov = campo(Q_Parametros, "PRODUCAO");
    if (!producaoMov.isNull()) {
        tipo_movimento = producaoMov.toString();
    } else {
        // FormCreate made sure this window exists, so it is used without a null test. One button
        // is left on it, so the operator can only acknowledge the message.
        auto *m = F_ImpressaoEtiquetasMensagem;
        m->Panel1->setText(QStringLiteral("É necessário informar os Tipos de Movimento no Cadastro de Parâmetros de Produção! "
                                          "Complete os dados para dar início à Pesagem"));
        m->setCorPainel(Qt::red);
        m->SpeedButton1->show();
        m->SpeedButton2->hide();
        m->SpeedButton3->hide();
        m->exibe();
        // Buttons may sit outside ClientArea, so after the client controls are disabled the loops
        // go through the whole window. B_Sair is the single button left enabled, as the way out.
        HabilitaControles(ClientArea, false);
        for (QPushButton *b : findChildren<QPushButton *>())
            b->setEnabled(false);
        for (QToolButton *b : findChildren<QToolButton *>())
            b->setEnabled(b == B_Sair);
        return;
    }

    // Standard weight by the employee's right.
    CheckBox5->setEnabled(false);
    ndtPesoPadrao->hide();
    const QVariant usaPesoPadrao = DadosImpressaoEtiquetas::funcionario(QStringLiteral("UTILIZA_PESO_PADRAO"));
    // A right that is null leaves the check box as it was created; 1 shows it and any other value
    // hides it.
    if (!usaPesoPadrao.isNull())
        CheckBox5->setVisible(usaPesoPadrao.toInt() == 1);

    vEmpresaEtiqueta = lg ? lg->linha(QStringLiteral("CODIGO_FABRICA")) : QVariant();
    abreParametroNumeroEtiqueta(empresa);
    // The factory code is required only where IMPRIME_EMPRESA is 1; elsewhere an empty one is
    // accepted. Spaces alone count as empty.
    if (vEmpresaEtiqueta.toString().trimmed().isEmpty() && inteiro(campo(Q_ParametroNumeroEtiqueta, "IMPRIME_EMPRESA")) == 1) {
        fl::ui::errorBox(this, QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"));
        return;
    }

    aplicaDireitosEstorno();
    abreOrdemProducao();
    AtualizaPainelLoteAbate();
    AbreLotesAbateOrdem();
    edtEtiqueta->setEnabled(false);
    setCinza(edtEtiqueta, true);

    pnlParar->setVisible(inteiro(campo(Q_Parametros, "UTILIZA_CONTROLE_PARADAS")) == 1);
    // isVisibleTo(this) looks at the panel and its parents below the window, so the answer does
    // not depend on whether the window itself is already on screen.
    if (pnlParar->isVisibleTo(this))
        gerenciarParadaProducao();

    if (pnlProcesso->isVisibleTo(this)) {
        pbPercentual->setTextVisible(true);
        pbPercentual->setAlignment(Qt::AlignCenter);
        cmbItens->setCurrentIndex(DadosImpressaoEtiquetas::estacaoPossuiProdutos(nomeTerminal) ? 1 : 0);
        atualizarGridProdutosProcessos();
    }
    VerificaRecipienteIndustrial(Edit2->text());
    habilitaCamposPrePesagem();

    // Ends a transaction left open on the order's connection, so it does not stay open while the
    // operator works. If the connection is not found, nothing is done.
    if (Q_OrdemProducao.active()) {
        if (auto *db = fl::db::Database::find(Q_OrdemProducao.databaseName()); db && db->inTransaction())
            db->commit();
    }
    vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    BuscaResumoProducao(UsuarioBanco(), campo(Q_OrdemProducao, "ID_TABELA_PCP"));
    // The start-up ends with weighing closed: product and piece fields are off, and B_Producao is
    // on unless the scale query came back empty.
    Habilita_Desabilita_Botoes(false);
}

void TF_ImpressaoEtiquetas::ReiniciaPesagem(bool mudouLinhaOuProcesso)
{
    generica = 0;
    replicar = 0;
    contador_botao = 0;
    Label22->clear();
    Edit2->clear();
    if (mudouLinhaOuProcesso)
        B_SaldoProducao->setEnabled(false);
    // The server's clock is used, so a wrong date on the workstation does not reach the production
    // date.
    const QDateTime agora = DataHoraServidor();
    AdrockDateTimeEdit1->setDate(agora.date());
    // Only the day is kept: 14:35 becomes 00:00 of the same date. It is assigned after setDate,
    // whose change signal may run AdrockDateTimeEdit1Change first, so this value is the one that
    // stands.
    p_data = QDateTime(agora.date(), QTime(0, 0));
    Label5->clear();
    Label14->setText(UsuarioBanco());
    Operacao = QStringLiteral("PR");
    ler_peso = false;
    numero_caixa.clear();
    reclassifica = false;
    producao = false;
    Estorno = false;
    layout_padrao = true;
    Edit2->setEnabled(false);
    SpeedButton1->setEnabled(false);
    AdrockSpinEdit1->setEnabled(false);
    setCinza(Edit2, true);
    setCinza(AdrockSpinEdit1, true);
    // A line that does not ask for pieces counts one per box. This is done only when line or
    // process changed, so a plain restart keeps the count, and so does a missing login.
    if (mudouLinhaOuProcesso && m_login && inteiro(m_login->linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 0)
        AdrockSpinEdit1->setValue(1);
    pesagemAtiva = false;
    verifica_tara = false;
}

// "T" allows both reversals and "U" only that of the last label. Anything else, including the
// empty right when there is no login, disables both.
void TF_ImpressaoEtiquetas::aplicaDireitosEstorno()
{
    const QString direito = m_login ? m_login->tipoPermissaoEstorno() : QString();
    B_Estorno->setEnabled(direito == QLatin1String("T"));
    b_EstornaUltimaEtiqueta->setEnabled(direito == QLatin1String("T") || direito == QLatin1String("U"));
}

void TF_ImpressaoEtiquetas::habilitaCamposPrePesagem()
{
    btnLerPreEtiqueta->setEnabled(pesagemAtiva);
    // Read-only is separate from enabled: Habilita_Desabilita_Botoes may enable this field, yet
    // with pre-weighing in use the count still cannot be typed.
    AdrockSpinEdit1->setReadOnly(vUtilizaPrePesagem);
}

void TF_ImpressaoEtiquetas::Q_ParametrosAfterOpen()
{
    if (!Q_Parametros.active() || Q_Parametros.eof())
        return;
    const QString producaoMov = campo(Q_Parametros, "PRODUCAO").toString();
    // FormShow skips this method only for a null type. A type made of blanks gets here and ends
    // the start-up with this error.
    if (producaoMov.trimmed().isEmpty())
        throw fl::ui::UserError(
            QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"));
    // A blank movement type gives an empty kind without a database lookup. That lets the
    // reprocessing and reclassification types stay unset, whereas production's was required above.
    auto especie = [](const QVariant &tipo) {
        if (tipo.isNull() || tipo.toString().trimmed().isEmpty())
            return QString();
        return BuscaValor(QStringLiteral("TARVO_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                          QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QString(), tipo)
            .toString();
    };
    v_especieMovimento = especie(producaoMov);
    v_especieReprocessamento = especie(campo(Q_Parametros, "REPROCESSAMENTO"));
    v_especieReclassificacao = especie(campo(Q_Parametros, "RECLASSIFICACAO"));
}

// --- enabling ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::setCinza(QWidget *edit, bool cinza)
{
    // Changes the look only. Callers must enable or disable the field themselves, and the two can
    // differ on purpose, as with Edit2 on barcode lines.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, cinza ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    edit->setPalette(p);
}

// The two directions are not mirror images. Switching off also empties the product, the piece
// count and Label5, opens the label field, and sets AbortaProcesso; switching on restores none of
// these values and merely resets AbortaProcesso.
void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(bool situacao)
{
    const bool informaPecas = m_login && inteiro(m_login->linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 1;
    if (situacao) {
        AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
        Edit2->setEnabled(true);
        SpeedButton1->setEnabled(true);
        // Pieces can be typed when the line asks for them, unless the product must be identified
        // by reading labels.
        const bool pecas = informaPecas && !vProdutoExigeLeituraEtiqueta;
        AdrockSpinEdit1->setEnabled(pecas);
        setCinza(AdrockSpinEdit1, !pecas);
        BitBtn3->setEnabled(true);
        B_Lote->setEnabled(true);
        aplicaDireitosEstorno();
        B_UltimaEtiqueta->setEnabled(true);
        // On lines that identify products by barcode ("B") the field looks grey but stays enabled,
        // so it can still hold the focus.
        const bool porCodigoBarras = m_login && m_login->linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B");
        setCinza(Edit2, porCodigoBarras);
        AbortaProcesso = false;
        return;
    }
    Edit2->clear();
    AdrockSpinEdit1->setValue(0);
    Label5->clear();
    AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    Edit2->setEnabled(false);
    SpeedButton1->setEnabled(false);
    AdrockSpinEdit1->setEnabled(false);
    // Confirmation stays available while replicating and for origins "P" and "E"; in the other
    // cases the button and its light go off together.
    if (replicar == 0 && Origem != QLatin1String("P") && Origem != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        LedConfirma->setLigado(false);
    }
    B_Lote->setEnabled(false);
    B_Estorno->setEnabled(false);
    b_EstornaUltimaEtiqueta->setEnabled(false);
    setCinza(Edit2, true);
    setCinza(AdrockSpinEdit1, true);
    // Production is barred only when the scale query is open and has no row; a query that was
    // never opened does not block it.
    B_Producao->setEnabled(!qryBalanca.active() || !qryBalanca.eof());
    B_UltimaEtiqueta->setEnabled(false);
    // The label field is opened here, while the other inputs are closed.
    edtEtiqueta->setEnabled(true);
    setCinza(edtEtiqueta, false);
    AbortaProcesso = true;
}

// --- summaries ---------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::BuscaResumoProducao(const QString &NomeUser, const QVariant &vIdOp)
{
    Q_UNUSED(NomeUser); // the summary lists this workstation's boxes, whoever made them
    // While the process panel is shown, the summary is narrowed to the process chosen in the
    // combo; otherwise a null process is passed.
    const bool porProcesso = pnlProcesso->isVisibleTo(this);
    abreResumo(vIdOp, nomeTerminal.isEmpty() ? NomeTerminal() : nomeTerminal, porProcesso,
               porProcesso ? fl::station::chaveAtual(cmbProcessoDetalhe) : QVariant());
    // The lot details are then refreshed by a direct call, not left to the grid's row-change
    // signal.
    modeloResumo->reload(Q_Resumo);
    // Weights in "###,###,###,##0.000" with '.' decimals, whatever the process format is.
    Q_ResumoAfterScroll();
}

void TF_ImpressaoEtiquetas::Q_ResumoAfterScroll()
{
    // The details are queried only when their panel is shown, which saves a query on each row
    // change.
    if (!pnlResumoLote->isVisibleTo(this))
        return;
    const QModelIndex atual = grdResumo->currentIndex();
    // With no current row the first one is used. In an empty summary that gives 0 >= 0 below, so
    // the lot grid is cleared and no query is made.
    const int linha = atual.isValid() ? atual.row() : 0;
    if (linha >= modeloResumo->rowCount()) {
        modeloResumoLote->clear();
        return;
    }
    abreResumoLote(modeloResumo->value(linha, QStringLiteral("ID_LOTE_ENTRADA")));
    modeloResumoLote->reload(Q_ResumoLote);
}

bool TF_ImpressaoEtiquetas::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button counts. Returning true keeps the release from reaching the label itself.
    if (event->type() == QEvent::MouseButtonRelease && (watched == lblDataImpressao || watched == lblFixar)) {
        fl::ui::guard(this, [this, watched] { watched == lblDataImpressao ? lblDataImpressaoClick() : lblFixarClick(); });
        return true;
    }
    return TF_Single_Form5::eventFilter(watched, event);
}

// --- keys --------------------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::FormKeyPress(QWidget *target, QKeyEvent *event)
{
    // The window's own table comes first; the base class sees only keys that FormKeyDown did not
    // take.
    if (FormKeyDown(event))
        return true;
    return TF_Single_Form5::FormKeyPress(target, event);
}

// Returning true marks the key as used. The function keys do so even when their button is disabled
// or their panel hidden, so they have no second effect in the base class or the focused field.
bool TF_ImpressaoEtiquetas::FormKeyDown(QKeyEvent *event)
{
    const int tecla = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Recorded for each key that passes here, including those the table does not handle.
    teclaPressionada = tecla;
    QWidget *foco = focusWidget();
    const bool naGradeLote = foco && DBCtrlGrid3->isAncestorOf(foco);
    // click() also works on a hidden button, so cases whose panel may be hidden test the
    // visibility themselves.
    auto clica = [](QAbstractButton *b) {
        if (b->isEnabled())
            b->click();
    };
    switch (tecla) {
    case Qt::Key_F1:
        clica(B_Producao);
        return true;
    case Qt::Key_F2:
        if (Edit2->isEnabled() && Edit2->isVisible())
            Edit2->setFocus();
        return true;
    case Qt::Key_F3:
        // With the lot panel shown, F3 alternates: from dbeNumeroLote it goes to
        // dbeQuantidadePecas, and from anywhere else to dbeNumeroLote. The focus was read at the
        // top, so PreparaLotesAbate cannot affect the choice. Without the panel,
        // conferenciaTomaTeclaF3 may claim the key before it moves to the piece count.
        if (pnlLoteAbate->isVisible()) {
            PreparaLotesAbate();
            (foco == dbeNumeroLote ? dbeQuantidadePecas : dbeNumeroLote)->setFocus();
        } else if (!conferenciaTomaTeclaF3() && AdrockSpinEdit1->isEnabled()) {
            AdrockSpinEdit1->setFocus();
        }
        return true;
    case Qt::Key_F4:
        if (PnlPallet->isVisible())
            clica(b_pallet);
        return true;
    case Qt::Key_F5:
        // Confirming a lot takes F5 while its button is usable; only otherwise does the key go to
        // BitBtn3.
        if (b_confirmaLote->isVisible() && b_confirmaLote->isEnabled())
            b_confirmaLote->click();
        else
            clica(BitBtn3);
        return true;
    case Qt::Key_F6:
        if (alt) {
            clica(B_Tara);
        } else if (PnlPallet->isVisible() && b_reabrirpallet->isVisible()) {
            clica(b_reabrirpallet);
        }
        return true;
    case Qt::Key_F7:
        if (pnlEtiqueta->isVisible() && edtEtiqueta->isEnabled())
            edtEtiqueta->setFocus();
        return true;
    case Qt::Key_F8:
        clica(B_UltimaEtiqueta);
        return true;
    case Qt::Key_F9:
        // The two buttons have different classes, so one is cast to their common base to give the
        // conditional a single type. F11 below needs no cast, both of its buttons being
        // QPushButton.
        clica(alt ? static_cast<QAbstractButton *>(B_Lote) : btnLerPreEtiqueta);
        return true;
    case Qt::Key_F10:
        clica(B_SegundaVia);
        return true;
    case Qt::Key_F11:
        clica(alt ? b_EstornaUltimaEtiqueta : B_Estorno);
        return true;
    case Qt::Key_F12:
        // F12 does not stop production while the operator is typing in one of the two lot fields.
        if (pnlParar->isVisible() && foco != dbeNumeroLote && foco != dbeQuantidadePecas)
            clica(b_parar);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows move within the lot grid only when the focus is inside it; elsewhere they are
        // handed on and keep their usual meaning.
        if (naGradeLote) {
            teclaGradeLote(tecla);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TF_ImpressaoEtiquetas::CheckBox1Click()
{
    // While this is 1, Habilita_Desabilita_Botoes(false) leaves BitBtn3 enabled.
    replicar = CheckBox1->isChecked() ? 1 : 0;
}

// The graphics of the order shown: its items' layouts (Q_GRF), then the layouts with graphics
// packages (Q_CarregaGRF); "&Carregar GRF" shows once the latter is open.
void TF_ImpressaoEtiquetas::abreGrfOrdem(qint64 idTabelaPcp)
{
    // Both are closed first, so nothing from the previous order remains. An id of zero or less
    // stops there, with the button hidden.
    Q_GRF.close();
    Q_CarregaGRF.close();
    bool mostra = false;
    if (idTabelaPcp > 0) {
        // The list is emptied before the insert so that it holds this order alone, and it is
        // filled before Q_GRF opens.
        LimpaClausulaIn(88);
        InsereClausulaIn(88, static_cast<double>(idTabelaPcp));
        Q_GRF.open();
        if (!Q_GRF.eof()) {
            Q_CarregaGRF.param(QStringLiteral("ID_TABELA_PCP")).setValue(idTabelaPcp);
            Q_CarregaGRF.open();
            mostra = true;
        }
    }
    mostraBotaoBarra(btnCarregarGRF, mostra);
}

// Collects the layouts of each item of the order in list 99, then opens the graphics window. An
// item with two of the five layout fields filled adds two entries, and null fields are skipped. If
// Q_GRF is closed the list stays empty and the window still opens.
void TF_ImpressaoEtiquetas::btnCarregarGRFClick()
{
    LimpaClausulaIn(99);
    if (Q_GRF.active())
        for (Q_GRF.first(); !Q_GRF.eof(); Q_GRF.next())
            for (const char *c : {"ID_LAYOUT_EXP", "ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_EXP_REPROCESSO", "ID_LAYOUT_ETIQUETA_PALLET",
                                  "LAYOUT_PALLET_HOMOGENEO"}) {
                const QVariant v = campo(Q_GRF, c);
                if (!v.isNull())
                    InsereClausulaIn(99, v.toDouble());
            }
    // The window can live on the stack because runModal returns only after it is closed.
    TF_ImpressaoEtiquetaInternaGRF tela(this);
    fl::ui::runModal(&tela);
}

// --- timers ------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::Timer1Timer()
{
    // An open serial port counts only while the packet splitter is attached to it, since otherwise
    // no reading would arrive. An active socket lights the indicator by itself.
    const bool serial = ComPortBalanca->isOpen() && ComDataPacketBalanca->port() == ComPortBalanca;
    StatusBalanca->setLigado(serial || ssClientBalanca->isActive());
}

void TF_ImpressaoEtiquetas::TimerEtiquetaLidaTimer()
{
    pnlEtiquetaExpedida->hide();
    // The timer would keep repeating; stopping it makes each start hide the panel once.
    TimerEtiquetaLida->stop();
}

void TF_ImpressaoEtiquetas::TimerLeitorUSBTimer()
{
    // On barcode lines the product field and the remembered codes are emptied together, so the
    // next reading is not compared with the last one. On other lines a typed product is kept. The
    // timer stops in both cases.
    if (m_login && m_login->linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B")) {
        codigo_produto_old.clear();
        codigoEAN13LidoOld.clear();
        Edit2->clear();
    }
    TimerLeitorUSB->stop();
}

// --- resize and close --------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent *event)
{
    TF_Single_Form5::resizeEvent(event);
    FormResize();
}

void TF_ImpressaoEtiquetas::FormResize()
{
    // The products grid shows whole rows of 50 pixels, less one.
    const int linhas = ctrlProdutos->viewport()->height() / 50 - 1;
    // At least one row is always reported: a height of 620 gives 12 - 1 = 11, while 80 gives 1 - 1
    // = 0 and is raised to 1.
    ctrlProdutos->setProperty("linhasVisiveis", linhas < 1 ? 1 : linhas);
}

void TF_ImpressaoEtiquetas::closeEvent(QCloseEvent *event)
{
    // Guarded on its own, so an error while closing the reader's port does not keep the base class
    // from handling the close.
    fl::ui::guard(this, [this] { FormClose(); });
    TF_Single_Form5::closeEvent(event);
}

void TF_ImpressaoEtiquetas::FormClose()
{
    pesagemAtiva = false;
    // Only a reader of type "S" has a port to close here. The scales' ports are closed later, in
    // FormDestroy.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FechaPortaComunicacao(ComPortLeitor);
}
