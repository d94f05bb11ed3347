/*
 * Turns a ZPL stream into painted labels and a record of what was ignored or failed. render
 * gathers the commands from ^XA to ^XZ and passes each group to interpretLabel and then
 * paintLabel, while commands between labels act at once. Both paths use the same graphic store, so
 * stream order decides which graphics a label can recall. toPng and labelReport work on the
 * finished picture and so come after painting.
 */
#include "platform/zpl/ZplRenderer.h"

#include "platform/zpl/ZplCommands.h"
#include "platform/zpl/ZplInterpreter.h"
#include "platform/zpl/ZplPainter.h"

#include <QBuffer>

namespace fl::zpl {

StreamResult ZplRenderer::render(const QByteArray &zpl)
{
    StreamResult out;
    const ZplTokens tokens = tokenize(zpl);
    out.strayBytes = tokens.strayBytes;
    if (tokens.strayBytes > 0)
        out.problems.append(QStringLiteral("%1 bytes of data outside any command ignored (\"%2\")")
                                .arg(tokens.strayBytes)
                                .arg(QString::fromLatin1(tokens.strayExample)));
    QList<ZplCommand> label;
    bool inLabel = false;
    // Interpreting comes first because the painter needs the elements and adds to the same problem
    // list. The missing ^XZ is put at the front of that list.
    auto finish = [&](bool terminated) {
        ZplLabel l = interpretLabel(label, m_dpi, m_store);
        l.terminated = terminated;
        if (!terminated)
            l.problems.prepend(QStringLiteral("the label has no ^XZ: printed as far as it goes"));
        paintLabel(l, m_store);
        out.labels.append(std::move(l));
        label.clear();
        inLabel = false;
    };
    for (const ZplCommand &c : tokens.commands) {
        if (c.prefix == '^' && c.name == "XA") {
            if (inLabel) {
                // ^XA inside a label: the printer starts over; the earlier part is not printed.
                out.problems.append(QStringLiteral("^XA inside a label at byte %1: the unfinished label was dropped").arg(c.offset));
                // Gathered commands are interpreted only in finish, so downloads inside the
                // dropped part are not stored either.
                label.clear();
            }
            inLabel = true;
            label.append(c);
            continue;
        }
        if (inLabel) {
            label.append(c);
            if (c.prefix == '^' && c.name == "XZ")
                finish(true);
            continue;
        }
        // The prefix is not checked, so ^DG and ~DG are treated alike.
        if (c.name == "DG") {
            const GraphicDownload g = decodeDownload(c.params);
            QString err = g.error;
            // The store is asked only when there is an image, and it can write its own reason into
            // err. Since err is tested separately, a decoder's message is reported even if the
            // graphic was stored.
            if (!g.image.isNull() && m_store.store(g.name, g.image, &err))
                out.downloads.append(g.name);
            if (!err.isEmpty())
                out.problems.append(c.code() + QStringLiteral(": ") + err);
        } else if (c.name == "ID") {
            // value(0) gives an empty name when the command has no parameters, where indexing
            // would fail.
            m_store.remove(normaliseGraphicName(splitParams(c.params).value(0)));
        } else if (!isPrinterSettingCommand(c)) {
            const QString code = QString::fromLatin1(c.code());
            if (!out.unknownCommands.contains(code))
                out.unknownCommands.append(code);
        }
    }
    if (inLabel)
        finish(false);
    return out;
}

QByteArray toPng(const QImage &image)
{
    // A plain threshold keeps bar edges sharp; a diffusing dither would scatter dots along them.
    // The resolution is set so that the PNG carries the label's physical size.
    QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    mono.setDotsPerMeterX(image.dotsPerMeterX());
    mono.setDotsPerMeterY(image.dotsPerMeterY());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    mono.save(&buffer, "PNG");
    return png;
}

QString labelReport(const ZplLabel &label)
{
    QStringList lines;
    // The size is read from the picture, so it shows any cut made by paintLabel, and a label not
    // yet painted reads 0 x 0.
    lines << QStringLiteral("size: %1 x %2 dots at %3 dpi").arg(label.image.width()).arg(label.image.height()).arg(label.dpi);
    lines << QStringLiteral("quantity: %1").arg(label.quantity);
    lines << QStringLiteral("complete: %1").arg(label.terminated ? QStringLiteral("yes") : QStringLiteral("no (no ^XZ)"));
    lines << QStringLiteral("unknown commands: %1").arg(label.unknownCommands.isEmpty() ? QStringLiteral("none") : label.unknownCommands.join(QLatin1Char(' ')));
    for (const QString &p : label.problems)
        lines << QStringLiteral("problem: ") + p;
    for (const Gs1Finding &f : label.gs1)
        lines << QStringLiteral("GS1 %1 %2: %3").arg(f.barcode, f.data, f.ok ? QStringLiteral("ok") : QStringLiteral("BAD - ") + f.message);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace fl::zpl
