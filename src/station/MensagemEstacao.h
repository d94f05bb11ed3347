#pragma once

// Messages of the station's dialogs in the large station message window: the text in its
// heading or in its big panel, only "&OK" visible.

#include <QColor>
#include <QString>

class QWidget;

namespace fl::station {

struct OpcoesMensagem {
    bool noPainel = true;      // false: in the heading
    int fonte = 0;             // panel font size for this showing (0: as it is)
    QColor cor;                // panel text colour for this showing (invalid: as it is)
    bool montagemPallet = false;
    bool automatica = false;   // closes itself (the pallet screen's mensagem_automatica)
};

// Shows the message modally; creates the shared window (owned by `dono`) when none exists.
void mensagemEstacao(QWidget *dono, const QString &texto, const OpcoesMensagem &opcoes = {});

} // namespace fl::station
