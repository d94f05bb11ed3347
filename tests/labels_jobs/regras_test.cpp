// Box rules without a thread: box numbers, every validation text in its order, the box record
// and its side records, and each undo code leaving nothing of the box.

#include "labels_jobs/JobPlant.h"

#include "labels/jobs/U_GeraEtiquetaProducao.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "platform/ui/report/NumberFormat.h"

using namespace fl::labels;

namespace {

// Fixture that calls the box rules directly, with no job thread or printer. A test fills etq, runs
// one or more RegrasCaixa methods on it and then reads the plant tables and the messages collected
// in vistas. The label is shared state: the rules read their input from it and write results back,
// such as the factory code and the generated box id.
class Regras : public JobPlantTest {
protected:
    void SetUp() override
    {
        JobPlantTest::SetUp();
        etq = etiquetaCaixa(QStringLiteral("LPT1"));
        // The handler belongs to this msg object and runs on the test's own thread, so vistas
        // needs no lock. Text, font size and sound flag are kept in the order the messages were
        // shown.
        msg.exibidor = [this](const QString &t, int f, bool s) { vistas.push_back({t, f, s}); };
    }
    // Builds a new rules object over the same etq and msg with every call. Results written to the
    // label therefore carry over from one call to the next, and resetting etq is enough to start a
    // new box.
    RegrasCaixa regras() { return RegrasCaixa(etq, QStringLiteral("Data_Base"), msg); }

    TEtiqueta etq;
    MensagemJob msg;
    QList<MensagemVista> vistas;
};

} // namespace

TEST_F(Regras, BoxNumberFromMaskFactoryCodeAndSequence)
{
    exec(QStringLiteral("UPDATE FL_SEQUENCES SET LAST_VALUE = 41 WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'"));
    RegrasCaixa r = regras();
    // LAST_VALUE 41 makes the next number 42. Mask '000000' pads it to 000042 and factory code 7
    // follows as 007. The label itself receives the code unpadded, as the next check shows.
    EXPECT_EQ(r.GeraNumeroCaixa(), QStringLiteral("000042007"));
    EXPECT_EQ(etq.codigoFabricaCodBar, QStringLiteral("7"));

    // Winding the sequence back never hands 42 out again: numbers already printed stay unique.
    exec(QStringLiteral("UPDATE \"TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA\" SET FORMATO_NUMERO_CAIXA = NULL, IMPRIME_EMPRESA = 0"));
    exec(QStringLiteral("UPDATE FL_SEQUENCES SET LAST_VALUE = 41 WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'"));
    // Without a mask and with IMPRIME_EMPRESA at 0 the number is eight digits and no factory code
    // is added. The value is 43 although the stored sequence again says 41.
    EXPECT_EQ(r.GeraNumeroCaixa(), QStringLiteral("00000043"));

    // No sequence: an empty number, never an exception.
    exec(QStringLiteral("DELETE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'"));
    EXPECT_EQ(r.GeraNumeroCaixa(), QString());
}

TEST_F(Regras, NumberMasksAndPlcString)
{
    // Masks use a dot for decimals and a comma for thousands, while the output is Brazilian:
    // 1234.5 under "#,##0.000" gives 1.234,500. Digits beyond the mask are rounded, so 3.456 with
    // two decimals gives 3,46, and literal text such as " Kg" is kept.
    EXPECT_EQ(fl::report::formatNumber(12.5, QStringLiteral("0.000 Kg")), QStringLiteral("12,500 Kg"));
    EXPECT_EQ(fl::report::formatNumber(1234.5, QStringLiteral("#,##0.000")), QStringLiteral("1.234,500"));
    EXPECT_EQ(fl::report::formatNumber(3.456, QStringLiteral("#####0.00")), QStringLiteral("3,46"));
    EXPECT_EQ(fl::report::formatNumber(7, QStringLiteral("000")), QStringLiteral("007"));
    // The parts are the prefix, the pieces padded to two digits and the weight in grams, joined by
    // percent signs: 3 pieces and 12.5 kg give %03 and %12500g.
    EXPECT_EQ(StringPLC(QStringLiteral("ABC"), 3, 12.5), QStringLiteral("ABC%03%12500g"));
}

// One way to spoil an otherwise valid box. prepara changes the label, or the plant's rows through
// the test object it is given; texto and fonte are the message text and font size that must
// follow.
struct CasoValidacao {
    const char *nome;
    std::function<void(TEtiqueta &, JobPlantTest &)> prepara;
    QString texto;
    int fonte;
};

TEST_F(Regras, EveryValidationTextAndFont)
{
    // The hour matters: at 15:00, an expiry date of today at midnight is already in the past,
    // which is what the "validade de hoje a meia-noite" case relies on.
    const QDateTime agora(QDate(2026, 12, 15), QTime(15, 0));
    // Every row breaks a single rule, so exactly one message is expected from it. In the
    // production date case the limit is today plus the plant's 2 future stock days: 15/12 gives
    // 17/12, and the label's date three days ahead, 18/12, is past it.
    const std::vector<CasoValidacao> casos = {
        {"linha T sem codigo de fabrica",
         [](TEtiqueta &e, JobPlantTest &) { e.origemProcessoLinha = QStringLiteral("T"); e.imprimeCodigoFabricaCodBar = true; e.codigoFabricaCodBar.clear(); },
         QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 1"), 20},
        {"ordem", [](TEtiqueta &e, JobPlantTest &) { e.idTabelaPcp = 999; },
         QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24},
        {"lote", [](TEtiqueta &e, JobPlantTest &) { e.numeroLote = 77; }, QStringLiteral("Informe o Lote!"), 35},
        {"produto", [](TEtiqueta &e, JobPlantTest &) { e.codigoProduto = QStringLiteral("  "); }, QStringLiteral("Informe o Produto!"), 35},
        {"pecas", [](TEtiqueta &e, JobPlantTest &) { e.qtdPC = 0; }, QStringLiteral("Informe a Quantidade de Peças!"), 35},
        {"tara", [](TEtiqueta &e, JobPlantTest &) { e.validaTara = true; e.tara = -0.1; }, QStringLiteral("Tara inválida, não pode ser negativa!"), 30},
        {"peso zero", [](TEtiqueta &e, JobPlantTest &) { e.validaPeso = true; e.pesoLiquido = 0; }, QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30},
        {"minimo", [](TEtiqueta &e, JobPlantTest &) { e.validaQtdMinima = true; e.qtdPcMinima = 5; },
         QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )"), 20},
        {"maximo", [](TEtiqueta &e, JobPlantTest &) { e.validaQtdMaxima = true; e.qtdPcMaxima = 2; },
         QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 2 )"), 20},
        {"pausa", [](TEtiqueta &, JobPlantTest &p) { p.run(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET SITUACAO = 'P'")); },
         QStringLiteral("Item em Pausa!"), 35},
        {"concluido", [](TEtiqueta &, JobPlantTest &p) { p.run(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET SITUACAO = 'C'")); },
         QStringLiteral("Item já concluído!"), 35},
        {"producao manual", [](TEtiqueta &, JobPlantTest &p) { p.run(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET QUANTIDADE_PRODUZIDA = 4")); },
         QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto 1001 e OP 100 !"), 18},
        {"idioma", [](TEtiqueta &e, JobPlantTest &) { e.validaIdiomaProduto = true; e.idIdioma = 2; },
         QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20},
        {"faixa de peso", [](TEtiqueta &e, JobPlantTest &) { e.validaPesoMinimoMaximo = true; e.pesoMinimo = 13; e.pesoMaximo = 20; },
         QStringLiteral("Peso inválido!\rDeve estar entre 13,000 Kg e 20,000 Kg"), 23},
        {"data de producao", [agora](TEtiqueta &e, JobPlantTest &) { e.validarDataValidade = true; e.dataProducao = agora.addDays(3); },
         QStringLiteral("Data de Produção(18/12/2026) inválida!!\rA maior data possível setada nos parâmetros de Materiais (parâmetro "
                        "\"Dias Futuro Estoque\") é 17/12/2026.\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção."),
         20},
        {"validade de hoje a meia-noite", [agora](TEtiqueta &e, JobPlantTest &) { e.dataValidade = QDateTime(agora.date(), QTime(0, 0)); },
         QStringLiteral("Data de Validade(15/12/2026) inválida!!"), 20},
        {"ordem nao iniciada", [](TEtiqueta &e, JobPlantTest &) { e.utilizaRendimento = true; e.origemProcessoLinha = QStringLiteral("D"); },
         QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25},
    };
    for (const CasoValidacao &c : casos) {
        SCOPED_TRACE(c.nome);
        // Some cases pause, conclude or add manual production to the item. Restoring it before
        // each case keeps one case's change from deciding the next one's message.
        exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET SITUACAO = 'A', QUANTIDADE_PRODUZIDA = NULL"));
        fl::db::ServerClock::setFixed(agora);
        etq = etiquetaCaixa(QStringLiteral("LPT1"));
        etq.dataProducao = agora;
        etq.dataValidade = agora.addDays(30);
        vistas.clear();
        // The spoiling step runs last, after the label has been given valid dates, so nothing
        // overwrites it before the rules see it.
        c.prepara(etq, *this);
        RegrasCaixa r = regras();
        EXPECT_FALSE(r.ValidaEtiqueta());
        // Must be a fatal check, because the lines below index vistas[0]. It also catches a second
        // rule firing on the same box.
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_EQ(vistas[0].texto, c.texto);
        EXPECT_EQ(vistas[0].fonte, c.fonte);
        EXPECT_TRUE(vistas[0].som);
    }
    // A valid box passes without a message; "RE" skips the order checks (pieces 0 passes).
    etq = etiquetaCaixa(QStringLiteral("LPT1"));
    // The plant is valid again at this point: the loop restored the item for the last case, and
    // that case touched only the label. The clock is still fixed at agora, so an expiry 30 days
    // later is accepted.
    etq.dataValidade = agora.addDays(30);
    vistas.clear();
    EXPECT_TRUE(regras().ValidaEtiqueta());
    // Zero pieces would normally bring "Informe a Quantidade de Peças!". vistas is not cleared
    // between the two calls, so the final check covers both of them.
    etq.qtdPC = 0;
    etq.operacaoProcessoTela = QStringLiteral("RE");
    EXPECT_TRUE(regras().ValidaEtiqueta());
    EXPECT_TRUE(vistas.isEmpty());
}

TEST_F(Regras, ValidationsRunInTheirOrder)
{
    // Order check stops the chain of order checks; language and weight range still run after it,
    // the expiry check (only while valid) does not.
    fl::db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    // Five things are wrong but three messages are expected. Order 999 is reported and ends the
    // order checks, so lot 77 stays silent. Language 2 is reported, and so is the box's 12.5 kg
    // against a range of 20 to 30. The expired date is then skipped because the label has already
    // failed.
    etq.idTabelaPcp = 999;
    etq.numeroLote = 77;
    etq.validaIdiomaProduto = true;
    etq.idIdioma = 2;
    etq.validaPesoMinimoMaximo = true;
    etq.pesoMinimo = 20;
    etq.pesoMaximo = 30;
    etq.dataValidade = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    EXPECT_FALSE(regras().ValidaEtiqueta());
    ASSERT_EQ(vistas.size(), 3);
    EXPECT_TRUE(vistas[0].texto.startsWith(QStringLiteral("Ordem de Produção não informada!")));
    EXPECT_EQ(vistas[1].texto, QStringLiteral("Idioma não cadastrado para o produto selecionado!"));
    EXPECT_TRUE(vistas[2].texto.startsWith(QStringLiteral("Peso inválido!\rDeve estar entre")));
}

TEST_F(Regras, GenericOrderConcludesTheItem)
{
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET QUANTIDADE_PRODUZIR = 100, TOLERANCIA = NULL"));
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP)
                           VALUES ('X1', 1, 95, 100, 1000))"));
    etq.OrdemProducaoGenerica = true;
    etq.pesoLiquido = 10;
    // The stored 95 kg plus this label's 10 kg make 105, past the target of 100, so the item
    // becomes 'C'. The box that crosses the target is still accepted; the change affects the
    // labels that come after it.
    EXPECT_TRUE(regras().ValidaEtiqueta());
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.ITEM_TABELA_PCP\"")).toString(), QStringLiteral("C"));

    // The item must be open again, since a concluded one would be refused with "Item já
    // concluído!" before the return weight came into play.
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET SITUACAO = 'A'"));
    etq.etiquetaRetornoMateriaPrima = true;
    etq.pesoRetornoMateriaPrima = 10;
    vistas.clear();
    // For a returned raw material, passing the target both concludes the item and refuses the
    // label, unlike the ordinary box above.
    EXPECT_FALSE(regras().ValidaEtiqueta());
    EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.ITEM_TABELA_PCP\"")).toString(), QStringLiteral("C"));
    ASSERT_FALSE(vistas.isEmpty());
    EXPECT_EQ(vistas[0].texto, QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"));
    EXPECT_EQ(vistas[0].fonte, 35);
}

// Which boxes count towards a generic order's item: only the item's boxes of the label's product,
// weighed for a weight unit, counted for 'U'; the item closes only past its target (with its
// tolerance), and never on its first box.
TEST_F(Regras, GenericOrderCountsOnlyTheItemsBoxesOfTheProduct)
{
    // Inputs for one item. tolerancia and caixas are SQL fragments placed straight into the
    // statements, which lets a case say NULL or list several boxes. A null caixas means the
    // product has no box in the item yet.
    struct Caso {
        const char *nome;
        const char *unidade;
        double alvo;
        const char *tolerancia;
        const char *caixas; // (NUMERO_CAIXA, PESO) of the item's boxes of product 1 on order 100
        double pesoLiquido;
        const char *esperado;
    };
    // The stored boxes weigh 60 + 25 = 85 kg. Adding 10 gives 95 and the item stays open, 15 gives
    // exactly 100 and it still does, 16 gives 101 and it closes. With tolerance 10 the limit is
    // 110: 105 stays open and 111 closes. For unit 'U' two boxes plus this one make 3, past a
    // target of 2 but not of 3, and the 500 kg are ignored. The last case would exceed its target
    // of 0, but a first box never closes the item.
    const Caso casos[] = {
        {"below the target", "KG", 100, "NULL", "('A', 60), ('B', 25)", 10, "A"},
        {"past the target", "KG", 100, "NULL", "('A', 60), ('B', 25)", 16, "C"},
        {"exactly the target", "KG", 100, "NULL", "('A', 60), ('B', 25)", 15, "A"},
        {"within the tolerance", "KG", 100, "10", "('A', 60), ('B', 25)", 20, "A"},
        {"past the tolerance", "KG", 100, "10", "('A', 60), ('B', 25)", 26, "C"},
        {"boxes counted past the target", "U", 2, "NULL", "('A', 1), ('B', 1)", 500, "C"},
        {"boxes counted up to the target", "U", 3, "NULL", "('A', 1), ('B', 1)", 500, "A"},
        {"first box of the product", "KG", 0, "NULL", nullptr, 10, "A"},
    };
    int item = 2000;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new item for each case keeps the boxes of earlier cases out of its total. Steps of 10
        // leave item + 1 free to act as the other item that must not count.
        item += 10;
        exec(QStringLiteral("UPDATE \"TARVO_VEN.PRODUTO\" SET CODIGO_UNIDADE_MEDIDA = '%1' WHERE SEQUENCIAL_PRODUTO = 1").arg(QLatin1String(c.unidade)));
        exec(QStringLiteral("INSERT INTO \"TARVO_PCP.ITEM_TABELA_PCP\" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO,"
                            " QUANTIDADE_PRODUZIR, TOLERANCIA) VALUES (%1, 100, 1, 'A', %2, %3)")
                 .arg(item)
                 .arg(c.alvo)
                 .arg(QLatin1String(c.tolerancia)));
        // Boxes that never count: product 2 in the item, product 1 of the item on another order,
        // product 1 of another item of the order.
        exec(QStringLiteral("INSERT INTO \"TARVO_PCP.LOTE_ENTRADA\" (NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP)"
                            " VALUES ('O1', 2, 50, 100, %1), ('O2', 1, 50, 101, %1), ('O3', 1, 50, 100, %2)")
                 .arg(item)
                 .arg(item + 1));
        // SQLite names the columns of a bare VALUES list column1 and column2, so the SELECT can
        // add the product, the order and the item id to every number and weight pair of the case.
        if (c.caixas)
            exec(QStringLiteral("INSERT INTO \"TARVO_PCP.LOTE_ENTRADA\" (NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP)"
                                " SELECT column1, 1, column2, 100, %1 FROM (VALUES %2)")
                     .arg(item)
                     .arg(QLatin1String(c.caixas)));
        etq.OrdemProducaoGenerica = true;
        etq.idItemTabelaPcp = item;
        etq.pesoLiquido = c.pesoLiquido;
        // The returned value is deliberately not used, because these cases are about the item's
        // state after the call.
        regras().ValidaEtiqueta();
        EXPECT_EQ(scalar(QStringLiteral("SELECT SITUACAO FROM \"TARVO_PCP.ITEM_TABELA_PCP\" WHERE ID_ITEM_TABELA_PCP = %1").arg(item)).toString(),
                  QLatin1String(c.esperado));
    }
}

TEST_F(Regras, BoxRecordWithEveryColumnAndItsSideRecords)
{
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.ETIQUETA_INTERNA" (ID_ETIQUETA_INTERNA, CODIGO_BARRA) VALUES (7, '0000000000000000000007'))"));
    fl::db::Query internas(QStringLiteral("Data_Base"));
    internas.setSql(QStringLiteral("SELECT ID_ETIQUETA_INTERNA ID FROM TARVO_PCP.ETIQUETA_INTERNA"));
    // The label holds only a pointer to this query, so the query has to outlive the rules call. It
    // is open beforehand because the test later checks that it is active again with the linked box
    // saved.
    internas.open();
    etq.Q_EtiquetaInterna = &internas;
    etq.numeroCaixa = QStringLiteral("000001007");
    etq.geraProducaoAutomatica = true;
    etq.PreEtiquetasLeitura = QStringLiteral("ABC");
    etq.PreEtiquetaQtdePecas = 3;
    etq.PreEtiquetaID = 55;
    // Zero in idProcesso, and in idRastreioOrigem below, stands for no reference: the row must
    // hold NULL there, not 0.
    etq.idProcesso = 0;
    etq.pesoPadraoReal = 12;
    etq.utilizaProcessoProducao = true;
    etq.idRastreioOrigem = 0;
    etq.atualizaLoteAbate = 1;
    // Each pair is a slaughter lot and its pieces. Lot 31 appears twice on purpose: its shares
    // must add up to 2 + 1 = 3 pieces in one row, leaving two rows for three entries.
    etq.listaLoteAbate = std::make_shared<TListaLoteAbate>(TListaLoteAbate{{31, 2}, {32, 1}, {31, 1}});
    RegrasCaixa r = regras();
    ASSERT_TRUE(r.GeraLoteEntrada());
    // GeraLoteEntrada reports the new box's key through the label, and the side records checked
    // below all have to point at it.
    const qint64 id = etq.idLoteEntradaGerado.toLongLong();
    ASSERT_GT(id, 0);
    // COALESCE is needed because joining NULL with || would make the whole text NULL. The last
    // part compares DATA_PRODUCAO with its integer value, and 1 means the date was stored as a
    // whole day with no time of day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO_CAIXA || '|' || QUANTIDADE || '|' || PESO || '|' || ID_TABELA_PCP || '|' || NOME_TERMINAL"
                                    " || '|' || COALESCE(ID_PROCESSO, 'null') || '|' || PESO_PADRAO_REAL || '|' || UTILIZA_PROCESSO_PRODUCAO"
                                    " || '|' || COALESCE(ID_RASTREIO_ORIGEM, 'null') || '|' || (DATA_PRODUCAO = CAST(DATA_PRODUCAO AS INTEGER))"
                                    " FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_LOTE_ENTRADA = %1").arg(id)).toString(),
              QStringLiteral("000001007|3|12.5|100|ESTACAO1|null|12.0|1|null|1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM \"TARVO_PCP.ETIQUETA_INTERNA\"")).toLongLong(), id);
    EXPECT_TRUE(internas.active()); // reopened
    // The PLC text is built from the pre-label's prefix ABC, 3 pieces and the 12.5 kg box, and the
    // row names the box it produced.
    EXPECT_EQ(scalar(QStringLiteral("SELECT STRING_PLC || '|' || ID_LOTE_ENTRADA || '|' || MENSAGEM_ERRO FROM \"TARVO_PCP.PRODUCAO_AUTOMATICA\"")).toString(),
              QStringLiteral("ABC%03%12500g|%1|Gerado Lote Entrada (Saída de Produção)").arg(id));
    ASSERT_TRUE(r.AtualizaLoteAbate());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT QUANTIDADE_PECA FROM \"TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE\" WHERE ID_LOTE_ABATE = 31")).toLongLong(), 3);
    // One key drawn for every share; the list is written once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_VALUE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE'")).toLongLong(), 3);
    // Writing the shares drops the list from the label. That is why the second call succeeds
    // without adding rows, and the count stays at two.
    EXPECT_FALSE(etq.listaLoteAbate);
    EXPECT_TRUE(r.AtualizaLoteAbate());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE")), 2);
}

TEST_F(Regras, EachUndoCodeLeavesNothingOfTheBox)
{
    // One shelf with three free positions, and box 900, the old box that the new label reprocesses
    // in every round.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PRATELEIRA" (ID_PRATELEIRA, SEQUENCIAL_PRODUTO, NUMERO_PRATELEIRA, CORREDOR) VALUES (1, 1, 1, 1);
INSERT INTO "TARVO_PCP.ITEM_PRATELEIRA" (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3);
INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, CODIGO_ALMOXARIFADO, TIPO_MOVIMENTO, ESPECIE_MOVIMENTO)
  VALUES (900, 'ANTIGA', 1, 8, 1, 1, 'PRD');
)"));
    // Starting the box sequence at 1000 keeps generated keys clear of box 900, which is inserted
    // with a fixed key.
    exec(QStringLiteral("UPDATE FL_SEQUENCES SET LAST_VALUE = 1000 WHERE NAME = 'TARVO_PCP.SQ_LOTE_ENTRADA'"));
    // One reason for each undo code from 01 to 06. Code 04 uses the library's own constant for the
    // print failure; the others need only the right prefix.
    const QStringList motivos = {QStringLiteral("01-x"), QStringLiteral("02-"), QStringLiteral("03-x"), QString::fromUtf8(kMotivoFalhaImpressao),
                                 QStringLiteral("05-x"), QStringLiteral("06-x")};
    for (const QString &motivo : motivos) {
        SCOPED_TRACE(motivo.toStdString());
        etq = etiquetaCaixa(QStringLiteral("LPT1"));
        etq.numeroCaixa = QStringLiteral("BOX-") + motivo.left(2);
        etq.atualizaPrateleira = true;
        etq.tipoPrateleira = QStringLiteral("P");
        etq.reprocessamento = 1;
        etq.idLoteAnteriorRep = 900;
        etq.atualizaLoteAbate = 1;
        etq.listaLoteAbate = std::make_shared<TListaLoteAbate>(TListaLoteAbate{{31, 2}});
        RegrasCaixa r = regras();
        r.NovaEtiqueta();
        // The box row comes first because it creates the key that the slaughter-lot shares and the
        // shelf position refer to. After the three steps there is something to undo in every
        // table.
        ASSERT_TRUE(r.GeraLoteEntrada());
        ASSERT_TRUE(r.AtualizaLoteAbate());
        r.AtualizaPrateleira();
        // The key is copied now because DesfazEtiqueta clears it from the label, and the checks
        // after the undo still need it.
        const qint64 id = etq.idLoteEntradaGerado.toLongLong();
        // Proves that a position was really taken, so that the zero found after the undo means it
        // was released.
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.ITEM_PRATELEIRA"), QStringLiteral("ID_LOTE_ENTRADA = %1").arg(id)), 1);
        // Someone else's movement of the old box today: newer than ours, it must stay.
        exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.CONTA_CORRENTE_LOTE" (ID_LOTE_ENTRADA, ENTRADA_SAIDA, DATA_MOVIMENTO, USUARIO)
                               VALUES (900, 'S', 99999, 'OUTRO'))"));
        r.DesfazEtiqueta(motivo);
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("ID_LOTE_ENTRADA = %1").arg(id)), 0);
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE"), QStringLiteral("ID_LOTE_ENTRADA = %1").arg(id)), 0);
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.ITEM_PRATELEIRA"), QStringLiteral("ID_LOTE_ENTRADA IS NOT NULL")), 0);
        // Both flags of the old box are back at 0, which the joined text shows as "00": undoing
        // the new box also takes back the reprocessing of box 900.
        EXPECT_EQ(scalar(QStringLiteral("SELECT REPROCESSAMENTO || CANCELADO FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_LOTE_ENTRADA = 900")).toString(),
                  QStringLiteral("00"));
        // One movement is left, and the next check shows it belongs to OUTRO. The undo removes the
        // label's own movement of box 900, not simply the latest one.
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.CONTA_CORRENTE_LOTE"), QStringLiteral("ID_LOTE_ENTRADA = 900")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT USUARIO FROM \"TARVO_PCP.CONTA_CORRENTE_LOTE\"")).toString(), QStringLiteral("OUTRO"));
        // The reason is stored exactly as given, and the row can still be found by the key of the
        // box that no longer exists.
        EXPECT_EQ(scalar(QStringLiteral("SELECT MOTIVO FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\" WHERE ID_LOTE_ENTRADA = %1").arg(id)).toString(), motivo);
        EXPECT_FALSE(etq.idLoteEntradaGerado.isValid());
        // The other user's movement would otherwise survive into the next round and make its count
        // 2.
        exec(QStringLiteral("DELETE FROM \"TARVO_PCP.CONTA_CORRENTE_LOTE\""));
    }
}

TEST_F(Regras, RecordFailuresUndoWithTheirCodes)
{
    // 05: the automatic-production record fails after the box was written.
    exec(QStringLiteral("DELETE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_PRODUCAO_AUTOMATICA'"));
    etq.numeroCaixa = QStringLiteral("B05");
    etq.geraProducaoAutomatica = true;
    // The missing sequence stops the automatic-production record after the box was inserted.
    // GeraLoteEntrada undoes that box itself before returning false, so the caller has nothing
    // left to clean up.
    EXPECT_FALSE(regras().GeraLoteEntrada());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
    // Compared by its beginning because the text after the line break comes from the error itself.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MOTIVO FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\"")).toString().startsWith(
        QStringLiteral("05-Problemas ao gerar Etiqueta Testeira! \r")));
    ASSERT_FALSE(vistas.isEmpty());
    EXPECT_EQ(vistas[0].fonte, 12);

    // 06: a slaughter-lot share fails.
    exec(QStringLiteral("DELETE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE'"));
    // A fresh label clears geraProducaoAutomatica. Its sequence is still missing, so with the flag
    // left on, this box would fail with 05 before reaching the shares.
    etq = etiquetaCaixa(QStringLiteral("LPT1"));
    etq.numeroCaixa = QStringLiteral("B06");
    etq.atualizaLoteAbate = 1;
    etq.listaLoteAbate = std::make_shared<TListaLoteAbate>(TListaLoteAbate{{31, 2}});
    RegrasCaixa r = regras();
    // The box must exist first, so that the count of 0 below shows AtualizaLoteAbate removed it
    // and not that it was never written.
    ASSERT_TRUE(r.GeraLoteEntrada());
    EXPECT_FALSE(r.AtualizaLoteAbate());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), QStringLiteral("MOTIVO LIKE '06-%'")), 1);

    // 01: the shelf refuses the box; the label is undone and nothing stays.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PRATELEIRA" (ID_PRATELEIRA, SEQUENCIAL_PRODUTO, NUMERO_PRATELEIRA, CORREDOR) VALUES (1, 1, 1, 1);
INSERT INTO "TARVO_PCP.ITEM_PRATELEIRA" (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) VALUES (1, 1, 1);
CREATE TRIGGER recusa BEFORE UPDATE ON "TARVO_PCP.ITEM_PRATELEIRA" WHEN NEW.ID_LOTE_ENTRADA IS NOT NULL
BEGIN SELECT RAISE(ABORT, 'prateleira bloqueada'); END;
)"));
    etq = etiquetaCaixa(QStringLiteral("LPT1"));
    etq.numeroCaixa = QStringLiteral("B01");
    etq.atualizaPrateleira = true;
    etq.tipoPrateleira = QStringLiteral("P");
    RegrasCaixa r1 = regras();
    ASSERT_TRUE(r1.GeraLoteEntrada());
    // The test takes no result from this call, so the refusal is seen in the tables. The trigger
    // blocks only updates that put a box on a position, which leaves clearing a position possible
    // during the undo.
    r1.AtualizaPrateleira();
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
    // Searched by box number, since the undo cleared the generated key from the label and rows of
    // the 05 and 06 cases are in the same table.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MOTIVO FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\" WHERE NUMERO_CAIXA = 'B01'"))
                    .toString().startsWith(QStringLiteral("01-")));
}

TEST_F(Regras, ShelfPositionsFillInOrderAndWrapAround)
{
    // Two shelves with two positions each. Positions fill by shelf and then by ORDEM, so the
    // expected run is 1, 2, 3, 4.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PRATELEIRA" (ID_PRATELEIRA, SEQUENCIAL_PRODUTO, NUMERO_PRATELEIRA, CORREDOR) VALUES (1, 1, 1, 1), (2, 1, 2, 1);
INSERT INTO "TARVO_PCP.ITEM_PRATELEIRA" (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) VALUES (1, 1, 1), (2, 1, 2), (3, 2, 1), (4, 2, 2);
)"));
    QList<qint64> posicoes;
    for (int i = 0; i < 5; ++i) {
        etq = etiquetaCaixa(QStringLiteral("LPT1"));
        etq.numeroCaixa = QStringLiteral("S%1").arg(i);
        etq.atualizaPrateleira = true;
        etq.tipoPrateleira = QStringLiteral("P");
        RegrasCaixa r = regras();
        ASSERT_TRUE(r.GeraLoteEntrada());
        r.AtualizaPrateleira();
        // Looks up the position through the box's key. A box that got no position would give 0
        // here and break the expected list.
        posicoes << scalar(QStringLiteral("SELECT ID_ITEM_PRATELEIRA FROM \"TARVO_PCP.ITEM_PRATELEIRA\" WHERE ID_LOTE_ENTRADA = %1")
                               .arg(etq.idLoteEntradaGerado.toLongLong())).toLongLong();
        if (i == 3) // the last positions are full: free the first one, it is taken next
            exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_PRATELEIRA\" SET ID_LOTE_ENTRADA = NULL WHERE ID_ITEM_PRATELEIRA = 1"));
    }
    // The fifth box takes position 1 again: it was released after the fourth box had filled the
    // last place, so the search went back to the start.
    EXPECT_EQ(posicoes, (QList<qint64>{1, 2, 3, 4, 1}));
}

TEST_F(Regras, CarcassRegisterMarks)
{
    // The badge AB12 must match the rows AB12-1 and AB12-2 but not ZZ99, which acts as the control
    // that stays unmarked.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PEC.REGISTRO_ABATE" (ID_REGISTRO_ABATE, CODIGO_EMPRESA, DATA_ABATE, CRACHA, IMPRIMIU)
                           VALUES (1, 1, 46000, 'AB12-1', 0), (2, 1, 46000, 'AB12-2', 0), (3, 1, 46000, 'ZZ99', 0))"));
    etq.setaImpressaoClassificacaoFinalRastreabilidade = true;
    etq.cracha = QStringLiteral("AB12");
    // Dates are stored as day numbers counted from 30 December 1899, so adding 46000 days to that
    // date gives the DATA_ABATE of the three rows.
    etq.dataAbate = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addDays(46000);
    // A second copy of a carcass never printed marks it printed.
    etq.seta2ViaImpressa = true;
    regras().MarcaRegistroAbate();
    // Each pair is IMPRIMIU followed by SEGUNDA_VIA. The first call gives "10": printed, but not
    // yet a second copy. The same call repeated finds the carcass printed and gives "11", this
    // time with the user recorded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(IMPRIMIU || SEGUNDA_VIA, ',') FROM \"TARVO_PEC.REGISTRO_ABATE\"")).toString(),
              QStringLiteral("10,10,00"));
    regras().MarcaRegistroAbate();
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(IMPRIMIU || SEGUNDA_VIA || USUARIO_SEGUNDA_VIA, ',') FROM \"TARVO_PEC.REGISTRO_ABATE\""
                                    " WHERE ID_REGISTRO_ABATE < 3")).toString(),
              QStringLiteral("11TARVO,11TARVO"));
}

TEST_F(Regras, SecondCopyMarksByKeyBothOrNeither)
{
    // Two boxes share a number, so the number alone can't tell which one a second copy belongs to.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA) VALUES (1, 'DUP'), (2, 'DUP'))"));
    etq.seta2ViaImpressa = true;
    etq.numeroCaixa = QStringLiteral("DUP");
    etq.idLoteEntrada = 2;
    etq.idMotivoSegundaVia = 4;
    EXPECT_TRUE(regras().MarcaSegundaVia());
    // With key 2 on the label only the second box is marked, although both carry the number DUP.
    // The history row has the same key, reason 4 and the station's name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(SEGUNDA_VIA, ',') FROM \"TARVO_PCP.LOTE_ENTRADA\"")).toString(), QStringLiteral("0,1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA || '|' || ID_MOTIVO_SEGUNDA_VIA || '|' || ESTACAO FROM \"TARVO_PCP.SEGUNDA_VIA\"")).toString(),
              QStringLiteral("2|4|ESTACAO1"));

    // A reprint: no key, a number on two boxes: nothing marked, no history row.
    exec(QStringLiteral("UPDATE \"TARVO_PCP.LOTE_ENTRADA\" SET SEGUNDA_VIA = 0; DELETE FROM \"TARVO_PCP.SEGUNDA_VIA\""));
    etq.idLoteEntrada = QVariant();
    // An ambiguous number is not a failure: the call returns true and leaves both tables as they
    // were, so printing can go on.
    EXPECT_TRUE(regras().MarcaSegundaVia());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("SEGUNDA_VIA = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.SEGUNDA_VIA")), 0);

    // The history row is refused: the box's mark does not stay either.
    exec(QStringLiteral(R"(CREATE TRIGGER recusa BEFORE INSERT ON "TARVO_PCP.SEGUNDA_VIA" BEGIN SELECT RAISE(ABORT, 'sem historico'); END;)"));
    etq.idLoteEntrada = 1;
    EXPECT_FALSE(regras().MarcaSegundaVia());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("SEGUNDA_VIA = 1")), 0);
}
