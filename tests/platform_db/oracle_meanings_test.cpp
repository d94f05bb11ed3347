// Oracle's answers for dates, numbers, concatenation, conversions and small forms: Oracle text
// in, rows out. The suite runs under TZ=America/Sao_Paulo and TZ=UTC; the date cases use days
// on which Sao Paulo's clock jumped (04/11/2018 00:00 does not exist there).

#include "DbFixture.h"

#include "platform/db/OracleDate.h"

#include <QDateTime>
#include <sqlite3.h>

using fl::db::DbError;
using fl::db::Query;

namespace {

// Runs Oracle SQL through the layer and compares the answers as text. Tables of Case pair a
// statement with its expected rows, and runCases executes them through the fixture's rows helper;
// errorOf serves the statements that must fail. Tests that need bound parameters, typed reads or
// field names build a Query themselves. Expected text separates fields with "|" and rows with ";",
// and shows a null as "<null>".
struct Case {
    const char *oracle;
    const char *expected;
};

class OracleMeaningsTest : public DbFixture {
protected:
    // The error is caught inside the loop, so one failing statement is reported with its SQL and
    // the remaining cases still run.
    void runCases(const Case *cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(cases[i].oracle);
            try {
                EXPECT_EQ(rows(QString::fromUtf8(cases[i].oracle)), QString::fromUtf8(cases[i].expected));
            } catch (const DbError &e) {
                ADD_FAILURE() << "DbError: " << e.message().toStdString();
            }
        }
    }

    // The error of an Oracle text that must fail (empty when it did not).
    QString errorOf(const QString &sql)
    {
        try {
            Query q;
            q.setSql(sql);
            q.open();
            // Counting needs the whole result, so an error raised by a later row is caught here
            // too, not only one raised by open().
            q.recordCount();
        } catch (const DbError &e) {
            // An error without text becomes "?", since an empty string means that the statement
            // succeeded.
            return e.message().isEmpty() ? QStringLiteral("?") : e.message();
        }
        return {};
    }
};

// Day numbers carry no zone. 03/11/2018 23:00 is 43407 + 23/24, and adding 1/24 gives 43408, which
// must print as 04/11/2018 00:00 even where the local clock skipped that hour. ADD_MONTHS falls
// back to the month's last day, 29/02/2024 plus 12 months being 28/02/2025, and like LAST_DAY it
// keeps the time of day.
const Case kDates[] = {
    {"SELECT TO_DATE('15/12/2026', 'DD/MM/YYYY'), TO_DATE('01/01/1900', 'DD/MM/YYYY') FROM DUAL", "46371|2"},
    {"SELECT TO_CHAR(TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "15/12/2026 00:00:00"},
    {"SELECT TO_CHAR(TO_DATE('04/11/2018', 'DD/MM/YYYY'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "04/11/2018 00:00:00"},
    {"SELECT TO_CHAR(TO_DATE('04/11/2018 00:30', 'DD/MM/YYYY HH24:MI') + 1, 'DD/MM/YYYY HH24:MI') FROM DUAL", "05/11/2018 00:30"},
    {"SELECT TO_CHAR(TO_DATE('03/11/2018 23:00', 'DD/MM/YYYY HH24:MI') + 1/24, 'DD/MM/YYYY HH24:MI') FROM DUAL", "04/11/2018 00:00"},
    {"SELECT TO_CHAR(TRUNC(TO_DATE('04/11/2018 10:15', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "04/11/2018 00:00:00"},
    {"SELECT TO_CHAR(TRUNC(TO_DATE('17/11/2018 10:15', 'DD/MM/YYYY HH24:MI'), 'MM'), 'DD/MM/YYYY HH24:MI') FROM DUAL", "01/11/2018 00:00"},
    {"SELECT TO_CHAR(TRUNC(TO_DATE('17/11/2018 10:15', 'DD/MM/YYYY HH24:MI'), 'HH24'), 'DD/MM/YYYY HH24:MI') FROM DUAL", "17/11/2018 10:00"},
    {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('04/10/2018', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY HH24:MI') FROM DUAL", "04/11/2018 00:00"},
    {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('29/02/2024 08:00', 'DD/MM/YYYY HH24:MI'), 12), 'DD/MM/YYYY HH24:MI') FROM DUAL", "28/02/2025 08:00"},
    {"SELECT TO_CHAR(LAST_DAY(TO_DATE('15/02/2024 10:00', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY HH24:MI') FROM DUAL", "29/02/2024 10:00"},
    {"SELECT TO_CHAR(TO_DATE('01/01/1900 06:30', 'DD/MM/YYYY HH24:MI'), 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "01/01/1900 06:30:00"},
    {"SELECT TO_DATE('16/12/2026', 'DD/MM/YYYY') - TO_DATE('15/12/2026 18:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "0.25"},
    {"SELECT COUNT(*) FROM DUAL WHERE TO_DATE('04/11/2018', 'DD/MM/YYYY') = 43408", "1"},
};

TEST_F(OracleMeaningsTest, DatesAreWallClockValuesInEveryZone)
{
    runCases(kDates, std::size(kDates));
}

TEST_F(OracleMeaningsTest, DateBindsAndReadsKeepTheirFields)
{
    raw("CREATE TABLE \"TARVO_PCP.DATAS\" (ID INTEGER, DATA DATE)");
    // 04/11/2018 00:00 and 00:30 do not exist in Sao Paulo (summer time started at midnight).
    const QDateTime values[] = {QDateTime(QDate(2018, 11, 4), QTime(0, 0)), QDateTime(QDate(2018, 11, 4), QTime(0, 30, 15)),
                                QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)), QDateTime(QDate(1900, 1, 1), QTime(6, 0))};
    // One prepared insert runs for every row; only the parameter values change between the calls.
    Query ins;
    ins.setSql(QStringLiteral("INSERT INTO TARVO_PCP.DATAS (ID, DATA) VALUES (:id, :data)"));
    int id = 0;
    for (const QDateTime &v : values) {
        ins.param(QStringLiteral("id")).setInteger(++id);
        ins.param(QStringLiteral("data")).setDateTime(v);
        ins.execSql();
    }
    ins.param(QStringLiteral("id")).setInteger(++id);
    // The fifth row binds a bare QDate, which must be stored as midnight of that day.
    ins.param(QStringLiteral("data")).setValue(QDate(2018, 11, 4));
    ins.execSql();

    EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS') FROM TARVO_PCP.DATAS ORDER BY ID")),
              QStringLiteral("04/11/2018 00:00:00;04/11/2018 00:30:15;15/12/2026 23:59:59;01/01/1900 06:00:00;04/11/2018 00:00:00"));
    Query q;
    q.setSql(QStringLiteral("SELECT DATA FROM TARVO_PCP.DATAS ORDER BY ID"));
    q.open();
    for (const QDateTime &v : values) {
        ASSERT_FALSE(q.eof());
        const QDateTime read = q.field(0).asDateTime();
        EXPECT_TRUE(read.isValid());
        // Date and time are compared separately because QDateTime equality compares points in
        // time, which could hide a shifted clock field.
        EXPECT_EQ(read.date(), v.date());
        EXPECT_EQ(read.time(), v.time());
        q.next();
    }
    // The loop moved past the four QDateTime rows, so the cursor now stands on the row bound from
    // the QDate.
    EXPECT_EQ(q.field(0).asDateTime().date(), QDate(2018, 11, 4));
    EXPECT_EQ(q.field(0).asDateTime().time(), QTime(0, 0));
    EXPECT_EQ(fl::db::toOracleDate(QDateTime(QDate(2026, 12, 15), QTime(0, 0))), 46371.0);
}

TEST_F(OracleMeaningsTest, SysdateOnADayWhoseMidnightDoesNotExist)
{
    // The fixed clock stands inside the skipped hour itself, so both SYSDATE and its truncation to
    // 00:00 are local times that Sao Paulo never had.
    fl::db::ServerClock::setFixed(QDateTime(QDate(2018, 11, 4), QTime(0, 30)));
    EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI'), TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY HH24:MI') FROM DUAL")),
              QStringLiteral("04/11/2018 00:30|04/11/2018 00:00"));
    Query q;
    q.setSql(QStringLiteral("SELECT TRUNC(SYSDATE) D FROM DUAL"));
    q.open();
    EXPECT_EQ(q.field(0).asDateTime().date(), QDate(2018, 11, 4));
}

// SQLite divides two integers as integers, so 7/2 would be 3. Operators of equal rank still go
// from left to right: 100 / 10 / 4 is 10 / 4 = 2.5. A null operand wins over a zero divisor, so
// NULL / 0 is null and no error. In the last case only pallet 3 gives 1.5.
const Case kDivision[] = {
    {"SELECT 7/2, 1/4, 6/2, -7/2, 7 / -2 FROM DUAL", "3.5|0.25|3|-3.5|-3.5"},
    {"SELECT ID_PALLET / 2, ID_CAMARA / ID_PALLET FROM TARVO_PCP.PALLET WHERE ID_PALLET = 3", "1.5|6.6666666667"},
    {"SELECT 2 * 3 / 4, 10 / 4 * 2, 2 + 3 * 4 - 1, 100 / 10 / 4 FROM DUAL", "1.5|5|13|2.5"},
    {"SELECT TO_CHAR(TO_DATE('15/12/2026', 'DD/MM/YYYY') + 1/24, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "15/12/2026 01:00:00"},
    {"SELECT TO_CHAR(TO_DATE('15/12/2026', 'DD/MM/YYYY') + 90/1440, 'HH24:MI') FROM DUAL", "01:30"},
    {"SELECT NULL / 0, 1 / NULL, NVL(ID_CAMARA, 0) / 5 FROM TARVO_PCP.PALLET WHERE ID_PALLET = 2", "<null>|<null>|0"},
    {"SELECT COUNT(*) FROM TARVO_PCP.PALLET WHERE ID_PALLET / 2 = 1.5", "1"},
};

TEST_F(OracleMeaningsTest, IntegersDivideAsDecimals)
{
    runCases(kDivision, std::size(kDivision));
    Query q;
    q.setSql(QStringLiteral("SELECT :a / :b R FROM DUAL"));
    // Bound integers must divide as decimals too, although the SQL text does not show their type.
    q.param(QStringLiteral("a")).setInteger(7);
    q.param(QStringLiteral("b")).setInteger(2);
    q.open();
    EXPECT_EQ(q.field(0).asFloat(), 3.5);
}

TEST_F(OracleMeaningsTest, DivisionByZeroIsAnError)
{
    // SQLite itself answers null for a division by zero, so the error has to come from the layer.
    // The cases cover a literal zero, a zero computed from a row and a decimal zero.
    for (const char *sql : {"SELECT 1/0 FROM DUAL", "SELECT ID_PALLET / (ID_PALLET - ID_PALLET) FROM TARVO_PCP.PALLET", "SELECT 1.5 / 0.0 FROM DUAL"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(errorOf(QString::fromUtf8(sql)).startsWith(QStringLiteral("ORA-01476")));
    }
}

// || and + share one rank and go from left to right: '1' || '2' + 3 is '12' + 3 = 15, and 10 - 1
// || 'x' is 9 followed by x. Multiplication and division bind tighter, so 'v' || 7/2 is v3.5. A
// null operand counts as empty text, whereas SQLite's own || would make the whole result null.
const Case kConcat[] = {
    {"SELECT 'v' || 7/2 FROM DUAL", "v3.5"},
    {"SELECT 'a' || -1, 'b' || CASE WHEN 1 = 1 THEN 'x' END, 1 + 2 || 'c', 'n' || 2 * 3 FROM DUAL", "a-1|bx|3c|n6"},
    {"SELECT 'a' || - (2 + 1) || 'b', CASE WHEN 1 = 2 THEN 'x' ELSE 'y' END || 'z' FROM DUAL", "a-3b|yz"},
    {"SELECT '1' || '2' + 3, 10 - 1 || 'x' FROM DUAL", "15|9x"},
    {"SELECT CONCAT('a', NULL), CONCAT(1, 2), CONCAT(CONCAT('a', 'b'), 'c') FROM DUAL", "a|12|abc"},
    {"SELECT SITUACAO || '-' || ID_PALLET FROM TARVO_PCP.PALLET ORDER BY SITUACAO || ID_PALLET DESC", "E-2;C-3;A-1"},
    {"SELECT 'P' || LPAD(ID_PALLET, 3, '0') || ':' || NVL(PESO, 0) / 2 FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1", "P001:5.25"},
};

TEST_F(OracleMeaningsTest, ConcatenationBindsLikeAdditionAndTakesAnyOperand)
{
    runCases(kConcat, std::size(kConcat));
    // ('x' || 1) + 2: the text is no number.
    EXPECT_TRUE(errorOf(QStringLiteral("SELECT 'x' || 1 + 2 FROM DUAL")).startsWith(QStringLiteral("ORA-01722")));
    // No particular message is expected for the missing operand, only that the statement is
    // refused.
    EXPECT_FALSE(errorOf(QStringLiteral("SELECT 'x' || FROM DUAL")).isEmpty());
}

// The text side becomes a number: '9' < 10 holds, though as text '9' sorts after '10'. DECODE
// follows its first search value: DECODE('01', 1, ...) compares numbers and matches, while
// DECODE(1, '01', ...) compares the texts '1' and '01' and does not. It also matches null with
// null, which = would not.
const Case kConversion[] = {
    {"SELECT COUNT(*) FROM DUAL WHERE 1 = '1'", "1"},
    {"SELECT COUNT(*) FROM DUAL WHERE '01' = 1", "1"},
    {"SELECT COUNT(*) FROM DUAL WHERE '9' < 10", "1"},
    {"SELECT COUNT(*) FROM DUAL WHERE '1.0' = 1", "1"},
    {"SELECT ID_PALLET FROM TARVO_PCP.PALLET WHERE SITUACAO <> 1 AND ID_CAMARA = '10'", "1"},
    // DECODE compares in the type of its first search value, and answers in its first result's.
    {"SELECT DECODE('1', 1, 'um', 'outro'), DECODE(1, '1', 'um', 'outro'), DECODE('01', 1, 'um', 'x'), DECODE(1, '01', 'a', 'b') FROM DUAL",
     "um|um|um|b"},
    {"SELECT DECODE(2, 1, 'a', 2), DECODE(NULL, 1, 'a', NULL, 'n'), DECODE(ID_PALLET, '1', 'um', 'outro') FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1",
     "2|n|um"},
};

TEST_F(OracleMeaningsTest, TextComparedWithANumberIsConvertedToANumber)
{
    runCases(kConversion, std::size(kConversion));
    for (const char *text : {"1", "01", "1.0"}) {
        Query q;
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE :t = 1"));
        // The bound value is text while the other side is a number, so all three spellings of one
        // must match.
        q.param(QStringLiteral("t")).setText(QString::fromLatin1(text));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1) << text;
    }
    Query c;
    c.setSql(QStringLiteral("SELECT ID_PALLET FROM TARVO_PCP.PALLET WHERE ID_PALLET = :id"));
    c.param(QStringLiteral("id")).setText(QStringLiteral("2"));
    c.open();
    EXPECT_EQ(c.recordCount(), 1);
    // The first search value is a number, so 'x' has to be converted, and the conversion fails.
    EXPECT_TRUE(errorOf(QStringLiteral("SELECT DECODE('x', 1, 'a', 'b') FROM DUAL")).startsWith(QStringLiteral("ORA-01722")));
}

// The third TRIM result has a "|" appended, so the double bar in the expected text is that
// character followed by a separator, not an empty field.
const Case kSmallForms[] = {
    {"SELECT COUNT(*) FROM DUAL WHERE 1 ^= 2", "1"},
    {"SELECT COUNT(*) FROM TARVO_PCP.PALLET WHERE SITUACAO^='A'", "2"},
    {"SELECT TRIM('x' FROM 'xxaxx'), TRIM(LEADING '0' FROM '007'), TRIM(TRAILING FROM 'a  ') || '|', TRIM(BOTH 'x' FROM 'xax'), TRIM('  b ') FROM DUAL",
     "a|7|a||a|b"},
    {"SELECT DUMMY, D.DUMMY FROM DUAL D", "X|X"},
};

TEST_F(OracleMeaningsTest, SmallForms)
{
    runCases(kSmallForms, std::size(kSmallForms));
    Query q;
    // Unquoted names come back in upper case and quoted names keep their spelling, so X and x stay
    // two separate fields.
    q.setSql(QStringLiteral("SELECT 1 x, 2 \"x\", 3 Abc, ID_PALLET, 4 \"Mixed\" FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("ABC"), QStringLiteral("ID_PALLET"),
                                           QStringLiteral("Mixed")}));
    // This statement is expected to fail. Its message must carry the whole table name in upper
    // case, and must not take the name before the parenthesis for a function call.
    const QString create = errorOf(QStringLiteral("CREATE TABLE tarvo_pcp.nova (a INTEGER)"));
    EXPECT_TRUE(create.contains(QStringLiteral("TARVO_PCP.NOVA"))) << create.toStdString();
    EXPECT_FALSE(create.contains(QStringLiteral("unknown database function"))) << create.toStdString();
}

TEST_F(OracleMeaningsTest, ColumnsFollowATableThatChanged)
{
    raw("CREATE TABLE \"TARVO_PCP.MUDA\" (a INTEGER, \"b\" DATE); INSERT INTO \"TARVO_PCP.MUDA\" VALUES (1, 46371)");
    const QString sql = QStringLiteral("SELECT * FROM TARVO_PCP.MUDA");
    Query q;
    q.setSql(sql);
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(q.fieldIsDate(1));
    // The dataset is closed first because SQLite refuses to drop a table that an active statement
    // is still reading.
    q.close();
    raw("DROP TABLE \"TARVO_PCP.MUDA\"; CREATE TABLE \"TARVO_PCP.MUDA\" (a DATE, c TEXT, d INTEGER);"
        "INSERT INTO \"TARVO_PCP.MUDA\" VALUES (46371, 'x', 2)");
    // The same Query is reopened with unchanged SQL after the table was rebuilt. Names or types
    // kept from the first run would show A and B, with the date in the second column instead of
    // the first.
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_TRUE(q.fieldIsDate(0));
    EXPECT_FALSE(q.fieldIsDate(1));
}

TEST(OracleFreshFile, DualNeedsNoPlantSchema)
{
    sqlite3 *h = nullptr;
    // The in-memory database starts empty, with no DUAL table created by the test, so the layer
    // has to supply DUAL and its single X.
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    {
        // The inner block destroys the query and the database before the handle is closed.
        fl::db::Database db(QStringLiteral("Fresh"));
        db.attach(h);
        Query q(QStringLiteral("Fresh"));
        q.setSql(QStringLiteral("SELECT 1 + 1 N, DUMMY, 'a' || 'b' FROM DUAL"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 2);
        EXPECT_EQ(q.field(1).asString(), QStringLiteral("X"));
        EXPECT_EQ(q.field(2).asString(), QStringLiteral("ab"));
        q.setSql(QStringLiteral("select count(*) from dual d where d.dummy = 'X'"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
    }
    sqlite3_close(h);
}

// These sums go wrong in plain doubles: 0.1 + 0.2 gives 0.30000000000000004, and 0.1 + 0.7 falls
// just below 0.8, so TRUNC to one digit would return 0.7. The answers must be those of decimal
// arithmetic.
const Case kDecimals[] = {
    {"SELECT COUNT(*) FROM DUAL WHERE 0.1 + 0.2 = 0.3", "1"},
    {"SELECT 10.3 - 10, 1.1 * 3, 0.7 * 10.1, 2.3 * 100 FROM DUAL", "0.3|3.3|7.07|230"},
    {"SELECT COUNT(*) FROM DUAL WHERE 99.9 + 10.1 = 110 AND 100 * (1 + 10 / 100) = 110", "1"},
    {"SELECT 1/3 * 3, ROUND(2.675, 2), TRUNC(0.1 + 0.7, 1) FROM DUAL", "1|2.68|0.8"},
};

TEST_F(OracleMeaningsTest, DecimalsAddAndCompareAsDecimals)
{
    runCases(kDecimals, std::size(kDecimals));
    // A box's weight between the product's limits (gross weight x 0.7 and x 1.7).
    const QString limits = QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE :liquido BETWEEN :bruto * 0.7 AND :bruto * 1.7");
    // For a gross weight of 10.1 the limits are 7.07 and 17.17. BETWEEN includes both ends, so the
    // exact limits pass and values 0.001 beyond them do not.
    for (const auto &[liquido, bruto, inside] :
         {std::tuple{7.07, 10.1, 1}, std::tuple{17.17, 10.1, 1}, std::tuple{7.069, 10.1, 0}, std::tuple{17.171, 10.1, 0}}) {
        Query q;
        q.setSql(limits);
        q.param(QStringLiteral("liquido")).setFloat(liquido);
        q.param(QStringLiteral("bruto")).setFloat(bruto);
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), inside) << liquido << " of " << bruto;
    }
    // An order item concludes when its target (raised by the tolerance percent) is below the
    // weight boxed plus the new box.
    const QString concludes = QStringLiteral(
        "SELECT CASE WHEN :produzir + :produzir * :tolerancia / 100 < :soma + :liquido THEN 'C' ELSE 'A' END FROM DUAL");
    // With a target of 100 and 10 percent the limit is 110: 99.9 + 10.1 only equals it and stays
    // A, while 99.9 + 10.2 = 110.1 gives C. The last case fails in plain doubles, where 0.1 + 0.2
    // comes out above 0.3.
    for (const auto &[produzir, tolerancia, soma, liquido, expected] :
         {std::tuple{100.0, 0.0, 95.0, 10.0, "C"}, std::tuple{100.0, 10.0, 99.9, 10.1, "A"}, std::tuple{100.0, 10.0, 99.9, 10.2, "C"},
          std::tuple{0.3, 0.0, 0.1, 0.2, "A"}}) {
        Query q;
        q.setSql(concludes);
        // The name occurs twice in the statement, and setting it once fills both places.
        q.param(QStringLiteral("produzir")).setFloat(produzir);
        q.param(QStringLiteral("tolerancia")).setFloat(tolerancia);
        q.param(QStringLiteral("soma")).setFloat(soma);
        q.param(QStringLiteral("liquido")).setFloat(liquido);
        q.open();
        EXPECT_EQ(q.field(0).asString(), QString::fromLatin1(expected)) << soma << " + " << liquido;
    }
}

TEST_F(OracleMeaningsTest, NextvalGivesOneValuePerRow)
{
    // All references to the sequence within one row share a single step, so both NEXTVAL columns
    // and CURRVAL show 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQ_ID_PALLET.NEXTVAL, SEQ_ID_PALLET.NEXTVAL, TARVO_PCP.SEQ_ID_PALLET.CURRVAL FROM DUAL")),
              QStringLiteral("1|1|1"));
    // CURRVAL stands to the left of NEXTVAL and still shows the row's new value, 2 rather than 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQ_ID_PALLET.CURRVAL, SEQ_ID_PALLET.NEXTVAL FROM DUAL")), QStringLiteral("2|2"));
    // Three pallets take three steps, one for each row: 3, 4 and 5.
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQ_ID_PALLET.NEXTVAL A, SEQ_ID_PALLET.NEXTVAL B FROM TARVO_PCP.PALLET ORDER BY 1")),
              QStringLiteral("3|3;4|4;5|5"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQ_ID_PALLET.CURRVAL FROM DUAL")), QStringLiteral("5"));
    Query ins;
    ins.setSql(QStringLiteral("INSERT INTO TARVO_PCP.REGISTRO (VALOR) SELECT SEQ_ID_PALLET.NEXTVAL FROM TARVO_PCP.PALLET"));
    // execSql() returns the number of rows inserted; each selected row drew its own number, 6 to
    // 8.
    EXPECT_EQ(ins.execSql(), 3);
    EXPECT_EQ(scalarRaw("SELECT group_concat(VALOR) FROM \"TARVO_PCP.REGISTRO\""), QStringLiteral("6,7,8"));
}

TEST_F(OracleMeaningsTest, RolledBackNumbersAreNotHandedOutAgain)
{
    m_db->startTransaction();
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQ_ID_PALLET.NEXTVAL FROM DUAL")), QStringLiteral("1"));
    m_db->rollback();
    // The rollback puts the stored counter back to 0, yet the next number is 2 and not 1. The
    // layer therefore has to remember what it has handed out apart from this table.
    EXPECT_EQ(scalarRaw("SELECT LAST_VALUE FROM FL_SEQUENCES"), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQ_ID_PALLET.NEXTVAL FROM DUAL")), QStringLiteral("2"));
}

} // namespace
