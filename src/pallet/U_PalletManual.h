#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace fl::pallet {
class GradeColunas;
}
namespace fl::report {
struct Report;
}
namespace fl::ui {
class DataGrid;
}

// "Alocar Pallet Manualmente": the operator picks an open pallet by number, then adds boxes to
// it (F1) or takes boxes off pallets (F2) one at a time through TF_PalletManualDetalhe, and
// prints the pallet's report.
class TF_PalletManual : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PalletManual(QWidget *parent = nullptr);

    QLineEdit *NumEdit1; // the pallet number
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton10; // "<F1>" Inclui Item
    QToolButton *SpeedButton12; // "<F2>" Exclui Item
    QToolButton *SpeedButton2;  // "&Imprimir"
    fl::ui::DataGrid *cxGrid1;
    QMenu *PopupMenu2;
    QAction *Adiciona1;
    QAction *Exclui1;
    QAction *Modifica1;
    fl::db::Query Q_Pallet;
    fl::db::Query Q_LoteEntrada;

    // Reopens the pallet of NumEdit1 and its boxes; F2 follows the boxes.
    void AtualizaGrid();
    void NumEdit1Exit();
    void SpeedButton1Click();
    void SpeedButton10Click(); // F1: add
    void SpeedButton12Click(); // F2: remove
    void SpeedButton2Click();  // print
    // The report "Pallet Manual" of the pallet shown.
    fl::report::Report relatorio();

protected:
    bool FormKeyPress(QWidget *target, QKeyEvent *event) override;
    bool previewKey(QWidget *target, QKeyEvent *event) override;

private:
    void abreDetalhe(int tipoProcesso);
    void mostra();
    fl::pallet::GradeColunas *m_grade;
    QList<QLabel *> m_campos;
};
