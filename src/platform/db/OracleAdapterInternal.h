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

} // namespace fl::db::detail
