#pragma once

#include "common/C_Form5.h"
#include "platform/db/Query.h"

#include <QDateTime>

namespace fl::db {
class QueryModel;
}
namespace fl::ui {
class DataGrid;
}

// "Detalhes Rastreabilidade": the slaughter dates, lots or receptions and origins a box comes
// from, with their weights.
class TF_ConsultaEtiquetaDetalhe : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaEtiquetaDetalhe(QWidget *parent = nullptr);

    fl::db::Query Q_LoteEntradaDetalhe;
    fl::ui::DataGrid *cxGridDetalhe;

    // Shows the dialog modally when the box has traceability rows; otherwise the warning box
    // "Etiqueta informada não possui detalhes!" and no dialog.
    void exibirDetalhes(double idLoteEntrada, const QDateTime &dataAbate);

private:
    fl::db::QueryModel *m_modelo;
};

extern TF_ConsultaEtiquetaDetalhe *F_ConsultaEtiquetaDetalhe;
