#pragma once

#include "platform/zpl/ZplGraphics.h"
#include "platform/zpl/ZplLabel.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

namespace fl::zpl {

// What a piece of a ZPL stream produced: the labels (each painted), and what happened
// outside labels: graphics stored, commands not known, stray bytes.
struct StreamResult {
    QList<ZplLabel> labels;
    QStringList downloads;        // names of graphics stored by this piece
    QStringList unknownCommands;  // commands outside labels that were not understood
    QStringList problems;         // failed downloads, a label without ^XZ, stray data
    qsizetype strayBytes = 0;     // printable bytes that belong to no command
};

// Renders ZPL as a printer of the given resolution would print it (203, 300 or 600 dpi).
// Graphics downloaded (~DG/^DG) are kept in the store given, so later labels can recall them.
// A label that lacks its ^XZ at the end of the input is still drawn, and reported.
class ZplRenderer {
public:
    explicit ZplRenderer(GraphicStore &store, int dpi = 203) : m_store(store), m_dpi(dpi) {}

    int dpi() const { return m_dpi; }
    StreamResult render(const QByteArray &zpl);

private:
    GraphicStore &m_store;
    int m_dpi;
};

// The picture as a 1-bit PNG carrying the resolution.
QByteArray toPng(const QImage &image);

// A plain-text report of one label: size, quantity, unknown commands, problems, GS1 findings.
QString labelReport(const ZplLabel &label);

} // namespace fl::zpl
