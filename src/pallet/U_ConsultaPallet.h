#pragma once

// "Consulta Pallet" (TF_ConsultaPallet): the warehouse addresses holding allocated product
// pallets, filtered by pallet and by product. Opened by the pallet addressing screen: create it
// with its parent, show it modally (fl::ui::runModal), release it. Read-only.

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

class TF_ConsultaPallet : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaPallet(QWidget *parent = nullptr);

    QLineEdit *NumEdit1;  // "Pallet"
    QToolButton *b_pallet;
    QLineEdit *NumEdit2;  // "Produto"
    QToolButton *b_produto;
    QLabel *Label3;       // the product's description
    fl::ui::DataGrid *cxGrid1;
    fl::db::Query Q_Pallet; // ENDERECO by :PALLET and :PRODUTO (0 = no filter)

    // Reopens Q_Pallet with the two fields (an empty field counts as 0).
    void reabre();
    void NumEdit1Exit();
    void NumEdit2Exit();
    void b_palletClick();
    void b_produtoClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    fl::pallet::GradeColunas *m_grade;
};
