// Reversal of box labels at the station: rights, the last label of this workstation, the checks
// and their texts, and the database work as one transaction.

#include "station/CopiaPlant.h"

#include "platform/db/DbError.h"
#include "station/rules/EstornoEtiqueta.h"
#include "station/rules/SegundaVia.h"

using namespace fl::station;

namespace {

// Each case runs on the SQLite plant and on a plant database on the PostgreSQL cluster.
class EstornoTest : public CopiaPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // The plant asks this for its database, so each TEST_P below runs once for every value in the
    // instantiation.
    PlantBackend backend() const override { return GetParam(); }
    // A box with everything that points at it: a shelf slot, an internal label, an automatic
    // production record and a manufacturing process.
    qint64 caixaComVinculos(const QString &numero)
    {
        // The linked rows use fixed ids, and `vinculos()` reads single values, so this suits one
        // such box per test.
        const qint64 id = caixa(numero, QStringLiteral("EST01"));
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PRATELEIRA" (ID_PRATELEIRA, NUMERO_PRATELEIRA) VALUES (1, 1);
INSERT INTO "TARVO_PCP.ITEM_PRATELEIRA" (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM, ID_LOTE_ENTRADA) VALUES (1, 1, 1, %1);
INSERT INTO "TARVO_PCP.ETIQUETA_INTERNA" (ID_ETIQUETA_INTERNA, CODIGO_BARRA, ID_LOTE_ENTRADA) VALUES (1, '0000000000000000000001', %1);
INSERT INTO "TARVO_PCP.PRODUCAO_AUTOMATICA" (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) VALUES (1, 77, %1);
INSERT INTO "TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS" (ID_SAIDA_PRODUCAO_PROCESSOS, ID_LOTE_ENTRADA, PESO) VALUES (1, %1, 3);
)")
                 .arg(id));
        return id;
    }
    // Sums up the box's links in one text: the box id held by the shelf slot, the internal label
    // and the automatic production record, then the counts of processes, boxes and reversals. A
    // linked box with id 7 gives "7|7|7|1|1|0", and after its reversal "null|null|null|0|0|1".
    QString vinculos()
    {
        // The ids are cast to text because PostgreSQL does not accept a number and the word 'null'
        // in the same COALESCE.
        return scalar(QStringLiteral(
                          R"(SELECT COALESCE(CAST((SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.ITEM_PRATELEIRA") AS TEXT), 'null') || '|' ||
                                    COALESCE(CAST((SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.ETIQUETA_INTERNA") AS TEXT), 'null') || '|' ||
                                    COALESCE(CAST((SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.PRODUCAO_AUTOMATICA") AS TEXT), 'null') || '|' ||
                                    (SELECT COUNT(*) FROM "TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS") || '|' ||
                                    (SELECT COUNT(*) FROM "TARVO_PCP.LOTE_ENTRADA") || '|' ||
                                    (SELECT COUNT(*) FROM "TARVO_PCP.LOTE_ENTRADA_ESTORNO"))"))
            .toString();
    }
};

} // namespace

// Runs the whole suite on both databases, with `plantBackendName` supplying the suffix that tells
// the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, EstornoTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

TEST_P(EstornoTest, RightsComeFromTheEmployeeAndTheReversalPermission)
{
    // Each row gives a user and the expected answers. Without a configured reader or manual rule
    // (SEMFORMA, REIMPRIME, DESCONHECIDO) both ways of entry are allowed. SEMFORMA also shows that
    // the reversal right does not depend on that configuration.
    struct Caso {
        const char *usuario;
        bool configurado, escolhida, ultima, leitor, manual, segundaVia, reimpressao;
    } casos[] = {
        {"supervisor", true, true, true, true, true, true, true},
        {"OPERADOR", true, false, true, false, true, false, false},
        {"LEITOR", true, true, true, true, false, false, false},
        {"SEMFORMA", false, true, true, true, true, false, false},
        {"REIMPRIME", false, false, false, true, true, false, true},
        {"DESCONHECIDO", false, false, false, true, true, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.usuario);
        // The first user is typed in lower case here and in capitals in the next test, and has the
        // right to second copies in both.
        const DireitoEstorno d = direitoEstorno(1, QString::fromLatin1(c.usuario));
        EXPECT_EQ(d.configurado(), c.configurado);
        EXPECT_EQ(d.estornaEscolhida(), c.escolhida);
        EXPECT_EQ(d.estornaUltima(), c.ultima);
        EXPECT_EQ(d.permiteLeitor(), c.leitor);
        EXPECT_EQ(d.permiteManual(), c.manual);
        // Second copies and reprints are separate rights: REIMPRIME has only the reprint, and
        // LEITOR has neither in spite of its full reversal right.
        EXPECT_EQ(PermiteSegundaVia(QString::fromLatin1(c.usuario)), c.segundaVia);
        EXPECT_EQ(PermiteReimpressao(QString::fromLatin1(c.usuario)), c.reimpressao);
    }
}

TEST_P(EstornoTest, CopiesNeedASuccessfulLoginAndTheRight)
{
    // Not connected: nothing happens and nothing is said, whoever was typed.
    EXPECT_FALSE(autorizaCopia(TipoCopia::SegundaVia, false, QStringLiteral("SUPERVISOR")).prossegue);
    // An empty refusal text sets a failed login apart from a missing right, which always comes
    // with a text in the cases below.
    EXPECT_TRUE(autorizaCopia(TipoCopia::SegundaVia, false, QStringLiteral("SUPERVISOR")).recusa.isEmpty());
    EXPECT_FALSE(autorizaCopia(TipoCopia::Reimpressao, false, QStringLiteral("SUPERVISOR")).prossegue);

    EXPECT_TRUE(autorizaCopia(TipoCopia::SegundaVia, true, QStringLiteral("SUPERVISOR")).prossegue);
    // REIMPRIME may reprint but not make second copies, so the same user is refused here and
    // accepted below. That shows the kind of copy decides which right is looked up.
    const AutorizacaoCopia semDireito = autorizaCopia(TipoCopia::SegundaVia, true, QStringLiteral("REIMPRIME"));
    EXPECT_FALSE(semDireito.prossegue);
    EXPECT_EQ(semDireito.recusa, QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as "
                                                "permissões no cadastro de funcionário!"));
    EXPECT_TRUE(autorizaCopia(TipoCopia::Reimpressao, true, QStringLiteral("REIMPRIME")).prossegue);
    const AutorizacaoCopia semReimpressao = autorizaCopia(TipoCopia::Reimpressao, true, QStringLiteral("OPERADOR"));
    EXPECT_FALSE(semReimpressao.prossegue);
    EXPECT_EQ(semReimpressao.recusa, QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                                                    "cadastro de Funcionários, aba \"Produção\"!"));
}

TEST_P(EstornoTest, TheLastLabelIsTheNewestOfThisWorkstationOnly)
{
    // The ages are 60, 30 and 5 seconds. The last one would win if the workstation were not part
    // of the search.
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 60);
    const qint64 minha = caixa(QStringLiteral("000002007"), QStringLiteral("EST01"), 30);
    const qint64 outra = caixa(QStringLiteral("000003007"), QStringLiteral("EST02"), 5); // newer, other station

    const auto ultima = ultimaCaixaEstacao(1, 100, QStringLiteral("P"), QStringLiteral("EST01"));
    // The optional is empty when no box matches, so it is checked before it is used.
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->idLoteEntrada, minha);
    EXPECT_EQ(ultima->numeroCaixa, QStringLiteral("000002007"));
    // Any order (0) and another order.
    EXPECT_EQ(ultimaCaixaEstacao(1, 0, QStringLiteral("P"), QStringLiteral("EST01"))->idLoteEntrada, minha);
    // An order without boxes, like a workstation without boxes, gives an empty result and not some
    // other box.
    EXPECT_FALSE(ultimaCaixaEstacao(1, 101, QStringLiteral("P"), QStringLiteral("EST01")));
    EXPECT_FALSE(ultimaCaixaEstacao(1, 100, QStringLiteral("P"), QStringLiteral("EST03")));

    PedidoEstorno p;
    p.idLoteEntrada = ultima->idLoteEntrada;
    p.idMotivoEstorno = 1;
    // Called without a second argument, so only the box's own reversal runs in the transaction.
    executaEstorno(p);
    // One row with the box, reason 1 and the reversal flag set to 1.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_LOTE_ENTRADA || '|' || ID_MOTIVO_ESTORNO || '|' || ESTORNO FROM "TARVO_PCP.LOTE_ENTRADA_ESTORNO")")).toString(),
              QStringLiteral("%1|1|1").arg(minha));
    // The newer box of the other workstation must still be there.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("ID_LOTE_ENTRADA = %1").arg(outra)), 1);
    // Now the station's last label is its previous box.
    EXPECT_EQ(ultimaCaixaEstacao(1, 100, QStringLiteral("P"), QStringLiteral("EST01"))->numeroCaixa, QStringLiteral("000001007"));
}

TEST_P(EstornoTest, AReversalFreesEverythingThatPointedAtTheBoxWithTheBoundReason)
{
    const qint64 id = caixaComVinculos(QStringLiteral("000001007"));
    PedidoEstorno p;
    p.idLoteEntrada = id;
    // Reason 2 has an apostrophe in its description, which would break a statement that pasted the
    // text into the SQL.
    p.idMotivoEstorno = 2;
    // Asks for the automatic production record to be let go as well; its message is built from the
    // description set on the next line.
    p.liberaProducaoAutomatica = true;
    p.descricaoMotivo = descricaoMotivoEstorno(QStringLiteral("2"));
    EXPECT_EQ(p.descricaoMotivo, QStringLiteral("ERRO D'OPERADOR"));
    executaEstorno(p);
    // The three links are empty, the process and the box are gone, and one reversal is recorded.
    EXPECT_EQ(vinculos(), QStringLiteral("null|null|null|0|0|1"));
    // The quote of the reason travels as a value, never as SQL text.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT MENSAGEM_ERRO FROM "TARVO_PCP.PRODUCAO_AUTOMATICA")")).toString(),
              QStringLiteral("REGISTRO ESTORNADO - < ERRO D'OPERADOR > "));
}

TEST_P(EstornoTest, AFailureInTheMiddleLeavesEverythingAsItWas)
{
    const qint64 id = caixaComVinculos(QStringLiteral("000001007"));
    // The state before the attempts, compared again after each failure.
    const QString antes = vinculos();
    // Makes sure every link was really in place. Otherwise the later comparisons could succeed
    // with nothing to undo.
    EXPECT_EQ(antes, QStringLiteral("%1|%1|%1|1|1|0").arg(id));

    // The host procedure refuses an unknown reason after the shelf, processes, automatic
    // production and internal label were already let go.
    PedidoEstorno p;
    p.idLoteEntrada = id;
    p.idMotivoEstorno = 99;
    p.liberaProducaoAutomatica = true;
    p.descricaoMotivo = QStringLiteral("X");
    EXPECT_THROW(executaEstorno(p), fl::db::DbError);
    // An identical text means that the links already released came back, and that no reversal row
    // was left behind.
    EXPECT_EQ(vinculos(), antes);
    // The links alone would not show a leftover message, so the text column is checked separately.
    EXPECT_TRUE(scalar(QStringLiteral(R"(SELECT MENSAGEM_ERRO FROM "TARVO_PCP.PRODUCAO_AUTOMATICA")")).isNull());

    // A failure of the caller's part (the pallet) undoes the box's reversal too.
    p.idMotivoEstorno = 1;
    // The callback runs as part of the same transaction. Its exception undoes the reversal, which
    // would have succeeded with reason 1, and still reaches the caller.
    EXPECT_THROW(executaEstorno(p, [] { throw fl::db::DbError(QStringLiteral("pallet")); }), fl::db::DbError);
    EXPECT_EQ(vinculos(), antes);
    // A transaction left open would swallow the next work done on this connection.
    EXPECT_FALSE(m_db->inTransaction());
}

TEST_P(EstornoTest, TheLastLabelTimeLimit)
{
    const QDateTime feita = agora().addSecs(-200);
    // The label is 200 seconds old. A limit of 120 refuses it, 300 accepts it, and exactly 200
    // still accepts it, because only going past the limit counts. A null limit means that there is
    // none.
    struct Caso {
        QVariant limite;
        bool recusa;
    } casos[] = {{120, true}, {300, false}, {200, false}, {QVariant(), false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.limite.toString().toStdString());
        // The elapsed seconds are passed in, so this rule does not depend on a running clock. The
        // date is used only in the message.
        const Recusa r = recusaTempoEstorno(200, c.limite, feita);
        EXPECT_EQ(static_cast<bool>(r), c.recusa);
    }
    // The SQLite plant has a fixed clock, so its text can be written out: 09:56:40 is 200 seconds
    // before 10:00:00. On PostgreSQL the time comes from the running clock and has to be formatted
    // from `feita`.
    EXPECT_EQ(recusaTempoEstorno(200, 120, feita).texto,
              QStringLiteral("ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma ultrapassou o limite de "
                             "120 segundos parametrizados. Data Produção Etiqueta: %1!")
                  .arg(m_pg ? feita.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QStringLiteral("15/12/2026 09:56:40")));
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 200);
    if (!m_pg) // the server's clock keeps running
        EXPECT_EQ(segundosDesdeEtiqueta(*caixaPorNumero(QStringLiteral("000001007"))), 200);
    else
        EXPECT_GE(segundosDesdeEtiqueta(*caixaPorNumero(QStringLiteral("000001007"))), 200);
}

TEST_P(EstornoTest, TheChecksOfAChosenAndOfTheLastLabel)
{
    const qint64 id = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"));
    // Changes columns of the box and reads it again. The checks work on the copy that was read, so
    // each change in the database needs a new read before it can be seen; an empty argument only
    // reads.
    auto com = [&](const QString &set) {
        if (!set.isEmpty())
            exec(QStringLiteral(R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET %1 WHERE ID_LOTE_ENTRADA = %2)").arg(set).arg(id));
        // Dereferences the result, so the box must exist under this number for the whole test.
        return *caixaPorNumero(QStringLiteral("000001007"));
    };
    CaixaProducao c = com({});
    EXPECT_FALSE(recusaEstornoEscolhida(c, QStringLiteral("P")));
    EXPECT_FALSE(recusaEstornoUltima(c, QStringLiteral("P")));
    // The box has origin P, so a station of origin M is refused and the text names the sector that
    // has to do it.
    EXPECT_EQ(recusaEstornoEscolhida(c, QStringLiteral("M")).texto, QStringLiteral("A Etiqueta 000001007 deverá ser estornada pela Desossa!"));
    EXPECT_EQ(recusaEstornoEscolhida(c, QStringLiteral("M")).fonte, 20);

    c = com(QStringLiteral("BLOQUEADO = 1"));
    EXPECT_EQ(recusaEstornoEscolhida(c, QStringLiteral("P")).texto,
              QStringLiteral("A Etiqueda informada [000001007] encontra-se BLOQUEADA! Não é possível efetuar o estorno!"));
    // Unblocks the box in the same update, so that the dispatch check is the one that answers.
    c = com(QStringLiteral("BLOQUEADO = 0, EXPEDIDO = 1"));
    EXPECT_EQ(recusaEstornoEscolhida(c, QStringLiteral("P")).texto, QStringLiteral("A Etiqueta 000001007 já foi Expedida!"));
    EXPECT_EQ(recusaEstornoUltima(c, QStringLiteral("P")).texto, QStringLiteral("A Etiqueta 000001007 já foi Expedida!"));
    // Clears the dispatch flag, leaving the pre-label as the only thing that can cause the next
    // refusal.
    c = com(QStringLiteral("EXPEDIDO = 0"));

    // A production record that points at the box marks it as made from a pre-label. That blocks
    // only the quick reversal of the last label; the same box can still be reversed when it is
    // chosen.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PRODUCAO_AUTOMATICA" (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) VALUES (1, 5, %1))").arg(id));
    c = com({});
    EXPECT_EQ(recusaEstornoUltima(c, QStringLiteral("P")).texto,
              QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. Utilize o botão \"Estorno\" !"));
    EXPECT_FALSE(recusaEstornoEscolhida(c, QStringLiteral("P")));

    // The production record is still in place, so this refusal comes from the inactive layout
    // alone.
    exec(QStringLiteral(R"(UPDATE "TARVO_VEN.LAYOUT_EXP" SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 10)"));
    c = com({});
    EXPECT_EQ(recusaEstornoEscolhida(c, QStringLiteral("P")).texto,
              QStringLiteral("Layout (10) encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a cópia! [000001007]"));

    // Origin codes and the ending each one gives the refusal text. An unknown code gives an empty
    // ending, not an error.
    struct Origem {
        const char *codigo, *frase;
    } origens[] = {{"M", "pelo Miúdos!"}, {"P", "pela Desossa!"}, {"E", "pelo Embutidos!"}, {"I", "pelo Industrializados!"},
                   {"T", "pelo Tendal!"}, {"X", ""}};
    for (const Origem &o : origens)
        EXPECT_EQ(fraseOrigem(QString::fromLatin1(o.codigo)), QString::fromUtf8(o.frase));
}

TEST_P(EstornoTest, AFinishedPalletOfSeveralBoxesAsksFirst)
{
    // The pallets differ only in their situation, C and I, and each receives two boxes. The
    // different answers below therefore come from the situation and not from the number of boxes.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, SITUACAO, ORIGEM, ID_ITEM_TABELA_PCP) VALUES (50, 'C', 'P', 1000), (51, 'I', 'P', 1000))"));
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 0, 50);
    caixa(QStringLiteral("000002007"), QStringLiteral("EST01"), 0, 50);
    caixa(QStringLiteral("000003007"), QStringLiteral("EST01"), 0, 51);
    caixa(QStringLiteral("000004007"), QStringLiteral("EST01"), 0, 51);
    EXPECT_TRUE(palletDaCaixa(QStringLiteral("000001007"))->pedeConfirmacao());
    EXPECT_FALSE(palletDaCaixa(QStringLiteral("000003007"))->pedeConfirmacao());
    EXPECT_EQ(perguntaPalletFinalizado(50), QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet 50 já finalizado, caso "
                                                           "confirme a operação uma nova Etiqueta de Pallet será impressa!"));
}
