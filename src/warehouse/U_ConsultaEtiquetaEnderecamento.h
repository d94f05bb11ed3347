#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

namespace fl::db {
class QueryModel;
}
namespace fl::ui {
class DataGrid;
}

// "Movimentação de Endereçamento": the storage movements of a box (read-only).
class TF_ConsultaEtiquetaEnderecamento : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaEtiquetaEnderecamento(QWidget *parent = nullptr);

    fl::db::Query Q_Enderecamento;
    fl::ui::DataGrid *cxGridEnderecamento;

    // Shows the rows of Q_Enderecamento (after it was opened).
    void recarrega();

private:
    fl::db::QueryModel *m_modelo;
};
