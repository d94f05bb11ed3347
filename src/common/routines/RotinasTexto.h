#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text routines that need no database.

// Every non-overlapping occurrence of `procura` (case-sensitive, left to right) replaced by
// `substitui`; the replacement is never rescanned. An empty `procura` returns the text.
QString SubstituiTexto(const QString &texto, const QString &procura, const QString &substitui);

// Label texts stored as the hexadecimal form of little-endian 16-bit text: "41004200" is "AB".
// A trailing odd byte is dropped. Decoding stops at the first pair that is not hexadecimal:
// the characters whose bytes were all decoded before it are returned.
QString HexParaTexto(const QByteArray &hex);

// The optional-section transformation on a whole SQL text (see AtivaTrechosSQL). Always
// terminates: each round replaces one section's markers, and markers never reappear.
QString AtivaTrechosTexto(const QString &sql, const QStringList &secoes, bool ativa);

// Up to 22 characters after the first "=", or the first 22 characters when there is none.
QString ValorAposIgual(const QString &texto);
