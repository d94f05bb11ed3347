// Box label issue at the station: the confirmation's refusals and texts, box numbers, the job
// record's weights and dates, the product and order lookups, and a weighed box through a real
// label job to a recorded box and the label bytes at a TCP printer.

#include "BalancaVirtual.h"
#include "devices/U_RotinaBalanca.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/JobPlant.h"
#include "labels_jobs/Sinks.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "station/DadosCaixa.h"
#include "station/EmissaoCaixa.h"
#include "station/rules/CapturaPeso.h"
#include "station/rules/EmissaoEtiqueta.h"
#include "station/rules/LeituraEtiquetas.h"

#include <QDate>

using namespace fl::station;
using Foco = ResultadoConfirmacao::Foco;

namespace {

// A confirmation that passes every check.
EntradaConfirmacao boa()
{
    // The baseline has the server's day equal to the print date and a limit of 2 days, so the
    // accepted window is 08/03/2026 to 12/03/2026. Fields not set here keep their defaults. Tests
    // change one thing at a time on a copy, so a new check that this baseline fails would upset
    // every test built on it.
    EntradaConfirmacao e;
    e.vIdTabelaPcp = 100;
    e.diasLimiteProducao = 2;
    e.hojeServidor = QDate(2026, 3, 10);
    e.dataImpressao = QDate(2026, 3, 10);
    e.pesoLiquidoTexto = QStringLiteral("12.500");
    e.taraTexto = QStringLiteral("0.800");
    return e;
}

// Product 1001 of the label-job plant, its printer port padded as the login may leave it.
DadosEmissao dadosCaixa(const QString &porta)
{
    // The blanks around the port are deliberate: montaEtiqueta has to hand over the bare name, so
    // " LPT1 " arrives in the label record as "LPT1".
    return fl::testing::dadosCaixaEstacao(QStringLiteral(" ") + porta + QStringLiteral(" "));
}

// Adds the production date limit to the label-job plant, so tests can read the window from the
// company parameters as the station does instead of setting it by hand.
class EmissaoPlanta : public JobPlantTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the UPDATE below changes a row of the plant's own
        // tables. In the reverse order it would have nothing to change.
        JobPlantTest::SetUp();
        // AWeighedBoxIsRecordedAndItsLabelReachesThePrinter reads this value back through
        // diasLimiteProducao(1).
        exec(QStringLiteral("UPDATE \"TARVO_PCP.PARAMETROS\" SET DIAS_LIMITE_PRODUCAO = 2 WHERE CODIGO_EMPRESA = 1"));
    }
};

} // namespace

// Each row spoils the passing baseline in one respect and expects exactly one message, so the
// table also shows that a single fault does not set off the other checks.
TEST(Confirmacao, EachRefusalWithItsTextAndNothingRecorded)
{
    struct Caso {
        const char *nome;
        // Applied to a fresh copy of the baseline, so no row inherits the change of the row before
        // it.
        std::function<void(EntradaConfirmacao &)> muda;
        QString texto;
        // Compared for plain refusals alone. The rows marked as warnings carry a 0 here that is
        // not checked.
        int tamanho;
        bool advertencia;
        Foco foco;
    };
    // The limits come from the server's day, 10/03 minus 2 and plus 2 days. The text must match to
    // the character, including the blank before the line break.
    const QString faixaData = QStringLiteral("Data de Impressão não permitida! \nSão válidas apenas datas entre 08/03/2026 e "
                                             "12/03/2026 conforme limite de 2 dias configurado nos parametros de produção, aba "
                                             "Pesagem Desossa!");
    // The two date rows sit one day outside either end of the window, 13/03 and 07/03, to catch an
    // off-by-one in the comparison. A limit of 0 days counts as a missing parameter and gets its
    // own text, not a window of a single day.
    const std::vector<Caso> casos = {
        {"internas", [](auto &e) { e.exigeEtiquetaInterna = true; }, QStringLiteral("É necessário informar as etiquetas Internas <F3> "), 18, false, Foco::Produto},
        {"lotes", [](auto &e) { e.loteAbateExigido = true; }, QStringLiteral("É necessário confirmar os Lotes <F3> "), 18, false, Foco::Produto},
        {"item", [](auto &e) { e.itemConcluido = true; }, QStringLiteral("Item já concluído!"), 18, false, Foco::Produto},
        {"ordem", [](auto &e) { e.vIdTabelaPcp = 0; },
         QStringLiteral("Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo controle de Produção"), 18, false, Foco::Nenhum},
        {"dias 0", [](auto &e) { e.diasLimiteProducao = 0; },
         QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de produção, aba Pesagem Desossa"), 0, true, Foco::DataImpressao},
        {"um dia além", [](auto &e) { e.dataImpressao = QDate(2026, 3, 13); }, faixaData, 0, true, Foco::DataImpressao},
        {"um dia antes", [](auto &e) { e.dataImpressao = QDate(2026, 3, 7); }, faixaData, 0, true, Foco::DataImpressao},
        {"negativo", [](auto &e) { e.pesoLiquidoTexto = QStringLiteral("-0.100"); },
         QStringLiteral("Peso Líquido inválido!\nVerifique o peso para não ser negativo"), 18, false, Foco::Nenhum},
        {"pré-etiqueta", [](auto &e) { e.utilizaPrePesagem = true; }, QStringLiteral("É Necessário ler a Pré-Etiqueta!"), 18, false, Foco::Nenhum},
        {"faixa", [](auto &e) {
             // The variation is in kilograms around the product's net weight: 10 - 0.2 = 9.800 and
             // 10 + 0.3 = 10.300. The 10.400 typed here lies 0.1 above the upper limit, and the
             // focus goes to the standard weight field.
             e.pesoPadraoVariavel = true;
             e.pesoLiquidoProduto = 10;
             e.variacaoMinima = 0.2;
             e.variacaoMaxima = 0.3;
             e.pesoLiquidoTexto = QStringLiteral("10.400");
         },
         QStringLiteral("Peso Líquido Inválido\nDeve estar entre 9.800 Kg e 10.300 Kg !"), 20, false, Foco::PesoPadrao},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EntradaConfirmacao e = boa();
        c.muda(e);
        const ResultadoConfirmacao r = validaConfirmacao(e);
        EXPECT_FALSE(r.grava);
        EXPECT_FALSE(r.validou);
        // Fatal on purpose, since the checks below index the first message and an empty list would
        // make that access invalid.
        ASSERT_EQ(r.mensagens.size(), 1);
        EXPECT_EQ(r.mensagens[0].texto, c.texto);
        EXPECT_EQ(r.mensagens[0].advertencia, c.advertencia);
        // Size and sound are compared for the plain refusals; for a warning the text, the flag and
        // the focus are what count.
        if (!c.advertencia) {
            EXPECT_EQ(r.mensagens[0].tamanho, c.tamanho);
            EXPECT_TRUE(r.mensagens[0].som);
        }
        EXPECT_EQ(r.foco, c.foco);
    }
}

// The date check does not end the validation. A print date ten days ahead and a negative weight
// give two messages in the order of the checks, the date warning first, and nothing is recorded.
TEST(Confirmacao, ADateOutsideTheWindowStillShowsTheLaterRefusals)
{
    EntradaConfirmacao e = boa();
    e.dataImpressao = QDate(2026, 3, 20);
    e.pesoLiquidoTexto = QStringLiteral("-1");
    const ResultadoConfirmacao r = validaConfirmacao(e);
    ASSERT_EQ(r.mensagens.size(), 2);
    EXPECT_TRUE(r.mensagens[0].advertencia);
    EXPECT_TRUE(r.mensagens[1].texto.startsWith(QStringLiteral("Peso Líquido inválido!")));
    EXPECT_FALSE(r.grava);
}

// With a variable standard weight the scale's reading merely decides whether the box is accepted.
// The weight to record is the product's net weight, and the reading is kept beside it in
// vPesoPadraoReal.
TEST(Confirmacao, VariableStandardWeightIsLabelledWithTheStandardNet)
{
    EntradaConfirmacao e = boa();
    e.pesoPadraoVariavel = true;
    e.pesoLiquidoProduto = 10;
    e.variacaoMinima = 0.2;
    e.variacaoMaxima = 0.3;
    // Both limits belong to the range: 9.800 and 10.300 are accepted along with a value in
    // between. The comparison must therefore not let the binary remainder of 10 - 0.2 push the
    // edge value out.
    for (const char *dentro : {"10.250", "9.800", "10.300"}) {
        SCOPED_TRACE(dentro);
        e.pesoLiquidoTexto = QString::fromLatin1(dentro);
        const ResultadoConfirmacao r = validaConfirmacao(e);
        EXPECT_TRUE(r.grava);
        EXPECT_TRUE(r.mensagens.isEmpty());
        EXPECT_DOUBLE_EQ(r.Peso_Gravar, 10.0);
        EXPECT_DOUBLE_EQ(r.vPesoPadraoReal, QString::fromLatin1(dentro).toDouble());
    }
    // One gram below the lower limit is enough for a refusal.
    e.pesoLiquidoTexto = QStringLiteral("9.799");
    EXPECT_FALSE(validaConfirmacao(e).grava);
}

// The format gives the number of digits, so "0000000" turns 1234 into 0001234. An empty format
// falls back to nine digits, 000001234. When the company is printed, the factory code follows in
// three digits, 7 becoming 007.
TEST(NumeroCaixa, FormatsOfTheCompanyParameters)
{
    struct Caso {
        QString formato;
        bool empresa;
        // A variant, so that a missing factory code can be told apart from the code 0. Without it
        // the last row gets an empty number, not a number that lacks its suffix.
        QVariant fabrica;
        QString numero;
    } casos[] = {
        {QStringLiteral("0000000"), false, 7, QStringLiteral("0001234")},
        {QStringLiteral("0000000"), true, 7, QStringLiteral("0001234007")},
        {QString(), false, 7, QStringLiteral("000001234")},
        {QString(), true, 7, QStringLiteral("000001234007")},
        {QString(), true, QVariant(), QString()}, // the factory code is needed and missing
    };
    for (const Caso &c : casos)
        EXPECT_EQ(formataNumeroCaixa(1234, c.formato, c.empresa, c.fabrica), c.numero) << c.formato.toStdString() << c.empresa;
}

// Returning raw material per piece makes one label for each piece, and every weight of the box is
// divided by the 4 pieces: net 10 / 4 = 2.5, tare 1.0 / 4 = 0.25, packaging 0.4 / 4 = 0.1, outer
// packaging 0.2 / 4 = 0.05.
TEST(RegistroEtiqueta, RawMaterialPerPieceSplitsTheBoxIntoItsPieces)
{
    DadosEmissao d = dadosCaixa(QStringLiteral("LPT1"));
    d.Peso_Gravar = 10;
    d.p_quantidade = 4;
    d.qtdEtq = 4;
    d.p_tara = 1.0;
    d.tara_embalagem = 0.4;
    d.peso_embalagem_externa = 0.2;
    // The split needs this flag together with the lot's flag on the next line. The end of the test
    // clears the lot's flag and gets a whole box again.
    d.retornoMpPorPeca = true;
    d.loteRetornoMateriaPrima = true;
    const TEtiqueta e = montaEtiqueta(d);
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 2.5);
    EXPECT_DOUBLE_EQ(e.pesoBruto, 2.5);
    EXPECT_DOUBLE_EQ(e.tara, 0.25);
    EXPECT_DOUBLE_EQ(e.taraEmbalagem, 0.1);
    EXPECT_DOUBLE_EQ(e.taraCaixa, 0.05);
    // Each label stands for one piece, while the number of labels takes over the 4.
    EXPECT_EQ(e.qtdPC, 1);
    EXPECT_EQ(e.qtdEtiquetas, 4);
    EXPECT_TRUE(e.etiquetaRetornoMateriaPrima);
    // The return fields keep the totals of the whole box, 10 kg and 4 labels, although the label's
    // own weights are per piece.
    EXPECT_DOUBLE_EQ(e.pesoRetornoMateriaPrima, 10);
    EXPECT_DOUBLE_EQ(e.qtdeEtiquetaRetorno, 4);

    d.loteRetornoMateriaPrima = false; // a lot that returns nothing: one box of 4 pieces
    const TEtiqueta inteira = montaEtiqueta(d);
    EXPECT_DOUBLE_EQ(inteira.pesoLiquido, 10);
    EXPECT_EQ(inteira.qtdPC, 4);
    EXPECT_FALSE(inteira.etiquetaRetornoMateriaPrima);
}

TEST(RegistroEtiqueta, TareDatesMovementAndPreLabel)
{
    DadosEmissao d = dadosCaixa(QStringLiteral("LPT1"));
    // The values have more than three decimals so that the order of rounding shows. Rounding each
    // part first gives 1.374; adding the raw values would give 1.3727, which the tolerance below
    // rejects.
    d.p_tara = 1.2345;
    d.p_pesoCarretilha = 0.1114;
    d.p_pesoGancheira = 0.0004;
    d.peso_embalagem_agregado = 0.05;
    d.taraAgregada = 0.3;
    // 1.235 - 0.111 = 1.124; - 0.000 = 1.124; - 0.050 = 1.074; + 0.300
    EXPECT_NEAR(taraEtiqueta(d), 1.374, 1e-9);

    const QDateTime p = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    d.p_data = p;
    // Both sources are filled to show the precedence: the item's 10 days win over the product's
    // 30. The product's days apply once the item's are 0.
    d.itemDiasValidade = 10;
    d.produtoDiasValidade = 30;
    EXPECT_EQ(dataValidadeCaixa(d), p.addDays(10));
    d.itemDiasValidade = 0;
    EXPECT_EQ(dataValidadeCaixa(d), p.addDays(30));
    // A fixed date on the item replaces the calculation from the product's 30 days. Just the day
    // is compared, as this date has no time of its own.
    d.itemDataValidade = QDateTime(QDate(2026, 5, 1), QTime());
    EXPECT_EQ(dataValidadeCaixa(d).date(), QDate(2026, 5, 1));
    // The item's fixed date from above is still set, yet under this origin it is passed over and
    // the expiry is the box date plus 5 days.
    d.v_origem = QStringLiteral("T"); // the hanging line: the item's days only
    d.itemDiasValidade = 5;
    EXPECT_EQ(dataValidadeCaixa(d), p.addDays(5));

    // The origin is put back, because the remaining checks reuse the same record and build on what
    // earlier steps left in it.
    d.v_origem = QStringLiteral("D");
    d.operacaoLote = QStringLiteral("RP");
    TEtiqueta e = montaEtiqueta(d);
    EXPECT_EQ(e.especieMovimento, QStringLiteral("REP"));
    // The lot operation is cleared before the reclassification is switched on, so that RCL can be
    // put down to the reclassification alone. The movement type then comes from
    // movimentoReclassificacao, 9.
    d.operacaoLote.clear();
    d.reclassifica = true;
    d.movimentoReclassificacao = 9;
    e = montaEtiqueta(d);
    EXPECT_EQ(e.especieMovimento, QStringLiteral("RCL"));
    EXPECT_DOUBLE_EQ(e.tipoMovimento, 9);
    EXPECT_EQ(e.reclassificacao, 1);

    // A pre-label on the box marks the record for automatic production and passes on its id and
    // piece count.
    d.vPreEtiquetasID = 77;
    d.vPreEtiquetasQtdePecas = 6;
    d.vPreEtiquetasEtiqueta = QStringLiteral("000001001000000007700006");
    // Freezing is counted from the box date p, set near the top of the test, not from the current
    // day: p plus 3 days.
    d.diasCongelamento = 3;
    e = montaEtiqueta(d);
    EXPECT_TRUE(e.geraProducaoAutomatica);
    EXPECT_DOUBLE_EQ(e.PreEtiquetaID, 77);
    EXPECT_DOUBLE_EQ(e.PreEtiquetaQtdePecas, 6);
    EXPECT_EQ(e.dataCongelamento.toDateTime(), p.addDays(3));
    EXPECT_EQ(e.portaImpressora, QStringLiteral("LPT1"));
    EXPECT_TRUE(e.OrdemProducaoGenerica); // generica = 0
}

// Layout 11 is active and layout 12 inactive. The tests below move the product, the order's item
// and the material between them to show which source wins and how an inactive layout is treated.
TEST_F(EmissaoPlanta, PrintFlagAndLayoutsOfTheProductAndOrder)
{
    addLayoutZPL(11);
    addLayoutZPL(12, 0, false);
    exec(QStringLiteral(R"(
UPDATE "TARVO_VEN.PRODUTO" SET IMPRIMIR_ETIQUETA_PRODUCAO = 0 WHERE CODIGO_PRODUTO = '1002';
UPDATE "TARVO_MAT.MATERIAL" SET ID_LAYOUT_EXP = 12 WHERE CODIGO_MATERIAL = 1;
)"));
    EXPECT_TRUE(ImprimirEtiqueta(QStringLiteral("1001")));
    EXPECT_FALSE(ImprimirEtiqueta(QStringLiteral("1001"), true, 0)); // the line process prints none
    EXPECT_FALSE(ImprimirEtiqueta(QStringLiteral("1002")));
    // A product code that is not in the table answers no, the same as one whose flag is 0.
    EXPECT_FALSE(ImprimirEtiqueta(QStringLiteral("9999")));

    // No secondary layout is set on the item yet, which reads as 0. An inactive one gives the same
    // 0 further down, so a caller cannot tell the two apart from the result.
    EXPECT_EQ(buscaLayoutImpressaoSecundario(100, 1), 0);
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET ID_LAYOUT_EXP_SECUNDARIO = 12 WHERE ID_ITEM_TABELA_PCP = 1000"));
    EXPECT_EQ(buscaLayoutImpressaoSecundario(100, 1), 0); // inactive
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET ID_LAYOUT_EXP_SECUNDARIO = 11 WHERE ID_ITEM_TABELA_PCP = 1000"));
    EXPECT_EQ(buscaLayoutImpressaoSecundario(100, 1), 11);

    QString aviso;
    EXPECT_EQ(LayoutImpressao(false, 33, 100, 1, &aviso), 33); // the one chosen for a reprint
    // For a new label the 33 passed in is ignored. The item has no layout of its own yet, so the
    // material's 12 is taken; being inactive, it is still returned and the notice is filled. A
    // caller has to look at the notice, not just at the number.
    EXPECT_EQ(LayoutImpressao(true, 33, 100, 1, &aviso), 12);  // the material's, inactive
    EXPECT_EQ(aviso, QStringLiteral("Layout (12) encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!"));
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET ID_LAYOUT_EXP = 10 WHERE ID_ITEM_TABELA_PCP = 1000"));
    // The item's layout goes before the material's, which is still 12. The call also empties the
    // notice left by the previous one, so the same string can be reused.
    EXPECT_EQ(LayoutImpressao(true, 33, 100, 1, &aviso), 10);
    EXPECT_TRUE(aviso.isEmpty());
}

// The planned weight is 25. One box of 12.5 leaves the item open, and the second brings the sum to
// exactly 25, which already counts as reached.
TEST_F(EmissaoPlanta, TheItemClosesWhenItsPlannedWeightIsReachedExactly)
{
    exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET QUANTIDADE_PRODUZIR = 25, TIPO_UNIDADE_MEDIDA = 'P' WHERE ID_ITEM_TABELA_PCP = 1000;
INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, PRODUCAO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP)
  VALUES (1, '1', 1, 12.5, 1, 100, 1000);
)"));
    EXPECT_FALSE(VerificaQuantidadeProduzida(100, 1000, 1));
    // The check also writes the item's status, so the row is read both times: it stays A while
    // weight is owing and turns to C with the box that completes it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.ITEM_TABELA_PCP\" WHERE ID_ITEM_TABELA_PCP = 1000")).toString(), QStringLiteral("A"));
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, PRODUCAO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP)
  VALUES (2, '2', 1, 12.5, 1, 100, 1000))"));
    EXPECT_TRUE(VerificaQuantidadeProduzida(100, 1000, 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.ITEM_TABELA_PCP\" WHERE ID_ITEM_TABELA_PCP = 1000")).toString(), QStringLiteral("C"));
}

// The sequence is set one below the expected number, as drawing adds one: 1233 becomes 1234. With
// no format stored the number takes nine digits, and factory code 007 follows because the company
// is printed.
TEST_F(EmissaoPlanta, BoxNumberDrawnFromTheSequenceWithTheFactoryCode)
{
    exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" SET FORMATO_NUMERO_CAIXA = NULL, IMPRIME_EMPRESA = 1;
UPDATE FL_SEQUENCES SET LAST_VALUE = 1233 WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA';
)"));
    const NumeroCaixa n = novoNumeroCaixa(1, 1);
    EXPECT_EQ(n.numero, QStringLiteral("000001234007"));
    EXPECT_TRUE(n.imprimeEmpresa);
}

TEST_F(EmissaoPlanta, AWeighedBoxIsRecordedAndItsLabelReachesThePrinter)
{
    using namespace fl::scale;
    // Listens in place of the printer; its port goes into the box data, so the job sends to it
    // over a real connection.
    TcpSink sink;
    // The scale: a stable 13.300 kg reading of the virtual scale, through the generic parser.
    TBalanca balanca;
    configura(balanca, Modo::EstavelDinamico, Transporte::Serial);
    TCapturaPeso captura;
    captura.pesagemAtiva = true;
    captura.Nova_Pesagem = true;
    captura.pesagemAutomatica = true;
    captura.detalhesProdutoAbertos = true;
    captura.limite_peso = 3;
    // The tare is taken off the reading, 13.300 - 0.800 = 12.500, the net weight expected after
    // the loop.
    captura.p_tara = 0.8;
    Leitura leitura;
    leitura.peso = 13.3;
    TCapturaPeso::Resultado lido;
    // Feeds successive frames until the capture asks for confirmation, as one reading is not taken
    // as proof of a stable weight. The limit of 8 makes a capture that never settles fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 8 && !lido.confirmar; ++i, ++leitura.passo)
        lido = captura.LeituraGenerica(balanca, QString::fromLatin1(quadro(Modo::EstavelDinamico, leitura)));
    ASSERT_TRUE(lido.confirmar);
    EXPECT_EQ(lido.liquido, QStringLiteral("12.500"));

    // The confirmation, on the server's date and the company's window.
    EntradaConfirmacao c = boa();
    c.diasLimiteProducao = diasLimiteProducao(1);
    // The real date is used for both days, so the test does not depend on when it runs. Should
    // midnight fall between the two calls, the one-day difference still fits the 2-day window.
    c.hojeServidor = QDate::currentDate();
    c.dataImpressao = QDate::currentDate();
    c.pesoLiquidoTexto = lido.liquido;
    c.taraTexto = QStringLiteral("0.800");
    const ResultadoConfirmacao r = validaConfirmacao(c);
    ASSERT_TRUE(r.grava) << (r.mensagens.isEmpty() ? "" : r.mensagens[0].texto.toStdString());

    // Must come before the label is issued, as the number is drawn there: 41 + 1 = 42, followed by
    // factory code 007, gives 000042007.
    exec(QStringLiteral("UPDATE FL_SEQUENCES SET LAST_VALUE = 41 WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'"));
    DadosEmissao d = dadosCaixa(sink.port());
    // Weight and tare come from the confirmation's result, not from the capture, so the whole
    // chain from scale to record is tested.
    d.Peso_Gravar = r.Peso_Gravar;
    d.p_tara = r.p_tara;
    d.imprimirEtiqueta = ImprimirEtiqueta(d.codigoProduto);
    // The box number is known as soon as the call returns, but recording and printing belong to
    // the job. The database and the sink are therefore looked at after the waits below.
    const fl::station::Emissao emissao = ImprimeEtiqueta(d, {});
    EXPECT_EQ(emissao.numeroCaixa, QStringLiteral("000042007"));
    ASSERT_TRUE(emissao.job.wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    ASSERT_EQ(sink.labels().size(), 1);
    // The three fields are the box number, the product code and the net weight. The weight prints
    // as 12.5, without the trailing zeros of the captured text 12.500.
    EXPECT_EQ(sink.labels()[0], QByteArray("^XA^FO50,50^FD000042007^FS^FO50,100^FD1001^FS^FO50,150^FD12.5^FS^XZ\r\n"));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA = '000042007' AND PESO = 12.5 AND QUANTIDADE = 3 "
                                                                          "AND ID_ITEM_TABELA_PCP = 1000 AND PRODUCAO = 1 AND NOME_TERMINAL = 'ESTACAO1'")),
              1);
    // The query has no filter, so it relies on this box being the one row in the table.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT TARA_TOTAL FROM \"TARVO_PCP.LOTE_ENTRADA\"")).toDouble(), 0.8, 1e-9);
}

TEST_F(EmissaoPlanta, AnInternalLabelIsBoundToOneBoxOnly)
{
    TcpSink sink;
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.ETIQUETA_INTERNA" (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_ITEM_TABELA_PCP)
  VALUES (1, '0000001000000010010001', 1000), (2, '0000001000000010010002', 1000))"));
    // The ids and bar codes repeat the rows inserted above, which is how the issue finds the
    // labels to bind.
    const QList<EtiquetaConferida> lidas = {{QStringLiteral("0000001000000010010001"), QStringLiteral("00001001"), 1},
                                            {QStringLiteral("0000001000000010010002"), QStringLiteral("00001001"), 2}};
    // Two stations read the same labels before either box was printed.
    fl::db::Query qa, qb;
    abreEtiquetasInternas(qa, lidas);
    // Station b holds the second label alone. It is also in a's list, so the two boxes compete for
    // label 2.
    abreEtiquetasInternas(qb, lidas.mid(1));
    fl::station::ControlesEmissao ca, cb;
    ca.Q_EtiquetaInterna = &qa;
    cb.Q_EtiquetaInterna = &qb;
    // The first job is awaited before the second starts, which fixes the winner. Started together,
    // either box could take the label.
    const fl::station::Emissao a = ImprimeEtiqueta(dadosCaixa(sink.port()), ca);
    ASSERT_TRUE(a.job.wait(30000));
    const fl::station::Emissao b = ImprimeEtiqueta(dadosCaixa(sink.port()), cb);
    ASSERT_TRUE(b.job.wait(30000));

    const qint64 caixaA = scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE NUMERO_CAIXA = '%1'").arg(a.numeroCaixa)).toLongLong();
    ASSERT_GT(caixaA, 0);
    // Both labels now point to the first box, so the second issue did not take label 2 over.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.ETIQUETA_INTERNA"), QStringLiteral("ID_LOTE_ENTRADA = %1").arg(caixaA)), 2);
    // The second box was refused and undone; the label stays with the first.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA = '%1'").arg(b.numeroCaixa)), 0);
    // The refused box sent nothing to the printer; the single label received is the first box's.
    EXPECT_EQ(sink.count(), 1);
    ASSERT_FALSE(textos().isEmpty());
    EXPECT_TRUE(textos().join(QLatin1Char('|')).contains(QStringLiteral("Etiqueta interna (2) já utilizada em outra caixa!")))
        << textos().join(QLatin1Char('|')).toStdString();
    // The screen's query was reopened on the user-interface thread and shows the box.
    EXPECT_EQ(qa.recordCount(), 2);
    EXPECT_EQ(qa.field(QStringLiteral("ID_LOTE_ENTRADA")).asInteger(), caixaA);
}

TEST_F(EmissaoPlanta, ABoxOnTheStationsPalletCarriesItAndRefreshesThePanel)
{
    TcpSink sink;
    int reaberturas = 0;
    QObject tela;
    fl::station::ControlesEmissao c;
    // The query calls back on every opening, which makes a refresh of the panel countable. The
    // callback holds the counter by reference, so the counter is declared before the objects that
    // may call it and outlives them.
    c.Q_BuscaPallet = new ConsultaAposAbrir([&] { ++reaberturas; }, &tela);

    // Without the pallet panel the box has no pallet and the panel is left alone.
    const fl::station::Emissao sem = ImprimeEtiqueta(dadosCaixa(sink.port()), c);
    ASSERT_TRUE(sem.job.wait(30000));
    // The query is passed in the controls here too, so its presence alone does not cause a
    // refresh; the box has to be on a pallet.
    EXPECT_EQ(reaberturas, 0);

    DadosEmissao d = dadosCaixa(sink.port());
    d.imprimePallet = true;
    d.nIdPallet = 77;
    const fl::station::Emissao com = ImprimeEtiqueta(d, c);
    ASSERT_TRUE(com.job.wait(30000));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    // Still one in total after both boxes: the pallet box reopened the query once, however many
    // steps its job had.
    EXPECT_EQ(reaberturas, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_PALLET FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE NUMERO_CAIXA = '%1'").arg(com.numeroCaixa)).toInt(), 77);
    // A box without a pallet stores NULL, not 0, so it cannot be mistaken for a box on a pallet
    // numbered 0.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ID_PALLET FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE NUMERO_CAIXA = '%1'").arg(sem.numeroCaixa)).isNull());
}
