#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

class QTabWidget;
class QToolButton;
class QWidget;

namespace fl::db {
class QueryModel;
}
namespace fl::ui {
class DataGrid;
}
namespace fl::labels::grf {
class TabelaGrf;
}

// "Selecionar Pacotes GRF": the graphics packages, with those the caller's layouts need
// (IN-clause key 99) preselected, and the layouts on the tab "Layouts Utilizados". "&Arquivos"
// lists the files of the chosen packages on the sending screen.
class TF_ImpressaoEtiquetaInternaGRF : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaInternaGRF(QWidget *parent = nullptr);

    QToolButton *btnConfirmar;
    QToolButton *btnPorta;
    QTabWidget *PageControl1;
    QWidget *tsPacotes;
    QWidget *tsLayouts;
    fl::ui::DataGrid *grdGRF;
    fl::ui::DataGrid *grdLayout;
    QToolButton *b_SelecionarTodos;
    QToolButton *b_DesmarcarTodos;
    QToolButton *b_InverterSelecao;
    fl::db::Query Q_Grf;
    fl::db::Query Q_Layout;
    fl::db::Query Q_ExpGRF;
    fl::db::Query Q_GrfItem;
    fl::labels::grf::TabelaGrf *pacotes() const { return m_pacotes; }

    void btnConfirmarClick();
    void btnPortaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void B_SairClick() override;

private:
    void abre();
    fl::labels::grf::TabelaGrf *m_pacotes;
    fl::db::QueryModel *m_layouts;
};
