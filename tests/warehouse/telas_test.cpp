// The three warehouse screens driven headless: real widgets, the plant database, modal windows
// answered by name, a pty as the serial reader; and how the pallet screen opens them.
#include "WarehousePlant.h"
#include "pallet/TelaPallet.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "common/routines/NomeTerminal.h"
#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "platform/core/Settings.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Sound.h"
#include "warehouse/TelasWarehouse.h"
#include "warehouse/U_ConsultaEtiqueta.h"
#include "warehouse/U_EnderecamentoCaixaTransferencia.h"
#include "warehouse/U_EnderecamentoPallet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace fl::ui::testing;
namespace te = textos_enderecamento;

namespace {

// Message texts break lines with a carriage return, while the window is compared on line feeds, so
// an expected text passes through here first. The parameter is a copy, so the shared text
// constants stay unchanged.
QString quebras(QString t)
{
    return t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Fixture for the screen tests. It points the process at a settings file and temp directory of its
// own, records the sounds asked for, and offers helpers that describe the workstation, show a
// screen, type into a field and wait on asynchronous input. The redirections are process-wide, so
// whatever SetUp changes TearDown has to put back.
class TelasTest : public WarehousePlantTest {
protected:
    void SetUp() override
    {
        WarehousePlantTest::SetUp();
        // The old values are read before the overwrite below; TearDown has no other source for
        // them.
        configAnterior = qgetenv("FLOORLINE_CONFIG");
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("FLOORLINE_CONFIG", pasta.filePath(QStringLiteral("floorline.ini")).toUtf8());
        qputenv("TMPDIR", pasta.path().toUtf8());
        // The recorder captures this fixture, so TearDown must replace it with an empty one before
        // the object dies, or a later sound would write into a destroyed list.
        fl::ui::setSoundRecorder([this](const fl::ui::SoundEvent &e) { sons << e.requested; });
    }
    void TearDown() override
    {
        fl::ui::setSoundRecorder({});
        qputenv("FLOORLINE_CONFIG", configAnterior);
        qputenv("TMPDIR", tmpAnterior);
        WarehousePlantTest::TearDown();
    }
    // This workstation with a reader that types ('T') or a serial reader on COM7 mapped to the pty.
    void estacao(const QString &tipo, PtyLeitor *pty = nullptr)
    {
        // The row is tied to this machine by its terminal name in upper case. Each test inserts it
        // before building its screen, so the reader type is already in the database when the
        // screen looks for it. The port is COM7 even for a typing reader.
        exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR,
                                 PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR,
                                 CONTROLE_FLUXO_LEITOR, STRING_FIM_LEITOR)
                               VALUES (1, 1, '%1', '%2', 'COM7', 9600, 8, 1, 'Nenhum', 'Nenhum', NULL))")
                 .arg(NomeTerminal().toUpper(), tipo));
        // Maps the port name stored in the row to the path of the pseudo-terminal, so opening COM7
        // reaches the test's end of the line.
        if (pty)
            fl::core::setSetting(QStringLiteral("ports/COM7"), pty->caminho());
    }
    // Shows the screen and tries to make it the active window, waiting at most 2000 ms. The result
    // is dropped on purpose: a headless platform that never reports activation must not fail the
    // test here.
    template <class T>
    void mostra(T &tela)
    {
        tela.show();
        QApplication::setActiveWindow(&tela);
        tela.activateWindow();
        [[maybe_unused]] const bool ativa = QTest::qWaitForWindowActive(&tela, 2000);
        QCoreApplication::processEvents();
    }
    // Replaces the field's content and presses Return, which is what makes the screen act on it.
    // If that opens a modal window, the call does not come back until the window is closed, so its
    // answer must be in the script beforehand.
    void digita(QWidget *janela, QLineEdit *campo, const QString &texto)
    {
        QApplication::setActiveWindow(janela);
        campo->setFocus(Qt::OtherFocusReason);
        campo->setText(texto);
        QTest::keyClick(campo, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The station message window with `texto` in its heading (or its big panel); OK.
    static void esperaMensagem(ModalScript &script, const QString &texto, bool titulo)
    {
        // Call this before the action that opens the window. The handler runs while the window is
        // up and ends by clicking OK, which lets the blocked action continue.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [texto, titulo](QWidget *w) {
            // The text must be in one of the two widgets and the other must be empty, so a message
            // sent in the wrong form fails even when its wording is right.
            EXPECT_EQ(text(w, titulo ? QStringLiteral("Label1") : QStringLiteral("Panel1")), quebras(texto));
            EXPECT_TRUE(text(w, titulo ? QStringLiteral("Panel1") : QStringLiteral("Label1")).isEmpty());
            EXPECT_TRUE(child(w, QStringLiteral("SpeedButton1"))->isVisible());
            EXPECT_FALSE(child(w, QStringLiteral("SpeedButton2"))->isVisible());
            EXPECT_FALSE(child(w, QStringLiteral("SpeedButton3"))->isVisible());
            click(w, QStringLiteral("SpeedButton1"));
        });
    }
    // Runs the event loop until the condition holds, giving up with false after 5 seconds. The
    // condition is tested before the clock, so one that is already true returns at once; it may
    // run a database query, as it is called again on each turn.
    template <class F>
    bool espera(F condicao)
    {
        QElapsedTimer t;
        t.start();
        while (!condicao()) {
            if (t.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Does nothing unless FLOORLINE_SCREENSHOT_DIR is set and not empty. The local pasta is that
    // directory, not the fixture's temporary one, which a static function cannot reach.
    static void screenshot(QWidget *w, const char *nome)
    {
        const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR");
        if (!pasta.isEmpty()) {
            EXPECT_TRUE(fl::ui::saveScreenshot(w, QString::fromLocal8Bit(pasta) + QLatin1Char('/') + QString::fromLatin1(nome)));
        }
    }

    // Sound names as requested by the screens, in order of request.
    QStringList sons;
    // Deleted with the fixture, after TearDown has run, so the settings path stays valid for the
    // whole test.
    QTemporaryDir pasta;
    QByteArray configAnterior;
    QByteArray tmpAnterior;
};

} // namespace

TEST_F(TelasTest, AddressingWithAKeyboardReader)
{
    estacao(QStringLiteral("T"));
    for (qint64 p : {401, 402})
        palletCompleto(p, 1, 2);
    // Already addressed at 501, so the exit part further down has a pallet to take out.
    palletCompleto(403, 2, 1, 501);
    ModalScript script;
    TF_EnderecamentoPallet t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Endereçamento Pallets"));
    EXPECT_FALSE(t.montando_pallet);
    mostra(t);
    // findChild goes by object name, not by C++ member, so this pins the names themselves.
    // Searching as QObject also finds entries that are not widgets.
    for (const char *nome : {"rgOperacao", "nEdtCamara", "pnlCamara", "b_Camara", "nEdtEndereco", "pnlEndereco", "b_endereco",
                             "lblCamara", "lblEndereco", "EdtCodBar", "pnlCodBar", "B_CodBarManual", "SpeedButton3", "b_consulta",
                             "b_confirma", "cxB_Confirma", "TimerMensagem"})
        EXPECT_TRUE(t.findChild<QObject *>(QString::fromLatin1(nome))) << nome;
    EXPECT_EQ(t.rgOperacao->title(), QStringLiteral("Operação - F7"));
    EXPECT_TRUE(t.rbEntrada->isChecked());
    EXPECT_FALSE(t.pnlCamara->isVisible()); // the company does not give the chamber first
    // A typing reader needs the barcode field; with a serial reader the same panel is disabled, as
    // the next test checks.
    EXPECT_TRUE(t.pnlCodBar->isEnabled());
    EXPECT_FALSE(t.B_CodBarManual->isVisible());
    EXPECT_EQ(t.b_Camara->toolTip(), QStringLiteral("F4-Consulta"));

    // A pallet before the address; a malformed label; then an address label and two pallets.
    esperaMensagem(script, te::informeEndereco, true);
    digita(&t, t.EdtCodBar, QStringLiteral("P401"));
    // The one barcode field takes all kinds of label and the first letter decides: E520 fills in
    // the address, P401 addresses a pallet.
    digita(&t, t.EdtCodBar, QStringLiteral("E520"));
    EXPECT_EQ(t.nEdtEndereco->text(), QStringLiteral("520"));
    EXPECT_EQ(t.lblEndereco->text(), QStringLiteral("AREA LIVRE"));
    esperaMensagem(script, te::primeiraPosicao(QStringLiteral("X")), true);
    // The refused label must leave the chosen address alone: P401 and P402 are read right after it
    // without repeating E520, and still land at 520.
    digita(&t, t.EdtCodBar, QStringLiteral("X123"));
    digita(&t, t.EdtCodBar, QStringLiteral("P401"));
    digita(&t, t.EdtCodBar, QStringLiteral("P402"));
    EXPECT_EQ(enderecoDoPallet(401).toLongLong(), 520);
    EXPECT_EQ(enderecoDoPallet(402).toLongLong(), 520);
    EXPECT_TRUE(t.EdtCodBar->text().isEmpty());
    QAbstractItemModel *m = t.cxGrid1->model();
    ASSERT_EQ(m->rowCount(), 2);
    QStringList titulos;
    // Hidden columns are skipped and the titles joined, so a single comparison covers their
    // number, order and wording.
    for (int c = 0; c < m->columnCount(); ++c)
        if (!t.cxGrid1->isColumnHidden(c))
            titulos << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos.join(QLatin1Char('|')),
              QStringLiteral("Pallet|Tipo|Produto|Cliente|Contrato|Endereço Almoxarifado|Câmara|Qtde Etiquetas|Situação|Origem"));
    // Column 5 is a model index, which counts hidden columns too; it matches the sixth visible
    // title, the address.
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), QStringLiteral("520 - AREA LIVRE"));
    screenshot(&t, "enderecamento.png");

    // F7: exit. The pallet at 501 leaves its address; the batch starts again.
    QTest::keyClick(t.EdtCodBar, Qt::Key_F7);
    EXPECT_TRUE(t.rbSaida->isChecked());
    EXPECT_FALSE(t.pnlEndereco->isVisible());
    // Changing the operation empties the batch on screen; the model pointer taken earlier remains
    // in use for the checks that follow.
    EXPECT_EQ(m->rowCount(), 0);
    digita(&t, t.EdtCodBar, QStringLiteral("P403"));
    EXPECT_TRUE(enderecoDoPallet(403).isNull());
    // The pallet that left still appears in the grid as the first of the exit batch, although it
    // no longer has an address.
    EXPECT_EQ(m->rowCount(), 1);
    // F2: the address consultation.
    script.expect(QStringLiteral("F_ConsultaPallet"), [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Consulta Pallet"));
        static_cast<QDialog *>(w)->reject();
    });
    QTest::keyClick(t.EdtCodBar, Qt::Key_F2);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelasTest, AddressingWithASerialReaderAndMessagesThatCloseThemselves)
{
    PtyLeitor pty;
    ASSERT_TRUE(pty.ok());
    estacao(QStringLiteral("S"), &pty);
    parametro(QStringLiteral("MENSAGEM_AUTOMATICA"), 1);
    // This interval is a static shared by all message windows in the process. It is saved, cut to
    // 50 so the test does not wait for the normal delay, and restored after the screen is gone.
    const int intervalo = TF_ImpressaoEtiquetasMensagem::intervaloAutomatico;
    TF_ImpressaoEtiquetasMensagem::intervaloAutomatico = 50;
    palletCompleto(410, 1, 1);
    palletCompleto(411, 1, 1, 501);
    ModalScript script;
    {
        TF_EnderecamentoPallet t;
        mostra(t);
        EXPECT_FALSE(t.pnlCodBar->isEnabled());
        EXPECT_TRUE(t.ComPort1->isOpen());
        pty.envia("E520\r\n");
        // Bytes from the pseudo-terminal arrive through the event loop, so the result has to be
        // polled. The pallet label is sent after the address is in place, because a pallet read
        // without one is refused.
        ASSERT_TRUE(espera([&] { return t.nEdtEndereco->text() == QLatin1String("520"); }));
        pty.envia("P410\r\n");
        ASSERT_TRUE(espera([&] { return enderecoDoPallet(410).toLongLong() == 520; }));
        // A full single address, shown and closed by the automatic OK.
        script.expectSelfClose(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
        // Pallet 411 holds the single address 501, so the label is refused. Nothing in the script
        // clicks OK; the window has to close by itself.
        pty.envia("E501\r\n");
        ASSERT_TRUE(espera([&] { return script.finished(); })) << script.report().toStdString();
        // A refusal also drops the address chosen before: 520 goes back to 0 and its description
        // is cleared.
        EXPECT_EQ(t.nEdtEndereco->text(), QStringLiteral("0"));
        EXPECT_TRUE(t.lblEndereco->text().isEmpty());
    }
    TF_ImpressaoEtiquetasMensagem::intervaloAutomatico = intervalo;
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelasTest, TransferringAChambersBoxesToAnAddress)
{
    estacao(QStringLiteral("T"));
    // Chambers have a row id and a separate code that the operator types: id 7 is code 101, and id
    // 8 is code 102. Boxes 1 and 2 are of product 1 and box 3 of product 2, so the transfer covers
    // mixed products.
    for (qint64 id : {1, 2, 3})
        caixa(id, id == 3 ? 2 : 1, QVariant(), QStringLiteral("CODIGO_ALMOXARIFADO = 1, ID_CAMARA = 7"));
    ModalScript script;
    TF_EnderecamentoCaixaTransferencia t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Transferir de Câmara"));
    mostra(t);
    // Same chamber: refused after the question.
    digita(&t, t.EditOrigem, QStringLiteral("101"));
    EXPECT_EQ(t.lblOrigem->text(), QStringLiteral("CAMARA 01"));
    digita(&t, t.EditDestino, QStringLiteral("101"));
    t.B_Localizar->click();
    // Nothing but the origin chamber narrows the search, so both products are listed.
    EXPECT_EQ(t.cxGridCaixas->model()->rowCount(), 3);
    // Two boxes open one after the other within a single click: the question, answered Yes, then
    // the refusal. The script answers them in the order given here.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("Yes")); })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), textos_transferencia::camarasIguais);
            click(w, QStringLiteral("OK"));
        });
    t.B_Transferir->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // To chamber 102, address 620.
    digita(&t, t.EditDestino, QStringLiteral("102"));
    digita(&t, t.edtEnderecoDestino, QStringLiteral("620"));
    EXPECT_EQ(t.lblEnderecoDestino->text(), QStringLiteral("C2 AREA LIVRE"));
    screenshot(&t, "transferencia.png");
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Todas as caixas da Câmara 101 - CAMARA 01 serão transferidas para a Câmara 102 - "
                                                 "CAMARA 02! Deseja continuar?"));
        click(w, QStringLiteral("Yes"));
    });
    t.B_Transferir->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Each box must carry both the new chamber, by id, and the new address; the count of 3 would
    // drop if either were missed on one of them.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_CAMARA = 8 AND ID_ENDERECO_ALMOXARIFADO = 620)")).toInt(), 3);
    // After a successful transfer the screen is back to its starting state, with an empty grid,
    // the progress bar at 0 and no chamber label.
    EXPECT_EQ(t.cxGridCaixas->model()->rowCount(), 0);
    EXPECT_EQ(t.pgrTranferencia->value(), 0);
    EXPECT_TRUE(t.lblCamara->text().isEmpty());
}

TEST_F(TelasTest, LookingUpLiveReversedAndUnknownLabels)
{
    estacao(QStringLiteral("T"));
    // Box 2 exists only as a reversal and has no movement row, while box 1 has one movement and
    // one block. Dates are day numbers with the time as a fraction: 45000 is 15/03/2023, 45000.25
    // is 06:00 that day, and the block at 45001 is midnight of the next day, so it sorts as newer
    // than the production.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (1, 1, 'DESOSSA', 'D');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (900, 1, 'OP TESTE', 1);
INSERT INTO "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" VALUES (1, 'PESO INCORRETO');
INSERT INTO "TARVO_PCP.HIST_BLOQUEIO_LOTE_ENTRADA" (ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO, USUARIO) VALUES (1, 1, 45001, 'ANALISTA');
INSERT INTO "TARVO_PCP.LOTE_ENTRADA_ESTORNO" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA_ETIQUETA,
  DATA_ESTORNO, USUARIO_ESTORNO, ID_MOTIVO_ESTORNO, PESO, ID_ENDERECO_ALMOXARIFADO)
VALUES (2, '000000002001', 1, 1, 45000, 45000.5, 'SUPERVISOR', 1, 19, 501);
INSERT INTO "TARVO_PCP.ENDERECAMENTO_CAIXA" (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA, USUARIO) VALUES (1, 7, 520, 45000.5, 'TARVO');
)"));
    caixa(1, 1, QVariant(), QStringLiteral("CODIGO_ALMOXARIFADO = 1, ID_TABELA_PCP = 900, DATA_ETIQUETA = 45000.25, ID_CAMARA = 7, "
                                           "ID_ENDERECO_ALMOXARIFADO = 520"));
    ModalScript script;
    TF_ConsultaEtiqueta t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Consulta Etiqueta"));
    mostra(t);
    // With a typing reader, manual entry is ticked and locked, since the field is the way in for
    // the barcode.
    EXPECT_TRUE(t.cbCodBarManual->isChecked());
    EXPECT_FALSE(t.cbCodBarManual->isEnabled());
    EXPECT_TRUE(t.edtCodBar->isEnabled());
    EXPECT_FALSE(t.pnlStatus->isVisible());
    EXPECT_FALSE(t.B_DetalhesEtiqueta->isEnabled());

    // A live box: produced, then blocked (newest first, status red).
    digita(&t, t.edtCodBar, QStringLiteral("000000001001"));
    EXPECT_EQ(t.edtCodBar->text(), QStringLiteral("000000001001"));
    EXPECT_EQ(t.textos.value(QStringLiteral("DESCRICAO"))->text(), QStringLiteral("1001 - PICANHA"));
    EXPECT_EQ(t.textos.value(QStringLiteral("PESO_LIQUIDO"))->text(), QStringLiteral("20,500"));
    EXPECT_EQ(t.textos.value(QStringLiteral("DATA_PRODUCAO"))->text(), QStringLiteral("15/03/2023"));
    EXPECT_TRUE(t.ctrlgrdOperacao->itemWidget(t.ctrlgrdOperacao->item(1))
                    ->findChild<QLabel *>(QStringLiteral("pnlTopo"))->text().startsWith(QStringLiteral("15/03/2023 06:00:00")));
    EXPECT_EQ(t.lblEndereco->text(), QStringLiteral("AREA LIVRE"));
    EXPECT_TRUE(t.pnlStatus->isVisible());
    EXPECT_EQ(t.pnlStatus->text(), QStringLiteral("Bloqueada"));
    EXPECT_EQ(t.pnlStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
    ASSERT_EQ(t.ctrlgrdOperacao->count(), 2);
    // The operation's title is read from the item's data under UserRole + 2. Row 0 is the block of
    // 45001 and row 1 the production of 45000.25.
    EXPECT_EQ(t.ctrlgrdOperacao->item(0)->data(Qt::UserRole + 2).toString(), QStringLiteral("Produção Bloqueada"));
    EXPECT_EQ(t.ctrlgrdOperacao->item(1)->data(Qt::UserRole + 2).toString(), QStringLiteral("Produção"));
    EXPECT_TRUE(t.B_DetalhesEtiqueta->isEnabled());
    // The recorder keeps the name requested, so the check does not depend on a file being at that
    // path.
    EXPECT_TRUE(sons.contains(QStringLiteral("C:\\Work\\Ok.wav")));
    // The status follows the selected panel; its colour stays the newest row's.
    t.ctrlgrdOperacao->setCurrentRow(1);
    EXPECT_EQ(t.pnlStatus->text(), QStringLiteral("Produzida"));
    EXPECT_EQ(t.pnlStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
    screenshot(&t, "consulta_etiqueta.png");

    // The address link opens the movements; "Detalhes" finds no traceability.
    script.expect(QStringLiteral("F_ConsultaEtiquetaEnderecamento"), [](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Movimentação de Endereçamento"));
        EXPECT_EQ(child<fl::ui::DataGrid>(w, QStringLiteral("cxGridEnderecamento"))->model()->rowCount(), 1);
        static_cast<QDialog *>(w)->reject();
    });
    // The address is a QLabel, which has no click() of its own, so a real mouse event is sent.
    QTest::mouseClick(t.lblEndereco, Qt::LeftButton);
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), textos_consulta::semDetalhes);
        click(w, QStringLiteral("OK"));
    });
    t.B_DetalhesEtiqueta->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();

    // A reversed box: red "Estornada"; its address has no movements.
    digita(&t, t.edtCodBar, QStringLiteral("000000002001"));
    EXPECT_EQ(t.pnlStatus->text(), QStringLiteral("Estornada"));
    EXPECT_EQ(t.pnlStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
    esperaMensagem(script, textos_consulta::semEnderecamento, false);
    // The reversal row names address 501, so there is a link to click, but with no movement
    // recorded the answer is a message instead of the movements window.
    QTest::mouseClick(t.lblEndereco, Qt::LeftButton);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();

    // An unknown box, and a barcode no layout knows: the field is emptied.
    esperaMensagem(script, textos_consulta::caixaNaoLocalizada, false);
    digita(&t, t.edtCodBar, QStringLiteral("000000999001"));
    EXPECT_TRUE(t.edtCodBar->text().isEmpty());
    // The details button goes off again, so it cannot act on the box found by the previous
    // look-up.
    EXPECT_FALSE(t.B_DetalhesEtiqueta->isEnabled());
    esperaMensagem(script, textos_consulta::caixaNaoLocalizada, false);
    digita(&t, t.edtCodBar, QStringLiteral("12345"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(TelasTest, ThePalletScreenOpensTheWarehouseScreens)
{
    // The pallet screen reaches these windows through registered sub-screens, so registration
    // comes before it is built.
    registerWarehouseScreens();
    estacao(QStringLiteral("T"));
    ModalScript script;
    TF_Pallet p;
    mostra(p);
    EXPECT_TRUE(p.B_Enderecar->isEnabled());
    EXPECT_TRUE(p.B_Consultar->isEnabled());
    script.expect(QStringLiteral("F_EnderecamentoPallet"), [](QWidget *w) {
        // Opened from the pallet screen the flag is true; the addressing screen built directly in
        // the first test has it false. The cast relies on the script having matched the window by
        // name.
        EXPECT_TRUE(static_cast<TF_EnderecamentoPallet *>(w)->montando_pallet);
        static_cast<QDialog *>(w)->reject();
    });
    // The keys go to the grid, not to the buttons, which shows that the shortcuts work while the
    // grid has the focus.
    QTest::keyClick(p.cxGrid1, Qt::Key_F6);
    script.expect(QStringLiteral("F_ConsultaEtiqueta"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    QTest::keyClick(p.cxGrid1, Qt::Key_F7);
    script.expect(QStringLiteral("F_EnderecamentoCaixaTransferencia"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    QTest::keyClick(p.cxGrid1, Qt::Key_F12);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The registrations outlive the screen and this fixture, so they are removed here to keep them
    // from leaking into tests that run later in the same process.
    for (auto s : {fl::pallet::SubScreen::Enderecar, fl::pallet::SubScreen::Consultar, fl::pallet::SubScreen::Transferir})
        fl::pallet::unregisterSubScreen(s);
}
