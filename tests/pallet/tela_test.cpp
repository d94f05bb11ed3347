// The pallet screen driven headless: real widgets, the plant database, modal windows answered
// by name, a pty as the serial reader.
#include "TelaPallet.h"

#include "devices/Rotinas.h"
#include "pallet/TelasPallet.h"
#include "platform/db/Database.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QSettings>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;
using fl::pallet::SubScreen;

namespace {

class TelaTest : public TelaPalletTest {};

// A sub-screen standing in for one of a later module: it records that it opened and closes.
struct TelaRegistrada {
    explicit TelaRegistrada(SubScreen t) : tela(t)
    {
        fl::pallet::registerSubScreen(t, [](TF_Pallet &owner) {
            auto d = std::make_unique<QDialog>(&owner);
            d->setObjectName(QStringLiteral("F_SubTela"));
            return d;
        });
    }
    ~TelaRegistrada() { fl::pallet::unregisterSubScreen(tela); }
    SubScreen tela;
};

void fecha(QWidget *w)
{
    static_cast<QDialog *>(w)->reject();
}

// Sends the key to the grid and not to a button, so the tests go through the screen's own key
// handling, including its refusal to act for a disabled button.
void tecla(TF_Pallet &t, int k)
{
    QTest::keyClick(t.cxGrid1, static_cast<Qt::Key>(k));
}

} // namespace

TEST_F(TelaTest, ShowingTheScreenStartsAnEmptySessionIdle)
{
    pallet(100, QStringLiteral("N"), 1);
    // The selection table already names an existing pallet when the screen opens. The grid must
    // still show no rows, which proves that a session does not take up what an earlier one left
    // behind.
    exec(QStringLiteral(R"(INSERT INTO "TARVO.CLAUSULA_IN" (CHAVE, NUMERO) VALUES (0, 100))"));
    TF_Pallet &t = abre();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Manutenção Pallet"));
    EXPECT_EQ(t.cxGrid1->model()->rowCount(), 0);
    QStringList titulos;
    // The captions are joined into one string so that a single comparison covers their text,
    // number and order. Later tests read cells by these positions, for example column 5 for the
    // box quantity.
    for (int c = 0; c < t.cxGrid1->model()->columnCount(); ++c)
        titulos << t.cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos.join(QLatin1Char('|')), QStringLiteral("Pallet|Produto|Contrato|Câmara|Qtde Mínima|Qtde Caixa|Restante|Cliente"));
    EXPECT_EQ(t.cxGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(t.operacao(), QStringLiteral("L"));
    EXPECT_FALSE(t.B_Retirar->isEnabled());
    EXPECT_FALSE(t.pnlCodBar->isVisible());
    EXPECT_TRUE(t.pnlRodape->isVisible());
    EXPECT_EQ(t.ComboBox1->count(), 8);
    EXPECT_EQ(t.ComboBox1->currentText(), QStringLiteral("PRN"));
    EXPECT_EQ(t.Timer2->interval(), 3000);
    EXPECT_TRUE(t.B_Ler->isEnabled());
    EXPECT_TRUE(t.B_Montar->isEnabled());
    EXPECT_FALSE(t.B_Encerrar->isEnabled()); // no row
    // Screens and label jobs of later modules: visibly disabled, with a tooltip.
    for (QWidget *b : std::initializer_list<QWidget *>{t.B_Detalhes, t.B_Desmontar, t.B_Enderecar, t.B_Consultar, t.B_SegundaVia,
                                                       t.B_Alocar, t.B_Etiqueta, t.B_CarregarGRF, t.B_PesquisaPallet}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolTip(), fl::pallet::kNotAvailableTip);
    }
}

TEST_F(TelaTest, TheChosenPrinterPortComesFromPortIni)
{
    {
        // The inner scope matters: QSettings writes its values to disk at the latest when it is
        // destroyed, so the file is complete before the screen opens and reads it.
        QSettings ini(PastaTemporaria() + QStringLiteral("PORT.INI"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("F_Pallet/Port"), QStringLiteral("LPT2"));
    }
    TF_Pallet &t = abre();
    EXPECT_EQ(t.ComboBox1->currentText(), QStringLiteral("LPT2"));
}

// A network printer or a device path is read whole: the port box is wide enough for an
// address with its port, not only for the short names of its list.
TEST_F(TelaTest, ALongPrinterPortIsShownWhole)
{
    const QString porta = QStringLiteral("192.168.100.200:9100");
    {
        QSettings ini(PastaTemporaria() + QStringLiteral("PORT.INI"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("F_Pallet/Port"), porta);
    }
    TF_Pallet &t = abre();
    ASSERT_EQ(t.ComboBox1->currentText(), porta);
    QLineEdit *texto = t.ComboBox1->lineEdit();
    // A QComboBox has a line edit only while it is editable, and a port outside the list can be
    // shown only in that case. The null check stops the test before the width is read.
    ASSERT_TRUE(texto);
    // Measures the text with the font of the edit itself, so the check holds whatever font or
    // scale the test machine uses.
    EXPECT_GE(texto->width(), texto->fontMetrics().horizontalAdvance(porta));
}

TEST_F(TelaTest, MountingAProductPalletAndReadingBoxesWithAKeyboardReader)
{
    // Boxes 1 and 2 are of the product to be mounted and start on no pallet. The boxes of pallet
    // 100 below are of another product, so the two grid rows cannot be confused.
    caixa(1, 1);
    caixa(2, 1);
    // An earlier pallet of the session holding more boxes than its minimum.
    pallet(100, QStringLiteral("N"), 2);
    for (int i = 21; i <= 24; ++i)
        caixa(i, 2, 100);
    TF_Pallet &t = abre();
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    ModalScript script;
    script.expect(QStringLiteral("F_PalletMontar"), [](QWidget *w) {
        setText(w, QStringLiteral("nedtProduto"), QStringLiteral("1001"));
        setText(w, QStringLiteral("nedtCamara"), QStringLiteral("101"));
        click(w, QStringLiteral("SpeedButton2"));
    });
    // The answer must be queued before the key is sent, because the mounting dialog is modal and
    // the call returns only once it has closed. The test stops here on failure, since everything
    // below needs the mounted pallet.
    tecla(t, Qt::Key_F2);
    ASSERT_TRUE(script.finished()) << script.report().toStdString();
    const qint64 id = 1; // the first value of the pallet sequence
    EXPECT_EQ(t.numero_pallet(), QString::number(id));
    EXPECT_EQ(t.operacao(), QStringLiteral("M"));
    EXPECT_EQ(t.B_Montar->text(), QStringLiteral("&Suspender"));
    EXPECT_FALSE(t.B_Ler->isEnabled());
    EXPECT_TRUE(t.pnlCodBar->isVisible());
    EXPECT_FALSE(t.B_CodBarManual->isVisible());
    EXPECT_EQ(t.cxGrid1->model()->rowCount(), 2); // the pallet being mounted first
    EXPECT_EQ(t.valorGrade(QStringLiteral("PRODUTO")).toString(), QStringLiteral("00001001 - PICANHA"));
    EXPECT_EQ(t.valorGrade(QStringLiteral("CAMARA")).toString(), QStringLiteral("CAMARA 01"));

    digitaCodigo(numeroCaixa(1));
    digitaCodigo(numeroCaixa(2));
    EXPECT_EQ(palletDaCaixa(1).toLongLong(), id);
    EXPECT_EQ(palletDaCaixa(2).toLongLong(), id);
    // After a good read the field must be empty and writable again. Otherwise the next code typed
    // by a keyboard reader would be appended to the last one or lost.
    EXPECT_TRUE(t.EdtCodBar->text().isEmpty());
    EXPECT_FALSE(t.EdtCodBar->isReadOnly());
    EXPECT_EQ(t.lblQtdeCaixa->text(), QStringLiteral("0002"));
    EXPECT_EQ(t.lblQtdeMinima->text(), QStringLiteral("3"));
    // The remainder is the minimum less the boxes read: 3 - 2 = 1. The count is padded to four
    // digits, while the minimum and the remainder are shown plain.
    EXPECT_EQ(t.lblRestante->text(), QStringLiteral("1"));
    EXPECT_EQ(t.lblPesoTotal->text(), QStringLiteral("41,000"));
    EXPECT_EQ(t.cxGrid1->model()->data(t.cxGrid1->model()->index(0, 5)).toString(), QStringLiteral("2"));
    // The current pallet is drawn in red.
    EXPECT_EQ(t.cxGrid1->model()->data(t.cxGrid1->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Row 1 is the earlier pallet, which holds more boxes than its minimum and is not the current
    // one, so it gets dark green. Red for the current pallet is checked on row 0.
    EXPECT_EQ(t.cxGrid1->model()->data(t.cxGrid1->model()->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    EXPECT_TRUE(sons.contains(QStringLiteral("C:\\Work\\Ok.wav")));
    // A picture is saved only when the environment variable names a folder, so an ordinary run
    // writes no files.
    const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR");
    if (!pasta.isEmpty()) {
        EXPECT_TRUE(fl::ui::saveScreenshot(&t, QString::fromLocal8Bit(pasta) + QStringLiteral("/pallet.png")));
    }
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelaTest, PlainMessagesCloseThemselvesWithAutomaticMessagesButQuestionsNever)
{
    parametro(QStringLiteral("MENSAGEM_AUTOMATICA"), 1);
    pallet(100, QStringLiteral("N"), 1);
    pallet(200, QStringLiteral("N"), 1);
    caixa(10, 2);
    caixa(11, 1, 200);
    TF_Pallet &t = abre();
    // Shortens the automatic answer from 3000 ms to 20 ms. The 200 ms wait further down proves
    // that the question stays open only because it is much longer than this interval, so the two
    // values must be changed together.
    t.Timer2->setInterval(20);
    ModalScript script;
    script.expectSelfClose(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    bool aindaAberta = false;
    // Both windows have the same object name, so the order of the script tells them apart: first
    // the plain message, then the question. A question hides SpeedButton1, the button that answers
    // a plain message, and is declined here with SpeedButton3.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QWidget *w) {
        EXPECT_FALSE(child(w, QStringLiteral("SpeedButton1"))->isVisible());
        EXPECT_TRUE(text(w, QStringLiteral("Label1")).startsWith(QLatin1String("Esta Etiqueta pertence ao Pallet \"200\"")));
        QTest::qWait(200); // ten automatic intervals
        aindaAberta = w->isVisible();
        click(w, QStringLiteral("SpeedButton3"));
    });
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    t.ComDataPacketLeitorPacket(numeroCaixa(10)); // another product: a plain message
    t.ComDataPacketLeitorPacket(numeroCaixa(11)); // on another pallet: a question
    EXPECT_TRUE(aindaAberta);
    EXPECT_FALSE(t.Timer2->isActive());
    // Declining the question leaves the current pallet as it was; the screen does not move to
    // pallet 200, which holds the box.
    EXPECT_EQ(t.numero_pallet(), QStringLiteral("100"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelaTest, ReadingModeSwitchesCaptionsAndButtons)
{
    TF_Pallet &t = abre();
    tecla(t, Qt::Key_F1);
    EXPECT_EQ(t.B_Ler->text(), QStringLiteral("&Suspender"));
    EXPECT_EQ(t.B_Sair->text(), QStringLiteral("Sair"));
    EXPECT_FALSE(t.B_Montar->isEnabled());
    EXPECT_TRUE(t.pnlCodBar->isVisible());
    EXPECT_TRUE(t.B_Ler->styleSheet().contains(QLatin1String("color: red")));
    tecla(t, Qt::Key_F2); // disabled: nothing
    // The operation is "L" both when idle and when reading, so it cannot show that reading is on;
    // the captions do that. What it shows here is that F2 did not start mounting, which would have
    // made it "M".
    EXPECT_EQ(t.operacao(), QStringLiteral("L"));
    tecla(t, Qt::Key_F1);
    EXPECT_EQ(t.B_Ler->text(), QStringLiteral("&Ler"));
    EXPECT_EQ(t.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_TRUE(t.B_Montar->isEnabled());
    EXPECT_FALSE(t.pnlCodBar->isVisible());
    EXPECT_TRUE(t.B_Ler->styleSheet().contains(QLatin1String("color: blue")));
}

TEST_F(TelaTest, F12OpensTheTransferScreenWhileItsButtonIsHiddenAndDisabledKeysDoNothing)
{
    TelaRegistrada transferir(SubScreen::Transferir);
    // Retirar is registered too, so that its disabled button cannot be put down to a missing
    // sub-screen. F10 must do nothing even though there is a window it could open.
    TelaRegistrada retirar(SubScreen::Retirar);
    TF_Pallet &t = abre();
    EXPECT_FALSE(t.B_Transferir->isVisible());
    ModalScript script;
    script.expect(QStringLiteral("F_SubTela"), fecha);
    tecla(t, Qt::Key_F12);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(t.B_Retirar->isEnabled()); // disabled right after show
    tecla(t, Qt::Key_F10);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The script was already finished after F12, so this count is the direct proof that F10 opened
    // nothing: one window shown, the transfer one.
    EXPECT_EQ(script.shown().size(), 1);
}

TEST_F(TelaTest, AnAttachRefusedByTheDatabaseShowsTheThreeLinesAndLeavesNoTransaction)
{
    pallet(100, QStringLiteral("N"), 1, QStringLiteral("E"));
    caixa(10, 1);
    TF_Pallet &t = abre();
    ModalScript script;
    // The pallet is created already closed, with situation "E", so reading its code shows this
    // message first. The error window comes only when the box is read, and the script keeps that
    // order.
    esperaMensagem(script, QStringLiteral("Pallet encerrado! "));
    QString erro;
    script.expect(QString(), [&](QWidget *w) {
        erro = fl::ui::messageText(w);
        w->close();
    });
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    // Only the box read is wrapped in guard, since this is the call that fails in the database.
    // The error window scripted above stores its text before closing, so it can be compared
    // afterwards.
    fl::ui::guard(&t, [&] { t.ComDataPacketLeitorPacket(numeroCaixa(10)); });
    // Only the end is compared, because the first of the three lines is the database's own text.
    // The lines are separated by a carriage return, not by a line feed.
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\rProblemas na inserção da Etiqueta.\rProcesso Cancelado!"))) << erro.toStdString();
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    // The failed attach must undo everything: the box still has no pallet and the connection has
    // no open transaction that the next read would join.
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelaTest, ClosingAsksToPrintAndYesStartsBothLabelJobs)
{
    std::vector<fl::pallet::LabelJobRequest> trabalhos;
    // The starter is set for the whole program, and the lambda holds a reference to the local
    // vector. It must be replaced before that vector goes out of scope.
    fl::pallet::setLabelJobStarter([&](const fl::pallet::LabelJobRequest &r) { trabalhos.push_back(r); });
    pallet(100, QStringLiteral("N"), 1);
    caixa(1, 1, 100);
    TF_Pallet &t = abre();
    t.ComboBox1->setCurrentText(QStringLiteral("LPT1"));
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    // These two values bring about the first of the two jobs: the flag asks for the mounting
    // layout, and 3 is the layout number expected in trabalhos[0].
    t.estado().ImprimeLayoutPallet = true;
    t.estado().LayoutPalletMontagem = 3;
    ModalScript script;
    esperaMensagem(script, QStringLiteral("Pallet já concluído! "));
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("Pallet Encerrado! Deseja Imprimir a Etiqueta?"));
        click(w, QStringLiteral("SpeedButton2"));
    });
    ASSERT_TRUE(t.B_Encerrar->isEnabled());
    tecla(t, Qt::Key_F3);
    fl::pallet::setLabelJobStarter({});
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("E"));
    // Stops the test unless there are exactly two jobs, because the lines below index the vector
    // without a check.
    ASSERT_EQ(trabalhos.size(), 2u);
    EXPECT_EQ(trabalhos[0].idLayoutImpressao, 3);  // the layout chosen at mounting first
    EXPECT_EQ(trabalhos[1].idLayoutImpressao, 2);  // then the homogeneous layout
    EXPECT_EQ(trabalhos[1].numeroCaixa, QStringLiteral("ISENTO"));
    EXPECT_EQ(trabalhos[1].idPallet.toDouble(), 100);
    EXPECT_EQ(trabalhos[1].portaImpressora, QStringLiteral("LPT1"));
    EXPECT_EQ(t.cxGrid1->model()->rowCount(), 0); // a closed pallet leaves the grid
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelaTest, ASerialReaderOnAPtyReadsPacketsWhileItsModeIsOn)
{
    PtyLeitor pty;
    ASSERT_TRUE(pty.ok());
    leitorSerial(pty);
    pallet(100, QStringLiteral("N"), 1);
    caixa(10, 1);
    caixa(11, 2);
    caixa(12, 1);
    TF_Pallet &t = abre();
    EXPECT_EQ(t.parametroPeriferico.TipoLeitor, QStringLiteral("S"));
    // Opening the screen does not open the port. The reader is held only while a mode is on, so
    // the port is checked before F1, during reading and after the second F1.
    EXPECT_FALSE(t.ComPortLeitor->isOpen());

    tecla(t, Qt::Key_F1);
    ASSERT_TRUE(t.ComPortLeitor->isOpen()) << t.ComPortLeitor->errorString().toStdString();
    EXPECT_EQ(t.ComPortLeitor->baudRate(), 19200);
    // With a serial reader the typing panel stays hidden and the manual button is shown, the
    // reverse of what a keyboard reader gives.
    EXPECT_FALSE(t.pnlCodBar->isVisible());
    EXPECT_TRUE(t.B_CodBarManual->isVisible());

    pty.envia("P100\r\n");
    // Packets come in through the event loop, so the test waits for their effect and cannot check
    // it at once. The pallet must be current before the box is sent, or there is nothing to attach
    // the box to.
    ASSERT_TRUE(espera([&] { return t.numero_pallet() == QLatin1String("100"); }));
    pty.envia(numeroCaixa(10).toLatin1() + "\r\n");
    ASSERT_TRUE(espera([&] { return palletDaCaixa(10).toLongLong() == 100; }));

    // A packet that arrives while a message is shown is not read: the buffers are emptied
    // when the message closes.
    ModalScript script;
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QWidget *w) {
        // Box 12 is of the same product as pallet 100 and on no pallet, so it would be accepted if
        // it were read. Finding it unattached later therefore proves that the packet was dropped,
        // not refused.
        pty.envia(numeroCaixa(12).toLatin1() + "\r\n");
        QTest::qWait(200);
        click(w, QStringLiteral("SpeedButton1"));
    });
    pty.envia(numeroCaixa(11).toLatin1() + "\r\n");
    ASSERT_TRUE(espera([&] { return script.finished(); })) << script.report().toStdString();
    // Gives a packet left in a buffer time to be processed. Without this wait the check below
    // could pass merely because it ran too early.
    QTest::qWait(200);
    EXPECT_TRUE(palletDaCaixa(12).isNull());

    tecla(t, Qt::Key_F1);
    EXPECT_FALSE(t.ComPortLeitor->isOpen());

    // Mounting opens the port too; cancelling the dialog leaves the mode and closes it.
    ModalScript monta;
    monta.expect(QStringLiteral("F_PalletMontar"), [&](QWidget *w) {
        EXPECT_TRUE(t.ComPortLeitor->isOpen());
        click(w, QStringLiteral("SpeedButton1"));
    });
    tecla(t, Qt::Key_F2);
    EXPECT_TRUE(monta.finished()) << monta.report().toStdString();
    EXPECT_FALSE(t.ComPortLeitor->isOpen());
    EXPECT_EQ(t.B_Montar->text(), QStringLiteral("&Montar"));
    EXPECT_TRUE(t.numero_pallet().isEmpty());
}

TEST_F(TelaTest, AReaderWithoutPortAsksForTheConfiguration)
{
    PtyLeitor pty;
    leitorSerial(pty);
    // The reader stays serial and loses only its port, so F1 has to end in the message and not
    // fall back to the keyboard. The change is made before the screen opens.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA" SET PORTA_LEITOR = NULL)"));
    TF_Pallet &t = abre();
    ModalScript script;
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("É necessário configurar a porta do Leitor\nnos \"Parâmetros de Produção\"!"));
        click(w, QStringLiteral("SpeedButton1"));
    });
    tecla(t, Qt::Key_F1);
    EXPECT_FALSE(t.ComPortLeitor->isOpen());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelaTest, ManualInputGoesThroughTheInputBox)
{
    pallet(100, QStringLiteral("N"), 1);
    TF_Pallet &t = abre();
    ModalScript script;
    script.expect(QStringLiteral("InputBox"), [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Código de Barras - Manual"));
        // The lower-case letter is deliberate: "p100" must find the same pallet as "P100". No mode
        // is on either, so a pallet code is accepted while the screen is idle.
        setText(w, QStringLiteral("Edit"), QStringLiteral("p100"));
        click(w, QStringLiteral("OK"));
    });
    t.B_CodBarManual->click();
    EXPECT_EQ(t.numero_pallet(), QStringLiteral("100"));
    EXPECT_EQ(t.cxGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelaTest, ABoxReadOntoAFullPalletWhoseClosingIsDisabledIsRefusedAloud)
{
    pallet(100, QStringLiteral("N"), 1); // three boxes make it complete
    caixa(1, 1, 100);
    caixa(2, 1, 100);
    caixa(3, 1);
    caixa(4, 1);
    TF_Pallet &t = abre();
    t.ComDataPacketLeitorPacket(QStringLiteral("P100"));
    t.ComDataPacketLeitorPacket(numeroCaixa(3)); // the third box: the database marks it "C"
    ASSERT_EQ(situacaoPallet(100).toString(), QStringLiteral("C"));
    ASSERT_FALSE(t.B_Encerrar->isEnabled());
    // Drops the sounds of the reads that succeeded, so the error sound found below can come only
    // from the refused fourth box.
    sons.clear();
    ModalScript script;
    esperaMensagem(script, QStringLiteral("Pallet já concluído! "));
    t.ComDataPacketLeitorPacket(numeroCaixa(4));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(sons.contains(QString::fromLatin1(fl::ui::kErrorSound))) << sons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(palletDaCaixa(4).isNull());
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("C"));
}

TEST_F(TelaTest, ThePrintQuestionClosedWithoutAnAnswerCountsAsNo)
{
    std::vector<fl::pallet::LabelJobRequest> trabalhos;
    fl::pallet::setLabelJobStarter([&](const fl::pallet::LabelJobRequest &r) { trabalhos.push_back(r); });
    for (qint64 id : {100, 200}) {
        pallet(id, QStringLiteral("N"), 1);
        // The pallet number also serves as the box number, so each pallet gets one box of its own:
        // box 100 on pallet 100 and box 200 on pallet 200.
        caixa(id, 1, id);
    }
    TF_Pallet &t = abre();
    const QList<std::function<void(QWidget *)>> fechamentos = {
        [](QWidget *w) { w->close(); },                                     // the window closed
        [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); },            // Esc
    };
    for (qint64 id : {100, 200}) {
        t.ComDataPacketLeitorPacket(QStringLiteral("P%1").arg(id));
        ModalScript script;
        esperaMensagem(script, QStringLiteral("Pallet já concluído! ")); // answered OK first
        // Pallet 100 takes the first way of closing the window and pallet 200 the second.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), fechamentos[id == 100 ? 0 : 1]);
        ASSERT_TRUE(t.B_Encerrar->isEnabled());
        tecla(t, Qt::Key_F3);
        EXPECT_TRUE(script.finished()) << id << ": " << script.report().toStdString();
        // The pallet is closed whatever the answer to the question. An unanswered question only
        // leaves out the labels, which the empty job list confirms after both rounds.
        EXPECT_EQ(situacaoPallet(id).toString(), QStringLiteral("E"));
    }
    fl::pallet::setLabelJobStarter({});
    EXPECT_TRUE(trabalhos.empty());
}

TEST_F(TelaTest, TheAutomaticOkOfAMessageClosedEarlyNeverClosesALaterOne)
{
    parametro(QStringLiteral("MENSAGEM_AUTOMATICA"), 1);
    TF_Pallet &t = abre();
    ModalScript script;
    // The interval is left at 3000 ms, so the window is closed by the script and not by the timer.
    // The timer must then be stopped, because a tick still pending would press OK on whichever
    // message came next.
    esperaMensagem(script, QStringLiteral("primeira")); // the operator closes it at once
    t.mensagem(QStringLiteral("primeira"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(t.Timer2->isActive());
}
