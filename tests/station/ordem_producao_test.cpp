// Production orders at the station: which order a product takes, what the order combo offers,
// the change of order and the products grid.
#include "PlantaEstacao.h"

#include "common/routines/Rotinas.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "station/rules/DetalhesProduto.h"
#include "station/rules/OrdemProducao.h"

#include <gtest/gtest.h>

using namespace fl::station;
using fl::db::Query;

TEST(DataProducao, DayStartHour)
{
    const QDate d(2024, 3, 15);
    EXPECT_EQ(dataProducaoDia(QStringLiteral("06:00"), QDateTime(d, QTime(5, 59))), d.addDays(-1));
    EXPECT_EQ(dataProducaoDia(QStringLiteral("06:00"), QDateTime(d, QTime(6, 0))), d);
    EXPECT_EQ(dataProducaoDia(QString(), QDateTime(d, QTime(0, 1))), d);
}

class Ordens : public PlantaEstacaoTest {
protected:
    Query def, prio, ordem;
    OrdensEstacao ordens{def, prio, ordem};

    OrdensEstacao::Resultado localiza(const ContextoLinha &c, const QString &produto, qint64 atual = 0)
    {
        ordens.codigo_produto_new = produto;
        return ordens.localiza(c, produto, atual);
    }
    static QList<qint64> ids(const QList<OrdemOferecida> &l)
    {
        QList<qint64> out;
        for (const OrdemOferecida &o : l)
            out << o.idTabelaPcp;
        return out;
    }
};

TEST_F(Ordens, TodaysOrderWinsWhateverThePriority)
{
    const ContextoLinha c = contextoDaLinha(1);
    ASSERT_EQ(c.empresa, 1);
    ASSERT_TRUE(c.permiteSelecionarOp);
    const auto r = localiza(c, QStringLiteral("1001"));
    EXPECT_EQ(r.vIdTabelaPcP, 100);
    EXPECT_EQ(r.ordemMostrada, 100);
    EXPECT_TRUE(r.comboHabilitado);
    EXPECT_FALSE(r.generica);
    EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
    // The combo offers every candidate order of the product, by priority; the item follows.
    EXPECT_EQ(ids(ordens.ofertas()), (QList<qint64>{101, 100, 104}));
    EXPECT_EQ(ordens.ofertas().at(1).descricao, QStringLiteral("100 - DESOSSA DO DIA"));
    EXPECT_EQ(ordens.codigo_produto_old, QStringLiteral("1001"));
}

TEST_F(Ordens, BeforeTheDayStartsYesterdaysOrderIsPreferred)
{
    fl::db::ServerClock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(5, 30)));
    const auto r = localiza(contextoDaLinha(1), QStringLiteral("1001"));
    EXPECT_EQ(r.vIdTabelaPcP, 104);
}

TEST_F(Ordens, GenericOrderIsFoundByPriority)
{
    // 1002 is an item of today's order 100 and of the generic 102 (no programming date).
    auto r = localiza(contextoDaLinha(1), QStringLiteral("1002"));
    EXPECT_EQ(r.vIdTabelaPcP, 100);
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET SITUACAO = 'P' WHERE ID_ITEM_TABELA_PCP = 1002)"));
    ordens.codigo_produto_old.clear();
    r = localiza(contextoDaLinha(1), QStringLiteral("1002"));
    EXPECT_EQ(r.vIdTabelaPcP, 102);
    EXPECT_TRUE(r.generica);
}

TEST_F(Ordens, IndustrialisedLineTakesThePriorityAndOffersOneOrder)
{
    const ContextoLinha c = contextoDaLinha(2);
    ASSERT_FALSE(c.permiteSelecionarOp);
    const auto r = localiza(c, QStringLiteral("1001"));
    EXPECT_EQ(r.vIdTabelaPcP, 201); // priority 1, though the default search would list 200 too
    EXPECT_FALSE(r.comboHabilitado);
    EXPECT_EQ(ids(ordens.ofertas()), (QList<qint64>{201}));
}

TEST_F(Ordens, NoOrderAndInactiveOrder)
{
    auto r = localiza(contextoDaLinha(1), QStringLiteral("1004"));
    EXPECT_TRUE(r.semOrdem);
    EXPECT_TRUE(r.proximaOrdem);
    EXPECT_EQ(r.vIdTabelaPcP, 0);
    EXPECT_EQ(r.mensagem, QStringLiteral("Não existe Ordem de Produção ativa para o Produto 1004!"));

    // An order that became inactive while the combo still offers it (the product and its item
    // did not change since the last search, so the offers are not rebuilt).
    localiza(contextoDaLinha(1), QStringLiteral("1001"));
    r = localiza(contextoDaLinha(1), QStringLiteral("1001"), 100);
    ASSERT_EQ(r.ordemMostrada, 100);
    ASSERT_FALSE(r.recarregouOfertas);
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.TABELA_PCP" SET SITUACAO = 'I' WHERE ID_TABELA_PCP IN (100, 101, 104))"));
    r = ordens.localiza(contextoDaLinha(1), QStringLiteral("1001"), 100);
    EXPECT_TRUE(r.ordemInativa);
    EXPECT_EQ(r.painelDataAbate, -1);
    EXPECT_EQ(r.mensagem,
              QStringLiteral("A Ordem de Produção escolhida como padrão (100 - DESOSSA DO DIA) está Inativa! "));
}

TEST_F(Ordens, PalletPanelOfTheFirstOfferedItem)
{
    exec(QStringLiteral(R"(INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (7, 'PALLET', 0), (8, 'ITEM', 1))"));
    QList<OrdemOferecida> ofertas(1);
    EXPECT_EQ(painelPalletDaOrdem({}, 1), 0);
    EXPECT_EQ(painelPalletDaOrdem(ofertas, 1), 0); // prints no pallet labels
    ofertas[0].imprimeEtiquetaPallet = 1;
    EXPECT_EQ(painelPalletDaOrdem(ofertas, 1), -1); // no layout at all
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET LAYOUT_PALLET_HOMOGENEO = 7)"));
    EXPECT_EQ(painelPalletDaOrdem(ofertas, 1), -1); // the company's layout is inactive
    exec(QStringLiteral(R"(UPDATE "TARVO_VEN.LAYOUT_EXP" SET ATIVO = 1 WHERE ID_LAYOUT_EXP = 7)"));
    EXPECT_EQ(painelPalletDaOrdem(ofertas, 1), 1);
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET LAYOUT_PALLET_HOMOGENEO = NULL)"));
    ofertas[0].idLayoutEtiquetaPallet = 8; // the item's own layout
    EXPECT_EQ(painelPalletDaOrdem(ofertas, 1), 1);
    EXPECT_EQ(mensagemSemLayoutPallet(), QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos parametros "
                                                        "de produção ou o mesmo encontra-se Inativo!"));
}

TEST_F(Ordens, SwitchingOrderMovesDetailsAndGrid)
{
    const ContextoLinha c = contextoDaLinha(1);
    localiza(c, QStringLiteral("1001"));
    const QList<OrdemOferecida> ofertas = ordens.ofertas();
    ASSERT_EQ(ofertas.size(), 3);

    // The operator picks the older order 101 in the combo: its item's details and lot follow.
    const OrdemOferecida &escolhida = ofertas.at(0);
    ASSERT_EQ(escolhida.idTabelaPcp, 101);
    Query detalhes;
    abreDetalhesProduto(detalhes, escolhida.idTabelaPcp, escolhida.idItemTabelaPcp, QStringLiteral("1001"),
                        QStringLiteral("P"));
    ASSERT_FALSE(detalhes.isEmpty());
    EXPECT_EQ(detalhes.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), 1001);
    EXPECT_EQ(detalhes.field(QStringLiteral("NUMERO_LOTE")).asInteger(), 2);

    // The products grid shows the chosen order's items, with their boxes and progress.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
        PESO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP) VALUES (1, '000000001', 1, 20.5, 100, 1000), (2, '000000002', 1, 19.5, 100, 1000),
        (3, '000000003', 1, 25, 101, 1001))"));
    Query grid;
    atualizarGridProdutosProcessos(grid, QStringLiteral("EST1"), TOrdemProdutosProcesso::DESCRICAO, 0, 0, 100);
    ASSERT_TRUE(grid.active());
    EXPECT_EQ(grid.recordCount(), 2);
    EXPECT_EQ(grid.field(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("1002")); // ALCATRA first
    grid.next();
    EXPECT_EQ(grid.field(QStringLiteral("CAIXAS")).asInteger(), 2);
    EXPECT_DOUBLE_EQ(grid.field(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat(), 4);
    EXPECT_EQ(grid.field(QStringLiteral("DESCRICAO_PERCENTUAL")).asString(), QStringLiteral("40.0 / 1,000.0 KG"));

    // Sorted by the most produced, the current product stays current.
    atualizarGridProdutosProcessos(grid, QStringLiteral("EST1"), TOrdemProdutosProcesso::MAIS_PRODUZIDO, 0, 0, 100);
    EXPECT_EQ(grid.field(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("1001"));
    grid.first();
    EXPECT_EQ(grid.field(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("1001"));

    // Order 101's grid: its concluded item shows a full bar.
    atualizarGridProdutosProcessos(grid, QStringLiteral("EST1"), TOrdemProdutosProcesso::CODIGO_PRODUTO, 0, 0, 101);
    ASSERT_EQ(grid.recordCount(), 2);
    grid.first();
    grid.next();
    EXPECT_EQ(grid.field(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("1002"));
    EXPECT_DOUBLE_EQ(grid.field(QStringLiteral("PERCENTUAL_PRODUZIDO")).asFloat(), 100);
    EXPECT_EQ(grid.field(QStringLiteral("CAIXAS")).asInteger(), 0);

    // "Minha Estação" with no product configured for this workstation: nothing, closed.
    atualizarGridProdutosProcessos(grid, QStringLiteral("EST1"), TOrdemProdutosProcesso::DESCRICAO, 1, 0, 100);
    EXPECT_FALSE(grid.active());
    EXPECT_FALSE(estacaoTemProdutos(QStringLiteral("EST1")));
}
