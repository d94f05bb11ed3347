// Pallet disassembly and allocation and box transfer between chambers on both backends: each
// refusal with its text (after which nothing has changed) and each procedure's effect.

#include "PlantBackends.h"

#include "support/PgCluster.h"

#include "hostdb/PgPlant.h"

#include <atomic>
#include <libpq-fe.h>
#include <thread>

namespace {

// Adds chambers, addresses and open pallets to the data of PlantBackends and wraps each procedure
// in a helper that returns its error text, empty on success. The tests read the result back
// through short strings such as box() and at(), and compare state() before and after a group of
// refusals.
class WarehouseBackends : public PlantBackends {
protected:
    void SetUp() override
    {
        PlantBackends::SetUp();
        // A fatal failure inside the base SetUp() only leaves that function, so without this check
        // the inserts below would run against a backend that was not set up.
        if (HasFatalFailure())
            return;
        // Chamber 1: single address 11, collective 12 (2 positions), free 13, blocked 14,
        // inactive 15; chamber 2: free address 21; chamber 3 inactive. Pallets 4..6 open.
        exec({
            "INSERT INTO TARVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO TESTE LTDA')",
            "INSERT INTO TARVO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1)",
            "INSERT INTO TARVO_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO) VALUES (2, 102, 'CAMARA 2')",
            "INSERT INTO TARVO_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, ATIVO) VALUES (3, 103, 'CAMARA DESATIVADA', 0)",
            "INSERT INTO TARVO_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA,"
            " CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO, ATIVO) VALUES (11, 11, 'C1-UNICO', 1, 1, 'U', 1, 'L', 1)",
            "INSERT INTO TARVO_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA,"
            " CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO, ATIVO) VALUES (12, 12, 'C1-COLETIVO', 1, 1, 'C', 2, 'L', 1)",
            "INSERT INTO TARVO_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA,"
            " CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO, ATIVO) VALUES (13, 13, 'C1-LIVRE', 1, 1, 'L', NULL, 'L', 1)",
            "INSERT INTO TARVO_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA,"
            " CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO, ATIVO) VALUES (14, 14, 'C1-BLOQUEADO', 1, 1, 'U', 1, 'B', 1)",
            "INSERT INTO TARVO_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA,"
            " CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO, ATIVO) VALUES (15, 15, 'C1-INATIVO', 1, 1, 'L', NULL, 'L', 0)",
            "INSERT INTO TARVO_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA,"
            " CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES, SITUACAO, ATIVO) VALUES (21, 21, 'C2-LIVRE', 2, 1, 'L', NULL, 'L', 1)",
            "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) VALUES (4, 'N', 1, 'I', 'E')",
            "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) VALUES (5, 'N', 1, 'I', 'E')",
            "INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM) VALUES (6, 'N', 1, 'I', 'E')",
        });
    }

    // Passes NULL as the second argument, so the box is always named by the third.
    static QString attach(int pallet, int caixa)
    {
        return run(QStringLiteral("BEGIN tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(:pallet, NULL, :caixa); END;"), {pallet, caixa});
    }
    // The arguments are QVariant so that the tests can pass null, and also doubles, where an id is
    // expected.
    static QString alocar(const QVariant &pallet, const QVariant &endereco, const QVariant &camara)
    {
        return run(QStringLiteral("begin tarvo_pcp.pkg_pallet.alocar_pallet(:p_id_pallet, :p_id_endereco_almoxarifado, :p_id_camara); end;"),
                   {pallet, endereco, camara});
    }
    static QString desalocar(const QVariant &pallet)
    {
        return run(QStringLiteral("begin tarvo_pcp.pkg_pallet.desalocar_pallet(:p_id_pallet); end;"), {pallet});
    }
    static QString desmontar(const QVariant &pallet)
    {
        return run(QStringLiteral("BEGIN tarvo_pcp.pkg_pallet.desmontar_pallet(:id_pallet, 0); END;"), {pallet});
    }
    static QString transferir(const QVariant &camara, const QVariant &caixa, const QVariant &endereco)
    {
        return run(QStringLiteral("begin tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end(:p_id_camara_destino,"
                                  " :id_lote_entrada, :id_endereco); end;"),
                   {camara, caixa, endereco});
    }
    // Pallet, chamber and address of a box, with "-" for null: "1 2 21" is a box on pallet 1, in
    // chamber 2, at address 21, and "- 1 -" is a loose box in chamber 1 without an address.
    static QString box(int id)
    {
        return value(QStringLiteral("SELECT NVL(TO_CHAR(ID_PALLET), '-') || ' ' || NVL(TO_CHAR(ID_CAMARA), '-') || ' '"
                                    " || NVL(TO_CHAR(ID_ENDERECO_ALMOXARIFADO), '-') FROM TARVO_PCP.LOTE_ENTRADA"
                                    " WHERE ID_LOTE_ENTRADA = :id"),
                     {id});
    }
    // The address and chamber of a pallet, "-" for none.
    static QString at(int pallet)
    {
        // The address comes first here, the reverse of box(), where the chamber precedes it: "12
        // 1" means address 12 in chamber 1.
        return value(QStringLiteral("SELECT NVL(TO_CHAR(ID_ENDERECO_ALMOXARIFADO), '-') || ' ' || NVL(TO_CHAR(ID_CAMARA), '-')"
                                    " FROM TARVO_PCP.PALLET WHERE ID_PALLET = :id"),
                     {pallet});
    }
    // The addresses marked occupied, in order.
    static QString occupied()
    {
        QString out;
        // The list repeats the address ids inserted in SetUp(); an address added there has to be
        // added here as well, or state() will not notice changes to it. The result is "11 12" for
        // two occupied addresses and empty for none.
        for (int id : {11, 12, 13, 14, 15, 21})
            if (value(QStringLiteral("SELECT ALOCADO FROM TARVO_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = :id"), {id})
                == QLatin1String("1"))
                out += QString::number(id) + QLatin1Char(' ');
        return out.trimmed();
    }
    // Open stays of boxes at an address or chamber / all stays.
    static QString stays()
    {
        // A stay is open while DATA_SAIDA is null. "1/2" therefore reads as two recorded stays,
        // one of which has not ended.
        return value(QStringLiteral("SELECT (SELECT COUNT(*) FROM TARVO_PCP.ENDERECAMENTO_CAIXA WHERE DATA_SAIDA IS NULL) || '/'"
                                    " || (SELECT COUNT(*) FROM TARVO_PCP.ENDERECAMENTO_CAIXA) FROM DUAL"));
    }
    // Everything the procedures write, to show that a refusal changed nothing.
    static QString state()
    {
        // Joins the occupied addresses, the stay counts, pallets 1 to 6 and boxes 101 to 107 into
        // one string, so a single comparison covers them all. A row outside these ranges would go
        // unseen.
        QString out = occupied() + QLatin1Char('|') + stays();
        for (int p = 1; p <= 6; ++p)
            out += QLatin1Char('|') + pallet(p) + QLatin1Char(' ') + at(p);
        for (int b = 101; b <= 107; ++b)
            out += QLatin1Char('|') + box(b);
        return out;
    }
};

// Builds a pallet with two boxes at an address, takes it apart and checks each trace of it, then
// tries the pallets that cannot be disassembled.
TEST_P(WarehouseBackends, DisassemblingFreesEveryBoxAndTheAddressAndEndsThePallet)
{
    ASSERT_EQ(attach(1, 101), QString());
    ASSERT_EQ(attach(1, 106), QString());
    // The chamber is left null, and the pallet still ends up in chamber 1, as the check after the
    // disassembly shows.
    ASSERT_EQ(alocar(1, 11, QVariant()), QString());
    ASSERT_EQ(stays(), QStringLiteral("2/2"));
    EXPECT_EQ(desmontar(1), QString());
    EXPECT_EQ(pallet(1), QStringLiteral("E 0 0"));
    // The address is cleared but the chamber stays: the goods are still in chamber 1, only no
    // longer at a particular place. The boxes below follow the same rule.
    EXPECT_EQ(at(1), QStringLiteral("- 1"));
    EXPECT_EQ(box(101), QStringLiteral("- 1 -"));
    EXPECT_EQ(box(106), QStringLiteral("- 1 -"));
    EXPECT_EQ(occupied(), QString());
    // Stays are closed, not deleted. Both boxes had an open one, so "2/2" becomes "0/2" and the
    // history remains.
    EXPECT_EQ(stays(), QStringLiteral("0/2"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.PALLET WHERE ID_PALLET = 1 AND DATA_DESMONTAGEM IS NOT NULL"
                                   " AND USUARIO_DESMONTAGEM IS NOT NULL AND DATA_ENCERRAMENTO IS NOT NULL")),
              QStringLiteral("1"));

    // Pallet 4 holds a shipped box.
    ASSERT_EQ(attach(4, 107), QString());
    // Sets the pallet directly in the table instead of going through attach(), to obtain a pallet
    // that contains box 103, which the transfer test shows to be shipped.
    ASSERT_EQ(run(QStringLiteral("UPDATE TARVO_PCP.LOTE_ENTRADA SET ID_PALLET = 4 WHERE ID_LOTE_ENTRADA = 103")), QString());
    // Pallet 1 serves as the closed case because it was disassembled above, so this table depends
    // on the first half of the test.
    const struct {
        QVariant pallet;
        const char *error;
    } cases[] = {
        {QVariant(), "ORA-20101: Pallet não informado!"},
        {9, "ORA-20101: Pallet 9 não cadastrado!"},
        {1, "ORA-20102: Pallet 1 encerrado!"},
        {4, "ORA-20108: Pallet 4 possui caixas expedidas!"},
    };
    // Taken after all preparation, so that any difference at the end can only come from the
    // refused calls.
    const QString before = state();
    for (const auto &c : cases) {
        // Adds the expected text to a failure message; otherwise the failing row of the table
        // could not be told from the others.
        SCOPED_TRACE(c.error);
        // The messages contain accented letters, and the literals are decoded as UTF-8 before they
        // are compared with the procedure's text.
        EXPECT_EQ(desmontar(c.pallet), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(state(), before);
}

// Follows one pallet with one box through allocation, repeated allocation, a move to another
// chamber and release, checking pallet, box, occupied addresses and stays after the steps that
// change them.
TEST_P(WarehouseBackends, AllocatingPutsThePalletAndItsBoxesInTheAddressAndMovingFreesTheFirst)
{
    ASSERT_EQ(attach(1, 101), QString());
    // Whole numbers passed as doubles must work as ids: 12.0 has to find address 12 and come back
    // as "12", without a decimal part.
    EXPECT_EQ(alocar(1.0, 12.0, 1.0), QString());
    EXPECT_EQ(at(1), QStringLiteral("12 1"));
    EXPECT_EQ(box(101), QStringLiteral("1 1 12"));
    EXPECT_EQ(occupied(), QStringLiteral("12"));
    EXPECT_EQ(stays(), QStringLiteral("1/1"));
    // The batch confirmation allocates again: nothing new is recorded.
    EXPECT_EQ(alocar(1, 12, 1), QString());
    EXPECT_EQ(stays(), QStringLiteral("1/1"));
    // Another chamber's address: the pallet, its box and their stay move there.
    EXPECT_EQ(alocar(1, 21, QVariant()), QString());
    EXPECT_EQ(at(1), QStringLiteral("21 2"));
    EXPECT_EQ(box(101), QStringLiteral("1 2 21"));
    EXPECT_EQ(occupied(), QStringLiteral("21"));
    // The move closes the stay at address 12 and opens one at 21, which gives two stays with one
    // open.
    EXPECT_EQ(stays(), QStringLiteral("1/2"));
    // Releasing takes the pallet and its box out; again it changes nothing.
    EXPECT_EQ(desalocar(1), QString());
    // As with disassembly, the release removes the address and keeps the chamber, here 2 after the
    // move.
    EXPECT_EQ(at(1), QStringLiteral("- 2"));
    EXPECT_EQ(box(101), QStringLiteral("1 2 -"));
    EXPECT_EQ(occupied(), QString());
    // Both stays are now closed and still on record.
    EXPECT_EQ(stays(), QStringLiteral("0/2"));
    // A pallet without an address may be released again without an error, unlike a null or unknown
    // pallet in the two calls that follow.
    EXPECT_EQ(desalocar(1), QString());
    EXPECT_EQ(desalocar(QVariant()), QStringLiteral("ORA-20101: Pallet não informado!"));
    EXPECT_EQ(desalocar(9), QStringLiteral("ORA-20101: Pallet 9 não cadastrado!"));
}

// The three allocations at the start fill the single address and both positions of the collective
// one. Pallet 6 is open and has no address, so in the rows that use it the refusal comes from the
// address or chamber, not from the pallet.
TEST_P(WarehouseBackends, AllocationRefusesTakenFullBlockedForeignInactiveAddressesAndClosedPallets)
{
    ASSERT_EQ(alocar(1, 11, 1), QString()); // single: now taken
    ASSERT_EQ(alocar(4, 12, 1), QString()); // collective of 2: now full
    ASSERT_EQ(alocar(5, 12, 1), QString());
    EXPECT_EQ(occupied(), QStringLiteral("11 12"));
    // The order of the arguments is that of alocar(): pallet, address, chamber. An empty error
    // text stands for a call that must succeed.
    const struct {
        QVariantList args;
        const char *error;
    } cases[] = {
        {{6, 11, 1}, "ORA-20113: Endereço C1-UNICO do tipo Único já possui pallet endereçado!"},
        {{6, 12, 1}, "ORA-20114: Endereço C1-COLETIVO do tipo Coletivo já está com as 2 posições ocupadas!"},
        {{6, 14, 1}, "ORA-20112: Endereço C1-BLOQUEADO bloqueado!"},
        {{6, 21, 1}, "ORA-20115: O endereço C2-LIVRE não pertence à câmara informada!"},
        {{6, 15, 1}, "ORA-20111: Endereço 15 não cadastrado ou inativo!"},
        {{6, 99, QVariant()}, "ORA-20111: Endereço 99 não cadastrado ou inativo!"},
        {{6, QVariant(), 1}, "ORA-20111: Endereço não informado!"},
        {{2, 13, 1}, "ORA-20116: Pallet 2 na situação \"E\" não pode ser endereçado!"},
        {{77, 13, 1}, "ORA-20101: Pallet 77 não cadastrado!"},
        {{QVariant(), 13, 1}, "ORA-20101: Pallet não informado!"},
        // A pallet moving within a full collective address is not counted against itself.
        {{4, 12, 1}, ""},
    };
    // The table also holds one successful call, pallet 4 to the address it already occupies. Since
    // state() must still match afterwards, that call may not add a stay or move anything.
    const QString before = state();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(alocar(c.args[0], c.args[1], c.args[2]), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(state(), before);
}

// Moves box 101 out and back before trying the refusals, so the table starts with the box in
// chamber 1 without an address.
TEST_P(WarehouseBackends, TransferringABoxMovesItToTheChamberAndAddressOrRefusesWithTheReason)
{
    EXPECT_EQ(transferir(2, 101, 21), QString());
    EXPECT_EQ(box(101), QStringLiteral("- 2 21"));
    // Without an address the box is placed in the chamber alone, and the address it had before is
    // cleared.
    EXPECT_EQ(transferir(1.0, 101.0, QVariant()), QString());
    EXPECT_EQ(box(101), QStringLiteral("- 1 -"));
    // One stay per move, the last one open.
    EXPECT_EQ(stays(), QStringLiteral("1/2"));
    // There is exactly one open stay, so the query yields one row; it must belong to the chamber
    // of the last move, not the first.
    EXPECT_EQ(value(QStringLiteral("SELECT ID_CAMARA FROM TARVO_PCP.ENDERECAMENTO_CAIXA WHERE DATA_SAIDA IS NULL")), QStringLiteral("1"));

    // Arguments are chamber, box and address. The refusals quote the twelve-digit box number for a
    // box that exists, but the plain id for one that does not, as with 999. The last row passes
    // words where a number is expected, which must produce the same error text on both backends.
    const struct {
        QVariantList args;
        const char *error;
    } cases[] = {
        {{QVariant(), 101, QVariant()}, "ORA-20110: Câmara não informada!"},
        {{3, 101, QVariant()}, "ORA-20110: Câmara 3 não cadastrada ou inativa!"},
        {{8, 101, QVariant()}, "ORA-20110: Câmara 8 não cadastrada ou inativa!"},
        {{1, QVariant(), QVariant()}, "ORA-20103: Caixa não informada!"},
        {{1, 999, QVariant()}, "ORA-20103: Caixa 999 não cadastrada!"},
        {{1, 102, QVariant()}, "ORA-20104: Caixa 000000000102 cancelada!"},
        {{1, 103, QVariant()}, "ORA-20105: Caixa 000000000103 expedida!"},
        {{1, 104, QVariant()}, "ORA-20107: Caixa 000000000104 estornada!"},
        {{2, 101, 11}, "ORA-20115: O endereço C1-UNICO não pertence à câmara informada!"},
        {{1, 101, 14}, "ORA-20112: Endereço C1-BLOQUEADO bloqueado!"},
        {{1, 101, 15}, "ORA-20111: Endereço 15 não cadastrado ou inativo!"},
        {{1, QStringLiteral("cento e um"), QVariant()}, "ORA-01722: número inválido"},
    };
    // Several rows use box 101 itself, so a transfer that wrote part of its work before refusing
    // would show up here.
    const QString before = state();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(transferir(c.args[0], c.args[1], c.args[2]), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(state(), before);
}

// The lists the screens hand to their queries (an addressing batch, the session's pallets)
// belong to the session that wrote them.
TEST_P(WarehouseBackends, ListsHandedToQueriesBelongToTheSession)
{
    // Both statements carry only the key and never name a session; keeping the rows of different
    // sessions apart is left to the database.
    const QString insere = QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:Chave, :Numero)");
    const QString lista = QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.PALLET PA"
                                         " WHERE PA.ID_PALLET IN (SELECT CI.NUMERO FROM TARVO.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE_LISTA)");
    // Filled only when a second session is opened, and read again only under the same condition.
    int otherPid = 0;
    if (postgres()) {
        // Another workstation's list under the same key.
        QString why;
        PGconn *other = PgCluster::shared().connect(QStringLiteral("plant"), &why);
        ASSERT_NE(other, nullptr) << why.toStdString();
        // Uses key 7, the same as this session does below, and pallets 5 and 6, which exist. If
        // the lists were shared, the count for key 7 would be 4 instead of 2.
        PGresult *r = PQexec(other, "INSERT INTO tarvo.clausula_in (chave, numero) VALUES (7, 5), (7, 6)");
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        // The process id has to be read before PQfinish(), which frees the connection object.
        otherPid = PQbackendPID(other);
        PQfinish(other);
    }
    for (int pallet : {1, 4})
        ASSERT_EQ(run(insere, {7, pallet}), QString());
    // A second list of this session under another key, to show that deleting key 7 leaves key 8
    // alone.
    ASSERT_EQ(run(insere, {8, 3}), QString());
    EXPECT_EQ(value(lista, {7}), QStringLiteral("2"));
    EXPECT_EQ(run(QStringLiteral("DELETE TARVO.CLAUSULA_IN WHERE CHAVE = :Chave"), {7}), QString());
    EXPECT_EQ(value(lista, {7}), QStringLiteral("0"));
    EXPECT_EQ(value(lista, {8}), QStringLiteral("1"));
    if (postgres()) {
        // The other workstation's rows are still there, unseen.
        PGresult *r = PQexec(m_pg, "SELECT COUNT(*) FROM floorline.clausula_in_sessao WHERE chave = 7");
        // Read from the table that holds the rows of all sessions. This session has already
        // deleted its own key 7, so the two rows left are the other session's, and the DELETE did
        // not reach them.
        EXPECT_STREQ(PQgetvalue(r, 0, 0), "2");
        PQclear(r);
        // That session ended (its server process is gone): maintenance removes its rows and
        // keeps this session's.
        const QByteArray alive = "SELECT 1 FROM pg_stat_activity WHERE pid = " + QByteArray::number(otherPid);
        bool gone = false;
        // The limit on the attempts turns a process that never ends into a failed assertion
        // instead of a hanging test.
        for (int i = 0; i < 100000 && !gone; ++i) {
            r = PQexec(m_pg, alive.constData());
            gone = PQntuples(r) == 0;
            PQclear(r);
        }
        ASSERT_TRUE(gone) << "the other session's server process did not end";
        PQclear(PQexec(m_pg, "SELECT floorline.limpa_sessoes_encerradas()"));
        r = PQexec(m_pg, "SELECT COUNT(*) FROM floorline.clausula_in_sessao");
        // Three rows existed before: two of the ended session and this session's key 8. Only the
        // last one may remain.
        EXPECT_STREQ(PQgetvalue(r, 0, 0), "1");
        PQclear(r);
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(WarehouseBackends);

// Two workstations on the server: the first runs a procedure in an open transaction, the
// second calls another that needs the same rows. The second waits for the first and then
// decides on what the first committed.
class ServerRace : public ::testing::Test {
protected:
    // Pallet 4 starts with box 401, box 402 is loose, and pallets 4 and 5 are both open with a
    // single address to compete for.
    void SetUp() override
    {
        ASSERT_PG_CLUSTER();
        QString why;
        // The transactions in race() are really committed, so these tests work in a database of
        // their own and not in "plant".
        ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(QStringLiteral("plant_race"), QStringLiteral("plant_template"),
                                                           hostdb::pg::createPlantSchema, &why))
            << why.toStdString();
        m_first = PgCluster::shared().connect(QStringLiteral("plant_race"), &why);
        ASSERT_NE(m_first, nullptr) << why.toStdString();
        m_second = PgCluster::shared().connect(QStringLiteral("plant_race"), &why);
        ASSERT_NE(m_second, nullptr) << why.toStdString();
        // Several statements sent in one PQexec() run as a single transaction, so the rows are
        // inserted together or not at all.
        ASSERT_EQ(sql(m_first, "INSERT INTO tarvo_mat.camara (id_camara, codigo_camara, descricao) VALUES (1, 101, 'CAMARA 1');"
                               "INSERT INTO tarvo_mat.endereco_almoxarifado (id_endereco_almoxarifado, busca, descricao, id_camara,"
                               " codigo_almoxarifado, tipo_endereco, numero_posicoes) VALUES (11, 11, 'C1-UNICO', 1, 1, 'U', 1);"
                               "INSERT INTO tarvo_pcp.pallet (id_pallet, tipo, situacao, origem) VALUES (4, 'M', 'I', 'E'), (5, 'M', 'I', 'E');"
                               "INSERT INTO tarvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_pallet, peso)"
                               " VALUES (401, '000000000401', 4, 10), (402, '000000000402', NULL, 10)"),
                  QString());
    }
    // Runs even when SetUp() stopped early; the pointers are then still null, which PQfinish()
    // accepts.
    void TearDown() override
    {
        PQfinish(m_first);
        PQfinish(m_second);
    }

    // Returns only the primary message, without severity or context, so it can be compared
    // directly with the expected ORA text.
    static QString sql(PGconn *conn, const char *text)
    {
        PGresult *r = PQexec(conn, text);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const QString out = ok ? QString() : QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
        return out;
    }
    QString text(const char *query) const
    {
        PGresult *r = PQexec(m_first, query);
        const QString out = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QStringLiteral("<none>");
        PQclear(r);
        return out;
    }

    // The second call's error text (empty when it succeeded).
    QString race(const char *firstCall, const char *secondCall)
    {
        // The first call runs inside an open transaction, so the row locks it takes are held until
        // the COMMIT below.
        EXPECT_EQ(sql(m_first, "BEGIN"), QString());
        EXPECT_EQ(sql(m_first, firstCall), QString());
        // Atomic because the thread sets it while this one polls it. secondResult needs no such
        // protection, as it is read only after join().
        std::atomic<bool> done{false};
        QString secondResult;
        std::thread other([&] {
            secondResult = sql(m_second, secondCall);
            done = true;
        });
        // Commit once the second workstation waits on a lock (or has already answered).
        const QByteArray waiting = QByteArray("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid = ")
                                   + QByteArray::number(PQbackendPID(m_second));
        // Polling ends when the second session waits for a lock, when it has answered, or after
        // 2000 rounds; in each case the first transaction is then committed.
        for (int i = 0; i < 2000 && !done; ++i) {
            PGresult *r = PQexec(m_first, waiting.constData());
            const bool blocked = PQntuples(r) > 0;
            PQclear(r);
            if (blocked)
                break;
            std::this_thread::yield();
        }
        // The commit must come before join(): the second call may be waiting for a lock that only
        // this commit releases, and joining first would block for ever.
        EXPECT_EQ(sql(m_first, "COMMIT"), QString());
        other.join();
        return secondResult;
    }

    // One connection per workstation. The first also inserts the data and reads the results; the
    // second is used by the thread in race().
    PGconn *m_first = nullptr;
    PGconn *m_second = nullptr;
};

// The second call may not decide on what it saw before waiting. It has to find pallet 4 in the
// address once the first commits, and then refuse.
TEST_F(ServerRace, TwoWorkstationsNeverPutTwoPalletsInOneSingleAddress)
{
    EXPECT_EQ(race("SELECT tarvo_pcp.pkg_pallet__alocar_pallet(4, 11, 1)", "SELECT tarvo_pcp.pkg_pallet__alocar_pallet(5, 11, 1)"),
              QStringLiteral("ORA-20113: Endereço C1-UNICO do tipo Único já possui pallet endereçado!"));
    // Lists every pallet at the address, so a second one would appear in the string beside the 4.
    EXPECT_EQ(text("SELECT string_agg(id_pallet::text, ',') FROM tarvo_pcp.pallet WHERE id_endereco_almoxarifado = 11"),
              QStringLiteral("4"));
}

// Box 402 is loose when the race starts. If the attachment were decided on the old state of pallet
// 4, the box would end up on a pallet that has been closed.
TEST_F(ServerRace, NoBoxIsAttachedToAPalletBeingDisassembled)
{
    EXPECT_EQ(race("SELECT tarvo_pcp.pkg_pallet__desmontar_pallet(4, 0)",
                   "SELECT tarvo_pcp.pkg_pallet__adiciona_caixa_pallet(4, NULL, 402)"),
              QStringLiteral("ORA-20102: Pallet 4 encerrado!"));
    EXPECT_EQ(text("SELECT situacao || ' ' || total_caixas FROM tarvo_pcp.pallet WHERE id_pallet = 4"), QStringLiteral("E 0"));
    // Covers both boxes: 401 was freed by the disassembly and 402 was never attached.
    EXPECT_EQ(text("SELECT COUNT(*) FROM tarvo_pcp.lote_entrada WHERE id_pallet IS NOT NULL"), QStringLiteral("0"));
}

} // namespace
