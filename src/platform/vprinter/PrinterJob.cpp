/*
 * Sums up one finished job for lists, warnings and report.txt. Findings live on two levels, the
 * stream result and its labels; problems() and unknownCommands() merge them afresh on each call.
 * report() builds on problems() and gs1Ok() and leaves the text about a label to zpl::labelReport.
 */
#include "platform/vprinter/PrinterJob.h"

namespace fl::vprinter {

QStringList PrinterJob::problems() const
{
    // The size-limit message must stay first: report() picks it with constFirst().
    QStringList out;
    if (droppedBytes > 0)
        out << QStringLiteral("%1 bytes over the size limit were not kept: %2")
                   .arg(droppedBytes)
                   .arg(label ? QStringLiteral("label dropped up to its ^XZ") : QStringLiteral("data skipped up to the next ^XA"));
    out << result.problems;
    for (const zpl::ZplLabel &l : result.labels) {
        out << l.problems;
        // The three-argument arg() fills all places in one pass, so a % sequence inside the
        // barcode data is not taken for a place marker.
        for (const zpl::Gs1Finding &f : l.gs1)
            if (!f.ok)
                out << QStringLiteral("GS1 %1 %2: %3").arg(f.barcode, f.data, f.message);
    }
    return out;
}

QStringList PrinterJob::unknownCommands() const
{
    // Starts from the stream's list and adds a label's command only if it is not there yet, so a
    // command used in ten labels shows once.
    QStringList out = result.unknownCommands;
    for (const zpl::ZplLabel &l : result.labels)
        for (const QString &c : l.unknownCommands)
            if (!out.contains(c))
                out << c;
    return out;
}

// A job without labels passes, as there is nothing to fail.
bool PrinterJob::gs1Ok() const
{
    for (const zpl::ZplLabel &l : result.labels)
        if (!l.gs1Ok())
            return false;
    return true;
}

QString PrinterJob::report() const
{
    QString r;
    r += QStringLiteral("job: %1\n").arg(id);
    r += QStringLiteral("arrival: %1\n").arg(arrival.toString(Qt::ISODateWithMs));
    r += QStringLiteral("from: %1\n").arg(peer);
    r += QStringLiteral("kind: %1\n").arg(label ? QStringLiteral("label") : QStringLiteral("data between labels"));
    r += QStringLiteral("bytes: %1 kept, %2 dropped\n").arg(raw.size()).arg(droppedBytes);
    if (!result.downloads.isEmpty())
        r += QStringLiteral("graphics stored: %1\n").arg(result.downloads.join(QLatin1Char(' ')));
    if (!result.unknownCommands.isEmpty())
        r += QStringLiteral("unknown commands: %1\n").arg(result.unknownCommands.join(QLatin1Char(' ')));
    if (droppedBytes > 0)
        r += QStringLiteral("problem: %1\n").arg(problems().constFirst());
    for (const QString &p : result.problems)
        r += QStringLiteral("problem: %1\n").arg(p);
    // The number i + 1 matches the picture names JobFolder::save() gives.
    for (int i = 0; i < result.labels.size(); ++i)
        r += QStringLiteral("\nlabel %1 (label-%1.png)\n").arg(i + 1) + zpl::labelReport(result.labels[i]);
    r += QStringLiteral("\nGS1: %1\n").arg(gs1Ok() ? QStringLiteral("ok") : QStringLiteral("BAD"));
    return r;
}

} // namespace fl::vprinter
