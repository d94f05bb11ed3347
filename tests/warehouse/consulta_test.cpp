// The label lookup on the plant database: barcode cutting, current and reversed boxes, the
// history's order and colours, movements and traceability.
#include "WarehousePlant.h"

#include "warehouse/rules/ConsultaEtiqueta.h"

namespace {

// Every case runs on the embedded plant and on a plant server.
class ConsultaTest : public WarehousePlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // The fixture's base asks for the backend here, so the test parameter decides which database a
    // case runs on.
    PlantBackend backend() const override { return GetParam(); }
    void SetUp() override
    {
        WarehousePlantTest::SetUp();
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (1, 1, 'DESOSSA', 'D');
INSERT INTO "TARVO_PCP.FAMILIA" VALUES (3, 'CORTES');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, DATA_PROGRAMACAO, CODIGO_FAMILIA)
VALUES (900, 1, 'OP TESTE', 1, %1, 3);
INSERT INTO "TARVO_PCP.SETOR_INDUSTRIA" VALUES (1, 'QUALIDADE');
INSERT INTO "TARVO_PCP.MOTIVO_BLOQUEIO" VALUES (4, 'ANALISE');
INSERT INTO "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" VALUES (1, 'PESO INCORRETO');
INSERT INTO "TARVO_VEN.CATEGORIA_PEDIDO" VALUES (1, 'VENDA');
INSERT INTO "TARVO_VEN.PEDIDO" (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO, DATA_FATURAMENTO)
VALUES (72, 1, 10, 1, %2);
INSERT INTO "TARVO_VEN.ITEM_PEDIDO" (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (71, 72, 1);
INSERT INTO "TARVO_VEN.ITEM_PEDIDO_LOTE" (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE_ENTRADA, PESO, DATA_MOVIMENTACAO, USUARIO_CRIACAO)
VALUES (70, 71, 1, 20.4, %3, 'EXPEDICAO');
INSERT INTO "TARVO_MAT.NOTA_SAIDA" (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE)
VALUES (73, 1234, '1', 'NF', 72, 10);
)")
                 .arg(data(45000), data(45004), data(45003)));
        // Box 1: produced, blocked, released, shipped and invoiced; stored at address 520.
        caixa(1, 1, QVariant(), QStringLiteral("CODIGO_ALMOXARIFADO = 1, ID_TABELA_PCP = 900, DATA_ETIQUETA = %1, "
                                               "ID_ITEM_PEDIDO_LOTE = 70, ID_CAMARA = 7, ID_ENDERECO_ALMOXARIFADO = 520, "
                                               "TARA_TOTAL = 1.5, QUANTIDADE = 6")
                                    .arg(data(45000.25)));
        // Box 1 is blocked at 45001 and released at 45002. It leaves address 501 at the same
        // moment, 45001.5, at which it enters 520, and the missing exit date leaves it there. Box
        // 2 is written only to the reversal table, never as a current box.
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.HIST_BLOQUEIO_LOTE_ENTRADA" (ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO, USUARIO, CODIGO_SETOR, CODIGO_MOTIVO_BLOQUEIO)
VALUES (1, 1, %1, 'ANALISTA', 1, 4), (1, 0, %2, 'ANALISTA', 1, 4);
INSERT INTO "TARVO_PCP.ENDERECAMENTO_CAIXA" (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA, DATA_SAIDA, USUARIO)
VALUES (1, 7, 501, %3, %4, 'TARVO'), (1, 7, 520, %4, NULL, 'TARVO');
INSERT INTO "TARVO_PCP.LOTE_ENTRADA_ESTORNO" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA_ETIQUETA,
  DATA_ESTORNO, USUARIO_ESTORNO, ID_MOTIVO_ESTORNO, ID_TABELA_PCP, PESO, ESTORNO, ID_ENDERECO_ALMOXARIFADO)
VALUES (2, '000000002001', 1, 1, %5, %3, 'SUPERVISOR', 1, 900, 19, 1, 501);
)")
                 .arg(data(45001), data(45002), data(45000.5), data(45001.5), data(45000)));
    }

    // Turns each history row into one text of sequence, operation, status, colour and weight, in
    // the order the lookup delivers them, so a wrong order fails a comparison just as a wrong
    // value does.
    QStringList historico()
    {
        QStringList linhas;
        for (const auto &r : consulta.Q_Operacoes.allRows()) {
            // Columns are found by name, so the lookup's query may reorder them.
            auto v = [&](const char *c) { return r.at(static_cast<size_t>(consulta.Q_Operacoes.fieldIndex(QString::fromLatin1(c)))); };
            linhas << QStringLiteral("%1|%2|%3|%4|%5").arg(v("SEQUENCIA_OPERACAO").toString(), v("OPERACAO").toString(),
                                                          v("STATUS").toString(), v("COR").toString(), v("PESO_OPERACAO").toString());
        }
        return linhas;
    }

    // Each test gets a new fixture and with it a new lookup, so no box stays open from one case to
    // the next.
    ConsultaEtiqueta consulta;
};

} // namespace

TEST_P(ConsultaTest, BarcodesAreCutByTheCompanysLayouts)
{
    struct Caso {
        QString codigo;
        // The optional separates two outcomes: a code that fits no layout gives an empty number,
        // which is not the same as no value.
        std::optional<QString> numero;
    };
    // A full label has 32 digits, of which the last 12 are the box number: nine digits of number
    // and three of plant code.
    const QList<Caso> casos = {
        {QStringLiteral("000000001001"), QStringLiteral("000000001001")},                      // number + plant code
        {QStringLiteral("00001001020500150124000000001001"), QStringLiteral("000000001001")},  // full label
        {QStringLiteral("12345"), QString()},                                                  // no layout: empty number
    };
    for (const Caso &c : casos)
        EXPECT_EQ(consulta.recortaNumeroCaixa(c.codigo, 1), c.numero) << c.codigo.toStdString();
    // This asks only whether some layout fits the code, without cutting it.
    EXPECT_TRUE(consulta.parametrizado(QStringLiteral("000000001001")));
    EXPECT_FALSE(consulta.parametrizado(QStringLiteral("12345")));
    // Without the plant code the number is the nine digits.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" SET IMPRIME_EMPRESA = 0)"));
    // The same object sees the changed parameter, so it must not hold on to the layout from the
    // calls above. Of 000000001001 the trailing 001 now falls away.
    EXPECT_EQ(consulta.recortaNumeroCaixa(QStringLiteral("000000001001"), 1), QStringLiteral("000000001"));
}

TEST_P(ConsultaTest, ALiveBoxShowsItsDataAndItsHistoryNewestFirst)
{
    // Opening the box fills both the single values and the history that the following checks read.
    ASSERT_TRUE(consulta.abreCaixa(QStringLiteral("000000001001")));
    EXPECT_EQ(consulta.valor(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("1001 - PICANHA"));
    // The label date was stored as 45000.25, and a quarter of a day is six in the morning.
    EXPECT_EQ(consulta.valor(QStringLiteral("DATA_ETIQUETA")).toString(), QStringLiteral("15/03/2023 06:00:00"));
    // Gross weight is the net 20.5 plus the tare of 1.5.
    EXPECT_DOUBLE_EQ(consulta.valor(QStringLiteral("PESO_BRUTO")).toDouble(), 22.0);
    EXPECT_EQ(consulta.valor(QStringLiteral("ENDERECO")).toString(), QStringLiteral("AREA LIVRE"));
    EXPECT_EQ(consulta.valor(QStringLiteral("CAMARA")).toString(), QStringLiteral("CAMARA 01"));
    EXPECT_EQ(consulta.valor(QStringLiteral("ALMOXARIFADO")).toString(), QStringLiteral("1 - ESTOQUE"));
    // The two sale lines show 20.40, the weight on the shipping line, while the production lines
    // show the box's own 20.50. The sequence numbers run from the oldest operation, so the newest
    // has the highest.
    EXPECT_EQ(historico(), (QStringList{QStringLiteral("5|Faturamento|Vendida|2|20.40 Kg"),
                                        QStringLiteral("4|Expedição|Expedida|0|20.40 Kg"),
                                        QStringLiteral("3|Produção Desbloqueada|Desbloqueada|0|20.50 Kg"),
                                        QStringLiteral("2|Produção Bloqueada|Bloqueada|1|20.50 Kg"),
                                        QStringLiteral("1|Produção|Produzida|0|20.50 Kg")}));
    // The box takes its colour from the newest line: code 2, sold, is grey.
    EXPECT_EQ(consulta.corAtual(), QColor(128, 128, 128));
    // The lines of one kind.
    consulta.Q_Operacoes.first();
    // Three steps from the newest line, number 5, lead to number 2, the blocking.
    consulta.Q_Operacoes.next();
    consulta.Q_Operacoes.next();
    consulta.Q_Operacoes.next();
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_3")).asString(), QStringLiteral("Usuário: ANALISTA"));
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_5")).asString(), QStringLiteral("Setor Responsável: 1 - QUALIDADE"));
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_6")).asString(), QStringLiteral("Motivo Bloqueio: 4 - ANALISE"));
    // An unused line holds one blank, not an empty text.
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_1")).asString(), QStringLiteral(" "));
    // Its addressing movements, oldest first.
    fl::db::Query mov;
    // The movements are opened into a query of the caller's, by the box's id and not by its label
    // number.
    ASSERT_TRUE(ConsultaEtiqueta::abreEnderecamento(mov, 1));
    EXPECT_EQ(mov.recordCount(), 2);
    mov.first();
    // The first row is the address the box has already left; the current one, 520, comes second.
    EXPECT_EQ(mov.field(QStringLiteral("DESCRICAO_ENDERECO")).asString(), QStringLiteral("RUA 1 POSICAO 01"));
    EXPECT_EQ(mov.field(QStringLiteral("DESCRICAO_CAMARA")).asString(), QStringLiteral("CAMARA 01"));
}

TEST_P(ConsultaTest, AReversedBoxIsFoundWithItsReversalInRed)
{
    ASSERT_TRUE(consulta.abreCaixa(QStringLiteral("000000002001")));
    // The reversal is the whole history: no production line appears although the row carries a
    // label date. The weight is the 19 stored with the reversal.
    EXPECT_EQ(historico(), QStringList{QStringLiteral("1|Estorno Produção|Estornada|1|19.00 Kg")});
    // Colour code 1 on the newest line gives red.
    EXPECT_EQ(consulta.corAtual(), QColor(255, 0, 0));
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_1")).asString(), QStringLiteral("Usuário: SUPERVISOR"));
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_2")).asString(), QStringLiteral("Motivo: 1 - PESO INCORRETO"));
    EXPECT_EQ(consulta.Q_Operacoes.field(QStringLiteral("LINHA_5")).asString(), QStringLiteral("OP: 900 - OP TESTE"));
    // Its address is shown, but its movements need the box among the current ones.
    EXPECT_EQ(consulta.valor(QStringLiteral("ENDERECO")).toString(), QStringLiteral("RUA 1 POSICAO 01"));
    fl::db::Query mov;
    // The result is false because box 2 exists only in the reversal table.
    EXPECT_FALSE(ConsultaEtiqueta::abreEnderecamento(mov, 2));
}

TEST_P(ConsultaTest, UnknownBoxesAndBoxesWithoutHistory)
{
    EXPECT_FALSE(consulta.abreCaixa(QStringLiteral("000000999001")));
    // A failed lookup must also leave the object saying that no box is open.
    EXPECT_FALSE(consulta.caixaEncontrada());
    EXPECT_FALSE(consulta.abreCaixa(QString()));
    // A box found without any history row: green, empty status.
    caixa(3, 1, QVariant(), QStringLiteral("CODIGO_ALMOXARIFADO = 1, ID_ITEM_RECEPCAO_PRODUTO = 5"));
    // The box names receipt item 5, which this test does not insert, so neither a production nor a
    // receiving line comes out. Being found and having a history are separate things, and the
    // lookup still succeeds.
    ASSERT_TRUE(consulta.abreCaixa(QStringLiteral("000000003001")));
    EXPECT_TRUE(historico().isEmpty());
    EXPECT_EQ(consulta.corAtual(), QColor(0, 128, 0));
}

TEST_P(ConsultaTest, TraceabilityOfOffalByTheLotsOfItsOrdersDay)
{
    // Both lots are slaughtered on day 45000, the day of production order 900, but only the first
    // has a carcass weighing.
    exec(QStringLiteral(R"(
UPDATE "TARVO_VEN.PRODUTO" SET TIPO_CLASSIFICACAO = 'MIU' WHERE SEQUENCIAL_PRODUTO = 3;
INSERT INTO "TARVO_PEC.PROPRIEDADE_RURAL" (ID_PROPRIEDADE_RURAL, NOME, CIDADE, UF) VALUES (1, 'FAZENDA X', 'DOURADOS', 'MS');
INSERT INTO "TARVO_PEC.ORDEM_COMPRA_GADO" (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL) VALUES (1, 1, 1);
INSERT INTO "TARVO_PEC.LOTE_ABATE" (ID_LOTE_ABATE, CODIGO_EMPRESA, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO) VALUES (1, 1, 7, %1, 1), (2, 1, 8, %1, 1);
INSERT INTO "TARVO_PEC.CARCACA_PESAGEM" (ID_LOTE_ABATE, PESO) VALUES (1, 250);
)")
             .arg(data(45000)));
    // Box 5 has no direct link to a lot. It belongs to order 900, and the lots are found through
    // that order's day.
    caixa(5, 3, QVariant(), QStringLiteral("CODIGO_ALMOXARIFADO = 1, ID_TABELA_PCP = 900"));
    fl::db::Query q;
    // The date is day 45000 at midnight, the same value the lots carry.
    ASSERT_TRUE(ConsultaEtiqueta::abreDetalhe(q, 5, QDateTime(QDate(2023, 3, 15), QTime())));
    EXPECT_EQ(q.recordCount(), 1); // lot 8 has no carcass weighing
    q.first();
    EXPECT_EQ(q.field(QStringLiteral("LOTE_RECEPCAO")).asInteger(), 7);
    EXPECT_EQ(q.field(QStringLiteral("PROCEDENCIA")).asString(), QStringLiteral("FAZENDA X - DOURADOS/MS"));
    // The weight shown is 20.5, not the 250 of the carcass weighing.
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("PESO")).asFloat(), 20.5);
    // Box 1 without a valid date has no detail to show, and the call says so by returning false.
    EXPECT_FALSE(ConsultaEtiqueta::abreDetalhe(q, 1, QDateTime()));
}

// Each case is run once per backend, and the name function makes the two runs distinguishable in
// the output.
INSTANTIATE_TEST_SUITE_P(, ConsultaTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);
