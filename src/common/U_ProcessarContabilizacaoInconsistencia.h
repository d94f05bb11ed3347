#pragma once

#include "common/C_Form5.h"

#include "platform/ui/report/Report.h"

#include <memory>

class QToolButton;

namespace fl::db {
class Query;
class QueryModel;
}
namespace fl::ui {
class GridView;
}

// The list of accounting inconsistencies recorded by the online accounting, with its report
// printed straight to the printer. Created and released by the error window.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    std::unique_ptr<fl::db::Query> Q_Inconsistencia;
    fl::db::QueryModel *modelo;
    fl::ui::GridView *cxGrid1;
    QToolButton *B_Imprime;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Reopens the list (done at creation too).
    void Q_InconsistenciaReabre();
    int quantidade() const;

    // The report of the rows listed, with the header fields filled.
    fl::report::Report relatorio() const;

    // Prints straight to the printer; the path of the PDF when printing goes to a folder.
    QString B_ImprimeClick();
};
