/*
 * Runs the commands of one label in order and builds the list of elements to draw. State holds
 * both settings that last, such as default font, units and home position, and the field being
 * assembled, which commitField turns into a text or barcode element and then clears. Boxes,
 * circles, diagonals and recalled graphics are added as soon as their command is met, so elements
 * keep stream order. The graphic store belongs to the caller, so downloads and deletions outlast
 * the label. Trouble is recorded in the label and does not stop the run.
 */
#include "platform/zpl/ZplInterpreter.h"

#include "platform/zpl/Gs1.h"

#include <QSet>
#include <cmath>

namespace fl::zpl {

namespace {

Orientation orientationOf(const QByteArray &p, Orientation fallback)
{
    const QByteArray t = p.trimmed().toUpper();
    if (t.isEmpty())
        return fallback;
    switch (t[0]) {
    case 'N': return Orientation::Normal;
    case 'R': return Orientation::Rotated;
    case 'I': return Orientation::Inverted;
    case 'B': return Orientation::Bottom;
    default: return fallback;
    }
}

bool yesNo(const QList<QByteArray> &p, int i, bool fallback)
{
    if (i >= p.size() || p[i].trimmed().isEmpty())
        return fallback;
    // Once a value is present the fallback no longer applies: anything that does not start with Y
    // counts as no.
    return p[i].trimmed().toUpper().startsWith('Y');
}

char letter(const QList<QByteArray> &p, int i, char fallback)
{
    if (i >= p.size() || p[i].trimmed().isEmpty())
        return fallback;
    const char c = p[i].trimmed().at(0);
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// Default cell of the printer's bitmap fonts at 203 dpi (height, width).
QSize bitmapFontCell(char font)
{
    // QSize takes the width first, so font A is 5 dots wide and 9 high. The invalid size returned
    // for other fonts tells fontFrom to treat them as scalable.
    switch (font) {
    case 'A': return {5, 9};
    case 'B': return {7, 11};
    case 'C':
    case 'D': return {10, 18};
    case 'E': return {15, 28};
    case 'F': return {13, 26};
    case 'G': return {40, 60};
    case 'H': return {13, 21};
    default: return {};
    }
}

// Decodes ^FH escapes: the indicator followed by two hexadecimal digits is that byte.
QByteArray decodeHexEscapes(const QByteArray &data, char indicator)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        // An escape needs two characters after the indicator; if they are not a number, the
        // indicator stays as ordinary data. With '_' as indicator, "_C3_A9" becomes the two bytes
        // C3 A9.
        if (data[i] == indicator && i + 2 < data.size()) {
            bool ok = false;
            const int v = data.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 2;
                continue;
            }
        }
        out.append(data[i]);
    }
    return out;
}

// ^BC data in its default mode: the printer's subset invocation codes (">;", ">:", ">9", ">5",
// ">6", ">7") steer the encoding and are not data; ">8" is FNC1, kept as a group separator.
QByteArray code128Data(const QByteArray &raw, bool *gs1)
{
    QByteArray out;
    *gs1 = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // ">;>80107891234567895" yields "0107891234567895" with gs1 set: the start code is
        // dropped, and ">8" with nothing before it marks GS1 data. A later ">8" becomes a
        // separator, and ">0" a literal '>'.
        if (raw[i] == '>' && i + 1 < raw.size()) {
            const char c = raw[i + 1];
            if (c == ';' || c == ':' || c == '9' || c == '5' || c == '6' || c == '7') {
                ++i;
                continue;
            }
            if (c == '8') {
                if (out.isEmpty())
                    *gs1 = true;
                else
                    out.append('\x1D');
                ++i;
                continue;
            }
            if (c == '0') {
                out.append('>');
                ++i;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return out;
}

// The members up to reverseAll persist from field to field. Of the rest, resetField leaves the
// origin, so a field without its own ^FO or ^FT is placed at the last one, and the font values,
// which count only while fontSet is true.
struct State {
    int dpi = 203;
    double unit = 1.0;          // ^MU: dots of this printer per unit of the layout
    QPoint home;
    Orientation defaultOrientation = Orientation::Normal;
    char defaultFont = 'A';
    int defaultFontHeight = 9;
    int defaultFontWidth = 5;
    int byModule = 2;
    double byRatio = 3.0;
    int byHeight = 10;
    bool utf8 = false;
    bool reverseAll = false;

    // The field being built.
    QPoint origin;
    bool typeset = false;
    bool fontSet = false;
    char font = 'A';
    int fontHeight = 9;
    int fontWidth = 5;
    Orientation fontOrientation = Orientation::Normal;
    int fbWidth = 0, fbLines = 1, fbSpacing = 0, fbIndent = 0;
    char fbJustify = 'L';
    char hexIndicator = 0;
    bool reverse = false;
    bool hasBarcode = false;
    ZplElement barcode;
    QByteArray data;
    bool hasData = false;

    // Converts a length in layout units to whole dots. The fallback is returned as it is, so it
    // must already be in dots.
    int dots(const QByteArray &p, int fallback) const
    {
        bool ok = false;
        const double v = p.trimmed().toDouble(&ok);
        return ok ? int(std::lround(v * unit)) : fallback;
    }
    int at(const QList<QByteArray> &p, int i, int fallback) const { return i < p.size() ? dots(p[i], fallback) : fallback; }
    // For counts and factors, which ^MU must not scale.
    static int number(const QList<QByteArray> &p, int i, int fallback)
    {
        bool ok = false;
        const int v = i < p.size() ? p[i].trimmed().toInt(&ok) : 0;
        return ok ? v : fallback;
    }

    // Runs at the end of each field, also one without data, so ^FR, ^FB, ^FH, ^A and barcode
    // settings do not leak into the next.
    void resetField()
    {
        fontSet = false;
        fbWidth = 0;
        fbLines = 1;
        fbSpacing = 0;
        fbIndent = 0;
        fbJustify = 'L';
        hexIndicator = 0;
        reverse = false;
        hasBarcode = false;
        barcode = ZplElement();
        data.clear();
        hasData = false;
    }

    // Copies the position and reverse flag as they are now; commitField refreshes them for
    // barcodes.
    ZplElement base(ZplElement::Kind kind, const QByteArray &command) const
    {
        ZplElement e;
        e.kind = kind;
        e.origin = origin;
        e.typeset = typeset;
        e.reverse = reverse || reverseAll;
        e.command = QString::fromLatin1(command);
        return e;
    }
};

} // namespace

// Lists commands that interpretLabel passes over without reporting them as unknown. ^CC and ^CT
// are among them because tokenize has already applied them.
bool isPrinterSettingCommand(const ZplCommand &c)
{
    static const QSet<QByteArray> names = {"FX", "MM", "MN", "MT", "MD", "SD", "PR", "PM", "JU", "JZ", "XB", "TA",
                                           "JS", "LT", "LS", "PF", "CC", "CT", "PON"};
    return names.contains(c.name);
}

ZplLabel interpretLabel(const QList<ZplCommand> &commands, int dpi, GraphicStore &store)
{
    ZplLabel label;
    label.dpi = dpi;
    State st;
    st.dpi = dpi;
    int width = 0, length = 0;
    bool inverted = false;
    QSet<QByteArray> unknownSeen;

    auto text = [&](const QByteArray &bytes) { return st.utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes); };
    auto problem = [&](const QString &p) { label.problems.append(p); };

    // Called by ^FS, by the next ^FO or ^FT when ^FS is absent, by ^XZ, and at the end of the
    // stream. Without ^FD or ^FV data no element is made, which is the normal case for the ^FS
    // after a ^GB.
    auto commitField = [&]() {
        if (!st.hasData) {
            st.resetField();
            return;
        }
        // Escapes are decoded after all data parts have been joined, and before the barcode
        // handling, so a decoded byte is seen there as data.
        QByteArray data = st.hexIndicator ? decodeHexEscapes(st.data, st.hexIndicator) : st.data;
        if (st.hasBarcode) {
            ZplElement e = st.barcode;
            e.origin = st.origin;
            e.typeset = st.typeset;
            // ^FR may come after the barcode command, so the flag copied when the barcode was set
            // up can be out of date.
            e.reverse = st.reverse || st.reverseAll;
            if (e.symbology == Symbology::Code128) {
                // In these modes the data counts as GS1 without a leading ">8", and each ">8"
                // becomes a separator.
                if (e.mode == 'D' || e.mode == 'U') {
                    e.gs1 = true;
                    data.replace(">8", "\x1D");
                } else if (e.mode == 'N') {
                    bool gs1 = false;
                    data = code128Data(data, &gs1);
                    e.gs1 = gs1;
                }
            } else if (e.symbology == Symbology::QrCode) {
                // "<error correction><input mode>,<data>"; manual input names a data type.
                const qsizetype comma = data.indexOf(',');
                // "QA,hello" sets error correction Q and leaves "hello". With manual input,
                // "HM,B0005hello" also loses the type letter and its four-digit length. A comma
                // further in than the fourth character is taken as part of the data.
                if (comma >= 0 && comma <= 3) {
                    const QByteArray head = data.left(comma).toUpper();
                    if (!head.isEmpty() && QByteArray("HQML").contains(head[0]))
                        e.mode = head[0];
                    data = data.mid(comma + 1);
                    if (head.size() >= 2 && head[1] == 'M' && !data.isEmpty()) {
                        const char type = char(data[0] & ~0x20);
                        data = data.mid(type == 'B' ? 5 : 1);
                    }
                }
            }
            // The element carries UTF-8 whatever ^CI says, because encodeBarcode first offers the
            // bytes to zint as UTF-8.
            e.data = st.utf8 ? data : QString::fromLatin1(data).toUtf8();
            label.elements.append(e);
            const Gs1Finding f = checkGs1(label.elements.last());
            // An empty name means there was nothing to check. The index is filled in here because
            // checkGs1 sees just the one element.
            if (!f.barcode.isEmpty()) {
                Gs1Finding finding = f;
                finding.element = int(label.elements.size() - 1);
                label.gs1.append(finding);
            }
        } else {
            ZplElement e = st.base(ZplElement::Kind::Text, QByteArray("A") + st.font);
            e.text = text(data);
            // Defaults are read when the field is committed, so a ^CF or ^FW placed between ^FO
            // and ^FS still affects text without its own ^A.
            e.font = st.fontSet ? st.font : st.defaultFont;
            e.fontHeight = st.fontSet ? st.fontHeight : st.defaultFontHeight;
            e.fontWidth = st.fontSet ? st.fontWidth : st.defaultFontWidth;
            e.orientation = st.fontSet ? st.fontOrientation : st.defaultOrientation;
            e.blockWidth = st.fbWidth;
            e.blockLines = st.fbLines;
            e.blockSpacing = st.fbSpacing;
            e.blockJustify = st.fbJustify;
            e.blockIndent = st.fbIndent;
            label.elements.append(e);
        }
        st.resetField();
    };

    // Works out the font size from two neighbouring parameters, height then width, treating zero
    // or absent as not given. Font A at height 20 rounds 20/9 to a factor of 2, so it becomes 18
    // high and 10 wide. A scalable font uses one given value for both, and the default height when
    // neither is given.
    auto fontFrom = [&](char f, const QList<QByteArray> &p, int hIndex, int &h, int &w) {
        const QSize cell = bitmapFontCell(f);
        int hh = st.at(p, hIndex, 0);
        int ww = st.at(p, hIndex + 1, 0);
        if (cell.isValid()) {
            // Bitmap fonts grow in whole multiples of their cell.
            const int mh = hh > 0 ? qMax(1, int(std::lround(double(hh) / cell.height()))) : (ww > 0 ? qMax(1, int(std::lround(double(ww) / cell.width()))) : 1);
            const int mw = ww > 0 ? qMax(1, int(std::lround(double(ww) / cell.width()))) : mh;
            h = cell.height() * mh;
            w = cell.width() * mw;
        } else {
            h = hh > 0 ? hh : (ww > 0 ? ww : st.defaultFontHeight);
            w = ww > 0 ? ww : h;
        }
    };

    for (const ZplCommand &c : commands) {
        const QByteArray &n = c.name;
        const QList<QByteArray> p = splitParams(c.params);
        if (c.prefix == '^' && n == "XA") {
            continue;
        } else if (c.prefix == '^' && n == "XZ") {
            commitField();
        } else if (n == "FO" || n == "FT") {
            commitField();
            // The home position is added at this moment, so a later ^LH does not move a field
            // already placed.
            st.origin = QPoint(st.at(p, 0, 0), st.at(p, 1, 0)) + st.home;
            st.typeset = n == "FT";
        } else if (n == "FD" || n == "FV") {
            // Appended, so several ^FD or ^FV parts before one ^FS form a single field.
            st.data += c.params;
            st.hasData = true;
        } else if (n == "FS") {
            commitField();
        } else if (n == "FH") {
            st.hexIndicator = c.params.trimmed().isEmpty() ? '_' : c.params.trimmed().at(0);
        } else if (n == "FR") {
            st.reverse = true;
        } else if (n == "FB") {
            st.fbWidth = st.at(p, 0, 0);
            st.fbLines = qMax(1, State::number(p, 1, 1));
            st.fbSpacing = st.at(p, 2, 0);
            st.fbJustify = letter(p, 3, 'L');
            st.fbIndent = st.at(p, 4, 0);
        } else if (n == "A" || n == "A@") {
            // tokenize leaves the font character at the start of the parameters, so the list
            // proper begins one byte later. "0N,30,20" gives font 0, orientation N, height 30 and
            // width 20. ^A@ is treated as font 0 and the font file it names is not used.
            const char f = n == "A" ? (c.params.isEmpty() ? 'A' : char(c.params[0] >= 'a' && c.params[0] <= 'z' ? c.params[0] - 32 : c.params[0])) : '0';
            const QList<QByteArray> rest = n == "A" ? splitParams(c.params.mid(1)) : p;
            st.font = f;
            st.fontOrientation = orientationOf(rest.value(0), st.defaultOrientation);
            fontFrom(f, rest, 1, st.fontHeight, st.fontWidth);
            st.fontSet = true;
        } else if (n == "CF") {
            st.defaultFont = letter(p, 0, st.defaultFont);
            fontFrom(st.defaultFont, p, 1, st.defaultFontHeight, st.defaultFontWidth);
        } else if (n == "FW") {
            st.defaultOrientation = orientationOf(p.value(0), Orientation::Normal);
        } else if (n == "CI") {
            // Any other number, or none, switches back to Latin-1.
            st.utf8 = State::number(p, 0, 0) == 28;
        } else if (n == "LH") {
            st.home = QPoint(st.at(p, 0, 0), st.at(p, 1, 0));
        } else if (n == "LL") {
            length = st.at(p, 0, length);
        } else if (n == "PW") {
            width = st.at(p, 0, width);
        } else if (n == "PQ") {
            label.quantity = qMax(1, State::number(p, 0, 1));
        } else if (n == "LR") {
            st.reverseAll = yesNo(p, 0, false);
        } else if (n == "PO") {
            inverted = letter(p, 0, 'N') == 'I';
        } else if (n == "MU") {
            const char units = letter(p, 0, 'D');
            const int from = State::number(p, 1, 0);
            const int to = State::number(p, 2, 0);
            // At 203 dpi a millimetre is about 7.99 dots, so 10 mm rounds to 80. In dot mode a
            // pair such as 150,300 gives a factor of 2. Leaving the parameters out returns to
            // plain dots.
            st.unit = units == 'I' ? dpi : units == 'M' ? dpi / 25.4 : 1.0;
            if (units == 'D' && from > 0 && to > 0)
                st.unit = double(to) / double(from);
        } else if (n == "BY") {
            // Missing or unreadable values keep the earlier setting: "^BY3" after "^BY2,2.5,80"
            // changes the module width alone. The module width is stored unscaled and multiplied
            // by the unit when a barcode command uses it, whereas the height is scaled here.
            st.byModule = qBound(1, State::number(p, 0, st.byModule), 10);
            bool ok = false;
            const double r = p.value(1).trimmed().toDouble(&ok);
            if (ok)
                st.byRatio = qBound(2.0, r, 3.0);
            st.byHeight = st.at(p, 2, st.byHeight);
        } else if (n == "BC" || n == "BE" || n == "B2" || n == "B3" || n == "BQ" || n == "BX") {
            ZplElement e = st.base(ZplElement::Kind::Barcode, c.code());
            e.moduleWidth = qMax(1, int(std::lround(st.byModule * st.unit)));
            e.ratio = st.byRatio;
            // Height from ^BY, which the linear symbologies below replace when the command gives
            // its own.
            e.height = st.byHeight;
            e.orientation = orientationOf(p.value(0), st.defaultOrientation);
            if (n == "BC") {
                e.symbology = Symbology::Code128;
                e.height = st.at(p, 1, e.height);
                e.interpretation = yesNo(p, 2, true);
                e.interpretationAbove = yesNo(p, 3, false);
                e.checkDigit = yesNo(p, 4, false);
                e.mode = letter(p, 5, 'N');
            } else if (n == "BE") {
                e.symbology = Symbology::Ean13;
                e.height = st.at(p, 1, e.height);
                e.interpretation = yesNo(p, 2, true);
                e.interpretationAbove = yesNo(p, 3, false);
            } else if (n == "B2") {
                e.symbology = Symbology::Interleaved2of5;
                e.height = st.at(p, 1, e.height);
                e.interpretation = yesNo(p, 2, true);
                e.interpretationAbove = yesNo(p, 3, false);
                e.checkDigit = yesNo(p, 4, false);
            } else if (n == "B3") {
                e.symbology = Symbology::Code39;
                // Here the check digit comes before the height, unlike in the other linear
                // barcodes, so the later indexes shift by one.
                e.checkDigit = yesNo(p, 1, false);
                e.height = st.at(p, 2, e.height);
                e.interpretation = yesNo(p, 3, true);
                e.interpretationAbove = yesNo(p, 4, false);
            } else if (n == "BQ") {
                e.symbology = Symbology::QrCode;
                e.interpretation = false;
                e.orientation = Orientation::Normal;
                const int defaultMag = dpi >= 600 ? 6 : dpi >= 300 ? 3 : 2;
                e.magnification = qBound(1, State::number(p, 2, defaultMag), 100);
                // Provisional; commitField replaces it when the field data begins with its own
                // error correction letter.
                e.mode = 'Q';
            } else {
                e.symbology = Symbology::DataMatrix;
                e.interpretation = false;
                e.magnification = qMax(1, st.at(p, 1, qMax(1, st.byModule * 2)));
            }
            // Held back until the field is committed, since the data comes in a later command. A
            // second barcode command before that replaces this one.
            st.barcode = e;
            st.hasBarcode = true;
        } else if (n == "GB" || n == "GC" || n == "GD") {
            ZplElement e = st.base(n == "GB" ? ZplElement::Kind::Box : n == "GC" ? ZplElement::Kind::Circle : ZplElement::Kind::Diagonal, c.code());
            if (n == "GC") {
                e.width = qMax(3, st.at(p, 0, 3));
                e.height = e.width;
                e.thickness = qMax(1, st.at(p, 1, 1));
                e.white = letter(p, 2, 'B') == 'W';
            } else {
                e.thickness = qMax(1, st.at(p, 2, 1));
                e.width = qMax(e.thickness, st.at(p, 0, e.thickness));
                e.height = qMax(e.thickness, st.at(p, 1, e.thickness));
                e.white = letter(p, 3, 'B') == 'W';
                if (n == "GB")
                    e.rounding = qBound(0, State::number(p, 4, 0), 8);
                else
                    e.leaning = letter(p, 4, 'R') == 'L';
            }
            label.elements.append(e);
        } else if (n == "XG") {
            ZplElement e = st.base(ZplElement::Kind::Graphic, c.code());
            e.graphicName = normaliseGraphicName(p.value(0));
            e.magX = qBound(1, State::number(p, 1, 1), 10);
            e.magY = qBound(1, State::number(p, 2, 1), 10);
            // Checked at this point in the stream, so a download further on does not count. The
            // element is added either way.
            if (!store.contains(e.graphicName))
                problem(QStringLiteral("^XG: graphic %1 is not in the printer's memory").arg(e.graphicName));
            label.elements.append(e);
        } else if (n == "DG") {
            const GraphicDownload g = decodeDownload(c.params);
            QString err = g.error;
            // A padded graphic has both an image and an error; it is stored and still reported.
            // store writes to err when it refuses, so otherwise the decoding message survives.
            if (!g.image.isNull())
                store.store(g.name, g.image, &err);
            if (!err.isEmpty())
                problem(c.code() + QStringLiteral(": ") + err);
        } else if (n == "ID") {
            store.remove(normaliseGraphicName(p.value(0)));
        } else if (isPrinterSettingCommand(c)) {
            continue;
        } else {
            const QByteArray code = c.code();
            // Each unknown command is listed once, in the order of first appearance.
            if (!unknownSeen.contains(code)) {
                unknownSeen.insert(code);
                label.unknownCommands.append(QString::fromLatin1(code));
            }
        }
    }
    // Rescues a field when the stream stops before its ^FS or ^XZ.
    if (st.hasData)
        commitField();
    // Without a usable ^PW the label is taken as four inches wide, 812 dots at 203 dpi. The length
    // stays 0 when no ^LL gave one.
    label.widthDots = width > 0 ? width : 4 * dpi;
    label.lengthDots = length;
    label.upsideDown = inverted;
    // True when ^XZ is the very last command; anything after it makes this false.
    label.terminated = !commands.isEmpty() && commands.last().name == "XZ";
    return label;
}

} // namespace fl::zpl
