#pragma once

// Token helpers shared by the parts of the Oracle adapter.

#include "platform/db/SqlTokenizer.h"

namespace fl::db::detail {

// Index of the first/last token from `from` that is not blank or comment; -1 when none.
int nextSignificant(const SqlTokens &toks, int from);
int prevSignificant(const SqlTokens &toks, int from);
// The identifier as the engine sees it (quoted names without their quotes).
QString identName(const SqlToken &t);
// End (exclusive) of the dotted identifier chain starting at `start`.
int chainEnd(const SqlTokens &toks, int start);

// Rewrites the simple Oracle outer joins of every query level (FROM a x, b y WHERE
// x.k = y.k(+) AND ...) into LEFT JOINs. Returns the tokens unchanged when there is no "(+)".
SqlTokens rewriteOuterJoins(const SqlTokens &toks);
// PostgreSQL: names each subquery in FROM that has no alias (Oracle needs none).
SqlTokens aliasFromSubqueries(const SqlTokens &toks);

// Rewrites the operators of every expression for Oracle's meanings on SQLite:
//  - a + b, a - b, a * b, a / b -> ora_add/ora_sub/ora_mul/ora_div(a, b) (NUMBER arithmetic:
//    integers divide as decimals, division by zero is an error, decimals are exact to 15 digits);
//  - a || b -> ora_concat(a, b), with || at the level of + and -, below * and /, left to right;
//  - a number literal alone on one side of a comparison -> CAST(n AS NUMERIC), so text on the
//    other side compares as a number;
//  - TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> ora_ltrim/ora_rtrim/ora_trim(s, c); ^= -> <>.
SqlTokens rewriteExpressions(const SqlTokens &toks);

} // namespace fl::db::detail
