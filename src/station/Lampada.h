#pragma once

#include <QLabel>

namespace fl::station {

// A lamp of the station (scale status, weighing confirmation): a round coloured light, green
// when on, dark when off. `ligado()` is what the screen and the tests read.
class Lampada : public QLabel {
public:
    explicit Lampada(QWidget *parent = nullptr, const QColor &corLigada = QColor(0, 200, 0));
    bool ligado() const { return m_ligado; }
    void setLigado(bool ligado);

private:
    QColor m_cor;
    bool m_ligado = true; // so that the first setLigado(false) paints
};

} // namespace fl::station
