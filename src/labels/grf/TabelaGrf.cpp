/*
 * Copies a query's result into memory and serves it to a grid, so check marks and status texts can
 * change without touching the database. A reload replaces fields and rows together and finds the
 * check box column again; the other methods depend on that position and on field names being in
 * upper case. Changes made in code and clicks in the grid both end in setValue, which stores the
 * value and tells the views.
 */
#include "labels/grf/TabelaGrf.h"

#include "platform/db/Query.h"

namespace fl::labels::grf {

namespace {
const QString kSelecionado = QStringLiteral("SELECIONADO");
}

TabelaGrf::TabelaGrf(QObject *parent) : QAbstractTableModel(parent) {}

void TabelaGrf::reload(fl::db::Query &query)
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    // A query that is not open leaves an empty table instead of the previous rows.
    if (query.active()) {
        m_fields = query.fieldNames();
        // Lookups convert the requested name to upper case too, so field names match whatever case
        // the query gives.
        for (QString &f : m_fields)
            f = f.toUpper();
        m_rows = query.allRows();
    }
    // It is -1 when the query has no such column; no valid index has that column, so nothing can
    // then be checked.
    m_check = m_fields.indexOf(kSelecionado);
    endResetModel();
}

void TabelaGrf::setColumnTitle(const QString &field, const QString &title)
{
    // Titles are kept apart from the fields, so they can be set before the first load and survive
    // each reload.
    m_titles.insert(field.toUpper(), title);
}

int TabelaGrf::fieldIndex(const QString &field) const
{
    return m_fields.indexOf(field.toUpper());
}

QVariant TabelaGrf::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(c)];
}

void TabelaGrf::setValue(int row, const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= rowCount() || c < 0)
        return;
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(c)] = v;
    // Without this signal the grid would keep painting the old value.
    emit dataChanged(index(row, c), index(row, c));
}

bool TabelaGrf::selecionado(int row) const
{
    const QVariant v = value(row, kSelecionado);
    return !v.isNull() && v.toDouble() == 1;
}

void TabelaGrf::setSelecionadoValor(int row, int valor)
{
    setValue(row, kSelecionado, valor);
}

void TabelaGrf::setSelecionado(int row, bool checked)
{
    setSelecionadoValor(row, checked ? 1 : 0);
}

void TabelaGrf::marcaTodos()
{
    for (int r = 0; r < rowCount(); ++r)
        setSelecionadoValor(r, 1);
}

void TabelaGrf::desmarcaTodos()
{
    for (int r = 0; r < rowCount(); ++r)
        setSelecionadoValor(r, 0);
}

void TabelaGrf::inverteSelecao()
{
    for (int r = 0; r < rowCount(); ++r) {
        // 0 becomes 1, while 1, 2 and Null become 0.
        const QVariant v = value(r, kSelecionado);
        setSelecionadoValor(r, !v.isNull() && v.toDouble() == 0 ? 1 : 0);
    }
}

QList<int> TabelaGrf::linhasSelecionadas() const
{
    QList<int> linhas;
    for (int r = 0; r < rowCount(); ++r)
        if (selecionado(r))
            linhas << r;
    return linhas;
}

int TabelaGrf::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TabelaGrf::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant TabelaGrf::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant &v = m_rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    // Only the check state is given for this column; a display value would draw the number beside
    // the box.
    if (index.column() == m_check) {
        if (role == Qt::CheckStateRole)
            return selecionado(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Whole numbers held as doubles are shown without decimals: 12.0 gives 12, while 12.5
        // differs from its rounded value and stays as it is.
        if (v.typeId() == QMetaType::Double && v.toDouble() == static_cast<double>(v.toLongLong()))
            return v.toLongLong();
        // Padded texts (the blank status of a file not yet sent) are shown without their padding.
        if (v.typeId() == QMetaType::QString)
            return v.toString().trimmed();
        return v;
    }
    return {};
}

bool TabelaGrf::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Edits from the grid are accepted for the check box alone; code changes other columns through
    // setValue.
    if (!index.isValid() || index.column() != m_check || role != Qt::CheckStateRole)
        return false;
    setSelecionado(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TabelaGrf::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_check)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TabelaGrf::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString &campo = m_fields.at(section);
    // Gives the field name itself, so a column can be identified whatever its title says.
    if (role == Qt::UserRole)
        return campo;
    if (role == Qt::DisplayRole) {
        if (section == m_check)
            return QString();
        // A column without a title of its own shows its field name.
        return m_titles.value(campo, campo);
    }
    return {};
}

} // namespace fl::labels::grf
