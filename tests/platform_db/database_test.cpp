// Databases by name, attaching to a host connection, self-connect, transactions, grid model.

#include "DbFixture.h"

#include "platform/db/OracleDate.h"
#include "platform/db/QueryModel.h"

#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;
using fl::db::TransactionGuard;

namespace {

// Exercises the database layer through the fixture's ready-attached database and through databases
// built on temporary files. Layer calls go through Database and Query, while raw and scalarRaw run
// SQLite text of their own, so a result written by one path can be checked by the other. The cases
// follow a connection's life: finding it by name, setting parameters while detached, connecting,
// nesting transactions, closing. The closing cases cover registry use from several threads, a grid
// model filled from a query, and two connections sharing one file.
class DatabaseTest : public DbFixture {};

TEST_F(DatabaseTest, NamesMatchWithoutRegardToCase)
{
    EXPECT_EQ(Database::find(QStringLiteral("data_base")), m_db.get());
    EXPECT_EQ(Database::find(QStringLiteral("DATA_BASE")), m_db.get());
    EXPECT_EQ(Database::find(QStringLiteral("other")), nullptr);
    // A second database whose name differs only in case is a duplicate, so the constructor throws
    // instead of replacing the first.
    EXPECT_THROW(Database(QStringLiteral("DATA_base")), DbError);
    Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(DatabaseTest, ParametersAreNameValueLinesReplaceableOnlyWhileDetached)
{
    // The fixture hands over an attached database, so this call is refused until detach() below.
    EXPECT_THROW(m_db->setParams({QStringLiteral("LANGUAGE=3")}), DbError);
    m_db->detach();
    m_db->setParams({QStringLiteral("LANGUAGE=3"), QStringLiteral("DEFAULT COMPANY=12"), QStringLiteral("EMPTY=")});
    EXPECT_EQ(m_db->param(QStringLiteral("language")), QStringLiteral("3"));
    EXPECT_EQ(m_db->param(QStringLiteral("Default Company")), QStringLiteral("12"));
    // "EMPTY=" is present with an empty value. param() gives an empty string for a missing name as
    // well, so only hasParam() tells the two apart.
    EXPECT_TRUE(m_db->hasParam(QStringLiteral("EMPTY")));
    EXPECT_EQ(m_db->param(QStringLiteral("MISSING")), QString());
    EXPECT_FALSE(m_db->hasParam(QStringLiteral("MISSING")));
}

TEST_F(DatabaseTest, DetachingClosesQueriesButNeverTheHostConnection)
{
    Query q;
    q.setSql(QStringLiteral("SELECT ID_PALLET FROM TARVO_PCP.PALLET"));
    q.open();
    int afterConnectRuns = 0;
    // Set after the fixture has connected, and expected to stay at zero: neither closing nor
    // destroying the database may run it.
    m_db->afterConnect = [&](Database &) { ++afterConnectRuns; };
    m_db->close();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(m_db->isConnected());
    // Destroying the Database object must leave the host's handle open, because the raw checks
    // below still use it.
    m_db.reset();
    // The host's connection still works, and none of the layer's functions stay registered on it
    // (the host may unload the library and keep the connection).
    EXPECT_EQ(scalarRaw("SELECT count(*) FROM \"TARVO_PCP.PALLET\""), QStringLiteral("3"));
    EXPECT_EQ(scalarRaw("SELECT count(*) FROM pragma_function_list WHERE name IN ('ora_nvl', 'ora_decode', 'ora_user', 'ora_nextval', 'fl_session_state')"),
              QStringLiteral("0"));
    EXPECT_EQ(scalarRaw("SELECT upper('abc')"), QStringLiteral("ABC"));
    EXPECT_EQ(afterConnectRuns, 0);
}

TEST(DatabaseSelfConnect, OpensFromItsParametersAndRunsAfterConnect)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    // Writing a table gives the file real content; the queries below select from this DUAL.
    sqlite3_exec(h, "CREATE TABLE DUAL (DUMMY TEXT); INSERT INTO DUAL VALUES ('X');", nullptr, nullptr, nullptr);
    sqlite3_close(h);

    Database db(QStringLiteral("Self_Base"));
    EXPECT_THROW(db.open(), DbError); // no file named yet
    db.setParams({QStringLiteral("DATABASE FILE=") + path});
    QStringList ran;
    // The callback queries the same database by name, so the connection must already be usable
    // when it runs, and that inner query must not start a second connect.
    db.afterConnect = [&](Database &d) {
        ran << d.name();
        Query q(d.name());
        q.setSql(QStringLiteral("select count(1) from dual"));
        q.open();
        ran << q.field(0).asString();
    };
    Query q(QStringLiteral("self_base"));
    q.setSql(QStringLiteral("select 'ok' from dual"));
    q.open(); // the query connects the database
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("ok"));
    // Exactly two entries, the name and the count from DUAL, show that the callback ran once and
    // kept the spelling given to the constructor.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("Self_Base"), QStringLiteral("1")}));
    db.close();
    EXPECT_FALSE(q.active());

    Database missing(QStringLiteral("Missing_Base"));
    missing.setParams({QStringLiteral("DATABASE FILE=") + dir.filePath(QStringLiteral("none.db"))});
    EXPECT_THROW(missing.open(), DbError);
    // sqlite3_open creates a file that does not exist; the layer must report the error and leave
    // no empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.db"))));
}

TEST_F(DatabaseTest, FailingAfterConnectLeavesNothingOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.db"));
    sqlite3 *h = nullptr;
    // Opening and closing leaves a file on disk. Without it open() would throw for the missing
    // file, and the test would pass without reaching the callback.
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_close(h);
    Database db(QStringLiteral("Failing"));
    db.setParams({QStringLiteral("DATABASE FILE=") + path});
    // The callback's exception must come out of open(), and the connection made just before it
    // must be dropped again.
    db.afterConnect = [](Database &) { throw DbError(QStringLiteral("ORA-01979: missing or invalid password for role")); };
    EXPECT_THROW(db.open(), DbError);
    EXPECT_FALSE(db.isConnected());
}

TEST_F(DatabaseTest, GuardsEndOnlyWhatTheyBegan)
{
    {
        TransactionGuard outer(*m_db);
        EXPECT_FALSE(outer.nested());
        raw("INSERT INTO \"TARVO_PCP.REGISTRO\" VALUES (1)");
        {
            // A guard made inside an open transaction is nested: leaving its scope without
            // commit() undoes only the insert of 2, and the outer transaction stays open.
            TransactionGuard inner(*m_db);
            EXPECT_TRUE(inner.nested());
            raw("INSERT INTO \"TARVO_PCP.REGISTRO\" VALUES (2)");
        } // inner rolled back
        EXPECT_TRUE(m_db->inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(m_db->inTransaction());
    // Only 1 is left: the outer commit kept its own row and did not bring back the one the inner
    // guard had undone.
    EXPECT_EQ(scalarRaw("SELECT group_concat(VALOR) FROM \"TARVO_PCP.REGISTRO\""), QStringLiteral("1"));

    {
        // No commit() here, so the destructor rolls back the insert of 3 and the count stays at 1.
        TransactionGuard g(*m_db);
        raw("INSERT INTO \"TARVO_PCP.REGISTRO\" VALUES (3)");
    }
    EXPECT_EQ(scalarRaw("SELECT count(*) FROM \"TARVO_PCP.REGISTRO\""), QStringLiteral("1"));

    m_db->startTransaction();
    // Unlike guards, explicit starts do not nest. The refused call leaves the first transaction
    // open for the commit() that follows.
    EXPECT_THROW(m_db->startTransaction(), DbError);
    m_db->commit();
    EXPECT_NO_THROW(m_db->commit()); // nothing open: nothing to do
}

TEST_F(DatabaseTest, ClausulaInIsPrivateToTheConnection)
{
    Query q;
    q.setSql(QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 5)"));
    q.execSql();
    EXPECT_EQ(rows(QStringLiteral("SELECT NUMERO FROM TARVO.CLAUSULA_IN WHERE CHAVE = 0")), QStringLiteral("5"));
    // sqlite_master describes the main database file, while temporary tables are listed elsewhere,
    // so 0 means that the table was not created in the shared file.
    EXPECT_EQ(scalarRaw("SELECT count(*) FROM sqlite_master WHERE name = 'TARVO.CLAUSULA_IN'"), QStringLiteral("0"));
}

TEST_F(DatabaseTest, RegistryIsSafeFromSeveralThreads)
{
    std::atomic<int> failures{0};
    std::vector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it; failures is captured by reference
        // and outlives the threads, which are waited for below.
        threads.push_back(QThread::create([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                // The name is unique to thread and round, so no constructor fails as a duplicate.
                // Each object lives for one round, which makes 4 x 200 = 800 constructions and
                // destructions mixed with lookups.
                Database db(QStringLiteral("thread_%1_%2").arg(t).arg(i));
                if (Database::find(QStringLiteral("THREAD_%1_%2").arg(t).arg(i)) != &db)
                    ++failures;
                // The fixture's database must stay findable while other threads add and remove
                // theirs.
                if (!Database::find(QStringLiteral("data_base")))
                    ++failures;
            }
        }));
        threads.back()->start();
    }
    for (QThread *th : threads) {
        // A QThread must have finished before it is deleted.
        th->wait();
        delete th;
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(DatabaseTest, ModelShowsTheRowsWithTitles)
{
    Query q;
    q.setSql(QStringLiteral("SELECT ID_PALLET, SITUACAO, DATA FROM TARVO_PCP.PALLET ORDER BY ID_PALLET"));
    q.open();
    fl::db::QueryModel model;
    model.reload(q);
    // The column is matched without regard to case. The title replaces only the displayed header;
    // Qt::UserRole still gives the field name.
    model.setColumnTitle(QStringLiteral("situacao"), QStringLiteral("Situação"));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID_PALLET"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Situação"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("SITUACAO"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("E"));
    // The stored day number 46000.5 comes out as a date and time, the half being noon. Row 2 has
    // no date and gives an invalid QVariant.
    EXPECT_EQ(model.value(0, QStringLiteral("DATA")).toDateTime(), fl::db::fromOracleDate(46000.5));
    EXPECT_FALSE(model.value(2, QStringLiteral("DATA")).isValid());
    q.close();
    EXPECT_EQ(model.rowCount(), 3); // a snapshot
}

} // namespace

// A dataset kept open on the shared connection must not pin that connection's snapshot: rows
// another connection commits to the same file (a label job's box) are seen by the next query.
// A result too large to read ahead still reads correctly, row by row.
TEST(DatabaseFile, OpenDatasetsDoNotHideWhatOtherConnectionsCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    sqlite3 *tela = nullptr;
    sqlite3 *job = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &tela), SQLITE_OK);
    // In WAL mode the second connection can commit while the first is reading, but a reader keeps
    // seeing the snapshot on which its read began.
    sqlite3_exec(tela,
                 "PRAGMA journal_mode=WAL; CREATE TABLE CAIXA (ID INTEGER); INSERT INTO CAIXA VALUES (1), (2);"
                 "CREATE TABLE GRANDE (N INTEGER);"
                 "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 2000) INSERT INTO GRANDE SELECT N FROM C;",
                 nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &job), SQLITE_OK);
    {
        Database db(QStringLiteral("Tela_Base"));
        db.attach(tela);
        Query aberta(QStringLiteral("Tela_Base")); // a screen's dataset, left on its first row
        aberta.setSql(QStringLiteral("SELECT ID FROM CAIXA ORDER BY ID"));
        aberta.open();
        ASSERT_FALSE(aberta.eof());
        // aberta is still open on its first row. If its statement still held a read transaction,
        // conta, on the same connection, would count 2 rows instead of 3.
        ASSERT_EQ(sqlite3_exec(job, "INSERT INTO CAIXA VALUES (3)", nullptr, nullptr, nullptr), SQLITE_OK);
        Query conta(QStringLiteral("Tela_Base"));
        conta.setSql(QStringLiteral("SELECT COUNT(*) FROM CAIXA"));
        conta.open();
        EXPECT_EQ(conta.field(0).asInteger(), 3);

        Query grande(QStringLiteral("Tela_Base"));
        grande.setSql(QStringLiteral("SELECT N FROM GRANDE ORDER BY N"));
        grande.open();
        qint64 soma = 0;
        int linhas = 0;
        for (; !grande.eof(); grande.next(), ++linhas)
            soma += grande.field(0).asInteger();
        EXPECT_EQ(linhas, 2000);
        // The sum 1 + 2 + ... + 2000 = 2001000 catches a row skipped or repeated, which the row
        // count alone could miss.
        EXPECT_EQ(soma, 2000 * 2001 / 2);
        // The handles belong to the test, so the layer lets go of them first; the queries and the
        // database are gone before sqlite3_close runs.
        db.detach();
    }
    sqlite3_close(job);
    sqlite3_close(tela);
}
