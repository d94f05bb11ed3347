#pragma once

#include <QString>

class QWidget;

namespace fl::station {

struct MensagemLote;

// Shows a message of the lot and order rules in the station message box (created when it does
// not exist yet) with only its OK button: as panel text or as label text, red or in the box's
// own colour, with a font size when one is given.
void avisoEstacao(QWidget *parent, const MensagemLote &m);
void avisoEstacao(QWidget *parent, const QString &texto, bool painel, bool vermelho = false, int fonte = 0);

} // namespace fl::station
