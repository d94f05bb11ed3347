/*
 * Text helpers that keep no state and return new strings, leaving their arguments unchanged.
 * SubstituiTexto is the shared building block: AtivaTrechosTexto uses it to swap section markers
 * and to double or halve colons.
 */
#include "common/routines/RotinasTexto.h"

#include <cctype>

QString SubstituiTexto(const QString &texto, const QString &procura, const QString &substitui)
{
    // An empty search text would match at every position without advancing, and the loop below
    // would not end.
    if (procura.isEmpty())
        return texto;
    QString out;
    out.reserve(texto.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(procura, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(texto).mid(from, at - from);
        out += substitui;
        // Continues after the match and never rescans inserted text: replacing "aa" by "b" in
        // "aaa" gives "ba", and a replacement that contains the search text cannot loop.
        from = at + procura.size();
    }
    out += QStringView(texto).mid(from);
    return out;
}

// Reads UTF-16 code units with the low byte first: "41004200" gives the bytes 41 00 42 00 and the
// text "AB". Decoding stops at the first invalid pair and keeps what came before; a leftover digit
// or single byte is dropped.
QString HexParaTexto(const QByteArray &hex)
{
    const qsizetype byteCount = hex.size() / 2;
    QByteArray bytes;
    bytes.reserve(byteCount);
    for (qsizetype i = 0; i < byteCount; ++i) {
        bool ok = false;
        const int b = hex.mid(i * 2, 2).toInt(&ok, 16);
        // QByteArray::toInt accepts a sign or blanks; a pair must be two hexadecimal digits.
        if (!ok || !std::isxdigit(static_cast<unsigned char>(hex[i * 2])) || !std::isxdigit(static_cast<unsigned char>(hex[i * 2 + 1])))
            break;
        bytes.append(static_cast<char>(b));
    }
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t code = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        out += QChar(code);
    }
    return out;
}

QString AtivaTrechosTexto(const QString &sql, const QStringList &secoes, bool ativa)
{
    QString text = sql;
    for (const QString &s : secoes) {
        const QString inactiveOpen = QStringLiteral("/*") + s + QStringLiteral("(R)");
        const QString inactiveClose = s + QStringLiteral("(R)*/");
        const QString activeOpen = QStringLiteral("/*") + s + QStringLiteral("(I)*/");
        const QString activeClose = QStringLiteral("/*") + s + QStringLiteral("(F)*/");
        const QString &a = ativa ? inactiveOpen : activeOpen;
        const QString &b = ativa ? inactiveClose : activeClose;
        const QString &c = ativa ? activeOpen : inactiveOpen;
        const QString &d = ativa ? activeClose : inactiveClose;
        // Each round turns one stretch into the wanted form. The bound keeps the routine finite
        // on texts that break the opening-before-closing rule.
        for (qsizetype round = 0; round <= text.size(); ++round) {
            const qsizetype p1 = text.indexOf(a);
            const qsizetype p2 = text.indexOf(b);
            // Ends the section's work when a marker is missing or the first closing marker stands
            // before the first opening one.
            if (p1 < 0 || p2 < 0 || p2 < p1)
                break;
            const qsizetype end = p2 + b.size();
            QString middle = text.mid(p1, end - p1);
            middle = SubstituiTexto(middle, a, c);
            middle = SubstituiTexto(middle, b, d);
            // Only the cut-out stretch is changed, so colons elsewhere in the SQL stay as they
            // are. Doubling on the way off and halving on the way on restore the original text.
            middle = ativa ? SubstituiTexto(middle, QStringLiteral("::"), QStringLiteral(":"))
                           : SubstituiTexto(middle, QStringLiteral(":"), QStringLiteral("::"));
            const QString next = text.left(p1) + middle + text.mid(end);
            if (next == text)
                break;
            text = next;
        }
    }
    return text;
}

// Returns at most 22 characters from after the first equals sign, so "A=B=C" gives "B=C"; without
// a sign it returns the start of the text.
QString ValorAposIgual(const QString &texto)
{
    const qsizetype p = texto.indexOf(QLatin1Char('='));
    return p < 0 ? texto.left(22) : texto.mid(p + 1, 22);
}
