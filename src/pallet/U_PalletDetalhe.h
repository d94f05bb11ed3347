#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

#include <QImage>

class QLabel;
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

// "Detalhes do Pallet": every box of the pallet selected on the pallet screen with quantities,
// tares and weights, and its printed detail report (product pallet or mixed pallet).
class TF_PalletDetalhe : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PalletDetalhe(QWidget *parent = nullptr);

    QToolButton *b_Imprimir; // "&Imprimir"
    QLabel *ID_PALLET;
    QLabel *QUANTIDADE_CAIXAS;
    QLabel *PRODUTO;
    QLabel *CLIENTE;
    fl::ui::DataGrid *cxGrid1;
    fl::db::Query Q_LoteEntrada;

    void b_ImprimirClick();
    // The report b_Imprimir previews: the product pallet report when the current box row is of
    // a product pallet, the mixed pallet report otherwise (also without boxes).
    fl::report::Report relatorio();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    fl::pallet::GradeColunas *m_grade;
    QImage m_logotipo;
    bool m_logotipoCarregado = false; // loaded once for as long as the screen lives
};
