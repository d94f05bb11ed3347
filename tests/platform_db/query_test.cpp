// Query objects: parameters parsed from the text, typed binding, navigation and fields.

#include "DbFixture.h"

#include "platform/db/OracleDate.h"

using fl::db::DbError;
using fl::db::parseParamNames;
using fl::db::Query;

namespace {

class QueryTest : public DbFixture {};

// The expected lists fix the rules. A name is listed once, in its first spelling, so :Nome
// followed by :nome gives only Nome. Quoted text hides its colons, but comments do not, so
// :comentario and :linha count as parameters. Neither ::y nor := yields a name. An apostrophe
// inside a comment must not open a string, or the :depois after it would be swallowed.
TEST(ParamNames, FollowTheTextRules)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"select * from t where a = :1 and b = :Nome and c = :nome", {"1", "Nome"}},
        {"select 'x:y' , \":q\" from t where a = :a", {"a"}},
        {"select to_char(d, 'HH24:MI') from t where x = ::y", {}},
        {"select 1 /* inside :comentario */ from t -- and :linha\n where a = :b", {"comentario", "linha", "b"}},
        {"select 1 /*S(R) AND A = ::P S(R)*/ from t", {}},
        {"/* it's a comment */ select :depois from t", {"depois"}},
        {"select 1 -- it's :um comentario\n from t where a = :dois and b = 'x'", {"um", "dois"}},
        {"begin :r := f(:x); end;", {"r", "x"}},
    };
    for (const auto &[sql, expected] : cases)
        EXPECT_EQ(parseParamNames(QString::fromUtf8(sql)), expected) << sql;
}

TEST_F(QueryTest, BindsByNameCaseInsensitivelyWithEachType)
{
    raw("CREATE TABLE T (I INTEGER, F REAL, D DATE, S TEXT, B BLOB, N TEXT)");
    Query ins;
    // The placeholders are lower case while the param() calls below use upper case, so each
    // binding depends on the lookup ignoring case.
    ins.setSql(QStringLiteral("INSERT INTO T (I, F, D, S, B, N) VALUES (:i, :f, :d, :s, :b, :n)"));
    const QDateTime when(QDate(2026, 12, 15), QTime(10, 11, 12));
    ins.param(QStringLiteral("I")).setInteger(42);
    ins.param(QStringLiteral("F")).setFloat(1.25);
    ins.param(QStringLiteral("D")).setDateTime(when);
    ins.param(QStringLiteral("S")).setText(QStringLiteral("ção"));
    // The length is given because the data starts with a NUL byte; without it the array would be
    // built as a C string and come out empty.
    ins.param(QStringLiteral("B")).setBlob(QByteArray("\x00\x01\x02", 3));
    ins.param(QStringLiteral("N")).setText(QString()); // empty text is NULL
    EXPECT_EQ(ins.execSql(), 1);

    Query q;
    q.setSql(QStringLiteral("select i, f, d, s, b, n from t"));
    q.open();
    // The select list is written in lower case, yet the names come back in upper case.
    EXPECT_EQ(q.fieldNames(), (QStringList{"I", "F", "D", "S", "B", "N"}));
    EXPECT_EQ(q.field(QStringLiteral("i")).asInteger(), 42);
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("F")).asFloat(), 1.25);
    EXPECT_EQ(q.field(QStringLiteral("d")).asDateTime(), when);
    // The untyped value has to convert to the same moment as asDateTime(), for callers that read
    // fields as variants.
    EXPECT_EQ(q.field(QStringLiteral("d")).value().toDateTime(), when);
    EXPECT_EQ(q.field(QStringLiteral("s")).asString(), QStringLiteral("ção"));
    EXPECT_EQ(q.field(QStringLiteral("b")).asBlob(), QByteArray("\x00\x01\x02", 3));
    // NULL reads as empty text and as 0 through the typed getters, so only isNull() tells it from
    // a stored 0.
    EXPECT_TRUE(q.field(QStringLiteral("n")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("n")).asString(), QString());
    EXPECT_EQ(q.field(QStringLiteral("n")).asInteger(), 0);
}

TEST_F(QueryTest, SameParameterSeveralTimesAndValuesSurviveTextEdits)
{
    Query q;
    q.setSql(QStringLiteral("SELECT ID_PALLET FROM TARVO_PCP.PALLET WHERE ID_PALLET = :ID OR ID_PALLET = :id + 1"));
    // :ID and :id are one parameter, so the single value 1 fills both places: the condition
    // becomes 1 or 1 + 1, which matches pallets 1 and 2.
    ASSERT_EQ(q.params().size(), 1u);
    q.param(QStringLiteral("Id")).setInteger(1);
    // The text changes after the value was set. If parsing it again dropped the value, both
    // comparisons would be with NULL and the count below would be 0 instead of 2.
    q.addLine(QStringLiteral("ORDER BY ID_PALLET"));
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_THROW(q.param(QStringLiteral("nope")), DbError);
}

TEST_F(QueryTest, NavigatesLazilyAndBackToFirst)
{
    Query q;
    q.setSql(QStringLiteral("SELECT ID_PALLET FROM TARVO_PCP.PALLET ORDER BY ID_PALLET"));
    q.open();
    EXPECT_TRUE(q.active());
    // open() already stands on the first row, so no next() comes before the first read.
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.next();
    q.next();
    EXPECT_EQ(q.field(0).asInteger(), 3);
    // Standing on the last row is not the end yet; eof() turns true only when next() steps past
    // row 3.
    EXPECT_FALSE(q.eof());
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    // Counting may have to fetch the remaining rows, so the read after it checks that the current
    // row is still the first.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.field(0).asInteger(), 1);

    // The same object is used again while its earlier result is open, and its state must then
    // describe the new, empty result.
    q.setSql(QStringLiteral("SELECT ID_PALLET FROM TARVO_PCP.PALLET WHERE 1 = 0"));
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.recordCount(), 0);
}

TEST_F(QueryTest, BadStatementsRaiseTheDatabaseMessageAndLeaveNothingOpen)
{
    Query q;
    q.setSql(QStringLiteral("SELECT NO_SUCH_COLUMN FROM TARVO_PCP.PALLET"));
    // Caught by hand instead of with EXPECT_THROW because the message and the statement carried by
    // the error are checked too.
    try {
        q.open();
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_COLUMN")));
        EXPECT_EQ(e.sql(), q.sql());
    }
    EXPECT_FALSE(q.active());
    // Reading a field while the query is closed throws instead of giving an empty field.
    EXPECT_THROW(q.field(QStringLiteral("X")), DbError);

    // Naming an unknown database is accepted here and when the text is set; the error comes from
    // open().
    Query unknown(QStringLiteral("Other_Base"));
    unknown.setSql(QStringLiteral("select 1 from dual"));
    EXPECT_THROW(unknown.open(), DbError);
}

TEST_F(QueryTest, FieldConversions)
{
    Query q;
    q.setSql(QStringLiteral("SELECT 'abc' T, '12' N, 2.5 F, DATA FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1"));
    q.open();
    // Text that is no number throws, unlike NULL, which reads as 0.
    EXPECT_THROW(q.field(QStringLiteral("T")).asInteger(), DbError);
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 12);
    EXPECT_EQ(q.field(QStringLiteral("F")).asString(), QStringLiteral("2.5"));
    // 2.5 reads as the integer 2, so a half is not rounded up to 3.
    EXPECT_EQ(q.field(QStringLiteral("F")).asInteger(), 2);
    EXPECT_EQ(q.field(QStringLiteral("DATA")).asDateTime(), fl::db::fromOracleDate(46000.5));
}

TEST_F(QueryTest, AfterOpenHookRunsOnEveryOpen)
{
    int calls = 0;
    Query q;
    // The hook holds a reference to calls, which is declared before the query and therefore
    // outlives it.
    q.afterOpen = [&](Query &) { ++calls; };
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();
    // Opening a query that is already open runs it again. If the second open() did nothing, the
    // count would stay at 1.
    q.open();
    EXPECT_EQ(calls, 2);
}

} // namespace
