#pragma once

// The rows of a query held in memory for a grid whose first column is the check box
// SELECIONADO (1 checked, anything else unchecked) and whose other columns are read-only, except
// those named editable (the file status). Changing a check box in the grid writes 1 or 0.

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fl::db {
class Query;
}

namespace fl::labels::grf {

class TabelaGrf : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TabelaGrf(QObject *parent = nullptr);

    // Takes every row of the open query.
    void reload(fl::db::Query &query);
    void setColumnTitle(const QString &field, const QString &title);

    int fieldIndex(const QString &field) const; // -1 when absent
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);

    // SELECIONADO of a row as the grid shows it.
    bool selecionado(int row) const;
    void setSelecionado(int row, bool checked);
    // Select all, none, invert: invert turns 0 into 1 and anything else into 0.
    void marcaTodos();
    void desmarcaTodos();
    void inverteSelecao();
    // Rows whose SELECIONADO is 1, in grid order.
    QList<int> linhasSelecionadas() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void setSelecionadoValor(int row, int valor);
    int m_check = -1;
    QStringList m_fields;
    QHash<QString, QString> m_titles;
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace fl::labels::grf
