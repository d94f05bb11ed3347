#pragma once

#include "common/C_Filter5.h"

#include <QVariant>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// "Montar Pallet": opens a new pallet (one product or mixed; optionally a customer, a sales
// contract, a slaughter destination and a chamber; the tares; automatic disassembly; label
// layouts other than the standard ones). OK inserts the pallet and leaves its id in id_pallet.
// A mixed pallet may need a second person's confirmation.
class TF_PalletMontar : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_PalletMontar(QWidget *parent = nullptr);

    QLineEdit *nedtIdPallet;
    QRadioButton *rbProduto;
    QLineEdit *nedtProduto;
    QToolButton *b_produto;
    QLabel *lblProduto;
    QRadioButton *rbMisto;
    QCheckBox *cbCliente;
    QLineEdit *nedtCliente;
    QToolButton *b_cliente;
    QLabel *lblCliente;
    QCheckBox *cbContratoOV;
    QLineEdit *nedContratoOV;
    QToolButton *b_contratoOV;
    QLabel *lblContratoOV;
    QCheckBox *chkDestino;
    QLineEdit *edtDestino;
    QToolButton *btnDestinoAbate;
    QLabel *lblDestinoAbate;
    QLineEdit *nedtCamara;
    QToolButton *b_Camara;
    QLabel *lblCamara;
    QCheckBox *cbDesmontaAut;
    QCheckBox *cb_Layout_Pallet;
    QLineEdit *Edit_LayOut_Pallet;
    QToolButton *b_layout_Pallet;
    QLabel *Label5;
    QCheckBox *cb_Layout_Caixa;
    QLineEdit *Edit_LayOut_Caixa;
    QToolButton *b_layout_Caixa;
    QLabel *Label1;
    QDoubleSpinBox *nedtTaraPallet;
    QDoubleSpinBox *nedtTaraRack;
    QDoubleSpinBox *nedtTaraStrech;
    QDoubleSpinBox *nedtTaraCantoneira;

    double id_pallet = 0;
    QVariant v_IdCamara;
    QVariant utilizaPermissaoMisto;
    bool validouPalletMisto = false;
    bool setouDesmontarAutomaticoDefault = false;
    QString nomeTerminal;

    // Inserts the pallet with the dialog's chamber, tares and workstation; returns its id.
    double Inserir_Pallet(double id_pallet, double vIdContrato, const QString &vTipo, const QString &vCodProduto,
                          double vCodCliente, int vDesmontaAut, double vIdDestinoAbate);

    void AtualizaTipoPallet();
    void AtualizaClienteContrato();
    void AtualizaDestinoAbate();
    bool ValidaClienteContrato();
    bool PermitePalletMisto(const QString &usuario);

protected:
    void showEvent(QShowEvent *event) override;
    void SpeedButton2Click() override;
    bool previewKey(QWidget *target, QKeyEvent *event) override;

private:
    void criaControles();
    void ligaCampos();
    void FormShow();
    void pesquisa(QLineEdit *campo);
    void nedtProdutoExit();
    void nedtClienteExit();
    void nedContratoOVExit();
    void edtDestinoExit();
    void nedtCamaraExit();
    void layoutExit(QLineEdit *campo, QLabel *rotulo);
    void cbDesmontaAutClick(bool marcado);
    void atualizaLayouts();
    void recusa(QWidget *campo, const QString &texto, bool aviso);

    QString m_compPadrao;
    bool m_atualizandoTipo = false;
};
