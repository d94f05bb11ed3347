// Oracle's operators on SQLite: arithmetic and concatenation with Oracle's precedence and
// NUMBER meanings, number literals compared with text, TRIM(x FROM y) and ^=.

#include "platform/db/DbError.h"
#include "platform/db/OracleAdapterInternal.h"

#include <QSet>

namespace fl::db::detail {

namespace {

// build() recurses once per parenthesis or CASE, and emitList() follows the same depth. The limit
// turns endlessly nested text into a DbError before the stack runs out: 200 levels pass, the 201st
// throws.
constexpr int kMaxNesting = 200;

// Words that never stand as an operand: a sign or "*" after one of them is not arithmetic.
bool isKeyword(const SqlToken &t)
{
    // A word missing from this set would be read as a name and could become an operand: without
    // THEN, "THEN -1" would turn into ora_sub(THEN, 1). SELECT has to be here too, or the star of
    // "SELECT *" would be taken for a multiplication.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"), QStringLiteral("UNIQUE"),
        QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("NOT"), QStringLiteral("IS"), QStringLiteral("IN"), QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("AS"), QStringLiteral("ON"), QStringLiteral("JOIN"),
        QStringLiteral("USING"), QStringLiteral("GROUP"), QStringLiteral("BY"), QStringLiteral("ORDER"),
        QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("MINUS"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("NULLS"),
        QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("END"),
        QStringLiteral("CASE"), QStringLiteral("SET"), QStringLiteral("INTO"), QStringLiteral("VALUES"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("EXISTS"),
        QStringLiteral("ESCAPE"), QStringLiteral("PRIOR"), QStringLiteral("WITH"), QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"), QStringLiteral("FOR"), QStringLiteral("RETURNING"), QStringLiteral("COLLATE"),
        QStringLiteral("ANY"), QStringLiteral("SOME"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
        QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("FULL"), QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("LEADING"), QStringLiteral("TRAILING"), QStringLiteral("BOTH")};
    // Only unquoted identifiers are tested, so a column written as "FROM" in double quotes still
    // counts as an operand.
    return t.kind == SqlToken::Ident && words.contains(t.text.toUpper());
}

bool isComparison(const SqlToken &t)
{
    // Source tokens are tested here, before emitNode() turns ^= into <>, so both spellings have to
    // be listed.
    return t.is("=") || t.is("<>") || t.is("!=") || t.is("^=") || t.is("<") || t.is(">") || t.is("<=") || t.is(">=");
}

// A token, a parenthesised group or a CASE ... END, with what it contains.
struct Node {
    enum Kind { Tok, Group, Case };
    Kind kind = Tok;
    int open = -1;  // Tok: the token; Group: "("; Case: CASE
    int close = -1; // Group: ")"; Case: END; -1 when the text ends first
    // The content without the opening and closing tokens. As a whole group is one node, a scan
    // over a list meets just the operators of its own level.
    std::vector<Node> kids;
};

SqlToken makeToken(SqlToken::Kind kind, const QString &text)
{
    // The third field is filled for identifiers only. A string literal needs its content there, so
    // emitTrimFrom() builds that token directly instead of calling this.
    return SqlToken{kind, text, kind == SqlToken::Ident ? text : QString()};
}

// Works in two passes: build() folds the tokens into a tree of groups and CASE expressions, then
// emitList() parses each list by recursive descent (additive, multiplicative, unary, primary) and
// writes function calls. Nodes hold token indexes, not tokens.
class ExpressionRewriter {
public:
    explicit ExpressionRewriter(const SqlTokens &toks) : m_toks(toks) {}

    SqlTokens run()
    {
        int i = 0;
        // Node::Tok as the closing kind means that nothing closes the list, so the whole text is
        // read and a stray ")" or END at the top stays a plain token.
        const std::vector<Node> nodes = build(i, 0, Node::Tok);
        SqlTokens out;
        out.reserve(m_toks.size() + 8);
        emitList(nodes, 0, static_cast<int>(nodes.size()), out);
        return out;
    }

private:
    // Nodes from token i up to the token closing `closing` (")" for a group, END for CASE).
    std::vector<Node> build(int &i, int depth, Node::Kind closing)
    {
        if (depth > kMaxNesting)
            throw DbError(QStringLiteral("SQL text nested too deeply"));
        std::vector<Node> out;
        const int n = static_cast<int>(m_toks.size());
        while (i < n) {
            const SqlToken &t = m_toks[i];
            // The closing token is not consumed; the caller records it as the node's close. Each
            // kind looks for its own closer only, and the END of a nested CASE has already been
            // taken by the inner call.
            if (closing == Node::Group && t.is(")"))
                return out;
            if (closing == Node::Case && t.isWord("END"))
                return out;
            Node node;
            node.open = i;
            if (t.is("(") || t.isWord("CASE")) {
                node.kind = t.is("(") ? Node::Group : Node::Case;
                ++i;
                node.kids = build(i, depth + 1, node.kind);
                // When the text ends before the closer, close stays -1 and emitNode() writes none,
                // so unbalanced text passes through unbalanced.
                if (i < n)
                    node.close = i++;
            } else {
                ++i;
            }
            out.push_back(std::move(node));
        }
        return out;
    }

    // For a group or a CASE this is its opening token, so callers check the kind before they
    // compare the text.
    const SqlToken &tok(const Node &n) const { return m_toks[n.open]; }
    bool isSpace(const Node &n) const { return n.kind == Node::Tok && tok(n).isSpace(); }

    int nextSig(const std::vector<Node> &list, int i, int end) const
    {
        // Returns end when nothing but blanks is left; prevSig() returns begin - 1 in the same
        // case. Callers test against those limits before indexing.
        while (i < end && isSpace(list[i]))
            ++i;
        return i;
    }

    int prevSig(const std::vector<Node> &list, int i, int begin) const
    {
        while (i >= begin && isSpace(list[i]))
            --i;
        return i;
    }

    bool isOp(const std::vector<Node> &list, int i, int end, const char *op) const
    {
        // The bounds test lets callers pass the result of nextSig() straight in, even when it is
        // end.
        return i < end && list[i].kind == Node::Tok && tok(list[i]).is(op);
    }

    void emitNode(const Node &node, SqlTokens &out)
    {
        if (node.kind == Node::Tok) {
            const SqlToken &t = tok(node);
            if (t.is("^="))
                out.push_back(makeToken(SqlToken::Op, QStringLiteral("<>")));
            else
                out.push_back(t);
            return;
        }
        out.push_back(m_toks[node.open]);
        // The content goes back through emitList(), which is how expressions inside arguments,
        // subqueries and CASE branches are rewritten as well.
        emitList(node.kids, 0, static_cast<int>(node.kids.size()), out);
        if (node.close >= 0)
            out.push_back(m_toks[node.close]);
    }

    void emitRange(const std::vector<Node> &list, int from, int to, SqlTokens &out)
    {
        for (int i = from; i < to; ++i)
            emitNode(list[i], out);
    }

    // Emits list[from, to): every expression with arithmetic or || becomes function calls.
    void emitList(const std::vector<Node> &list, int from, int to, SqlTokens &out)
    {
        int i = from;
        while (i < to) {
            const Node &node = list[i];
            if (isSpace(node)) {
                out.push_back(tok(node));
                ++i;
                continue;
            }
            // additive() consumes an operator together with the operand before it, so one that
            // turns up here has no left operand. "*" is not refused, since it also stands alone in
            // "SELECT *" and COUNT(*); signs are dealt with in unary().
            if (node.kind == Node::Tok && tok(node).is("||"))
                throw DbError(QStringLiteral("'||' without an operand before it"));
            if (node.kind == Node::Tok && tok(node).is("/"))
                throw DbError(QStringLiteral("'/' without an operand before it"));
            int end = i;
            SqlTokens expr;
            if (additive(list, i, to, end, expr)) {
                // A number literal alone on one side of a comparison compares as a number with
                // text on the other side (Oracle converts the text), as it does with a column.
                const int before = prevSig(list, i - 1, from);
                // The neighbours are looked up in the source list, not in the output, and blanks
                // are skipped: in "cod = 5" the token before 5 is "=", so the result is cod =
                // CAST(5 AS NUMERIC).
                const int after = nextSig(list, end, to);
                const bool compared = (before >= from && list[before].kind == Node::Tok && isComparison(tok(list[before])))
                                      || (after < to && list[after].kind == Node::Tok && isComparison(tok(list[after])));
                if (compared && isNumberLiteral(expr)) {
                    out.push_back(makeToken(SqlToken::Ident, QStringLiteral("CAST")));
                    out.push_back(makeToken(SqlToken::Op, QStringLiteral("(")));
                    out.insert(out.end(), expr.begin(), expr.end());
                    out.push_back(makeToken(SqlToken::Space, QStringLiteral(" ")));
                    out.push_back(makeToken(SqlToken::Ident, QStringLiteral("AS")));
                    out.push_back(makeToken(SqlToken::Space, QStringLiteral(" ")));
                    out.push_back(makeToken(SqlToken::Ident, QStringLiteral("NUMERIC")));
                    out.push_back(makeToken(SqlToken::Op, QStringLiteral(")")));
                } else {
                    out.insert(out.end(), expr.begin(), expr.end());
                }
                i = end;
                continue;
            }
            emitNode(node, out);
            ++i;
        }
    }

    static bool isNumberLiteral(const SqlTokens &expr)
    {
        int numbers = 0;
        for (const SqlToken &t : expr) {
            // Signs are allowed, so -5 is still a literal. A computed value is not: 5 + b has
            // become ora_add(5, b) by now and fails on its first token.
            if (t.isSpace() || t.is("-") || t.is("+"))
                continue;
            if (t.kind != SqlToken::Number)
                return false;
            ++numbers;
        }
        return numbers == 1;
    }

    // A call of one of the layer's functions on two operands.
    static SqlTokens call(const char *fn, SqlTokens a, const SqlTokens &b)
    {
        // The first operand is taken by value so that the loops below can move their partial
        // result in and assign the new call to the same variable.
        SqlTokens out;
        out.reserve(a.size() + b.size() + 5);
        out.push_back(makeToken(SqlToken::Ident, QLatin1String(fn)));
        out.push_back(makeToken(SqlToken::Op, QStringLiteral("(")));
        out.insert(out.end(), a.begin(), a.end());
        out.push_back(makeToken(SqlToken::Op, QStringLiteral(",")));
        out.push_back(makeToken(SqlToken::Space, QStringLiteral(" ")));
        out.insert(out.end(), b.begin(), b.end());
        out.push_back(makeToken(SqlToken::Op, QStringLiteral(")")));
        return out;
    }

    // additive := multiplicative ((+ | - | '||') multiplicative)*: + - and || share one level,
    // left to right, below * and /, as on Oracle. Returns false when no operand starts at i.
    bool additive(const std::vector<Node> &list, int i, int to, int &end, SqlTokens &out)
    {
        if (!multiplicative(list, i, to, end, out))
            return false;
        for (;;) {
            // end stays just behind the last operand while k looks past the blanks. If no operator
            // follows, those blanks are left for emitList() to copy.
            const int k = nextSig(list, end, to);
            const char *fn = isOp(list, k, to, "||") ? "ora_concat"
                             : isOp(list, k, to, "+") ? "ora_add"
                             : isOp(list, k, to, "-") ? "ora_sub"
                                                      : nullptr;
            if (!fn)
                return true;
            SqlTokens right;
            int rEnd = k + 1;
            // The right operand is a whole product, which is what makes * and / bind tighter: a ||
            // b * c gives ora_concat(a, ora_mul(b, c)).
            if (!multiplicative(list, k + 1, to, rEnd, right))
                throw DbError(QStringLiteral("operand of '%1' not understood").arg(tok(list[k]).text));
            // What has been read so far becomes the first argument, which gives left-to-right
            // grouping: a - b - c turns into ora_sub(ora_sub(a, b), c).
            out = call(fn, std::move(out), right);
            end = rEnd;
        }
    }

    // multiplicative := unary ((* | /) unary)*
    bool multiplicative(const std::vector<Node> &list, int i, int to, int &end, SqlTokens &out)
    {
        if (!unary(list, i, to, end, out))
            return false;
        for (;;) {
            const int k = nextSig(list, end, to);
            const char *fn = isOp(list, k, to, "*") ? "ora_mul" : isOp(list, k, to, "/") ? "ora_div" : nullptr;
            if (!fn)
                return true;
            SqlTokens right;
            int rEnd = k + 1;
            // Only a unary is read on the right, not another product, so a / b * c becomes
            // ora_mul(ora_div(a, b), c) and not a division by b * c.
            if (!unary(list, k + 1, to, rEnd, right))
                throw DbError(QStringLiteral("operand of '%1' not understood").arg(tok(list[k]).text));
            out = call(fn, std::move(out), right);
            end = rEnd;
        }
    }

    // unary := (+ | -)* primary, with the blanks inside kept.
    bool unary(const std::vector<Node> &list, int i, int to, int &end, SqlTokens &out)
    {
        int k = nextSig(list, i, to);
        SqlTokens signs;
        while (isOp(list, k, to, "-") || isOp(list, k, to, "+")) {
            signs.push_back(tok(list[k]));
            k = nextSig(list, k + 1, to);
        }
        int pEnd = k;
        if (!primary(list, k, to, pEnd)) {
            // After a sign an operand must follow, so its absence is an error. Without a sign,
            // false just tells the caller that no expression starts here, as at a keyword or a
            // comma.
            if (!signs.empty())
                throw DbError(QStringLiteral("operand of '%1' not understood").arg(signs.back().text));
            return false;
        }
        out = std::move(signs);
        emitPrimary(list, k, pEnd, out);
        end = pEnd;
        return true;
    }

    // primary := literal | :param | name[.name...] [group] | group | CASE ... END
    bool primary(const std::vector<Node> &list, int i, int to, int &end)
    {
        if (i >= to)
            return false;
        const Node &node = list[i];
        // A group or CASE is one operand whatever it contains; its inside is rewritten when it is
        // emitted. This function finds the extent only and writes nothing.
        if (node.kind != Node::Tok) {
            end = i + 1;
            return true;
        }
        const SqlToken &t = tok(node);
        if (t.kind == SqlToken::Number || t.kind == SqlToken::String || t.kind == SqlToken::Param) {
            end = i + 1;
            return true;
        }
        if (!(t.kind == SqlToken::QuotedIdent || (t.kind == SqlToken::Ident && !isKeyword(t))))
            return false;
        int k = i + 1;
        // Steps over ".name" pairs, so schema.package.function is one operand. In "t.*" the star
        // is no identifier: the chain stops at t, and the dot and star are copied as they are.
        while (k + 1 < to && isOp(list, k, to, ".") && list[k + 1].kind == Node::Tok
               && (tok(list[k + 1]).kind == SqlToken::Ident || tok(list[k + 1]).kind == SqlToken::QuotedIdent))
            k += 2;
        const int call = nextSig(list, k, to);
        // Blanks between a name and its arguments are accepted. Without a group k does not move,
        // so blanks behind a plain name are not swallowed.
        if (call < to && list[call].kind == Node::Group)
            k = call + 1;
        end = k;
        return true;
    }

    // A primary as it is, except TRIM([LEADING|TRAILING|BOTH] [c] FROM s) becoming a call.
    void emitPrimary(const std::vector<Node> &list, int from, int to, SqlTokens &out)
    {
        const Node &first = list[from];
        // emitTrimFrom() writes nothing when it returns false, so an ordinary TRIM(x) can still be
        // emitted unchanged below.
        if (first.kind == Node::Tok && tok(first).isWord("TRIM") && list[to - 1].kind == Node::Group
            && emitTrimFrom(list[to - 1], out))
            return;
        emitRange(list, from, to, out);
    }

    bool emitTrimFrom(const Node &group, SqlTokens &out)
    {
        const std::vector<Node> &kids = group.kids;
        const int n = static_cast<int>(kids.size());
        int fromAt = -1;
        // Only this level is searched: the FROM of a subquery inside the argument sits in a nested
        // group and is not mistaken for TRIM's own.
        for (int k = 0; k < n; ++k)
            if (kids[k].kind == Node::Tok && tok(kids[k]).isWord("FROM"))
                fromAt = k;
        if (fromAt < 0)
            return false;
        int k = nextSig(kids, 0, fromAt);
        const char *fn = "ora_trim";
        if (k < fromAt && kids[k].kind == Node::Tok && tok(kids[k]).isWord("LEADING")) {
            fn = "ora_ltrim";
            k = nextSig(kids, k + 1, fromAt);
        } else if (k < fromAt && kids[k].kind == Node::Tok && tok(kids[k]).isWord("TRAILING")) {
            fn = "ora_rtrim";
            k = nextSig(kids, k + 1, fromAt);
        } else if (k < fromAt && kids[k].kind == Node::Tok && tok(kids[k]).isWord("BOTH")) {
            k = nextSig(kids, k + 1, fromAt);
        }
        SqlTokens set;
        // The characters to trim may be any expression, so they are rewritten too. When they are
        // left out, a single blank is used.
        if (k < fromAt)
            emitList(kids, k, fromAt, set);
        else
            set.push_back(SqlToken{SqlToken::String, QStringLiteral("' '"), QStringLiteral(" ")});
        SqlTokens source;
        emitList(kids, fromAt + 1, n, source);
        if (nextSig(kids, fromAt + 1, n) >= n)
            throw DbError(QStringLiteral("TRIM(... FROM) without the text to trim"));
        // The operands change places: TRIM(LEADING '0' FROM cod) becomes ora_ltrim with cod first
        // and '0' second.
        const SqlTokens c = call(fn, source, set);
        out.insert(out.end(), c.begin(), c.end());
        return true;
    }

    // A reference, not a copy: the tokens have to outlive the rewriter.
    const SqlTokens &m_toks;
};

} // namespace

// Outer joins must be rewritten before this runs. A "(+)" still present would be read as a group
// holding a sign without an operand, and raise DbError.
SqlTokens rewriteExpressions(const SqlTokens &toks)
{
    return ExpressionRewriter(toks).run();
}

} // namespace fl::db::detail
