/*
 * Serves a copied snapshot of a query's rows to Qt views and finds columns by name or number.
 * reload() fills the names, date flags and rows, which share one column index, and clear() empties
 * them together. Reads by cell, name or model index all end in value(row, column), which checks
 * bounds and converts dates. Titles lie outside the snapshot and survive both calls.
 */
#include "platform/db/QueryModel.h"

#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

namespace fl::db {

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::reload(Query &query)
{
    beginResetModel();
    m_fields.clear();
    m_isDate.clear();
    m_rows.clear();
    if (query.active()) {
        m_fields = query.fieldNames();
        for (int i = 0; i < m_fields.size(); ++i)
            m_isDate.push_back(query.fieldIsDate(i));
        m_rows = query.allRows();
    }
    endResetModel();
}

void QueryModel::clear()
{
    beginResetModel();
    m_fields.clear();
    m_isDate.clear();
    m_rows.clear();
    endResetModel();
}

void QueryModel::insertRowValues(int row, const QVariantHash &values)
{
    if (m_fields.isEmpty())
        return;
    // With 3 rows, a request for row 10 lands at 3, the append position, and -1 becomes 0.
    row = qBound(0, row, static_cast<int>(m_rows.size()));
    std::vector<QVariant> linha(static_cast<size_t>(m_fields.size()));
    // A name that matches no column is dropped silently.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int c = fieldIndex(it.key());
        if (c >= 0)
            linha[static_cast<size_t>(c)] = it.value();
    }
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, std::move(linha));
    endInsertRows();
}

void QueryModel::setColumnTitle(const QString &fieldName, const QString &title)
{
    // Stored even when no such column is loaded, so titles can be set before the first reload().
    m_titles.insert(fieldName.toUpper(), title);
    const int c = fieldIndex(fieldName);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

int QueryModel::fieldIndex(const QString &fieldName) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryModel::value(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= m_fields.size())
        return {};
    const QVariant &v = m_rows[row][column];
    if (!v.isNull() && m_isDate[column])
        return fromOracleDate(v.toDouble());
    return v;
}

QVariant QueryModel::value(int row, const QString &fieldName) const
{
    // An unknown name arrives as -1, which the bounds check answers with an invalid QVariant.
    return value(row, fieldIndex(fieldName));
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_fields.size())
        return {};
    if (role == Qt::UserRole)
        return m_fields[section]; // the field name, whatever the title
    return m_titles.value(m_fields[section].toUpper(), m_fields[section]);
}

} // namespace fl::db
