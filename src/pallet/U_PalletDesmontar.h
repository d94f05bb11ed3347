#pragma once

#include "common/C_Filter5.h"
#include "platform/db/Query.h"

#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

namespace fl::pallet {
class GradeColunas;
class LeitorTela;
} // namespace fl::pallet
namespace fl::ui {
class DataGrid;
}

// "Desmontar Pallet": shows a pallet read from its label ("P" + id; serial reader, keyboard
// reader or typed) with all its boxes and, on "<F5> &Confirma", disassembles it. Addressed
// pallets are refused at reading; a pallet addressed in the meantime is confirmed by a question.
class TF_PalletDesmontar : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_PalletDesmontar(QWidget *parent = nullptr);
    ~TF_PalletDesmontar() override;

    QToolButton *B_CodBarManual; // "CodBar &Manual"
    QWidget *pnlCodBar;
    QLineEdit *EdtCodBar;
    fl::ui::DataGrid *cxGrid1; // "Etiquetas"
    fl::db::Query Q_Pallet;
    fl::db::Query Q_Pallet_Item;

    QString DadosEntrada;
    QString numero_pallet;
    fl::pallet::LeitorTela *leitor;

    // Every pallet label read, whatever its source.
    void processaCodigo(const QString &texto);
    void B_CodBarManualClick();
    void EdtCodBarExit();

protected:
    void showEvent(QShowEvent *event) override;
    void SpeedButton2Click() override; // Confirma
    void SpeedButton1Click() override; // Cancela
    void done(int result) override;

private:
    void FormShow();
    void carregaPallet();
    void mostraPallet();
    fl::pallet::GradeColunas *m_grade;
    QList<QLabel *> m_campos;
};
