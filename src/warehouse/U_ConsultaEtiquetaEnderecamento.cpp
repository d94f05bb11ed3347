/*
 * Shows the rows of a query that its caller opens, in a grid that cannot be edited. The
 * constructor ties m_modelo to the grid through FormatoGrade but loads nothing; recarrega brings
 * the rows in.
 */
#include "warehouse/U_ConsultaEtiquetaEnderecamento.h"

#include "warehouse/FormatoGrade.h"

#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

TF_ConsultaEtiquetaEnderecamento::TF_ConsultaEtiquetaEnderecamento(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ConsultaEtiquetaEnderecamento"));
    setWindowTitle(QStringLiteral("Movimentação de Endereçamento"));
    resize(760, 380);
    auto *layout = new QVBoxLayout(ClientArea);
    m_modelo = new fl::db::QueryModel(this);
    m_modelo->setColumnTitle(QStringLiteral("DATA_ENTRADA"), QStringLiteral("Data Entrada"));
    m_modelo->setColumnTitle(QStringLiteral("DATA_SAIDA"), QStringLiteral("Data Saída"));
    m_modelo->setColumnTitle(QStringLiteral("DESCRICAO_CAMARA"), QStringLiteral("Câmara"));
    m_modelo->setColumnTitle(QStringLiteral("DESCRICAO_ENDERECO"), QStringLiteral("Endereço"));
    m_modelo->setColumnTitle(QStringLiteral("USUARIO"), QStringLiteral("Usuário"));
    cxGridEnderecamento = new fl::ui::DataGrid(ClientArea);
    cxGridEnderecamento->setObjectName(QStringLiteral("cxGridEnderecamento"));
    auto *formato = new FormatoGrade(this);
    formato->setSourceModel(m_modelo);
    cxGridEnderecamento->setModel(formato);
    // With no edit trigger set, neither a key nor a double click opens an editor in a cell.
    cxGridEnderecamento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridEnderecamento->verticalHeader()->hide();
    cxGridEnderecamento->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGridEnderecamento);
}

// Nothing here follows the query by itself, so this has to be called again after each reopening of
// Q_Enderecamento; until then the grid goes on showing the earlier rows.
void TF_ConsultaEtiquetaEnderecamento::recarrega()
{
    m_modelo->reload(Q_Enderecamento);
}
