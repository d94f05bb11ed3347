// Manual pallet allocation ("Alocar Pallet Manualmente" and its box dialog) opened from the
// pallet screen: real widgets, the plant database, the report printed to PDF.
#include "TelasPalletTeste.h"

#include "pallet/U_PalletManual.h"
#include "pallet/U_PalletManualDetalhe.h"
#include "pallet/rules/LeituraPallet.h"
#include "pallet/rules/RetiradaPallet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/testing/PdfText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;
using fl::pallet::SubScreen;

namespace {

// Every case runs on the embedded plant and on a plant server.
class ManualTest : public TelasPalletTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    PlantBackend backend() const override { return GetParam(); }
    static void ativa(QWidget *w)
    {
        // The keys that follow depend on focus and on the active window, so pending events are
        // processed first to let the activation take effect.
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }
    // Types a pallet number and presses Enter (its exit handler).
    static void pallet(QWidget *w, const QString &numero)
    {
        // This helper hides the inherited pallet(), which inserts a pallet row. That is why the
        // tests below write PalletPlantTest::pallet when they prepare data.
        ativa(w);
        auto *e = child<QLineEdit>(w, QStringLiteral("NumEdit1"));
        e->setFocus();
        e->setText(numero);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // In the box dialog: types a box label, Enter (search), then F5 (OK).
    static void caixaOk(QWidget *w, const QString &codigo)
    {
        // The text is replaced, so one open dialog can take several labels in a row. A message
        // raised by the OK is modal and is answered by the script before the key press returns, so
        // the next statement already sees its result.
        ativa(w);
        auto *e = child<QLineEdit>(w, QStringLiteral("Edit1"));
        e->setFocus();
        e->setText(codigo);
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClick(e, Qt::Key_F5);
    }
    // Counts the rows of the grid's model, so rows scrolled out of view are included.
    static int linhas(QWidget *w) { return child<fl::ui::DataGrid>(w, QStringLiteral("cxGrid1"))->model()->rowCount(); }
    static void tecla(QWidget *w, int k)
    {
        ativa(w);
        // The key goes to the grid, from where F1 opens the box dialog for adding and F2 the one
        // for removing.
        QTest::keyClick(child(w, QStringLiteral("cxGrid1")), static_cast<Qt::Key>(k));
    }
    void esperaCaixaNaoLocalizada(ModalScript &s) { esperaMensagem(s, QStringLiteral("Caixa não localizada !")); }

    // The pallet screen holding pallet 200 as its current pallet.
    TF_Pallet &abreComPallet200()
    {
        TF_Pallet &t = abre();
        // Pallet 200 must already be in the database. It becomes current through a label packet,
        // as on the reading path, so the tests can tell the pallet screen's pallet from the one
        // typed in the manual window.
        t.ComDataPacketLeitorPacket(QStringLiteral("P200"));
        EXPECT_EQ(t.numero_pallet(), QStringLiteral("200"));
        return t;
    }
};

TEST_P(ManualTest, WithoutAValidPalletNothingIsAddedAndNoDialogOpens)
{
    PalletPlantTest::pallet(300, QStringLiteral("N"), 1, QStringLiteral("E"));
    TF_Pallet &t = abre();
    ModalScript script;
    // The steps are registered before the window opens, because abreSubTela returns only after the
    // modal windows are closed. They are listed in the order in which the windows are expected,
    // and a message raised inside one step is answered by a later step while the first is still
    // running.
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Alocar Pallet Manualmente"));
        tecla(w, Qt::Key_F1);  // no number
        pallet(w, QStringLiteral("300")); // closed: not listed
        tecla(w, Qt::Key_F1);  // the same pallet: the warning again, no dialog
        static_cast<QDialog *>(w)->reject();
    });
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), textos_retirada::informePallet);
        click(w, QStringLiteral("OK"));
    });
    // Two identical warnings: one when Enter leaves the field holding 300, one when F1 checks that
    // same number again.
    for (int i = 0; i < 2; ++i)
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Pallet não localizado!"));
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(fl::ui::kWarningCaption));
            click(w, QStringLiteral("OK"));
        });
    t.abreSubTela(SubScreen::Alocar);
    // Fails if an expected window never came, and the report then tells how far the script got.
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_P(ManualTest, AddingRefusesWhatReadingRefusesPlusUnreleasedBoxesAndMovesABoxBetweenPallets)
{
    PalletPlantTest::pallet(100, QStringLiteral("N"), 1);
    PalletPlantTest::pallet(200, QStringLiteral("N"), 1);
    // Each box brings one reason: 10 sits on another pallet, 12 is not released, 13 has product 2
    // on a pallet of product 1, 14 is shipped and 15 is cancelled. Number 10 is the one that can
    // still be moved.
    caixa(10, 1, 200);
    caixa(12, 1, QVariant(), QStringLiteral("LIBERADO = 0"));
    caixa(13, 2);
    caixa(14, 1, QVariant(), QStringLiteral("EXPEDIDO = 1"));
    caixa(15, 1, QVariant(), QStringLiteral("CANCELADO = 1"));
    // The pallet screen keeps pallet 200 while the manual window works on 100, so a box added to
    // the screen's pallet by mistake would show in the checks at the end.
    TF_Pallet &t = abreComPallet200();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) {
        auto *m = static_cast<TF_PalletManual *>(w);
        pallet(w, QStringLiteral("100"));
        EXPECT_EQ(text(w, QStringLiteral("PRODUTO")), QStringLiteral("00001001 - PICANHA"));
        EXPECT_EQ(text(w, QStringLiteral("QUANTIDADE_MINIMA")), QStringLiteral("3"));
        // The pallet is empty, so what remains equals the minimum: 3 - 0 = 3. SpeedButton12 is
        // disabled as long as the grid has no rows and is checked again after the first box.
        EXPECT_EQ(text(w, QStringLiteral("RESTANTE")), QStringLiteral("3"));
        EXPECT_EQ(linhas(w), 0);
        EXPECT_FALSE(m->SpeedButton12->isEnabled());
        tecla(w, Qt::Key_F1);
    });
    script.expect(QStringLiteral("F_PalletManualDetalhe"), [&](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("SpeedButton2")), QStringLiteral("<F5> &OK"));
        // A refusal leaves the dialog open, so the boxes are tried one after another in the same
        // window. The order must match the messages registered below. The accepted transfer ends
        // the dialog and control returns to the manual window.
        caixaOk(w, numeroCaixa(12));
        caixaOk(w, numeroCaixa(13));
        caixaOk(w, numeroCaixa(14));
        caixaOk(w, numeroCaixa(15));
        caixaOk(w, numeroCaixa(10)); // on pallet 200: the transfer question, No
        // Checked between the two answers, because the final state after Yes could not show that
        // No left the box on pallet 200.
        EXPECT_EQ(palletDaCaixa(10).toLongLong(), 200);
        caixaOk(w, numeroCaixa(10)); // Yes
    });
    esperaTexto(script, textos_retirada::naoLiberada);
    esperaTexto(script, textos_leitura::produtoInvalido);
    esperaMensagem(script, QStringLiteral("Esta etiqueta está expedida no sistema !"));
    esperaMensagem(script, QStringLiteral("Esta etiqueta está cancelada no sistema !"));
    // The same question is expected twice, first answered No (false) and then Yes (true).
    esperaPergunta(script, QStringLiteral("Esta Etiqueta já pertence ao Pallet 200!    Deseja fazer a transferência?"), false);
    esperaPergunta(script, QStringLiteral("Esta Etiqueta já pertence ao Pallet 200!    Deseja fazer a transferência?"), true);
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) {
        EXPECT_EQ(linhas(w), 1);
        EXPECT_EQ(text(w, QStringLiteral("QUANTIDADE_CAIXAS")), QStringLiteral("1"));
        EXPECT_TRUE(static_cast<TF_PalletManual *>(w)->SpeedButton12->isEnabled());
        tecla(w, Qt::Key_F1);
    });
    script.expect(QStringLiteral("F_PalletManualDetalhe"), [&](QWidget *w) {
        // Box 10 is on pallet 100 by now. This refusal appears in its own large-print window, not
        // in a message box, and its step is registered next; SpeedButton1 then closes the box
        // dialog.
        caixaOk(w, numeroCaixa(10)); // already on this pallet
        click(w, QStringLiteral("SpeedButton1"));
    });
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Panel1")), QStringLiteral("Esta Etiqueta já pertence a este Pallet !"));
        EXPECT_EQ(child(w, QStringLiteral("Panel1"))->font().pointSize(), 20);
        click(w, QStringLiteral("SpeedButton1"));
    });
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    t.abreSubTela(SubScreen::Alocar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The transfer has to be in the database and not just in the grid. The four refused boxes must
    // still be on no pallet.
    EXPECT_EQ(palletDaCaixa(10).toLongLong(), 100);
    for (int id : {12, 13, 14, 15})
        EXPECT_TRUE(palletDaCaixa(id).isNull()) << id;
}

TEST_P(ManualTest, ABoxThatFindsItsPalletFullClosesThatPalletNotThePalletScreensOne)
{
    PalletPlantTest::pallet(100, QStringLiteral("N"), 1);
    PalletPlantTest::pallet(200, QStringLiteral("N"), 1);
    // The three boxes are inserted directly, which fills the pallet (3 - 3 = 0 remaining) while
    // its status is still open. Reading a label of pallet 100 would close it, so its number is
    // typed in the manual window instead.
    caixa(1, 1, 100);
    caixa(2, 1, 100);
    caixa(3, 1, 100);
    caixa(4, 1);
    caixa(5, 1, 200);
    TF_Pallet &t = abreComPallet200();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) {
        pallet(w, QStringLiteral("100"));
        EXPECT_EQ(text(w, QStringLiteral("RESTANTE")), QStringLiteral("0"));
        tecla(w, Qt::Key_F1);
    });
    // One box is enough: OK finds the pallet full, closes it instead of adding the box, and asks
    // whether to print. The answer is No, so no report window follows.
    script.expect(QStringLiteral("F_PalletManualDetalhe"), [&](QWidget *w) { caixaOk(w, numeroCaixa(4)); });
    esperaMensagem(script, textos_leitura::palletJaConcluido);
    esperaPergunta(script, textos_leitura::perguntaImprimir, false);
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) {
        // The pallet is closed: no longer listed.
        EXPECT_EQ(text(w, QStringLiteral("PRODUTO")), QString());
        // F2 removes a box from whatever pallet holds it (here the pallet screen's pallet).
        tecla(w, Qt::Key_F2);
    });
    script.expect(QStringLiteral("F_PalletManualDetalhe"), [&](QWidget *w) {
        // Box 4 was never attached, so there is nothing to remove and no question is asked. Box 5
        // is found by its own pallet, 200, although the manual window has no pallet listed at this
        // point.
        caixaOk(w, numeroCaixa(4)); // on no pallet
        caixaOk(w, numeroCaixa(5)); // No
        caixaOk(w, numeroCaixa(5)); // Yes
    });
    esperaMensagem(script, QStringLiteral("Esta caixa não pertence a nenhum pallet !"));
    esperaPergunta(script, QStringLiteral("Confirma a retirada da caixa do Pallet 200 ?"), false);
    esperaPergunta(script, QStringLiteral("Confirma a retirada da caixa do Pallet 200 ?"), true);
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    t.abreSubTela(SubScreen::Alocar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("E"));
    EXPECT_EQ(situacaoPallet(200).toString(), QStringLiteral("I"));
    EXPECT_TRUE(palletDaCaixa(4).isNull());
    EXPECT_TRUE(palletDaCaixa(5).isNull());
}

TEST_P(ManualTest, TheReportIsPreviewedAndPrintsToPdf)
{
    // The customer code 10 is what makes the report print a customer line, where it appears padded
    // to eight digits.
    PalletPlantTest::pallet(100, QStringLiteral("N"), 1, QStringLiteral("I"), QStringLiteral("CODIGO_CLIENTE = 10"));
    caixa(1, 1, 100);
    caixa(2, 1, 100);
    TF_Pallet &t = abre();
    const QString pdf = QDir(testOutputDir()).filePath(QStringLiteral("pallet_manual.pdf"));
    // A PDF left by an earlier run would satisfy the text checks even if nothing were printed now.
    QFile::remove(pdf);
    ModalScript script;
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) {
        pallet(w, QStringLiteral("100"));
        click(w, QStringLiteral("SpeedButton2"));
    });
    // The preview stays open behind the print dialog and is expected once more after printing,
    // where B_Sair closes it.
    script.expect(QStringLiteral("F_Preview"), [](QWidget *w) { click(w, QStringLiteral("B_Imprime")); });
    script.expect(QStringLiteral("PrintDialog"), [&](QWidget *w) {
        // "Print to File (PDF)" in the dialog's printer list, then the file name.
        for (QComboBox *c : w->findChildren<QComboBox *>(QStringLiteral("printers")))
            for (int i = 0; i < c->count(); ++i)
                if (c->itemText(i).contains(QLatin1String("PDF"))) {
                    c->setCurrentIndex(i);
                    // Qt emits activated when a user chooses an entry, not on setCurrentIndex, so
                    // the signal is sent by hand to make the dialog react as it would to a click.
                    // "printers" and "filename" are object names inside Qt's own print dialog.
                    emit c->activated(i);
                }
        // Set after the printer has been chosen, so that the choice cannot replace the path given
        // here.
        for (QLineEdit *e : w->findChildren<QLineEdit *>(QStringLiteral("filename")))
            e->setText(pdf);
        static_cast<QDialog *>(w)->accept();
    });
    script.expect(QStringLiteral("F_Preview"), [](QWidget *w) { click(w, QStringLiteral("B_Sair")); });
    script.expect(QStringLiteral("F_PalletManual"), [&](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    t.abreSubTela(SubScreen::Alocar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // simplified() turns line breaks and runs of blanks into single blanks, so the phrases are
    // found regardless of how the PDF text is broken up.
    const QString texto = pdfText(pdf).simplified();
    // The figures follow from the two boxes: 3 - 2 leaves 1. Weights are expected with a decimal
    // comma. On a miss, the phrase and the whole text are printed.
    for (const QString &s : {QStringLiteral("Pallet Manual"), QStringLiteral("Pallet: 100"), QStringLiteral("Produto: 00001001 - PICANHA"),
                             QStringLiteral("Cliente: 00000010 - CLIENTE A"), QStringLiteral("Quantidade Mínima: 3"),
                             QStringLiteral("Quantidade Caixas: 2"), QStringLiteral("Restante: 1"), QStringLiteral("Número de Série"),
                             numeroCaixa(1), numeroCaixa(2), QStringLiteral("20,500"), QStringLiteral("Tarvo - Sistemas Corporativos - RB"),
                             QStringLiteral("Emissão:"), QStringLiteral("Pag.: 1")})
        EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, ManualTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

} // namespace
