/*
 * Presents a flat table model as a two-level tree, with one group row per distinct value of a
 * chosen column and the matching rows beneath it, or passes the rows through when no valid group
 * column is set. rebuild() computes the groups as lists of flat row numbers, and index(), parent()
 * and flatRow() translate between tree positions and those lists. The lists are valid only for the
 * flat model's current state, so changes to its rows, columns, order or data trigger a full
 * rebuild inside a model reset.
 */
#include "platform/ui/GroupModel.h"

#include "platform/ui/report/NumberFormat.h"

#include <QBrush>
#include <QFont>
#include <algorithm>

namespace fl::ui {

namespace {
// The internal id tells the levels apart: 0 marks a top-level row, and a detail row carries its
// group number plus 1. The third row of group 0 thus has row 2 and id 1.
constexpr quintptr kTopLevel = 0;

bool lessThan(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return b.isNull(); // empty values last
    const QPartialOrdering o = QVariant::compare(a, b);
    // Values of types that cannot be compared with each other are ordered by their text.
    if (o == QPartialOrdering::Unordered)
        return a.toString() < b.toString();
    return o == QPartialOrdering::Less;
}
} // namespace

GroupModel::GroupModel(QObject *parent) : QAbstractItemModel(parent) {}

void GroupModel::setFlatModel(QAbstractItemModel *flat, std::function<int(int)> mapToSource)
{
    beginResetModel();
    // Drops the connections from the old model to this one, the lambdas included, since they were
    // made with this object as context.
    if (m_flat)
        m_flat->disconnect(this);
    m_flat = flat;
    m_mapToSource = std::move(mapToSource);
    if (m_flat) {
        auto reset = [this] {
            beginResetModel();
            rebuild();
            endResetModel();
        };
        connect(m_flat, &QAbstractItemModel::modelReset, this, reset);
        connect(m_flat, &QAbstractItemModel::layoutChanged, this, reset);
        connect(m_flat, &QAbstractItemModel::rowsInserted, this, reset);
        connect(m_flat, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(m_flat, &QAbstractItemModel::columnsInserted, this, reset);
        connect(m_flat, &QAbstractItemModel::columnsRemoved, this, reset);
        // An edited value can move a row into another group, so even a data change rebuilds
        // everything. Model indexes obtained before it must not be used afterwards.
        connect(m_flat, &QAbstractItemModel::dataChanged, this, reset);
        connect(m_flat, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    rebuild();
    endResetModel();
}

void GroupModel::setGroupColumn(int column, Qt::SortOrder order, const QString &title)
{
    beginResetModel();
    m_groupColumn = column;
    m_order = order;
    m_groupTitle = title;
    rebuild();
    endResetModel();
}

void GroupModel::setRowColour(std::function<QColor(int)> colour)
{
    m_rowColour = std::move(colour);
    // Without rows there is no valid index to name in the signal.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void GroupModel::setColumnBackground(int column, const QColor &colour)
{
    m_columnColours.insert(column, colour);
}

void GroupModel::rebuild()
{
    m_groups.clear();
    if (!grouped())
        return;
    QHash<QString, int> byKey;
    const int rows = m_flat->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QVariant v = m_flat->index(r, m_groupColumn).data(Qt::EditRole);
        // The type is part of the key, so the number 1 ("2:1") and the text "1" ("10:1") form
        // separate groups. Other keys start with a digit, so none can equal the one for null.
        const QString key = v.isNull() ? QStringLiteral("\x01null")
                                       : QString(QString::number(v.typeId()) + QLatin1Char(':') + v.toString());
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            it = byKey.insert(key, static_cast<int>(m_groups.size()));
            m_groups.push_back(Group{v, {}});
        }
        // Rows are added in flat order, so each group keeps the sorting of the flat model. Column
        // values B, A, B first give B {0, 2} and A {1}; ascending order then puts A {1} in front.
        m_groups[*it].rows.push_back(r);
    }
    // The sort is stable, so groups that compare as equal stay in order of first appearance.
    // Descending order swaps the arguments, which puts the null group first.
    std::stable_sort(m_groups.begin(), m_groups.end(), [this](const Group &a, const Group &b) {
        return m_order == Qt::AscendingOrder ? lessThan(a.value, b.value) : lessThan(b.value, a.value);
    });
}

bool GroupModel::grouped() const
{
    // Checked against the present column count on each call, so a group column that no longer
    // exists turns grouping off instead of reading outside the table.
    return m_flat && m_groupColumn >= 0 && m_groupColumn < m_flat->columnCount();
}

int GroupModel::groupCount() const
{
    return static_cast<int>(m_groups.size());
}

QString GroupModel::groupCaption(int group) const
{
    if (group < 0 || group >= groupCount())
        return {};
    const Group &g = m_groups[group];
    QString value;
    // The value is formatted from the group's first row; rebuild() creates a group only together
    // with a row, and all its rows share the value.
    if (m_flat && !g.rows.empty())
        value = fl::report::formatValue(m_flat->index(g.rows.front(), m_groupColumn).data(Qt::EditRole));
    return m_groupTitle + QStringLiteral(": ") + value;
}

QModelIndex GroupModel::groupIndex(int group) const
{
    if (group < 0 || group >= groupCount())
        return {};
    return createIndex(group, 0, kTopLevel);
}

// Gives -1 for group rows, which data() and GridView use to recognise them. With groups A {1} and
// B {0, 2}, an index with row 1 and id 2 means group 1, second entry, hence flat row 2.
int GroupModel::flatRow(const QModelIndex &idx) const
{
    if (!idx.isValid() || !m_flat)
        return -1;
    if (!grouped())
        return idx.internalId() == kTopLevel ? idx.row() : -1;
    if (idx.internalId() == kTopLevel)
        return -1;
    const Group &g = m_groups[idx.internalId() - 1];
    return g.rows[idx.row()];
}

// The reverse of flatRow(). It searches the groups one by one, so its cost grows with the number
// of rows.
QModelIndex GroupModel::indexForFlatRow(int row, int column) const
{
    if (!m_flat || row < 0 || row >= m_flat->rowCount())
        return {};
    if (!grouped())
        return createIndex(row, column, kTopLevel);
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const auto &rows = m_groups[g].rows;
        auto it = std::find(rows.begin(), rows.end(), row);
        if (it != rows.end())
            return createIndex(static_cast<int>(it - rows.begin()), column, g + 1);
    }
    return {};
}

QModelIndex GroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid()) {
        if (row >= rowCount())
            return {};
        return createIndex(row, column, kTopLevel);
    }
    // Only group rows have children, so a detail row as parent yields an invalid index. This keeps
    // the tree at two levels.
    if (!grouped() || parent.internalId() != kTopLevel || parent.row() >= groupCount())
        return {};
    const Group &g = m_groups[parent.row()];
    if (row >= static_cast<int>(g.rows.size()))
        return {};
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex GroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // The parent is always given in column 0, matching rowCount(), which reports children for that
    // column only.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int GroupModel::rowCount(const QModelIndex &parent) const
{
    if (!m_flat)
        return 0;
    if (!parent.isValid())
        return grouped() ? groupCount() : m_flat->rowCount();
    if (parent.column() != 0 || !grouped() || parent.internalId() != kTopLevel)
        return 0;
    return static_cast<int>(m_groups[parent.row()].rows.size());
}

int GroupModel::columnCount(const QModelIndex &) const
{
    return m_flat ? m_flat->columnCount() : 0;
}

QVariant GroupModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || !m_flat)
        return {};
    const int row = flatRow(idx);
    if (row < 0) {
        // A group row: its caption in the first column, bold.
        if (idx.column() == 0 && role == Qt::DisplayRole)
            return QString(groupCaption(idx.row()) + QStringLiteral(" (")
                           + QString::number(m_groups[idx.row()].rows.size()) + QLatin1Char(')'));
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    // The row colour wins over the column colour, and the flat model's own background comes last.
    // An invalid colour from the callback falls through to the next one.
    if (role == Qt::BackgroundRole) {
        if (m_rowColour) {
            const QColor c = m_rowColour(m_mapToSource ? m_mapToSource(row) : row);
            if (c.isValid())
                return QBrush(c);
        }
        auto it = m_columnColours.constFind(idx.column());
        if (it != m_columnColours.constEnd())
            return QBrush(*it);
    }
    return m_flat->index(row, idx.column()).data(role);
}

void GroupModel::setColumnTitle(int column, const QString &title)
{
    m_titles.insert(column, title);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_flat)
        return {};
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && m_titles.contains(section))
            return m_titles.value(section);
        // Field names must survive a changed title. If the flat model has no UserRole, its own
        // display text is returned, not the title set through setColumnTitle(), so
        // columnFieldName() still finds the original name.
        if (role == Qt::UserRole) {
            const QVariant user = m_flat->headerData(section, orientation, Qt::UserRole);
            return user.isValid() ? user : m_flat->headerData(section, orientation, Qt::DisplayRole);
        }
    }
    return m_flat->headerData(section, orientation, role);
}

Qt::ItemFlags GroupModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    // The flat model's flags are not consulted, so cells are not editable here even if they are in
    // that model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace fl::ui
