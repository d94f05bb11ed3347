// Readings that prepare a box: the conference of internal labels (typed, QR and reader packets),
// pre-labels with every refusal and the order switch, and order labels, on a plant database.

#include "common/U_MensagemPadrao.h"
#include "common/routines/NomeTerminal.h"
#include "devices/Rotinas.h"
#include "platform/core/Settings.h"
#include "platform/devices/SerialPort.h"
#include "platform_devices/DeviceTestSupport.h"
#include "labels_jobs/JobPlant.h"
#include "platform/ui/Messages.h"
#include "platform/ui/testing/ModalScript.h"
#include "station/U_ImpressaoEtiquetaConferencia.h"
#include "station/U_LeituraPreEtiqueta.h"
#include "station/rules/LeituraEtiquetas.h"

#include "platform/ui/Guard.h"

#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

using namespace fl::station;
using namespace fl::ui::testing;

namespace {

// Every test here starts from the same rows, added on top of the JobPlantTest database: internal
// labels that are free or already boxed, and pre-labels that are free, used, of another order,
// awaiting a sample or alphanumeric. The dialogs and rules under test find them by barcode, so a
// changed id or code in the rows must be changed in the readings and expected messages too.
class Leituras : public JobPlantTest {
protected:
    void SetUp() override
    {
        JobPlantTest::SetUp();
        // An internal label's code is the order item in 10 digits, the product in 8 and a 4-digit
        // sequence. Labels 1 and 3 have a null box and label 2 has box 0, and both count as free;
        // label 9 belongs to box 50, whose number is 123. Pre-label 78 is used because its
        // automatic production row has a box, while 77 has such a row without a box and stays
        // free.
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, PRODUCAO) VALUES (50, '123', 1, 10, 1);
INSERT INTO "TARVO_PCP.ETIQUETA_INTERNA" (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_ITEM_TABELA_PCP, ID_LOTE_ENTRADA) VALUES
  (1, '0000001000000010010001', 1000, NULL), (2, '0000001000000010010002', 1000, 0), (3, '0000001000000010010003', 1000, NULL),
  (9, '0000001000000010010009', 1000, 50), (10, '0000001000000010020001', 1000, NULL);
INSERT INTO "TARVO_PCP.PRE_ETIQUETA" (ID_PRE_ETIQUETA, ID_ALFA, SEQUENCIAL_PRODUTO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, PECAS, AMOSTRA, DATA_COLETA_AMOSTRA) VALUES
  (77, NULL, 1, 1, 100, 6, NULL, NULL), (78, NULL, 1, 1, 100, 6, NULL, NULL), (79, NULL, 1, 1, 500, 4, NULL, NULL),
  (80, NULL, 1, 1, NULL, 5, 'S', NULL), (81, 'AB12345', 1, 1, NULL, 8, NULL, NULL);
INSERT INTO "TARVO_PCP.PRODUCAO_AUTOMATICA" (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) VALUES (1, 78, 50), (2, 77, NULL);
)"));
    }
};

// A pre-label barcode: product (9), number (10), 3 unused, pieces (2).
QString preEtiqueta(int numero, int pecas = 6, const QString &produto = QStringLiteral("000001001"))
{
    // Zero padding keeps the barcode at 24 characters: preEtiqueta(77) gives 000001001,
    // 0000000077, 000 and 06 joined together. A number longer than its width would not be cut and
    // would shift the pieces.
    return produto + QStringLiteral("%1").arg(numero, 10, 10, QLatin1Char('0')) + QStringLiteral("000")
        + QStringLiteral("%1").arg(pecas, 2, 10, QLatin1Char('0'));
}

ModalScript::Action mensagem(const QString &texto)
{
    // The text is captured by value because the action runs later, when the message opens, after
    // the caller's temporary is gone. The click on btnOk ends the modal message so that the
    // reading can return.
    return [texto](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("lblMsg")), texto);
        click(w, QStringLiteral("btnOk"));
    };
}

} // namespace

TEST_F(Leituras, ConferenceAcceptsTheOrdersFreeLabelsAndRefusesTheRest)
{
    TF_ImpressaoEtiquetaConferencia dlg;
    // The item the labels must belong to; the first ten digits of each accepted code carry it.
    dlg.vIdItemTabelaPCP = 1000;
    int pendentesLimpas = 0;
    // Counts the callback, which stands for every reading handled, whether accepted or refused.
    dlg.limpaEtiquetaPendente = [&] { ++pendentesLimpas; };
    dlg.show();
    EXPECT_FALSE(dlg.edtEtiqueta->isReadOnly()); // no serial reader configured
    EXPECT_EQ(dlg.lblLidas->text(), QStringLiteral("000"));

    // Setting the text and pressing Return imitates a complete typed reading. It bypasses the
    // key-by-key filtering, which the QR text below exercises with keyClicks.
    auto le = [&dlg](const QString &codigo) {
        dlg.edtEtiqueta->setText(codigo);
        QTest::keyClick(dlg.edtEtiqueta, Qt::Key_Return);
    };
    // The script has to be in place before the first reading, because a refusal opens a modal
    // message inside the key event. The answers are listed in the order of the readings; the first
    // reading is accepted and has no entry.
    ModalScript script;
    script.expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta já Lida!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta pertence ao produto (00001002), diferente do produto da produção!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta Interna não encontrada!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( 123)!")));
    le(QStringLiteral("0000001000000010010001"));
    le(QStringLiteral("0000001000000010010001"));
    // This code has 21 digits, one short, and is refused for its length before any part of it is
    // interpreted.
    le(QStringLiteral("000000100000001001000"));
    le(QStringLiteral("0000001000000010020001"));
    // No label with this code exists, yet the message is about the order: the item digits 9999 are
    // compared with 1000 before a missing label is reported. The next code has the right item and
    // product, so it does reach "não encontrada".
    le(QStringLiteral("0000009999000010010001"));
    le(QStringLiteral("0000001000000010010077"));
    le(QStringLiteral("0000001000000010010009"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(dlg.edtEtiqueta->text().isEmpty());
    // Seven readings and seven calls, six of them refused, so the pending label is cleared on
    // refusals as well.
    EXPECT_EQ(pendentesLimpas, 7);

    // A reader packet carrying the code in a QR text, and a typing reader's QR ("=...&").
    dlg.recebePacote(QStringLiteral("https://etq.local/i?c=0000001000000010010002&x=1\r\n"));
    // Everything up to the '=' is dropped and the '&' ends the code, leaving 22 digits in the
    // field. Unlike the packet above, typed keys add nothing to the list until Return.
    QTest::keyClicks(dlg.edtEtiqueta, QStringLiteral("lote=0000001000000010010003&"));
    EXPECT_EQ(dlg.edtEtiqueta->text(), QStringLiteral("0000001000000010010003"));
    QTest::keyClick(dlg.edtEtiqueta, Qt::Key_Return);
    // Labels 1, 2 and 3 are held in reading order, and the refused ones left no entry. The second
    // came from the packet, which needed no Return.
    ASSERT_EQ(dlg.qEtq.size(), 3);
    EXPECT_EQ(dlg.lblLidas->text(), QStringLiteral("003"));
    EXPECT_EQ(dlg.qEtq[1].codigoBarra, QStringLiteral("0000001000000010010002"));
    EXPECT_EQ(dlg.qEtq[2].id.toInt(), 3);
    // The product keeps its eight digits here, unlike LeituraProduto::produtoInterna(), which
    // drops the leading zeros.
    EXPECT_EQ(dlg.qEtq[2].codigoProduto, QStringLiteral("00001001"));

    QTest::keyClick(dlg.edtEtiqueta, Qt::Key_F5);
    EXPECT_TRUE(dlg.vConfirmado);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(Leituras, ConferenceReadsTheWorkstationsSerialReader)
{
    // The workstation's serial reader on COM7, a pty playing the reader; packets end with CR.
    fl::testing::PtyPair leitor;
    // Without the pseudo-terminal pair nothing below can work, so the test stops here.
    ASSERT_TRUE(leitor.ok());
    // The row is found by company and workstation name, so the name is inserted in upper case,
    // exactly as it is passed to CarregaParametroBalanca below. The end string is character 13,
    // the same CR that the lambda adds to each packet.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR,
                             PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR,
                             CONTROLE_FLUXO_LEITOR, STRING_FIM_LEITOR)
                           VALUES (1, 1, '%1', 'S', 'COM7', 9600, 8, 1, 'Nenhum', 'Nenhum', char(13)))")
             .arg(NomeTerminal().toUpper()));
    // Points COM7 at the slave end of the pair; it has to be set before the dialog opens its port.
    fl::core::setSetting(QStringLiteral("ports/COM7"), leitor.slavePath());

    TF_ImpressaoEtiquetaConferencia dlg;
    dlg.vIdItemTabelaPCP = 1000;
    dlg.parametroPeriferico = CarregaParametroBalanca(1, NomeTerminal().toUpper());
    int conferidas = 0;
    dlg.limpaEtiquetaPendente = [&] { ++conferidas; };
    dlg.show();
    // Stops the test early, since with a closed port every packet below would only wait for its
    // timeout.
    ASSERT_TRUE(dlg.ComPortLeitor->isOpen());
    EXPECT_TRUE(dlg.edtEtiqueta->isReadOnly()); // only the reader fills the field

    // The count is taken before sending, so a packet handled at once is still noticed. Waiting for
    // it to grow keeps the packets one at a time and in the script's order. The ASSERT leaves only
    // this lambda: after a timeout the test goes on with the next packet.
    auto le = [&](const QByteArray &pacote) {
        const int antes = conferidas;
        leitor.send(pacote + "\r");
        ASSERT_TRUE(fl::testing::waitUntil([&] { return conferidas > antes; })) << pacote.constData();
    };
    ModalScript script;
    script.expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta já Lida!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!")))
        .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Etiqueta pertence ao produto (00001002), diferente do produto da produção!")));
    le("0000001000000010010001");                              // accepted
    le("0000001000000010010001");                              // repeated
    le("00000010000000100100");                                // wrong length
    le("0000001000000010020001");                              // another product
    le("https://etq.local/i?c=0000001000000010010003&x=1");    // a QR code: the digits after "="
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Five packets, three refusals, two labels kept. The QR packet is reduced to its 22 digits
    // before it is stored.
    ASSERT_EQ(dlg.qEtq.size(), 2);
    EXPECT_EQ(dlg.qEtq[0].codigoBarra, QStringLiteral("0000001000000010010001"));
    EXPECT_EQ(dlg.qEtq[1].codigoBarra, QStringLiteral("0000001000000010010003"));
    EXPECT_EQ(dlg.lblLidas->text(), QStringLiteral("002"));
    EXPECT_TRUE(dlg.edtEtiqueta->text().isEmpty());

    QTest::keyClick(dlg.edtEtiqueta, Qt::Key_F5);
    EXPECT_TRUE(dlg.vConfirmado);
    EXPECT_FALSE(dlg.ComPortLeitor->isOpen()); // handed back for the station's own reader
}

TEST_F(Leituras, CancellingTheConferenceAsksBeforeDroppingTheLabels)
{
    TF_ImpressaoEtiquetaConferencia dlg;
    // The label is put straight into the list, because the question depends on labels already read
    // and not on how they were read.
    dlg.qEtq = {{QStringLiteral("0000001000000010010001"), QStringLiteral("00001001"), 1}};
    bool zerou = false;
    dlg.zeraPecas = [&] { zerou = true; };
    dlg.show();
    const QString pergunta = QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");
    ModalScript script;
    // The same question is answered twice, No and then Yes, so each click on btnCancela below uses
    // one entry.
    script.expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
              EXPECT_EQ(fl::ui::messageText(w), pergunta);
              click(w, QStringLiteral("No"));
          })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("Yes")); });
    click(&dlg, QStringLiteral("btnCancela"));
    // After No nothing has changed: the dialog stays open and the pieces are not reset. Only the
    // Yes that follows calls zeraPecas and rejects the dialog.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(zerou);
    click(&dlg, QStringLiteral("btnCancela"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(zerou);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.vConfirmado);

    // Esc closes without the question and without confirming.
    TF_ImpressaoEtiquetaConferencia outro;
    // The second dialog also holds a label, so the missing question is due to Esc and not to an
    // empty list.
    outro.qEtq = dlg.qEtq;
    outro.show();
    QTest::keyClick(outro.edtEtiqueta, Qt::Key_Escape);
    EXPECT_FALSE(outro.isVisible());
    EXPECT_FALSE(outro.vConfirmado);
}

TEST_F(Leituras, PreLabelRefusalsAndTheOrderSwitch)
{
    // Stands for the station's lookup of the current order of a product; it answers 100 whatever
    // the product, which makes 79, of order 500, the odd one out.
    const auto ordemAtual = [](const QString &) { return 100.0; };
    struct Caso {
        const char *nome;
        QString codigo;
        LinhaPreEtiqueta linha;
        int coleta;
        QString mensagem; // empty: accepted
    };
    // With this setting on, a pre-label of another order is accepted and its order is returned,
    // where the default line refuses it.
    LinhaPreEtiqueta trocaOrdem;
    trocaOrdem.preEtiquetaIdTabelaPcp = 1;
    LinhaPreEtiqueta alfa;
    alfa.preEtiquetaIdAlfanumerico = 1;
    // The number alone is not enough: 77 with product 1002 is reported as nonexistent. The sample
    // row is refused only when the collection argument is 1. In the alphanumeric rows the
    // 10-character number field 00AB123450 holds the id AB12345 after two zeros, and the product
    // digits are zero, so the product has to come from the stored row. Pre-labels without an
    // order, 80 and 81, pass the order check.
    const std::vector<Caso> casos = {
        {"aceita", preEtiqueta(77), {}, 0, QString()},
        {"não existe", preEtiqueta(99), {}, 0, QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)")},
        {"outro produto", preEtiqueta(77, 6, QStringLiteral("000001002")), {}, 0, QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)")},
        {"já usada", preEtiqueta(78), {}, 0, QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)")},
        {"outra OP", preEtiqueta(79), {}, 0, QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP 500")},
        {"troca de OP", preEtiqueta(79), trocaOrdem, 0, QString()},
        {"amostra", preEtiqueta(80), {}, 1,
         QStringLiteral("Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!")},
        {"amostra sem controle", preEtiqueta(80), {}, 0, QString()},
        {"alfanumérica", QStringLiteral("000000000") + QStringLiteral("00AB123450") + QStringLiteral("00008"), alfa, 0, QString()},
        {"alfanumérica desconhecida", QStringLiteral("000000000") + QStringLiteral("00ZZ999990") + QStringLiteral("00008"), alfa, 0,
         QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const ResultadoPreEtiqueta r = lePreEtiqueta(c.codigo, c.linha, c.coleta, ordemAtual);
        // Acceptance and an empty message have to agree, since a caller may test either one.
        EXPECT_EQ(r.aceita, c.mensagem.isEmpty());
        EXPECT_EQ(r.mensagem, c.mensagem);
        if (r.aceita)
            EXPECT_EQ(r.codigoProduto, QStringLiteral("1001"));
    }
    const ResultadoPreEtiqueta troca = lePreEtiqueta(preEtiqueta(79), trocaOrdem, 0, ordemAtual);
    // The result carries the pre-label's own order, 500, and not the 100 given by the lookup; this
    // is what tells the station to switch.
    EXPECT_DOUBLE_EQ(troca.idTabelaPcp, 500);
    EXPECT_DOUBLE_EQ(troca.idPreEtiqueta, 79);
    ordemDaPreEtiqueta(troca.idTabelaPcp);
    // The order is handed on through a table under key 9. GROUP_CONCAT joins all rows of that key,
    // so a leftover or duplicated order would show up as a longer text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(NUMERO) FROM \"TARVO.CLAUSULA_IN\" WHERE CHAVE = 9")).toString(), QStringLiteral("500"));
    // Although it was found by its text id, the pre-label is identified from here on by its
    // numeric id, 81.
    EXPECT_DOUBLE_EQ(lePreEtiqueta(QStringLiteral("000000000") + QStringLiteral("00AB123450") + QStringLiteral("00008"), alfa, 0, ordemAtual).idPreEtiqueta, 81);
}

TEST_F(Leituras, ARefusedPreLabelLeavesTheStationAsItWas)
{
    TF_LeituraPreEtiqueta dlg;
    dlg.carregaLinha(1);
    // The dialog asks the station for the current order through this callback and reports an
    // accepted reading through aoAceitar. The product list therefore shows whether a refused
    // reading has reached the station.
    dlg.ordemDoProduto = [](const QString &) { return 100.0; };
    QStringList produtos;
    dlg.aoAceitar = [&](const ResultadoPreEtiqueta &r) { produtos << r.codigoProduto; };
    dlg.show();
    EXPECT_TRUE(dlg.edtQtdePecas->isReadOnly()); // the line takes the pieces from the barcode
    {
        ModalScript script;
        script.expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP 500")))
            .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)")))
            .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("A leitura da Pré-Etiqueta não foi realizada.")));
        // Order matters: 79 raises the order message and 78 the used-box message, matching the
        // first two entries of the script.
        for (int n : {79, 78}) {
            dlg.edtEtiqueta->setText(preEtiqueta(n));
            fl::ui::guard(&dlg, [&dlg] { dlg.edtEtiquetaExit(); });
        }
        EXPECT_FALSE(dlg.btnConfirmar->isEnabled());
        // Called directly because a click on the disabled button would do nothing. The handler
        // makes its own check and shows the third message instead of confirming.
        dlg.btnConfirmarClick();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    EXPECT_TRUE(produtos.isEmpty());
    EXPECT_TRUE(dlg.isVisible());

    // A good one: the station switches product and the dialog confirms with the barcode's pieces.
    dlg.edtEtiqueta->setText(preEtiqueta(77, 6));
    // One good reading is enough: the handler reports the product and accepts the dialog without
    // btnConfirmar. The pieces 06 from the barcode are shown as 6.
    fl::ui::guard(&dlg, [&dlg] { dlg.edtEtiquetaExit(); });
    EXPECT_EQ(produtos, QStringList{QStringLiteral("1001")});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.vID_PreEtiqueta, 77);
    EXPECT_EQ(dlg.edtQtdePecas->text(), QStringLiteral("6"));
}

TEST_F(Leituras, OrderLabelsFindTheirOrderAndProduct)
{
    // The rows form a chain for the second label form: order 200 has item 2000 for product 1002,
    // that item is the origin of weighing 1, the weighing belongs to production order 10, and that
    // one belongs to order 300. Order 300 makes product 1001, whose technical sheet lists 1002 as
    // an item.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (200, 1, 'OP 200', 1), (300, 1, 'OP 300', 1);
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, ID_PROCESSO) VALUES
  (2000, 200, 2, 'A', NULL), (3000, 300, 1, 'A', 4), (1001, 100, 2, 'C', NULL);
INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO" (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (10, 300);
INSERT INTO "TARVO_PEC.PESAGEM_DESOSSA" (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, SEQUENCIAL_PRODUTO) VALUES (1, 10, 2);
INSERT INTO "TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS" (ID_SAIDA_PRODUCAO_PROCESSOS, ID_ITEM_TABELA_PCP_ORIGEM, ID_PESAGEM_DESOSSA) VALUES (1, 2000, 1);
INSERT INTO "TARVO_PCP.FICHA_TECNICA" (ID_FICHA_TECNICA, SEQUENCIAL_PRODUTO) VALUES (1, 1);
INSERT INTO "TARVO_PCP.FICHA_TECNICA_ITEM" (ID_FICHA_TECNICA_ITEM, ID_FICHA_TECNICA, SEQUENCIAL_PRODUTO, ESPECIE) VALUES (1, 1, 2, 'M');
)"));
    // A plain number is taken as the order itself.
    OrdemEtiqueta o = buscaOrdemEtiqueta(QStringLiteral("100"), 0);
    ASSERT_TRUE(o.encontrada);
    EXPECT_EQ(o.codigoProduto, QStringLiteral("1001")); // the closed item of 1002 is skipped
    EXPECT_DOUBLE_EQ(o.idTabelaPcp, 100);

    // After OP come nine digits of order and then the product, here 200 and 1002. The answer is
    // order 300 with product 1001 and process 4: the order that uses the labelled product, not the
    // one printed on the label.
    o = buscaOrdemEtiqueta(QStringLiteral("OP0000002001002"), 0);
    ASSERT_TRUE(o.encontrada);
    EXPECT_DOUBLE_EQ(o.idTabelaPcp, 300);
    EXPECT_EQ(o.codigoProduto, QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(o.idProcesso, 4);

    // An unknown order gives encontrada false in both forms. The last text names an existing
    // order, 200, but ends before the product digits, so it is not found either.
    EXPECT_FALSE(buscaOrdemEtiqueta(QStringLiteral("999"), 0).encontrada);
    EXPECT_FALSE(buscaOrdemEtiqueta(QStringLiteral("OP0000009991002"), 0).encontrada);
    EXPECT_FALSE(buscaOrdemEtiqueta(QStringLiteral("OP000000200"), 0).encontrada);
    EXPECT_EQ(mensagemOrdemNaoLocalizada(), QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!"));
}
