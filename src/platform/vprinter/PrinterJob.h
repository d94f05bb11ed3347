#pragma once

#include "platform/zpl/ZplRenderer.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace fl::vprinter {

// One job of the virtual printer: a label (^XA ... ^XZ) or what a sender put between labels
// (graphic downloads, commands, noise), with when it arrived, from whom, its raw bytes and
// what the renderer made of it.
struct PrinterJob {
    int id = 0;
    QDateTime arrival;
    QString peer;                  // "127.0.0.1:53122", or the file name for a rendered file
    bool label = false;
    QByteArray raw;                // as kept (a cut piece keeps its first bytes only)
    qsizetype droppedBytes = 0;    // bytes past the size limit that were not kept
    bool complete = true;          // a label: its ^XZ arrived
    zpl::StreamResult result;
    QString folder;                // where it was saved; empty when not saved

    // Everything worth a warning: problems, unknown commands, bad GS1 barcodes, cut input.
    QStringList problems() const;
    QStringList unknownCommands() const;
    bool gs1Ok() const;
    QString report() const;        // the job's report as saved in report.txt
};

} // namespace fl::vprinter

Q_DECLARE_METATYPE(fl::vprinter::PrinterJob)
