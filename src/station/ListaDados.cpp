/*
 * Fills combo boxes from an open query and moves between the selected item and its key, which is
 * kept as item data.
 */
#include "station/ListaDados.h"

#include "platform/db/Query.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace fl::station {

void preencheCombo(QComboBox *combo, fl::db::Query &q, const QString &campoChave, const QString &campoDescricao,
                   const QVariant &chave)
{
    // Keeps the combo's change signals from reaching the screen while it is refilled, including
    // the selection at the end.
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    if (q.active()) {
        for (q.first(); !q.eof(); q.next())
            combo->addItem(q.field(campoDescricao).asString(), q.field(campoChave).value());
        q.first();
    }
    // Adding the first item to an empty combo makes it current, so the selection is cleared
    // explicitly.
    combo->setCurrentIndex(-1);
    if (!chave.isNull())
        selecionaChave(combo, chave);
}

bool selecionaChave(QComboBox *combo, const QVariant &chave)
{
    // Keys are compared as text, so a number matches the same digits in a string; the first match
    // wins. A null key matches nothing and clears the selection.
    const QString alvo = chave.toString();
    for (int i = 0; i < combo->count(); ++i)
        if (!chave.isNull() && combo->itemData(i).toString() == alvo) {
            combo->setCurrentIndex(i);
            return true;
        }
    combo->setCurrentIndex(-1);
    return false;
}

QVariant chaveAtual(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QVariant() : combo->currentData();
}

} // namespace fl::station
