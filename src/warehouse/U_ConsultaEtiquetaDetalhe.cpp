/*
 * Builds a dialog whose grid lists the traceability rows of one box, and runs it modally on
 * request. The constructor links m_modelo to the grid through FormatoGrade once; exibirDetalhes
 * then has the rules open Q_LoteEntradaDetalhe, reloads m_modelo from it and shows the form. Since
 * the links stay in place, a further call with another box has only to reload the model.
 */
#include "warehouse/U_ConsultaEtiquetaDetalhe.h"

#include "warehouse/FormatoGrade.h"
#include "warehouse/rules/ConsultaEtiqueta.h"

#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QHeaderView>
#include <QVBoxLayout>

TF_ConsultaEtiquetaDetalhe *F_ConsultaEtiquetaDetalhe = nullptr;


TF_ConsultaEtiquetaDetalhe::TF_ConsultaEtiquetaDetalhe(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ConsultaEtiquetaDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Rastreabilidade"));
    resize(720, 400);
    auto *layout = new QVBoxLayout(ClientArea);
    m_modelo = new fl::db::QueryModel(this);
    m_modelo->setColumnTitle(QStringLiteral("DATA_ABATE"), QStringLiteral("Data Abate"));
    m_modelo->setColumnTitle(QStringLiteral("LOTE_RECEPCAO"), QStringLiteral("Lote/Recepção"));
    m_modelo->setColumnTitle(QStringLiteral("PROCEDENCIA"), QStringLiteral("Procedência"));
    m_modelo->setColumnTitle(QStringLiteral("PESO"), QStringLiteral("Peso"));
    auto *formato = new FormatoGrade(this, {QStringLiteral("PESO")});
    formato->setSourceModel(m_modelo);
    cxGridDetalhe = new fl::ui::DataGrid(ClientArea);
    cxGridDetalhe->setObjectName(QStringLiteral("cxGridDetalhe"));
    cxGridDetalhe->setModel(formato);
    cxGridDetalhe->verticalHeader()->hide();
    cxGridDetalhe->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGridDetalhe);
}

void TF_ConsultaEtiquetaDetalhe::exibirDetalhes(double idLoteEntrada, const QDateTime &dataAbate)
{
    // The warning takes parentWidget() as its owner because this dialog is not on the screen at
    // this point.
    if (!ConsultaEtiqueta::abreDetalhe(Q_LoteEntradaDetalhe, idLoteEntrada, dataAbate)) {
        fl::ui::warning(parentWidget(), textos_consulta::semDetalhes);
        return;
    }
    m_modelo->reload(Q_LoteEntradaDetalhe);
    // The global pointer is set just for the time runModal runs and is null before and after, so
    // code that uses it must test it first.
    F_ConsultaEtiquetaDetalhe = this;
    fl::ui::runModal(this);
    F_ConsultaEtiquetaDetalhe = nullptr;
}
