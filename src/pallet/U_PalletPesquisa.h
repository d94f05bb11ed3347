#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

class QToolButton;

namespace fl::pallet {
class GradeColunas;
}
namespace fl::ui {
class GridView;
}

// "Pesquisa de Pallets": the pallets a pallet screen may list, grouped by opening date (newest
// first, the newest day expanded). The caller reads `Pesquisou` (the operator confirmed) and
// `id_pallet` (the pallet of the current row when the screen closed, 0 when none), also as
// properties of the same names.
class TF_PalletPesquisa : public TF_Single_Form5 {
    Q_OBJECT
    Q_PROPERTY(bool Pesquisou MEMBER Pesquisou)
    Q_PROPERTY(double id_pallet MEMBER id_pallet)
public:
    explicit TF_PalletPesquisa(QWidget *parent = nullptr);

    QToolButton *B_Confirma; // "&Confirmar"
    fl::ui::GridView *DTVpallet;
    fl::db::Query Q_Pallet;
    bool Pesquisou = false;
    double id_pallet = 0;

    void B_ConfirmaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    fl::pallet::GradeColunas *m_grade;
};
