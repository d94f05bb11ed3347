#pragma once

#include <QColor>
#include <QTableView>
#include <functional>

class QLabel;
class QSortFilterProxyModel;
class QTreeView;

namespace fl::ui {

class GroupModel;

// The field name of a model column: the header's UserRole when the model gives one, else its
// display text.
QString columnFieldName(const QAbstractItemModel *model, int column);
// The column whose field name is `name` (case-insensitive); -1 when there is none.
int findColumn(const QAbstractItemModel *model, const QString &name);

// A read-only data grid over an item model with a current cell (the plain data grid of the
// screens). A click on a column title emits titleClicked; what it does is the screen's choice.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    // Selects the next visible column of the current row; from the last one wraps to the first.
    void moveToNextColumn();
    // Hides every column whose field name equals `name` (case-insensitive); re-applied after
    // each model reset.
    void hideColumnsNamed(const QString &name);
    // The current row (-1 when none) and the value of a column of it.
    int currentRow() const;
    QVariant currentValue(int column) const;

    void setModel(QAbstractItemModel *model) override;

signals:
    void titleClicked(int column);

private:
    void applyHiddenNames();
    QStringList m_hiddenNames;
    QMetaObject::Connection m_resetConnection;
    QMetaObject::Connection m_columnsConnection;
};

// A summary shown in a grid's footer under one column.
struct FooterSummary {
    enum class Kind { Count, Sum };
    QString field;
    Kind kind = Kind::Count;
    // Number format of formatNumber() ("Total:,0", "#,0.000").
    QString format;
};

// The grouping grid of the screens: column titles, sorting by a click on a title, rows grouped
// by one column with a group row per value, per-row and per-column colours, and a footer with
// counts and sums. Enter passes to the grid unchanged (it is not moved between columns).
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }
    QTreeView *view() const { return m_view; }

    // Title of a column named by its field (the source header otherwise).
    void setColumnTitle(const QString &field, const QString &title);
    void setColumnVisible(const QString &field, bool visible);
    void setColumnBackground(const QString &field, const QColor &colour);
    // Background of whole rows, by source row; an invalid colour keeps the default.
    void setRowColour(std::function<QColor(int sourceRow)> colour);

    // Groups the rows by the column `field` (hidden from the columns) with group rows captioned
    // "<title>: <value>"; groups in `order` of their values. An empty field ungroups.
    void setGroupField(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void expandGroup(int groupIndex);
    int groupCount() const;
    QString groupCaption(int groupIndex) const;

    void setSortingByTitle(bool enabled);
    void sortByField(const QString &field, Qt::SortOrder order);

    void setFooterSummaries(const QList<FooterSummary> &summaries);
    // The footer text shown under a column field ("" when none).
    QString footerText(const QString &field) const;

    // The source row of the current detail row; -1 on a group row or when there is none.
    int currentSourceRow() const;
    void setCurrentSourceRow(int sourceRow);
    // Detail rows shown (all groups), in display order, as source rows.
    QList<int> displayedSourceRows() const;

signals:
    void currentRowChanged(int sourceRow);
    void rowActivated(int sourceRow);

private:
    void rebuild();
    void updateFooter();
    void applyColumnSetup();

    QAbstractItemModel *m_source = nullptr;
    QSortFilterProxyModel *m_sort = nullptr;
    GroupModel *m_group = nullptr;
    QTreeView *m_view = nullptr;
    QWidget *m_footer = nullptr;
    QList<FooterSummary> m_summaries;
    QList<QLabel *> m_footerLabels;
    QHash<QString, QString> m_titles;
    QHash<QString, bool> m_visible;
    QString m_groupField;
};

} // namespace fl::ui
