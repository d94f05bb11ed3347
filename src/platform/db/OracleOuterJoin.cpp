/*
 * Rewrites tokenized Oracle SQL so that other engines accept it: conditions marked "(+)" become
 * LEFT JOINs, and subqueries in a FROM list get an alias when they have none. The outer-join pass
 * takes the first mark, finds the WHERE that governs it, rebuilds that one FROM and WHERE from
 * their text, and repeats until no mark is left. Token depths are worked out anew each round,
 * because a rewrite shifts the positions. Whatever the pass cannot place without doubt ends in a
 * thrown DbError instead of a guess. The alias pass is independent of it and only inserts tokens.
 */
#include "platform/db/DbError.h"
#include "platform/db/OracleAdapterInternal.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace fl::db::detail {

namespace {

DbError unsupported(const QString &why)
{
    return DbError(QStringLiteral("outer join '(+)' not understood: %1").arg(why));
}

// Joins the tokens of the half-open range [from, to) as written, spaces included, and trims only
// the two ends. With `dropOuterJoin` the "(+)" marks are left out, which turns "a.id = b.id(+)"
// into a valid ON condition.
QString textOf(const SqlTokens &toks, int from, int to, bool dropOuterJoin = false)
{
    QString s;
    for (int i = from; i < to; ++i) {
        if (dropOuterJoin && toks[i].kind == SqlToken::OuterJoin)
            continue;
        s += toks[i].text;
    }
    return s.trimmed();
}

// Words that end a WHERE clause when they stand at its own depth. The caller checks the depth, so
// an ORDER inside a parenthesised expression does not cut the clause short.
bool isClauseEnd(const SqlToken &t)
{
    static const char *const words[] = {"GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT", "CONNECT", "START", "FOR"};
    for (const char *w : words)
        if (t.isWord(w))
            return true;
    return false;
}

// One table of the FROM list. `text` goes back into the new SQL as it was written, alias included,
// while `alias` serves only for matching: "orders o" gives the alias "O".
struct Item {
    QString text;
    QString alias; // upper case
};

struct Conjunct {
    int from;
    int to;
    QString outerAlias;  // upper case; empty for a plain condition
    // Includes the outer table itself when its qualified columns appear. A qualifier that is no
    // alias of this FROM, such as one from an enclosing query, is not recorded and so never delays
    // a join.
    QSet<QString> refs;  // aliases the condition names
};

// Rewrites the query level whose WHERE keyword is at `whereIdx` (depth `depth`).
SqlTokens rewriteLevel(const SqlTokens &toks, const std::vector<int> &depthOf, int whereIdx)
{
    const int depth = depthOf[whereIdx];
    int fromIdx = -1;
    for (int i = whereIdx - 1; i >= 0; --i) {
        // A lower depth means the scan has left the parentheses around this query, so a FROM found
        // further back would belong to another one.
        if (depthOf[i] < depth)
            break;
        if (depthOf[i] == depth && toks[i].isWord("FROM")) {
            fromIdx = i;
            break;
        }
    }
    if (fromIdx < 0)
        throw unsupported(QStringLiteral("no FROM before its WHERE"));
    const int n = static_cast<int>(toks.size());
    int whereEnd = n;
    for (int i = whereIdx + 1; i < n; ++i) {
        // The closing parenthesis of a subquery carries the depth outside it, so it ends the
        // clause as well. `whereEnd` is the first token that is kept unchanged.
        if (depthOf[i] < depth || (depthOf[i] == depth && (isClauseEnd(toks[i]) || toks[i].is(";")))) {
            whereEnd = i;
            break;
        }
    }

    // FROM items: "table [alias]" separated by commas.
    std::vector<Item> items;
    int itemStart = fromIdx + 1;
    // Runs up to and including the WHERE keyword, which closes the last item just as a comma
    // closes the ones before it.
    for (int i = fromIdx + 1; i <= whereIdx; ++i) {
        if (i < whereIdx && !(toks[i].is(",") && depthOf[i] == depth))
            continue;
        std::vector<int> sig;
        for (int k = itemStart; k < i; ++k)
            if (!toks[k].isSpace())
                sig.push_back(k);
        if (sig.empty())
            throw unsupported(QStringLiteral("empty FROM item"));
        const int chainStop = chainEnd(toks, sig[0]);
        if (toks[sig[0]].kind != SqlToken::Ident && toks[sig[0]].kind != SqlToken::QuotedIdent)
            throw unsupported(QStringLiteral("FROM item is not a table name"));
        Item item;
        item.text = textOf(toks, itemStart, i);
        const int afterChain = nextSignificant(toks, chainStop);
        if (afterChain >= 0 && afterChain < i) {
            // The comma or WHERE at `i` is itself significant, so anything found before it is a
            // second word after the table name. "t AS x" and "t JOIN u ON ..." are therefore
            // refused.
            if (toks[afterChain].kind != SqlToken::Ident || nextSignificant(toks, afterChain + 1) < i)
                throw unsupported(QStringLiteral("FROM item '%1' is not 'table alias'").arg(item.text));
            item.alias = toks[afterChain].text.toUpper();
        } else {
            // Without an alias the last part of the name is what columns are qualified with:
            // "s.orders" is known as "ORDERS".
            item.alias = identName(toks[chainStop - 1]).toUpper();
        }
        items.push_back(item);
        itemStart = i + 1;
    }

    QSet<QString> aliases;
    for (const Item &it : items)
        aliases.insert(it.alias);

    // WHERE conjuncts at this depth.
    std::vector<Conjunct> conjuncts;
    int cStart = whereIdx + 1;
    bool between = false;
    for (int i = whereIdx + 1; i <= whereEnd; ++i) {
        if (i < whereEnd) {
            // Deeper tokens never split the clause, so "(x = 1 OR y = 2)" stays whole inside one
            // condition and its OR is accepted.
            if (depthOf[i] != depth)
                continue;
            if (toks[i].isWord("OR"))
                throw unsupported(QStringLiteral("OR at the top of the WHERE clause"));
            if (toks[i].isWord("BETWEEN"))
                between = true;
            if (!toks[i].isWord("AND"))
                continue;
            // The first AND after BETWEEN belongs to it. In "x BETWEEN 1 AND 5 AND y = 2" the
            // first AND clears the flag and the second one splits, giving two conditions.
            if (between) {
                between = false;
                continue;
            }
        }
        Conjunct c{cStart, i, {}, {}};
        // Looks at tokens of every depth, so columns inside function calls and nested subqueries
        // count as references too.
        for (int k = cStart; k < i; ++k) {
            if (toks[k].kind == SqlToken::Ident && k + 2 < i && toks[k + 1].is(".")) {
                const QString q = toks[k].text.toUpper();
                if (aliases.contains(q))
                    c.refs.insert(q);
            }
            if (toks[k].kind != SqlToken::OuterJoin)
                continue;
            // Spaces between the column and its mark are skipped, but the qualifier, the dot and
            // the column must be adjacent tokens.
            const int col = prevSignificant(toks, k - 1);
            if (col < 2 || !toks[col - 1].is(".") || toks[col - 2].kind != SqlToken::Ident)
                throw unsupported(QStringLiteral("'(+)' must follow a qualified column"));
            const QString q = toks[col - 2].text.toUpper();
            if (!aliases.contains(q))
                throw unsupported(QStringLiteral("'%1' is not a table of the FROM clause").arg(q));
            // Several marks in one condition are fine as long as they name the same table; with
            // two tables there would be no single join to attach the condition to.
            if (!c.outerAlias.isEmpty() && c.outerAlias != q)
                throw unsupported(QStringLiteral("one condition marks two tables"));
            c.outerAlias = q;
        }
        conjuncts.push_back(c);
        cStart = i + 1;
    }

    // One marked condition is enough to make a table outer-joined. Its unmarked conditions still
    // stay in the WHERE clause and filter after the join.
    QSet<QString> outer;
    for (const Conjunct &c : conjuncts)
        if (!c.outerAlias.isEmpty())
            outer.insert(c.outerAlias);

    QStringList inner;
    QSet<QString> placed;
    for (const Item &it : items)
        if (!outer.contains(it.alias)) {
            inner << it.text;
            placed.insert(it.alias);
        }
    if (inner.isEmpty())
        throw unsupported(QStringLiteral("every table is outer-joined"));

    QString from = QStringLiteral("FROM ") + inner.join(QStringLiteral(", "));
    // Points into `items`, which must not grow or be reordered from here on.
    std::vector<const Item *> pending;
    for (const Item &it : items)
        if (outer.contains(it.alias))
            pending.push_back(&it);
    // Places one table per round, once all others named in its conditions are already in the FROM
    // text. For "FROM a, c, b WHERE a.id = b.id(+) AND b.k = c.k(+)", c has to wait for b, so the
    // result is "FROM a LEFT JOIN b ON a.id = b.id LEFT JOIN c ON b.k = c.k".
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            const Item *item = *it;
            bool ready = true;
            QStringList conds;
            for (const Conjunct &c : conjuncts) {
                if (c.outerAlias != item->alias)
                    continue;
                for (const QString &r : c.refs)
                    if (r != item->alias && !placed.contains(r))
                        ready = false;
                conds << textOf(toks, c.from, c.to, true);
            }
            if (!ready)
                continue;
            from += QStringLiteral(" LEFT JOIN ") + item->text + QStringLiteral(" ON ") + conds.join(QStringLiteral(" AND "));
            placed.insert(item->alias);
            pending.erase(it);
            progress = true;
            // The erase has invalidated the iterator, so the search starts again from the front; a
            // table skipped earlier may be ready now.
            break;
        }
        if (!progress)
            throw unsupported(QStringLiteral("outer-joined tables depend on each other in a cycle"));
    }

    QStringList rest;
    for (const Conjunct &c : conjuncts)
        if (c.outerAlias.isEmpty())
            rest << textOf(toks, c.from, c.to);
    // "1 = 1" keeps the clause valid when every condition has moved into a join. The final space
    // separates it from a following word such as ORDER.
    const QString where = QStringLiteral(" WHERE ") + (rest.isEmpty() ? QStringLiteral("1 = 1") : rest.join(QStringLiteral(" AND "))) + QLatin1Char(' ');

    SqlTokens out(toks.begin(), toks.begin() + fromIdx);
    for (const SqlToken &t : tokenizeSql(from + where))
        out.push_back(t);
    out.insert(out.end(), toks.begin() + whereEnd, toks.end());
    return out;
}

} // namespace

SqlTokens rewriteOuterJoins(const SqlTokens &input)
{
    SqlTokens toks = input;
    for (;;) {
        // Depth of every token and the WHERE that governs the first remaining "(+)".
        std::vector<int> depthOf(toks.size());
        int depth = 0;
        int firstOuter = -1;
        for (size_t i = 0; i < toks.size(); ++i) {
            if (toks[i].is(")"))
                --depth;
            // Recorded after a ")" is counted and before a "(" is, so both parentheses carry the
            // depth outside them and only their contents are deeper.
            depthOf[i] = depth;
            if (toks[i].is("("))
                ++depth;
            if (firstOuter < 0 && toks[i].kind == SqlToken::OuterJoin)
                firstOuter = static_cast<int>(i);
        }
        if (firstOuter < 0)
            return toks;
        int whereIdx = -1;
        for (int i = firstOuter; i >= 0; --i) {
            // Stops at the parenthesis that encloses the mark. If the first mark sits inside one
            // within the condition, as in "NVL(b.x(+), 0) = 1", no WHERE is found at its depth and
            // the statement is refused.
            if (depthOf[i] < depthOf[firstOuter])
                break;
            if (depthOf[i] == depthOf[firstOuter] && toks[i].isWord("WHERE")) {
                whereIdx = i;
                break;
            }
        }
        if (whereIdx < 0)
            throw unsupported(QStringLiteral("'(+)' outside a WHERE clause"));
        // Each round must take away the marks of one WHERE clause; a mark it leaves (after
        // ORDER BY, after a clause word, after ';') would be found again for ever.
        const auto marks = [](const SqlTokens &t) {
            return std::count_if(t.begin(), t.end(), [](const SqlToken &k) { return k.kind == SqlToken::OuterJoin; });
        };
        const auto before = marks(toks);
        toks = rewriteLevel(toks, depthOf, whereIdx);
        if (marks(toks) >= before)
            throw unsupported(QStringLiteral("'(+)' outside the conditions of a WHERE clause"));
    }
}

// FROM (SELECT ...) without an alias -> FROM (SELECT ...) fl_sub1 for PostgreSQL 15, which
// requires one where Oracle does not. A subquery after JOIN or after a comma in the FROM list is
// treated the same way.
SqlTokens aliasFromSubqueries(const SqlTokens &toks)
{
    // Words that can follow a subquery without being its alias. AS is not among them, so "(SELECT
    // ...) AS x" counts as aliased.
    static const char *const notAlias[] = {"WHERE", "GROUP",  "ORDER", "HAVING",  "UNION", "INTERSECT", "MINUS",
                                           "EXCEPT", "JOIN",  "INNER", "LEFT",    "RIGHT", "FULL",      "CROSS",
                                           "ON",     "CONNECT", "START", "FOR",   "FETCH", "OFFSET",    "LIMIT"};
    std::vector<int> aliasAfter; // index of each unaliased subquery's closing parenthesis
    const int n = static_cast<int>(toks.size());
    for (int i = 0; i < n; ++i) {
        if (!toks[i].isWord("FROM") && !toks[i].isWord("JOIN") && !toks[i].is(","))
            continue;
        const int open = nextSignificant(toks, i + 1);
        if (open < 0 || !toks[open].is("("))
            continue;
        const int first = nextSignificant(toks, open + 1);
        if (first < 0 || !(toks[first].isWord("SELECT") || toks[first].isWord("WITH")))
            continue;
        if (toks[i].is(",")) {
            // A comma starts a FROM item only when the nearest open FROM/SELECT at this depth is FROM.
            int depth = 0;
            bool inFrom = false;
            // Walks back over closed parentheses and stops at the one that encloses the comma. In
            // "FROM t, (SELECT ...)" it meets FROM first and an alias may be needed; in "SELECT x,
            // (SELECT ...)" it meets SELECT and the comma is passed over.
            for (int k = i - 1; k >= 0; --k) {
                if (toks[k].is(")"))
                    ++depth;
                else if (toks[k].is("(") && depth-- == 0)
                    break;
                if (depth == 0 && (toks[k].isWord("FROM") || toks[k].isWord("SELECT") || toks[k].isWord("WHERE") ||
                                   toks[k].isWord("BY") || toks[k].isWord("HAVING") || toks[k].isWord("ON") ||
                                   toks[k].isWord("SET") || toks[k].isWord("VALUES"))) {
                    inFrom = toks[k].isWord("FROM");
                    break;
                }
            }
            if (!inFrom)
                continue;
        }
        int depth = 0;
        int close = open + 1;
        // Nested pairs cancel out, so the loop stops at the parenthesis matching `open`. If there
        // is none, the subquery is left as it is.
        for (; close < n; ++close) {
            if (toks[close].is("("))
                ++depth;
            else if (toks[close].is(")") && depth-- == 0)
                break;
        }
        if (close >= n)
            continue;
        const int next = nextSignificant(toks, close + 1);
        bool aliased = next >= 0 && (toks[next].kind == SqlToken::Ident || toks[next].kind == SqlToken::QuotedIdent);
        // A quoted identifier is an alias even when it spells one of these words, so only plain
        // ones are compared.
        if (aliased && toks[next].kind == SqlToken::Ident)
            for (const char *w : notAlias)
                aliased = aliased && !toks[next].isWord(w);
        if (!aliased)
            aliasAfter.push_back(close);
    }
    if (aliasAfter.empty())
        return toks;
    // An outer subquery is found before the one nested in it but closes after it. The single pass
    // below needs ascending positions, and the numbers follow that order: the inner one becomes
    // fl_sub1, the outer one fl_sub2.
    std::sort(aliasAfter.begin(), aliasAfter.end());
    SqlTokens out;
    int number = 0;
    size_t a = 0;
    for (int i = 0; i < n; ++i) {
        out.push_back(toks[i]);
        if (a < aliasAfter.size() && aliasAfter[a] == i) {
            ++a;
            const QString alias = QStringLiteral("fl_sub") + QString::number(++number);
            out.push_back(SqlToken{SqlToken::Space, QStringLiteral(" "), {}});
            out.push_back(SqlToken{SqlToken::Ident, alias, alias});
        }
    }
    return out;
}

} // namespace fl::db::detail
