// The address consultation used by the addressing screen: real widgets on the plant database.
#include "TelaPallet.h"

#include "pallet/U_ConsultaPallet.h"
#include "platform/ui/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;

namespace {

// Every case runs on the embedded plant and on a plant server.
class ConsultaPalletTest : public TelaPalletTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    PlantBackend backend() const override { return GetParam(); }
    void SetUp() override
    {
        // The base fixture has to come first: it prepares the plant that the rows below are
        // written to.
        TelaPalletTest::SetUp();
        // Each address gets one pallet below. Addresses 1 and 2 meet every condition of the open
        // listing, while 3, 4 and 5 each miss exactly one (mixed pallet, address not allocated,
        // closed pallet), so a condition lost from the query shows up as one extra, recognisable
        // address.
        exec(QStringLiteral(R"(INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO"
            (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO, ALOCADO)
            VALUES (1, 1, 'RUA A - 01', 7, 1, 'U', 1), (2, 2, 'RUA A - 02', 7, 1, 'U', 1),
                   (3, 3, 'RUA B - 01', 7, 1, 'U', 1), (4, 4, 'RUA B - 02', 7, 1, 'U', 0),
                   (5, 5, 'RUA C - 01', 7, 1, 'U', 1))"));
        pallet(100, QStringLiteral("N"), 1, QStringLiteral("C"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 1"));
        pallet(101, QStringLiteral("N"), 2, QStringLiteral("I"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 2"));
        pallet(102, QStringLiteral("M"), QVariant(), QStringLiteral("C"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 3"));
        pallet(103, QStringLiteral("N"), 1, QStringLiteral("C"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 4"));
        pallet(104, QStringLiteral("N"), 1, QStringLiteral("E"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 5"));
    }

    // The rows are sorted before they are returned, so the expectations compare which addresses
    // are listed and say nothing about the grid's own order.
    static QStringList enderecos(TF_ConsultaPallet &t)
    {
        QStringList out;
        for (int r = 0; r < t.cxGrid1->model()->rowCount(); ++r)
            out << t.cxGrid1->model()->index(r, 0).data().toString();
        out.sort();
        return out;
    }
};

TEST_P(ConsultaPalletTest, ListsNothingUntilAFieldIsLeftThenFiltersByPalletAndProduct)
{
    TF_ConsultaPallet t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Consulta Pallet"));
    EXPECT_EQ(t.B_Sair->text(), QStringLiteral("F2-&Sair"));
    EXPECT_EQ(t.b_pallet->toolTip(), QStringLiteral("F4-Consulta"));
    EXPECT_EQ(t.cxGrid1->model()->columnCount(), 1);
    EXPECT_EQ(t.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ENDEREÇO"));
    EXPECT_EQ(t.cxGrid1->model()->rowCount(), 0);

    // Both fields 0: every address holding an allocated complete or incomplete product pallet
    // (the mixed pallet, the address not allocated and the closed pallet are left out).
    t.NumEdit1Exit();
    EXPECT_EQ(enderecos(t), (QStringList{QStringLiteral("RUA A - 01"), QStringLiteral("RUA A - 02")}));

    // The field takes the product code, not the sequential number given to pallet(): code 1002 is
    // product 2, ALCATRA, which only pallet 101 at RUA A - 02 holds.
    t.NumEdit2->setText(QStringLiteral("1002"));
    t.NumEdit2Exit();
    EXPECT_EQ(t.Label3->text(), QStringLiteral("ALCATRA"));
    EXPECT_EQ(enderecos(t), QStringList{QStringLiteral("RUA A - 02")});

    // The product filter is lifted before the pallet number is typed, so the single address found
    // for pallet 100 is due to the pallet field alone.
    t.NumEdit2->clear();
    t.NumEdit2Exit();
    EXPECT_EQ(t.Label3->text(), QStringLiteral("<Todos>"));
    t.NumEdit1->setText(QStringLiteral("100"));
    t.NumEdit1Exit();
    EXPECT_EQ(enderecos(t), QStringList{QStringLiteral("RUA A - 01")});

    // A product that does not exist: no description, nothing listed.
    t.NumEdit1->clear();
    // The pallet field is emptied first; otherwise the empty list could not be put down to the
    // unknown product.
    t.NumEdit2->setText(QStringLiteral("9999"));
    t.NumEdit2Exit();
    EXPECT_EQ(t.Label3->text(), QString());
    EXPECT_TRUE(enderecos(t).isEmpty());
}

TEST_P(ConsultaPalletTest, F3InTheProductFieldOpensTheLookupAndF2Closes)
{
    TF_ConsultaPallet t;
    t.show();
    // A widget gets keyboard focus only in the active window, so this must precede setFocus.
    QApplication::setActiveWindow(&t);
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [](QWidget *w) { click(w, QStringLiteral("B_OK")); });
    t.NumEdit2->setFocus();
    // The lookup is modal and runs inside this call, which is why its answer was scripted
    // beforehand. Only a key release is sent, so the field must react to F3 on release; F2 below
    // is sent as a press and a release.
    QTest::keyRelease(t.NumEdit2, Qt::Key_F3);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(t.NumEdit2->text().isEmpty()); // the first product of the lookup
    QTest::keyClick(t.NumEdit2, Qt::Key_F2);
    EXPECT_FALSE(t.isVisible());
}

INSTANTIATE_TEST_SUITE_P(, ConsultaPalletTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

} // namespace
