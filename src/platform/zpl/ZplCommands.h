#pragma once

#include <QByteArray>
#include <QList>

namespace fl::zpl {

// One command of a ZPL stream: prefix '^' or '~' (whatever the stream's current prefixes are,
// they are reported as the standard ones), its name in upper case ("FO", "A" for ^A<font>,
// "A@", "BC", "DG", ...) and its raw parameter bytes up to the next command. Line breaks in
// parameters are removed (printers ignore them), except for field data where they are kept
// out too, as printers do.
struct ZplCommand {
    char prefix = '^';
    QByteArray name;
    QByteArray params;
    qsizetype offset = 0; // byte offset of the prefix in the input

    QByteArray code() const { return QByteArray(1, prefix) + name; }
};

struct ZplTokens {
    QList<ZplCommand> commands;
    qsizetype strayBytes = 0;     // printable bytes outside any command (garbage)
    QByteArray strayExample;      // the first few of them, for the report
};

// Splits ZPL text into commands. Follows ^CC/~CC (caret change) and ^CT/~CT (tilde change).
// Field data (^FD, ^FV) ends only at the next caret, so it may hold a tilde; download data
// (~DG, ^DG, ~DY) ends at the next caret or tilde.
ZplTokens tokenize(const QByteArray &zpl);

// Splits a parameter list at commas; missing trailing parameters are simply absent.
QList<QByteArray> splitParams(const QByteArray &params, int maxParts = -1);

} // namespace fl::zpl
