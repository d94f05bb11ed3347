/*
 * Cuts Oracle SQL text into tokens in one left-to-right pass, without checking grammar. Each turn
 * of the main loop picks a branch from the current character and the one after it, moves i past
 * the lexeme and pushes the span from start to i. Since no branch skips text, the tokens join back
 * into the input. Branch order matters: comments and numbers such as .5 must be tried before their
 * first character can fall through to a plain Op.
 */
#include "platform/db/SqlTokenizer.h"

#include "platform/db/DbError.h"

namespace fl::db {

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits, $ and # may continue a name but not begin one: A$1 is one Ident, while $A gives Op $ and
// Ident A.
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// A parameter may begin with a digit, as in :1, but $ and # end it: :ID$ gives Param ID and then
// Op $.
bool isParamPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

SqlTokens tokenizeSql(const QString &sql)
{
    SqlTokens out;
    const int n = sql.size();
    int i = 0;
    auto push = [&](SqlToken::Kind kind, int from, int to, QString name = {}) {
        out.push_back(SqlToken{kind, sql.mid(from, to - from), std::move(name)});
    };
    while (i < n) {
        const QChar c = sql[i];
        // At the end of the text this is a null character, which matches none of the lookahead
        // tests.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(SqlToken::Space, start, i);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The line break stays out of the comment and begins the next Space token.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            push(SqlToken::Comment, start, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw DbError(QStringLiteral("SQL text has an unterminated comment"), sql);
            i = end + 2;
            push(SqlToken::Comment, start, i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            QString value;
            bool closed = false;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote stands for one and does not end the token: 'it''s' keeps its
                    // text as written, while its name becomes it's. The other kind of quote is
                    // ordinary text here, since only c is compared.
                    if (i + 1 < n && sql[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += sql[i++];
            }
            if (!closed)
                throw DbError(c == QLatin1Char('\'') ? QStringLiteral("SQL text has an unterminated string")
                                                     : QStringLiteral("SQL text has an unterminated quoted name"),
                              sql);
            push(c == QLatin1Char('\'') ? SqlToken::String : SqlToken::QuotedIdent, start, i, value);
        } else if (c == QLatin1Char(':')) {
            if (next == QLatin1Char(':')) {
                i += 2;
                push(SqlToken::LiteralColon, start, i);
            } else if (next == QLatin1Char('=')) {
                i += 2;
                push(SqlToken::Assign, start, i);
            } else if (i + 1 < n && isParamPart(next)) {
                ++i;
                while (i < n && isParamPart(sql[i]))
                    ++i;
                push(SqlToken::Param, start, i, sql.mid(start + 1, i - start - 1));
            } else {
                ++i;
                push(SqlToken::Op, start, i);
            }
        } else if (isIdentStart(c)) {
            while (i < n && isIdentPart(sql[i]))
                ++i;
            push(SqlToken::Ident, start, i, sql.mid(start, i - start));
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            // A dot followed by another dot belongs to the range operator, so 1..10 gives 1, ..
            // and 10, whereas 1.5 is one number.
            if (i < n && sql[i] == QLatin1Char('.') && !(i + 1 < n && sql[i + 1] == QLatin1Char('.'))) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                // j probes ahead and i moves only once a digit is found, so 1e-5 is one number but
                // 1else gives Number 1 and Ident else.
                int j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(SqlToken::Number, start, i);
        } else if (c == QLatin1Char('(')) {
            // "(+)" with optional blanks inside marks an Oracle outer-join column.
            int j = i + 1;
            // The lookahead uses j and k so that a failed match leaves i on the parenthesis: (+5)
            // then yields a plain Op ( and scanning goes on at the plus sign.
            while (j < n && sql[j].isSpace())
                ++j;
            if (j < n && sql[j] == QLatin1Char('+')) {
                int k = j + 1;
                while (k < n && sql[k].isSpace())
                    ++k;
                if (k < n && sql[k] == QLatin1Char(')')) {
                    i = k + 1;
                    push(SqlToken::OuterJoin, start, i);
                    continue;
                }
            }
            ++i;
            push(SqlToken::Op, start, i);
        } else {
            // Pairs are tried before single characters, otherwise || would come out as two tokens.
            static const char *const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>", ".."};
            bool matched = false;
            for (const char *op : twoChar) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    i += 2;
                    push(SqlToken::Op, start, i);
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                ++i;
                push(SqlToken::Op, start, i);
            }
        }
    }
    return out;
}

} // namespace fl::db
