// tarvo_pcp.pkg_pallet and pkg_enderecamento_caixa: each procedure's effect, and its refusals,
// after which nothing has changed.

#include "PlantFixture.h"

namespace {

// Exercises the pallet and box-address procedures directly on a freshly seeded plant for each
// test, without the library's layer. `db.call` runs a procedure and gives back an empty string on
// success or a text starting with the ORA code on refusal; the helpers then read single columns,
// totals or counts straight from the tables. Tests first build pallets and boxes, then call
// procedures whose effects build on each other, so the order of calls within a test matters.
// Refusals are mostly run as tables of arguments and expected codes, with `state` compared before
// and after.
class PalletPackages : public ::testing::Test {
protected:
    void SetUp() override { db.seedBasics(); }

    // The column name is spliced into the SQL because a placeholder can stand only for a value;
    // the id is bound. A NULL column comes back as an empty string, which is why tests compare
    // with `QString()` to mean "not set".
    QString pallet(qint64 id, const char *column)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = ?").arg(QLatin1String(column)), {id})
            .toString();
    }
    QString box(qint64 id, const char *column)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_LOTE_ENTRADA = ?")
                             .arg(QLatin1String(column)), {id})
            .toString();
    }
    // Joins count and weight so one comparison covers both. The weight is a real number turned to
    // text by SQLite, so it keeps a decimal: one box of 10 kilos reads "1/10.0" and an empty
    // pallet "0/0.0".
    QString totals(qint64 id)
    {
        return db.scalar(QStringLiteral("SELECT TOTAL_CAIXAS || '/' || PESO FROM \"TARVO_PCP.PALLET\" WHERE ID_PALLET = ?"), {id})
            .toString();
    }
    // Reads one integer, whether a COUNT(*) or a single flag such as ALOCADO. A NULL also becomes
    // 0, so a result of 0 does not tell the two apart.
    int count(const char *sql) { return db.scalar(QString::fromLatin1(sql)).toInt(); }
    // A snapshot of everything the procedures write, to show a refusal changed nothing.
    QString state()
    {
        // In SQLite a NULL operand makes the whole || expression NULL, and GROUP_CONCAT leaves
        // NULL values out. The optional columns are therefore replaced by '-', or a box without a
        // pallet would drop out of the text and a change to it would go unseen.
        return db.scalar(QStringLiteral(R"(SELECT
            (SELECT GROUP_CONCAT(ID_PALLET || SITUACAO || COALESCE(ID_ENDERECO_ALMOXARIFADO, '-') || TOTAL_CAIXAS || PESO, ';')
               FROM "TARVO_PCP.PALLET") || '|' ||
            (SELECT GROUP_CONCAT(ID_LOTE_ENTRADA || ':' || COALESCE(ID_PALLET, '-') || COALESCE(ID_CAMARA, '-')
                                 || COALESCE(ID_ENDERECO_ALMOXARIFADO, '-'), ';') FROM "TARVO_PCP.LOTE_ENTRADA") || '|' ||
            (SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA") || '|' ||
            (SELECT GROUP_CONCAT(ALOCADO, '') FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO"))")).toString();
    }

    PlantDb db;
};

} // namespace

TEST_F(PalletPackages, AddingABoxMovesItOntoThePalletWithItsWeightAndCount)
{
    db.addPallet(1);
    db.addPallet(2);
    const qint64 a = db.addBox(QStringLiteral("000000001007"), 1, 10.0);
    // The last argument puts this box on pallet 2 from the start, so adding it to pallet 1 below
    // is a move and not a first attachment.
    const qint64 b = db.addBox(QStringLiteral("000000002007"), 1, 12.5, 2);
    // The arguments are pallet, chamber and box, in that order. They are passed as doubles here
    // and as integers further down; both forms must be accepted.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {1.0, 1.0, static_cast<double>(a)}), QString());
    EXPECT_EQ(box(a, "ID_PALLET"), QStringLiteral("1"));
    EXPECT_EQ(box(a, "ID_CAMARA"), QStringLiteral("1"));
    EXPECT_EQ(totals(1), QStringLiteral("1/10.0"));
    // A box on another pallet is moved; both pallets follow.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {1, QVariant(), b}), QString());
    // Pallet 1 had 10.0 and gains 12.5, giving two boxes and 22.5, while pallet 2 must lose what
    // it held.
    EXPECT_EQ(totals(1), QStringLiteral("2/22.5"));
    EXPECT_EQ(totals(2), QStringLiteral("0/0.0"));
    // Attaching again changes nothing.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {1, QVariant(), b}), QString());
    EXPECT_EQ(pallet(1, "TOTAL_CAIXAS"), QStringLiteral("2"));
}

TEST_F(PalletPackages, AProductPalletIsCompleteAtItsFullQuantityAndIncompleteBelowIt)
{
    db.addPallet(1); // product 1001: 3 boxes make a full pallet
    qint64 boxes[3];
    for (int i = 0; i < 3; ++i) {
        boxes[i] = db.addBox(QStringLiteral("00000000%1007").arg(i + 1));
        EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {1, QVariant(), boxes[i]}), QString());
        // The state follows the count after each call: with one and two boxes it is "I", and the
        // third box turns it to "C".
        EXPECT_EQ(pallet(1, "SITUACAO"), i < 2 ? QStringLiteral("I") : QStringLiteral("C"));
    }
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.retira_caixa_pallet", {boxes[0], QVariant()}), QString());
    // Completeness is not final: going from three boxes back to two returns the pallet to "I".
    EXPECT_EQ(pallet(1, "SITUACAO"), QStringLiteral("I"));
    // A customer's pallet never becomes complete by itself.
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.PALLET\" SET CODIGO_CLIENTE = 10 WHERE ID_PALLET = 1"));
    // This brings the count back to three, the same number that gave "C" in the loop; the customer
    // code is the only difference.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {1, QVariant(), boxes[0]}), QString());
    EXPECT_EQ(pallet(1, "SITUACAO"), QStringLiteral("I"));
}

TEST_F(PalletPackages, AddingIsRefusedForUnknownOrClosedPalletsAndUnavailableBoxes)
{
    db.addPallet(1);
    db.addPallet(2, 1, QStringLiteral("E"));
    const qint64 ok = db.addBox(QStringLiteral("000000001007"));
    const qint64 cancelled = db.addBox(QStringLiteral("000000002007"));
    const qint64 shipped = db.addBox(QStringLiteral("000000003007"));
    const qint64 ordered = db.addBox(QStringLiteral("000000004007"));
    const qint64 reversed = db.addBox(QStringLiteral("000000005007"));
    // Each of the four boxes gets exactly one mark that makes it unavailable, so the code returned
    // for it can be traced to that mark. The chained `arg` calls fill %1 to %4 in order.
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = %1;"
                           "UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET EXPEDIDO = 1 WHERE ID_LOTE_ENTRADA = %2;"
                           "UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET ID_ITEM_PEDIDO_LOTE = 9 WHERE ID_LOTE_ENTRADA = %3;"
                           "UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET ESTORNO = 1 WHERE ID_LOTE_ENTRADA = %4;")
                .arg(cancelled).arg(shipped).arg(ordered).arg(reversed));
    struct Case {
        QVariantList args;
        const char *code;
    };
    // Each case spoils one argument and keeps the other valid: pallet 1 and box `ok` are
    // acceptable on their own. Shipped and ordered boxes share a code, and a missing pallet number
    // counts as an unknown pallet. The text "abc" fails as a number before any rule about boxes
    // applies.
    const Case cases[] = {
        {{99, QVariant(), ok}, "ORA-20101"},        // unknown pallet
        {{QVariant(), QVariant(), ok}, "ORA-20101"}, // no pallet
        {{2, QVariant(), ok}, "ORA-20102"},         // closed pallet
        {{1, QVariant(), 999}, "ORA-20103"},        // unknown box
        {{1, QVariant(), cancelled}, "ORA-20104"},
        {{1, QVariant(), shipped}, "ORA-20105"},
        {{1, QVariant(), ordered}, "ORA-20105"},
        {{1, QVariant(), reversed}, "ORA-20107"},
        {{1, QVariant(), QStringLiteral("abc")}, "ORA-01722"},
    };
    // Taken after the marks are set, so the setup does not count as a change. One comparison after
    // the loop covers all the refusals together.
    const QString before = state();
    for (const Case &c : cases) {
        const QString err = db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", c.args);
        EXPECT_TRUE(err.startsWith(QLatin1String(c.code))) << c.code << " got " << err.toStdString();
    }
    EXPECT_EQ(state(), before);
}

TEST_F(PalletPackages, ClosingEndsThePalletOnce)
{
    db.addPallet(1);
    // No box was added, so this also shows that an empty pallet may be closed.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.fechar_pallet", {1}), QString());
    EXPECT_EQ(pallet(1, "SITUACAO"), QStringLiteral("E"));
    EXPECT_EQ(pallet(1, "USUARIO_ENCERRAMENTO"), QStringLiteral("TARVO"));
    // The time comes from the clock, so the test asks only that it was filled in.
    EXPECT_FALSE(pallet(1, "DATA_ENCERRAMENTO").isEmpty());
    // Closing is not repeatable: the second call is refused with the code for a closed pallet,
    // unlike releasing a pallet, which may be done twice.
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.fechar_pallet", {1}).startsWith(QStringLiteral("ORA-20102")));
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.fechar_pallet", {7}).startsWith(QStringLiteral("ORA-20101")));
}

TEST_F(PalletPackages, WithdrawingTakesTheBoxOffItsPalletAndAddress)
{
    db.addPallet(1);
    const qint64 a = db.addBox(QStringLiteral("000000001007"), 1, 10.0, 1);
    const qint64 loose = db.addBox(QStringLiteral("000000002007"));
    // The pallet is put in an address first so that the box has an address and an open stay to
    // lose when it is withdrawn.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 13, 1}), QString());
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.retira_caixa_pallet", {a, QVariant()}), QString());
    EXPECT_EQ(box(a, "ID_PALLET"), QString());
    EXPECT_EQ(box(a, "ID_ENDERECO_ALMOXARIFADO"), QString());
    // Withdrawal with a null chamber clears pallet and address but leaves the box in its chamber:
    // it is loose, not gone.
    EXPECT_EQ(box(a, "ID_CAMARA"), QStringLiteral("1"));
    EXPECT_EQ(pallet(1, "TOTAL_CAIXAS"), QStringLiteral("0"));
    // A stay is open while DATA_SAIDA is NULL. The withdrawn box was the only one on the pallet,
    // so no open stay may remain in the whole table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE DATA_SAIDA IS NULL"), 0);
    const QString before = state();
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.retira_caixa_pallet", {loose, QVariant()}).startsWith(QStringLiteral("ORA-20106")));
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.retira_caixa_pallet", {999, QVariant()}).startsWith(QStringLiteral("ORA-20103")));
    EXPECT_EQ(state(), before);
}

TEST_F(PalletPackages, DisassemblingFreesEveryBoxAndTheAddress)
{
    db.addPallet(1);
    db.addBox(QStringLiteral("000000001007"), 1, 10.0, 1);
    db.addBox(QStringLiteral("000000002007"), 1, 10.0, 1);
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 11, QVariant()}), QString());
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.desmontar_pallet", {1, 0}), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_PALLET IS NOT NULL"), 0);
    // Two columns joined: "E" for the state and "0" for the box count. Disassembling therefore
    // also closes the pallet, which the refusal for pallet 1 below relies on.
    EXPECT_EQ(QString(pallet(1, "SITUACAO") + pallet(1, "TOTAL_CAIXAS")), QStringLiteral("E0"));
    EXPECT_EQ(pallet(1, "ID_ENDERECO_ALMOXARIFADO"), QString());
    EXPECT_FALSE(pallet(1, "DATA_DESMONTAGEM").isEmpty());
    EXPECT_EQ(count("SELECT ALOCADO FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" WHERE ID_ENDERECO_ALMOXARIFADO = 11"), 0);

    // A pallet with a shipped box, or a closed one, is not disassembled.
    db.addPallet(2);
    db.addBox(QStringLiteral("000000003007"), 1, 10.0, 2);
    // Only one of the two boxes on pallet 2 is shipped. The refusal must leave the other one
    // attached as well, which the snapshot shows.
    const qint64 shipped = db.addBox(QStringLiteral("000000004007"), 1, 10.0, 2);
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET EXPEDIDO = 1 WHERE ID_LOTE_ENTRADA = %1").arg(shipped));
    const QString before = state();
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.desmontar_pallet", {2, 0}).startsWith(QStringLiteral("ORA-20108")));
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.desmontar_pallet", {1, 0}).startsWith(QStringLiteral("ORA-20102")));
    EXPECT_EQ(state(), before);
}

TEST_F(PalletPackages, AllocatingPutsThePalletAndItsBoxesInTheAddress)
{
    db.addPallet(1);
    const qint64 a = db.addBox(QStringLiteral("000000001007"), 1, 10.0, 1);
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1.0, 12.0, 1.0}), QString());
    // Address 12 followed by chamber 1 reads "121".
    EXPECT_EQ(QString(pallet(1, "ID_ENDERECO_ALMOXARIFADO") + pallet(1, "ID_CAMARA")), QStringLiteral("121"));
    EXPECT_EQ(box(a, "ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("12"));
    EXPECT_EQ(count("SELECT ALOCADO FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" WHERE ID_ENDERECO_ALMOXARIFADO = 12"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE DATA_SAIDA IS NULL AND ID_ENDERECO_ALMOXARIFADO = 12"), 1);
    // The batch confirmation allocates again: nothing new is recorded.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 12, 1}), QString());
    // Counts closed stays too, so ending the stay and opening an identical one would show up as 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\""), 1);
    // Moving to another address frees the first one.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 21, QVariant()}), QString());
    EXPECT_EQ(pallet(1, "ID_CAMARA"), QStringLiteral("2"));
    EXPECT_EQ(count("SELECT ALOCADO FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" WHERE ID_ENDERECO_ALMOXARIFADO = 12"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE DATA_SAIDA IS NULL"), 1);
    // The move leaves two stays for the single box: the one at 12, now ended, and the open one at
    // 21. History is kept, not overwritten.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\""), 2);
}

TEST_F(PalletPackages, AllocationRespectsTypeCapacityBlockingAndChamber)
{
    for (int id = 1; id <= 5; ++id)
        db.addPallet(id);
    db.addPallet(6, 1, QStringLiteral("E"));
    // These placements are asserted because the cases below depend on them: address 11 holds its
    // one pallet, 12 holds its two, and 13 takes two without being full.
    ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 11, 1}), QString()); // single, now full
    ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {2, 12, 1}), QString()); // collective of 2
    ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {3, 12, 1}), QString());
    ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {4, 13, 1}), QString()); // free: no limit
    ASSERT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {5, 13, 1}), QString());
    struct Case {
        QVariantList args;
        const char *code;
    };
    // Pallet 5 stands at address 13 and may be moved, so its refusals come from the target address
    // or chamber. The last two cases aim at 13, which has no limit, so there the pallet itself is
    // the reason. An inactive address gives the same code as an unknown one.
    const Case cases[] = {
        {{5, 11, 1}, "ORA-20113"},         // single address taken
        {{5, 12, 1}, "ORA-20114"},         // collective address full
        {{5, 14, 1}, "ORA-20112"},         // blocked
        {{5, 21, 1}, "ORA-20115"},         // address of another chamber
        {{5, 15, 1}, "ORA-20111"},         // inactive address
        {{5, 99, 1}, "ORA-20111"},         // unknown address
        {{6, 13, 1}, "ORA-20116"},         // closed pallet
        {{77, 13, 1}, "ORA-20101"},        // unknown pallet
    };
    const QString before = state();
    for (const Case &c : cases) {
        const QString err = db.call("tarvo_pcp.pkg_pallet.alocar_pallet", c.args);
        EXPECT_TRUE(err.startsWith(QLatin1String(c.code))) << c.code << " got " << err.toStdString();
    }
    EXPECT_EQ(state(), before);
}

TEST_F(PalletPackages, ReleasingTakesThePalletOutAndIsHarmlessTwice)
{
    db.addPallet(1);
    db.addPallet(2);
    const qint64 a = db.addBox(QStringLiteral("000000001007"), 1, 10.0, 1);
    // Both pallets share collective address 12, so that releasing one leaves it still occupied.
    db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 12, 1});
    db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {2, 12, 1});
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.desalocar_pallet", {1}), QString());
    EXPECT_EQ(pallet(1, "ID_ENDERECO_ALMOXARIFADO"), QString());
    EXPECT_EQ(box(a, "ID_ENDERECO_ALMOXARIFADO"), QString());
    // The address stays marked as taken because pallet 2 is still there; the mark goes only when
    // the last pallet leaves.
    EXPECT_EQ(count("SELECT ALOCADO FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" WHERE ID_ENDERECO_ALMOXARIFADO = 12"), 1);
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.desalocar_pallet", {2}), QString());
    EXPECT_EQ(count("SELECT ALOCADO FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" WHERE ID_ENDERECO_ALMOXARIFADO = 12"), 0);
    // Pallet 2 has no address any more, and releasing it again is accepted without an error. Only
    // an unknown pallet is refused.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.desalocar_pallet", {2}), QString());
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.desalocar_pallet", {9}).startsWith(QStringLiteral("ORA-20101")));
}

TEST_F(PalletPackages, TransferringABoxMovesItToTheChamberAndAddress)
{
    const qint64 a = db.addBox(QStringLiteral("000000001007"));
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET ID_CAMARA = 1 WHERE ID_LOTE_ENTRADA = %1").arg(a));
    // The argument order differs from the pallet package: chamber, box, address.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end", {2, a, 21}), QString());
    EXPECT_EQ(QString(box(a, "ID_CAMARA") + box(a, "ID_ENDERECO_ALMOXARIFADO")), QStringLiteral("221"));
    EXPECT_EQ(db.call("tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end", {1, a, QVariant()}), QString());
    // With a null address the box goes to chamber 1 and its old address is cleared, so the joined
    // text is just "1"; a leftover address would give "121".
    EXPECT_EQ(QString(box(a, "ID_CAMARA") + box(a, "ID_ENDERECO_ALMOXARIFADO")), QStringLiteral("1"));
    // Box 1 is written into the query, so this relies on the first box added getting id 1. Two
    // stays are expected: the move to a chamber without an address is recorded as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE ID_LOTE_ENTRADA = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE DATA_SAIDA IS NULL AND ID_CAMARA = 1"), 1);

    const qint64 cancelled = db.addBox(QStringLiteral("000000002007"));
    db.exec(QStringLiteral("UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = %1").arg(cancelled));
    struct Case {
        QVariantList args;
        const char *code;
    };
    // The first two cases show that the chamber is mandatory here, unlike in allocation, where
    // null is accepted. In the third, address 11 exists but is not in chamber 2.
    const Case cases[] = {
        {{3, a, QVariant()}, "ORA-20110"},   // inactive chamber
        {{QVariant(), a, QVariant()}, "ORA-20110"},
        {{2, a, 11}, "ORA-20115"},          // address of another chamber
        {{1, a, 14}, "ORA-20112"},          // blocked address
        {{1, cancelled, QVariant()}, "ORA-20104"},
        {{1, 999, QVariant()}, "ORA-20103"},
    };
    const QString before = state();
    for (const Case &c : cases) {
        const QString err = db.call("tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end", c.args);
        EXPECT_TRUE(err.startsWith(QLatin1String(c.code))) << c.code << " got " << err.toStdString();
    }
    EXPECT_EQ(state(), before);
}

TEST_F(PalletPackages, ABoxMovedOffAnAddressedPalletLeavesThatAddress)
{
    db.addPallet(1);
    db.addPallet(2);
    db.addPallet(3);
    const qint64 a = db.addBox(QStringLiteral("000000001007"), 1, 10.0, 1);
    const qint64 b = db.addBox(QStringLiteral("000000002007"), 1, 10.0, 1);
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {1, 12, 1}), QString());
    // Pallet 3 gets its own address while pallet 2 stays without one, giving the two kinds of
    // destination tested below.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.alocar_pallet", {3, 13, 1}), QString());
    // The test means something only if the boxes took over their pallet's address, so it stops
    // here if they did not.
    ASSERT_EQ(box(a, "ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("12"));

    // Onto a pallet without an address: the box is at no address any more.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {2, QVariant(), a}), QString());
    EXPECT_EQ(box(a, "ID_PALLET"), QStringLiteral("2"));
    EXPECT_EQ(box(a, "ID_ENDERECO_ALMOXARIFADO"), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE ID_LOTE_ENTRADA = ? AND DATA_SAIDA IS NULL"),
                        {a}).toInt(), 0);
    // One stay in total and none open: the stay at address 12 was ended with a leaving date, not
    // deleted.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" WHERE ID_LOTE_ENTRADA = ?"), {a}).toInt(), 1);

    // Onto a pallet at another address: it moves there, with one open stay.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {3, QVariant(), b}), QString());
    EXPECT_EQ(box(b, "ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("13"));
    // Listing the addresses of the open stays checks number and place at once: a stay left open at
    // the old address would add a 12 to the list.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(ID_ENDERECO_ALMOXARIFADO) FROM \"TARVO_PCP.ENDERECAMENTO_CAIXA\" "
                                       "WHERE ID_LOTE_ENTRADA = ? AND DATA_SAIDA IS NULL"), {b}).toString(),
              QStringLiteral("13"));
    // Both boxes left through other pallets' calls, and pallet 1 must still have been brought down
    // to nothing.
    EXPECT_EQ(totals(1), QStringLiteral("0/0.0"));
}
