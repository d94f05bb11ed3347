/*
 * Holds the pallet query's result as an in-memory copy and serves it to a table view. reload takes
 * the field names and rows out of the query; from then on painting, colours and lookups by name
 * read only that copy, so the query can be moved or reopened without disturbing the grid. The
 * shown columns come from a fixed table, while value() reaches a field by name whether or not it
 * has a column. setCurrentPallet changes only the colours and keeps the rows as they are.
 */
#include "pallet/GradePallet.h"

#include "platform/db/Query.h"

#include <QColor>
#include <QFont>

namespace fl::pallet {

namespace {

struct Coluna {
    const char *field;
    const char *title;
    bool number;
};

// The position in this table is the column number of the model, so reordering entries moves the
// grid's columns, and widths set by position elsewhere must follow.
const Coluna kColunas[] = {
    {"ID_PALLET", "Pallet", true},
    {"PRODUTO", "Produto", false},
    {"CONTRATOOV", "Contrato", false},
    {"CAMARA", "Câmara", false},
    {"QUANTIDADE_MINIMA", "Qtde Mínima", true},
    {"QUANTIDADE_CAIXAS", "Qtde Caixa", true},
    {"RESTANTE", "Restante", true},
    {"CLIENTE", "Cliente", false},
};
constexpr int kColumnCount = static_cast<int>(sizeof(kColunas) / sizeof(kColunas[0]));

QFont gridFont()
{
    QFont f;
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

// Compares as numbers, so "007" matches 7. Text that does not convert, an empty one included,
// never matches, not even another empty one.
bool sameNumber(const QVariant &value, const QString &text)
{
    bool ok1 = false;
    bool ok2 = false;
    const double a = value.toString().toDouble(&ok1);
    const double b = text.trimmed().toDouble(&ok2);
    return ok1 && ok2 && a == b;
}

QString displayText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A whole double is shown without decimals or exponent: 12.0 becomes "12", while 12.5
        // falls through to toString.
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
    }
    return v.toString();
}

} // namespace

PalletGridModel::PalletGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void PalletGridModel::reload(fl::db::Query &query)
{
    // Names and rows change together inside the reset, because value() uses a position found in
    // m_fields to index a row of m_rows.
    beginResetModel();
    m_fields = query.active() ? query.fieldNames() : QStringList();
    m_rows = query.active() ? query.allRows() : std::vector<std::vector<QVariant>>{};
    endResetModel();
}

void PalletGridModel::setCurrentPallet(const QString &numeroPallet)
{
    m_current = numeroPallet;
    // Without rows there is no valid index to announce.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::ForegroundRole});
}

QVariant PalletGridModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return m_rows[row][i];
    return {};
}

int PalletGridModel::rowOfPallet(const QString &idPallet) const
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
        if (sameNumber(value(r, QStringLiteral("ID_PALLET")), idPallet))
            return r;
    return -1;
}

QString PalletGridModel::columnField(int column) const
{
    return column >= 0 && column < kColumnCount ? QString::fromLatin1(kColunas[column].field) : QString();
}

int PalletGridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PalletGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PalletGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= kColumnCount)
        return {};
    const Coluna &c = kColunas[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(value(index.row(), QString::fromLatin1(c.field)));
    case Qt::FontRole:
        return gridFont();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.number ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole: {
        const QString current = m_current.trimmed();
        if (current.isEmpty() || current == QLatin1String("0"))
            return {};
        // Tested before the current pallet, so a current pallet with RESTANTE -2 is green and not
        // red. A null RESTANTE converts to 0 and does not count as negative.
        if (value(index.row(), QStringLiteral("RESTANTE")).toDouble() < 0)
            return QColor(Qt::darkGreen);
        if (sameNumber(value(index.row(), QStringLiteral("ID_PALLET")), current))
            return QColor(Qt::red);
        return QColor(Qt::black);
    }
    default:
        return {};
    }
}

QVariant PalletGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(kColunas[section].title);
    // Gives the field name behind a column, where DisplayRole gives its title.
    case Qt::UserRole:
        return QString::fromLatin1(kColunas[section].field);
    case Qt::FontRole:
        return gridFont();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace fl::pallet
