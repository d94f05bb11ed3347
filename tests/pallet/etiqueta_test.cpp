// The pallet screen's labels and graphics upload: which label jobs "E&tiqueta" (F5) and a box
// read start, in which order and with which fields; the checks that start none; the layouts
// "Carregar GRF" lists for the upload.
#include "TelaPallet.h"

#include "devices/Rotinas.h"
#include "pallet/TelasPallet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;
using fl::pallet::LabelJobRequest;

namespace {

// Pallet screen whose label jobs are captured in a list: the starter installed here stores each
// request, so the cases can check order and fields without a printer.
class EtiquetaTest : public TelaPalletTest {
protected:
    void SetUp() override
    {
        TelaPalletTest::SetUp();
        // The F5 case calls SetUp again on the same object, so jobs from its previous round must
        // be dropped here.
        trabalhos.clear();
        fl::pallet::setLabelJobStarter([this](const LabelJobRequest &r) { trabalhos.push_back(r); });
    }
    void TearDown() override
    {
        // The starter holds a pointer to this fixture and must be removed before the object goes
        // away.
        fl::pallet::setLabelJobStarter({});
        TelaPalletTest::TearDown();
    }
    // Layout, pallet and box of each job started, in order.
    QStringList jobs() const
    {
        QStringList v;
        // A pallet label reads like "2|100|ISENTO|LPT1|1": layout, pallet, box field, port,
        // company. A box label has a null pallet, written as "-", so the two kinds cannot be
        // confused in a comparison.
        for (const LabelJobRequest &r : trabalhos)
            v << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(r.idLayoutImpressao)
                     .arg(r.idPallet.isNull() ? QStringLiteral("-") : QString::number(r.idPallet.toLongLong()), r.numeroCaixa,
                          r.portaImpressora)
                     .arg(r.codigoEmpresa);
        return v;
    }
    std::vector<LabelJobRequest> trabalhos;
};

// Queues one error box; the handler runs later, when the box opens, so the text is captured by
// value.
void erro(ModalScript &script, const QString &texto)
{
    script.expect(QStringLiteral("MessageBox"), [texto](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), texto);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Erro"));
        click(w, QStringLiteral("OK"));
    });
}

const QString kSemHomogeneo = QStringLiteral("Atenção! Layout de Pallet Homogêneo não informado nos Parâmetros de Produção na aba "
                                             "\"Etiqueta\". Por favor, verifique!");

QString inativo(int id)
{
    return QStringLiteral("O Layout (%1) encontra-se inativo! Por favor, verifique! ").arg(id); // trailing blank
}

} // namespace

TEST_F(EtiquetaTest, F5PrintsTheChosenLayoutThenTheHomogeneousOneOrStopsAtTheFirstFailedCheck)
{
    struct Caso {
        const char *nome;
        int layoutMontagem;       // 0: none chosen at mounting
        QVariant homogeneo;       // the company's LAYOUT_PALLET_HOMOGENEO
        QStringList erros;
        QStringList jobs;
    };
    // The chosen layout is handled before the homogeneous one, and each is checked just before its
    // own job. So inactive layout 21 also prevents valid layout 2, whereas layout 3 has already
    // started its job when the missing homogeneous layout is reported. A layout that does not
    // exist (99) gives the same message as an inactive one.
    const QList<Caso> casos = {
        {"no layout chosen", 0, 2, {}, {QStringLiteral("2|100|ISENTO|LPT1|1")}},
        {"layout chosen", 3, 2, {}, {QStringLiteral("3|100|ISENTO|LPT1|1"), QStringLiteral("2|100|ISENTO|LPT1|1")}},
        {"inactive chosen layout: neither", 21, 2, {inativo(21)}, {}},
        {"no homogeneous layout", 0, QVariant(), {kSemHomogeneo}, {}},
        {"no homogeneous layout after the chosen one", 3, QVariant(), {kSemHomogeneo}, {QStringLiteral("3|100|ISENTO|LPT1|1")}},
        {"homogeneous layout that does not exist", 0, 99, {inativo(99)}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Gives each row of the table a fresh plant. The calls stay balanced: the first TearDown
        // closes the framework's own SetUp, and the last SetUp is closed by the framework's
        // TearDown.
        TearDown();
        SetUp();
        pallet(100, QStringLiteral("N"), 1);
        parametro(QStringLiteral("LAYOUT_PALLET_HOMOGENEO"), c.homogeneo);
        TF_Pallet &t = abre();
        ASSERT_TRUE(t.B_Etiqueta->isEnabled());
        t.ComboBox1->setCurrentText(QStringLiteral("LPT1"));
        t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
        // The mounting choice is put directly into the screen's state instead of going through the
        // mounting dialog; 0 turns the flag off as well.
        t.estado().ImprimeLayoutPallet = c.layoutMontagem != 0;
        t.estado().LayoutPalletMontagem = c.layoutMontagem;
        ModalScript script;
        // All messages are queued before F5 because they open during the key press. With no errors
        // the script is empty, so finished() holds at once.
        for (const QString &e : c.erros)
            erro(script, e);
        QTest::keyClick(t.cxGrid1, Qt::Key_F5);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_EQ(jobs(), c.jobs);
        EXPECT_EQ(t.numero_pallet(), QStringLiteral("100"));
        // The chosen port is expected in the settings file for every row of the table, including
        // those that start no job.
        QSettings ini(PastaTemporaria() + QStringLiteral("PORT.INI"), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("F_Pallet/Port")).toString(), QStringLiteral("LPT1"));
    }
}

TEST_F(EtiquetaTest, WithoutACurrentPalletF5PrintsTheGridsPalletAndMakesItCurrent)
{
    pallet(100, QStringLiteral("N"), 1);
    exec(QStringLiteral(R"(INSERT INTO "TARVO.CLAUSULA_IN" (CHAVE, NUMERO) VALUES (0, 100))"));
    TF_Pallet &t = abre();
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    // Leaves the pallet in the grid but no longer current, so the button has only the selected row
    // to go by.
    t.estado().numero_pallet.clear();
    ASSERT_EQ(t.valorGrade(QStringLiteral("ID_PALLET")).toLongLong(), 100);
    t.ComboBox1->setCurrentText(QStringLiteral("PRN"));
    t.B_Etiqueta->click();
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("2|100|ISENTO|PRN|1")});
    EXPECT_EQ(t.numero_pallet(), QStringLiteral("100"));
}

TEST_F(EtiquetaTest, EachBoxReadWithABoxLayoutChosenStartsItsBoxLabel)
{
    pallet(100, QStringLiteral("N"), 1);
    caixa(1, 1);
    caixa(2, 1);
    TF_Pallet &t = abre();
    t.ComboBox1->setCurrentText(QStringLiteral("LPT2"));
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    // Set after the pallet is read and before the boxes, so the only jobs expected are the two box
    // labels, in reading order. Reading a box also mounts it on the current pallet, as checked for
    // box 2.
    t.estado().ImprimeLayoutCaixa = true;
    t.estado().LayoutCaixaMontagem = 20;
    t.ComDataPacketLeitorPacket(numeroCaixa(1));
    t.ComDataPacketLeitorPacket(numeroCaixa(2));
    EXPECT_EQ(palletDaCaixa(2).toLongLong(), 100);
    EXPECT_EQ(jobs(), (QStringList{QStringLiteral("20|-|") + numeroCaixa(1) + QStringLiteral("|LPT2|1"),
                                   QStringLiteral("20|-|") + numeroCaixa(2) + QStringLiteral("|LPT2|1")}));
}

TEST_F(EtiquetaTest, CarregarGrfListsThePalletLayoutsAndThoseOfTheSessionPalletsOrders)
{
    // What the upload screen finds under key 99 when it opens.
    QStringList vistos;
    // Stands in for the upload screen: it notes the list at the moment of opening and returns a
    // bare dialog bearing the object name the script waits for. It refers to the local list, so it
    // is unregistered before the case ends.
    fl::pallet::registerSubScreen(fl::pallet::SubScreen::CarregarGRF, [&](TF_Pallet &owner) {
        // Ordering by rowid gives the numbers in insertion order with duplicates kept. Both rowid
        // and group_concat are SQLite features, so this query needs the embedded plant.
        vistos << scalar(QStringLiteral(R"(SELECT group_concat(NUMERO, ',') FROM
            (SELECT NUMERO FROM "TARVO.CLAUSULA_IN" WHERE CHAVE = 99 ORDER BY rowid))"))
                      .toString();
        auto d = std::make_unique<QDialog>(&owner);
        d->setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
        return d;
    });
    parametro(QStringLiteral("LAYOUT_PALLET_PESO"), QVariant());
    // Order 300 has an item for each product although the pallet's only box is of product 1, which
    // shows that the whole order is listed. Item 3002 has no box layout of its own, so layout 20
    // must come from the material of product 1.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO, ID_LAYOUT_EXP) VALUES (1, 'PICANHA', 20);
UPDATE "TARVO_VEN.PRODUTO" SET CODIGO_MATERIAL = 1 WHERE SEQUENCIAL_PRODUTO = 1;
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO) VALUES (300, 1, 'OP 300');
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, ID_LAYOUT_EXP,
  ID_LAYOUT_EXP_SECUNDARIO, ID_LAYOUT_EXP_REPROCESSO, ID_LAYOUT_ETIQUETA_PALLET)
VALUES (3001, 300, 2, 21, 22, NULL, 23), (3002, 300, 1, NULL, NULL, 24, NULL);
)"));
    pallet(100, QStringLiteral("N"), 1);
    caixa(1, 1, 100, QStringLiteral("ID_TABELA_PCP = 300"));
    TF_Pallet &t = abre();
    ASSERT_TRUE(t.B_CarregarGRF->isEnabled());
    ModalScript script;
    script.expect(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    script.expect(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    // An empty session list: only the company's three pallet layouts (a null one as 0).
    t.B_CarregarGRF->click();
    // With the pallet in the session: every item of its box's order, box layout falling back to
    // the material's.
    exec(QStringLiteral(R"(INSERT INTO "TARVO.CLAUSULA_IN" (CHAVE, NUMERO) VALUES (0, 100))"));
    t.B_CarregarGRF->click();
    fl::pallet::unregisterSubScreen(fl::pallet::SubScreen::CarregarGRF);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The second list starts again with "3,2,0", so key 99 is refilled at each opening and not
    // appended to. Five numbers per item follow: 21,22,0,23,2 for item 3001 and 20,0,24,0,2 for
    // item 3002, where 20 is the material's layout and each 0 stands for a null column.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("3,2,0"), QStringLiteral("3,2,0,21,22,0,23,2,20,0,24,0,2")}));
}
