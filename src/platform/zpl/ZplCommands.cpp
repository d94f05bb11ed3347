/*
 * Splits a ZPL byte stream into commands in a single pass. tokenize finds a prefix, reads the
 * name, takes the bytes up to the next prefix as parameters, and counts printable bytes that
 * belong to no command. The name decides where the parameters end and whether line breaks stay in
 * them. splitParams is the second step, which callers apply to a command's parameters when they
 * want them as a list.
 */
#include "platform/zpl/ZplCommands.h"

namespace fl::zpl {

namespace {

bool isDataCommand(const QByteArray &name)
{
    return name == "FD" || name == "FV";
}

bool isDownloadCommand(const QByteArray &name)
{
    return name == "DG" || name == "DY" || name == "DB" || name == "DU";
}

QByteArray withoutLineBreaks(QByteArray bytes)
{
    bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return bytes;
}

} // namespace

ZplTokens tokenize(const QByteArray &zpl)
{
    ZplTokens out;
    char caret = '^';
    char tilde = '~';
    const qsizetype n = zpl.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = zpl[i];
        if (c != caret && c != tilde) {
            // The unsigned comparison makes bytes from 0x80 up count as stray, while spaces and
            // control characters are ignored.
            if (static_cast<unsigned char>(c) > ' ') {
                if (out.strayExample.size() < 32)
                    out.strayExample.append(c);
                ++out.strayBytes;
            }
            ++i;
            continue;
        }
        ZplCommand cmd;
        cmd.prefix = c == caret ? '^' : '~';
        cmd.offset = i;
        qsizetype p = i + 1;
        // The name: two characters, skipping line breaks; ^A<font> is "A" followed by its font.
        QByteArray name;
        while (p < n && name.size() < 2) {
            const char d = zpl[p++];
            if (d == '\r' || d == '\n')
                continue;
            // A prefix inside the name ends it early and is left for the next round, so a name can
            // be shorter than two characters or empty.
            if (d == caret || d == tilde) {
                --p;
                break;
            }
            name.append(static_cast<char>(d >= 'a' && d <= 'z' ? d - 32 : d));
        }
        // The font character was read as part of the name, so it is handed back: "^A0N,30,20"
        // becomes name "A" with parameters "0N,30,20".
        if (cmd.prefix == '^' && name.size() == 2 && name[0] == 'A' && name[1] != '@') {
            name.chop(1);
            --p;
        }
        cmd.name = name;
        const bool data = cmd.prefix == '^' && isDataCommand(name);
        const bool download = isDownloadCommand(name);
        qsizetype end = p;
        while (end < n) {
            const char d = zpl[end];
            if (d == caret || (!data && d == tilde))
                break;
            ++end;
        }
        // Download data keeps its line breaks; the graphic decoders skip whitespace themselves.
        cmd.params = download ? zpl.mid(p, end - p) : withoutLineBreaks(zpl.mid(p, end - p));
        i = end;
        if (cmd.prefix == '^' && (name == "XA" || name == "XZ" || name == "FS" || name == "FR")) {
            // These take no parameters: whatever follows them is stray data.
            for (const char d : cmd.params) {
                if (static_cast<unsigned char>(d) > ' ') {
                    if (out.strayExample.size() < 32)
                        out.strayExample.append(d);
                    ++out.strayBytes;
                }
            }
            cmd.params.clear();
        }
        if ((name == "CC" || name == "CT") && !cmd.params.isEmpty()) {
            const char next = cmd.params.at(0);
            if (static_cast<unsigned char>(next) > ' ') {
                if (name == "CC")
                    caret = next;
                else
                    tilde = next;
            }
        }
        out.commands.append(std::move(cmd));
    }
    return out;
}

QList<QByteArray> splitParams(const QByteArray &params, int maxParts)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (true) {
        // The last allowed part keeps its commas: "R:A.GRF,8,1,FF,!" with maxParts 4 ends in
        // "FF,!". Empty input gives one empty part, not an empty list.
        if (maxParts > 0 && parts.size() == maxParts - 1) {
            parts.append(params.mid(start));
            break;
        }
        const qsizetype comma = params.indexOf(',', start);
        if (comma < 0) {
            parts.append(params.mid(start));
            break;
        }
        parts.append(params.mid(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

} // namespace fl::zpl
