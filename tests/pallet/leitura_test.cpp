// Reading pallet and box labels without a window: the decisions, their texts and order, and
// what reaches the plant database.
#include "PalletPlant.h"
#include "TelaFalsa.h"

#include "pallet/rules/CodigoBarras.h"
#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/LeituraPallet.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

// Every case runs on the embedded plant and on a plant server.
class LeituraTest : public PalletPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // The base fixture asks this virtual for its database, so each value given to
    // INSTANTIATE_TEST_SUITE_P at the end becomes one complete run of the tests below.
    PlantBackend backend() const override { return GetParam(); }
    void SetUp() override
    {
        // The base fixture comes first, because the objects below work on the plant it provides.
        // DadosPallet keeps the parameters it opens here, so a test that changes a parameter
        // afterwards has to call abreParametros(1) again.
        PalletPlantTest::SetUp();
        dados = std::make_unique<DadosPallet>();
        dados->abreParametros(1);
        // Screen and reader need each other: the reader takes the screen in its constructor, so
        // the screen is built first and gets the reader as a raw pointer through setLeitura. The
        // unique_ptr members remain the owners.
        tela = std::make_unique<TelaFalsa>(*dados, estado);
        leitura = std::make_unique<LeituraPallet>(*dados, estado, *tela);
        tela->setLeitura(leitura.get());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the reader was built on the screen and the data, the screen on
        // the data, and the plant under all of them goes last.
        leitura.reset();
        tela.reset();
        dados.reset();
        PalletPlantTest::TearDown();
    }
    // Reads a label as a reader packet would deliver it.
    void le(const QString &codigo) { leitura->ComDataPacketLeitorPacket(codigo); }
    // Makes a pallet current by reading its label and forgets what that showed.
    void palletAtual(qint64 id)
    {
        // The pallet becomes current through the same entry point a box label uses, not by setting
        // the state directly. Clearing eventos keeps its sound or message out of the exact lists
        // compared later; the suspension counters are not cleared.
        le(QStringLiteral("P%1").arg(id));
        tela->eventos.clear();
    }

    // Shared by screen and reader, and a plain member that SetUp does not renew. Tests that call
    // TearDown and SetUp for each case therefore carry it over, and make a pallet current again by
    // reading a label.
    EstadoPallet estado;
    std::unique_ptr<DadosPallet> dados;
    std::unique_ptr<TelaFalsa> tela;
    std::unique_ptr<LeituraPallet> leitura;
};

// The fake screen records what it shows as prefixed text: "mensagem:" for a message, "pergunta:"
// for a question. Comparing with the prefix therefore also proves which kind of dialog appeared.
QString msg(const QString &t)
{
    return QStringLiteral("mensagem:") + t;
}

} // namespace

TEST_P(LeituraTest, ABoxOfThePalletsProductIsAttachedAndTheTotalsFollow)
{
    pallet(100, QStringLiteral("N"), 1);
    caixa(1, 1, 100);
    caixa(2, 1);
    palletAtual(100);
    // The blanks around the number imitate a padded packet and must make no difference to the
    // search.
    le(QStringLiteral("  %1 ").arg(numeroCaixa(2)));

    EXPECT_EQ(palletDaCaixa(2).toLongLong(), 100);
    // The whole list is compared, so this also proves that no message or question came between the
    // sound and the grid refresh.
    EXPECT_EQ(tela->eventos, (QStringList{QStringLiteral("som"), QStringLiteral("grade")}));
    EXPECT_TRUE(estado.DadosEntrada.isEmpty());
    ASSERT_FALSE(dados->Q_Totais.isEmpty());
    // The count arrives as text padded to four digits. With boxes 1 and 2 on the pallet and a
    // minimum of 3, RESTANTE is 3 - 2 = 1, and the grid has to show the same figures as the totals
    // query.
    EXPECT_EQ(dados->Q_Totais.field(QStringLiteral("QTDE_CAIXAS")).asString(), QStringLiteral("0002"));
    EXPECT_DOUBLE_EQ(dados->Q_Totais.field(QStringLiteral("PESO")).asFloat(), 41.0);
    EXPECT_EQ(dados->Q_Totais.field(QStringLiteral("QUANTIDADE_MINIMA")).asInteger(), 3);
    EXPECT_EQ(dados->Q_Totais.field(QStringLiteral("RESTANTE")).asInteger(), 1);
    EXPECT_EQ(tela->valorGrade(QStringLiteral("QUANTIDADE_CAIXAS")).toLongLong(), 2);
    EXPECT_EQ(tela->valorGrade(QStringLiteral("RESTANTE")).toLongLong(), 1);
    EXPECT_FALSE(m_db->inTransaction());
    // Each suspension during the reads must have been matched by a restart, otherwise the screen
    // would stay suspended after the label.
    EXPECT_EQ(tela->suspensoes, tela->reinicios);
}

TEST_P(LeituraTest, TheFullLabelGivesTheBoxNumberAtItsPositionWithThePlantCode)
{
    pallet(100, QStringLiteral("N"), 1);
    caixa(3, 1);
    palletAtual(100);
    // The prefix has 20 characters and the box number 12, which makes the 32 characters whose
    // layout is looked up below. The number therefore starts at position 21, counted from 1.
    le(QStringLiteral("00001001020500150324") + numeroCaixa(3));
    EXPECT_EQ(palletDaCaixa(3).toLongLong(), 100);

    const PosicaoNumeroCaixa p = LocalizaNumeroCaixa(*dados, 32, 1);
    EXPECT_EQ(p.posicao, 21);
    EXPECT_EQ(p.digitos, 12);
    // Without the plant code the number shrinks from 12 to 9 digits. The new value is expected at
    // once, without another abreParametros(1).
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" SET IMPRIME_EMPRESA = 0)"));
    EXPECT_EQ(LocalizaNumeroCaixa(*dados, 32, 1).digitos, 9);
    // Positions count from 1, so 10 with 3 digits takes characters 10 to 12, "012". The next call
    // would need characters 4 to 6 of a text of five and gives nothing rather than a shortened
    // number; position 0 reads from the start.
    EXPECT_EQ(RecortaNumeroCaixa(QStringLiteral("123456789012"), 10, 3), QStringLiteral("012"));
    EXPECT_EQ(RecortaNumeroCaixa(QStringLiteral("12345"), 4, 3), std::nullopt);
    EXPECT_EQ(RecortaNumeroCaixa(QStringLiteral("12345"), 0, 2), QStringLiteral("12"));
}

// Refusals of a box on a product pallet: nothing is written and the one message says why.
TEST_P(LeituraTest, BoxesThatMayNotGoOnTheCurrentPalletAreRefusedWithTheirMessage)
{
    struct Caso {
        const char *nome;
        // Runs after pallet 100 is inserted and before its label is read, so a change to the
        // pallet row is already in place when the pallet becomes current.
        std::function<void()> prepara; // pallet 100 (product 1) is current
        qint64 caixa;
        QString texto;
    };
    const QList<Caso> casos = {
        {"other product", [this] { caixa(10, 2); }, 10, QStringLiteral("Não é possível inserir este produto neste pallet!\rProduto inválido!")},
        {"similar product of a second parent",
         [this] {
             // Product 4 is accepted on a pallet of product 1 in the next test. Giving the pallet
             // product 2 shows that the similarity does not extend to this other parent.
             exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET SEQUENCIAL_PRODUTO = 2 WHERE ID_PALLET = 100)"));
             caixa(10, 4);
         },
         10, QStringLiteral("Não é possível inserir este produto neste pallet!\rProduto inválido!")},
        {"already on this pallet", [this] { caixa(10, 1, 100); }, 10, QStringLiteral("Esta Etiqueta já pertence ao Pallet 100!")},
        {"shipped", [this] { caixa(10, 1, QVariant(), QStringLiteral("EXPEDIDO = 1")); }, 10,
         QStringLiteral("Esta etiqueta está expedida no sistema !")},
        {"cancelled", [this] { caixa(10, 1, QVariant(), QStringLiteral("CANCELADO = 1")); }, 10,
         QStringLiteral("Esta etiqueta está cancelada no sistema !")},
        {"other contract",
         [this] {
             exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET ID_ORDEM_VENDA = 500 WHERE ID_PALLET = 100)"));
             caixa(10, 1, QVariant(), QStringLiteral("ID_ORDEM_VENDA = 501"));
         },
         10, QStringLiteral("Esta caixa não pertence ao contrato (Ordem Venda) nº 500")},
        {"no contract on a contract pallet",
         [this] {
             // A box without a contract is refused just like one of contract 501: once the pallet
             // has a contract, a missing one does not count as a match.
             exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET ID_ORDEM_VENDA = 500 WHERE ID_PALLET = 100)"));
             caixa(10, 1);
         },
         10, QStringLiteral("Esta caixa não pertence ao contrato (Ordem Venda) nº 500")},
        {"other slaughter destination",
         [this] {
             // The pallet has a destination but no contract, so the contract check cannot refuse
             // first and the destination of contract 500 is what gets compared.
             exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET ID_DESTINO_ABATE = 2 WHERE ID_PALLET = 100)"));
             caixa(10, 1, QVariant(), QStringLiteral("ID_ORDEM_VENDA = 500"));
         },
         10, QStringLiteral("Esta etiqueta pertence a uma Ordem Venda com o Destino Abate Diferente do Pallet!")},
        {"line of another kind",
         [this] {
             // A mixed pallet has no product to compare with, so the kind of line comes from the
             // boxes already on it. Box 11 (product 1) sets it and box 10 (product 3) differs; on
             // an empty mixed pallet product 3 is accepted, as the next test shows.
             exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET TIPO = 'M', SEQUENCIAL_PRODUTO = NULL WHERE ID_PALLET = 100)"));
             caixa(11, 1, 100);
             caixa(10, 3);
         },
         10, QStringLiteral("Atenção! Tipo de Linha do Produto,  diferente das Outras Etiquetas deste Pallet.")},
        {"unknown box", [] {}, 999, QStringLiteral("Etiqueta não localizada!")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // GoogleTest has already called SetUp once and will call TearDown once more at the end, so
        // the loop starts with TearDown to keep the pairs balanced. Each case gets new reader and
        // screen objects and a new pallet 100.
        TearDown();
        SetUp();
        pallet(100, QStringLiteral("N"), 1);
        c.prepara();
        palletAtual(100);
        // Taken before the read, because the unchanged value differs by case: pallet 100 for the
        // box that is already there, none for a free box.
        const QVariant antes = palletDaCaixa(c.caixa);
        le(numeroCaixa(c.caixa));
        EXPECT_EQ(tela->falas(), QStringList{msg(c.texto)});
        EXPECT_EQ(palletDaCaixa(c.caixa), antes);
        EXPECT_FALSE(tela->eventos.contains(QStringLiteral("som")));
    }
}

TEST_P(LeituraTest, ASimilarChildGoesOnItsFirstParentsPalletAndMixedPalletsTakeAnyProduct)
{
    pallet(100, QStringLiteral("N"), 1);
    // Pallet 101 has type M and no product, and it is still empty, so there is no other line that
    // product 3 could conflict with.
    pallet(101, QStringLiteral("M"), QVariant());
    caixa(10, 4);
    caixa(11, 3);
    palletAtual(100);
    le(numeroCaixa(10));
    EXPECT_EQ(palletDaCaixa(10).toLongLong(), 100);
    palletAtual(101);
    le(numeroCaixa(11));
    EXPECT_EQ(palletDaCaixa(11).toLongLong(), 101);
    EXPECT_TRUE(tela->falas().isEmpty()) << tela->falas().join(QLatin1Char('|')).toStdString();
}

TEST_P(LeituraTest, TheDestinationCheckFollowsItsParameter)
{
    pallet(100, QStringLiteral("N"), 1, QStringLiteral("I"), QStringLiteral("ID_DESTINO_ABATE = 2"));
    caixa(10, 1, QVariant(), QStringLiteral("ID_ORDEM_VENDA = 500"));
    caixa(11, 1, QVariant(), QStringLiteral("ID_ORDEM_VENDA = 501"));
    caixa(12, 1);
    parametro(QStringLiteral("UTILIZA_BLOQ_DESTINO_PALLET_OV"), 0);
    // The table was changed after SetUp had opened the parameters, so they are opened again on the
    // same DadosPallet that the reader uses. With the check off, box 10 goes on although contract
    // 500 does not lead to destination 2.
    dados->abreParametros(1);
    palletAtual(100);
    le(numeroCaixa(10));
    EXPECT_EQ(palletDaCaixa(10).toLongLong(), 100);

    parametro(QStringLiteral("UTILIZA_BLOQ_DESTINO_PALLET_OV"), 1);
    dados->abreParametros(1);
    // The pallet itself has no contract, so box 11 of contract 501 passes the contract check and
    // is judged by destination alone. Box 12 has no contract, counts as destination 0, and 0 is
    // not 2. With two boxes on it, the pallet is not full and cannot refuse for that reason.
    le(numeroCaixa(11)); // same destination
    EXPECT_EQ(palletDaCaixa(11).toLongLong(), 100);
    le(numeroCaixa(12)); // no contract: destination 0
    EXPECT_TRUE(palletDaCaixa(12).isNull());
    EXPECT_EQ(tela->falas().last(), msg(textos_leitura::destinoDiferente));
}

TEST_P(LeituraTest, ABoxOnAnotherPalletAsksAndYesMakesThatPalletCurrentWithoutMovingTheBox)
{
    pallet(100, QStringLiteral("N"), 1);
    pallet(200, QStringLiteral("N"), 1);
    caixa(10, 1, 200);
    palletAtual(100);

    // respostas supplies the answers to the questions. After No, pallet 100 stays current; after
    // Yes, the state and the grid change to pallet 200 while the box remains where it was.
    tela->respostas = {false};
    le(numeroCaixa(10));
    EXPECT_EQ(tela->falas(), QStringList{QStringLiteral("pergunta:") + textos_leitura::pertenceOutro(QStringLiteral("200"))});
    EXPECT_EQ(estado.numero_pallet, QStringLiteral("100"));

    tela->eventos.clear();
    tela->respostas = {true};
    le(numeroCaixa(10));
    EXPECT_EQ(estado.numero_pallet, QStringLiteral("200"));
    EXPECT_EQ(tela->valorGrade(QStringLiteral("ID_PALLET")).toLongLong(), 200);
    EXPECT_EQ(palletDaCaixa(10).toLongLong(), 200);
    EXPECT_TRUE(tela->eventos.contains(QStringLiteral("som"))); // pallet 200 read as a label
    // The comparison after the first read uses this same function for the expected text, so it
    // would accept any wording. The literal here fixes the wording itself.
    EXPECT_EQ(textos_leitura::pertenceOutro(QStringLiteral("200")),
              QStringLiteral("Esta Etiqueta pertence ao Pallet \"200\" que não está em montagem neste momento.\rDeseja abrir o pallet para montagem?"));
}

TEST_P(LeituraTest, OneBoxNumberWithAShippedRowAndAFreeRowUsesTheFreeOne)
{
    pallet(100, QStringLiteral("N"), 1);
    caixa(10, 1, QVariant(), QStringLiteral("EXPEDIDO = 1, ID_ITEM_PEDIDO_LOTE = 77"));
    caixa(11, 1);
    // The helper derives a different number from each id, so the duplicate has to be made in the
    // table: row 11 takes the number of row 10. palletDaCaixa goes by row id, which lets the
    // checks below tell the two rows apart.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET NUMERO_CAIXA = '%1' WHERE ID_LOTE_ENTRADA = 11)").arg(numeroCaixa(10)));
    palletAtual(100);
    le(numeroCaixa(10));
    EXPECT_TRUE(tela->falas().isEmpty()) << tela->falas().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(palletDaCaixa(11).toLongLong(), 100);
    EXPECT_TRUE(palletDaCaixa(10).isNull());
}

TEST_P(LeituraTest, AFullPalletIsClosedInsteadOfTakingTheBox)
{
    // Three box rows (one cancelled) make the pallet full for the screen while the database
    // still counts it incomplete, so En&cerrar is enabled.
    pallet(100, QStringLiteral("N"), 1);
    caixa(1, 1, 100);
    caixa(2, 1, 100);
    caixa(10, 1);
    // The label is read while the pallet holds two boxes, and the cancelled third row is added
    // afterwards. A label read on a pallet that is already full closes it at that moment, as the
    // "exactly full" case of PalletLabels shows, and the box would then find a closed pallet.
    palletAtual(100);
    caixa(3, 1, 100, QStringLiteral("CANCELADO = 1"));
    le(numeroCaixa(10));
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("E"));
    EXPECT_EQ(tela->falas(), QStringList{msg(QStringLiteral("Pallet já concluído! "))});
}

TEST_P(LeituraTest, AFullPalletWhoseClosingIsDisabledRefusesTheBoxAloud)
{
    // The third box makes the database mark the pallet complete: En&cerrar is disabled for it.
    pallet(100, QStringLiteral("N"), 1);
    caixa(1, 1, 100);
    caixa(2, 1, 100);
    caixa(3, 1);
    caixa(10, 1);
    palletAtual(100);
    // The third box goes through the reader, not straight into the table, so that the attach
    // changes the pallet to C. The two ASSERT lines stop the test if that precondition is missing.
    le(numeroCaixa(3));
    ASSERT_EQ(situacaoPallet(100).toString(), QStringLiteral("C"));
    ASSERT_FALSE(tela->encerrarHabilitado());
    tela->eventos.clear();
    le(numeroCaixa(10));
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    // The message is the same as when the pallet gets closed, so the status is what distinguishes
    // the two outcomes: it stays C here and becomes E in the test before.
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("C"));
    EXPECT_EQ(tela->falas(), QStringList{msg(QStringLiteral("Pallet já concluído! "))});
}

TEST_P(LeituraTest, PalletLabels)
{
    struct Caso {
        const char *nome;
        QString situacao;
        int caixas;
        QString codigo;
        QStringList falas;
        QString situacaoDepois;
        bool naGrade;
    };
    // In "exactly full" the three boxes are inserted directly and the pallet is still I; reading
    // its label is what closes it. The accepted cases show no message and leave the status alone.
    const QList<Caso> casos = {
        {"open", QStringLiteral("I"), 1, QStringLiteral("P100"), {}, QStringLiteral("I"), true},
        {"lower-case p", QStringLiteral("I"), 1, QStringLiteral(" p100 "), {}, QStringLiteral("I"), true},
        {"exactly full", QStringLiteral("I"), 3, QStringLiteral("P100"), {msg(QStringLiteral("Pallet concluido! "))}, QStringLiteral("E"), true},
        {"closed", QStringLiteral("E"), 3, QStringLiteral("P100"), {msg(QStringLiteral("Pallet encerrado! "))}, QStringLiteral("E"), false},
        {"unknown", QStringLiteral("I"), 0, QStringLiteral("P999"), {msg(QStringLiteral("Pallet inválido !"))}, QStringLiteral("I"), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        pallet(100, QStringLiteral("N"), 1, c.situacao);
        for (int i = 1; i <= c.caixas; ++i)
            caixa(i, 1, 100);
        le(c.codigo);
        EXPECT_EQ(tela->falas(), c.falas);
        EXPECT_EQ(situacaoPallet(100).toString(), c.situacaoDepois);
        // The number after the P is stored even when the pallet is closed or unknown: " p100 " is
        // trimmed and loses its first letter, giving "100". A later box read is therefore tried
        // against that pallet.
        EXPECT_EQ(estado.numero_pallet, c.codigo.trimmed().mid(1));
        // Both sides are truth values: whether the grid stands on pallet 100 must equal naGrade.
        // The sound on the next line is expected exactly when there is no message.
        EXPECT_EQ(tela->valorGrade(QStringLiteral("ID_PALLET")).toLongLong() == 100, c.naGrade);
        EXPECT_EQ(tela->eventos.contains(QStringLiteral("som")), c.falas.isEmpty());
    }
}

TEST_P(LeituraTest, ABarcodeOfALengthWithoutLayoutIsRefused)
{
    le(QStringLiteral("12345"));
    EXPECT_EQ(tela->falas(), QStringList{msg(QStringLiteral("Código de Barras não parametrizado!"))});
    // The refusal comes before the screen is suspended, so there is nothing to restart.
    EXPECT_EQ(tela->suspensoes, 0);
}

TEST_P(LeituraTest, ABoxReadWithoutCurrentPalletFailsTheConversionAndWritesNothing)
{
    caixa(10, 1);
    // With no pallet label read, the pallet number is an empty text that cannot be converted, and
    // the exception leaves the reader. The processing flag must be down again afterwards, since a
    // reader that still counts as busy discards the next packets.
    EXPECT_THROW(le(numeroCaixa(10)), ErroConversao);
    EXPECT_TRUE(palletDaCaixa(10).isNull());
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_FALSE(leitura->processando());
}

// No box is ever attached to a closed or unknown pallet: the attach procedure refuses, the
// transaction is rolled back and the error carries the screen's two lines.
TEST_P(LeituraTest, AnAttachRefusedByTheDatabaseIsRolledBackWithTheThreeLineText)
{
    for (const bool fechado : {true, false}) {
        SCOPED_TRACE(fechado ? "closed pallet" : "unknown pallet");
        TearDown();
        SetUp();
        // For the unknown pallet, row 100 exists and is open, but the label read below is P555, so
        // the attach looks for a pallet that has no row.
        pallet(100, QStringLiteral("N"), 1, fechado ? QStringLiteral("E") : QStringLiteral("I"));
        caixa(10, 1);
        estado.ImprimeLayoutCaixa = true;
        estado.LayoutCaixaMontagem = 20;
        le(fechado ? QStringLiteral("P100") : QStringLiteral("P555"));
        // Taken after the pallet label, so the suspensions of that read are not counted and the
        // difference below belongs to the box alone.
        const int suspensoes = tela->suspensoes;
        tela->eventos.clear();
        try {
            le(numeroCaixa(10));
            ADD_FAILURE() << "the attach should have failed";
        } catch (const ErroInsercaoEtiqueta &e) {
            const QStringList linhas = e.texto().split(QLatin1Char('\r'));
            // ASSERT, because the lines below index the list. The first line is the database's own
            // error and is compared by its beginning only.
            ASSERT_EQ(linhas.size(), 3);
            EXPECT_TRUE(linhas[0].startsWith(QLatin1String("ORA-201"))) << linhas[0].toStdString();
            EXPECT_EQ(linhas[1], QStringLiteral("Problemas na inserção da Etiqueta."));
            EXPECT_EQ(linhas[2], QStringLiteral("Processo Cancelado!"));
        }
        EXPECT_TRUE(palletDaCaixa(10).isNull());
        EXPECT_FALSE(m_db->inTransaction());
        EXPECT_EQ(tela->suspensoes, suspensoes + 2); // before the read and after the failure
        // The box label is still printed after a failed attach.
        EXPECT_EQ(tela->eventos, (QStringList{QStringLiteral("grade"), QStringLiteral("imprime:") + numeroCaixa(10)}));
        EXPECT_FALSE(leitura->processando());
    }
}

TEST_P(LeituraTest, APacketArrivingWhileAMessageIsShownIsNotReadInsideIt)
{
    pallet(100, QStringLiteral("N"), 1);
    caixa(10, 2);
    caixa(11, 1);
    palletAtual(100);
    // Box 10 has product 2 and is refused with a message. While that message is shown, the hook
    // delivers the label of box 11, so the second read starts inside the first.
    tela->aoMostrar = [&] { le(numeroCaixa(11)); };
    le(numeroCaixa(10));
    EXPECT_EQ(leitura->descartados(), 1);
    EXPECT_TRUE(palletDaCaixa(11).isNull());
    tela->aoMostrar = nullptr;
    // The inner packet was counted and dropped, not queued, so box 11 reaches the pallet only when
    // its label is read again.
    le(numeroCaixa(11));
    EXPECT_EQ(palletDaCaixa(11).toLongLong(), 100);
}

TEST_P(LeituraTest, ClosingTakesTheGridsPalletWhenNoneIsCurrent)
{
    pallet(100, QStringLiteral("N"), 1);
    palletAtual(100);
    // Empties the current number while the grid still stands on pallet 100. encerraPallet has to
    // take the number from the grid and put it back into the state. The pallet holds no boxes, so
    // closing on request does not require it to be full.
    estado.numero_pallet.clear();
    leitura->encerraPallet();
    EXPECT_EQ(estado.numero_pallet, QStringLiteral("100"));
    EXPECT_EQ(situacaoPallet(100).toString(), QStringLiteral("E"));
    EXPECT_EQ(tela->falas(), QStringList{msg(QStringLiteral("Pallet já concluído! "))});
}

// GoogleTest accepts an empty prefix; plantBackendName then supplies the suffix that tells the two
// runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(, LeituraTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);
