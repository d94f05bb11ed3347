/*
 * Gives each test a fresh in-memory SQLite database that answers to Oracle-style names, with the
 * dot kept as part of the table or function name. SetUp opens the connection, fills the tables,
 * registers C functions in place of the package routines and only then attaches the connection to
 * the Database object. raw and scalarRaw work directly on that connection, while rows goes through
 * the Query layer under test. TearDown releases the Database object before it closes the
 * connection both of them used.
 */
#include "DbFixture.h"

#include "platform/db/OracleDate.h"

#include <QStringList>
#include <sqlite3.h>

namespace {

void fnGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, 7);
}

// tarvo_pcp.pkg_teste.grava(x): records x.
void fnGrava(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Uses the connection that is running the call, so the inserted row belongs to the caller's
    // transaction and disappears if that is rolled back.
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"TARVO_PCP.REGISTRO\"(VALOR) VALUES (?1)", -1, &st, nullptr);
    sqlite3_bind_value(st, 1, argv[0]);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // A failed prepare leaves the statement null, and the step then reports an error too, so both
    // failures end here. The message is still available after finalize, which reports the same
    // error again.
    if (rc != SQLITE_DONE)
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    else
        sqlite3_result_null(ctx);
}

void fnRecusa(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_error(ctx, "ORA-20001: Pallet encerrado", -1);
}

// tarvo_pcp.pkg_teste.v_flag: a package variable (one argument sets it, none reads it).
qint64 g_flag = 0;
void fnFlag(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Registered for any number of arguments, so the count is checked here. v_flag(5) stores 5 and
    // returns it, and a later v_flag() returns 5. The value is not reset by SetUp, so a test that
    // depends on it has to set it first.
    if (argc == 1)
        g_flag = sqlite3_value_int64(argv[0]);
    sqlite3_result_int64(ctx, g_flag);
}

// set_role(role, password): accepts only the fixture's role password.
void fnSetRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString role = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const QString password = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    // Both values must match exactly, including case. Success gives NULL, and anything else raises
    // an error worded like Oracle's.
    if (role == QLatin1String("TARVO_USER") && password == QLatin1String("ROLEPASS9"))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, "ORA-01979: missing or invalid password for role 'TARVO_USER'", -1);
}

} // namespace

// SQLite keeps functions per connection, so this must be called for each connection that is to run
// the package.
void registerTestPackage(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "tarvo_pcp.pkg_teste.grava", 1, SQLITE_UTF8, nullptr, fnGrava, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tarvo_pcp.pkg_teste.recusa", 0, SQLITE_UTF8, nullptr, fnRecusa, nullptr, nullptr, nullptr);
}

void DbFixture::SetUp()
{
    fl::db::ServerClock::reset();
    ASSERT_EQ(sqlite3_open(":memory:", &m_host), SQLITE_OK);
    // The pallets include nulls in the chamber, date and weight columns. Station EST1 has an item
    // linked to a scale and EST2 has none, so inner and outer joins give different results.
    raw("CREATE TABLE DUAL (DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
        "CREATE TABLE FL_SEQUENCES (NAME TEXT PRIMARY KEY COLLATE NOCASE, LAST_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
        "INSERT INTO FL_SEQUENCES VALUES ('TARVO_PCP.SEQ_ID_PALLET', 0, 1);"
        "CREATE TABLE \"TARVO_PCP.PALLET\" (ID_PALLET INTEGER PRIMARY KEY, SITUACAO TEXT, ID_CAMARA INTEGER, DATA DATE, PESO NUMERIC);"
        "INSERT INTO \"TARVO_PCP.PALLET\" VALUES (1, 'A', 10, 46000.5, 10.5), (2, 'E', NULL, 46001, NULL), (3, 'C', 20, NULL, 3);"
        "CREATE TABLE \"TARVO_PCP.REGISTRO\" (VALOR);"
        "CREATE TABLE \"TARVO_PCP.PARAMETRO_BALANCA\" (ID_PARAMETRO_BALANCA INTEGER, ESTACAO TEXT, PORTA TEXT);"
        "CREATE TABLE \"TARVO_PCP.PARAMETRO_BALANCA_ITEM\" (ID_PARAMETRO_BALANCA_ITEM INTEGER, ID_PARAMETRO_BALANCA INTEGER, ID_BALANCA INTEGER, PORTA TEXT, PADRAO INTEGER);"
        "CREATE TABLE \"TARVO_PCP.BALANCA\" (ID_BALANCA INTEGER, NOME_MODELO_BALANCA TEXT);"
        "INSERT INTO \"TARVO_PCP.PARAMETRO_BALANCA\" VALUES (1, 'EST1', 'COM1'), (2, 'EST2', 'COM2');"
        "INSERT INTO \"TARVO_PCP.PARAMETRO_BALANCA_ITEM\" VALUES (11, 1, 100, 'COM5', 1);"
        "INSERT INTO \"TARVO_PCP.BALANCA\" VALUES (100, 'MODELO X');");
    sqlite3_create_function_v2(m_host, "tarvo.pkg_tarvo.get_empresa", 0, SQLITE_UTF8, nullptr, fnGetEmpresa, nullptr, nullptr, nullptr);
    registerTestPackage(m_host);
    sqlite3_create_function_v2(m_host, "tarvo_pcp.pkg_teste.v_flag", -1, SQLITE_UTF8, nullptr, fnFlag, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_host, "set_role", 2, SQLITE_UTF8, nullptr, fnSetRole, nullptr, nullptr, nullptr);
    m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
    m_db->attach(m_host);
}

void DbFixture::TearDown()
{
    // The Database object works on this connection and must go first. SQLite refuses to close a
    // connection that still has open statements.
    m_db.reset();
    sqlite3_close(m_host);
    fl::db::ServerClock::reset();
}

void DbFixture::raw(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_host, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // Records a failure without stopping the test, and prints the SQL because the error text
        // alone may not show which statement failed.
        ADD_FAILURE() << "raw SQL failed: " << (err ? err : "?") << "\n" << sql;
        sqlite3_free(err);
    }
}

QString DbFixture::scalarRaw(const char *sql)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    // Reads only the first column of the first row. A NULL gives "<null>", while no row or invalid
    // SQL gives an empty string.
    if (sqlite3_prepare_v2(m_host, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = sqlite3_column_type(st, 0) == SQLITE_NULL ? QStringLiteral("<null>")
                                                        : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Turns a whole result into one string: the rows (1, 'A') and (2, NULL) give "1|A;2|<null>". An
// empty result gives an empty string.
QString DbFixture::rows(const QString &oracleSql)
{
    fl::db::Query q;
    q.setSql(oracleSql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
        out << row.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}
