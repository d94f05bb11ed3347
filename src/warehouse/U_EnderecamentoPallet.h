/*
 * Ties the pallet addressing window to its rules: reads and clicks come in here,
 * EnderecamentoPallet decides on them, and the outcome returns through the private
 * TelaEnderecamento overrides. Window and rules work on one EstadoEnderecamento, which holds the
 * operation, the chosen chamber and address and the current batch of pallets. Texts for the user
 * and the signal that the pallet list was reopened travel by those callbacks, so the rules need no
 * widget.
 */
#pragma once

#include "common/C_Form5.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "warehouse/rules/EnderecamentoPallet.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class MensagemWarehouse;

namespace fl::db {
class QueryModel;
}
namespace fl::devices {
class PacketSplitter;
class SerialPort;
} // namespace fl::devices
namespace fl::ui {
class DataGrid;
}

// "Endereçamento Pallets": pallets read with a barcode reader go into a storage address of a
// cold chamber ("Entrada") or leave their address ("Saída"). Each accepted pallet read confirms
// the whole batch in one transaction.
class TF_EnderecamentoPallet : public TF_Single_Form5, private TelaEnderecamento {
    Q_OBJECT
public:
    explicit TF_EnderecamentoPallet(QWidget *parent = nullptr);
    ~TF_EnderecamentoPallet() override;

    QGroupBox *rgOperacao;
    QRadioButton *rbEntrada;
    QRadioButton *rbSaida;
    QWidget *pnlCamara;
    QLineEdit *nEdtCamara;
    QToolButton *b_Camara;
    QLabel *lblCamara;
    QWidget *pnlEndereco;
    QLineEdit *nEdtEndereco;
    QToolButton *b_endereco;
    QLabel *lblEndereco;
    QWidget *pnlCodBar;
    QLineEdit *EdtCodBar;
    QToolButton *B_CodBarManual;
    QToolButton *SpeedButton3;   // "<F8> Configurar"
    QToolButton *b_consulta;     // "<F2> &Consulta" (hidden)
    QToolButton *b_confirma;     // hidden: the confirmation
    QToolButton *cxB_Confirma;   // hidden: the confirmation
    fl::ui::DataGrid *cxGrid1;
    fl::devices::SerialPort *ComPort1;
    fl::devices::PacketSplitter *ComDataPacket1;
    MensagemWarehouse *mensagens;

    bool montando_pallet = false;
    double v_old_camara() const { return m_estado.v_old_camara; }
    double v_old_endereco() const { return m_estado.v_old_endereco; }
    double v_new_endereco() const { return m_estado.v_new_endereco; }
    TParametrizacaoPeriferico parametroPeriferico;
    QString sqlEnderecamentoPallet;

    // Gives write access to the shared state. Changing the batch through it does not reopen the
    // pallet list; LimpaListaPallets and AtualizaListaPallets do that.
    EstadoEnderecamento &estado() { return m_estado; }
    // A confirmation that fails in the database leaves the rules as a std::runtime_error whose
    // text is ready to be shown, so callers must expect it from any pallet read.
    EnderecamentoPallet &regras() { return m_regras; }

    // A reader packet, a barcode typed or given by hand.
    void ComDataPacket1Packet(const QString &texto);
    void B_CodBarManualClick(bool teclas = false);
    void SpeedButton3Click();
    void b_confirmaClick();
    void b_CamaraClick();
    void b_enderecoClick();
    void b_consultaClick();
    void alternaOperacao();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool previewKey(QWidget *target, QKeyEvent *event) override;

private:
    void mensagemTitulo(const QString &texto) override;
    void mensagemCorpo(const QString &texto) override;
    void caixaErro(const QString &texto) override;
    // Runs after the list query has been reopened, also for an empty batch. During a confirmation
    // that is before the commit, so an exception thrown here rolls the batch back.
    void gradeAtualizada() override;

    void criaControles();
    void FormShow();
    void posicionaPaineis();
    void mostraEstado();
    void rgOperacaoClick();
    void nEdtCamaraExit();
    void nEdtEnderecoExit();
    void EdtCodBarExit();
    void leitura(const QString &texto, bool doCampo);
    void SuspendeLeituraPorta();
    void ReiniciaLeituraPorta();
    void fechaPorta();

    // Must stay declared before m_regras: members are built in declaration order, and the rules
    // take this state by reference.
    EstadoEnderecamento m_estado;
    EnderecamentoPallet m_regras;
    fl::db::QueryModel *m_modelo;
    bool m_lendo = false;
    bool m_mudandoOperacao = false;
};
