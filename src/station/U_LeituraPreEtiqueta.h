#pragma once

// The pre-label dialog of automated lines: reads the pre-label printed when the box was packed
// (product, pre-label number, pieces) and refuses unknown, sampled-but-unrecorded, other-order
// and already-used pre-labels. Every check runs before the station is told anything: the station
// switches product (aoAceitar) only for a pre-label that passed them all.

#include "station/rules/LeituraEtiquetas.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_LeituraPreEtiqueta : public QDialog {
    Q_OBJECT
public:
    explicit TF_LeituraPreEtiqueta(QWidget *parent = nullptr);

    QLabel *Label1;             // "Pré-Etiqueta"
    QLineEdit *edtEtiqueta;
    QLabel *Label2;             // "Quantidade Peças"
    QLineEdit *edtQtdePecas;
    QPushButton *btnConfirmar;  // "&Confirmar"
    QPushButton *btnCancelar;   // "Cancela&r"

    QString FProduto;
    QString FNumeroCaixa;
    QString FQtdePecas;
    double vID_PreEtiqueta = 0;
    QString vEsteiraAutomatizada;
    double vIDLoteEntrada = 0;
    QString Origem;
    QString v_especieMovimento;

    // The line's settings (Q_LinhaProducao) and the company's sampling control.
    fl::station::LinhaPreEtiqueta linha;
    int utilizaColetaAmostraLote = 0;
    // The station's side: the order it would have current for a product; what to do with an
    // accepted pre-label (vUtilizaPrePesagem, product and its entry); a cancel
    // (vAumomatizarLeituraPreEtiquetaSaidaProducao := false, vContinuar := true).
    std::function<double(const QString &codigoProduto)> ordemDoProduto;
    std::function<void(const fl::station::ResultadoPreEtiqueta &)> aoAceitar;
    std::function<void()> aoCancelar;

    // Loads the line's settings for `idLinhaProducao` (PRE_ETIQUETA_* and UTILIZA_PRE_ETQ_QUANTIDADE).
    void carregaLinha(double idLinhaProducao);
    // true: pieces read-only with the button-face colour; false: editable and white.
    void habilitaCamposPrePesagem(bool pHabilita);
    void limpaCampos();

    void edtEtiquetaExit();
    void edtQtdePecasExit();
    void btnConfirmarClick();
    void btnCancelarClick();

    const fl::station::ResultadoPreEtiqueta &resultado() const { return m_resultado; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void atualizaConfirmar();
    fl::station::ResultadoPreEtiqueta m_resultado;
};
