/*
 * Translates Oracle SQL text into steps that SQLite or PostgreSQL can run. translateOracle
 * tokenizes the text and takes one of three paths: a BEGIN block is cut into its statements, SET
 * ROLE becomes a function call with fixed values, and other text is rewritten as a single
 * statement. A Rewriter first transforms the whole token list, then walks the result once,
 * collecting output pieces, parameter names and ORDER BY state, and finally joins the pieces. Its
 * per-statement state is reset in each run, so one instance serves a whole block. Constructs
 * recognised as untranslatable raise DbError.
 */
#include "platform/db/OracleAdapter.h"

#include "platform/db/DbError.h"
#include "platform/db/OracleAdapterInternal.h"
#include "platform/db/SqliteDialect.h"

#include <QHash>

namespace fl::db {

namespace detail {

// Gives -1 when only blanks are left, also when `from` is already past the end, so callers may
// pass `i + 1` without a range check but must test the result before indexing.
int nextSignificant(const SqlTokens &toks, int from)
{
    for (int i = from; i < static_cast<int>(toks.size()); ++i)
        if (!toks[i].isSpace())
            return i;
    return -1;
}

// `from` may be -1, which gives -1, but it must stay below the size of the list.
int prevSignificant(const SqlTokens &toks, int from)
{
    for (int i = from; i >= 0; --i)
        if (!toks[i].isSpace())
            return i;
    return -1;
}

// The text of a quoted identifier still has its quotes; `name` is the bare form.
QString identName(const SqlToken &t)
{
    return t.kind == SqlToken::QuotedIdent ? t.name : t.text;
}

// Returns the index just after the dotted name that begins at `start`. The tokens must touch:
// a.b.c at index 0 ends at 5, while a.* ends at 1 because the star is not a name. Names therefore
// sit at every second index, and callers step by 2.
int chainEnd(const SqlTokens &toks, int start)
{
    int end = start + 1;
    const int n = static_cast<int>(toks.size());
    while (end + 1 < n && toks[end].is(".")
           && (toks[end + 1].kind == SqlToken::Ident || toks[end + 1].kind == SqlToken::QuotedIdent))
        end += 2;
    return end;
}

} // namespace detail

using namespace detail;

namespace {

// Stands for the execution-number parameter until the number of parameters is known.
const QString kStampMarker = QStringLiteral("?\x01stamp");

// Words that end a FROM item (so the word after a table is not its alias).
bool isClauseWord(const SqlToken &t)
{
    // The DUAL replacement asks this to decide whether it must supply an alias: in FROM DUAL WHERE
    // the next word is a clause, in FROM DUAL d it is the alias.
    static const char *const words[] = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT",
                                        "CONNECT", "START", "FOR", "LIMIT", "OFFSET", "JOIN", "LEFT", "RIGHT", "INNER",
                                        "CROSS", "NATURAL", "FULL", "ON", "USING", "WINDOW"};
    for (const char *w : words)
        if (t.isWord(w))
            return true;
    return false;
}

// "a.b.NEXTVAL" -> "A.B": the sequence of a NEXTVAL/CURRVAL chain, upper case.
QString sequenceName(const SqlTokens &toks, int start, int end)
{
    QStringList parts;
    // The bound leaves out the last name, NEXTVAL or CURRVAL itself: a.b.NEXTVAL spans 5 tokens
    // and only offsets 0 and 2 are taken.
    for (int i = start; i + 1 < end; i += 2)
        parts << identName(toks[i]).toUpper();
    return parts.join(QLatin1Char('.'));
}

// Oracle functions whose calls go to the layer's "ora_" implementations.
bool isOracleFunction(const QString &upper)
{
    // The lookup needs an upper-case name. On SQLite a listed call gets the prefix ora_, on
    // PostgreSQL it keeps its name (NVL aside), so a name added here needs an implementation on
    // both engines.
    static const QSet<QString> names = {
        QStringLiteral("NVL"),      QStringLiteral("NVL2"),      QStringLiteral("DECODE"),     QStringLiteral("TRUNC"),
        QStringLiteral("ROUND"),    QStringLiteral("TO_CHAR"),   QStringLiteral("TO_DATE"),    QStringLiteral("TO_NUMBER"),
        QStringLiteral("LPAD"),     QStringLiteral("RPAD"),      QStringLiteral("INSTR"),      QStringLiteral("SUBSTR"),
        QStringLiteral("GREATEST"), QStringLiteral("LEAST"),     QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"),
        QStringLiteral("UPPER"),    QStringLiteral("LOWER"),     QStringLiteral("TRIM"),       QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),    QStringLiteral("REPLACE"),   QStringLiteral("MOD"),        QStringLiteral("FLOOR"),
        QStringLiteral("CEIL"),     QStringLiteral("SIGN"),      QStringLiteral("CHR"),        QStringLiteral("CONCAT")};
    return names.contains(upper);
}

// "tarvo_pcp.pkg_pallet.fechar_pallet" -> tarvo_pcp.pkg_pallet__fechar_pallet: PostgreSQL has no
// packages, so a package's procedures are functions of the schema with the package in the name.
QString pgFunctionName(const QString &lowerFull)
{
    // Only the first dot survives, as the schema separator; a name without a dot comes back
    // unchanged.
    const qsizetype dot = lowerFull.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return lowerFull;
    QString rest = lowerFull.mid(dot + 1);
    rest.replace(QLatin1Char('.'), QStringLiteral("__"));
    return lowerFull.left(dot + 1) + rest;
}

// An Oracle function on PostgreSQL: orafce's implementation (schema oracle, found through the
// plant database's search_path), except NVL, written COALESCE so that a number column and an
// integer literal need not share one type.
QString pgOracleFunction(const QString &upper, const QString &asWritten)
{
    if (upper == QLatin1String("NVL"))
        return QStringLiteral("COALESCE");
    return asWritten;
}

// A parameter standing alone as a later DECODE result: written with this text it is bound apart
// and sent untyped, so PostgreSQL gives it the first result's type as Oracle converts it
// (DECODE(:p, 0, text_column, :p) compares text with text).
const QString kUntypedParam = QStringLiteral("\x01untyped");

// True when the argument is exactly one parameter apart from blanks. An empty argument or an
// expression such as :p + 1 gives false.
bool isBareParam(const SqlTokens &a)
{
    int found = -1;
    for (int k = 0; k < static_cast<int>(a.size()); ++k) {
        if (a[k].isSpace())
            continue;
        if (found >= 0 || a[k].kind != SqlToken::Param)
            return false;
        found = k;
    }
    return found >= 0;
}

// Only `text` is overwritten; `name` still carries the parameter's name, which run() needs to bind
// it.
void markUntyped(SqlTokens &a)
{
    for (SqlToken &t : a)
        if (t.kind == SqlToken::Param)
            t.text = kUntypedParam;
}

// The one significant token of an argument, or nullptr.
const SqlToken *soleToken(const SqlTokens &arg)
{
    // The result points into `arg` and is valid only while that list is unchanged. nullptr means
    // either no token or more than one.
    const SqlToken *found = nullptr;
    for (const SqlToken &t : arg) {
        if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment)
            continue;
        if (found)
            return nullptr;
        found = &t;
    }
    return found;
}

bool isNullLiteral(const SqlTokens &arg)
{
    const SqlToken *t = soleToken(arg);
    return t && ((t->kind == SqlToken::String && t->name.isEmpty()) || t->isWord("NULL"));
}

// DECODE(e, s1, r1, ..., [default]) -> CASE WHEN (e) IS NOT DISTINCT FROM (s1) THEN r1 ... END for
// PostgreSQL, whose functions take one type per argument while DECODE mixes them; NULL matches
// NULL, as in Oracle. Nested DECODEs are rewritten too.
SqlTokens decodeAsCase(const SqlTokens &toks)
{
    auto word = [](const QString &w) { return SqlToken{SqlToken::Ident, w, w}; };
    auto op = [](const char *o) { return SqlToken{SqlToken::Op, QLatin1String(o), {}}; };
    const SqlToken space{SqlToken::Space, QStringLiteral(" "), {}};
    SqlTokens out;
    const int n = static_cast<int>(toks.size());
    for (int i = 0; i < n; ++i) {
        // Only DECODE followed by an opening parenthesis is a call; a column of that name is
        // copied through.
        const int open = toks[i].isWord("DECODE") ? nextSignificant(toks, i + 1) : -1;
        if (open < 0 || !toks[open].is("(")) {
            out.push_back(toks[i]);
            continue;
        }
        // Splits the arguments at commas of depth 0. A closing parenthesis ends the call only if
        // the depth was already 0, otherwise it lowers the depth: in DECODE(f(a, b), 1, 2) the
        // comma inside f stays in the first argument and three arguments result.
        std::vector<SqlTokens> args(1);
        int depth = 0;
        int k = open + 1;
        for (; k < n; ++k) {
            if (toks[k].is("("))
                ++depth;
            else if (toks[k].is(")") && depth-- == 0)
                break;
            if (depth == 0 && toks[k].is(","))
                args.emplace_back();
            else
                args.back().push_back(toks[k]);
        }
        // Without a closing parenthesis or with fewer than three arguments, only the word DECODE
        // is copied. The loop then goes on inside the parentheses, so a nested DECODE is still
        // found.
        if (k >= n || args.size() < 3) {
            out.push_back(toks[i]);
            continue;
        }
        // The arguments are converted here because the outer loop jumps over them at the end of
        // this pass.
        for (SqlTokens &a : args)
            a = decodeAsCase(a);
        // Results sit at even indices from 2 on. A default exists only when the count is even and
        // then has the last, odd index, which the loop does not reach. DECODE(:p, 0, col, :p) has
        // 4 arguments: the loop finds nothing and the test after it marks the last :p. If the
        // first result is itself a bare parameter, nothing is marked.
        if (!isBareParam(args[2]))
            for (size_t r = 4; r < args.size(); r += 2)
                if (isBareParam(args[r]))
                    markUntyped(args[r]);
        if (args.size() % 2 == 0 && !isBareParam(args[2]) && isBareParam(args.back()))
            markUntyped(args.back());
        auto paren = [&](const SqlTokens &a) {
            out.push_back(op("("));
            out.insert(out.end(), a.begin(), a.end());
            out.push_back(op(")"));
        };
        // Each word with a blank on both sides.
        auto words = [&](std::initializer_list<const char *> list) {
            for (const char *w : list) {
                out.push_back(space);
                out.push_back(word(QLatin1String(w)));
            }
            out.push_back(space);
        };
        out.push_back(op("("));
        out.push_back(word(QStringLiteral("CASE")));
        // The integer division leaves out the default: 4 arguments give 1 pair, 5 and 6 both give
        // 2.
        const size_t pairs = (args.size() - 1) / 2;
        // The compared expression is copied into each WHEN, so a parameter in it occurs once per
        // pair and is bound separately each time.
        for (size_t p = 0; p < pairs; ++p) {
            words({"WHEN"});
            // Against NULL ('' or NULL) the test is IS NULL; a bare parameter stays bare there, so
            // the translation sees a value only tested for NULL and gives it a type.
            if (isNullLiteral(args[1 + 2 * p])) {
                if (const SqlToken *param = soleToken(args[0]); param && param->kind == SqlToken::Param)
                    out.push_back(*param);
                else
                    paren(args[0]);
                words({"IS", "NULL"});
            } else {
                paren(args[0]);
                words({"IS", "NOT", "DISTINCT", "FROM"});
                paren(args[1 + 2 * p]);
            }
            words({"THEN"});
            paren(args[2 + 2 * p]);
        }
        // Without a default the CASE has no ELSE and yields NULL, as DECODE does.
        if (args.size() % 2 == 0) {
            words({"ELSE"});
            paren(args.back());
        }
        words({"END"});
        out.push_back(op(")"));
        // `k` is the call's closing parenthesis; the loop's own increment steps past it.
        i = k;
    }
    return out;
}

// One piece of output text.
struct Piece {
    // Only Space is told apart when pieces are read back: closeTerm and prevWordIs skip it.
    // Comments are stored as Space too.
    enum Kind { Space, Open, Close, Word, Other };
    Kind kind;
    QString text;
};

// Holds references to the function names and to the set of quoted names, so both must outlive it.
// The set is only added to, and gathers names over all runs of a block.
class Rewriter {
public:
    Rewriter(const FunctionNames &functions, QSet<QString> &quoted, SqlDialect dialect)
        : m_functions(functions), m_quoted(quoted), m_pg(dialect == SqlDialect::Postgres)
    {
    }

    // The prefix is stored as one piece and not parsed. An opening parenthesis in it does not
    // count towards m_depth, so the caller must append the closing one itself.
    TranslatedStatement run(const SqlTokens &input, const QString &prefix = {})
    {
        // Applied from the inside out: for PostgreSQL, DECODE becomes CASE and then FROM
        // subqueries are handled; outer joins and expressions follow for both engines. An
        // outer-join mark still left after this is refused in the walk below.
        const SqlTokens toks = rewriteExpressions(rewriteOuterJoins(m_pg ? aliasFromSubqueries(decodeAsCase(input)) : input));
        m_pieces.clear();
        m_sequenceUses.clear();
        m_nextvalSequences.clear();
        // Sequences are collected before any output is written, because a CURRVAL may stand to the
        // left of the NEXTVAL it shares a value with. Three tokens are the least, as in
        // seq.NEXTVAL; a lone NEXTVAL is ignored.
        for (int i = 0; i < static_cast<int>(toks.size()); ++i) {
            if (toks[i].kind != SqlToken::Ident && toks[i].kind != SqlToken::QuotedIdent)
                continue;
            const int end = chainEnd(toks, i);
            if (end - i >= 3 && toks[end - 1].isWord("NEXTVAL"))
                m_nextvalSequences.insert(sequenceName(toks, i, end));
            i = end - 1;
        }
        m_bindNames.clear();
        m_bindIndex.clear();
        m_untyped.clear();
        m_frames.clear();
        m_depth = 0;
        if (!prefix.isEmpty())
            m_pieces.push_back({Piece::Other, prefix});

        const int n = static_cast<int>(toks.size());
        for (int i = 0; i < n; ++i) {
            const SqlToken &t = toks[i];
            switch (t.kind) {
            case SqlToken::Space:
            case SqlToken::Comment:
                m_pieces.push_back({Piece::Space, t.text});
                break;
            case SqlToken::String:
                // Oracle treats '' as NULL while both target engines keep them apart, so the
                // literal is replaced.
                add(Piece::Word, t.name.isEmpty() ? QStringLiteral("NULL") : t.text);
                break;
            case SqlToken::Number:
                add(Piece::Word, t.text);
                break;
            case SqlToken::Param:
                // PostgreSQL cannot tell the type of a value that is only tested for NULL (":x IS
                // NULL OR col = :x" with x NULL): the test gets a value of its own, read as text.
                // Every other use gets a number of its own too: the server deduces one type per
                // number, and a text value used both in a select list (text) and against a
                // varchar column would be "inconsistent types deduced for parameter"; each use is
                // typed by its own place, as Oracle converts the one value at each use.
                if (m_pg && isNullTest(toks, i))
                    add(Piece::Word, QStringLiteral("CAST(") + bindApart(t.name) + QStringLiteral(" AS text)"));
                else if (m_pg && t.text == kUntypedParam) {
                    add(Piece::Word, bindApart(t.name));
                    // Positions are zero-based here: when the parameter has just become $3, index
                    // 2 is stored.
                    m_untyped.push_back(static_cast<int>(m_bindNames.size()) - 1);
                }
                else if (m_pg)
                    add(Piece::Word, bindApart(t.name));
                else
                    add(Piece::Word, bind(t.name));
                break;
            case SqlToken::LiteralColon:
                add(Piece::Other, QStringLiteral(":"));
                break;
            case SqlToken::Assign:
                throw DbError(QStringLiteral("':=' is only understood inside a BEGIN ... END block"));
            case SqlToken::OuterJoin:
                throw DbError(QStringLiteral("outer join '(+)' in a form that is not understood"));
            case SqlToken::Op:
                op(t);
                break;
            case SqlToken::Ident:
            case SqlToken::QuotedIdent:
                // chain() returns the index after the name and the loop adds one, hence the -1.
                i = chain(toks, i) - 1;
                break;
            }
        }
        // An ORDER BY that runs to the end of the text meets no closing token, so its last term
        // must be finished before the pieces are joined.
        while (!m_frames.empty()) {
            closeTerm();
            m_frames.pop_back();
        }

        TranslatedStatement st;
        for (const Piece &p : m_pieces)
            st.sql += p.text;
        st.bindNames = m_bindNames;
        st.untypedBinds = m_untyped;
        // The stamp is numbered after the last parameter, which is known only now: with two bound
        // names each marker becomes ?3. Uses are counted only on SQLite, so PostgreSQL statements
        // do not enter this branch.
        if (!m_sequenceUses.isEmpty()) {
            st.stamped = true;
            st.sql.replace(kStampMarker, QLatin1Char('?') + QString::number(m_bindNames.size() + 1));
        }
        return st;
    }

private:
    // One open ORDER BY. `depth` is the parenthesis depth at which it began. The flags describe
    // the current term only: whether it has any text, is descending, or names its own NULLS
    // placement.
    struct OrderFrame {
        int depth;
        bool any = false;
        bool desc = false;
        bool nulls = false;
    };

    // Looks only to the right of the parameter: true for :x IS NULL and :x IS NOT NULL, false for
    // :x = 1.
    static bool isNullTest(const SqlTokens &toks, int i)
    {
        int j = nextSignificant(toks, i + 1);
        if (j < 0 || !toks[j].isWord("IS"))
            return false;
        j = nextSignificant(toks, j + 1);
        if (j >= 0 && toks[j].isWord("NOT"))
            j = nextSignificant(toks, j + 1);
        return j >= 0 && toks[j].isWord("NULL");
    }

    // The value of parameter `name` once more, under a number of its own.
    QString bindApart(const QString &name)
    {
        // A repeated name is pushed again: :a, :b, :a gives $1, $2, $3 and the names a, b, a, so
        // the value is supplied once per position.
        m_bindNames.push_back(name.toLower());
        return QLatin1Char('$') + QString::number(m_bindNames.size());
    }

    QString bind(const QString &name)
    {
        // Names are compared without case and share a number: :A, :b, :a gives ?1, ?2, ?1 and the
        // names a, b. The stored number is one-based because the size is taken after the push.
        const QString key = name.toLower();
        auto it = m_bindIndex.find(key);
        if (it == m_bindIndex.end()) {
            m_bindNames.push_back(key);
            it = m_bindIndex.insert(key, static_cast<int>(m_bindNames.size()));
        }
        return QLatin1Char(m_pg ? '$' : '?') + QString::number(*it);
    }

    // A package procedure or function as the engine names it: "pkg.proc" on SQLite, the function
    // schema.package__procedure on PostgreSQL (which has no packages).
    QString functionName(const QString &lowerFull) const
    {
        // Quoting makes the dots part of one function name instead of separators.
        if (!m_pg)
            return QLatin1Char('"') + lowerFull + QLatin1Char('"');
        return pgFunctionName(lowerFull);
    }

    void add(Piece::Kind kind, const QString &text)
    {
        // Besides writing the piece, this marks the current ORDER BY term as non-empty when the
        // piece stands at the term's own depth. Blanks and commas go straight to m_pieces, so they
        // do not count as term text.
        m_pieces.push_back({kind, text});
        if (!m_frames.empty() && m_frames.back().depth == m_depth)
            m_frames.back().any = true;
    }

    void op(const SqlToken &t)
    {
        if (t.is("(")) {
            // Written before the depth goes up, so that a term such as (a) counts as having text
            // at its own level.
            add(Piece::Open, t.text);
            ++m_depth;
        } else if (t.is(")")) {
            // A frame at this depth lies inside the parenthesis being closed, so its last term is
            // finished before the ")" is written: OVER (ORDER BY a DESC) becomes OVER (ORDER BY a
            // DESC NULLS FIRST).
            if (!m_frames.empty() && m_frames.back().depth == m_depth) {
                closeTerm();
                m_frames.pop_back();
            }
            --m_depth;
            add(Piece::Close, t.text);
        } else if (t.is(",")) {
            // Only a comma at the depth of the ORDER BY separates terms. In ORDER BY f(a, b), c
            // the first comma is one level deeper and leaves the term open.
            if (!m_frames.empty() && m_frames.back().depth == m_depth)
                closeTerm();
            m_pieces.push_back({Piece::Other, t.text});
        } else if (t.is(";")) {
            throw DbError(QStringLiteral("more than one statement in one SQL text"));
        } else {
            add(Piece::Other, t.text);
        }
    }

    // Ends the current ORDER BY term, giving it Oracle's NULL placement unless it names one.
    void closeTerm()
    {
        // Needs an open frame. SQLite by itself sorts NULL below other values, the opposite of
        // Oracle, so the placement is spelled out. It goes in front of trailing blanks and
        // comments, which keeps it out of a line comment: "a DESC , b" becomes "a DESC NULLS FIRST
        // , b NULLS LAST". An empty term gets nothing, and the flags are cleared for the next one.
        OrderFrame &f = m_frames.back();
        if (f.any && !f.nulls) {
            int at = static_cast<int>(m_pieces.size());
            while (at > 0 && m_pieces[at - 1].kind == Piece::Space)
                --at;
            m_pieces.insert(m_pieces.begin() + at,
                            {Piece::Other, f.desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")});
        }
        f.any = f.desc = f.nulls = false;
    }

    // True only at the depth of the innermost open ORDER BY, so a word inside parentheses within a
    // term cannot change that term.
    bool inOrderTerm() const { return !m_frames.empty() && m_frames.back().depth == m_depth; }

    // Rewrites the identifier chain starting at `start`; returns the index after it.
    int chain(const SqlTokens &toks, int start)
    {
        const int end = chainEnd(toks, start);
        // Names and dots alternate, so 1, 3 or 5 tokens make 1, 2 or 3 names.
        const int partCount = (end - start + 1) / 2;
        QStringList parts;
        for (int i = start; i < end; i += 2)
            parts << identName(toks[i]);
        const int nextIdx = nextSignificant(toks, end);
        const SqlToken *next = nextIdx >= 0 ? &toks[nextIdx] : nullptr;
        const bool callFollows = next && next->is("(");
        const QString lowerFull = parts.join(QLatin1Char('.')).toLower();

        for (int i = start; i < end; i += 2)
            if (toks[i].kind == SqlToken::QuotedIdent)
                m_quoted.insert(toks[i].name);

        if (partCount == 1) {
            word(toks, start, next);
            return end;
        }
        const QString last = parts.last().toUpper();
        if (toks[end - 1].kind == SqlToken::Ident && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL"))) {
            // In a statement that takes NEXTVAL of a sequence, every NEXTVAL and CURRVAL of it
            // in one row gives that row's one new value: each use carries its place in the
            // statement, and the function takes a new value only when a use comes round again.
            const QString seq = sequenceName(toks, start, end);
            if (m_pg) {
                // Real sequences: a number is never handed out twice, whatever rolls back.
                add(Piece::Word, QStringLiteral("%1('%2')").arg(last == QLatin1String("NEXTVAL") ? QStringLiteral("nextval") : QStringLiteral("currval"), seq.toLower()));
                return end;
            }
            // With a.b.NEXTVAL used twice beside two parameters, the output holds
            // ora_nextval('A.B', 1, ?3) and ora_nextval('A.B', 2, ?3). A sequence that is only
            // read through CURRVAL needs neither place nor stamp.
            if (m_nextvalSequences.contains(seq))
                add(Piece::Word, QStringLiteral("ora_nextval('%1', %2, %3)").arg(seq).arg(++m_sequenceUses[seq]).arg(kStampMarker));
            else
                add(Piece::Word, QStringLiteral("ora_currval('%1')").arg(seq));
            return end;
        }
        // Tested before the schema rules, which would reject a registered call or take it for a
        // table. Oracle lets a call without arguments omit its parentheses, so they are added when
        // none follow.
        if (m_functions.contains(lowerFull)) {
            add(Piece::Word, functionName(lowerFull) + (callFollows ? QString() : QStringLiteral("()")));
            return end;
        }
        if (isKnownSchema(parts.first())) {
            const int prevIdx = prevSignificant(toks, start - 1);
            // EXISTS is in the list for CREATE TABLE IF NOT EXISTS s.t and DROP TABLE IF EXISTS
            // s.t, where the object word is not directly before the name.
            if (prevIdx >= 0 && (toks[prevIdx].isWord("TABLE") || toks[prevIdx].isWord("VIEW") || toks[prevIdx].isWord("INDEX")
                                 || toks[prevIdx].isWord("SEQUENCE") || toks[prevIdx].isWord("EXISTS")))
                throw DbError(QStringLiteral("%1 %2: tables, views, indexes and sequences of the plant schemas are created "
                                             "by the plant database's own scripts, not through the library's SQL")
                                  .arg(toks[prevIdx].text.toUpper(), parts.join(QLatin1Char('.')).toUpper()));
            // In INSERT INTO s.t (a, b) the parenthesis opens a column list, so after INTO it must
            // not be read as a call.
            const bool tableContext = prevIdx >= 0 && toks[prevIdx].isWord("INTO");
            // PostgreSQL has real schemas, so s.t and s.t.col are copied as written. A middle name
            // beginning with PKG_ means a package member, not a column, and falls through to the
            // error.
            if (m_pg && (partCount == 2 ? (!callFollows || tableContext) : (partCount == 3 && !callFollows && !parts[1].startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive)))) {
                QString text;
                for (int i = start; i < end; ++i)
                    text += toks[i].text;
                add(Piece::Word, text);
                return end;
            }
            // On SQLite, schema and table form one quoted upper-case name: s.t becomes "S.T".
            if (partCount == 2 && (!callFollows || tableContext)) {
                add(Piece::Word, QLatin1Char('"') + parts[0].toUpper() + QLatin1Char('.') + parts[1].toUpper() + QLatin1Char('"'));
                return end;
            }
            // Here s.t.col becomes "S.T".col; the column keeps its written text.
            if (partCount == 3 && !callFollows && !parts[1].startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive)) {
                add(Piece::Word, QLatin1Char('"') + parts[0].toUpper() + QLatin1Char('.') + parts[1].toUpper()
                                     + QStringLiteral("\".") + toks[end - 1].text);
                return end;
            }
            throw DbError(QStringLiteral("unknown database function or procedure %1").arg(parts.join(QLatin1Char('.'))));
        }
        // Reached when the first name is no known schema, for example a table alias. A qualified
        // call at this point was not found among the registered functions.
        if (callFollows)
            throw DbError(QStringLiteral("unknown database function or procedure %1").arg(parts.join(QLatin1Char('.'))));
        QString text;
        for (int i = start; i < end; ++i)
            text += (m_pg && i == end - 1 && toks[i].isWord("ROWID")) ? QStringLiteral("ctid") : toks[i].text;
        add(Piece::Word, text);
        return end;
    }

    // A single identifier: keywords with an Oracle meaning, or a plain name.
    void word(const SqlTokens &toks, int i, const SqlToken *next)
    {
        const SqlToken &t = toks[i];
        // In quotes a name has no keyword meaning: "LEVEL" or "SYSDATE" passes unchanged.
        if (t.kind == SqlToken::QuotedIdent) {
            add(Piece::Word, t.text);
            return;
        }
        const QString up = t.text.toUpper();
        const bool callFollows = next && next->is("(");
        if (up == QLatin1String("SYSDATE") || up == QLatin1String("SYSTIMESTAMP")) {
            add(Piece::Word, m_pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("ora_sysdate()"));
        } else if (up == QLatin1String("USER") && !callFollows) {
            add(Piece::Word, m_pg ? QStringLiteral("UPPER(SESSION_USER::text)") : QStringLiteral("ora_user()"));
        } else if (m_pg && up == QLatin1String("ROWID")) {
            // A row's address: PostgreSQL's ctid, read as text and bound back as text.
            add(Piece::Word, QStringLiteral("ctid"));
        } else if (m_pg && callFollows && isOracleFunction(up)) {
            add(Piece::Word, pgOracleFunction(up, t.text));
        } else if (m_pg && callFollows && up.startsWith(QLatin1String("ORA_"))) {
            // The adapter's own arithmetic and concatenation (rewriteExpressions).
            add(Piece::Word, QStringLiteral("floorline.") + t.text);
        } else if (up == QLatin1String("DUAL") && (prevWordIs(QStringLiteral("FROM")) || prevWordIs(QStringLiteral("JOIN")))) {
            // Oracle's one-row table, whatever the database file holds.
            add(Piece::Word, QStringLiteral("(SELECT 'X' AS DUMMY)"));
            // The subquery is named DUAL so that a reference such as DUAL.DUMMY still resolves. In
            // FROM DUAL d the d already names it and a second alias would be a syntax error;
            // before WHERE, a comma or the end the name is added.
            if (!next || !(next->kind == SqlToken::QuotedIdent || (next->kind == SqlToken::Ident && !isClauseWord(*next))))
                add(Piece::Word, QStringLiteral(" DUAL"));
        } else if (callFollows && isOracleFunction(up)) {
            // Reached only on SQLite, as the PostgreSQL test above has already taken these names.
            add(Piece::Word, QStringLiteral("ora_") + up.toLower());
        } else if (up == QLatin1String("MINUS")) {
            endOrderList();
            add(Piece::Other, QStringLiteral("EXCEPT"));
        } else if (up == QLatin1String("ROWNUM") || up == QLatin1String("LEVEL") || up == QLatin1String("PRIOR")) {
            throw DbError(QStringLiteral("Oracle construct %1 is not supported").arg(up));
        } else if (up == QLatin1String("CONNECT") && next && next->isWord("BY")) {
            throw DbError(QStringLiteral("Oracle construct CONNECT BY is not supported"));
        } else if (up == QLatin1String("DELETE")) {
            // Oracle allows DELETE t without FROM; the word is supplied when the next token is
            // something else.
            add(Piece::Other, t.text);
            if (next && !next->isWord("FROM"))
                m_pieces.push_back({Piece::Other, QStringLiteral(" FROM")});
        } else if (up == QLatin1String("BY") && prevWordIs(QStringLiteral("ORDER"))) {
            // BY is written before the frame is opened, so it does not count as text of the first
            // term. GROUP BY and PARTITION BY open no frame, because the word before them is not
            // ORDER.
            add(Piece::Other, t.text);
            m_frames.push_back(OrderFrame{m_depth});
        } else if (inOrderTerm() && (up == QLatin1String("DESC") || up == QLatin1String("ASC"))) {
            m_frames.back().desc = up == QLatin1String("DESC");
            add(Piece::Other, t.text);
        } else if (inOrderTerm() && up == QLatin1String("NULLS")) {
            m_frames.back().nulls = true;
            add(Piece::Other, t.text);
        } else if (up == QLatin1String("LIMIT") || up == QLatin1String("OFFSET") || up == QLatin1String("UNION")
                   || up == QLatin1String("INTERSECT") || up == QLatin1String("EXCEPT") || up == QLatin1String("FOR")) {
            // The placement of NULLs must be written before these words: ORDER BY a LIMIT 5
            // becomes ORDER BY a NULLS LAST LIMIT 5.
            endOrderList();
            add(Piece::Other, t.text);
        } else if (up == QLatin1String("CASE") || up == QLatin1String("END") || up == QLatin1String("AND")
                   || up == QLatin1String("OR") || up == QLatin1String("NOT") || up == QLatin1String("SELECT")
                   || up == QLatin1String("FROM") || up == QLatin1String("WHERE") || up == QLatin1String("ORDER")) {
            add(Piece::Other, t.text);
        } else {
            add(Piece::Word, t.text);
        }
    }

    void endOrderList()
    {
        // Does nothing when the word stands deeper than the list: in ORDER BY (SELECT x FROM t
        // LIMIT 1) the LIMIT leaves the outer term open.
        if (inOrderTerm()) {
            closeTerm();
            m_frames.pop_back();
        }
    }

    bool prevWordIs(const QString &w) const
    {
        // Reads the output, not the input, so it sees words as already rewritten and must be asked
        // before the current word is added.
        for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it)
            if (it->kind != Piece::Space)
                return it->text.compare(w, Qt::CaseInsensitive) == 0;
        return false;
    }

    // Expected to hold lower-case dotted names, since each lookup uses lower-cased text.
    const FunctionNames &m_functions;
    QSet<QString> &m_quoted;
    bool m_pg = false;
    std::vector<Piece> m_pieces;
    std::vector<QString> m_bindNames;
    // Lower-case parameter name to its one-based number, for SQLite, where repeated names share
    // one.
    QHash<QString, int> m_bindIndex;
    std::vector<int> m_untyped; // PostgreSQL: bindings sent untyped (see kUntypedParam)
    // A stack, because a subquery or OVER clause can hold an ORDER BY of its own inside an outer
    // one.
    std::vector<OrderFrame> m_frames;
    // Parentheses open at the current point of the walk, compared with OrderFrame::depth.
    int m_depth = 0;
    QSet<QString> m_nextvalSequences; // sequences whose NEXTVAL the statement takes
    // Uses counted so far per sequence; the count is the place number given to ora_nextval.
    QHash<QString, int> m_sequenceUses;
};

// Drops trailing blanks, comments and semicolons of a plain statement.
SqlTokens trimStatement(SqlTokens toks)
{
    // Only the tail is cut, however many semicolons it has. One left in the middle makes op()
    // throw.
    while (!toks.empty() && (toks.back().isSpace() || toks.back().is(";")))
        toks.pop_back();
    return toks;
}

// "SET ROLE r IDENTIFIED BY p": handled by the database's set_role function.
bool translateSetRole(const SqlTokens &toks, Translation &out, SqlDialect dialect)
{
    // Returns false for other statements, and the caller goes on with the normal rewriting; once
    // SET ROLE is seen, it either adds the step or throws. The tokens must be trimmed, since a
    // trailing blank or semicolon would be refused as part of the password.
    std::vector<const SqlToken *> sig;
    for (const SqlToken &t : toks)
        if (!t.isSpace())
            sig.push_back(&t);
    if (sig.size() < 2 || !sig[0]->isWord("SET") || !sig[1]->isWord("ROLE"))
        return false;
    // The password is one word of letters and digits, which may start with digits: the tokenizer
    // then reads a number followed by a name ("7K2Q" is 7 and K2Q), written together.
    QString password;
    // The six tokens are SET, ROLE, the role, IDENTIFIED, BY and the password. More are accepted
    // only for an unquoted password that was split up.
    bool passwordOk = sig.size() >= 6 && (sig[5]->kind == SqlToken::Ident || sig[5]->kind == SqlToken::Number
                                          || (sig.size() == 6 && sig[5]->kind == SqlToken::QuotedIdent));
    if (passwordOk && sig[5]->kind == SqlToken::QuotedIdent) {
        password = identName(*sig[5]);
    } else if (passwordOk) {
        // `sig` points into `toks`, so the pointer difference is the password's index. The walk
        // covers blanks too, so 7K2Q is joined while 7 K2Q is refused.
        for (auto it = toks.begin() + (sig[5] - toks.data()); it != toks.end(); ++it) {
            if (it->kind != SqlToken::Ident && it->kind != SqlToken::Number) {
                passwordOk = false;
                break;
            }
            password += it->text;
        }
    }
    // `passwordOk` comes first because it is false for fewer than six tokens, which keeps the
    // indices 2 to 4 in range.
    if (!passwordOk || !sig[3]->isWord("IDENTIFIED") || !sig[4]->isWord("BY") || sig[2]->kind != SqlToken::Ident)
        throw DbError(QStringLiteral("SET ROLE is understood only as SET ROLE <role> IDENTIFIED BY <password>"));
    TranslatedStatement st;
    st.sql = dialect == SqlDialect::Postgres ? QStringLiteral("SELECT floorline.set_role($1, $2)") : QStringLiteral("SELECT set_role(?1, ?2)");
    // Role and password travel as values, outside the SQL text. They belong to this one call, and
    // the translation is marked as not cacheable.
    st.fixedValues = {sig[2]->text.toUpper(), password};
    out.cacheable = false;
    out.steps.push_back(st);
    return true;
}

// Finds the block's END, splits the body at its semicolons and appends the resulting steps to
// `out` in source order. NULL and COMMIT add no step.
void translateBlock(const SqlTokens &toks, int beginIdx, const FunctionNames &functions, Translation &out, SqlDialect dialect)
{
    // The block ends with END [label] [;].
    int last = prevSignificant(toks, static_cast<int>(toks.size()) - 1);
    if (last >= 0 && toks[last].is(";"))
        last = prevSignificant(toks, last - 1);
    // In END label; the last token is the label, so END is looked for one token earlier.
    if (last >= 0 && !toks[last].isWord("END")) {
        const int before = prevSignificant(toks, last - 1);
        if (before >= 0 && toks[before].isWord("END") && toks[last].kind == SqlToken::Ident)
            last = before;
    }
    if (last < 0 || !toks[last].isWord("END") || last <= beginIdx)
        throw DbError(QStringLiteral("PL/SQL block without its END"));

    out.isBlock = true;
    Rewriter rw(functions, out.quotedNames, dialect);
    std::vector<SqlTokens> statements(1);
    int depth = 0;
    // Separating semicolons are dropped, and only those outside parentheses separate. What follows
    // the last one is normally blank and is skipped below as an empty statement.
    for (int i = beginIdx + 1; i < last; ++i) {
        const SqlToken &t = toks[i];
        if (t.is("("))
            ++depth;
        else if (t.is(")"))
            --depth;
        if (t.is(";") && depth == 0)
            statements.emplace_back();
        else
            statements.back().push_back(t);
    }
    bool committed = false;
    for (const SqlTokens &stmt : statements) {
        const int first = nextSignificant(stmt, 0);
        if (first < 0)
            continue;
        // Checked before the NULL statement, so even NULL after COMMIT is refused. commitInBlock
        // records that the block commits but not where, so COMMIT has to come last.
        if (committed)
            throw DbError(QStringLiteral("statements after COMMIT inside a block are not supported"));
        const SqlToken &t0 = stmt[first];
        const QString up = t0.text.toUpper();
        if (t0.isWord("COMMIT")) {
            committed = true;
            out.commitInBlock = true;
            continue;
        }
        if (t0.isWord("NULL"))
            continue;
        if (t0.kind == SqlToken::Param) {
            const int assign = nextSignificant(stmt, first + 1);
            if (assign < 0 || stmt[assign].kind != SqlToken::Assign)
                throw DbError(QStringLiteral("PL/SQL statement not understood: %1").arg(t0.text));
            // The assignment :Total := :a becomes a SELECT of the one parameter with assignTo
            // "total", lower case like the bound names.
            SqlTokens expr(stmt.begin() + assign + 1, stmt.end());
            TranslatedStatement st = rw.run(expr, QStringLiteral("SELECT "));
            st.assignTo = t0.name.toLower();
            out.steps.push_back(st);
            continue;
        }
        if (t0.kind != SqlToken::Ident)
            throw DbError(QStringLiteral("PL/SQL statement not understood: %1").arg(t0.text));
        {
            // A package variable: "pkg.variable := expr" calls the variable's function with the value.
            const int chainStop = chainEnd(stmt, first);
            const int assign = nextSignificant(stmt, chainStop);
            if (assign >= 0 && stmt[assign].kind == SqlToken::Assign) {
                QStringList parts;
                for (int i = first; i < chainStop; i += 2)
                    parts << identName(stmt[i]);
                const QString name = parts.join(QLatin1Char('.')).toLower();
                if (!functions.contains(name))
                    throw DbError(QStringLiteral("unknown package variable %1").arg(parts.join(QLatin1Char('.'))));
                SqlTokens expr(stmt.begin() + assign + 1, stmt.end());
                // The prefix opens the function's parenthesis and the line after the call closes
                // it: on SQLite, pkg.v := :a becomes SELECT "pkg.v"( ?1).
                out.steps.push_back(rw.run(expr, QStringLiteral("SELECT ")
                                                     + (dialect == SqlDialect::Postgres ? pgFunctionName(name) : QLatin1Char('"') + name + QLatin1Char('"'))
                                                     + QLatin1Char('(')));
                out.steps.back().sql += QLatin1Char(')');
                continue;
            }
        }
        if (up == QLatin1String("SELECT") || up == QLatin1String("WITH")) {
            for (const SqlToken &t : stmt)
                if (t.isWord("INTO"))
                    throw DbError(QStringLiteral("SELECT INTO inside a block is not supported"));
        }
        if (up == QLatin1String("SELECT") || up == QLatin1String("INSERT") || up == QLatin1String("UPDATE")
            || up == QLatin1String("DELETE") || up == QLatin1String("WITH")) {
            out.steps.push_back(rw.run(SqlTokens(stmt.begin() + first, stmt.end())));
            continue;
        }
        static const QStringList unsupported = {
            QStringLiteral("IF"), QStringLiteral("LOOP"), QStringLiteral("FOR"), QStringLiteral("WHILE"),
            QStringLiteral("DECLARE"), QStringLiteral("EXCEPTION"), QStringLiteral("RAISE"), QStringLiteral("RETURN"),
            QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("EXECUTE"), QStringLiteral("BEGIN"),
            QStringLiteral("MERGE"), QStringLiteral("GOTO"), QStringLiteral("CASE")};
        // Rejected before the name lookup, so that the error names the construct instead of
        // reporting an unknown procedure.
        if (unsupported.contains(up))
            throw DbError(QStringLiteral("PL/SQL statement %1 is not supported").arg(up));
        // A procedure call: name [ ( args ) ].
        const int end = chainEnd(stmt, first);
        QStringList parts;
        for (int i = first; i < end; i += 2)
            parts << identName(stmt[i]);
        const QString name = parts.join(QLatin1Char('.')).toLower();
        if (!functions.contains(name))
            throw DbError(QStringLiteral("unknown database procedure %1").arg(parts.join(QLatin1Char('.'))));
        // A call is a name alone or a name with an argument list. For pkg.close without
        // parentheses the Rewriter adds them, giving SELECT "pkg.close"() on SQLite.
        const int after = nextSignificant(stmt, end);
        if (after >= 0 && !stmt[after].is("("))
            throw DbError(QStringLiteral("PL/SQL statement not understood after %1").arg(parts.join(QLatin1Char('.'))));
        out.steps.push_back(rw.run(SqlTokens(stmt.begin() + first, stmt.end()), QStringLiteral("SELECT ")));
    }
}

// Whether each item of the outermost select list is named in double quotes ("x" or expr "x");
// empty when the list cannot be read item by item (a star, no SELECT first).
std::vector<bool> selectListQuoting(const SqlTokens &toks)
{
    // The last significant token of an item decides, because an alias stands last: SELECT a, b "B"
    // FROM t gives false, true. The tokens must be trimmed, since a list without FROM is closed at
    // the very last token.
    int i = nextSignificant(toks, 0);
    if (i < 0 || !toks[i].isWord("SELECT"))
        return {};
    const int n = static_cast<int>(toks.size());
    std::vector<bool> out;
    int depth = 0;
    int last = -1; // last significant token of the current item
    for (++i; i < n; ++i) {
        const SqlToken &t = toks[i];
        if (t.isSpace())
            continue;
        // Before the first item these words belong to SELECT itself, so they must not become its
        // last token.
        if (last < 0 && depth == 0 && (t.isWord("DISTINCT") || t.isWord("ALL") || t.isWord("UNIQUE")) && out.empty())
            continue;
        if (t.is("("))
            ++depth;
        else if (t.is(")"))
            --depth;
        // FROM counts only outside parentheses, so EXTRACT(YEAR FROM d) does not end the list.
        const bool itemEnd = depth == 0 && (t.is(",") || t.isWord("FROM"));
        // The second test serves a SELECT without FROM: the assignment makes the current token the
        // last of its item before the item is recorded.
        if (itemEnd || (depth == 0 && i == n - 1 && (last = i) >= 0)) {
            if (last < 0)
                return {};
            out.push_back(toks[last].kind == SqlToken::QuotedIdent);
            last = -1;
            if (t.isWord("FROM"))
                return out;
            continue;
        }
        // A star that opens an item or follows a dot stands for an unknown number of columns.
        // After an operand it is a multiplication, and in COUNT(*) the depth is 1, so neither
        // stops the reading.
        if (depth == 0 && t.is("*") && (last < 0 || toks[last].is(".")))
            return {};
        last = i;
    }
    return out;
}

} // namespace

Translation translateOracle(const QString &sql, const FunctionNames &functions, SqlDialect dialect)
{
    const SqlTokens toks = tokenizeSql(sql);
    Translation out;
    const int first = nextSignificant(toks, 0);
    if (first < 0)
        throw DbError(QStringLiteral("empty SQL text"));
    if (toks[first].isWord("DECLARE"))
        throw DbError(QStringLiteral("PL/SQL DECLARE blocks are not supported"));
    if (toks[first].isWord("BEGIN")) {
        translateBlock(toks, first, functions, out, dialect);
        return out;
    }
    const SqlTokens stmt = trimStatement(toks);
    // A text of just ";" passes the first check, because a semicolon is a significant token, but
    // nothing is left of it after trimming.
    if (nextSignificant(stmt, 0) < 0)
        throw DbError(QStringLiteral("SQL text without a statement"));
    if (translateSetRole(stmt, out, dialect))
        return out;
    Rewriter rw(functions, out.quotedNames, dialect);
    out.steps.push_back(rw.run(stmt));
    // Read from the statement as written, not from the rewritten SQL, so the flags describe the
    // caller's own column names. Blocks and SET ROLE return earlier and do not set it.
    out.quotedColumns = selectListQuoting(stmt);
    return out;
}

} // namespace fl::db
