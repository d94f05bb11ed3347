#pragma once

#include "common/C_Form5.h"
#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "pallet/TelasPallet.h"
#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/LeituraPallet.h"

#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace fl::devices {
class PacketSplitter;
class SerialPort;
} // namespace fl::devices
namespace fl::ui {
class DataGrid;
}
namespace fl::pallet {
class PalletGridModel;
}

// "Manutenção Pallet": the screen the host opens, where pallets are built from boxes read with
// a barcode reader. Idle, reading ("L") and mounting ("M") modes; every label read ends in
// ComDataPacketLeitorPacket; messages go to the station message window. Sub-screens read its
// datasets (dados()), its current pallet and its Timer2.
class TF_Pallet : public TF_Single_Form5, public ReinicioLeituraPallet, public TelaLeitura {
    Q_OBJECT
public:
    explicit TF_Pallet(QWidget *parent = nullptr);
    ~TF_Pallet() override;

    // Mode and action buttons (F1..F10), tool buttons.
    QPushButton *B_Ler;
    QPushButton *B_Montar;
    QPushButton *B_Encerrar;
    QPushButton *B_Desmontar;
    QPushButton *B_Etiqueta;
    QPushButton *B_Enderecar;
    QPushButton *B_Consultar;
    QPushButton *B_SegundaVia;
    QPushButton *B_Alocar;
    QPushButton *B_Retirar;
    QToolButton *B_Detalhes;
    QToolButton *B_Caixas;
    QToolButton *B_Transferir;
    QToolButton *B_PesquisaPallet;
    QToolButton *B_CodBarManual;
    QToolButton *SpeedButton2; // "C&onfigurar": the reader's port settings
    QToolButton *B_CarregarGRF;
    fl::ui::DataGrid *cxGrid1;
    QWidget *pnlCodBar;
    QLineEdit *EdtCodBar;
    QLabel *lblQtdeMinima;
    QLabel *lblQtdeCaixa;
    QLabel *lblPesoTotal;
    QLabel *lblRestante;
    QWidget *pnlRodape;
    QComboBox *ComboBox1;
    QTimer *Timer2;
    fl::devices::SerialPort *ComPortLeitor;
    fl::devices::PacketSplitter *ComDataPacketLeitor;

    TParametrizacaoPeriferico parametroPeriferico;

    DadosPallet &dados() { return m_dados; }
    EstadoPallet &estado() { return m_estado; }
    QString numero_pallet() const { return m_estado.numero_pallet; }
    QString operacao() const { return m_estado.operacao; }

    // The barcode layout items of a barcode length (all columns when empty), left in
    // dados().Q_ParametoCodigoBarras.
    void LocalizaParametros(int campo_chave, const QString &coluna_relacionada);

    // Reader.
    void ConfiguraPortaLeitor();
    void SuspendeLeituraPorta() override;
    void ReiniciaLeituraPorta() override;

    // Every label read, whatever its source.
    void ComDataPacketLeitorPacket(const QString &texto);

    // Buttons (each does nothing while its button is disabled, except B_Detalhes and
    // B_Transferir).
    void B_LerClick();
    void B_MontarClick();
    void B_EncerrarClick();
    void B_EtiquetaClick();
    // Lists the layouts this screen prints (IN-clause key 99) and opens the graphics upload.
    void B_CarregarGRFClick();
    void B_CodBarManualClick();
    void B_PesquisaPalletClick();
    void SpeedButton2Click();
    void abreSubTela(fl::pallet::SubScreen tela);

    void AbreMontagemPallet();
    void AtualizaGradePallets() override;

    // Label printing (the layout checks; the job itself is the label module's).
    void ImprimeEtiquetaPalletPadrao(double idPallet);
    void ImprimeEtiquetaPalletLayout(double idPallet);
    void ImprimeEtiquetaCaixa(const QString &numeroCaixa) override;
    // Says that label printing is not part of this build (nothing was printed).
    void etiquetaIndisponivel();

    // Messages in the station message window, with the automatic OK of mensagem_automatica.
    void mensagem(const QString &texto) override;
    void mensagemNoRotulo(const QString &texto);
    void mostraMensagem(const QString &texto, bool noRotulo);
    bool pergunta(const QString &texto) override;

    // The grid's current row.
    QVariant valorGrade(const QString &campo) const override;
    void encerrarSegueLinha() override;
    bool pressionaEncerrar() override;
    void TocaSomOk() override;

    LeituraPallet &leitura() { return *m_leitura; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void criaControles();
    void criaGrade(QWidget *area);
    void ajustaColunas();
    void criaPainelCodBar(QWidget *area);
    void ligaTeclas();
    void FormShow();
    void mostraTotais();
    void EdtCodBarExit();
    void Timer2Timer();
    void iniciaTimer2();
    void fechaLeitor();
    void posicionaQ_Pallet();
    void preparaLeitor();
    void saiModoMontagem();
    void habilita(QWidget *botao, bool habilitado);
    void habilitaBotoesModo(bool habilitado, QPushButton *exceto);
    void mudaCaptionModo(QPushButton *botao, bool ativo, const QString &caption);
    bool layoutAtivo(double idLayout);
    void atualizaDisponibilidade();

    DadosPallet m_dados;
    EstadoPallet m_estado;
    std::unique_ptr<LeituraPallet> m_leitura;
    fl::pallet::PalletGridModel *m_grade;
    bool m_criouMensagem = false;
};

// The open pallet screen (its sub-screens read it); nullptr when none is open.
extern TF_Pallet *F_Pallet;
