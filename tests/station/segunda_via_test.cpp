// Second copies and reprints: the per-box limit, the job record, and a real copy printed to a
// TCP printer with its history row.

#include "station/CopiaPlant.h"

#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/Sinks.h"
#include "station/rules/SegundaVia.h"

using namespace fl::station;

namespace {

// Each case runs on the SQLite plant and on a plant database on the PostgreSQL cluster.
class SegundaViaTest : public CopiaPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // Ties the fixture to the parameter of the running case, so the same test body meets a fresh
    // choice of backend each time.
    PlantBackend backend() const override { return GetParam(); }
};

} // namespace

// The last argument supplies the backend's name for the test name, so a failure shows which
// backend it came from.
INSTANTIATE_TEST_SUITE_P(Backends, SegundaViaTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

// The limit is reached as soon as the copies equal it: 1 of 2 passes, while 2 of 2 and 3 of 2 do
// not. A limit of 0 is no exemption: 0 of 0 already counts as reached, so not even a first copy is
// allowed.
TEST_P(SegundaViaTest, TheLimitPerBox)
{
    struct Caso {
        int copias, limite;
        bool atingido;
    } casos[] = {{2, 2, true}, {1, 2, false}, {0, 0, true}, {3, 2, true}, {0, 1, false}};
    for (const Caso &c : casos) {
        // Adds the pair of numbers to a failure message, which would otherwise not tell which row
        // of the table failed.
        SCOPED_TRACE(testing::Message() << c.copias << " of " << c.limite);
        EXPECT_EQ(limiteSegundaVia(QStringLiteral("000001007"), c.copias, c.limite).atingido, c.atingido);
    }
    // The number is given with blanks around it and must appear in the message without them.
    EXPECT_EQ(limiteSegundaVia(QStringLiteral(" 000001007 "), 2, 2).mensagem,
              QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"000001007\" foi atingida. Limite: 2"));
    EXPECT_EQ(limiteSegundaVia(QStringLiteral("000001007"), 0, 0).mensagem,
              QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"000001007\" foi atingida. Limite: 0"));
}

// Checks only how the record is filled from the box and the request; no job is started.
TEST_P(SegundaViaTest, TheJobRecordOfACopy)
{
    const qint64 id = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"));
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_LAYOUT_EXP_SECUNDARIO = 11, ID_IDIOMA = 2 WHERE ID_ITEM_TABELA_PCP = 1000)"));
    // The result is dereferenced unchecked, which relies on the box created just above.
    const CaixaProducao c = *caixaPorNumero(QStringLiteral("000001007"));

    DadosCopia d;
    d.portaImpressora = QStringLiteral(" LPT1 ");
    d.idMotivoSegundaVia = 1;
    d.nomeTerminal = QStringLiteral("EST01");
    // The station's layouts 30 and 31 differ from the box's 10 and 11 on purpose, so each expected
    // value shows which side it was taken from. By default the box's side wins.
    d.layoutImpressao = 30;
    d.layoutSecundarioEstacao = 31;
    TEtiqueta e = etiquetaCopia(c, d);
    EXPECT_TRUE(e.seta2ViaImpressa);
    EXPECT_FALSE(e.geraLoteEntrada);
    EXPECT_FALSE(e.validaTesteira);
    EXPECT_FALSE(e.usaSpoolImpressora);
    EXPECT_EQ(e.qtdEtiquetas, 1);
    // The blanks around the port in the request are trimmed.
    EXPECT_EQ(e.portaImpressora, QStringLiteral("LPT1"));
    EXPECT_EQ(e.numeroCaixa, QStringLiteral("000001007"));
    EXPECT_EQ(e.idLayoutImpressao, 10);
    EXPECT_EQ(e.idLayoutImpressaoSecundaria, 11);
    EXPECT_EQ(e.idIdioma.toInt(), 2);
    EXPECT_EQ(e.idLoteEntrada.toLongLong(), id);
    EXPECT_EQ(e.idMotivoSegundaVia.toInt(), 1);
    EXPECT_EQ(e.nomeTerminal, QStringLiteral("EST01"));

    // The station's own layout and language win when asked; a reprint carries no box key.
    d.tipo = TipoCopia::Reimpressao;
    // Without the default layout the record switches from 10 and 11 to 30 and 31, and the language
    // set next replaces the item's 2 with 1.
    d.layoutPadrao = false;
    d.idioma = 1;
    e = etiquetaCopia(c, d);
    EXPECT_EQ(e.idLayoutImpressao, 30);
    EXPECT_EQ(e.idLayoutImpressaoSecundaria, 31);
    EXPECT_EQ(e.idIdioma.toInt(), 1);
    EXPECT_FALSE(e.idLoteEntrada.isValid());
    // The request still holds reason 1 from the first half, so it is the reprint type that leaves
    // the reason out.
    EXPECT_FALSE(e.idMotivoSegundaVia.isValid());
}

// Takes a box with one copy and a limit of 2 through a real job and follows the count from 1 to 2,
// where the limit is reached.
TEST_P(SegundaViaTest, BelowTheLimitACopyIsPrintedAndRecorded)
{
    TcpSink sink;
    const qint64 id = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"));
    // A single arg() call fills both places marked %1, so the flag and the history row refer to
    // the same box.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET SEGUNDA_VIA = 1 WHERE ID_LOTE_ENTRADA = %1;
                           INSERT INTO "TARVO_PCP.SEGUNDA_VIA" (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA) VALUES (%1, 1);
                           UPDATE "TARVO_PCP.PARAMETROS" SET QUANTIDADE_SEGUNDA_VIA = 2)")
             .arg(id));
    // The earlier copy took the key the plant gives (on the server its identity column would
    // otherwise hand the job's row a key already used).
    EXPECT_EQ(quantidadeSegundasVias(id), 1);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_SEGUNDA_VIA FROM "TARVO_PCP.SEGUNDA_VIA")")).toLongLong(), 1);
    EXPECT_FALSE(limiteSegundaVia(QStringLiteral("000001007"), quantidadeSegundasVias(id), parametrosCopia(1).quantidadeSegundaVia).atingido);
    EXPECT_EQ(descricaoMotivoSegundaVia(QStringLiteral("1")), QStringLiteral("ETIQUETA RASGADA"));
    EXPECT_TRUE(descricaoMotivoSegundaVia(QStringLiteral("9")).isEmpty());
    // Text that is not a plain key finds no reason; it must not act as a condition that matches
    // every row.
    EXPECT_TRUE(descricaoMotivoSegundaVia(QStringLiteral("1 OR 1=1")).isEmpty());

    DadosCopia d;
    d.portaImpressora = sink.port();
    d.idMotivoSegundaVia = 1;
    d.nomeTerminal = QStringLiteral("EST01");
    fl::labels::LabelJobHandle h = fl::labels::TGeraEtiquetaTesteira::CriarEtq(etiquetaCopia(*caixaPorNumero(QStringLiteral("000001007")), d));
    // The job has to finish before its label, messages and history row are read.
    ASSERT_TRUE(h.wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_TRUE(sink.labels().first().contains("000001007"));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(quantidadeSegundasVias(id), 2);
    // Key 1 belongs to the earlier copy, so leaving it out picks the row the job wrote, which must
    // carry the terminal name from the request.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ESTACAO FROM "TARVO_PCP.SEGUNDA_VIA" WHERE ID_SEGUNDA_VIA <> 1)")).toString(), QStringLiteral("EST01"));
    // Now the limit is reached.
    EXPECT_TRUE(limiteSegundaVia(QStringLiteral("000001007"), quantidadeSegundasVias(id), 2).atingido);
}
