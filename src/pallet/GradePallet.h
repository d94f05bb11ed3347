#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <vector>

namespace fl::db {
class Query;
}

namespace fl::pallet {

// The rows of the pallet screen's grid (a copy of Q_Pallet's rows) with its eight columns,
// titles, bold 16-pixel font and row colours: while a current pallet is set (not empty, not
// "0") a pallet with more boxes than its minimum is green, the current pallet red, any other
// black. Every field of Q_Pallet stays readable by name for the current row.
class PalletGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PalletGridModel(QObject *parent = nullptr);

    void reload(fl::db::Query &query);
    void setCurrentPallet(const QString &numeroPallet);

    // A field of a row by name (Null when the row or field does not exist).
    QVariant value(int row, const QString &field) const;
    // The row whose ID_PALLET equals the id (compared as numbers); -1 when none.
    int rowOfPallet(const QString &idPallet) const;
    QString columnField(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    QString m_current;
};

} // namespace fl::pallet
