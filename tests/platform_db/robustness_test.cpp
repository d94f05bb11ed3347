// Inputs found by fuzzing the layer: each gives a result or an error, in bounded time, with no
// undefined behaviour (the fuzz build checks that with the sanitizers).

#include "DbFixture.h"

#include "platform/db/OracleAdapter.h"

using fl::db::DbError;
using fl::db::Query;

namespace {

class RobustnessTest : public DbFixture {};

TEST_F(RobustnessTest, TextWithoutAStatementIsAnError)
{
    // Semicolons, blanks and comments, alone or mixed, leave nothing to run once they are taken
    // away.
    for (const char *sql : {";", "   ", ";;", " ; ", "/* only a comment */", "-- a comment\n  ", "/*a*/ ; --b"}) {
        SCOPED_TRACE(sql);
        Query q;
        q.setSql(QString::fromUtf8(sql));
        EXPECT_THROW(q.open(), DbError);
        // After the failed open the query still answers these calls, with 0 rows and an empty
        // list, rather than throwing.
        EXPECT_FALSE(q.active());
        EXPECT_EQ(q.recordCount(), 0);
        EXPECT_TRUE(q.allRows().empty());
        EXPECT_THROW(q.execSql(), DbError);
    }
}

TEST_F(RobustnessTest, MisplacedOuterJoinMarksAreErrors)
{
    // Oracle takes the (+) mark only after a column in a join condition. Here it stands in ORDER
    // BY, after a column called FOR, behind the semicolon, in the select list, with no column
    // before it, and in GROUP BY beside a well-placed one in the WHERE clause.
    for (const char *sql : {
             "SELECT A.ID_PALLET FROM TARVO_PCP.PALLET A WHERE A.ID_PALLET = 1 ORDER BY A.ID_PALLET(+)",
             "SELECT A.ID_PALLET FROM TARVO_PCP.PALLET A, TARVO_PCP.REGISTRO B WHERE A.ID_PALLET = B.FOR(+)",
             "SELECT A.ID_PALLET FROM TARVO_PCP.PALLET A WHERE A.ID_PALLET = 1; A.X(+)",
             "SELECT A.X(+) FROM TARVO_PCP.PALLET A",
             "SELECT 1 FROM DUAL WHERE (+) = 1",
             "SELECT 1 FROM TARVO_PCP.PALLET A, DUAL B WHERE A.ID_PALLET(+) = 1 GROUP BY B.DUMMY(+)",
         }) {
        SCOPED_TRACE(sql);
        Query q;
        q.setSql(QString::fromUtf8(sql));
        EXPECT_THROW(q.open(), DbError);
    }
}

// Each expected text holds the columns of the row joined by |, with <null> for NULL. Fractions are
// cut: RPAD to 1.9 keeps one character, and LPAD to 0.5 has width 0, whose empty text is NULL.
// SUBSTR from 2 with length 1e300 stops at the end of the text and gives bc. The MOD case divides
// the smallest 64-bit integer by -1, whose quotient does not fit in 64 bits, so the remainder 0
// needs care.
const std::pair<const char *, const char *> kOverflowCases[] = {
    // The widths are capped at Oracle's longest text before anything is built.
    {"SELECT LENGTH(LPAD('a', 2000000000)), LENGTH(RPAD('a', 1e300, 'xy')) FROM DUAL", "4000|4000"},
    {"SELECT LPAD('a', -1e300), LPAD('a', 0.5), RPAD('ab', 1.9) FROM DUAL", "<null>|<null>|a"},
    {"SELECT SUBSTR('abc', 1e300), SUBSTR('abc', -1e300), SUBSTR('abc', 2, 1e300), SUBSTR('abc', 1, -1e300) FROM DUAL",
     "<null>|<null>|bc|<null>"},
    {"SELECT SUBSTR('abc', 9223372036854775807), SUBSTR('abc', -9223372036854775807, 2) FROM DUAL", "<null>|<null>"},
    {"SELECT ROUND(1.5, 1e10), TRUNC(1.5, -1e10), ROUND(2.5, 2147483648) FROM DUAL", "1.5|0|2.5"},
    {"SELECT MOD(-9223372036854775807 - 1, -1), INSTR('abc', 'c', 1e300), INSTR('abc', 'a', -1e300) FROM DUAL", "0|0|0"},
};

TEST_F(RobustnessTest, HugeNumbersFollowOracle)
{
    for (const auto &[sql, expected] : kOverflowCases) {
        SCOPED_TRACE(sql);
        // An error is recorded as a failure of this one case, so the remaining cases still run.
        try {
            EXPECT_EQ(rows(QString::fromUtf8(sql)), QString::fromUtf8(expected));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    // Here no sensible result exists, so an error is wanted instead of a clamped value.
    // -2147483649 is one below the 32-bit minimum and would wrap to a positive count if it were
    // narrowed, and 1e308 * 10 is beyond the range of a double.
    for (const char *sql : {"SELECT ADD_MONTHS(SYSDATE, 1e300) FROM DUAL", "SELECT ADD_MONTHS(SYSDATE, -2147483649) FROM DUAL",
                            "SELECT TO_CHAR(1e300, 'DD/MM/YYYY') FROM DUAL", "SELECT TRUNC(-1e300, 'MM') FROM DUAL",
                            "SELECT LAST_DAY(1e18) FROM DUAL", "SELECT 1e308 * 10 FROM DUAL"}) {
        SCOPED_TRACE(sql);
        Query q;
        q.setSql(QString::fromUtf8(sql));
        try {
            q.open();
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            // Only the start of the message is compared, so each statement may raise its own ORA
            // code.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-0"))) << e.message().toStdString();
        }
    }
}

TEST_F(RobustnessTest, ReadingAHugeNumberAsAnIntegerOrDateIsAnError)
{
    Query q;
    // A signed 64-bit integer ends near 9.22e18, so 1e18 fits while -1e19 and 1e300 do not.
    q.setSql(QStringLiteral("SELECT 1e300 A, -1e19 B, 1e18 C, 'NaN' D FROM DUAL"));
    q.open();
    EXPECT_THROW(q.field(0).asInteger(), DbError);
    EXPECT_THROW(q.field(1).asInteger(), DbError);
    EXPECT_EQ(q.field(2).asInteger(), 1000000000000000000LL);
    EXPECT_THROW(q.field(0).asDateTime(), DbError);
    // The same 1e18 that reads well as an integer is far outside the dates that can be
    // represented.
    EXPECT_THROW(q.field(2).asDateTime(), DbError);
    // Many number parsers accept the text NaN, and converting that value to an integer is
    // undefined in C++, so it must be turned down first.
    EXPECT_THROW(q.field(3).asInteger(), DbError);
}

TEST_F(RobustnessTest, DeepNestingIsAnErrorNotACrash)
{
    // The parentheses balance, so depth is the only thing wrong with this text. A parser that
    // calls itself for each level would need 5000 nested calls, and has to give up with an error
    // before the stack runs out.
    const QString deep = QStringLiteral("SELECT ") + QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'))
                         + QStringLiteral(" FROM DUAL");
    Query q;
    q.setSql(deep);
    EXPECT_THROW(q.open(), DbError);
}

} // namespace
