#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fl::db {

class Query;

// A read-only table model over the rows of an open query, for grids. Column titles are the
// field names unless a title is set; the horizontal header's Qt::UserRole is always the field
// name. The rows are copied when the model is (re)loaded, so the
// query may be closed or reopened afterwards; call reload() after reopening it.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);

    // Takes every row of the open query (fetching the rest first). A closed query gives an
    // empty model.
    void reload(Query &query);
    void clear();
    // Inserts a row of its own at `row` (clamped to the rows there are), before the query gives
    // it: named columns take the values, the others are Null. Nothing without columns (a model
    // never loaded).
    void insertRowValues(int row, const QVariantHash &values);

    void setColumnTitle(const QString &fieldName, const QString &title);
    int fieldIndex(const QString &fieldName) const; // -1 when absent
    const QStringList &fieldNames() const { return m_fields; }
    // Raw value (Null as an invalid QVariant, a DATE column as QDateTime).
    QVariant value(int row, const QString &fieldName) const;
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    std::vector<bool> m_isDate;
    QHash<QString, QString> m_titles; // upper-case field name -> title
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace fl::db
