#include "warehouse/U_ConsultaEtiquetaDetalhe.h"

#include "warehouse/rules/ConsultaEtiqueta.h"

#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/report/NumberFormat.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QVBoxLayout>

TF_ConsultaEtiquetaDetalhe *F_ConsultaEtiquetaDetalhe = nullptr;

namespace {

// Weights with three decimals and thousands separators, dates without time.
class FormatoDetalhe : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || v.isNull())
            return v;
        const QString campo = fl::ui::columnFieldName(sourceModel(), index.column());
        if (campo.compare(QLatin1String("PESO"), Qt::CaseInsensitive) == 0)
            return fl::report::formatNumber(v.toDouble(), QStringLiteral("##,###,##0.000"));
        if (campo.compare(QLatin1String("DATA_ABATE"), Qt::CaseInsensitive) == 0 && v.canConvert<QDateTime>())
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        return v;
    }
};

} // namespace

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
    auto *formato = new FormatoDetalhe(this);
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
    if (!ConsultaEtiqueta::abreDetalhe(Q_LoteEntradaDetalhe, idLoteEntrada, dataAbate)) {
        fl::ui::warning(parentWidget(), textos_consulta::semDetalhes);
        return;
    }
    m_modelo->reload(Q_LoteEntradaDetalhe);
    F_ConsultaEtiquetaDetalhe = this;
    fl::ui::runModal(this);
    F_ConsultaEtiquetaDetalhe = nullptr;
}
