// The Oracle dialect on SQLite: Oracle text in, rows out, on a real database.

#include "DbFixture.h"

#include "platform/db/OracleAdapter.h"
#include "platform/db/OracleDate.h"
#include "platform/db/TranslationCache.h"

using fl::db::DbError;
using fl::db::Query;

namespace {

// One Oracle statement and the single text that its whole result must equal. Both members are read
// as UTF-8, because some entries carry accented letters.
struct Case {
    const char *oracle;
    const char *expected;
};

// Adds nothing to DbFixture and only gives these tests their own suite name. GoogleTest builds a
// new fixture object for each test, so each one goes through SetUp and TearDown again. That is why
// one test may delete a pallet while another counts on finding three.
class AdapterTest : public DbFixture {};

// Entries only read, so their order is free. Some traces: TRUNC(2.3 * 100) must be 230 although
// the product in binary floating point is just below it, and ROUND(2.675, 2) must go up for the
// same reason. 0.99999 of a day is 86399.136 seconds, shown as 23:59:59. 'OR' stands at 2, 5 and
// 14 in 'CORPORATE FLOOR', so the second hit from 3 is 14, and the second one backwards from the
// third last letter is 2. Model '000' keeps a place for the sign, hence ' 005'. ADD_MONTHS moves a
// month's last day to the next month's last day.
const Case kCases[] = {
    // DUAL, count(1), schema-qualified names in any letter case, aliases
    {"select 1 from dual", "1"},
    {"SELECT count(1) FROM tarvo_pcp.pallet", "3"},
    {"SELECT P.ID_PALLET FROM TARVO_PCP.Pallet P WHERE P.SITUACAO = 'E'", "2"},
    {"SELECT \"TARVO_PCP\".\"PALLET\".ID_PALLET FROM TARVO_PCP.PALLET WHERE ID_PALLET = 3", "3"},
    // NVL, NVL2, DECODE (NULL matches NULL)
    {"SELECT NVL(NULL, 5), NVL(2, 5) FROM DUAL", "5|2"},
    {"SELECT NVL2(NULL, 'a', 'b'), NVL2(1, 'a', 'b') FROM DUAL", "b|a"},
    {"SELECT DECODE(NULL, NULL, 'n', 'x'), DECODE(2, 1, 'a', 2, 'b', 'c'), DECODE(3, 1, 'a', 'z'), DECODE(3, 1, 'a') FROM DUAL", "n|b|z|<null>"},
    {"SELECT DECODE(SITUACAO, 'A', 'Aberto', 'E', 'Encerrado', 'Outro') FROM TARVO_PCP.PALLET ORDER BY ID_PALLET", "Aberto;Encerrado;Outro"},
    // '' is NULL
    {"SELECT '', NVL('', 'x') FROM DUAL", "<null>|x"},
    {"SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", "1"},
    // TRUNC and ROUND on numbers and dates
    {"SELECT TRUNC(2.7), TRUNC(-2.7), TRUNC(12.345, 2), TRUNC(2.3 * 100) FROM DUAL", "2|-2|12.34|230"},
    {"SELECT ROUND(2.5), ROUND(-2.5), ROUND(2.675, 2), ROUND(1234.5678, -2), ROUND(7) FROM DUAL", "3|-3|2.68|1200|7"},
    {"SELECT TO_CHAR(TRUNC(TO_DATE('15/12/2026 10:30', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY HH24:MI') FROM DUAL", "15/12/2026 00:00"},
    {"SELECT TO_CHAR(TRUNC(TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'MM'), 'DD/MM/YYYY'), TO_CHAR(TRUNC(TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'YYYY'), 'DD/MM/YYYY') FROM DUAL", "01/12/2026|01/01/2026"},
    // date arithmetic holds on stored days
    {"SELECT TO_CHAR(TO_DATE('15/12/2026', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY'), TO_DATE('16/12/2026', 'DD/MM/YYYY') - TO_DATE('15/12/2026 18:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "16/12/2026|0.25"},
    {"SELECT TO_CHAR(TO_DATE('15/12/2026', 'DD/MM/YYYY') + 0.99999, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "15/12/2026 23:59:59"},
    // TO_CHAR / TO_NUMBER with number models and NLS characters
    {"SELECT TO_CHAR(1234.5, 'FM999G990D00', 'NLS_NUMERIC_CHARACTERS = '',.''') FROM DUAL", "1.234,50"},
    {"SELECT TO_CHAR(0.5), TO_CHAR(-0.5), TO_CHAR(12) FROM DUAL", ".5|-.5|12"},
    {"SELECT TO_CHAR(5, '000'), TO_CHAR(-12.3, 'FM990D0'), TO_CHAR(0.5, 'FM990D000'), TO_CHAR(12345, '999') FROM DUAL", " 005|-12.3|0.500|####"},
    {"SELECT TO_CHAR(3.1, 'FM9990D99'), TO_CHAR(1234567.891, 'FM9G999G999D00') FROM DUAL", "3.1|1,234,567.89"},
    {"SELECT TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''') , TO_NUMBER('12'), TO_NUMBER(' 7.25 ') FROM DUAL", "1234.5|12|7.25"},
    // padding, search and cutting with Oracle positions
    {"SELECT LPAD('7', 5, '0'), RPAD('ab', 4) || '|', LPAD('abcdef', 3), LPAD(42, 4, '0'), LPAD('x', 0) FROM DUAL", "00007|ab  ||abc|0042|<null>"},
    {"SELECT INSTR('CORPORATE FLOOR', 'OR', 3, 2), INSTR('CORPORATE FLOOR', 'OR', -3, 2), INSTR('abc', 'z') FROM DUAL", "14|2|0"},
    {"SELECT SUBSTR('ABCDEFG', -3, 2), SUBSTR('ABC', 0, 2), SUBSTR('ABC', 5), SUBSTR('ABC', 2), SUBSTR('ABC', 1, 0) FROM DUAL", "EF|AB|<null>|BC|<null>"},
    {"SELECT GREATEST(1, 3, 2), LEAST('b', 'a'), GREATEST(1, NULL) FROM DUAL", "3|a|<null>"},
    {"SELECT FLOOR(-2.5), CEIL(2.1), SIGN(-7), SIGN(0), MOD(7, 3), MOD(7, 0), FLOOR(NULL) FROM DUAL", "-3|3|-1|0|1|7|<null>"},
    {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2026', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY'), TO_CHAR(ADD_MONTHS(TO_DATE('30/11/2026', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY') FROM DUAL", "28/02/2026|31/12/2026"},
    // Unicode letter case; LIKE is case-sensitive
    {"SELECT UPPER('ção'), LOWER('ÇÃO') FROM DUAL", "ÇÃO|ção"},
    {"SELECT COUNT(*) FROM DUAL WHERE 'abc' LIKE 'A%'", "0"},
    {"SELECT COUNT(*) FROM DUAL WHERE 'abc' LIKE 'a%'", "1"},
    // NULLs last ascending, first descending, unless the statement says otherwise
    {"SELECT ID_CAMARA FROM TARVO_PCP.PALLET ORDER BY ID_CAMARA", "10;20;<null>"},
    {"SELECT ID_CAMARA FROM TARVO_PCP.PALLET ORDER BY ID_CAMARA DESC", "<null>;20;10"},
    {"SELECT ID_CAMARA FROM TARVO_PCP.PALLET ORDER BY ID_CAMARA NULLS FIRST", "<null>;10;20"},
    {"SELECT ID_PALLET FROM TARVO_PCP.PALLET ORDER BY NVL(PESO, 0) DESC, ID_PALLET", "1;3;2"},
    {"SELECT X FROM (SELECT ID_CAMARA X FROM TARVO_PCP.PALLET ORDER BY 1 DESC) ORDER BY X", "10;20;<null>"},
    // Oracle || treats NULL as empty text
    {"SELECT 'a' || NULL || 'b', NVL(NULL, 'x') || '-' || 1, SUBSTR('abc', 2) || (1 + 1) FROM DUAL", "ab|x-1|bc2"},
    {"SELECT NULL || NULL FROM DUAL", "<null>"},
    // MINUS, package functions without parentheses, sequences
    {"SELECT 1 FROM DUAL MINUS SELECT 2 FROM DUAL", "1"},
    {"select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual", "7"},
    {"SELECT tarvo.pkg_tarvo.get_empresa() + 1 FROM DUAL", "8"},
    // comments and markers anywhere; a literal colon
    {"SELECT /*PRG# 6312*/ ID_PALLET -- trailing comment\n FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1", "1"},
    {"SELECT 'a::b', 'x' || '::' FROM DUAL", "a::b|x::"},
};

// Runs the whole table inside one test, on one connection. A new entry must therefore leave the
// data as it found it, or the entries after it would see the change.
TEST_F(AdapterTest, OracleTextGivesOracleRows)
{
    for (const Case &c : kCases) {
        // The loop shares one assertion line, so this trace is what tells which statement failed.
        SCOPED_TRACE(c.oracle);
        try {
            EXPECT_EQ(rows(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.expected));
        } catch (const DbError &e) {
            // A statement that throws counts as a failure of its own entry only. Without the catch
            // the exception would end the test and the remaining entries would not run.
            ADD_FAILURE() << "DbError: " << e.message().toStdString();
        }
    }
}

// A construct the translator can't carry over must raise a DbError that names it, instead of
// running with another meaning. The quoted "NOPE" shows why: SQLite can take an unknown name in
// double quotes as a string, which would give a row holding the text NOPE and no error.
TEST_F(AdapterTest, UnsupportedConstructsFailNamingThem)
{
    // Each pair is a statement and a piece of text its error message must contain. The two (+)
    // marks joined by OR belong here because an outer join can be taken out of a WHERE clause only
    // from conditions joined by AND.
    const std::pair<const char *, const char *> cases[] = {
        {"select \"NOPE\" from dual", "NOPE"},
        {"select rownum from dual", "ROWNUM"},
        {"select 1 from dual connect by 1 = 1", "CONNECT BY"},
        {"select tarvo.pkg_nada.funcao(1) from dual", "tarvo.pkg_nada.funcao"},
        {"BEGIN tarvo.pkg_nada.proc(1); END;", "tarvo.pkg_nada.proc"},
        {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF"},
        {"DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"},
        {"select 'abc from dual", "unterminated string"},
        {"select 1 from dual; select 2 from dual", "more than one statement"},
        {"select x.a from tarvo_pcp.pallet x, dual d where x.id_pallet(+) = 1 or d.dummy(+) = 'X'", "(+)"},
        {"select nope_seq.nextval from dual", "sequence does not exist"},
    };
    for (const auto &[sql, fragment] : cases) {
        SCOPED_TRACE(sql);
        try {
            rows(QString::fromUtf8(sql));
            // Reached only when nothing was thrown. It records the failure without throwing, so
            // the loop goes on to the next pair.
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            // Letter case is ignored, so the message may spell the construct as the statement did
            // or in its own way.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(fragment), Qt::CaseInsensitive)) << e.message().toStdString();
        }
    }
}

TEST_F(AdapterTest, DeleteWithoutFromAndSequences)
{
    Query q;
    // Oracle lets DELETE stand without FROM, while SQLite's grammar requires it, so the
    // translation has to supply the word.
    q.setSql(QStringLiteral("DELETE tarvo_pcp.pallet WHERE ID_PALLET = :ID"));
    // The statement says :ID and the lookup says "id": parameter names must match whatever their
    // letter case.
    q.param(QStringLiteral("id")).setInteger(3);
    // For DML the return value of execSql is the number of rows changed, here the one pallet with
    // key 3.
    EXPECT_EQ(q.execSql(), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(1) from tarvo_pcp.pallet")), QStringLiteral("2"));

    // The order of these three reads matters. The name with its schema takes 1, the bare name must
    // reach the same sequence and take 2, and CURRVAL then repeats 2 without moving on.
    EXPECT_EQ(rows(QStringLiteral("SELECT TARVO_PCP.SEQ_ID_PALLET.NEXTVAL SEQUENCIAL FROM DUAL")), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT seq_id_pallet.nextval FROM DUAL")), QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT tarvo_pcp.seq_id_pallet.currval FROM DUAL")), QStringLiteral("2"));
}

TEST_F(AdapterTest, SysdateReadsTheServerClockAndUserTheSession)
{
    // Pins the clock so that SYSDATE can be compared down to the second.
    fl::db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));
    EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL")), QStringLiteral("15/12/2026 08:30:05"));
    Query q;
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    // The alias is quoted in mixed case and must come back exactly so, neither folded to upper
    // case nor replaced by the expression.
    EXPECT_EQ(q.fieldNames(), QStringList{QStringLiteral("Data")});
    // Reads the same instant as a typed value, where the first check went through TO_CHAR and
    // compared text.
    EXPECT_EQ(q.field(QStringLiteral("Data")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));

    Query u;
    u.setSql(QStringLiteral("select user \"USER\" from dual"));
    u.open();
    EXPECT_EQ(u.field(QStringLiteral("USER")).asString(), QStringLiteral("TARVO"));
}

// Chains two outer joins: a station may have no item, and then there is no scale to look up
// either. EST1 has both and shows the item's port COM5. EST2 has neither, so NVL falls back to the
// station's own port COM2 and to the model 'G'.
TEST_F(AdapterTest, OuterJoinsKeepTheRowWithoutMatches)
{
    // NVL(PBI.PADRAO,1) = 1 is what keeps a station without items, since its PADRAO is NULL after
    // the join and a bare PADRAO = 1 would drop the row. The last condition compares a parameter
    // with itself, which is true for any value except NULL.
    const QString sql = QStringLiteral(
        "SELECT /*ROTINASBALANCA*/ P.ESTACAO, NVL(PBI.PORTA, P.PORTA) PORTA, NVL(B.NOME_MODELO_BALANCA, 'G') MODELO\n"
        "  FROM TARVO_PCP.PARAMETRO_BALANCA P, TARVO_PCP.PARAMETRO_BALANCA_ITEM PBI, TARVO_PCP.BALANCA B\n"
        " WHERE PBI.ID_BALANCA = B.ID_BALANCA(+)\n"
        "   AND P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+)\n"
        "   AND P.ESTACAO = :NOME_ESTACAO\n"
        "   AND NVL(PBI.PADRAO,1) = 1 AND :ITEM_BALANCA = :ITEM_BALANCA");
    for (const auto &[station, expected] : {std::pair{"EST1", "EST1|COM5|MODELO X"}, std::pair{"EST2", "EST2|COM2|G"}}) {
        Query q;
        q.setSql(sql);
        q.param(QStringLiteral("NOME_ESTACAO")).setText(QString::fromLatin1(station));
        // Any number would do, but it has to be set: with NULL the comparison of the parameter
        // with itself is not true and no row would come back.
        q.param(QStringLiteral("ITEM_BALANCA")).setInteger(0);
        q.open();
        // Stops the test when the join lost the row, because the fields read next would have no
        // row behind them.
        ASSERT_FALSE(q.eof()) << station;
        EXPECT_EQ(q.field(0).asString() + QLatin1Char('|') + q.field(1).asString() + QLatin1Char('|') + q.field(2).asString(),
                  QString::fromLatin1(expected));
    }
}

// Goes through a block that succeeds, one that fails halfway, and one that mixes DML with an
// assignment. They share one Query and one table, so the 5 written first is also the evidence used
// after the failure.
TEST_F(AdapterTest, BlocksRunAsOneUnit)
{
    Query q;
    q.setSql(QStringLiteral(" begin /*PRG# 6312*/ \n tarvo_pcp.pkg_teste.grava(:x); \n commit; \n end; "));
    q.param(QStringLiteral("x")).setInteger(5);
    q.execSql();
    // Reads through the host connection, past the translation. On SQLite the schema and table name
    // form one quoted identifier with a dot in it.
    EXPECT_EQ(scalarRaw("SELECT group_concat(VALOR) FROM \"TARVO_PCP.REGISTRO\""), QStringLiteral("5"));

    // A refusal in the second call leaves nothing of the first behind.
    q.setSql(QStringLiteral("BEGIN  tarvo_pcp.pkg_teste.grava(6);  TARVO_PCP.PKG_TESTE.RECUSA;END;"));
    try {
        q.execSql();
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        // The whole message is compared, so the package's text must arrive with nothing put before
        // or after it.
        EXPECT_EQ(e.message(), QStringLiteral("ORA-20001: Pallet encerrado"));
    }
    // Still only 5: the 6 was written before the refusal and has to be undone with it.
    EXPECT_EQ(scalarRaw("SELECT group_concat(VALOR) FROM \"TARVO_PCP.REGISTRO\""), QStringLiteral("5"));
    // A block that opened its own transaction must also close it when it fails, or later
    // statements would land in a transaction nobody ends.
    EXPECT_FALSE(m_db->inTransaction());

    // DML and assignments inside a block.
    q.setSql(QStringLiteral(" begin  \n    update tarvo_pcp.pallet  \n       set situacao = 'C'  \n     where id_pallet = :id_pallet; \n"
                            "  :empresa := TARVO.PKG_TARVO.GET_EMPRESA; \n end; "));
    // A floating-point 1 must still find the row whose integer key is 1.
    q.param(QStringLiteral("id_pallet")).setFloat(1);
    q.execSql();
    // :empresa is never set before the run. The block creates its value, and the lookup again
    // ignores letter case.
    EXPECT_EQ(q.param(QStringLiteral("EMPRESA")).value().toInt(), 7);
    EXPECT_EQ(scalarRaw("SELECT SITUACAO FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = 1"), QStringLiteral("C"));
}

// The second statement of the block reads what the first one stored: 41 + 1 gives 42, returned
// through :lido. A variable name the package does not know, such as v_nada, is refused and not
// created on first use.
TEST_F(AdapterTest, PackageVariablesAreSetAndRead)
{
    Query q;
    q.setSql(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.v_flag := :valor + 1; :lido := tarvo_pcp.pkg_teste.v_flag; END;"));
    q.param(QStringLiteral("valor")).setInteger(41);
    q.execSql();
    EXPECT_EQ(q.param(QStringLiteral("lido")).value().toInt(), 42);
    q.setSql(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.v_nada := 1; END;"));
    EXPECT_THROW(q.execSql(), DbError);
}

TEST_F(AdapterTest, RolePasswordIsBoundNeverWrittenIntoSql)
{
    const auto t = fl::db::translateOracle(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ROLEPASS9"), {});
    // Fatal on purpose, since the next line indexes the first step.
    ASSERT_EQ(t.steps.size(), 1u);
    EXPECT_FALSE(t.steps[0].sql.contains(QStringLiteral("ROLEPASS9")));
    // The source text itself holds the password, so a cached translation would keep it in memory
    // under that text.
    EXPECT_FALSE(t.cacheable);
    Query q;
    q.setSql(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ROLEPASS9"));
    EXPECT_NO_THROW(q.execSql());
    q.setSql(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY WRONG1"));
    try {
        q.execSql();
        ADD_FAILURE() << "wrong role password accepted";
    } catch (const DbError &e) {
        // The refusal may say that the role was denied but must not repeat the password that was
        // tried, as error messages end up on screens and in logs.
        EXPECT_FALSE(e.message().contains(QStringLiteral("WRONG1")));
    }
}

// Checks the translation alone, so no password has to be the role's real one. 1E5AB is the hardest
// entry: the tokenizer can see the number 1E5 followed by the name AB, and the two must be joined
// again as they were written. A space or a minus sign between the parts ends the password, and
// what is left over makes the statement invalid.
TEST_F(AdapterTest, ARolePasswordOfLettersAndDigitsMayStartWithDigits)
{
    // Generated role passwords are letters and digits in any order; one that starts with digits
    // is read by the tokenizer as a number and a name, and must still be one password.
    const struct {
        const char *sql;
        const char *password; // nullptr: refused
    } cases[] = {
        {"SET ROLE TARVO_USER IDENTIFIED BY 7K2QX9", "7K2QX9"},
        {"SET ROLE TARVO_USER IDENTIFIED BY 123456", "123456"},
        {"SET ROLE TARVO_USER IDENTIFIED BY 1E5AB;", "1E5AB"},
        {"SET ROLE TARVO_USER IDENTIFIED BY ROLEPASS9", "ROLEPASS9"},
        {"SET ROLE TARVO_USER IDENTIFIED BY 12 AB", nullptr},
        {"SET ROLE TARVO_USER IDENTIFIED BY 12-AB", nullptr},
        {"SET ROLE TARVO_USER IDENTIFIED BY", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        if (!c.password) {
            EXPECT_THROW(fl::db::translateOracle(QString::fromLatin1(c.sql), {}), DbError);
            continue;
        }
        const auto t = fl::db::translateOracle(QString::fromLatin1(c.sql), {});
        ASSERT_EQ(t.steps.size(), 1u);
        // The values are bound by position, so the role name must come before the password. The
        // closing semicolon of one entry must not become part of the value.
        EXPECT_EQ(t.steps[0].fixedValues, (std::vector<QString>{QStringLiteral("TARVO_USER"), QString::fromLatin1(c.password)}));
        EXPECT_FALSE(t.steps[0].sql.contains(QString::fromLatin1(c.password)));
    }
}

// With a transaction already open, a failing block may undo its own row 2 but must not end the
// caller's transaction. The caller's rollback then also removes row 1, which the first block had
// written without committing it, and the table is empty.
TEST_F(AdapterTest, BlockInsideAnOpenTransactionEndsOnlyItsOwnPart)
{
    m_db->startTransaction();
    Query q;
    q.setSql(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.grava(1); END;"));
    q.execSql();
    q.setSql(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.grava(2); tarvo_pcp.pkg_teste.recusa(); END;"));
    EXPECT_THROW(q.execSql(), DbError);
    EXPECT_TRUE(m_db->inTransaction());
    m_db->rollback();
    EXPECT_EQ(scalarRaw("SELECT count(*) FROM \"TARVO_PCP.REGISTRO\""), QStringLiteral("0"));
}

TEST_F(AdapterTest, RepeatedStatementsReuseTheirTranslation)
{
    auto &cache = m_db->translations();
    const auto a = cache.get(QStringLiteral("select 1 from dual"));
    const auto b = cache.get(QStringLiteral("select 1 from dual"));
    // Compares addresses, not contents: the second call must hand out the very same translation
    // object. The first one is still held here, so an equal address can't come from reused memory.
    EXPECT_EQ(a.get(), b.get());
}

} // namespace
