#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace fl::pallet {
class GradeColunas;
}
namespace fl::ui {
class DataGrid;
}

// "Pallet - Etiquetas Alocadas": every box of the pallet selected on the pallet screen,
// filtered by product, with the total and average weight.
class TF_PalletItem : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PalletItem(QWidget *parent = nullptr);

    QLineEdit *NumEdit1; // the product filter
    QToolButton *SpeedButton1;
    QLabel *Label2;      // the product's description, "<Todos>" without filter
    fl::ui::DataGrid *cxGrid1;
    QLabel *QUANTIDADE_TOTAL;
    QLabel *PESO_TOTAL;
    QLabel *PESO_MEDIO;
    fl::db::Query Q_Pallet_Item;

    void NumEdit1Exit();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool previewKey(QWidget *target, QKeyEvent *event) override;

private:
    void reabre();
    void mostraTotais();
    fl::pallet::GradeColunas *m_grade;
    double m_idPallet = 0;
};
