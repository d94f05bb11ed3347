// Every statement of the pallet sub-screens runs on the plant database with its parameters.
#include "PalletPlant.h"

#include "pallet/rules/TelasPalletSql.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

// On the embedded plant and on a plant server.
class TelasSqlTest : public PalletPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // Hands the test parameter to the base fixture, so the same test body runs once for each
    // backend.
    PlantBackend backend() const override { return GetParam(); }
};

TEST_P(TelasSqlTest, EveryStatementOpens)
{
    // A pallet with no product of its own and two boxes of different products. Statements that
    // list the contents by product therefore return 2 rows, while those that read the pallet
    // itself return 1.
    pallet(100, QStringLiteral("M"), QVariant(), QStringLiteral("I"), QStringLiteral("CODIGO_CLIENTE = 10"));
    caixa(1, 1, 100);
    caixa(2, 2, 100);
    const struct {
        const char *nome;
        const char *sql;
        int linhas;
    } casos[] = {
        {"ConsultaCaixa", telas_pallet_sql::ConsultaCaixa, 1},
        {"CaixaManual", telas_pallet_sql::CaixaManual, 1},
        {"PalletPorId", telas_pallet_sql::PalletPorId, 1},
        {"EnderecoPallet", telas_pallet_sql::EnderecoPallet, 1},
        {"CabecalhoPallet", telas_pallet_sql::CabecalhoPallet, 1},
        {"ItensPallet", telas_pallet_sql::ItensPallet, 2},
        {"PesquisaPalletManual", telas_pallet_sql::PesquisaPalletManual, 2},
        {"DetalhePallet", telas_pallet_sql::DetalhePallet, 2},
        {"ItensPalletProduto", telas_pallet_sql::ItensPalletProduto, 2},
        {"PesquisaPallets", telas_pallet_sql::PesquisaPallets, 2},
        {"EnderecosPallet", telas_pallet_sql::EnderecosPallet, 0},
    };
    // A pallet without customer shows " - " as its customer.
    pallet(101, QStringLiteral("N"), 1);
    // This pallet and its box are already stored when the loop below runs, so changing them can
    // alter the row counts of statements that are not limited to one pallet.
    caixa(3, 1, 101);
    fl::db::Query detalhe;
    detalhe.setSql(QString::fromUtf8(telas_pallet_sql::DetalhePallet));
    detalhe.param(QStringLiteral("id_pallet")).setInteger(101);
    detalhe.open();
    EXPECT_EQ(detalhe.field(QStringLiteral("CLIENTE")).asString(), QStringLiteral(" - "));
    EXPECT_EQ(detalhe.field(QStringLiteral("TIPO_PALLET")).asString(), QStringLiteral("Produto"));
    for (const auto &c : casos) {
        fl::db::Query q;
        q.setSql(QString::fromUtf8(c.sql));
        // Fills the parameters by name, ignoring case: the box number gets box 1, the pallet gets
        // 100 and any other gets the integer 0. A new parameter that needs another value or type
        // must have its own branch here.
        for (const QString &p : q.paramNames()) {
            const QString n = p.toLower();
            if (n == QLatin1String("numero_caixa"))
                q.param(p).setText(numeroCaixa(1));
            else if (n == QLatin1String("id_pallet"))
                q.param(p).setInteger(100);
            else
                q.param(p).setInteger(0);
        }
        // An exception is recorded with the name of the statement and the loop goes on, so one
        // broken statement does not hide the result of the others.
        try {
            q.open();
            EXPECT_EQ(q.recordCount(), c.linhas) << c.nome;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.nome << ": " << e.what();
        }
    }
}

// Each backend becomes a separate test, named by plantBackendName, so a failure shows which
// database refused the statement.
INSTANTIATE_TEST_SUITE_P(, TelasSqlTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

} // namespace
