// Box lookup and withdrawal ("Consulta Caixa") and pallet disassembly ("Desmontar Pallet")
// opened from the pallet screen: real widgets, the plant database, a pty as the serial reader.
#include "TelasPalletTeste.h"

#include "pallet/ApoioTelas.h"
#include "pallet/U_PalletConsulta.h"
#include "pallet/U_PalletDesmontar.h"
#include "pallet/rules/RetiradaPallet.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;
using fl::pallet::SubScreen;

namespace {

// Every case runs on the embedded plant and on a plant server.
class RetiradaTest : public TelasPalletTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // Hands the suite's parameter to the base fixture. SQL written in these cases must therefore
    // be accepted by both Sqlite and Postgres.
    PlantBackend backend() const override { return GetParam(); }
    // Types a label into "Etiqueta" and presses Enter.
    static void digita(QWidget *w, const QString &codigo)
    {
        auto *e = child<QLineEdit>(w, QStringLiteral("Edit1"));
        e->setFocus();
        // Replaces the whole text in one go, so nothing left from a previous label can mix with
        // the new one.
        e->setText(codigo);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Types the label key by key, as a keyboard reader does, so that the edit's own handling of
    // input applies. Nothing here empties the field first: several labels in a row rely on the
    // screen clearing it after each reading.
    static void digitaPallet(QWidget *w, const QString &codigo)
    {
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
        auto *e = child<QLineEdit>(w, QStringLiteral("EdtCodBar"));
        e->setFocus();
        QTest::keyClicks(e, codigo);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_P(RetiradaTest, WithdrawalRefusesWhatItMustAndTakesABoxOffItsPallet)
{
    // Three situations for the steps below: box 10 can be withdrawn, box 11 is on no pallet, and
    // box 12 is on pallet 100 but already shipped.
    pallet(100, QStringLiteral("N"), 1);
    caixa(10, 1, 100);
    caixa(11, 1);
    caixa(12, 1, 100, QStringLiteral("EXPEDIDO = 1"));
    TF_Pallet &t = abre();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletConsulta"), [&](QWidget *w) {
        auto *c = static_cast<TF_PalletConsulta *>(w);
        EXPECT_EQ(c->windowTitle(), QStringLiteral("Consulta Caixa"));
        // The same screen serves plain lookup and withdrawal; opening it through
        // SubScreen::Retirar sets this flag, with OK and Cancel visible in place of the exit
        // button.
        EXPECT_TRUE(c->retirar);
        EXPECT_FALSE(c->B_Sair->isVisible());
        EXPECT_TRUE(c->SpeedButton4->isVisible());
        EXPECT_TRUE(c->SpeedButton2->isVisible());
        EXPECT_FALSE(c->SpeedButton3->isVisible()); // keyboard reader
        EXPECT_FALSE(c->SpeedButton4->isEnabled());
        // Each of these three readings opens a message that is answered by the steps queued
        // further down, in the same order. A shipped box gets the same "not found" message as an
        // unknown one.
        digita(w, QStringLiteral("12345"));                       // no layout of 5 characters
        digita(w, codigoCompleto(QStringLiteral("     0000010"))); // the number is not 12 characters
        digita(w, numeroCaixa(12));                               // shipped
        digita(w, numeroCaixa(10));
        // OK becomes available only now, after the first label that leads to a usable box.
        EXPECT_TRUE(c->SpeedButton4->isEnabled());
        EXPECT_EQ(text(w, QStringLiteral("Edit1")), numeroCaixa(10));
        EXPECT_EQ(text(w, QStringLiteral("ID_PALLET")), QStringLiteral("100"));
        EXPECT_EQ(text(w, QStringLiteral("SITUACAO")), QStringLiteral("INCOMPLETO"));
        EXPECT_EQ(text(w, QStringLiteral("PESO_LIQUIDO")), QStringLiteral("20,500"));
        EXPECT_EQ(text(w, QStringLiteral("DESCRICAO")), QStringLiteral("PICANHA"));
        // F5 pressed inside the label field confirms, as clicking the OK button would.
        QTest::keyClick(child(w, QStringLiteral("Edit1")), Qt::Key_F5);
    });
    // These steps are queued after the screen's step but before the screen is opened, in the order
    // in which the messages will appear while that step is running.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), textos_retirada::naoParametrizado);
        click(w, QStringLiteral("OK"));
    });
    esperaMensagem(script, QStringLiteral("Código de barra inválido !"));
    esperaMensagem(script, QStringLiteral("Caixa não localizada !"));
    esperaMensagem(script, QStringLiteral("Caixa retirada do Pallet !"));
    t.abreSubTela(SubScreen::Retirar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    // The shipped box stays on its pallet: reading it changed nothing.
    EXPECT_EQ(palletDaCaixa(12).toLongLong(), 100);
    EXPECT_TRUE(sons.contains(QStringLiteral("C:\\Work\\Ok.wav")));

    // A box on no pallet: the message, nothing written, the screen closes.
    ModalScript nenhum;
    nenhum.expect(QStringLiteral("F_PalletConsulta"), [&](QWidget *w) {
        digita(w, numeroCaixa(11));
        click(w, QStringLiteral("SpeedButton4"));
    });
    esperaMensagem(nenhum, QStringLiteral("Esta caixa não pertence a nenhum pallet !"));
    t.abreSubTela(SubScreen::Retirar);
    EXPECT_TRUE(nenhum.finished()) << nenhum.report().toStdString();
    EXPECT_TRUE(palletDaCaixa(11).isNull());
}

TEST_P(RetiradaTest, WithASerialReaderTypedTextIsTheBoxNumberAndPacketsAreBarcodes)
{
    PtyLeitor pty;
    ASSERT_TRUE(pty.ok());
    // The reader is configured under the port's control name, and before the screens are opened,
    // so that the withdrawal screen finds it when it starts.
    leitorSerialTela(pty, QStringLiteral("ComPort2"));
    pallet(100, QStringLiteral("N"), 1);
    caixa(10, 1, 100);
    caixa(11, 1, 100);
    TF_Pallet &t = abre();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletConsulta"), [&](QWidget *w) {
        auto *c = static_cast<TF_PalletConsulta *>(w);
        ASSERT_TRUE(c->leitor->porta->isOpen()) << c->leitor->porta->errorString().toStdString();
        EXPECT_TRUE(c->SpeedButton3->isVisible());
        // The whole barcode typed is taken as a box number: not found.
        digita(w, codigoCompleto(numeroCaixa(10)));
    });
    esperaMensagem(script, QStringLiteral("Caixa não localizada !"));
    // The screen is opened once, at the end; this second step continues on the same showing after
    // the message has been answered.
    script.expect(QStringLiteral("F_PalletConsulta"), [&](QWidget *w) {
        auto *c = static_cast<TF_PalletConsulta *>(w);
        // A packet carries the complete barcode and ends with CR LF. The screen extracts the box
        // number from it, which is why Edit1 then shows the number alone.
        pty.envia(codigoCompleto(numeroCaixa(11)).toLatin1() + "\r\n");
        // The bytes arrive through the event loop, so the test waits for the OK button to become
        // enabled instead of checking it at once.
        ASSERT_TRUE(espera([&] { return c->SpeedButton4->isEnabled(); }));
        EXPECT_EQ(text(w, QStringLiteral("Edit1")), numeroCaixa(11));
        click(w, QStringLiteral("SpeedButton2")); // Cancel: nothing written
        // Cancelling has to release the serial port right away, while the screen object still
        // exists.
        EXPECT_FALSE(c->leitor->porta->isOpen());
    });
    t.abreSubTela(SubScreen::Retirar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(palletDaCaixa(11).toLongLong(), 100);
}

TEST_P(RetiradaTest, DisassemblyRefusesBadLabelsUnknownAndAddressedPalletsAndFreesEveryBox)
{
    // Pallet 100 has a warehouse address and must be refused; pallet 101 has none and holds the
    // two boxes to be freed.
    pallet(100, QStringLiteral("N"), 1, QStringLiteral("C"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 1"));
    pallet(101, QStringLiteral("N"), 1);
    caixa(10, 1, 101);
    caixa(11, 1, 101);
    TF_Pallet &t = abre();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletDesmontar"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDesmontar *>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Desmontar Pallet"));
        EXPECT_EQ(d->SpeedButton2->text(), QStringLiteral("<F5> &Confirma"));
        EXPECT_EQ(d->SpeedButton1->text(), QStringLiteral("<F4> &Cancela"));
        EXPECT_FALSE(d->SpeedButton2->isEnabled());
        EXPECT_TRUE(d->pnlCodBar->isVisible());
        EXPECT_FALSE(d->B_CodBarManual->isVisible());
        // Wrong letter, unknown number and addressed pallet, in the order of the three messages
        // queued below. None of them may enable the confirm button.
        digitaPallet(w, QStringLiteral("X101"));
        digitaPallet(w, QStringLiteral("P999"));
        digitaPallet(w, QStringLiteral("P100"));
        EXPECT_FALSE(d->SpeedButton2->isEnabled());
        digitaPallet(w, QStringLiteral("p101")); // the edit makes it upper case
        EXPECT_TRUE(d->SpeedButton2->isEnabled());
        EXPECT_EQ(text(w, QStringLiteral("ID_PALLET")), QStringLiteral("101"));
        EXPECT_EQ(text(w, QStringLiteral("PRODUTO")), QStringLiteral("00001001 - PICANHA"));
        EXPECT_EQ(text(w, QStringLiteral("QUANTIDADE_CAIXAS")), QStringLiteral("2"));
        EXPECT_EQ(d->cxGrid1->model()->rowCount(), 2);
        EXPECT_EQ(d->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Número de Série"));
        // The field is emptied after a reading, ready for the next label.
        EXPECT_TRUE(d->EdtCodBar->text().isEmpty());
        // The key goes to the grid and not to the label field, so the shortcut has to work from
        // there too.
        QTest::keyClick(d->cxGrid1, Qt::Key_F5);
    });
    esperaMensagem(script, textos_retirada::palletFormato);
    esperaMensagem(script, QStringLiteral("Pallet não cadastrado !"));
    esperaMensagem(script, QStringLiteral("Operação não permitida! É necessário desfazer o Endereçamento do Pallet!"));
    t.abreSubTela(SubScreen::Desmontar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    EXPECT_TRUE(palletDaCaixa(11).isNull());
    // Disassembly ends the pallet with state "E" and a date; the row itself is kept.
    EXPECT_EQ(situacaoPallet(101).toString(), QStringLiteral("E"));
    EXPECT_FALSE(scalar(QStringLiteral(R"(SELECT DATA_DESMONTAGEM FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = 101)")).isNull());
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("C")); // the addressed pallet untouched
}

TEST_P(RetiradaTest, APalletAddressedMeanwhileIsDisassembledOnlyAfterTheQuestion)
{
    pallet(102, QStringLiteral("N"), 1);
    caixa(10, 1, 102);
    pallet(103, QStringLiteral("N"), 1, QStringLiteral("E"));
    dataPallet(103, QStringLiteral("DATA_ENCERRAMENTO"), 45001);
    TF_Pallet &t = abre();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletDesmontar"), [&](QWidget *w) {
        digitaPallet(w, QStringLiteral("P102"));
        // The address is assigned after the label has been read, when the check made on reading
        // has already passed. Only a new look at confirmation can notice it.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET ID_ENDERECO_ALMOXARIFADO = 2 WHERE ID_PALLET = 102)"));
        exec(QStringLiteral(R"(UPDATE "TARVO_MAT.ENDERECO_ALMOXARIFADO" SET ALOCADO = 1 WHERE ID_ENDERECO_ALMOXARIFADO = 2)"));
        // The first click is answered No and the second Yes, following the two questions queued
        // below; the box must still be on its pallet in between.
        click(w, QStringLiteral("SpeedButton2")); // No: nothing happens, the screen stays
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(palletDaCaixa(10).toLongLong(), 102);
        click(w, QStringLiteral("SpeedButton2"));
    });
    esperaPergunta(script, textos_retirada::perguntaEnderecado, false);
    esperaPergunta(script, textos_retirada::perguntaEnderecado, true);
    t.abreSubTela(SubScreen::Desmontar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    EXPECT_EQ(situacaoPallet(102).toString(), QStringLiteral("E"));
    // Confirming also takes the pallet off its address, besides freeing the boxes.
    EXPECT_TRUE(scalar(QStringLiteral(R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = 102)")).isNull());

    // A closed pallet is read (it has no address) but cannot be confirmed.
    ModalScript fechado;
    fechado.expect(QStringLiteral("F_PalletDesmontar"), [&](QWidget *w) {
        digitaPallet(w, QStringLiteral("P103"));
        click(w, QStringLiteral("SpeedButton2"));
        // The refusal leaves the screen open, so it is closed with Cancel.
        click(w, QStringLiteral("SpeedButton1"));
    });
    esperaMensagem(fechado, QStringLiteral("Pallet Inválido! "));
    t.abreSubTela(SubScreen::Desmontar);
    EXPECT_TRUE(fechado.finished()) << fechado.report().toStdString();
}

TEST_P(RetiradaTest, ALowerCasePFromTheSerialReaderIsNotAPalletLabel)
{
    PtyLeitor pty;
    ASSERT_TRUE(pty.ok());
    // The disassembly screen reads from ComPort3, while the withdrawal screen uses ComPort2.
    leitorSerialTela(pty, QStringLiteral("ComPort3"));
    pallet(101, QStringLiteral("N"), 1);
    TF_Pallet &t = abre();

    ModalScript script;
    script.expect(QStringLiteral("F_PalletDesmontar"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDesmontar *>(w);
        ASSERT_TRUE(d->leitor->porta->isOpen()) << d->leitor->porta->errorString().toStdString();
        // With a serial reader the typing panel starts hidden and a button offers it; with a
        // keyboard reader it is the other way round.
        EXPECT_FALSE(d->pnlCodBar->isVisible());
        EXPECT_TRUE(d->B_CodBarManual->isVisible());
        // Packets do not pass through the edit that raises typed letters to upper case, so "p101"
        // is refused here although it is accepted when typed.
        pty.envia("p101\r\n");
        // The packet arrives when it arrives: its message is answered by the next step.
        EXPECT_TRUE(espera([&] { return script.shown().contains(QStringLiteral("F_ImpressaoEtiquetasMensagem")); }));
    });
    esperaMensagem(script, textos_retirada::palletFormato);
    script.expect(QStringLiteral("F_PalletDesmontar"), [&](QWidget *w) {
        auto *d = static_cast<TF_PalletDesmontar *>(w);
        EXPECT_FALSE(d->SpeedButton2->isEnabled());
        pty.envia("P101\r\n");
        ASSERT_TRUE(espera([&] { return d->SpeedButton2->isEnabled(); }));
        click(w, QStringLiteral("SpeedButton1"));
        EXPECT_FALSE(d->leitor->porta->isOpen());
    });
    t.abreSubTela(SubScreen::Desmontar);
    // The last step may still be finishing when the screen call returns, so completion is waited
    // for.
    ASSERT_TRUE(espera([&] { return script.finished(); })) << script.report().toStdString();
    // Reading the label and cancelling leaves the pallet in its initial state.
    EXPECT_EQ(situacaoPallet(101).toString(), QStringLiteral("I"));
}

TEST_P(RetiradaTest, MessagesCloseThemselvesUnderThePalletScreensRuleAndAShippedBoxStopsADisassembly)
{
    // Switches on the messages that close by themselves, which the first half of the test relies
    // on.
    parametro(QStringLiteral("MENSAGEM_AUTOMATICA"), 1);
    pallet(100, QStringLiteral("N"), 1);
    caixa(10, 1, 100);
    pallet(101, QStringLiteral("N"), 1);
    caixa(11, 1, 101);
    caixa(12, 1, 101, QStringLiteral("EXPEDIDO = 1"));
    TF_Pallet &t = abre();
    // Shortens the pallet screen's timer to 20 ms, so a message closes quickly instead of holding
    // the test up.
    t.Timer2->setInterval(20);

    ModalScript script;
    script.expect(QStringLiteral("F_PalletConsulta"), [&](QWidget *w) {
        digita(w, numeroCaixa(10));
        click(w, QStringLiteral("SpeedButton4"));
    });
    // No button is pressed in this step; the withdrawal message has to disappear by itself.
    script.expectSelfClose(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    t.abreSubTela(SubScreen::Retirar);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(palletDaCaixa(10).isNull());

    // The database refuses to disassemble a pallet with a shipped box: the error is shown, the
    // screen closes and nothing changed.
    ModalScript desmonta;
    desmonta.expect(QStringLiteral("F_PalletDesmontar"), [&](QWidget *w) {
        digitaPallet(w, QStringLiteral("P101"));
        click(w, QStringLiteral("SpeedButton2"));
    });
    // The database error comes in an ordinary message box, which still needs its OK even with
    // automatic messages switched on.
    desmonta.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_TRUE(fl::ui::messageText(w).contains(QStringLiteral("expedidas"))) << fl::ui::messageText(w).toStdString();
        click(w, QStringLiteral("OK"));
    });
    t.abreSubTela(SubScreen::Desmontar);
    EXPECT_TRUE(desmonta.finished()) << desmonta.report().toStdString();
    // Box 11 was not shipped, yet it stays on the pallet as well: the refusal undoes or prevents
    // the whole disassembly, not just the part about box 12.
    EXPECT_EQ(palletDaCaixa(11).toLongLong(), 101);
    EXPECT_EQ(situacaoPallet(101).toString(), QStringLiteral("I"));
}

// The first argument is left empty, so the suite gets no prefix; plantBackendName supplies the
// suffix that tells the two runs of a case apart.
INSTANTIATE_TEST_SUITE_P(, RetiradaTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

} // namespace
