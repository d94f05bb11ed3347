/*
 * Draws a two-state lamp as a styled label and repaints it only when its state changes.
 */
#include "station/Lampada.h"

namespace fl::station {

Lampada::Lampada(QWidget *parent, const QColor &corLigada) : QLabel(parent), m_cor(corLigada)
{
    setFixedSize(22, 22);
    setLigado(false);
}

void Lampada::setLigado(bool ligado)
{
    if (ligado == m_ligado)
        return;
    m_ligado = ligado;
    // The off colour keeps the hue at a quarter of the brightness: green 200 becomes about 50.
    const QColor cor = ligado ? m_cor : m_cor.darker(400);
    // The radius of 11 is half the fixed side of 22, which makes the square label round.
    setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: 11px;").arg(cor.name()));
    setToolTip(ligado ? QStringLiteral("Ligado") : QStringLiteral("Desligado"));
}

} // namespace fl::station
