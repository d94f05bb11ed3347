/*
 * Shows item models in two kinds of grid whose columns are addressed by field name. DataGrid is a
 * table view directly over the caller's model. GridView stacks models: the source feeds a sort
 * proxy, the proxy feeds a GroupModel, and the tree view shows the latter. Column numbers are the
 * same in all layers, but row numbers are not, so rows are translated through each layer and
 * callers deal in source rows only. Titles, visibility and the group field are remembered by name
 * and applied again when the models reset, while footer values are computed from the source.
 */
#include "platform/ui/DataGrid.h"

#include "platform/ui/Guard.h"
#include "platform/ui/GroupModel.h"
#include "platform/ui/report/NumberFormat.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace fl::ui {

QString columnFieldName(const QAbstractItemModel *model, int column)
{
    if (!model)
        return {};
    const QVariant user = model->headerData(column, Qt::Horizontal, Qt::UserRole);
    // An empty UserRole string counts as absent, so the display text is used then too.
    if (user.isValid() && !user.toString().isEmpty())
        return user.toString();
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// With duplicate field names the lowest column wins. A null model gives -1, which lets GridView
// call this before it has a source.
int findColumn(const QAbstractItemModel *model, const QString &name)
{
    if (!model)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (columnFieldName(model, c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// ---- DataGrid ----

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        emit titleClicked(section);
    });
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    // The handles belong to the previous model. Without this, a model that was replaced but still
    // alive would go on triggering the handlers below.
    disconnect(m_resetConnection);
    disconnect(m_columnsConnection);
    QTableView::setModel(model);
    if (model) {
        // Connected after QTableView::setModel(), so the view's own reset, which clears the
        // current cell, has already run. Columns are hidden first so that the leftmost visible one
        // can be found; logicalIndexAt() gives -1 when there is none, and the maximum turns that
        // into column 0.
        m_resetConnection = connect(model, &QAbstractItemModel::modelReset, this, [this] {
            applyHiddenNames();
            resizeColumnsToContents();
            if (this->model() && this->model()->rowCount() > 0 && !currentIndex().isValid())
                setCurrentIndex(this->model()->index(0, std::max(0, horizontalHeader()->logicalIndexAt(0))));
        });
        m_columnsConnection = connect(model, &QAbstractItemModel::columnsInserted, this, &DataGrid::applyHiddenNames);
    }
    applyHiddenNames();
}

void DataGrid::hideColumnsNamed(const QString &name)
{
    if (!m_hiddenNames.contains(name, Qt::CaseInsensitive))
        m_hiddenNames << name;
    applyHiddenNames();
}

void DataGrid::applyHiddenNames()
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString field = columnFieldName(m, c);
        // Sets the state both ways: after a reset that changes the columns, a column number hidden
        // earlier is shown again if its new field name is not on the list.
        setColumnHidden(c, m_hiddenNames.contains(field, Qt::CaseInsensitive));
    }
}

void DataGrid::moveToNextColumn()
{
    QAbstractItemModel *m = model();
    if (!m || m->columnCount() == 0)
        return;
    QModelIndex cur = currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    if (row >= m->rowCount())
        return;
    QHeaderView *h = horizontalHeader();
    // Steps go by visual position, so they follow the order on screen after columns have been
    // moved. With no current cell the start is -1 and the first step lands on position 0. With 4
    // columns and the cell at position 3, step 1 gives (3 + 1) % 4 = 0 on the same row. The last
    // step returns to the starting column, so the loop ends even if no other column is visible.
    const int visual = cur.isValid() ? h->visualIndex(cur.column()) : -1;
    const int count = h->count();
    for (int step = 1; step <= count; ++step) {
        const int v = (visual + step) % count;
        const int logical = h->logicalIndex(v);
        if (!isColumnHidden(logical)) {
            setCurrentIndex(m->index(row, logical));
            return;
        }
    }
}

int DataGrid::currentRow() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

QVariant DataGrid::currentValue(int column) const
{
    const int row = currentRow();
    if (row < 0 || !model())
        return {};
    // EditRole yields the raw value, not the text formatted for display.
    return model()->index(row, column).data(Qt::EditRole);
}

// ---- GridView ----

GridView::GridView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("GridView"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setDefaultAlignment(Qt::AlignCenter);
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("Footer"));
    m_footer->setFixedHeight(22);
    m_footer->hide();
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);

    m_sort = new QSortFilterProxyModel(this);
    m_sort->setSortRole(Qt::EditRole);
    m_sort->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_group = new GroupModel(this);
    // The group model knows only proxy rows. This function turns them into source rows, which is
    // what the setRowColour() callback expects.
    m_group->setFlatModel(m_sort, [this](int row) { return m_sort->mapToSource(m_sort->index(row, 0)).row(); });
    m_view->setModel(m_group);

    connect(m_view->header(), &QHeaderView::sectionResized, this, &GridView::updateFooter);
    connect(m_view->header(), &QHeaderView::sectionMoved, this, &GridView::updateFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridView::updateFooter);
    // Any regrouping, sorting or data change arrives here as a reset of the group model, after
    // which hidden columns, titles and footer positions are set again.
    connect(m_group, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnSetup();
        updateFooter();
    });
    // The selection model is created by setModel() above, so this connection has to come after it.
    // Moving onto a group row emits -1.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guarded(this, [this](const QModelIndex &, const QModelIndex &) { emit currentRowChanged(currentSourceRow()); }));
    connect(m_view, &QAbstractItemView::activated, this, guarded(this, [this](const QModelIndex &) {
                const int row = currentSourceRow();
                // Enter or a double click on a group row has no source row and is not reported.
                if (row >= 0)
                    emit rowActivated(row);
            }));
}

GridView::~GridView() = default;

void GridView::setSourceModel(QAbstractItemModel *model)
{
    m_source = model;
    m_sort->setSourceModel(model);
    if (model) {
        // UniqueConnection keeps a second call with the same model from connecting the slots
        // twice.
        connect(model, &QAbstractItemModel::modelReset, this, &GridView::updateFooter, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &GridView::updateFooter, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &GridView::updateFooter, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::dataChanged, this, &GridView::updateFooter, Qt::UniqueConnection);
        // Listens to the source and not to the group model: applyColumnSetup() makes the group
        // model emit headerDataChanged itself, and listening there would call it again without
        // end.
        connect(model, &QAbstractItemModel::headerDataChanged, this, &GridView::applyColumnSetup, Qt::UniqueConnection);
    }
    // The group field is kept by name, so its column has to be looked up again in the new model.
    setGroupField(m_groupField);
    applyColumnSetup();
    updateFooter();
}

void GridView::setColumnTitle(const QString &field, const QString &title)
{
    // Upper-case keys make the lookup independent of how the caller spells the field. Group
    // captions take their title when setGroupField() runs, so a title meant for them has to be set
    // before it.
    m_titles.insert(field.toUpper(), title);
    applyColumnSetup();
}

void GridView::setColumnVisible(const QString &field, bool visible)
{
    m_visible.insert(field.toUpper(), visible);
    applyColumnSetup();
}

void GridView::setColumnBackground(const QString &field, const QColor &colour)
{
    // The field is turned into a column number at once and not remembered, so the source model
    // must already be set; an unknown field is ignored.
    const int c = findColumn(m_source, field);
    if (c >= 0)
        m_group->setColumnBackground(c, colour);
    // The group model sends no signal for this change, so the repaint is asked for here.
    m_view->viewport()->update();
}

void GridView::setRowColour(std::function<QColor(int)> colour)
{
    m_group->setRowColour(std::move(colour));
}

void GridView::setGroupField(const QString &field, Qt::SortOrder order)
{
    m_groupField = field;
    // An empty or unknown field gives -1, which the group model treats as no grouping. The tree's
    // expand arrows are then switched off as well.
    const int c = field.isEmpty() ? -1 : findColumn(m_source, field);
    QString title = m_titles.value(field.toUpper());
    if (title.isEmpty() && c >= 0)
        title = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    m_group->setGroupColumn(c, order, title);
    m_view->setRootIsDecorated(c >= 0);
    applyColumnSetup();
}

void GridView::expandGroup(int groupIndex)
{
    const QModelIndex idx = m_group->groupIndex(groupIndex);
    if (idx.isValid())
        m_view->expand(idx);
}

int GridView::groupCount() const
{
    return m_group->groupCount();
}

QString GridView::groupCaption(int groupIndex) const
{
    return m_group->groupCaption(groupIndex);
}

void GridView::setSortingByTitle(bool enabled)
{
    m_view->setSortingEnabled(enabled);
    if (enabled)
        m_view->header()->setSortIndicatorShown(true);
}

void GridView::sortByField(const QString &field, Qt::SortOrder order)
{
    const int c = findColumn(m_source, field);
    // Sorting the proxy makes it emit layoutChanged, on which the group model rebuilds. Detail
    // rows therefore follow this order inside their groups, while the groups keep their own.
    if (c >= 0)
        m_sort->sort(c, order);
}

void GridView::applyColumnSetup()
{
    if (!m_source)
        return;
    for (int c = 0; c < m_source->columnCount(); ++c) {
        const QString field = columnFieldName(m_source, c).toUpper();
        bool visible = m_visible.value(field, true);
        // The group column stays hidden even if setColumnVisible() asked for it, since its value
        // is already in the group captions.
        if (c == m_group->groupColumn())
            visible = false;
        m_view->setColumnHidden(c, !visible);
    }
    for (auto it = m_titles.constBegin(); it != m_titles.constEnd(); ++it) {
        const int c = findColumn(m_source, it.key());
        if (c >= 0)
            m_group->setColumnTitle(c, it.value());
    }
}

void GridView::setFooterSummaries(const QList<FooterSummary> &summaries)
{
    m_summaries = summaries;
    // Labels and summaries are parallel lists: label i shows summary i. footerText() and
    // updateFooter() index one by the other, so both must be replaced together.
    qDeleteAll(m_footerLabels);
    m_footerLabels.clear();
    for (const FooterSummary &s : summaries) {
        auto *label = new QLabel(m_footer);
        label->setObjectName(QStringLiteral("Footer_") + s.field.toUpper());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_footerLabels << label;
    }
    m_footer->setVisible(!summaries.isEmpty());
    updateFooter();
}

QString GridView::footerText(const QString &field) const
{
    for (int i = 0; i < m_summaries.size(); ++i)
        if (m_summaries[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return m_footerLabels[i]->text();
    return {};
}

// Sets both text and position, which is why it runs on scrolling and column resizing as well as on
// data changes. Values come from the source rows, so sorting, grouping and collapsed groups do not
// alter them.
void GridView::updateFooter()
{
    if (m_summaries.isEmpty())
        return;
    QHeaderView *h = m_view->header();
    const int offset = m_view->viewport()->mapTo(this, QPoint(0, 0)).x();
    for (int i = 0; i < m_summaries.size(); ++i) {
        const FooterSummary &s = m_summaries[i];
        QLabel *label = m_footerLabels[i];
        const int c = findColumn(m_source, s.field);
        double value = 0;
        // A count needs no valid column. A sum over an unknown field stays 0, and cells that do
        // not convert to a number add 0.
        if (m_source && s.kind == FooterSummary::Kind::Count) {
            value = m_source->rowCount();
        } else if (m_source && c >= 0) {
            for (int r = 0; r < m_source->rowCount(); ++r)
                value += m_source->index(r, c).data(Qt::EditRole).toDouble();
        }
        label->setText(fl::report::formatNumber(value, s.format.isEmpty() ? QStringLiteral("0") : s.format));
        // The label follows its column through scrolling and grows past it when the text is wider.
        // Without a visible column it sits at the left edge.
        if (c >= 0 && !m_view->isColumnHidden(c))
            label->setGeometry(offset + h->sectionViewportPosition(c), 0, std::max(h->sectionSize(c), label->sizeHint().width()), m_footer->height());
        else
            label->setGeometry(offset, 0, label->sizeHint().width(), m_footer->height());
    }
}

// Undoes the layers in turn: view index to proxy row through the group model, then proxy row to
// source row.
int GridView::currentSourceRow() const
{
    const int flat = m_group->flatRow(m_view->currentIndex());
    if (flat < 0)
        return -1;
    return m_sort->mapToSource(m_sort->index(flat, 0)).row();
}

void GridView::setCurrentSourceRow(int sourceRow)
{
    if (!m_source || sourceRow < 0 || sourceRow >= m_source->rowCount())
        return;
    const int flat = m_sort->mapFromSource(m_source->index(sourceRow, 0)).row();
    const QModelIndex idx = m_group->indexForFlatRow(flat, 0);
    // In a grouped grid the row may lie in a collapsed group, which is opened so that the row can
    // be seen.
    if (idx.parent().isValid())
        m_view->expand(idx.parent());
    m_view->setCurrentIndex(idx);
}

// Walks the group model and not the view, so rows in collapsed groups are included. Group rows are
// skipped because flatRow() gives -1 for them.
QList<int> GridView::displayedSourceRows() const
{
    QList<int> rows;
    auto add = [&](const QModelIndex &idx) {
        const int flat = m_group->flatRow(idx);
        if (flat >= 0)
            rows << m_sort->mapToSource(m_sort->index(flat, 0)).row();
    };
    for (int r = 0; r < m_group->rowCount(); ++r) {
        const QModelIndex top = m_group->index(r, 0);
        if (m_group->grouped())
            for (int c = 0; c < m_group->rowCount(top); ++c)
                add(m_group->index(c, 0, top));
        else
            add(top);
    }
    return rows;
}

} // namespace fl::ui
