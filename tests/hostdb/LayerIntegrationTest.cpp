// The library's database layer on a plant database: Oracle statements and PL/SQL blocks as the
// screens write them reach the host packages, and their refusals come back as database errors.

#include "PlantFixture.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace {

// Checks the database layer end to end: SQL text goes through a `Query`, reaches the host packages
// on a seeded plant, and the result is read back. `SetUp` seeds the plant first, then registers a
// named `Database` and attaches the plant's handle to it; queries find that database by name or,
// without one, by default. Effects are mostly checked through the plant itself, so a mistake in
// the layer cannot hide behind its own reading. `TearDown` drops the database while the plant and
// its handle still exist.
class LayerOnPlant : public ::testing::Test {
protected:
    void SetUp() override
    {
        plant.seedBasics();
        database = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        database->attach(plant.handle());
    }
    void TearDown() override { database.reset(); }

    PlantDb plant;
    std::unique_ptr<fl::db::Database> database;
};

} // namespace

TEST_F(LayerOnPlant, SessionFunctionsAndErrorTranslation)
{
    // The name differs in case from the attached "Data_Base", so this query works only if database
    // names are matched without regard to case.
    fl::db::Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("EMPRESA")).asInteger(), 1);
    q.close();
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setFloat(2);
    q.execSql();
    q.setSql(QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    q.param(QStringLiteral("1")).setText(QStringLiteral("ORA-20102: Pallet 5 encerrado!"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("MENSAGEM")).asString(), QStringLiteral("Pallet 5 encerrado!"));
    // Read through the plant's handle, not the layer: the 2 bound as a float must have reached the
    // session's company, which was 1 above.
    EXPECT_EQ(hostdb::currentCompany(plant.handle()), 2.0);
}

TEST_F(LayerOnPlant, PalletBlocksAttachCloseAndRefuse)
{
    plant.addPallet(1);
    const qint64 box = plant.addBox(QStringLiteral("000000001007"));
    fl::db::Query q;
    q.setSqlLines({QStringLiteral("BEGIN "),
                   QStringLiteral("   tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(:id_pallet, :id_camara, :id_lote_entrada); "),
                   QStringLiteral("END;")});
    q.param(QStringLiteral("id_pallet")).setFloat(1);
    q.param(QStringLiteral("id_camara")).setNull();
    q.param(QStringLiteral("id_lote_entrada")).setFloat(static_cast<double>(box));
    q.execSql();
    EXPECT_EQ(plant.scalar(QStringLiteral("SELECT ID_PALLET FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_LOTE_ENTRADA = ?"), {box}).toInt(), 1);

    fl::db::Query close;
    // Here the block carries a comment, stray blanks and its own commit around the call, and the
    // layer has to run the call all the same.
    close.setSqlLines({QStringLiteral(" begin /*PRG# 6312*/ "), QStringLiteral(" tarvo_pcp.pkg_pallet.fechar_pallet(:id_pallet); "),
                       QStringLiteral(" commit; "), QStringLiteral(" end; ")});
    close.param(QStringLiteral("id_pallet")).setFloat(1);
    close.execSql();
    EXPECT_EQ(plant.scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = 1")).toString(), QStringLiteral("E"));

    try {
        // The query keeps its text and parameters, so this repeats the earlier successful call;
        // only the pallet's closing makes it fail.
        q.execSql();
        ADD_FAILURE() << "a closed pallet took a box";
    } catch (const fl::db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-20102"))) << e.message().toStdString();
    }
}

// Waits for the layer to translate a package variable assignment ("pkg.var := expr;") into a
// call of the variable's one-argument function; enable it then.
TEST_F(LayerOnPlant, UndoBlockOfAFailedLabelSetsThePackageVariables)
{
    const qint64 box = plant.addBox(QStringLiteral("000000001007"));
    fl::db::Query q;
    q.setSqlLines({QStringLiteral("begin"),
                   QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;"),
                   QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao := :motivo;"),
                   QStringLiteral("  delete tarvo_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada;"),
                   QStringLiteral("  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;"),
                   QStringLiteral("end;")});
    q.param(QStringLiteral("motivo")).setText(QStringLiteral("02-"));
    q.param(QStringLiteral("id_lote_entrada")).setFloat(static_cast<double>(box));
    q.execSql();
    // The block has no insert of its own, so this row has to come from what the delete sets off,
    // with the bound reason in it.
    EXPECT_EQ(plant.scalar(QStringLiteral("SELECT MOTIVO FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\"")).toString(), QStringLiteral("02-"));
}
