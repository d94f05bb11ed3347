// The same Oracle texts on both backends: the embedded SQLite plant and a PostgreSQL server
// (with orafce) from the suite's test cluster. One table of cases, Oracle text in, rows out;
// each backend gets the same small schema and the same two package procedures.

#include "DbFixture.h"
#include "support/PgCluster.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;
using fl::db::TransactionGuard;

namespace {

// The test parameter: SetUp reads it to choose the database, and the test bodies don't look at it.
enum class Backend { Sqlite, Postgres };

// Must hold the same rows as the PostgreSQL script below, as both answer to the same expected
// texts. Dates are stored as day numbers: 46371.5 is 15/12/2026 at 12:00 and 46372 is the midnight
// that follows. Pallet 2 points at product 99, which doesn't exist, to give the outer join a row
// without a match. '0042' has leading zeros so that a comparison as numbers would show. The
// sequence starts from LAST_VALUE 0 in FL_SEQUENCES.
const char *const kSqliteSchema =
    "CREATE TABLE FL_SEQUENCES (NAME TEXT PRIMARY KEY COLLATE NOCASE, LAST_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
    "INSERT INTO FL_SEQUENCES VALUES ('TARVO_PCP.SEQ_TESTE', 0, 1);"
    "CREATE TABLE \"TARVO_PCP.PALETE\" (ID INTEGER PRIMARY KEY, PRODUTO INTEGER, CODIGO_TEXTO TEXT, PESO NUMERIC, DATA DATE);"
    "CREATE TABLE \"TARVO_VEN.PRODUTO\" (CODIGO INTEGER PRIMARY KEY, DESCRICAO TEXT);"
    "CREATE TABLE \"TARVO_PCP.REGISTRO\" (VALOR);"
    "INSERT INTO \"TARVO_VEN.PRODUTO\" VALUES (10, 'Carne'), (20, 'Osso');"
    "INSERT INTO \"TARVO_PCP.PALETE\" VALUES (1, 10, '0042', 12.5, 46371.5), (2, 99, NULL, NULL, NULL), (3, 20, '7', 0.1, 46372);";

// Here the schemas are real ones and names are in lower case, as PostgreSQL folds unquoted names.
// A package procedure becomes a function whose name joins package and procedure with two
// underscores, such as pkg_teste__grava. Keys are numeric, not integer, so divisions and
// comparisons follow Oracle's NUMBER more closely.
const char *const kPostgresSchema = R"SQL(
CREATE SCHEMA tarvo_pcp; CREATE SCHEMA tarvo_ven;
CREATE SEQUENCE tarvo_pcp.seq_teste;
CREATE TABLE tarvo_pcp.palete (id numeric PRIMARY KEY, produto numeric, codigo_texto varchar(20), peso numeric, data timestamp(0));
CREATE TABLE tarvo_ven.produto (codigo numeric PRIMARY KEY, descricao varchar(60));
CREATE TABLE tarvo_pcp.registro (valor text);
INSERT INTO tarvo_ven.produto VALUES (10, 'Carne'), (20, 'Osso');
INSERT INTO tarvo_pcp.palete VALUES (1, 10, '0042', 12.5, '2026-12-15 12:00'), (2, 99, NULL, NULL, NULL), (3, 20, '7', 0.1, '2026-12-16');
CREATE FUNCTION tarvo_pcp.pkg_teste__grava(x text) RETURNS void LANGUAGE plpgsql AS
  $$BEGIN INSERT INTO tarvo_pcp.registro(valor) VALUES (x); END$$;
CREATE FUNCTION tarvo_pcp.pkg_teste__recusa() RETURNS void LANGUAGE plpgsql AS
  $$BEGIN RAISE EXCEPTION 'ORA-20001: Pallet encerrado'; END$$;
)SQL";

// Runs each test once per backend on a newly built schema. Test bodies use only Oracle text and
// the library's own classes, so a difference between the backends shows up as a failure on one
// side.
class BackendsTest : public ::testing::TestWithParam<Backend> {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body but still run TearDown, so the
    // handles may be null there.
    void SetUp() override
    {
        // No Query in these tests is handed this object, so it has to exist before the first of
        // them is used.
        m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        if (GetParam() == Backend::Sqlite) {
            ASSERT_EQ(sqlite3_open(":memory:", &m_sqlite), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(m_sqlite, kSqliteSchema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_sqlite);
            // The PostgreSQL script creates its package procedures itself. On SQLite they are
            // functions registered on the connection, and they are lost when it closes.
            registerTestPackage(m_sqlite);
            m_db->attach(m_sqlite);
            return;
        }
        ASSERT_PG_CLUSTER();
        QString why;
        // The database name is the same for every test, and the script creates its objects without
        // IF NOT EXISTS, so it relies on getting an empty database each time.
        ASSERT_TRUE(PgCluster::shared().createDatabase(QStringLiteral("backends"), &why)) << why.toStdString();
        m_pg = PgCluster::shared().connect(QStringLiteral("backends"), &why);
        ASSERT_NE(m_pg, nullptr) << why.toStdString();
        // PQexec sends the whole script at once and returns the result of the last command run. An
        // error stops the script, so this one status speaks for all its statements.
        PGresult *r = PQexec(m_pg, kPostgresSchema);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        m_db->attachPostgres(m_pg);
    }

    void TearDown() override
    {
        // The Database goes first, while the connection under it is still open. sqlite3_close
        // refuses to close a connection that still has unfinished statements. The handles belong
        // to the fixture, which is why it closes them itself.
        m_db.reset();
        if (m_sqlite)
            sqlite3_close(m_sqlite);
        if (m_pg)
            PQfinish(m_pg);
    }

    // Reads an opened query from its current row to the end and leaves it there, so it gives the
    // rows once. No rows at all give an empty text, which some cases expect.
    static QString rows(Query &q)
    {
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList row;
            // NULL gets a mark of its own, as otherwise it would look the same as an empty text.
            for (int i = 0; i < q.fieldCount(); ++i)
                row << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }

    // For statements without parameters. A test that has values to bind opens its own Query and
    // passes it to the other overload.
    static QString rows(const QString &oracleSql)
    {
        Query q;
        q.setSql(oracleSql);
        q.open();
        return rows(q);
    }

    // Returns the message of the DbError, or an empty text when the statement succeeded. The
    // caller goes on either way, which lets a test fail a statement in the middle of an open
    // transaction.
    static QString errorOf(const QString &oracleSql)
    {
        try {
            Query q;
            q.setSql(oracleSql);
            q.execSql();
        } catch (const DbError &e) {
            return e.message();
        }
        return {};
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
    std::unique_ptr<Database> m_db;
};

// There is one expected text for both backends, so number formats and the place of NULLs must
// agree too, not only the values.
struct Case {
    const char *oracle;
    const char *expected;
};

// Oracle's meanings the screens rely on.
const Case kOracleCases[] = {
    {"SELECT 7/2, 6/2, 1/4, -7/2 FROM DUAL", "3.5|3|0.25|-3.5"},
    {"SELECT 0.1 + 0.2, 10.1 * 0.7, 99.9 + 10.1 FROM DUAL", "0.3|7.07|110"},
    {"SELECT NVL(NULL, 5), NVL('x', 'y'), NVL(PESO, 0) FROM TARVO_PCP.PALETE WHERE ID = 2", "5|x|0"},
    {"SELECT DECODE(ID, 1, 'um', 2, 'dois', 'outro') FROM TARVO_PCP.PALETE ORDER BY ID", "um;dois;outro"},
    {"SELECT 'a' || NULL || 'b', 'v' || 7/2, 1 + 2 || 'c' FROM DUAL", "ab|v3.5|3c"},
    {"SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", "1"},
    {"SELECT SUBSTR('abcdef', 2, 3), SUBSTR('abcdef', -2), LPAD('7', 3, '0'), UPPER('ação') FROM DUAL", "bcd|ef|007|AÇÃO"},
    {"SELECT p.ID, d.DESCRICAO FROM TARVO_PCP.PALETE p, TARVO_VEN.PRODUTO d WHERE p.PRODUTO = d.CODIGO(+) ORDER BY p.ID",
     "1|Carne;2|<null>;3|Osso"},
    {"SELECT CODIGO_TEXTO FROM TARVO_PCP.PALETE ORDER BY CODIGO_TEXTO", "0042;7;<null>"},
    {"SELECT CODIGO_TEXTO FROM TARVO_PCP.PALETE ORDER BY CODIGO_TEXTO DESC", "<null>;7;0042"},
    {"SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') FROM TARVO_PCP.PALETE WHERE ID = 1", "15/12/2026 12:00"},
    {"SELECT TO_CHAR(TO_DATE('15/12/2026 10:30', 'DD/MM/YYYY HH24:MI') + 1/24, 'DD/MM/YYYY HH24:MI') FROM DUAL",
     "15/12/2026 11:30"},
    {"SELECT TO_DATE('16/12/2026', 'DD/MM/YYYY') - TO_DATE('15/12/2026 18:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "0.25"},
    {"SELECT COUNT(*) FROM TARVO_PCP.PALETE WHERE DATA >= TO_DATE('16/12/2026', 'DD/MM/YYYY')", "1"},
    {"SELECT ID FROM TARVO_PCP.PALETE MINUS SELECT ID FROM TARVO_PCP.PALETE WHERE ID > 1", "1"},
    {"SELECT COUNT(*) FROM TARVO_PCP.PALETE WHERE PESO IS NOT NULL AND ROUND(PESO * 2, 0) = 25", "1"},
    // A subquery in FROM needs no alias.
    {"SELECT MAX(ID) FROM (SELECT ID FROM TARVO_PCP.PALETE) WHERE ID < 3", "2"},
    {"SELECT COUNT(*) FROM TARVO_VEN.PRODUTO d, (SELECT PRODUTO FROM TARVO_PCP.PALETE) WHERE d.CODIGO = PRODUTO", "2"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM TARVO_PCP.PALETE UNION SELECT CODIGO FROM TARVO_VEN.PRODUTO)", "5"},
};

// The answers differ from what either engine gives by itself. 7/2 on integers is 3 in both, but
// Oracle says 3.5, and 0.1 + 0.2 must not show floating-point noise. The joined subquery counts 2
// because products 10 and 20 match and 99 does not, and the UNION counts 5 for 1, 2, 3, 10 and 20.
TEST_P(BackendsTest, OracleTextsGiveOraclesAnswers)
{
    for (const Case &c : kOracleCases) {
        SCOPED_TRACE(c.oracle);
        try {
            EXPECT_EQ(rows(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.expected));
        } catch (const DbError &e) {
            // Keeps an error in one entry from ending the run over the others.
            ADD_FAILURE() << "DbError: " << e.message().toStdString();
        }
    }
}

TEST_P(BackendsTest, ParametersBindAsOracleConvertsThem)
{
    Query q;
    // A key typed as text finds a number column; an integer finds a text column's row when
    // written as text; '' binds as NULL; a date comes back with its fields.
    q.setSql(QStringLiteral("SELECT ID, DATA FROM TARVO_PCP.PALETE WHERE ID = :id AND NVL(:vazio, 'n') = 'n'"));
    // The column is numeric and the value is text, so the binding has to convert it. PostgreSQL
    // has no operator that compares numeric with text.
    q.param(QStringLiteral("id")).setText(QStringLiteral("1"));
    // If this were bound as an empty text and not as NULL, NVL would return it, the comparison
    // with 'n' would fail and no row would be found.
    q.param(QStringLiteral("vazio")).setText(QString());
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(12, 0)));

    Query ins;
    ins.setSql(QStringLiteral("INSERT INTO TARVO_PCP.PALETE (ID, PRODUTO, PESO, DATA) VALUES (:id, :produto, :peso, :data)"));
    ins.param(QStringLiteral("id")).setInteger(4);
    ins.param(QStringLiteral("produto")).setInteger(10);
    // 20.125 is 20 and one eighth, which binary floating point holds exactly, so the text read
    // back can be compared digit by digit.
    ins.param(QStringLiteral("peso")).setFloat(20.125);
    // Daylight saving time began in Sao Paulo at this midnight and clocks went from 00:00 to
    // 01:00, so half past midnight was skipped. A conversion through UTC on the way would move the
    // hour.
    ins.param(QStringLiteral("data")).setDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30, 15)));
    EXPECT_EQ(ins.execSql(), 1);
    // Lets the server format the stored date, which checks the writing apart from the reading that
    // follows.
    EXPECT_EQ(rows(QStringLiteral("SELECT PESO, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS') FROM TARVO_PCP.PALETE WHERE ID = 4")),
              QStringLiteral("20.125|04/11/2018 00:30:15"));
    // A wall-clock time that does not exist in Sao Paulo reads back with its fields.
    Query back;
    back.setSql(QStringLiteral("SELECT DATA FROM TARVO_PCP.PALETE WHERE ID = 4"));
    back.open();
    const QDateTime read = back.field(0).asDateTime();
    // Date and time are compared as fields. Equality of two QDateTime values compares instants,
    // and that would hide a shifted hour.
    EXPECT_EQ(read.date(), QDate(2018, 11, 4));
    EXPECT_EQ(read.time(), QTime(0, 30, 15));
}

TEST_P(BackendsTest, AnOptionalFilterTestedForNullTakesAnyValueOrNone)
{
    // ":x IS NULL OR col = :x": the server must take the parameter whether it is NULL, a number
    // compared with a number column or a text compared with a text column.
    const struct {
        const char *sql;
        // An invalid QVariant stands for NULL, and otherwise the type it holds decides how the
        // value is bound.
        QVariant value;
        const char *rows;
    } cases[] = {
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE (:f IS NULL OR ID = :f) ORDER BY ID", QVariant(), "1;2;3"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE (:f IS NULL OR ID = :f) ORDER BY ID", QVariant(2), "2"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE (:f IS NULL OR CODIGO_TEXTO = :f) ORDER BY ID", QVariant(), "1;2;3"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE (:f IS NULL OR CODIGO_TEXTO = :f) ORDER BY ID", QVariant(QStringLiteral("7")), "3"},
        {"SELECT COUNT(*) FROM DUAL WHERE :f IS NOT NULL", QVariant(QStringLiteral("x")), "1"},
        {"SELECT COUNT(*) FROM DUAL WHERE :f IS NOT NULL", QVariant(), "0"},
        // DECODE of the value against '' (a NULL): any value or none.
        {"SELECT COUNT(*) FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, '', CODIGO_TEXTO, :f)", QVariant(), "2"},
        {"SELECT COUNT(*) FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, '', CODIGO_TEXTO, :f)", QVariant(QStringLiteral("7")), "1"},
        // One text value in a select list and against a varchar column: each use takes its own type.
        {"SELECT :f, ID FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = :f", QVariant(QStringLiteral("7")), "7|3"},
    };
    for (const auto &c : cases) {
        // The same statement appears with several values, so the trace needs both. For NULL the
        // part after "with" is empty.
        SCOPED_TRACE(std::string(c.sql) + " with " + c.value.toString().toStdString());
        Query q;
        q.setSql(QString::fromLatin1(c.sql));
        // One call sets every use of :f in the statement, although the uses may need different
        // types. In the DECODE cases a NULL matches '', the column is compared with itself, and
        // pallet 2 drops out because its text is NULL: the count is 2, not 3.
        q.param(QStringLiteral("f")).setValue(c.value);
        q.open();
        EXPECT_EQ(rows(q), QString::fromLatin1(c.rows));
    }
}

// With 0 the column is compared with itself, which leaves out pallet 2 and its NULLs: "1;3". With
// 7 the default is used as the text '7' and finds pallet 3. With 42 nothing is found, since '42'
// is not '0042'. With 1 and the extra pair the result is '0042', so pallet 1 is found.
TEST_P(BackendsTest, ADecodeResultTakesTheFirstResultsType)
{
    // "col = DECODE(:f, 0, col, :f)": an integer value is compared as text with a text column
    // ('0042' is not 42) and as a number with a number column.
    const struct {
        const char *sql;
        QVariant value;
        const char *rows;
    } cases[] = {
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, 0, CODIGO_TEXTO, :f) ORDER BY ID", QVariant(0), "1;3"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, 0, CODIGO_TEXTO, :f) ORDER BY ID", QVariant(7), "3"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, 0, CODIGO_TEXTO, :f) ORDER BY ID", QVariant(42), ""},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, 0, CODIGO_TEXTO, 1, '0042', :f) ORDER BY ID", QVariant(1), "1"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE CODIGO_TEXTO = DECODE(:f, 0, CODIGO_TEXTO, 1, '0042', :f) ORDER BY ID", QVariant(7), "3"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE PESO = DECODE(:f, 0, PESO, :f) ORDER BY ID", QVariant(12.5), "1"},
        {"SELECT ID FROM TARVO_PCP.PALETE WHERE PESO = DECODE(:f, 0, PESO, :f) ORDER BY ID", QVariant(0), "1;3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " with " + c.value.toString().toStdString());
        try {
            Query q;
            q.setSql(QString::fromLatin1(c.sql));
            q.param(QStringLiteral("f")).setValue(c.value);
            q.open();
            EXPECT_EQ(rows(q), QString::fromLatin1(c.rows));
        } catch (const DbError &e) {
            // A server that rejects the types of one statement throws here, and the remaining
            // cases should still be tried.
            ADD_FAILURE() << "DbError: " << e.message().toStdString();
        }
    }
}

TEST_P(BackendsTest, AValueUsedTwiceTakesTheTypeOfEachPlace)
{
    // INSERT ... SELECT with the value written to a column and compared with a varchar column,
    // and an integer written and compared with a number column: inserted once, then not again.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Query q;
        q.setSql(QStringLiteral("INSERT INTO TARVO_PCP.PALETE (ID, CODIGO_TEXTO) SELECT :id, :texto FROM DUAL "
                                "WHERE NOT EXISTS (SELECT 1 FROM TARVO_PCP.PALETE X WHERE X.CODIGO_TEXTO = :texto OR X.ID = :id)"));
        // Set once although each name stands in two places: the value written and the value
        // compared.
        q.param(QStringLiteral("id")).setInteger(9);
        q.param(QStringLiteral("texto")).setText(QStringLiteral("0099"));
        EXPECT_EQ(q.execSql(), vez == 0 ? 1 : 0);
    }
    // The zeros of '0099' show that the text never passed through a number.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, CODIGO_TEXTO FROM TARVO_PCP.PALETE WHERE ID = 9")), QStringLiteral("9|0099"));
}

// The steps build on each other: the two rows of the first block are the base for the counts after
// each failure.
TEST_P(BackendsTest, BlocksRunAsOneTransactionAndKeepTheRefusalText)
{
    Query q;
    q.setSql(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.grava(:a); tarvo_pcp.pkg_teste.grava(:b); END;"));
    q.param(QStringLiteral("a")).setText(QStringLiteral("um"));
    q.param(QStringLiteral("b")).setText(QStringLiteral("dois"));
    q.execSql();
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM TARVO_PCP.REGISTRO ORDER BY VALOR")), QStringLiteral("dois;um"));

    // A refusal in the middle undoes the steps before it and reaches the caller with its text.
    EXPECT_EQ(errorOf(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.grava('tres'); tarvo_pcp.pkg_teste.recusa; END;")),
              QStringLiteral("ORA-20001: Pallet encerrado"));
    // Two rows and not three: 'tres' was written before the refusal and went away with its block.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.REGISTRO")), QStringLiteral("2"));
    EXPECT_FALSE(m_db->inTransaction());

    // Inside an open transaction a block is a savepoint: its failure leaves the work before it.
    {
        // The guard opens the transaction here and must stay alive until the commit, as leaving
        // the scope without one rolls back.
        TransactionGuard t(*m_db);
        Query g;
        g.setSql(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.grava('quatro'); END;"));
        g.execSql();
        // After an error PostgreSQL refuses every further statement of a transaction until it is
        // rolled back, at least to a savepoint. Only such a savepoint around the block makes the
        // commit below possible.
        EXPECT_FALSE(errorOf(QStringLiteral("BEGIN tarvo_pcp.pkg_teste.grava('cinco'); tarvo_pcp.pkg_teste.recusa(); END;")).isEmpty());
        t.commit();
    }
    // 'quatro' was kept by the commit and 'cinco' was undone with its block.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM TARVO_PCP.REGISTRO ORDER BY VALOR")), QStringLiteral("dois;quatro;um"));

    // An assignment returns its value in the parameter.
    Query a;
    a.setSql(QStringLiteral("BEGIN :n := 6/4; END;"));
    a.execSql();
    // 1.5 is exact in binary, so plain equality works. An integer division on the way would have
    // given 1.
    EXPECT_EQ(a.param(QStringLiteral("n")).value().toDouble(), 1.5);
}

// Takes one number before, one inside and one after a transaction that is rolled back. On SQLite
// the counter sits in an ordinary table, where a rollback would normally take the step back and
// hand the same number out again.
TEST_P(BackendsTest, SequenceNumbersAreNeverHandedOutTwiceEvenAfterRollback)
{
    // Each call runs the statement anew and so uses up a number. Calling it once more just to look
    // would shift what follows.
    auto next = [] {
        Query q;
        q.setSql(QStringLiteral("SELECT tarvo_pcp.seq_teste.NEXTVAL N FROM DUAL"));
        q.open();
        return q.field(QStringLiteral("N")).asInteger();
    };
    const qint64 first = next();
    qint64 inRolledBack = 0;
    {
        TransactionGuard t(*m_db);
        inRolledBack = next();
    } // rolled back
    const qint64 after = next();
    // Only a growing order is required, not neighbouring values, since Oracle sequences may leave
    // gaps too.
    EXPECT_GT(inRolledBack, first);
    EXPECT_GT(after, inRolledBack);
}

// Covers both ways to leave a guard without a commit: after a change that worked and after a
// statement that failed.
TEST_P(BackendsTest, ATransactionLeftWithoutCommitRollsBack)
{
    {
        TransactionGuard t(*m_db);
        Query q;
        q.setSql(QStringLiteral("DELETE TARVO_PCP.PALETE WHERE ID = 3"));
        EXPECT_EQ(q.execSql(), 1);
        EXPECT_TRUE(m_db->inTransaction());
    }
    // The guard's scope has ended, so the deleted pallet must be back and the connection out of
    // the transaction.
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.PALETE")), QStringLiteral("3"));
    // A failed statement inside a transaction does not leave it unusable for the rollback.
    {
        TransactionGuard t(*m_db);
        // Key 1 is already taken, so the insert breaks the primary key. On PostgreSQL this leaves
        // the transaction accepting nothing but a rollback, which the guard then has to carry out.
        EXPECT_FALSE(errorOf(QStringLiteral("INSERT INTO TARVO_PCP.PALETE (ID) VALUES (1)")).isEmpty());
    }
    // Also shows that the connection takes ordinary statements again after the failed transaction.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.PALETE")), QStringLiteral("3"));
}

// The first argument, the prefix of the suite name, is left empty, so a test is listed as
// BackendsTest.Name/Sqlite or BackendsTest.Name/Postgres.
INSTANTIATE_TEST_SUITE_P(, BackendsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                             // GoogleTest requires these names to be unique and made of letters
                             // and digits. A third backend would need a name of its own here, as
                             // everything that isn't Sqlite is called Postgres.
                             return info.param == Backend::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

} // namespace
