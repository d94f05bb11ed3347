#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <functional>
#include <vector>

namespace fl::ui {

// A tree over a flat (already sorted) model: with a group column, one top-level row per run of
// equal values in that column (in the order of `order`), holding that run's rows as children;
// without one, the flat rows as top-level rows. Adds background colours by row and by column.
class GroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GroupModel(QObject *parent = nullptr);

    // `mapToSource` turns a row of the flat model into the row of the data the colours use.
    void setFlatModel(QAbstractItemModel *flat, std::function<int(int)> mapToSource);
    void setGroupColumn(int column, Qt::SortOrder order, const QString &title);
    int groupColumn() const { return m_groupColumn; }
    bool grouped() const;
    void setRowColour(std::function<QColor(int sourceRow)> colour);
    void setColumnBackground(int column, const QColor &colour);
    // Replaces the display title of a column (its field name stays in the header's UserRole).
    void setColumnTitle(int column, const QString &title);

    int groupCount() const;
    QString groupCaption(int group) const;
    QModelIndex groupIndex(int group) const;
    // The flat row behind an index (-1 for a group row).
    int flatRow(const QModelIndex &index) const;
    QModelIndex indexForFlatRow(int flatRow, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();

    struct Group {
        QVariant value;
        std::vector<int> rows; // flat rows
    };

    QAbstractItemModel *m_flat = nullptr;
    std::function<int(int)> m_mapToSource;
    std::function<QColor(int)> m_rowColour;
    QHash<int, QColor> m_columnColours;
    QHash<int, QString> m_titles;
    int m_groupColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    QString m_groupTitle;
    std::vector<Group> m_groups;
};

} // namespace fl::ui
