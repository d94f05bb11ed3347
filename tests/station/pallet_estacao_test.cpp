// The production pallet of a workstation: the cycle (fill, close, label "ISENTO", next pallet),
// going back to the previous pallet, sharing between workstations, and a reversal that leaves
// exactly one open pallet.

#include "station/CopiaPlant.h"

#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/Sinks.h"
#include "station/rules/EstornoEtiqueta.h"
#include "station/rules/PalletEstacao.h"

using namespace fl::station;

namespace {

// Each case runs on the SQLite plant and on a plant database on the PostgreSQL cluster.
class PalletEstacaoTest : public CopiaPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // The test parameter picks the database, so one test body checks the SQLite and the PostgreSQL
    // plant against the same expected texts.
    PlantBackend backend() const override { return GetParam(); }
    void SetUp() override
    {
        // The base set-up has to come first, because it provides the plant whose item row is
        // changed below. A fatal assertion in it returns from that function alone, hence the
        // HasFatalFailure check before going on.
        CopiaPlantTest::SetUp();
        if (HasFatalFailure())
            return;
        // Item 1000 gets pallets of three boxes, shared between workstations, with layout 10 for
        // the pallet label. The cases below count on this three: the third box is the one that
        // closes a pallet.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP"
                                  SET IMPRIME_ETIQUETA_PALLET = 1, QUANTIDADE_PRODUZIDA_PALLET = 3, UNIDADE_PRODUZIDA_PALLET = 'C',
                                      PALLET_DISTINTO = 0, ID_LAYOUT_ETIQUETA_PALLET = 10
                                WHERE ID_ITEM_TABELA_PCP = 1000)"));
    }
    // Tests that change the item row build their PalletEstacao after the change, so that it starts
    // from the new settings.
    PalletEstacao estacao(const QString &terminal) { return PalletEstacao(*itemPallet(1000), terminal); }
    // Gives each pallet as its id followed by its status letter, in id order, so one comparison
    // covers the whole table: "1C,2I" means pallet 1 has status C and pallet 2 status I, and no
    // further pallet exists.
    QString situacoes()
    {
        // The order is given inside the aggregate, because PostgreSQL does not promise the row
        // order otherwise and the tests compare the whole text.
        if (m_pg)
            return scalar(QStringLiteral("SELECT STRING_AGG(ID_PALLET || SITUACAO, ',' ORDER BY ID_PALLET) FROM TARVO_PCP.PALLET")).toString();
        // The inner query sorts the rows before GROUP_CONCAT joins them, which gives the same text
        // as the PostgreSQL form.
        return scalar(QStringLiteral(R"(SELECT GROUP_CONCAT(ID_PALLET || SITUACAO, ',') FROM
                                          (SELECT ID_PALLET, SITUACAO FROM "TARVO_PCP.PALLET" ORDER BY ID_PALLET))"))
            .toString();
    }
    // Labels the boxes on the station's open pallet as the box label job would, one by one.
    void rotula(PalletEstacao &p, int n, const std::function<void(const TEtiqueta &)> &imprime, const QString &terminal = QStringLiteral("EST01"))
    {
        // The pallet is read from the panel again for each box. When a box closes the pallet, the
        // next box of the same call therefore goes onto the new one.
        for (int i = 0; i < n; ++i) {
            // The counter is padded to six digits and "007" is added, so the first box of a test
            // is "000001007". A test can rely on that number to find a box later.
            caixa(QStringLiteral("%1").arg(++m_numero, 6, 10, QLatin1Char('0')) + QStringLiteral("007"), terminal, 0, p.painel().nId_Pallet);
            // Runs after the box is stored, since this is the step that refreshes the panel's
            // count and closes a full pallet. Many cases pass an empty function as imprime; the
            // pallet then closes without handing a label to anyone.
            p.aposCaixa(QStringLiteral("LPT1"), imprime);
        }
    }
    // Kept across calls of rotula, so that several calls in one test do not produce the same box
    // number twice.
    int m_numero = 0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, PalletEstacaoTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

TEST_P(PalletEstacaoTest, TheLastBoxClosesThePalletPrintsIsentoAndOpensTheNext)
{
    TcpSink sink;
    PalletEstacao p = estacao(QStringLiteral("EST01"));
    // The first call opens a pallet, as the table has none yet. The result is copied, so it has to
    // be fetched again after boxes are labelled.
    PainelPallet painel = p.habilitarPallet();
    EXPECT_TRUE(painel.visivel);
    EXPECT_EQ(painel.nId_Pallet, 1);
    EXPECT_EQ(painel.pallet, QStringLiteral("1"));
    EXPECT_EQ(painel.unidade, QStringLiteral("Cx"));
    // Three texts joined into one: 3 programmed, 0 produced and 3 remaining give "303".
    EXPECT_EQ(painel.programado + painel.produzido + painel.saldo, QStringLiteral("303"));
    EXPECT_FALSE(painel.mostraReabrir);
    // The columns run together: P, N, EST01, item 1000 and sequence 1 make "PNEST0110001". A wrong
    // terminal or item on the new pallet would show up here.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ORIGEM || TIPO || NOME_TERMINAL || ID_ITEM_TABELA_PCP || SEQUENCIAL_PRODUTO FROM "TARVO_PCP.PALLET")")).toString(),
              QStringLiteral("PNEST0110001"));

    QList<fl::labels::LabelJobHandle> jobs;
    QList<TEtiqueta> impressos;
    // Stands in for the station's printing. It works on a copy so that the port can be pointed at
    // the test's sink, and it stores label and job together, so the same index in both lists
    // belongs to one print.
    auto imprime = [&](const TEtiqueta &e) {
        TEtiqueta copia = e;
        copia.portaImpressora = sink.port();
        impressos << copia;
        jobs << fl::labels::TGeraEtiquetaTesteira::CriarEtq(copia);
    };
    // One box short of the three: the panel moves to 2 produced and 1 remaining, and no label may
    // come out yet.
    rotula(p, 2, imprime);
    EXPECT_EQ(p.painel().produzido + QLatin1Char('/') + p.painel().saldo, QStringLiteral("2/1"));
    EXPECT_TRUE(impressos.isEmpty());
    rotula(p, 1, imprime);

    EXPECT_EQ(situacoes(), QStringLiteral("1C,2I"));
    // An assertion that stops the test, because the lines below read element 0 of both lists.
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0].numeroCaixa, QStringLiteral("ISENTO"));
    // The label names pallet 1, the one just closed, although pallet 2 is already open by the time
    // the test looks.
    EXPECT_EQ(impressos[0].idPallet.toLongLong(), 1);
    EXPECT_EQ(impressos[0].idLayoutImpressao, 10);
    // Printing runs as a job, so the test waits for the job and then for the sink before it reads
    // what arrived.
    ASSERT_TRUE(jobs[0].wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_TRUE(sink.labels().first().contains("ISENTO"));
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 3); // the pallet label records no box

    painel = p.painel();
    EXPECT_EQ(painel.nId_Pallet, 2);
    EXPECT_EQ(painel.produzido + QLatin1Char('/') + painel.saldo, QStringLiteral("0/3"));
    EXPECT_TRUE(painel.mostraReabrir);
    EXPECT_EQ(painel.textoReabrir, QStringLiteral("<F6> Reabrir 1"));
    EXPECT_EQ(p.perguntaReabrir(), QStringLiteral("Deseja reabrir o Pallet: 1 ?"));

    // F6, Yes: the empty pallet ends, the previous one is open again.
    ASSERT_TRUE(p.reabrir());
    EXPECT_EQ(situacoes(), QStringLiteral("1I,2E"));
    EXPECT_EQ(p.painel().nId_Pallet, 1);
    EXPECT_FALSE(p.painel().mostraReabrir);
}

TEST_P(PalletEstacaoTest, ReopeningLosesNothingWhenAnotherStationWasFaster)
{
    PalletEstacao p = estacao(QStringLiteral("EST01"));
    p.habilitarPallet();
    // Three boxes fill pallet 1 and leave p on the empty pallet 2, the state in which reopening is
    // normally possible.
    rotula(p, 3, {});
    ASSERT_EQ(situacoes(), QStringLiteral("1C,2I"));
    // Another workstation shares the item's pallet and labels a box on it first.
    caixa(QStringLiteral("900001007"), QStringLiteral("EST02"), 0, 2);
    // The panel of p was last refreshed before the other station's box, and nobody told p about
    // it. The refusal therefore has to come from the stored boxes, not from the panel, and it must
    // leave both pallets as they were.
    EXPECT_FALSE(p.reabrir());
    EXPECT_EQ(situacoes(), QStringLiteral("1C,2I"));
}

TEST_P(PalletEstacaoTest, AReversalOfTheLastBoxLeavesExactlyOneOpenPallet)
{
    PalletEstacao p = estacao(QStringLiteral("EST01"));
    p.habilitarPallet();
    rotula(p, 3, {});
    ASSERT_EQ(situacoes(), QStringLiteral("1C,2I"));

    // The optional result is asserted before use, as the next lines read the id of the box found.
    const auto ultima = ultimaCaixaEstacao(1, 100, QStringLiteral("P"), QStringLiteral("EST01"));
    ASSERT_TRUE(ultima);
    PedidoEstorno e;
    e.idLoteEntrada = ultima->idLoteEntrada;
    e.idMotivoEstorno = 1;
    // The pallet step is handed to the reversal as a callback. With pallet 2 still empty, it
    // reopens pallet 1 and ends pallet 2.
    executaEstorno(e, [&] { p.reabreAposEstorno(); });
    EXPECT_EQ(situacoes(), QStringLiteral("1I,2E"));
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.PALLET"), QStringLiteral("SITUACAO = 'I'")), 1);
    EXPECT_EQ(p.habilitarPallet().nId_Pallet, 1);
    // Three boxes less the reversed one leave 2, so pallet 1 needs one more box to close again.
    EXPECT_EQ(p.painel().produzido, QStringLiteral("2"));

    // A reversal of a box while the open pallet already has boxes keeps that pallet.
    rotula(p, 1, {});
    // The previous box made pallet 1 full again and opened pallet 3, since the ended pallet 2 is
    // not used again. This box goes onto pallet 3, so that the open pallet is no longer empty.
    rotula(p, 1, {});
    ASSERT_EQ(situacoes(), QStringLiteral("1C,2E,3I"));
    // Box "000001007" was the first of this test and lies on pallet 1, which is closed by now.
    // Reopening that pallet would leave two open ones, so the statuses must not change.
    e.idLoteEntrada = caixaPorNumero(QStringLiteral("000001007"))->idLoteEntrada;
    executaEstorno(e, [&] { p.reabreAposEstorno(); });
    EXPECT_EQ(situacoes(), QStringLiteral("1C,2E,3I"));
}

TEST_P(PalletEstacaoTest, AnInactiveLayoutKeepsThePalletOpen)
{
    PalletEstacao p = estacao(QStringLiteral("EST01"));
    p.habilitarPallet();
    rotula(p, 2, {});
    // Switched off after two boxes, so that the third one meets the inactive layout at the moment
    // the pallet should close.
    exec(QStringLiteral(R"(UPDATE "TARVO_VEN.LAYOUT_EXP" SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 10)"));
    int impressos = 0;
    // The third box fills the pallet, but the error stops both the print and the closing. Closing
    // without a label would leave a finished pallet unlabelled.
    rotula(p, 1, [&](const TEtiqueta &) { ++impressos; });
    EXPECT_EQ(p.painel().erro, QStringLiteral("O Layout (10) encontra-se inativo! Por favor, verifique! "));
    EXPECT_EQ(impressos, 0);
    EXPECT_EQ(situacoes(), QStringLiteral("1I"));
    // Fixed layout: the next check closes it.
    exec(QStringLiteral(R"(UPDATE "TARVO_VEN.LAYOUT_EXP" SET ATIVO = 1 WHERE ID_LAYOUT_EXP = 10)"));
    // No box is added here. The pallet already holds three, and checking that count again is
    // enough to close it and print once.
    p.aposCaixa(QStringLiteral("LPT1"), [&](const TEtiqueta &) { ++impressos; });
    EXPECT_EQ(impressos, 1);
    EXPECT_EQ(situacoes(), QStringLiteral("1C,2I"));
}

TEST_P(PalletEstacaoTest, WorkstationsShareOrBuildTheirOwnPallets)
{
    struct Caso {
        int distinto;
        int pallets;
    } casos[] = {{0, 1}, {1, 2}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.distinto);
        // The pallets of the previous round are deleted so that the count starts from zero, and
        // the setting is changed before the two stations are built.
        exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.PALLET"; UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET PALLET_DISTINTO = %1)").arg(c.distinto));
        PalletEstacao a = estacao(QStringLiteral("EST01"));
        PalletEstacao b = estacao(QStringLiteral("EST02"));
        const qint64 deA = a.habilitarPallet().nId_Pallet;
        const qint64 deB = b.habilitarPallet().nId_Pallet;
        // Both stations must get the same id exactly when one pallet is expected: with
        // PALLET_DISTINTO 0 they share it, with 1 each gets its own.
        EXPECT_EQ(deA == deB, c.pallets == 1);
        // Opening again while one is open opens nothing.
        EXPECT_EQ(b.AbrePallet(QVariant()), deB);
        EXPECT_EQ(a.AbrePallet(QVariant()), deA);
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.PALLET"), QStringLiteral("SITUACAO = 'I'")), c.pallets);
    }
}

TEST_P(PalletEstacaoTest, ClosingEarlyAndByWeight)
{
    PalletEstacao p = estacao(QStringLiteral("EST01"));
    p.habilitarPallet();
    // The refusal is returned as text, and an empty text means that closing is allowed. With no
    // box on the pallet there is something to refuse; one box is enough to lift it.
    EXPECT_EQ(p.recusaEncerrar(), QStringLiteral("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!"));
    rotula(p, 1, {});
    EXPECT_TRUE(p.recusaEncerrar().isEmpty());
    EXPECT_EQ(p.perguntaEncerrar(), QStringLiteral("Deseja encerrar o Pallet: 1 e emitir a etiqueta do mesmo?"));
    int impressos = 0;
    // Adds 1 just for a label that carries ISENTO, so another kind of label would leave the count
    // at 0.
    p.encerrar(QStringLiteral("LPT1"), [&](const TEtiqueta &e) { impressos += e.numeroCaixa == QLatin1String("ISENTO"); });
    EXPECT_EQ(impressos, 1);
    EXPECT_EQ(situacoes(), QStringLiteral("1C,2I"));

    EXPECT_EQ(unidadePallet(QStringLiteral("K")), QStringLiteral("Kg"));
    // Weight shows three decimals and a thousands separator, while a count of boxes shows neither.
    EXPECT_EQ(formataQuantidadePallet(1234.5, QStringLiteral("K")), QStringLiteral("1,234.500"));
    EXPECT_EQ(formataQuantidadePallet(40, QStringLiteral("C")), QStringLiteral("40"));
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET UNIDADE_PRODUZIDA_PALLET = 'P', QUANTIDADE_PRODUZIDA_PALLET = 50)"));
    // Built anew after the item changed to 50 by unit P. It takes over pallet 2, which the early
    // closing left open and empty.
    PalletEstacao peso = estacao(QStringLiteral("EST01"));
    rotula(peso, 0, {});
    const PainelPallet &painel = peso.habilitarPallet();
    EXPECT_EQ(painel.unidade + painel.programado + QLatin1Char('/') + painel.produzido, QStringLiteral("Kg50.000/0.000"));
    caixa(QStringLiteral("800001007"), QStringLiteral("EST01"), 0, painel.nId_Pallet);
    peso.aposCaixa(QStringLiteral("LPT1"), {});
    // The one box weighs 20.5, so 50 less 20.5 leaves 29.500 still to produce.
    EXPECT_EQ(peso.painel().produzido + QLatin1Char('/') + peso.painel().saldo, QStringLiteral("20.500/29.500"));
}

TEST_P(PalletEstacaoTest, AClosedPalletIsAddressedWhenTheItemAsks)
{
    // The item names address 5 alone; chamber 7 is known just through the address row. Both have
    // to end up on the pallet.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, NUMERO_CAMARA) VALUES (7, 101, 'CAMARA 01', 1);
INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO)
  VALUES (5, 5, 'A-01', 7, 1, 'L');
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ENDERECAR_AUTOMATICAMENTE = 1, ID_ENDERECO_ALMOXARIFADO = 5;
)"));
    PalletEstacao p = estacao(QStringLiteral("EST01"));
    p.habilitarPallet();
    rotula(p, 3, {});
    // Status C, address 5 and chamber 7 joined give "C57", which checks the closing and the
    // addressing in one read.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT SITUACAO || ID_ENDERECO_ALMOXARIFADO || ID_CAMARA FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = 1)")).toString(),
              QStringLiteral("C57"));
}

TEST_P(PalletEstacaoTest, EachLabelOfAJobGoesOntoThePalletOpenAtThatMoment)
{
    // Pallets 71 and 72 belong to the same item and station, one closed and one open. Pallet 73
    // has another origin and neither item nor terminal.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, SITUACAO, ORIGEM, ID_ITEM_TABELA_PCP, NOME_TERMINAL)
                           VALUES (71, 'C', 'P', 1000, 'EST01'), (72, 'I', 'P', 1000, 'EST01'), (73, 'E', 'E', NULL, NULL))"));
    struct Caso {
        qint64 nomeado;
        qint64 esperado;
    } casos[] = {{71, 72}, {72, 72}, {73, 73}};
    // A label that names the closed 71 must land on 72, the open pallet of the same item and
    // station. One that names 72 stays there, and 73 is kept as named although it is not open.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nomeado);
        TcpSink sink;
        TEtiqueta e = etiquetaCaixa(sink.port());
        e.idPallet = c.nomeado;
        fl::labels::LabelJobHandle h = fl::labels::TGeraEtiquetaTesteira::CriarEtq(e);
        // The job stores the box, so it must have ended before the table is read.
        ASSERT_TRUE(h.wait(30000));
        // Boxes of the earlier rounds are still in the table. Sorting by descending id puts the
        // one just stored first.
        EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_PALLET FROM "TARVO_PCP.LOTE_ENTRADA" ORDER BY ID_LOTE_ENTRADA DESC)")).toLongLong(),
                  c.esperado);
    }
}
