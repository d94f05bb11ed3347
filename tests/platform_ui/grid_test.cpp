// Grids: the data grid's columns and the grouping grid's groups, footers, colours and sorting.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/ui/DataGrid.h"

#include <QDate>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace fl::ui;

namespace {

// Pallets: ROWID, ID_PALLET, DATA_ABERTURA, PESO.
std::unique_ptr<QStandardItemModel> pallets()
{
    // The caller owns the model and the grids get a plain pointer, so each test declares the model
    // before its grid and the grid is destroyed first.
    auto m = std::make_unique<QStandardItemModel>(0, 4);
    m->setHorizontalHeaderLabels({QStringLiteral("ROWID"), QStringLiteral("ID_PALLET"),
                                  QStringLiteral("DATA_ABERTURA"), QStringLiteral("PESO")});
    auto add = [&](int id, QDate d, double peso) {
        QList<QStandardItem *> row;
        // ROWID is ten times the id, and the id is one more than the row number, so a mix-up of
        // the three shows in the results.
        for (const QVariant &v : {QVariant(id * 10), QVariant(id), QVariant(d), QVariant(peso)}) {
            auto *item = new QStandardItem;
            // The values go in as typed variants, not text, so that dates and weights can be
            // sorted and added up as such. A standard item shows its edit value as its display
            // value too.
            item->setData(v, Qt::EditRole);
            row << item;
        }
        m->appendRow(row);
    };
    // Source rows 0 and 2 share a date, which gives three groups for four rows.
    add(1, QDate(2024, 3, 14), 100.5);
    add(2, QDate(2024, 3, 15), 200.0);
    add(3, QDate(2024, 3, 14), 50.25);
    add(4, QDate(2024, 3, 16), 10.0);
    return m;
}

} // namespace

TEST(DataGrid, EnterColumnWalkSkipsHiddenColumnsAndWraps)
{
    auto m = pallets();
    DataGrid grid;
    grid.setModel(m.get());
    // Lower case on purpose: column names are matched without regard to case, here and in
    // findColumn below.
    grid.hideColumnsNamed(QStringLiteral("rowid"));
    EXPECT_TRUE(grid.isColumnHidden(0));
    grid.setCurrentIndex(m->index(1, 1));
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i) {
        grid.moveToNextColumn();
        visited.push_back(grid.currentIndex().column());
        EXPECT_EQ(grid.currentIndex().row(), 1);
    }
    // Starting at column 1, the walk goes to 2 and 3, then wraps past hidden column 0 to 1, and on
    // to 2. The row stays the same even at the wrap.
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 1, 2}));
    EXPECT_EQ(grid.currentValue(1).toInt(), 2);
    EXPECT_EQ(findColumn(m.get(), QStringLiteral("peso")), 3);
}

TEST(GridView, GroupsNewestFirstWithFooterCountAndSum)
{
    auto m = pallets();
    GridView grid;
    grid.resize(600, 300);
    grid.setSourceModel(m.get());
    grid.setColumnTitle(QStringLiteral("DATA_ABERTURA"), QStringLiteral("Data Abertura"));
    grid.setColumnVisible(QStringLiteral("ROWID"), false);
    grid.setGroupField(QStringLiteral("DATA_ABERTURA"), Qt::DescendingOrder);
    // The first format puts the fixed text Total: before the count. The second shows three
    // decimals: 100.5 + 200 + 50.25 + 10 = 360.75 appears as 360,750, with a decimal comma.
    grid.setFooterSummaries({{QStringLiteral("ID_PALLET"), FooterSummary::Kind::Count, QStringLiteral("Total:,0")},
                             {QStringLiteral("PESO"), FooterSummary::Kind::Sum, QStringLiteral("#,0.000")}});
    ASSERT_EQ(grid.groupCount(), 3);
    EXPECT_EQ(grid.groupCaption(0), QStringLiteral("Data Abertura: 16/03/2024"));
    // The groups run 16, 15 and 14 March, which are source rows 3, then 1, then 0 and 2. Inside a
    // group the source order is kept.
    EXPECT_EQ(grid.displayedSourceRows(), (QList<int>{3, 1, 0, 2}));
    EXPECT_TRUE(grid.view()->isColumnHidden(2)); // the group column
    EXPECT_TRUE(grid.view()->isColumnHidden(0));
    EXPECT_EQ(grid.footerText(QStringLiteral("ID_PALLET")), QStringLiteral("Total:4"));
    EXPECT_EQ(grid.footerText(QStringLiteral("PESO")), QStringLiteral("360,750"));

    grid.setCurrentSourceRow(2);
    EXPECT_EQ(grid.currentSourceRow(), 2);
    // Source row 2 belongs to the third group, top-level index 2; making it current must also open
    // that group.
    EXPECT_TRUE(grid.view()->isExpanded(grid.view()->model()->index(2, 0)));

    // The footer follows the data.
    m->removeRow(3);
    // The removed row was the only one dated 16 March, so its group disappears along with it. No
    // refresh call is needed: the grid follows the model's own signals.
    EXPECT_EQ(grid.footerText(QStringLiteral("ID_PALLET")), QStringLiteral("Total:3"));
    EXPECT_EQ(grid.groupCount(), 2);
}

TEST(GridView, SortingColoursAndTitles)
{
    auto m = pallets();
    GridView grid;
    grid.setSourceModel(m.get());
    grid.setSortingByTitle(true);
    grid.sortByField(QStringLiteral("PESO"), Qt::DescendingOrder);
    // By weight the order is 200, 100.5, 50.25, 10, hence source rows 1, 0, 2, 3.
    EXPECT_EQ(grid.displayedSourceRows(), (QList<int>{1, 0, 2, 3}));
    // The callback receives the row number of the source model, not the displayed one. An invalid
    // colour means the row has none of its own.
    grid.setRowColour([](int sourceRow) { return sourceRow == 2 ? QColor(Qt::red) : QColor(); });
    grid.setColumnBackground(QStringLiteral("ID_PALLET"), QColor(Qt::yellow));
    // The view shows a model of its own, so the indexes below count displayed rows.
    QAbstractItemModel *shown = grid.view()->model();
    // Display row 2 is source row 2 (red row); display row 0 is source row 1 (column colour only).
    EXPECT_EQ(shown->index(2, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(shown->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_FALSE(shown->index(0, 3).data(Qt::BackgroundRole).isValid());
    grid.setColumnTitle(QStringLiteral("PESO"), QStringLiteral("Peso Líquido"));
    EXPECT_EQ(shown->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Peso Líquido"));
    // A new title changes just the header text; the field name behind the column stays, so lookups
    // by field keep working.
    EXPECT_EQ(columnFieldName(shown, 3), QStringLiteral("PESO"));
}
