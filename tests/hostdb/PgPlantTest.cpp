// The plant on both backends (PlantBackends.h): attaching, withdrawing and closing, the
// session package and sequences; the server has every table of the stand-in.

#include "PlantBackends.h"

#include "support/PgCluster.h"

#include "hostdb/HostDb.h"
#include "hostdb/PgPlant.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSet>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::DbError;
using fl::db::Query;

namespace {

// Parameters are bound by position, so a value list for this block is pallet, chamber, box, in
// that order. An invalid QVariant goes in as NULL.
const char *const kAttach = "BEGIN tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(:pallet, :camara, :caixa); END;";

// Pallet and box are variants, not integers, so that a case can leave one out or pass text where a
// number is expected.
struct AttachCase {
    QVariant pallet;
    QVariant caixa;
    const char *error; // empty: attached
};

// Each row has one thing wrong with it and otherwise uses pallet 1 or box 101, both of which
// accept an attachment, so the expected text can come only from the rule that row is about.
TEST_P(PlantBackends, AttachingABoxRefusesWhatThePackageRefusesWithItsText)
{
    // Boxes 102, 103 and 104 are seeded with exactly one flag each (cancelled, shipped, reversed),
    // and pallet 2 is seeded with situation E. The last row passes text for the box number, so the
    // failure is the conversion error and not one of the package's own refusals.
    const AttachCase cases[] = {
        {QVariant(), 101, "ORA-20101: Pallet não informado!"},
        {9, 101, "ORA-20101: Pallet 9 não cadastrado!"},
        {2, 101, "ORA-20102: Pallet 2 encerrado!"},
        {1, QVariant(), "ORA-20103: Caixa não informada!"},
        {1, 999, "ORA-20103: Caixa 999 não cadastrada!"},
        {1, 102, "ORA-20104: Caixa 000000000102 cancelada!"},
        {1, 103, "ORA-20105: Caixa 000000000103 expedida!"},
        {1, 104, "ORA-20107: Caixa 000000000104 estornada!"},
        {1, QStringLiteral("abc"), "ORA-01722: número inválido"},
    };
    for (const AttachCase &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(run(QString::fromLatin1(kAttach), {c.pallet, QVariant(), c.caixa}), QString::fromUtf8(c.error));
    }
    // Nothing moved.
    EXPECT_EQ(pallet(1), QStringLiteral("I 0 0"));
    // The one box still on a pallet is 105, which the seed puts on pallet 3.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA WHERE ID_PALLET IS NOT NULL")), QStringLiteral("1"));
}

// The steps build on each other: pallet 1 fills up, loses a box and is then closed, so reordering
// them changes every later expectation. Each box weighs 10.5 and product 1 asks for 3 boxes per
// pallet.
TEST_P(PlantBackends, APalletFollowsItsBoxesAndIsCompleteAtItsProductsQuantity)
{
    // This is the attachment that names a chamber; the box record must take it over, which is
    // checked two lines below.
    EXPECT_EQ(run(QString::fromLatin1(kAttach), {1, 1, 101}), QString());
    EXPECT_EQ(pallet(1), QStringLiteral("I 1 10.5"));
    EXPECT_EQ(value(QStringLiteral("SELECT ID_CAMARA FROM TARVO_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 101")), QStringLiteral("1"));
    // Attaching again changes nothing; a box taken from another pallet leaves it.
    EXPECT_EQ(run(QString::fromLatin1(kAttach), {1, QVariant(), 101}), QString());
    // Box 105 is still on pallet 3 here. Pallet 3 must drop to zero while pallet 1 grows to 2 x
    // 10.5 = 21.
    EXPECT_EQ(run(QString::fromLatin1(kAttach), {1, QVariant(), 105}), QString());
    EXPECT_EQ(pallet(3), QStringLiteral("I 0 0"));
    EXPECT_EQ(pallet(1), QStringLiteral("I 2 21"));
    EXPECT_EQ(run(QString::fromLatin1(kAttach), {1, QVariant(), 106}), QString());
    EXPECT_EQ(pallet(1), QStringLiteral("C 3 31.5"));
    EXPECT_EQ(run(QString::fromLatin1(kAttach), {1, QVariant(), 107}), QStringLiteral("ORA-20109: Pallet 1 completo!"));
    EXPECT_EQ(pallet(1), QStringLiteral("C 3 31.5"));

    // Withdrawing takes the box first and the chamber second, unlike attaching.
    const QString retira = QStringLiteral("BEGIN tarvo_pcp.pkg_pallet.retira_caixa_pallet(:caixa, :camara); END;");
    EXPECT_EQ(run(retira, {106, QVariant()}), QString());
    // Taking a box off a complete pallet reopens it: C goes back to I, and 31.5 - 10.5 = 21.
    EXPECT_EQ(pallet(1), QStringLiteral("I 2 21"));
    EXPECT_EQ(run(retira, {106, QVariant()}), QStringLiteral("ORA-20106: Caixa 000000000106 não pertence a nenhum pallet!"));

    const QString fecha = QStringLiteral("BEGIN tarvo_pcp.pkg_pallet.fechar_pallet(:pallet); END;");
    // Closing does not need a full pallet; this one holds 2 of 3 boxes.
    EXPECT_EQ(run(fecha, {1}), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT SITUACAO FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1")), QStringLiteral("E"));
    // Closing twice says "já encerrado", while attaching to a closed pallet says "encerrado"
    // without "já". The two texts are separate and both are compared in full.
    EXPECT_EQ(run(fecha, {1}), QStringLiteral("ORA-20102: Pallet 1 já encerrado!"));
    EXPECT_EQ(run(QString::fromLatin1(kAttach), {1, QVariant(), 107}), QStringLiteral("ORA-20102: Pallet 1 encerrado!"));
}

// The company is state of the session, so the value set by one call must be seen by the later
// queries of the same test.
TEST_P(PlantBackends, SessionPackageKeepsTheCompanyAndRefusesBadCodes)
{
    const QString set = QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;");
    // Company 1 is in force before anything has been set.
    EXPECT_EQ(value(QStringLiteral("SELECT TARVO.PKG_TARVO.GET_EMPRESA EMPRESA FROM DUAL")), QStringLiteral("1"));
    // The code is bound as a double and must still read back as "12", not "12.0".
    EXPECT_EQ(run(set, {12.0}), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT TARVO.PKG_TARVO.GET_EMPRESA EMPRESA FROM DUAL")), QStringLiteral("12"));
    EXPECT_EQ(run(set, {QVariant()}), QStringLiteral("ORA-20001: Empresa não informada!"));
    EXPECT_EQ(run(set, {-3}), QStringLiteral("ORA-20001: Código de empresa -3 inválido!"));
    // The two refused calls must leave the earlier company in place.
    EXPECT_EQ(value(QStringLiteral("SELECT TARVO.PKG_TARVO.GET_EMPRESA EMPRESA FROM DUAL")), QStringLiteral("12"));
}

// Only distinctness is checked, not that the numbers follow one another, so gaps in the sequence
// are acceptable.
TEST_P(PlantBackends, BoxNumbersFromTheSequenceAreNeverReused)
{
    QSet<QString> seen;
    for (int i = 0; i < 5; ++i) {
        const QString n = value(QStringLiteral("SELECT TARVO_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL"));
        EXPECT_FALSE(seen.contains(n)) << n.toStdString();
        seen.insert(n);
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(PlantBackends);

// Every table and view of the stand-in exists on the server under the same qualified name.
TEST(PgPlant, TheServerHasEveryTableOfTheStandIn)
{
    ASSERT_PG_CLUSTER();
    sqlite3 *lite = hostdb::openPlantDatabase(QStringLiteral(":memory:"));
    QSet<QString> expected;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(lite, "SELECT lower(name) FROM sqlite_master WHERE type IN ('table', 'view') AND name <> 'FL_SEQUENCES'"
                             " AND name NOT LIKE 'sqlite%'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        expected.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    sqlite3_close(lite);

    QString why;
    ASSERT_TRUE(PgCluster::shared().createDatabase(QStringLiteral("plant_tables"), &why)) << why.toStdString();
    PGconn *pg = PgCluster::shared().connect(QStringLiteral("plant_tables"), &why);
    ASSERT_NE(pg, nullptr) << why.toStdString();
    ASSERT_NO_THROW(hostdb::pg::createPlantSchema(pg));
    ASSERT_NO_THROW(hostdb::pg::createPlantSchema(pg)); // idempotent
    PGresult *r = PQexec(pg, "SELECT CASE WHEN table_schema = 'public' THEN '' ELSE table_schema || '.' END || table_name"
                             " FROM information_schema.tables WHERE table_schema NOT IN ('pg_catalog', 'information_schema',"
                             " 'oracle', 'floorline', 'dbms_sql', 'plunit', 'plvdate', 'plvchr', 'plvstr', 'plvsubst', 'plvlex',"
                             " 'dbms_alert', 'dbms_assert', 'dbms_output', 'dbms_pipe', 'dbms_random', 'dbms_utility', 'utl_file')");
    QSet<QString> actual;
    for (int i = 0; i < PQntuples(r); ++i)
        actual.insert(QString::fromUtf8(PQgetvalue(r, i, 0)));
    PQclear(r);
    PQfinish(pg);
    // The difference goes one way: a table that exists only on the server does not fail the test.
    // Only names are compared, not columns.
    const QSet<QString> missing = expected - actual;
    EXPECT_TRUE(missing.isEmpty()) << QStringList(missing.values()).join(QLatin1Char(' ')).toStdString();
}

} // namespace
