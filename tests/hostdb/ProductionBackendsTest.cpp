// The production, error, accounting and reading packages, the box-deletion guard and the user
// password check on both backends: each refusal with its text and each routine's main path.

#include "PlantBackends.h"

#include "hostdb/PgPackages.h"
#include "hostdb/Users.h"

namespace {

// Adds to the base plant what the production packages need: companies, a reversal reason, a
// movement type, production lines and two production orders. The pallets and boxes 101 to 107 come
// from the base class.
class ProductionBackends : public PlantBackends {
protected:
    void SetUp() override
    {
        PlantBackends::SetUp();
        // A failed assertion in the base SetUp only returns from that method. Without this check
        // the inserts below would run on a plant that was never opened.
        if (HasFatalFailure())
            return;
        // Order 100 has a programmed date, a started history row and two items, one concluded (C)
        // and one still open (A). Order 101 has no programmed date and its only item is concluded.
        // The tests on finishing an order depend on exactly these differences.
        exec({
            "INSERT INTO TARVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO TESTE LTDA')",
            "INSERT INTO TARVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'FILIAL TESTE')",
            "INSERT INTO TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (1, 'PESO ERRADO')",
            "INSERT INTO TARVO_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE) VALUES (1, 'PRODUCAO', 'PRD')",
            "INSERT INTO TARVO_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (1, 1, 'DESOSSA 1', 'D')",
            "INSERT INTO TARVO_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (2, 1, 'MIUDOS', 'M')",
            "INSERT INTO TARVO_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, DATA_PROGRAMACAO)"
            " VALUES (100, 1, 'OP 100', 1, SYSDATE)",
            "INSERT INTO TARVO_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO) VALUES (101, 1, 'OP GENERICA', 1)",
            "INSERT INTO TARVO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1000, 100, 1, 'C')",
            "INSERT INTO TARVO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1001, 100, 1, 'A')",
            "INSERT INTO TARVO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (1010, 101, 1, 'C')",
            "INSERT INTO TARVO_PCP.HISTORICO_HORAS_TABELA_PCP (ID_TABELA_PCP, SITUACAO, DATA_INICIO) VALUES (100, 'A', SYSDATE)",
        });
    }

    // Counts the whole table when no condition is given. The table name and the condition are
    // pasted into the text, not bound.
    static QString count(const char *table, const QString &where = QString())
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QLatin1String(table), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    }
    // Variants let a test leave out the box or the reason.
    static QString estorna(const QVariant &caixa, const QVariant &motivo)
    {
        return run(QStringLiteral("BEGIN  tarvo_pcp.pkg_lote_entrada.estorna_lote_entrada(:id_lote_entrada,:id_motivo_estorno); END;"),
                   {caixa, motivo});
    }
};

// First follows one reversal through every table that mentions the box, then goes through the
// refusals on the boxes that are left.
TEST_P(ProductionBackends, AReversedBoxMovesToTheReversalsAndLeavesNothingBehind)
{
    // Three boxes make pallet 1 complete, so the reversal also has to reopen it.
    for (int caixa : {101, 106, 107})
        ASSERT_EQ(run(QStringLiteral("BEGIN tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(1, NULL, :c); END;"), {caixa}), QString());
    ASSERT_EQ(pallet(1), QStringLiteral("C 3 31.5"));
    // Gives box 101 a stored location, so that there is something for the reversal to end.
    ASSERT_EQ(run(QStringLiteral("BEGIN tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end(1, 101, NULL); END;")), QString());
    exec({"INSERT INTO TARVO_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ESTACAO) VALUES (101, 'SAIDA01')",
          "INSERT INTO TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA, ID_LOTE_ABATE, QUANTIDADE_PECA) VALUES (101, 7, 2)"});

    EXPECT_EQ(estorna(101, 1), QString());
    EXPECT_EQ(count("TARVO_PCP.LOTE_ENTRADA", QStringLiteral("ID_LOTE_ENTRADA = 101")), QStringLiteral("0"));
    // The user name differs between backends, so DECODE turns it into U when it is the session's
    // own user, and NVL2 turns the date into D when it is set. The row must carry the box number,
    // reason 1, the reversal flag 1 and the weight.
    EXPECT_EQ(value(QStringLiteral("SELECT NUMERO_CAIXA || '|' || ID_MOTIVO_ESTORNO || '|' || ESTORNO || '|' || PESO || '|'"
                                   " || DECODE(USUARIO_ESTORNO, USER, 'U', USUARIO_ESTORNO) || NVL2(DATA_ESTORNO, 'D', '-')"
                                   " FROM TARVO_PCP.LOTE_ENTRADA_ESTORNO WHERE ID_LOTE_ENTRADA = 101")),
              QStringLiteral("000000000101|1|1|10.5|UD"));
    // Whole tables can be counted here because the only rows in them were those of box 101.
    for (const char *table : {"TARVO_PCP.SEGUNDA_VIA", "TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE"})
        EXPECT_EQ(count(table), QStringLiteral("0")) << table;
    // What matters is that no location is left without an exit date.
    EXPECT_EQ(count("TARVO_PCP.ENDERECAMENTO_CAIXA", QStringLiteral("DATA_SAIDA IS NULL")), QStringLiteral("0"));
    // 31.5 - 10.5 = 21 with two boxes left, so the pallet is no longer complete.
    EXPECT_EQ(pallet(1), QStringLiteral("I 2 21"));
    // Not a failed label: nothing recorded as such.
    EXPECT_EQ(count("TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), QStringLiteral("0"));

    // Box 107 is still on pallet 1 and in every other way reversible, so blocking it isolates that
    // refusal.
    exec({"UPDATE TARVO_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 WHERE ID_LOTE_ENTRADA = 107"});
    // Box 106 is used for the two cases about the reason because it could be reversed with a good
    // one; box 103 is seeded as shipped.
    const struct {
        QVariantList args;
        const char *error;
    } cases[] = {
        {{QVariant(), 1}, "ORA-20103: Caixa não informada!"},
        {{999, 1}, "ORA-20103: Caixa 999 não cadastrada!"},
        {{106, QVariant()}, "ORA-20301: Motivo do estorno não informado!"},
        {{106, 9}, "ORA-20301: Motivo de estorno 9 não cadastrado!"},
        {{103, 1}, "ORA-20302: Caixa 000000000103 expedida não pode ser estornada!"},
        {{107, 1}, "ORA-20303: Caixa 000000000107 bloqueada não pode ser estornada!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(estorna(c.args[0], c.args[1]), QString::fromUtf8(c.error));
    }
    // Seven boxes were seeded and only 101 was reversed, so the refused calls removed nothing and
    // added no reversal.
    EXPECT_EQ(count("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("6"));
    EXPECT_EQ(count("TARVO_PCP.LOTE_ENTRADA_ESTORNO"), QStringLiteral("1"));
}

// Deletion is governed by a package variable: a plain DELETE is refused, and the same DELETE goes
// through while the variable is 1. The block sets it just before the delete and puts it back to 0
// afterwards.
TEST_P(ProductionBackends, BoxRecordsAreDeletedOnlyWhileAFailedLabelIsUndone)
{
    // With the box on a pallet, the test can also see the totals follow when it is deleted.
    ASSERT_EQ(run(QStringLiteral("BEGIN tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(1, NULL, 101); END;")), QString());
    exec({"INSERT INTO TARVO_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ESTACAO) VALUES (101, 'SAIDA01')"});
    EXPECT_EQ(run(QStringLiteral("DELETE TARVO_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 101")),
              QStringLiteral("ORA-20310: Exclusão de caixa não permitida! Utilize o estorno da etiqueta."));
    // The label job's undo: the box goes, the reason stays, the pallet follows.
    const QString undo = QStringLiteral("begin\n  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 1;\n"
                                        "  tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao := :motivo;\n"
                                        "  delete tarvo_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada;\n"
                                        "  tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao := 0;\nend;");
    // Values follow the order in which the parameters appear in the block: the reason first, then
    // the box.
    EXPECT_EQ(run(undo, {QStringLiteral("02-Impressora sem papel"), 101}), QString());
    // The reason held in the package variable ends up in the record of the box that was not
    // printed, next to the session's user and a date.
    EXPECT_EQ(value(QStringLiteral("SELECT NUMERO_CAIXA || '|' || MOTIVO || '|' || DECODE(USUARIO, USER, 'U', USUARIO)"
                                   " || NVL2(DATA, 'D', '-') FROM TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA")),
              QStringLiteral("000000000101|02-Impressora sem papel|UD"));
    EXPECT_EQ(count("TARVO_PCP.SEGUNDA_VIA"), QStringLiteral("0"));
    // Box 101 was the pallet's only one, so its totals return to zero.
    EXPECT_EQ(pallet(1), QStringLiteral("I 0 0"));
    // Package variables can be read from a SELECT on both backends. The flag is back at 0, while
    // the reason stays until it is set again.
    EXPECT_EQ(value(QStringLiteral("SELECT tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao FROM DUAL")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao FROM DUAL")),
              QStringLiteral("02-Impressora sem papel"));
    // The guard is back once the undo ended.
    EXPECT_EQ(run(QStringLiteral("DELETE TARVO_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 106")),
              QStringLiteral("ORA-20310: Exclusão de caixa não permitida! Utilize o estorno da etiqueta."));
    // Of seven boxes only 101 is gone; the refused delete left 106 in place.
    EXPECT_EQ(count("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("6"));
}

TEST_P(ProductionBackends, SecondCopiesAndManufacturingProcesses)
{
    exec({"INSERT INTO TARVO_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ESTACAO) VALUES (106, 'SAIDA01')"});
    // The insert names neither user nor date, so both must have been filled in by the database.
    EXPECT_EQ(value(QStringLiteral("SELECT DECODE(USUARIO, USER, 'U', USUARIO) || NVL2(DATA, 'D', '-') FROM TARVO_PCP.SEGUNDA_VIA")),
              QStringLiteral("UD"));

    // Box 106 has a process of its own, to show that clearing box 101 does not reach other boxes.
    exec({"INSERT INTO TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_LOTE_ENTRADA, ID_PROCESSO) VALUES (101, 1)",
          "INSERT INTO TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_LOTE_ENTRADA, ID_PROCESSO) VALUES (101, 2)",
          "INSERT INTO TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS (ID_LOTE_ENTRADA, ID_PROCESSO) VALUES (106, 1)"});
    // The leading, trailing and doubled blanks and the upper case are part of the text under test.
    const QString apagar = QStringLiteral(" BEGIN  TARVO_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO(:ID_LOTE_ENTRADA); END; ");
    EXPECT_EQ(run(apagar, {101}), QString());
    // Three rows less the two of box 101 leave the one of box 106.
    EXPECT_EQ(count("TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS"), QStringLiteral("1"));
    EXPECT_EQ(run(apagar, {999}), QStringLiteral("ORA-20103: Caixa 999 não cadastrada!"));
    EXPECT_EQ(run(apagar, {QVariant()}), QStringLiteral("ORA-20103: Caixa não informada!"));
}

// Records one good movement, then changes one argument at a time to reach each refusal, and
// finally checks which refusals left an accounting inconsistency behind.
TEST_P(ProductionBackends, StockMovementsAreRecordedAndRefusedWithTheirTexts)
{
    const QString incluir = QStringLiteral("begin\n  tarvo_pcp.pkg_conta_corrente_lote.incluir(:id, NULL, :seq, :almox, :numero, :data,\n"
                                           "    :peso, :id_origem, :tipo, :especie, :es, 0);\nend;");
    const QDateTime producao(QDate(2026, 3, 2), QTime(8, 30));
    // The values follow the ten parameters in order, so index 0 is the box, 7 the movement type
    // and 9 the side. The side is given in lower case and must be stored as S.
    const QVariantList ok = {101, 1, 1, QStringLiteral("000000000101"), producao, 10.5, 101, 1, QStringLiteral("PRD"), QStringLiteral("s")};
    EXPECT_EQ(run(incluir, ok), QString());
    // The production time is formatted in the query, so the comparison does not depend on how a
    // backend turns a date into text.
    EXPECT_EQ(value(QStringLiteral("SELECT NUMERO_CAIXA || '|' || ENTRADA_SAIDA || '|' || TIPO_MOVIMENTO || '|' || PESO || '|'"
                                   " || TO_CHAR(DATA_PRODUCAO, 'DD/MM/YYYY HH24:MI') || '|' || DECODE(USUARIO, USER, 'U', USUARIO)"
                                   " FROM TARVO_PCP.CONTA_CORRENTE_LOTE")),
              QStringLiteral("000000000101|S|1|10.5|02/03/2026 08:30|U"));

    // Each copy differs from the good list in a single position.
    QVariantList noBox = ok, wrongSide = ok, unknownType = ok, noType = ok;
    noBox[0] = QVariant();
    wrongSide[9] = QStringLiteral("X");
    unknownType[7] = 77;
    // A missing type is reported as "(vazio)" in the message, where an unknown one shows its
    // number.
    noType[7] = QVariant();
    const struct {
        QVariantList args;
        const char *error;
    } cases[] = {
        {noBox, "ORA-20601: Caixa não informada!"},
        {wrongSide, "ORA-20601: Lançamento \"X\" inválido: informe E (entrada) ou S (saída)!"},
        {unknownType, "ORA-20950: CTB_ONLINE - Inconsistência na contabilização on-line. Tipo de movimentação 77 sem configuração contábil."},
        {noType, "ORA-20950: CTB_ONLINE - Inconsistência na contabilização on-line. Tipo de movimentação (vazio) sem configuração contábil."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(run(incluir, c.args), QString::fromUtf8(c.error));
    }
    // Only the good posting is in the table; none of the four refused ones left a movement.
    EXPECT_EQ(count("TARVO_PCP.CONTA_CORRENTE_LOTE"), QStringLiteral("1"));
    // The failed postings' inconsistencies outlived their rollback: the error window lists them.
    EXPECT_EQ(run(QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;")), QString());
    // Two rows, from the unknown and the missing movement type; the cases refused with ORA-20601
    // add none. MIN picks the "(vazio)" text over the one with 77 because an opening bracket sorts
    // before a digit.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) || '|' || MIN(CHAVE) || '|' || MIN(ESPECIE) || '|' || MIN(DOCUMENTO) || '|' || MIN(DESCRICAO_ERRO)"
                                   " FROM TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("2|101|CAIXA|000000000101|Tipo de movimentação (vazio) sem configuração contábil."));
}

// Both state readers are queried before and after each attempt to finish, since closing changes
// one of them and not the other.
TEST_P(ProductionBackends, AnOrderFinishesWhenEveryItemIsConcludedAndReadersTellItsState)
{
    // The comment and the commit inside the block belong to the text under test; both backends
    // have to accept them.
    const QString encerra = QStringLiteral("begin /*PRG# 4902*/\n  tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao(:id_tabela_pcp);\n"
                                           "  commit;\nend;");
    // Joins the two readers as "state/history". The order is bound twice, under two names, and a
    // history of NULL is shown as "-".
    const auto situacao = [](int ordem) {
        return value(QStringLiteral("SELECT SUBSTR(tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:ordem), 1, 30)"
                                    " || '/' || NVL(TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(:ordem2), '-') FROM DUAL"),
                     {ordem, ordem});
    };
    // Order 100 has a started history row and order 101 has none. An order that does not exist
    // gives an empty state, not an error.
    EXPECT_EQ(situacao(100), QStringLiteral("Iniciada/A"));
    EXPECT_EQ(situacao(101), QStringLiteral("Não Iniciada/-"));
    EXPECT_EQ(situacao(999), QStringLiteral("/-"));
    // An open item keeps the order running.
    EXPECT_EQ(run(encerra, {100}), QString());
    EXPECT_EQ(situacao(100), QStringLiteral("Iniciada/A"));
    exec({"UPDATE TARVO_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 1001"});
    // With the last item concluded the same call finishes the order. The id is bound as a double
    // this time and must find the same row.
    EXPECT_EQ(run(encerra, {100.0}), QString());
    // E is the finished situation and D shows that a closing date was written.
    EXPECT_EQ(value(QStringLiteral("SELECT SITUACAO || NVL2(DATA_ENCERRAMENTO, 'D', '-') FROM TARVO_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 100")),
              QStringLiteral("ED"));
    // Finishing also ends the history period that was still running.
    EXPECT_EQ(count("TARVO_PCP.HISTORICO_HORAS_TABELA_PCP", QStringLiteral("DATA_FIM IS NULL")), QStringLiteral("0"));
    // The state now comes out as finished, while the history reader still gives the A of the last
    // period.
    EXPECT_EQ(situacao(100), QStringLiteral("Encerrada/A"));
    // A generic order (not programmed) is never finished by the package.
    EXPECT_EQ(run(encerra, {101}), QString());
    // Its only item is concluded, so the missing programmed date is what keeps this order at A.
    EXPECT_EQ(value(QStringLiteral("SELECT SITUACAO FROM TARVO_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 101")), QStringLiteral("A"));
    EXPECT_EQ(run(encerra, {999}), QStringLiteral("ORA-20401: Ordem de Produção 999 não cadastrada!"));
    EXPECT_EQ(run(encerra, {QVariant()}), QStringLiteral("ORA-20401: Ordem de Produção não informada!"));

    // The NVL turns a NULL from the function into 1, so "1" here means visible or not decided.
    const auto visivel = [](const QVariant &ordem, const QVariant &linha) {
        return value(QStringLiteral("SELECT NVL(TARVO_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(:ordem, :ID_LINHA_PRODUCAO, 'I'), 1) FROM DUAL"),
                     {ordem, linha});
    };
    EXPECT_EQ(visivel(100, 1), QStringLiteral("1"));
    EXPECT_EQ(visivel(100, 2), QStringLiteral("0"));
    EXPECT_EQ(visivel(100, QVariant()), QStringLiteral("1"));
    EXPECT_EQ(visivel(999, 1), QStringLiteral("0"));
}

// The good port is stored first, so that the final check also proves that the refusals changed
// nothing.
TEST_P(ProductionBackends, TheDetectedScalePortIsStoredOrRefused)
{
    exec({"INSERT INTO TARVO_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO) VALUES (1, 1, 'ESTACAO1')",
          "INSERT INTO TARVO_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, PORTA) VALUES (5, 1, 'COM1')"});
    const QString setar = QStringLiteral(" begin  \n   tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, \n"
                                         ":p_porta); \n end; ");
    // Blanks around the name are cut and the letters raised, so " com7 " is stored as COM7. The id
    // is passed as a double.
    EXPECT_EQ(run(setar, {5.0, QStringLiteral(" com7 ")}), QString());
    // The refused names are quoted in upper case: the port is normalised before it is judged.
    // COM21 has the right form but a number that is not accepted.
    const struct {
        QVariantList args;
        const char *error;
    } cases[] = {
        {{6, QStringLiteral("COM2")}, "ORA-20501: Balança 6 não cadastrada na estação!"},
        {{QVariant(), QStringLiteral("COM2")}, "ORA-20501: Balança não informada!"},
        {{5, QVariant()}, "ORA-20502: Porta serial não informada!"},
        {{5, QStringLiteral("/dev/ttyS0")}, "ORA-20502: Porta serial \"/DEV/TTYS0\" inválida!"},
        {{5, QStringLiteral("COM21")}, "ORA-20502: Porta serial \"COM21\" inválida!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(run(setar, c.args), QString::fromUtf8(c.error));
    }
    // Read without a condition because the table has a single row.
    EXPECT_EQ(value(QStringLiteral("SELECT PORTA FROM TARVO_PCP.PARAMETRO_BALANCA_ITEM")), QStringLiteral("COM7"));
}

TEST_P(ProductionBackends, DatabaseErrorsReadInTheOperatorsWords)
{
    // Messages in both Oracle's and SQLite's wording go in, as either can reach the operator. The
    // package's own errors lose their code and the ORA-06512 trace line; known errors get a fixed
    // sentence, with the object's name when the message has one. The last row has a name with
    // backslashes and a digit, which must come out unchanged although \1 means a captured group in
    // a regular expression replacement.
    const struct {
        const char *error;
        const char *text;
    } cases[] = {
        {"ORA-20102: Pallet 5 encerrado!", "Pallet 5 encerrado!"},
        {"ORA-20310: Exclusão não permitida\nORA-06512: at \"TARVO_PCP.TRG\", line 4", "Exclusão não permitida"},
        {"ORA-00001: unique constraint (TARVO_PCP.PK_PALLET) violated", "Registro já cadastrado (chave duplicada: TARVO_PCP.PK_PALLET)."},
        {"ORA-00001: unique constraint violated", "Registro já cadastrado (chave duplicada)."},
        {"NOT NULL constraint failed: TARVO_PCP.PALLET.TIPO", "Campo obrigatório não informado (TARVO_PCP.PALLET.TIPO)."},
        {"ORA-02290: check constraint violated", "Valor não permitido para o campo."},
        {"ORA-02292: integrity constraint (X.FK) violated - child record found", "O registro possui dependentes e não pode ser excluído."},
        {"database is locked", "Registro em uso por outro usuário. Tente novamente em instantes."},
        {"ORA-01722: invalid number", "Número inválido."},
        {"ORA-01979: missing or invalid password for role 'TARVO_USER'", "Senha do papel de acesso inválida."},
        {"no such table: TARVO_PCP.X", "Tabela ou visão inexistente (TARVO_PCP.X)."},
        {"no such table: C:\\temp\\1", "Tabela ou visão inexistente (C:\\temp\\1)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // The message is bound, not pasted into the SQL, so its quotes and line breaks need no
        // escaping.
        EXPECT_EQ(value(QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual"), {QString::fromUtf8(c.error)}),
                  QString::fromUtf8(c.text));
    }
}

// Inconsistencies are first collected and reach the table only through grava_inconsistencia. The
// test checks that writing empties the collection and that zeroing drops it unwritten.
TEST_P(ProductionBackends, AccountingInconsistenciesAreKeptUntilWrittenOrForgotten)
{
    const QString adiciona = QStringLiteral("BEGIN TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia(:c, :e, :d, :t); END;");
    const QString grava = QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    const QString zera = QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;END;");
    EXPECT_EQ(run(grava), QString()); // nothing pending yet
    // Set before the inconsistency is added, so that the written row can be told from one under
    // the default company 1.
    ASSERT_EQ(run(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(2); END;")), QString());
    EXPECT_EQ(run(adiciona, {QStringLiteral("77"), QStringLiteral("CAIXA"), QStringLiteral("000000077007"),
                             QStringLiteral("Conta contábil não configurada")}),
              QString());
    EXPECT_EQ(run(grava), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT CODIGO_EMPRESA || '|' || CHAVE || '|' || DOCUMENTO || '|' || DESCRICAO_ERRO"
                                   " FROM TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("2|77|000000077007|Conta contábil não configurada"));
    // Written once; zeroing forgets what was pending.
    EXPECT_EQ(run(grava), QString());
    // Only the description is required; key, kind and document may be NULL.
    EXPECT_EQ(run(adiciona, {QVariant(), QVariant(), QVariant(), QStringLiteral("x")}), QString());
    EXPECT_EQ(run(zera), QString());
    EXPECT_EQ(run(grava), QString());
    // Still the single row from company 2: neither the second write nor the zeroed entry added
    // another.
    EXPECT_EQ(count("TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO"), QStringLiteral("1"));
    EXPECT_EQ(run(adiciona, {QVariant(), QVariant(), QVariant(), QVariant()}),
              QStringLiteral("ORA-20950: Descrição da inconsistência não informada!"));
}

// Four small routines that share nothing but the plant; each part inserts the rows it needs just
// before using them.
TEST_P(ProductionBackends, LayoutUseCompanyPermissionPackagingWeightAndLotOrigin)
{
    const QString usa = QStringLiteral(" begin    tarvo_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp);  end; ");
    exec({"INSERT INTO TARVO_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO) VALUES (5, 'CAIXA')"});
    // The same layout is used twice, once with an integer and once with a double id. Both must
    // count, which gives the 2 below.
    EXPECT_EQ(run(usa, {5}), QString());
    EXPECT_EQ(run(usa, {5.0}), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT QUANTIDADE_UTILIZACOES || NVL2(DATA_ULTIMA_UTILIZACAO, 'D', '-') FROM TARVO_VEN.LAYOUT_EXP")),
              QStringLiteral("2D"));
    EXPECT_EQ(run(usa, {6}), QStringLiteral("ORA-20201: Layout 6 não cadastrado!"));
    EXPECT_EQ(run(usa, {QVariant()}), QStringLiteral("ORA-20201: Layout não informado!"));

    // Answers for the session's own user, so the company is the only argument.
    const auto permitida = [](const QVariant &empresa) {
        return value(QStringLiteral("SELECT TARVO.PERMISSAO_EMPRESA(:e) FROM DUAL"), {empresa});
    };
    EXPECT_EQ(permitida(2), QStringLiteral("1")); // a user without companies works in all
    // Company 9 is not registered, so it is refused even to a user without any restriction.
    EXPECT_EQ(permitida(9), QStringLiteral("0"));
    // The first company row for the user ends the free access: from here on company 1 is allowed
    // and company 2, allowed a moment ago, is not.
    ASSERT_EQ(run(QStringLiteral("INSERT INTO TARVO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT USER, 1 FROM DUAL")), QString());
    EXPECT_EQ(permitida(1), QStringLiteral("1"));
    EXPECT_EQ(permitida(2), QStringLiteral("0"));
    EXPECT_EQ(permitida(QVariant()), QStringLiteral("0"));

    // Lot 7 leads through purchase order 1 to a farm with city and state, lot 8 through order 2 to
    // one with only a name.
    exec({"INSERT INTO TARVO_MAT.EMBALAGEM (ID_EMBALAGEM, DESCRICAO, PESO, PESO_EMBALAGEM_INDIVIDUAL) VALUES (1, 'CAIXA 20 KG', 0.8, 0.05)",
          "UPDATE TARVO_VEN.PRODUTO SET ID_EMBALAGEM = 1 WHERE SEQUENCIAL_PRODUTO = 1",
          "INSERT INTO TARVO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, CIDADE, UF) VALUES (1, 'FAZENDA BOA VISTA', 'CAMPO GRANDE', 'MS')",
          "INSERT INTO TARVO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME) VALUES (2, 'SITIO SEM CIDADE')",
          "INSERT INTO TARVO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL) VALUES (1, 1, 1)",
          "INSERT INTO TARVO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL) VALUES (2, 1, 2)",
          "INSERT INTO TARVO_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, ID_ORDEM_COMPRA_GADO) VALUES (7, 3, 1)",
          "INSERT INTO TARVO_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, ID_ORDEM_COMPRA_GADO) VALUES (8, 4, 2)"});
    const auto tara = [](const QVariant &codigo, const QVariant &pecas) {
        return value(QStringLiteral("SELECT NVL(TARVO_VEN.PESO_BRUTO_PRODUTO(:codigo, :p_qtd_pc), 0) FROM DUAL"), {codigo, pecas});
    };
    // The packaging weighs 0.8 and each piece's own wrapping 0.05, so 4 pieces give 0.8 + 4 x 0.05
    // = 1.
    EXPECT_EQ(tara(QStringLiteral("1001"), 4), QStringLiteral("1"));
    // With no pieces only the 0.8 of the packaging is left. The product code is stored as text and
    // passed here as a number.
    EXPECT_EQ(tara(1001, 0), QStringLiteral("0.8"));
    // There is no product 9999, and the query gives 0 for it.
    EXPECT_EQ(tara(QStringLiteral("9999"), 1), QStringLiteral("0"));
    const auto origem = [](int lote) {
        return value(QStringLiteral("SELECT NVL(tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade(:l), '-') FROM DUAL"), {lote});
    };
    // City and state are added only when the farm has them: the second farm gives its bare name,
    // without a dash or a slash. An unknown lot gives NULL, shown as "-".
    EXPECT_EQ(origem(7), QStringLiteral("FAZENDA BOA VISTA - CAMPO GRANDE/MS"));
    EXPECT_EQ(origem(8), QStringLiteral("SITIO SEM CIDADE"));
    EXPECT_EQ(origem(9), QStringLiteral("-"));
}

// The library's password dialogs ask the database; the hash format is the same on both.
TEST_P(ProductionBackends, UserPasswordsAreCheckedAgainstTheirHashes)
{
    // Used for every password that is meant to be accepted; a count of 1000 is refused below.
    const int iterations = 100000;
    // Storing a password goes straight to the raw handle and has one function per backend, so this
    // is the place where the test has to tell them apart. Everything after it runs through the
    // library on both.
    if (postgres()) {
        hostdb::pg::setUserPassword(m_pg, QStringLiteral("supervisor"), QStringLiteral("chefe#1"), iterations);
        hostdb::pg::setUserPassword(m_pg, QStringLiteral("OPERADOR"), QStringLiteral("linha#2"), iterations);
        // A blank password is refused, and so is too low an iteration count, each with an
        // exception.
        EXPECT_THROW(hostdb::pg::setUserPassword(m_pg, QStringLiteral("X"), QStringLiteral(" "), iterations), hostdb::Error);
        EXPECT_THROW(hostdb::pg::setUserPassword(m_pg, QStringLiteral("X"), QStringLiteral("y"), 1000), hostdb::Error);
    } else {
        hostdb::setUserPassword(m_sqlite, QStringLiteral("supervisor"), QStringLiteral("chefe#1"), iterations);
        hostdb::setUserPassword(m_sqlite, QStringLiteral("OPERADOR"), QStringLiteral("linha#2"), iterations);
    }
    // The lock is set after the password is stored, so the refusal further down cannot come from a
    // missing or wrong hash.
    ASSERT_EQ(run(QStringLiteral("UPDATE FL_USERS SET LOCKED = 1 WHERE USERNAME = 'OPERADOR'")), QString());
    // Gives "1" for a match and "0" otherwise; an unknown user is a plain "0" and not an error.
    const auto prova = [](const QString &usuario, const QString &senha) {
        return value(QStringLiteral("SELECT /*PRG #4760*/ FL_AUTH.VERIFY_PASSWORD(:USUARIO, :SENHA) OK FROM DUAL"), {usuario, senha});
    };
    // The password was stored for "supervisor" in lower case and is found under the upper-case
    // name.
    EXPECT_EQ(prova(QStringLiteral("SUPERVISOR"), QStringLiteral("chefe#1")), QStringLiteral("1"));
    EXPECT_EQ(prova(QStringLiteral("SUPERVISOR"), QStringLiteral("chefe#2")), QStringLiteral("0"));
    EXPECT_EQ(prova(QStringLiteral("NINGUEM"), QStringLiteral("chefe#1")), QStringLiteral("0"));
    EXPECT_EQ(prova(QStringLiteral("OPERADOR"), QStringLiteral("linha#2")), QStringLiteral("0")); // locked
    // The same user is listed in ALL_USERS under the upper-case name, and the first user created
    // has the same id on both backends.
    EXPECT_EQ(value(QStringLiteral("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = UPPER(:USERNAME)"), {QStringLiteral("supervisor")}),
              QStringLiteral("101"));
}

// The suite must be instantiated for this derived fixture separately; the line for PlantBackends
// does not cover its tests.
INSTANTIATE_ON_BOTH_BACKENDS(ProductionBackends);

} // namespace
