/*
 * Checks barcode data by letting zint encode it and reading the return code; the symbol itself is
 * thrown away. checkGs1() brings the data into the form zint expects, through ean13Digits() for
 * EAN-13 and gs1Bracketed() for the GS1 symbologies, and turns a refusal into a failed finding
 * with a message. Prefix tables decide how an unbracketed string is split: first the length of the
 * identifier, then that of its data.
 */
#include "platform/zpl/Gs1.h"

#include <zint.h>

#include <memory>

namespace fl::zpl {

namespace {

// Digits of the application identifier that starts a field, by its first two digits.
int aiLength(const QByteArray &two)
{
    // Prefixes in neither list are taken as two-digit identifiers: "10" gives 2, while "31" gives
    // 4, as in 3103.
    static const char *const three[] = {"23", "24", "25", "40", "41", "42", "71"};
    static const char *const four[] = {"31", "32", "33", "34", "35", "36", "39", "43", "70", "72", "80", "81", "82"};
    for (const char *t : three)
        if (two == t)
            return 3;
    for (const char *f : four)
        if (two == f)
            return 4;
    return 2;
}

// Data length of identifiers with a predefined length (the GS1 table of
// element strings that need no separator); -1 for variable-length fields.
int fixedDataLength(const QByteArray &two)
{
    struct Fixed { const char *prefix; int length; };
    // Lengths exclude the identifier: 3103001250 is identifier 3103 plus the 6 digits 001250.
    static const Fixed table[] = {{"00", 18}, {"01", 14}, {"02", 14}, {"03", 14}, {"04", 16}, {"11", 6}, {"12", 6},
                                  {"13", 6}, {"14", 6}, {"15", 6}, {"16", 6}, {"17", 6}, {"18", 6}, {"19", 6},
                                  {"20", 2}, {"31", 6}, {"32", 6}, {"33", 6}, {"34", 6}, {"35", 6}, {"36", 6}, {"41", 13}};
    for (const Fixed &f : table)
        if (two == f.prefix)
            return f.length;
    return -1;
}

// Ties the zint symbol to the scope, so the early returns in checkGs1() free it too.
struct Symbol {
    zint_symbol *s = ZBarcode_Create();
    ~Symbol() { ZBarcode_Delete(s); }
};

} // namespace

// For 011234567890123110ABC, a separator (0x1D) and 21X the result is
// [01]12345678901231[10]ABC[21]X. An empty result means failure, with the reason in *error, which
// must not be null.
QString gs1Bracketed(const QByteArray &input, QString *error)
{
    QByteArray data = input;
    data.removeIf([](char c) { return c == ' '; });
    // Data already in parentheses only needs them changed to the square brackets zint reads; its
    // identifiers are not checked here.
    if (data.contains('(')) {
        QString out = QString::fromLatin1(data);
        out.remove(QChar(0x1D));
        return out.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    }
    QString out;
    qsizetype i = 0;
    while (i < data.size() && data[i] == '\x1D')
        ++i;
    while (i < data.size()) {
        if (data.size() - i < 2) {
            *error = QStringLiteral("incomplete application identifier at position %1").arg(i + 1);
            return {};
        }
        const QByteArray two = data.mid(i, 2);
        const int len = aiLength(two);
        const QByteArray ai = data.mid(i, len);
        for (char c : ai) {
            if (c < '0' || c > '9') {
                *error = QStringLiteral("no application identifier at position %1").arg(i + 1);
                return {};
            }
        }
        i += len;
        const int fixed = fixedDataLength(two);
        QByteArray value;
        if (fixed > 0) {
            // mid() may return fewer bytes than asked; stepping by the real size keeps i inside
            // the data, and judging the short value is left to zint.
            value = data.mid(i, fixed);
            i += value.size();
        } else {
            const qsizetype gs = data.indexOf('\x1D', i);
            const qsizetype end = gs < 0 ? data.size() : gs;
            value = data.mid(i, end - i);
            i = end;
        }
        while (i < data.size() && data[i] == '\x1D')
            ++i;
        out += QLatin1Char('[') + QString::fromLatin1(ai) + QLatin1Char(']') + QString::fromLatin1(value);
    }
    if (out.isEmpty())
        *error = QStringLiteral("no GS1 data");
    return out;
}

// Returns 12 or 13 characters: longer data loses its tail, shorter is padded in front, so 12345
// becomes 000000012345. Whether they are digits is for the caller to check.
QByteArray ean13Digits(const QByteArray &data)
{
    QByteArray digits = data.trimmed();
    if (digits.size() > 13)
        digits = digits.left(13);
    if (digits.size() < 12)
        digits = QByteArray(12 - digits.size(), '0') + digits;
    return digits;
}

Gs1Finding checkGs1(const ZplElement &e)
{
    Gs1Finding f;
    f.data = QString::fromLatin1(e.data);
    Symbol sym;
    if (e.symbology == Symbology::Ean13) {
        f.barcode = QStringLiteral("EAN-13");
        const QByteArray digits = ean13Digits(e.data);
        for (char c : digits) {
            if (c < '0' || c > '9') {
                f.ok = false;
                f.message = QStringLiteral("EAN-13 data must be digits");
                return f;
            }
        }
        // With 13 digits zint verifies the last one as check digit; with 12 it computes it.
        sym.s->symbology = digits.size() == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
        const int rc = ZBarcode_Encode(sym.s, reinterpret_cast<const unsigned char *>(digits.constData()), int(digits.size()));
        if (rc >= ZINT_WARN_NONCOMPLIANT) {
            f.ok = false;
            f.message = QString::fromUtf8(sym.s->errtxt);
        }
        return f;
    }
    // Other barcodes are not judged; the finding keeps its defaults apart from data.
    if (!e.gs1)
        return f;
    f.barcode = e.symbology == Symbology::DataMatrix ? QStringLiteral("GS1 DataMatrix") : QStringLiteral("GS1-128");
    QString problem;
    const QString bracketed = gs1Bracketed(e.data, &problem);
    // When splitting failed the raw data stays, so that the finding still shows what was read.
    f.data = bracketed.isEmpty() ? f.data : bracketed;
    if (bracketed.isEmpty()) {
        f.ok = false;
        f.message = problem;
        return f;
    }
    sym.s->symbology = e.symbology == Symbology::DataMatrix ? BARCODE_DATAMATRIX : BARCODE_GS1_128;
    sym.s->input_mode = GS1_MODE;
    const QByteArray bytes = bracketed.toLatin1();
    // zint reports what breaks the GS1 rules of an identifier (check digit, date, digits only)
    // as a "non-compliant" warning and still encodes: for this check it is a failure.
    const int rc = ZBarcode_Encode(sym.s, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    if (rc >= ZINT_WARN_NONCOMPLIANT) {
        f.ok = false;
        f.message = QString::fromUtf8(sym.s->errtxt);
    }
    return f;
}

} // namespace fl::zpl
