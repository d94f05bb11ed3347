#pragma once

// Combo boxes over a dataset (the lookup combos of the station and its login): the rows of an
// open query as items, the key field as each item's data.

#include <QVariant>

class QComboBox;
namespace fl::db {
class Query;
}

namespace fl::station {

// Fills `combo` with the rows of `q` (display field shown, key field as item data) and puts
// the query back on its first row. The current item is the one whose key is `chaveAtual`
// (none when absent).
void preencheCombo(QComboBox *combo, fl::db::Query &q, const QString &campoChave, const QString &campoDescricao,
                   const QVariant &chaveAtual = {});
// Selects the item whose key is `chave`; false (no selection) when there is none.
bool selecionaChave(QComboBox *combo, const QVariant &chave);
// The key of the current item, Null when none.
QVariant chaveAtual(const QComboBox *combo);

} // namespace fl::station
