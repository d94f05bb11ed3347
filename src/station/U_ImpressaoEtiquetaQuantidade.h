#pragma once

// The multiple-label dialog of the production output station: how many labels of the weighed
// box to print, the label job's progress, and its cancel.
//
// The station hands it two routines: starting the labels (its ImprimeEtiqueta, which keeps the
// job in its v_gera_etiqueta and reports through Gauge1 and BarEtiquetas) and reading that job.
// Waiting for the job on close keeps the event loop running, so the job's own calls to this
// window (progress, status, messages) are served meanwhile.

#include "common/C_Filter5.h"
#include "labels/jobs/JobRegistry.h"

#include <QVariant>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QToolButton;

class TF_ImpressaoEtiquetaQuantidade : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaQuantidade(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetaQuantidade() override;

    QToolButton *B_Sair;
    QWidget *Panel1;
    QProgressBar *Gauge1;
    QLabel *Label1;        // "Quantidade"
    QLineEdit *nedQtdEtq;
    QLabel *Label2;        // status
    QStatusBar *BarEtiquetas;
    QAction *Imprimir1;    // hidden pop-up items: Enter, Esc
    QAction *Cancela1;

    int qtde_etiquetas = 0;

    // The station's side.
    QVariant codigoEmpresa;                                  // codigo_empresa of the station's parameters
    std::function<void(int qtdEtq)> ImprimeEtiqueta;          // starts the labels
    std::function<fl::labels::LabelJobHandle()> v_gera_etiqueta; // the station's running job
    std::function<void()> esqueceJob;                        // v_gera_etiqueta emptied
    std::function<void(bool)> multiplas_etiquetas;           // the station's flag

    // QUANTIDADE_MAX_ETIQ_MULTIPLA read on show (0 = no maximum).
    int maximo() const { return m_maximo; }

    void SpeedButton2Click() override; // "&Imprimir"
    void SpeedButton1Click() override; // "&Cancela"
    void B_SairClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    // False (message shown) when the quantity exceeds the maximum.
    bool quantidadeValida();
    int quantidade() const;
    fl::labels::LabelJobHandle job() const;

    int m_maximo = 0;
};
