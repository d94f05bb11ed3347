/*
 * Sits between a model and its grid and turns raw values into display text. Other roles and null
 * values pass through unchanged.
 */
#include "warehouse/FormatoGrade.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/report/NumberFormat.h"

#include <QDateTime>

FormatoGrade::FormatoGrade(QObject *parent, QStringList camposPeso) : QIdentityProxyModel(parent), m_camposPeso(std::move(camposPeso))
{
}

QVariant FormatoGrade::data(const QModelIndex &index, int role) const
{
    const QVariant v = QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole || v.isNull())
        return v;
    const QString campo = fl::ui::columnFieldName(sourceModel(), index.column());
    // The weight test comes before the type test and matches the field name regardless of case.
    if (m_camposPeso.contains(campo, Qt::CaseInsensitive))
        return fl::report::formatNumber(v.toDouble(), QStringLiteral("##,###,##0.000"));
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        // A time of exactly midnight is read as a date without time.
        return d.toString(d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return v;
}
