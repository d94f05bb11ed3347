#pragma once

#include "common/C_Form5.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "labels/jobs/JobRegistry.h"
#include "station/rules/LeituraEtiquetas.h"
#include "station/rules/DadosImpressaoEtiquetas.h"
#include "station/rules/EstadoImpressaoEtiquetas.h"
#include "station/rules/PalletEstacao.h"

#include <QList>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TBalanca;
class TF_ImpressaoEtiquetaQuantidade;
class TF_ImpressaoEtiquetaSaldoProducao;
class TF_ControleParadaProducao;
class TF_ImpressaoEtiquetasLogin;
class TF_MensagemPadrao;

namespace fl::db {
class QueryModel;
}
namespace fl::devices {
class ClientSocket;
class PacketSplitter;
class SerialPort;
} // namespace fl::devices
namespace fl::ui {
class DataGrid;
}
namespace fl::station {
class FluxoIdentificacao;
class Lampada;
struct ContextoEstacao;
struct EntradaMarca;
struct ResultadoMarca;
} // namespace fl::station

// "Saída da Produção": the production output station. Each box coming off the line is
// identified (product and order), weighed on the industrial scale, labelled and recorded.
//
// The screen is the sum of its parts, each in its own file:
//  - U_ImpressaoEtiquetas.cpp        creation, start-up, keys, button enabling, dates, summaries,
//                                    timers, closing;
//  - U_ImpressaoEtiquetasTela.cpp    the controls and their layout;
//  - U_ImpressaoEtiquetasPesagem*.cpp weighing: scale ports, the reading routines of each scale
//                                    brand, tare, standard weight, weight file;
//  - U_ImpressaoEtiquetasIdentificacao.cpp product identification, orders, lots;
//  - U_ImpressaoEtiquetasEmissao.cpp  box confirmation and label, multiple labels, balance,
//                                    conference of internal labels, pre-labels;
//  - U_ImpressaoEtiquetasEstorno.cpp  reversal, reprint, second copies, pallet panel, stops.
//
// Controls, datasets (DadosImpressaoEtiquetas) and state fields (EstadoImpressaoEtiquetas) are
// public, under the names the station's routines use; every control's objectName is its name.
// It opens modally from its login (TF_ImpressaoEtiquetasLogin), whose datasets give the line,
// process, printer port and rights. The pallet screen's second copies create it hidden and use
// only what its constructor prepares.
//
// Numbers are formatted explicitly ('.' decimal for weights): the station never changes the
// process-wide number format.
class TF_ImpressaoEtiquetas : public TF_Single_Form5,
                              public fl::station::DadosImpressaoEtiquetas,
                              public fl::station::EstadoImpressaoEtiquetas {
    Q_OBJECT
public:
    // `login` is the login that opened the station (the current one when null).
    explicit TF_ImpressaoEtiquetas(QWidget *parent = nullptr, TF_ImpressaoEtiquetasLogin *login = nullptr);
    ~TF_ImpressaoEtiquetas() override;

    // --- top tool bar --------------------------------------------------------------------------
    QToolButton *B_SaldoProducao;
    QToolButton *btnEtqPallet;
    QToolButton *btnCarregarGRF;
    QToolButton *btnLerPreEtiqueta;

    // --- header ----------------------------------------------------------------------------------
    QWidget *Panel3;
    QComboBox *DBLookupComboBox2;   // line (login's Q_Linha)
    QWidget *pnlProcesso;
    QComboBox *cmbProcessoDetalhe;  // process (login's Q_Processo)
    QComboBox *cmbPrioridadeOP;     // order (Q_OrdemProducao: ID_TABELA_PCP / DESCRICAO)
    QLabel *lblBalanca;             // "Balança"
    QComboBox *cmbBalanca;          // scale item (qryBalanca: ID_PARAMETRO_BALANCA_ITEM / DESCRICAO_BALANCA)
    fl::station::Lampada *StatusBalanca;
    QWidget *pnlEtiqueta;
    QLineEdit *edtEtiqueta;         // "Etiqueta O.P(F7)"
    QLabel *Label22;                // production lot number
    QLabel *Label16;                // production lot description
    QLabel *Label14;                // user
    QLabel *Label15;                // origin

    // --- traceability --------------------------------------------------------------------------
    QGroupBox *gbRastreabilidadePc;
    QLabel *QUANTIDADE_PC_SAIDA_PRODUTO;
    QLabel *QUANTIDADE_PC_RESTANTE;
    QLabel *QUANTIDADE_PC_ENTRADA_CONV;
    QLabel *QUANTIDADE_PC_SAIDA_GRUPO;

    // --- product ---------------------------------------------------------------------------------
    QLineEdit *Edit2;               // product code or barcode
    QToolButton *SpeedButton1;      // product search
    QLabel *Label5;                 // product description
    QSpinBox *AdrockSpinEdit1;      // pieces (F3)
    QLabel *lblDataImpressao;
    QCheckBox *Checkbox_Data;
    QDateEdit *AdrockDateTimeEdit1; // print date
    QLabel *lblFixar;
    QCheckBox *cbDataFixa;
    QWidget *pnlDataAbate;
    QDateEdit *cxDataAbateRep;      // "Data Abate(Rep.)"

    // --- tares -----------------------------------------------------------------------------------
    QGroupBox *GroupBox2;           // "Taras"
    QLabel *PESO_EMBALAGEM;
    QLabel *PESO_EMBALAGEM_PLASTICA;
    QLabel *EMBALAGEM_INDIVIDUAL;
    QLabel *EMBALAGEM_COLETIVA;
    QLabel *lblCarretilha;
    QLabel *lblGancheira;
    QWidget *pnlRecipiente;         // the industrial container panel
    QComboBox *cmbRecipienteIndustrial;
    QLabel *lblTaraRecipiente;
    QSpinBox *edtVaras;             // "Vara"
    QLabel *lblTaraVara;

    // --- weights ---------------------------------------------------------------------------------
    QWidget *PnlPesos;
    QLabel *lblPesoBruto;
    QLabel *lblTara;
    QLabel *lblPesoLiq;
    QCheckBox *CheckBox5;           // "Peso Padrão"
    QCheckBox *cbPesoPadraoVariavel;
    QDoubleSpinBox *ndtPesoPadrao;
    QCheckBox *CheckBox2;           // "&Pesagem Automática"
    QCheckBox *CheckBox1;           // "&Múltiplas Etiquetas"
    QPushButton *BitBtn3;           // confirm
    QToolButton *b_Liga;            // scale switch (checkable)
    fl::station::Lampada *LedConfirma;
    QLabel *pnlEtiquetaExpedida;    // "Pesagem" / "Pesagem\nRealizada"

    // --- slaughter lots --------------------------------------------------------------------------
    QGroupBox *pnlLoteAbate;        // "Lote Abate (F3)"
    QGroupBox *GroupBox3;           // the lot group inside it
    QWidget *DBCtrlGrid3;
    QLineEdit *dbeNumeroLote;       // "Número Lote"
    QLineEdit *dbeQuantidadePecas;  // "Qtd de peças"
    QPushButton *b_confirmaLote;    // "Confirma (F5)"

    // --- right panel -----------------------------------------------------------------------------
    QWidget *PnlResumo;
    fl::ui::DataGrid *grdResumo;    // Q_Resumo
    fl::db::QueryModel *modeloResumo;
    QWidget *pnlResumoLote;
    fl::ui::DataGrid *grdResumoLote; // Q_ResumoLote
    fl::db::QueryModel *modeloResumoLote;
    QWidget *PnlPallet;
    QLabel *lb_Pallet;
    QLabel *lb_Programado;
    QLabel *lb_Produzido;
    QLabel *lb_Saldo;
    QLabel *lb_UndProgramado;
    QLabel *lb_UndProduzido;
    QLabel *lb_UndSaldo;
    QPushButton *b_pallet;          // "<F4>Encerrar"
    QPushButton *b_reabrirpallet;   // "<F6> Reabrir "

    // --- left panel ------------------------------------------------------------------------------
    QWidget *pnlProdutosProcessos;
    QComboBox *cmbItens;            // "Todos", "Minha Estação"
    QComboBox *cmbClassificar;      // "Descrição", "Código Produto", "Mais Produzido"
    fl::ui::DataGrid *ctrlProdutos; // Q_SaldoProducao
    fl::db::QueryModel *modeloSaldoProducao;
    QProgressBar *pbPercentual;     // the order's percentage (with its text inside)

    // --- bottom tool bar -------------------------------------------------------------------------
    QPushButton *B_Producao;
    QPushButton *btnProduto;
    QPushButton *B_UltimaEtiqueta;
    QPushButton *B_SegundaVia;
    QPushButton *B_Estorno;
    QPushButton *b_EstornaUltimaEtiqueta;
    QPushButton *B_Tara;
    QPushButton *B_Lote;
    QWidget *pnlParar;
    QPushButton *b_parar;

    // --- devices and timers ----------------------------------------------------------------------
    fl::devices::SerialPort *ComPortBalanca;
    fl::devices::PacketSplitter *ComDataPacketBalanca;
    fl::devices::SerialPort *ComPortLeitor;
    fl::devices::PacketSplitter *DataPacketLeitor;
    fl::devices::ClientSocket *ssClientBalanca;
    // Cuts a brand scale's socket stream into whole frames, as the serial splitter does.
    fl::devices::PacketSplitter *SocketDataPacketBalanca;
    QTimer *Timer1;
    QTimer *Timer2;
    QTimer *TimerEtiquetaLida;
    QTimer *TimerLeitorUSB;
    // Defers the generic routine by the scale's settle time (TempoEspera), instead of sleeping.
    QTimer *TimerEsperaBalanca;
    // Retries the scale's port or socket after it disappeared (interval settable by tests).
    QTimer *TimerReconexaoBalanca;
    // Says that the scale is missing (hidden while it answers).
    QLabel *lblAvisoBalanca;

    // --- objects and configuration ---------------------------------------------------------------
    TParametrizacaoPeriferico parametroPeriferico;
    std::unique_ptr<TBalanca> objBalanca;
    // The workstation's scale ports and sockets, one per distinct address (INDICE order).
    QList<QObject *> FListaDeBalanca;
    TF_MensagemPadrao *F_MensagemPadrao = nullptr;
    fl::labels::LabelJobHandle v_gera_etiqueta; // the last label job started (valid after it ended)
    // The multiple-label dialog and the production balance window (created on first use).
    TF_ImpressaoEtiquetaQuantidade *F_ImpressaoEtiquetaQuantidade = nullptr;
    TF_ImpressaoEtiquetaSaldoProducao *F_ImpressaoEtiquetaSaldoProducao = nullptr;
    // The internal labels confirmed for the next box, and one read into the product field.
    QList<fl::station::EtiquetaConferida> etiquetaInterna;
    QString codigoProtudoEtiquetaInterna;
    // BitBtn31Click runs for a Prix scale's answer (not for the operator's click).
    bool confirmacaoDaBalanca = false;

    // The login that opened the station.
    TF_ImpressaoEtiquetasLogin *login() const { return m_login; }

    // --- creation, start-up, enabling --------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void FormResize();
    void ReiniciaPesagem(bool mudouLinhaOuProcesso = false);
    void Habilita_Desabilita_Botoes(bool situacao);
    void AtualizaDataImpressao();
    void AtualizaDataProducao();
    void BuscaResumoProducao(const QString &NomeUser, const QVariant &vIdOp);
    void Q_ParametrosAfterOpen();
    void Q_ResumoAfterScroll();
    // Reversal buttons by the login's TIPO_PERMISSAO_ESTORNO ('T' both, 'U' the last only).
    void aplicaDireitosEstorno();
    // btnLerPreEtiqueta enabled only while weighing is active; pieces read-only with pre-weighing.
    void habilitaCamposPrePesagem();

    // Print-date controls.
    void Checkbox_DataClick();
    void lblDataImpressaoClick();
    void lblFixarClick();
    void AdrockDateTimeEdit1Change();
    void AdrockDateTimeEdit1Exit();
    void cxDataAbateRepExit();
    // Key handling of the window (kept in teclaPressionada).
    bool FormKeyDown(QKeyEvent *event);
    void CheckBox1Click();
    void btnCarregarGRFClick();

    // Timers.
    void Timer1Timer();
    void TimerEtiquetaLidaTimer();
    void TimerLeitorUSBTimer();

    // --- weighing ------------------------------------------------------------------------------
    void CriaListaBalancas();
    void AbrePortaBalanca(const TParametrizacaoPeriferico &parametro);
    void AbreLeitorEstacao();
    void ConfiguraRotinaGenerica();
    void AjustaComboBalanca();
    void cmbBalancaClick();
    void ComDataPacketBalancaPacket(const QString &Str);
    void ssClientBalancaRead();
    void ssClientBalancaError(int &codigoErro);
    void LeituraGenerica(const QString &vString);
    void LeituraToledo(const QString &vString);
    void LeituraDigitron(const QString &vString);
    void LeituraLider(const QString &vString);
    void LeituraLibraTek(const QString &vString);
    static bool TestaReal(const QString &Linha);
    static QString RetornaValor(const QString &inicio, const QString &fim, const QString &texto);
    void Timer2Timer();
    void Liga();
    void Desliga();
    void ConfirmaPesagem();
    void Atualiza_Tara();
    void B_TaraClick();
    void ConfiguraPesoPadrao(bool flag);
    bool PesoPadraoAutomatico();
    double PesoLiquidoProduto();
    void AtualizaPesoPadrao();
    void CheckBox5Click();
    void ndtPesoPadraoEnter();
    void ndtPesoPadraoExit();
    void VerificaRecipienteIndustrial(const QString &codigoProduto);
    void CalculaTaraRecipiente();
    void UltimoRecipienteUsado();
    void cmbRecipienteIndustrialCloseUp();
    // The display rule: Peso_Gravar := reading - p_tara, gross and net shown ("###0.000").
    void mostraPeso(double leitura, bool formatoLider = false);
    // The scale's port buffers emptied (serial port or socket stream).
    void limpaBufferBalanca();
    // The product's unload limit (limite_peso of Q_DetalhesProduto; the field when closed).
    double limitePesoProduto() const;
    bool pesoPadraoMarcado() const;
    // The scale's port or socket went away: a clear message, weighing not ready, retries.
    void balancaPerdida(const QString &motivo);
    // One retry; true when the scale is back.
    bool tentaReconectarBalanca();
    // The scale item chosen in cmbBalanca (qryBalanca on its row).
    QString modeloBalanca() const;
    bool pesagemAutomaticaMarcada() const;

    // --- box label issue (U_ImpressaoEtiquetasEmissao.cpp) -------------------------------------
    // Builds and starts the label job of the box; returns its box number.
    QString ImprimeEtiqueta(int qtdEtq, const QString &numeroCaixa, bool somenteImpressao);
    bool ImprimirEtiqueta(const QString &codigo_produto);
    double LayoutImpressao();
    double buscaLayoutImpressaoSecundario();
    bool ConfereEtiquetasInternas(bool open);
    // Reopens the summary and, while the job has not recorded it yet, shows the box at its top
    // from the station's own data (box number and net) with its slaughter-lot shares (columns
    // of Q_ResumoLote) in the lot summary.
    void mostraCaixaNoResumo(const QString &numeroCaixa, double pesoLiquido, const QList<QVariantHash> &lotes = {});
    // Reopens the traceability counters of the item (Q_Rastreabilidade) into their labels.
    void atualizaRastreabilidade();
    // The Prix prompt: confirm on, lamp on, "Aguardando pesagem...", net "0.000".
    void mostraPromptPrix();
    // After a recorded box a Prix scale's prompt comes back once TimerEtiquetaLida's interval
    // has passed (a single-shot timer: nothing waits).
    QTimer *TimerPromptPrix = nullptr;
    // What the box label job reopens after each box (created with the first label).
    ConsultaTela *consultaResumo = nullptr;
    ConsultaTela *consultaSaldoProducao = nullptr;
    ConsultaTela *consultaRastreabilidade = nullptr;
    // The order label ("Etiqueta O.P(F7)"): selects the order and product it names.
    void edtEtiquetaExit();

    // --- routines carried by other parts of the station ----------------------------------------
    void B_ProducaoClick();
    void BitBtn31Click();
    void VerificaQuantidadeProduzida();
    void B_SaldoProducaoClick();
    void B_UltimaEtiquetaClick();
    void B_SegundaViaClick();
    void B_EstornoClick();
    void b_EstornaUltimaEtiquetaClick();
    void B_LoteClick();
    void btnLerPreEtiquetaClick();
    void b_palletClick();
    void b_reabrirpalletClick();
    void b_pararClick();
    void b_confirmaLoteClick();
    void PreparaLotesAbate();
    void AtualizaPainelLoteAbate();
    void AbreLotesAbateOrdem();
    void abreOrdemProducao();
    void atualizarGridProdutosProcessos();
    void gerenciarParadaProducao();
    bool conferenciaTomaTeclaF3();
    void teclaGradeLote(int tecla);
    void DataPacketLeitorPacket(const QString &Str);
    void Edit2Exit();

    // --- product identification, orders and lots (U_ImpressaoEtiquetasIdentificacao.cpp) ------
    // The identification of the next box, on this screen's datasets (created on first use).
    fl::station::FluxoIdentificacao &identificacao();
    // The screen's state fields follow the identification's.
    void sincronizaIdentificacao();
    // Connects the product edit, its search, the order combo, the products grid and the lot grid.
    void ligaIdentificacao();
    void Edit2Enter();
    void SpeedButton1Click();
    void cmbPrioridadeOPClick();
    void ctrlProdutosClick();
    // The line identifies the product by its GTIN-13 (localiza_op_said_prod_codbarra = 1 and
    // IDENTIFICA_PRODUTO_PRODUZIR 'B').
    bool ProdutoPorCodigoBarras();
    // A change of line or process in the station's header.
    void DBLookupComboBox2CloseUp();
    // A line of another company than the loaded scales' reloads that company's scales and ports.
    bool trocaEmpresaBalancas(const QVariant &empresa);
    void cmbProcessoDetalheCloseUp();
    // The pieces edit: entering it without a product, leaving it (range of the order item).
    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Exit();
    QString m_linhaLembrada; // the line text at the last change of line or process
    std::shared_ptr<fl::station::FluxoIdentificacao> m_identificacao;
    std::shared_ptr<void> m_telaIdentificacao;
    int m_linhaLoteAbate = -1; // the slaughter-lot row the two lot edits show (-1 a new row)

    // --- reversal, copies, the station's pallet, stops (U_ImpressaoEtiquetasEstorno.cpp) ------
    // Created with the station, passive until gerenciarParadaProducao (from the show step):
    // a station that is created but never shown records no stops.
    TF_ControleParadaProducao *F_ControleParadaProducao = nullptr;
    void criaControleParada();
    std::unique_ptr<fl::station::PalletEstacao> palletEstacao; // the order item's open pallet
    double nId_Pallet = 0;
    double nId_PalletAnterior = 0;
    // 1 shows and prepares the pallet panel for the current order item; anything else hides it.
    void habilitarPallet(int ativa);
    // Closes a pallet (layout checked first); false when it was not closed (message shown).
    bool ConcluirPallet(double idPallet);
    void ImprimeEtiquetaPallet(double id_pallet);
    // After each box label: refreshes the panel; closes a full pallet and opens the next.
    void Q_BuscaPalletAfterOpen();
    // Shows or hides a button of the top tool bar (they hide through their actions).
    void mostraBotaoBarra(QWidget *botao, bool visivel);
    void abreGrfOrdem(qint64 idTabelaPcp);
    // What the box label job reopens after each box: runs Q_BuscaPalletAfterOpen.
    ConsultaTela *consultaPallet = nullptr;
    // What the reversal and copy actions need from this screen.
    fl::station::ContextoEstacao contextoEstacao();
    void mostraPainelPallet(const fl::station::PainelPallet &p);

Q_SIGNALS:
    // Emitted by ConfirmaPesagem, once for each weighing confirmed.
    void pesagemConfirmada();
    // Emitted after every scale reading was handled (the weight shown is up to date).
    void leituraTratada();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool FormKeyPress(QWidget *target, QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criaControles();
    void criaCabecalho(QWidget *area);
    void criaProduto(QWidget *area);
    void criaTaras(QWidget *area);
    void criaPesos(QWidget *area);
    void criaLoteAbate(QWidget *area);
    void criaResumo(QWidget *area);
    void criaProdutosProcessos(QWidget *area);
    void criaRodape();
    void criaDispositivos();
    void ligaEventos();
    void ligaTeclas();
    void setCinza(QWidget *edit, bool cinza);
    // Leaving a date edit: weighing resumes; a date after today is refused and reset.
    void saiDaData(QDateEdit *edit);
    void fechaBalancas();
    void carregaBalancas(const QVariant &empresa);
    QVariant m_empresaBalancas; // company of the loaded scale list
    void despachaLeitura(const QString &pacote);
    void aplicaResultadoMarca(const fl::station::ResultadoMarca &r);
    fl::station::EntradaMarca entradaMarca();

    TF_ImpressaoEtiquetasLogin *m_login = nullptr;
    bool m_criouMensagem = false;
    bool m_mostrou = false;
    bool m_tratandoLeitura = false;
    QStringList m_pacotesEspera;
    bool m_erroPendente = false;
    double m_leituraArquivo = 0;
};

// The station while it exists; nullptr otherwise.
extern TF_ImpressaoEtiquetas *F_ImpressaoEtiquetas;
