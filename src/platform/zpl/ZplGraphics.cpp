/*
 * Decodes downloaded graphics into one-bit images and keeps them in a store with a byte budget.
 * decodeDownload checks the declared sizes, sends the data to expandHex or decodeBase64 by its
 * leading marker, and copies the resulting rows into a QImage. Data that ends early is padded with
 * white, so a result can carry an image and an error at once. GraphicStore looks names up exactly
 * as given, so callers pass them through normaliseGraphicName first.
 */
#include "platform/zpl/ZplGraphics.h"

#include "platform/zpl/ZplCommands.h"

#include <QRegularExpression>

namespace fl::zpl {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Expands the printer's compressed hexadecimal into raw bytes, row by row.
bool expandHex(const QByteArray &data, int total, int perRow, QByteArray *out, QString *error)
{
    const int rowNibbles = perRow * 2;
    QByteArray nibbles;               // nibble values of the current row
    QByteArray previousRow;
    nibbles.reserve(rowNibbles);
    out->reserve(total);
    // Completes the current row with zero nibbles, packs two nibbles per byte, and remembers the
    // row for a later ':'.
    auto flushRow = [&]() {
        while (nibbles.size() < rowNibbles)
            nibbles.append('\0');
        QByteArray row(perRow, '\0');
        for (int k = 0; k < perRow; ++k)
            row[k] = static_cast<char>((nibbles[2 * k] << 4) | nibbles[2 * k + 1]);
        out->append(row);
        previousRow = row;
        nibbles.clear();
    };
    int repeat = 0;
    for (const char c : data) {
        if (out->size() >= total)
            break;
        // Counts add up until the next hex digit: 'h' is 40 and 'I' is 3, so "hIF" means 43 times
        // F. The upper-case letters cover 1 to 19, the lower-case ones 20 to 400 in steps of 20.
        if (c >= 'G' && c <= 'Y') {
            repeat += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            repeat += (c - 'g' + 1) * 20;
        } else if (c == ',') {
            // A comma fills the rest of the row with white. Straight after a complete row it
            // therefore produces a whole white row.
            while (nibbles.size() < rowNibbles)
                nibbles.append('\0');
            flushRow();
            repeat = 0;
        } else if (c == '!') {
            // The same as the comma, but the rest of the row becomes black.
            while (nibbles.size() < rowNibbles)
                nibbles.append('\x0F');
            flushRow();
            repeat = 0;
        } else if (c == ':') {
            if (!nibbles.isEmpty())
                flushRow();
            // previousRow is left as it is, so several colons in a row repeat the same row. With
            // no row before it, a colon gives a white one.
            out->append(previousRow.isEmpty() ? QByteArray(perRow, '\0') : previousRow);
            repeat = 0;
        } else {
            const int v = hexValue(c);
            if (v < 0) {
                // Whitespace is skipped without clearing the count, so a line break may stand
                // between a count and its digit.
                if (static_cast<unsigned char>(c) <= ' ')
                    continue;
                *error = QStringLiteral("invalid character '%1' in graphic data").arg(QLatin1Char(c));
                return false;
            }
            // A digit without a count is written once. A run longer than the row carries on into
            // the next one.
            for (int k = 0; k < (repeat > 0 ? repeat : 1); ++k) {
                nibbles.append(static_cast<char>(v));
                if (nibbles.size() == rowNibbles)
                    flushRow();
            }
            repeat = 0;
        }
    }
    if (!nibbles.isEmpty())
        flushRow();
    // Short data sets the message but still returns true; decodeDownload then delivers the padded
    // image together with the error.
    if (out->size() < total) {
        *error = QStringLiteral("graphic data ends after %1 of %2 bytes").arg(out->size()).arg(total);
        out->append(QByteArray(total - out->size(), '\0'));
    }
    // The size is tested once per input character, so a long run may have written rows beyond the
    // total.
    out->truncate(total);
    return true;
}

bool decodeBase64(const QByteArray &data, QByteArray *out, QString *error)
{
    // ":Z64:<base64>:<crc>" (zlib) or ":B64:<base64>:<crc>".
    const bool zlib = data.startsWith(":Z64:");
    QByteArray body = data.mid(5);
    const qsizetype colon = body.indexOf(':');
    // The checksum has to go before decoding: a colon is not a base64 character and would make the
    // strict decoder reject the whole body.
    if (colon >= 0)
        body.truncate(colon);
    body.removeIf([](char c) { return static_cast<unsigned char>(c) <= ' '; });
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *error = QStringLiteral("invalid base64 graphic data");
        return false;
    }
    if (!zlib) {
        *out = *decoded;
        return true;
    }
    // qUncompress wants the expected size in front of the zlib stream; it checks the real one.
    QByteArray framed(4, '\0');
    // Written big-endian: 64 MiB is 0x04000000, giving the bytes 04 00 00 00.
    const quint32 guess = 64u * 1024u * 1024u;
    framed[0] = static_cast<char>(guess >> 24);
    framed[1] = static_cast<char>((guess >> 16) & 0xFF);
    framed[2] = static_cast<char>((guess >> 8) & 0xFF);
    framed[3] = static_cast<char>(guess & 0xFF);
    *out = qUncompress(framed + *decoded);
    if (out->isEmpty()) {
        *error = QStringLiteral("invalid compressed graphic data");
        return false;
    }
    return true;
}

} // namespace

QString normaliseGraphicName(const QByteArray &name)
{
    // "logo" becomes "R:LOGO.GRF" and "E:logo" becomes "E:LOGO.GRF". Wildcards pass through, so
    // "*" becomes "R:*.GRF".
    QString n = QString::fromLatin1(name).trimmed().toUpper();
    if (n.size() < 2 || n.at(1) != QLatin1Char(':'))
        n.prepend(QStringLiteral("R:"));
    if (!n.contains(QLatin1Char('.')))
        n.append(QStringLiteral(".GRF"));
    return n;
}

GraphicDownload decodeDownload(const QByteArray &params, qsizetype maxBytes)
{
    GraphicDownload g;
    // Four parts at most, because a comma within the data is a compression code.
    const QList<QByteArray> parts = splitParams(params, 4);
    if (parts.size() < 4) {
        g.error = QStringLiteral("graphic download without data");
        return g;
    }
    g.name = normaliseGraphicName(parts[0]);
    bool okTotal = false, okRow = false;
    const qint64 total = parts[1].trimmed().toLongLong(&okTotal);
    const qint64 perRow = parts[2].trimmed().toLongLong(&okRow);
    // The total must be a whole number of rows, since the image height is derived from it: 512
    // bytes at 16 per row is 128 dots wide and 32 high.
    if (!okTotal || !okRow || total <= 0 || perRow <= 0 || total % perRow != 0) {
        g.error = QStringLiteral("graphic %1: invalid size %2,%3").arg(g.name, QString::fromLatin1(parts[1]), QString::fromLatin1(parts[2]));
        return g;
    }
    // These limits come before the narrowing to int below, so a caller that passes its own
    // maxBytes must keep it within the int range.
    if (total > maxBytes || perRow > 8192) {
        g.error = QStringLiteral("graphic %1: %2 bytes is more than the printer accepts").arg(g.name).arg(total);
        return g;
    }
    QByteArray raw;
    const QByteArray data = parts[3].trimmed();
    QString problem;
    const bool ok = (data.startsWith(":Z64:") || data.startsWith(":B64:")) ? decodeBase64(data, &raw, &problem)
                                                                          : expandHex(data, int(total), int(perRow), &raw, &problem);
    if (!ok) {
        g.error = QStringLiteral("graphic %1: %2").arg(g.name, problem);
        return g;
    }
    // Reached with base64 data that decodes to too few bytes; expandHex has already padded its own
    // output. Surplus decoded bytes are not copied below.
    if (raw.size() < total) {
        problem = QStringLiteral("graphic data ends after %1 of %2 bytes").arg(raw.size()).arg(total);
        raw.append(QByteArray(total - raw.size(), '\0'));
    }
    const int width = int(perRow * 8);
    const int height = int(total / perRow);
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Rows are copied one at a time because QImage aligns scan lines to four bytes: a 3-byte row
    // occupies 4 bytes in the image.
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), raw.constData() + qsizetype(y) * perRow, size_t(perRow));
    g.image = image;
    if (!problem.isEmpty())
        g.error = QStringLiteral("graphic %1: %2").arg(g.name, problem); // drawn, but reported
    return g;
}

GraphicDownload decodeGrfFile(const QByteArray &fileText)
{
    const ZplTokens tokens = tokenize(fileText);
    // The first download decides the result, even when it fails to decode.
    for (const ZplCommand &c : tokens.commands) {
        if (c.name == "DG")
            return decodeDownload(c.params);
    }
    GraphicDownload g;
    g.error = QStringLiteral("no graphic download (~DG) in the file");
    return g;
}

bool GraphicStore::store(const QString &name, const QImage &image, QString *error)
{
    const qsizetype size = image.sizeInBytes();
    const qsizetype old = m_graphics.contains(name) ? m_graphics.value(name).sizeInBytes() : 0;
    // The graphic being replaced is credited first: with a budget of 100, 90 used and an old
    // version of 30, a new one of 40 just fits. On refusal the old graphic stays. Sizes are those
    // of the QImage, including its row padding.
    if (m_used - old + size > m_budget) {
        if (error)
            *error = QStringLiteral("graphic %1 not stored: printer memory full (%2 of %3 bytes used)").arg(name).arg(m_used).arg(m_budget);
        return false;
    }
    m_graphics.insert(name, image);
    m_used += size - old;
    return true;
}

void GraphicStore::remove(const QString &name)
{
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(name, QRegularExpression::UnanchoredWildcardConversion),
                                     QRegularExpression::CaseInsensitiveOption);
    for (auto it = m_graphics.begin(); it != m_graphics.end();) {
        const QRegularExpressionMatch m = pattern.match(it.key());
        // The pattern is not anchored, so the match must also cover the whole key; otherwise a
        // name contained in a longer one would remove that too.
        if (m.hasMatch() && m.capturedLength() == it.key().size()) {
            m_used -= it.value().sizeInBytes();
            it = m_graphics.erase(it);
        } else {
            ++it;
        }
    }
}

void GraphicStore::clear()
{
    m_graphics.clear();
    m_used = 0;
}

} // namespace fl::zpl
