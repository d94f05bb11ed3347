#pragma once

#include <QString>
#include <vector>

namespace fl::db {

// Lexical token of an Oracle SQL or PL/SQL text. The text of every token is kept verbatim, so
// joining all token texts gives back the input.
struct SqlToken {
    enum Kind {
        Space,        // blanks and line breaks
        Comment,      // -- to end of line, or /* ... */
        String,       // '...' with '' inside
        QuotedIdent,  // "..."
        Ident,        // name (letters, digits, _, $, #)
        Number,       // 12, 1.5, .5, 1e3
        Param,        // :name (text without the colon in `name`)
        LiteralColon, // ::
        Assign,       // :=
        OuterJoin,    // (+), blanks allowed inside
        Op,           // any other punctuation; || <= >= <> != as one token
    };
    Kind kind;
    QString text;
    QString name; // Param: the parameter name; Ident/QuotedIdent: the identifier as the engine sees it

    bool isSpace() const { return kind == Space || kind == Comment; }
    bool is(const char *op) const { return kind == Op && text == QLatin1String(op); }
    // Case-insensitive keyword test for an unquoted identifier.
    bool isWord(const char *word) const
    {
        return kind == Ident && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};

using SqlTokens = std::vector<SqlToken>;

// Splits the text into tokens. An unterminated string, quoted name or comment is an error
// (DbError naming it).
SqlTokens tokenizeSql(const QString &sql);

} // namespace fl::db
