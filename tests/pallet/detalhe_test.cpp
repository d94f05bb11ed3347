// Pallet detail, boxes and search opened from the pallet screen: real widgets, the plant
// database, the detail reports rendered to PDF.
#include "TelasPalletTeste.h"

#include "common/U_Preview.h"
#include "pallet/U_PalletDetalhe.h"
#include "pallet/U_PalletItem.h"
#include "pallet/U_PalletPesquisa.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ReportViewer.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/report/ReportLayout.h"
#include "platform/ui/testing/PdfText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace fl::ui::testing;
using fl::pallet::SubScreen;

namespace {

// Every case runs on the embedded plant and on a plant server.
class DetalheTest : public TelasPalletTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    PlantBackend backend() const override { return GetParam(); }
    // Pallet 100 of PICANHA (boxes 1, 2) and mixed pallet 101 for customer 10 (box 3 of
    // PICANHA, boxes 4 and 5 of ALCATRA, 5 cancelled), both listed on the pallet screen.
    TF_Pallet &abreComDoisPallets()
    {
        // Pallets are created before the boxes that name them. The box weights 10, 12 and 14 of
        // pallet 101 are all different, so any subset has its own total: 36 for all three, 26 for
        // ALCATRA, 22 without the cancelled box.
        PalletPlantTest::pallet(100, QStringLiteral("N"), 1);
        PalletPlantTest::pallet(101, QStringLiteral("M"), QVariant(), QStringLiteral("I"), QStringLiteral("CODIGO_CLIENTE = 10"));
        caixa(1, 1, 100, QStringLiteral("TARA_TOTAL = 1.5, TARA_CAIXA = 1, TARA_EMBALAGEM = 0.5, QUANTIDADE = 4"));
        caixa(2, 1, 100, QStringLiteral("PESO = 19.5, TARA_TOTAL = 1.5, TARA_CAIXA = 1, TARA_EMBALAGEM = 0.5, QUANTIDADE = 4"));
        caixa(3, 1, 101, QStringLiteral("PESO = 10"));
        caixa(4, 2, 101, QStringLiteral("PESO = 12"));
        caixa(5, 2, 101, QStringLiteral("PESO = 14, CANCELADO = 1"));
        TF_Pallet &t = abre();
        // The grid lists the pallets whose numbers stand under key 0 of this table. The rows are
        // written directly to the database while the screen is already open, so nothing appears
        // until the explicit refresh that follows.
        exec(QStringLiteral(R"(INSERT INTO "TARVO.CLAUSULA_IN" (CHAVE, NUMERO) VALUES (0, 100), (0, 101))"));
        t.AtualizaGradePallets();
        return t;
    }
    // Rows follow the grid's order, which puts the higher number first: with the two pallets
    // above, row 0 is mixed pallet 101 and row 1 is product pallet 100.
    static void selecionaLinha(TF_Pallet &t, int linha)
    {
        t.cxGrid1->setCurrentIndex(t.cxGrid1->model()->index(linha, 0));
    }
    // Goes through the model's columns and skips the hidden ones, so the result tells both which
    // columns are shown and their order in the model.
    static QStringList colunasVisiveis(fl::ui::DataGrid *g)
    {
        QStringList out;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                out << g->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Does nothing unless the environment variable names a folder, so an ordinary run writes no
    // images; once it is set, a failed save fails the test.
    static void salvaTela(QWidget *w, const QString &nome)
    {
        const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR");
        if (!pasta.isEmpty())
            EXPECT_TRUE(fl::ui::saveScreenshot(w, QString::fromLocal8Bit(pasta) + QLatin1Char('/') + nome));
    }
};

TEST_P(DetalheTest, F11OnTheSecondRowShowsTheSecondPalletAndQ_PalletFollowsTheSelection)
{
    TF_Pallet &t = abreComDoisPallets();
    ASSERT_EQ(t.cxGrid1->model()->rowCount(), 2);
    // Two pallets are listed but none is current yet, so F11 below has to take its pallet from the
    // selected row.
    EXPECT_TRUE(t.numero_pallet().isEmpty());
    selecionaLinha(t, 1);
    // The query's record and the grid's value are read separately, because the detail screen is
    // right only if both moved to the selected row.
    EXPECT_EQ(DadosPallet::valor(t.dados().Q_Pallet, QStringLiteral("ID_PALLET")).toLongLong(), 100);
    EXPECT_EQ(t.valorGrade(QStringLiteral("ID_PALLET")).toLongLong(), 100);

    ModalScript script;
    // The handler runs inside the key press further down, so capturing locals by reference works.
    // The cast is unchecked and relies on the script having matched the window's object name.
    script.expect(QStringLiteral("F_PalletDetalhe"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDetalhe *>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Detalhes do Pallet"));
        EXPECT_EQ(d->ID_PALLET->text(), QStringLiteral("100"));
        EXPECT_EQ(d->PRODUTO->text(), QStringLiteral("00001001 - PICANHA"));
        EXPECT_EQ(d->cxGrid1->model()->rowCount(), 2);
        // A product pallet: no "Produto" column.
        EXPECT_EQ(colunasVisiveis(d->cxGrid1).join(QLatin1Char('|')),
                  QStringLiteral("Data de Produção|Número de Série|Quantidade|Lote|Tara Emb.|Tara Caixa|Tara Total|Peso Bruto|Peso Líquido"));
        // Column numbers here are those of the model, which also counts hidden columns; they are
        // not positions in the visible list checked above.
        EXPECT_EQ(d->cxGrid1->model()->index(0, 8).data().toString(), QStringLiteral("22,00"));
        EXPECT_EQ(d->cxGrid1->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 204));
        salvaTela(w, QStringLiteral("pallet-detalhe.png"));
        // The handler must close the window itself, as the F11 key press does not return while the
        // modal window is open. Sending Escape to the grid also shows that the key works from
        // inside the list.
        QTest::keyClick(d->cxGrid1, Qt::Key_Escape);
    });
    QTest::keyClick(t.cxGrid1, Qt::Key_F11);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The refresh before the screen kept the operator's row.
    EXPECT_EQ(t.valorGrade(QStringLiteral("ID_PALLET")).toLongLong(), 100);

    // The mixed pallet (first row), by double click: the column is shown, cancelled boxes are
    // listed while the pallet screen's count leaves them out.
    selecionaLinha(t, 0);
    ModalScript misto;
    misto.expect(QStringLiteral("F_PalletDetalhe"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDetalhe *>(w);
        EXPECT_EQ(d->ID_PALLET->text(), QStringLiteral("101"));
        EXPECT_EQ(d->QUANTIDADE_CAIXAS->text(), QStringLiteral("2"));
        EXPECT_EQ(d->cxGrid1->model()->rowCount(), 3);
        EXPECT_TRUE(colunasVisiveis(d->cxGrid1).contains(QStringLiteral("Produto")));
        static_cast<QDialog *>(w)->reject();
    });
    // The signal is emitted directly, which avoids computing a mouse position. The current row was
    // set to 0 beforehand, so the index passed and the selection name the same pallet.
    emit t.cxGrid1->doubleClicked(t.cxGrid1->model()->index(0, 0));
    EXPECT_TRUE(misto.finished()) << misto.report().toStdString();
}

TEST_P(DetalheTest, TheProductAndMixedReportsPrintWhatTheyMust)
{
    TF_Pallet &t = abreComDoisPallets();
    const QString produtoPdf = QDir(testOutputDir()).filePath(QStringLiteral("pallet_detalhe_produto.pdf"));
    const QString mistoPdf = QDir(testOutputDir()).filePath(QStringLiteral("pallet_detalhe_misto.pdf"));

    selecionaLinha(t, 1);
    ModalScript script;
    // Three answers in a fixed order: the detail window starts the printing, the preview is
    // exported and closed, and the detail window is then answered a second time to dismiss it.
    // Without the last one abreSubTela would be left waiting on a modal window.
    script.expect(QStringLiteral("F_PalletDetalhe"), [&](QWidget *w) { click(w, QStringLiteral("b_Imprimir")); });
    script.expect(QStringLiteral("F_Preview"), [&](QWidget *w) {
        auto *p = static_cast<TF_Preview *>(w);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Visualização"));
        // Exports the report object held by the viewer, so the PDF examined below is the very
        // report the preview was showing.
        fl::report::exportPdf(p->ppViewer1->report(), produtoPdf);
        salvaTela(w, QStringLiteral("pallet-detalhe-relatorio.png"));
        click(w, QStringLiteral("B_Sair"));
    });
    script.expect(QStringLiteral("F_PalletDetalhe"), [&](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    t.abreSubTela(SubScreen::Detalhes);
    // An assertion that stops the case, since the PDF read next is written by the preview step of
    // the script.
    ASSERT_TRUE(script.finished()) << script.report().toStdString();
    // simplified() turns line breaks and runs of blanks into single blanks, so texts can be
    // searched without depending on how the PDF spaces them. In the totals, 43,000 gross less the
    // two tares of 1.5 gives 40,000 net.
    const QString produto = pdfText(produtoPdf).simplified();
    for (const QString &s : {QStringLiteral("Detalhes do Pallet"), QStringLiteral("Pallet: 100"), QStringLiteral("Produto: 00001001 - PICANHA"),
                             QStringLiteral("Quantidade Caixas: 2"), QStringLiteral("Cliente: -"), QStringLiteral("Produção"),
                             QStringLiteral("Número Série"), QStringLiteral("Tara Embalagem"), QStringLiteral("Peso Líquido"),
                             numeroCaixa(1), QStringLiteral("Total Geral"), QStringLiteral("40,000"), QStringLiteral("43,000"),
                             QStringLiteral("Tarvo - Sistemas Corporativos - RB"), QStringLiteral("Pag.: 1")})
        EXPECT_TRUE(produto.contains(s)) << s.toStdString() << "\n" << produto.toStdString();
    // These two texts are looked for in the mixed report further down; their absence here shows
    // that the product layout was chosen.
    EXPECT_FALSE(produto.contains(QStringLiteral("Quantidade Emb")));
    EXPECT_FALSE(produto.contains(QStringLiteral("Misto")));

    selecionaLinha(t, 0);
    ModalScript misto;
    misto.expect(QStringLiteral("F_PalletDetalhe"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDetalhe *>(w);
        // Here the report is taken straight from the detail window, without the preview, whose
        // path the first half already covers.
        fl::report::exportPdf(d->relatorio(), mistoPdf);
        d->reject();
    });
    t.abreSubTela(SubScreen::Detalhes);
    ASSERT_TRUE(misto.finished()) << misto.report().toStdString();
    const QString m = pdfText(mistoPdf).simplified();
    // The number before each "Total" is the weight of the group's last box. PICANHA has box 3
    // alone, 10,000; ALCATRA adds 12 and 14 to 26,000, cancelled box included; together they make
    // 36,000. These boxes set no tare, so gross and net agree.
    for (const QString &s : {QStringLiteral("Produto: Misto"), QStringLiteral("Quantidade Emb"), QStringLiteral("Cliente: 00000010 - CLIENTE A"),
                             QStringLiteral("Produto: 00001001 - PICANHA"), QStringLiteral("Produto: 00001002 - ALCATRA"),
                             QStringLiteral("10,000 Total 0 0,000 0,000 0,000 10,000 10,000"),
                             QStringLiteral("14,000 Total 0 0,000 0,000 0,000 26,000 26,000"),
                             QStringLiteral("Total Geral 0 0,000 0,000 0,000 36,000 36,000")})
        EXPECT_TRUE(m.contains(s)) << s.toStdString() << "\n" << m.toStdString();
}

TEST_P(DetalheTest, APalletWithoutBoxesShowsAnEmptyListAndTheMixedReport)
{
    PalletPlantTest::pallet(100, QStringLiteral("N"), 1);
    TF_Pallet &t = abre();
    // Reading the barcode "P" plus the number brings pallet 100 onto the screen, so this case
    // needs no row in the list table.
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    ModalScript script;
    script.expect(QStringLiteral("F_PalletDetalhe"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDetalhe *>(w);
        EXPECT_EQ(d->cxGrid1->model()->rowCount(), 0);
        // Pallet 100 was created with a product, yet with no boxes its report carries the mixed
        // heading. The heading is searched in the report's page header elements, so no PDF is
        // needed.
        const fl::report::Report r = d->relatorio();
        bool misto = false;
        for (const auto &e : r.pageHeader.elements)
            misto = misto || e.text == QLatin1String("Produto: Misto");
        EXPECT_TRUE(misto);
        d->reject();
    });
    QTest::keyClick(t.cxGrid1, Qt::Key_F11);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_P(DetalheTest, TheBoxScreenFiltersByProductWhileTheCountStaysThePallets)
{
    TF_Pallet &t = abreComDoisPallets();
    selecionaLinha(t, 0);
    ModalScript script;
    script.expect(QStringLiteral("F_PalletItem"), [&](QWidget *w) {
        auto *i = static_cast<TF_PalletItem *>(w);
        EXPECT_EQ(i->windowTitle(), QStringLiteral("Pallet - Etiquetas Alocadas"));
        EXPECT_EQ(i->Label2->text(), QStringLiteral("<Todos>"));
        EXPECT_EQ(i->cxGrid1->model()->rowCount(), 3);
        // Unlike the count on the detail screen, this one includes the cancelled box: three boxes,
        // 10 + 12 + 14 = 36, average 36 / 3 = 12.
        EXPECT_EQ(i->QUANTIDADE_TOTAL->text(), QStringLiteral("3"));
        EXPECT_EQ(i->PESO_TOTAL->text(), QStringLiteral("36,000"));
        EXPECT_EQ(i->PESO_MEDIO->text(), QStringLiteral("12,000"));
        // Filtering by ALCATRA narrows the list and the weight (12 + 14 = 26) but not the count,
        // which stays at the pallet's 3. The average divides one by the other, hence 26 / 3 =
        // 8,667 and not 13,000.
        i->NumEdit1->setText(QStringLiteral("1002"));
        i->NumEdit1Exit();
        EXPECT_EQ(i->Label2->text(), QStringLiteral("ALCATRA"));
        EXPECT_EQ(i->cxGrid1->model()->rowCount(), 2);
        EXPECT_EQ(i->QUANTIDADE_TOTAL->text(), QStringLiteral("3"));
        EXPECT_EQ(i->PESO_TOTAL->text(), QStringLiteral("26,000"));
        EXPECT_EQ(i->PESO_MEDIO->text(), QStringLiteral("8,667"));
        i->NumEdit1->setText(QStringLiteral("9999"));
        i->NumEdit1Exit();
        EXPECT_EQ(i->Label2->text(), QString());
        EXPECT_EQ(i->cxGrid1->model()->rowCount(), 0);
        i->NumEdit1->clear();
        i->NumEdit1Exit();
        EXPECT_EQ(i->Label2->text(), QStringLiteral("<Todos>"));
        i->reject();
    });
    t.B_Caixas->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_P(DetalheTest, TheSearchGroupsByOpeningDayNewestFirstAndReturnsTheChosenPallet)
{
    PalletPlantTest::pallet(100, QStringLiteral("N"), 1);
    PalletPlantTest::pallet(101, QStringLiteral("M"), QVariant(), QStringLiteral("C"));
    // Dates are day numbers with the time as the fraction: 45001 is 16/03/2023, so .5 is noon and
    // .25 is six in the morning. Pallets 101 and 104 therefore share one group in spite of their
    // different times, while 100 keeps the helper's own date, 15/03/2023.
    dataPallet(101, QStringLiteral("DATA_ABERTURA"), 45001.5);
    PalletPlantTest::pallet(102, QStringLiteral("N"), 2, QStringLiteral("I"), QStringLiteral("ORIGEM = 'P'"));
    PalletPlantTest::pallet(103, QStringLiteral("N"), 2, QStringLiteral("E"));
    PalletPlantTest::pallet(104, QStringLiteral("N"), 2, QStringLiteral("C"), QStringLiteral("ORIGEM = 'R'"));
    dataPallet(104, QStringLiteral("DATA_ABERTURA"), 45001.25);
    TF_Pallet &t = abre();

    // Esc: nothing is read.
    ModalScript esc;
    esc.expect(QStringLiteral("F_PalletPesquisa"), [](QWidget *w) {
        QTest::keyClick(static_cast<TF_PalletPesquisa *>(w)->DTVpallet->view(), Qt::Key_Escape);
    });
    t.B_PesquisaPallet->click();
    EXPECT_TRUE(esc.finished()) << esc.report().toStdString();
    EXPECT_TRUE(t.numero_pallet().isEmpty());

    ModalScript script;
    script.expect(QStringLiteral("F_PalletPesquisa"), [&](QWidget *w) {
        auto *p = static_cast<TF_PalletPesquisa *>(w);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Pesquisa de Pallets"));
        // A failed ASSERT inside a lambda leaves only the handler, not the whole test. It is used
        // here because the lines below address groups 0 and 1, which must exist.
        ASSERT_EQ(p->DTVpallet->groupCount(), 2);
        EXPECT_EQ(p->DTVpallet->groupCaption(0), QStringLiteral("Data Abertura: 16/03/2023"));
        EXPECT_EQ(p->DTVpallet->groupCaption(1), QStringLiteral("Data Abertura: 15/03/2023"));
        // Group headings are the top-level rows of the view's model; only the newest day starts
        // open.
        EXPECT_TRUE(p->DTVpallet->view()->isExpanded(p->DTVpallet->view()->model()->index(0, 0)));
        EXPECT_FALSE(p->DTVpallet->view()->isExpanded(p->DTVpallet->view()->model()->index(1, 0)));
        QList<qint64> ids;
        // The source model holds the pallets without the group headings, so each of its rows is a
        // pallet with the number in column 0. The numbers are sorted before comparing, as the
        // grouping order was already checked through the captions.
        auto *modelo = p->DTVpallet->sourceModel();
        for (int r = 0; r < modelo->rowCount(); ++r)
            ids << modelo->index(r, 0).data().toLongLong();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QList<qint64>{100, 101, 104})); // 102: incomplete, not mounted here; 103 closed
        salvaTela(w, QStringLiteral("pallet-pesquisa.png"));
        // Pallet 100 is in the older group, which starts collapsed, so the group is opened before
        // its row is chosen. The row is found by number, since its place in the source model is
        // not assumed.
        p->DTVpallet->expandGroup(1);
        for (int r = 0; r < modelo->rowCount(); ++r)
            if (modelo->index(r, 0).data().toLongLong() == 100)
                p->DTVpallet->setCurrentSourceRow(r);
        click(w, QStringLiteral("B_Confirma"));
    });
    t.B_PesquisaPallet->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Confirming must do both: make the chosen pallet the current one and show it in the pallet
    // screen's grid.
    EXPECT_EQ(t.numero_pallet(), QStringLiteral("100"));
    EXPECT_EQ(t.valorGrade(QStringLiteral("ID_PALLET")).toLongLong(), 100);
}

INSTANTIATE_TEST_SUITE_P(, DetalheTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

} // namespace
