#pragma once

#include "common/C_Filter5.h"
#include "station/rules/LoteProducao.h"

class QCheckBox;

// The station's lot dialog: the operator types (or looks up) the number of a production lot of
// the station's origin and operation that the database user may produce in. The dialog keeps
// the validated lot in `loteInformado`; the station takes it over only when `botaoSaida` is 1.
// Closing by OK or by the window's close box validates the typed lot first and stays open on an
// invalid one; cancel closes at once.
class TF_ImpressaoEtiquetasAlteraLote : public TFilter5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetasAlteraLote(const QString &origem, const QString &operacao, QWidget *parent = nullptr);

    QLabel *Label1;  // "Lote"
    QLineEdit *Edit1;
    QToolButton *SpeedButton3; // lot search
    QLabel *Label16;
    QCheckBox *CheckBox1; // "Alterar Definitivo"

    int botaoSaida = 0; // 1 OK, 2 cancel
    fl::station::LoteInformado loteInformado;
    bool loteValido = false;

    // The company the lots are of (EmpresaAtual when not set).
    qint64 empresa = 0;

    bool ValidaLoteInformado();
    void SpeedButton3Click();

    void done(int r) override;

protected:
    void SpeedButton2Click() override;
    void SpeedButton1Click() override;
    void showEvent(QShowEvent *event) override;

private:
    qint64 empresaDoLote() const;
    QString m_origem;
    QString m_operacao;
};
