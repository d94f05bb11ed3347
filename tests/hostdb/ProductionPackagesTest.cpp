// Production packages: reversal and manufacturing processes of a box, the stock account,
// production orders and their state, production lines and scale ports.

#include "PlantFixture.h"

namespace {

// GoogleTest builds a new fixture object for each test, so db and the rows below start over every
// time and no test may count on what another one wrote.
class ProductionPackages : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.seedBasics();
        // Order 100 has a DATA_PROGRAMACAO, one item 'C', one item 'A' and a history row without
        // DATA_FIM. Order 101 has no DATA_PROGRAMACAO, a single item already 'C' and no history.
        // The order tests rest on these differences, so a change here shifts their expected
        // states.
        db.exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (1, 1, 'DESOSSA 1', 'D'), (2, 1, 'MIUDOS', 'M');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, DATA_PROGRAMACAO) VALUES (100, 1, 'OP 100', 1, 45000);
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (101, 1, 'OP GENERICA', 1);
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1000, 100, 1, 'C'), (1001, 100, 2, 'A'), (1010, 101, 1, 'C');
INSERT INTO "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" (ID_TABELA_PCP, SITUACAO, DATA_INICIO) VALUES (100, 'A', 45000);
)"));
    }
    // Meant for COUNT(*) queries: toInt() turns a null or non-numeric value into 0, which would
    // look like an empty table.
    int count(const char *sql) { return db.scalar(QString::fromLatin1(sql)).toInt(); }

    PlantDb db;
};

} // namespace

TEST_F(ProductionPackages, AReversedBoxMovesToTheReversalsWithReasonAndUser)
{
    db.addPallet(1);
    // The two weights differ so that the pallet total tells which box left it: 10.0 + 5.0 less the
    // reversed 10.0 must give 5.0 with one box.
    const qint64 a = db.addBox(QStringLiteral("000000001007"), 1, 10.0, 1);
    db.addBox(QStringLiteral("000000002007"), 1, 5.0, 1);
    // call() hands back the error text, so an empty string means success. Box and reason go in as
    // doubles here and as integers in other tests, and the procedure has to accept both.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_lote_entrada.estorna_lote_entrada", {static_cast<double>(a), 1.0}), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE NUMERO_CAIXA = '000000001007'"), 0);
    // Joining the columns checks five of them at once. In SQL a NULL in any of them makes the
    // whole text NULL, so a missing user or reason fails here too. The reason passed as 1.0 must
    // read back as 1.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NUMERO_CAIXA || '|' || ID_MOTIVO_ESTORNO || '|' || USUARIO_ESTORNO || '|' || ESTORNO || '|' || PESO "
                                       "FROM \"TARVO_PCP.LOTE_ENTRADA_ESTORNO\" WHERE ID_LOTE_ENTRADA = ?"), {a}).toString(),
              QStringLiteral("000000001007|1|TARVO|1|10.0"));
    // The date depends on the moment of the run, so only its presence is checked.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT DATA_ESTORNO FROM \"TARVO_PCP.LOTE_ENTRADA_ESTORNO\"")).isValid());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TOTAL_CAIXAS || '/' || PESO FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = 1")).toString(),
              QStringLiteral("1/5.0"));
    // Not a failed label: nothing recorded as such.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\""), 0);
}

TEST_F(ProductionPackages, ReversalIsRefusedForUnknownReasonsShippedOrBlockedBoxes)
{
    const qint64 ok = db.addBox(QStringLiteral("000000001007"));
    const qint64 shipped = db.addBox(QStringLiteral("000000002007"));
    const qint64 blocked = db.addBox(QStringLiteral("000000003007"));
    // The first arg() fills %1 with the shipped box and the second fills %2 with the blocked one.
    // The box in ok stays untouched, so its refusals below can only come from the reason.
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET ID_ITEM_PEDIDO_LOTE = 5 WHERE ID_LOTE_ENTRADA = %1;"
                           "UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET BLOQUEADO = 1 WHERE ID_LOTE_ENTRADA = %2;")
                .arg(shipped).arg(blocked));
    struct Case {
        QVariantList args;
        const char *code;
    };
    // Reason 9 and a null reason are tried on the good box. The shipped, blocked and unknown boxes
    // get reason 1, which the previous test shows to be accepted, so each case has a single cause
    // for its code.
    const Case cases[] = {
        {{ok, 9}, "ORA-20301"},
        {{ok, QVariant()}, "ORA-20301"},
        {{shipped, 1}, "ORA-20302"},
        {{blocked, 1}, "ORA-20303"},
        {{999, 1}, "ORA-20103"},
    };
    for (const Case &c : cases) {
        const QString err = db.call("tarvo_pcp.pkg_lote_entrada.estorna_lote_entrada", c.args);
        // Only the code at the start is compared, which leaves the wording after it free to
        // change.
        EXPECT_TRUE(err.startsWith(QLatin1String(c.code))) << c.code << " got " << err.toStdString();
    }
    // A refusal must leave no half-done move: all three boxes are still there and none was copied
    // to the reversals.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\""), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA_ESTORNO\""), 0);
}

TEST_F(ProductionPackages, ManufacturingProcessesOfABoxAreDeleted)
{
    const qint64 a = db.addBox(QStringLiteral("000000001007"));
    const qint64 b = db.addBox(QStringLiteral("000000002007"));
    // Box a gets two processes and box b one. Deleting those of a leaves 3 - 2 = 1 row, while
    // deleting by the wrong box would leave 2 and deleting without a filter 0.
    db.exec(QStringLiteral("INSERT INTO \"TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS\" (ID_LOTE_ENTRADA, ID_PROCESSO) VALUES (%1, 1), (%1, 2), (%2, 1)")
                .arg(a).arg(b));
    EXPECT_EQ(db.call("tarvo_pcp.pkg_lote_entrada.apagar_processos_fabricacao", {a}), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS\""), 1);
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_lote_entrada.apagar_processos_fabricacao", {999}).startsWith(QStringLiteral("ORA-20103")));
}

TEST_F(ProductionPackages, StockMovementsAreRecordedAndUnknownMovementTypesFailTheOnlineAccounting)
{
    const qint64 a = db.addBox(QStringLiteral("000000001007"));
    // The arguments are positional, and the variants below overwrite them by index: 8 is the
    // movement type and 10 the side. Adding or removing an element before those positions means
    // changing the indexes as well.
    const QVariantList movement = {a, QVariant(), 1, 1, QStringLiteral("000000001007"), 45000.0, 10.0, a, 1,
                                   QStringLiteral("PRD"), QStringLiteral("S"), 0};
    EXPECT_EQ(db.call("tarvo_pcp.pkg_conta_corrente_lote.incluir", movement), QString());
    // The user is not among the arguments, so TARVO in the result shows that the package fills it
    // in.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NUMERO_CAIXA || '|' || ENTRADA_SAIDA || '|' || TIPO_MOVIMENTO || '|' || USUARIO "
                                       "FROM \"TARVO_PCP.CONTA_CORRENTE_LOTE\"")).toString(),
              QStringLiteral("000000001007|S|1|TARVO"));

    QVariantList wrongSide = movement;
    wrongSide[10] = QStringLiteral("X");
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_conta_corrente_lote.incluir", wrongSide).startsWith(QStringLiteral("ORA-20601")));

    // Copied from the valid movement again, not from wrongSide, so that the movement type is the
    // only thing wrong with it.
    QVariantList unknownType = movement;
    unknownType[8] = 77;
    const QString err = db.call("tarvo_pcp.pkg_conta_corrente_lote.incluir", unknownType);
    // This error is searched for CTB_ONLINE anywhere in the text, unlike the other checks, which
    // compare the code at its start.
    EXPECT_TRUE(err.contains(QStringLiteral("CTB_ONLINE"))) << err.toStdString();
    // Only the first, valid movement remains; neither failed call left a row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.CONTA_CORRENTE_LOTE\""), 1);
    // The accounting package kept the inconsistency for the inconsistency list.
    EXPECT_EQ(db.call("tarvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia", {}), QString());
    // The document looked for is the box number, element 4 of the movement that failed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO\" WHERE DOCUMENTO = '000000001007'"), 1);
}

TEST_F(ProductionPackages, AnOrderFinishesWhenEveryItemIsConcluded)
{
    // Item 1001 is still 'A', so the order stays 'A', yet the call reports no error. A caller
    // cannot take an empty result as proof that the order was finished.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao", {100}), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.TABELA_PCP\" WHERE ID_TABELA_PCP = 100")).toString(),
              QStringLiteral("A"));
    // With this update both items of order 100 are 'C', and the same call now takes the order to
    // 'E'.
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 1001"));
    EXPECT_EQ(db.call("tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao", {100.0}), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.TABELA_PCP\" WHERE ID_TABELA_PCP = 100")).toString(),
              QStringLiteral("E"));
    // The seeded history row had no DATA_FIM; finishing the order must leave no such open row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.HISTORICO_HORAS_TABELA_PCP\" WHERE DATA_FIM IS NULL"), 0);
    // A generic order is never finished by the package.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao", {101}), QString());
    // The only item of order 101 is already 'C', so the items alone would not hold it back. What
    // sets it apart from order 100 in the seed is the missing DATA_PROGRAMACAO and history.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.TABELA_PCP\" WHERE ID_TABELA_PCP = 101")).toString(),
              QStringLiteral("A"));
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao", {999}).startsWith(QStringLiteral("ORA-20401")));
}

TEST_F(ProductionPackages, OrderStateLineVisibilityAndHistory)
{
    const auto text = [&](const char *sql) { return db.scalar(QString::fromUtf8(sql)).toString(); };
    // The package functions are registered under their full dotted name, so it has to stand in
    // double quotes for SQLite to read it as one identifier.
    EXPECT_EQ(text("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp\"(100)"), QStringLiteral("Iniciada"));
    EXPECT_EQ(text("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp\"(101)"), QStringLiteral("Não Iniciada"));
    EXPECT_EQ(text("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_historico\"(100)"), QStringLiteral("A"));
    // Without history this function gives null, whereas situacao_tabela_pcp answers order 101 with
    // a text and gives null only for the order that does not exist.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_historico\"(101)")).isValid());
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp\"(999)")).isValid());
    // The closing date decides the state text by itself: the history row of order 100 is still
    // open, and the text changes from "Iniciada" to "Encerrada" all the same.
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.TABELA_PCP\" SET DATA_ENCERRAMENTO = 45001 WHERE ID_TABELA_PCP = 100"));
    EXPECT_EQ(text("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp\"(100)"), QStringLiteral("Encerrada"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_pcp.pkg_linha_producao.visualizaOpTurno\"(100, 1, 'I')")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_pcp.pkg_linha_producao.visualizaOpTurno\"(100, 2, 'I')")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_pcp.pkg_linha_producao.visualizaOpTurno\"(999, 1, 'I')")).toInt(), 0);
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp", {QStringLiteral("cem")})
                    .startsWith(QStringLiteral("ORA-01722")));
}

TEST_F(ProductionPackages, TheDetectedScalePortIsStoredInTheScaleItem)
{
    db.exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO) VALUES (1, 1, 'ESTACAO1');
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA_ITEM" (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, PORTA) VALUES (5, 1, 'COM1');)"));
    // The port is passed in lower case and must be stored in upper case.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca", {5.0, QStringLiteral("com7")}), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PORTA FROM \"TARVO_PCP.PARAMETRO_BALANCA_ITEM\" WHERE ID_PARAMETRO_BALANCA_ITEM = 5")).toString(),
              QStringLiteral("COM7"));
    struct Case {
        QVariantList args;
        const char *code;
    };
    // Item 6 does not exist, so its valid port does not help. The other three use the existing
    // item 5 and fail on the port: empty, not a COM name, or a number too high.
    const Case cases[] = {
        {{6, QStringLiteral("COM2")}, "ORA-20501"},
        {{5, QString()}, "ORA-20502"},
        {{5, QStringLiteral("/dev/ttyS0")}, "ORA-20502"},
        {{5, QStringLiteral("COM21")}, "ORA-20502"},
    };
    for (const Case &c : cases) {
        const QString err = db.call("tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca", c.args);
        EXPECT_TRUE(err.startsWith(QLatin1String(c.code))) << c.code << " got " << err.toStdString();
    }
    // The table has a single row, so no filter is needed; the port from the successful call must
    // have survived every refusal.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PORTA FROM \"TARVO_PCP.PARAMETRO_BALANCA_ITEM\"")).toString(), QStringLiteral("COM7"));
}

TEST_F(ProductionPackages, PackageVariablesAreKeptPerConnection)
{
    QVariant v;
    // One name both reads and writes the variable: without arguments it returns the value through
    // the third parameter, with one argument it sets it. Before the first write it is null, not 0.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao", {}, &v), QString());
    EXPECT_FALSE(v.isValid());
    db.call("tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao", {1});
    db.call("tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao", {QStringLiteral("02-")});
    // Read only after the other variable was written, which shows that the two do not share a
    // value.
    db.call("tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao", {}, &v);
    EXPECT_EQ(v.toInt(), 1);
    db.call("tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao", {}, &v);
    EXPECT_EQ(v.toString(), QStringLiteral("02-"));
    // This variable takes numbers only, while v_motivo_nao_impressao keeps text such as "02-"
    // unchanged.
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao", {QStringLiteral("sim")})
                    .startsWith(QStringLiteral("ORA-01722")));
}

TEST_F(ProductionPackages, AReversalLeavesNothingOfTheBoxAndThePalletFollowsItsBoxes)
{
    db.addPallet(1); // product 1001: 3 boxes make it complete
    qint64 caixas[3];
    for (int i = 0; i < 3; ++i) {
        caixas[i] = db.addBox(QStringLiteral("00000000%1007").arg(i + 1));
        // The boxes join through the package, not by direct inserts, so that the pallet's state is
        // the package's own work. ASSERT stops the test here, since the later checks mean nothing
        // without the full pallet.
        ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {1, QVariant(), caixas[i]}), QString());
    }
    ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 12, 1}), QString());
    // The pallet must start as 'C', or the 'I' expected at the end would not prove a change.
    ASSERT_EQ(db.scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = 1")).toString(), QStringLiteral("C"));
    const qint64 a = caixas[0];
    // Gives the box rows in two dependent tables, which the reversal has to remove along with it.
    db.exec(QStringLiteral("INSERT INTO \"TARVO_PCP.SEGUNDA_VIA\" (ID_LOTE_ENTRADA, ESTACAO) VALUES (%1, 'SAIDA01');"
                           "INSERT INTO \"TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE\" (ID_LOTE_ENTRADA, ID_LOTE_ABATE, QUANTIDADE_PECA) "
                           "VALUES (%1, 7, 2);").arg(a));

    EXPECT_EQ(db.call("tarvo_pcp.pkg_lote_entrada.estorna_lote_entrada", {a, 1}), QString());
    // A table name cannot be a bound parameter, so it is put into the text while the box id is
    // bound. The name is also printed to tell which table failed.
    for (const char *table : {"TARVO_PCP.SEGUNDA_VIA", "TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ID_LOTE_ENTRADA = ?").arg(QLatin1String(table)), {a}).toInt(), 0)
            << table;
    // Only addresses without DATA_SAIDA count, so a closed address of the reversed box may remain.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE ID_LOTE_ENTRADA = ? AND DATA_SAIDA IS NULL"),
                        {a}).toInt(), 0);
    // The other two boxes must keep their open addresses: 3 - 1 = 2.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE DATA_SAIDA IS NULL")).toInt(), 2);
    // Two boxes are fewer than the three that complete the pallet, so it falls back from 'C' to
    // 'I'.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SITUACAO || '/' || TOTAL_CAIXAS FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = 1")).toString(),
              QStringLiteral("I/2"));
}
