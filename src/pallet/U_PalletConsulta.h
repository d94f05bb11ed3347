#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace fl::pallet {
class LeitorTela;
}

// "Consulta Caixa": looks up one box by its label (serial reader, keyboard reader or typed);
// with `retirar` set by the caller (the pallet screen's "Retirar") its OK takes the box off its
// pallet. Messages go to the station message window under the pallet screen's closing rule.
class TF_PalletConsulta : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PalletConsulta(QWidget *parent = nullptr);
    ~TF_PalletConsulta() override;

    QToolButton *SpeedButton4; // "<F5> &OK"
    QToolButton *SpeedButton2; // "<F4> &Cancel"
    QToolButton *SpeedButton3; // "<F8> Configurar" (serial reader)
    QLineEdit *Edit1;          // "Etiqueta"
    QToolButton *SpeedButton1; // "<F9>": search
    QGroupBox *GroupBox1;      // "Detalhes"
    fl::db::Query Q_LoteEntrada;

    bool retirar = false;
    QString DadosEntrada;
    QString numero_caixa;
    fl::pallet::LeitorTela *leitor;

    void SpeedButton1Click(); // search
    void SpeedButton4Click(); // OK
    void SpeedButton2Click(); // Cancel
    void SpeedButton3Click(); // Configurar
    // A barcode from the serial reader (or typed with a keyboard reader).
    void processaCodigo(const QString &texto);

protected:
    void showEvent(QShowEvent *event) override;
    void B_SairClick() override;
    void done(int result) override;

private:
    void FormShow();
    void abreCaixa(const QString &numero);
    void mostraCaixa();
    void fecha();
    QList<std::pair<QLabel *, QString>> m_campos;
};
