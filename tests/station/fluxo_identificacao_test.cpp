// The station's identification of the next box through every path, on a recording screen.
#include "PlantaEstacao.h"

#include "platform/db/Query.h"
#include "station/rules/FluxoIdentificacao.h"

#include <gtest/gtest.h>

using namespace fl::station;

namespace {

// A screen that records what the identification showed.
struct TelaGravada : TelaIdentificacao {
    // The product edit's text, used in both directions: a test puts the typed code here, the flow
    // reads it through textoProduto and may replace it through setTextoProduto, as when a barcode
    // becomes the product code.
    QString produto;
    QString descricao;
    // Starts at -1, so an asserted 0 proves that setPecas was called with 0 and is not just the
    // starting value.
    int pecasValor = -1;
    bool pecasEditavel = false;
    QString loteNumero, loteDescricao;
    bool loteVermelho = false;
    QList<OrdemOferecida> ofertas;
    qint64 ordem = 0;
    bool comboHabilitado = false;
    QStringList mensagens; // station message box and ExibeMensagem, in order
    // Filled by the same two methods that fill mensagens, so entry i here belongs to message i as
    // long as both lists are cleared together.
    QList<int> fontes;
    QStringList erros;
    int ociosas = 0;
    bool comboLimpo = false;
    bool loteAbateVisivel = false;
    bool focouLoteAbate = false;
    bool aposPorcionado = false;
    // The answer perguntaEstacao gives; a test that leaves it alone answers No to whatever is
    // asked.
    bool respostaSimNao = false;
    QStringList perguntas;

    QString textoProduto() const override { return produto; }
    void setTextoProduto(const QString &t) override { produto = t; }
    void setDescricao(const QString &t, int) override { descricao = t; }
    void setPecas(int v, bool e) override
    {
        pecasValor = v;
        pecasEditavel = e;
    }
    void mostraLote(const QString &n, const QString &d, bool v) override
    {
        loteNumero = n;
        loteDescricao = d;
        loteVermelho = v;
    }
    void mostraOrdens(const QList<OrdemOferecida> &o, qint64 atual, bool h) override
    {
        ofertas = o;
        ordem = atual;
        comboHabilitado = h;
    }
    // Forgets the order shown but leaves ofertas and comboHabilitado as they were, so an emptied
    // combo is checked through comboLimpo, which stays true once set.
    void limpaComboOrdem() override
    {
        comboLimpo = true;
        ordem = 0;
    }
    // Gives back what mostraOrdens or limpaComboOrdem last stored, so the flow reads its own
    // choice of order from the screen; 0 means no order.
    qint64 ordemMostrada() const override { return ordem; }
    void mensagemEstacao(const QString &t, int f) override
    {
        mensagens << t;
        fontes << f;
    }
    bool perguntaEstacao(const QString &t, int) override
    {
        perguntas << t;
        return respostaSimNao;
    }
    // Writes to the same lists as mensagemEstacao, so the assertions see the text and the order of
    // the messages but not which of the two calls brought them.
    void exibeMensagem(const QString &t, int f, bool) override
    {
        mensagens << t;
        fontes << f;
    }
    void erro(const QString &t) override { erros << t; }
    void ociosa() override { ++ociosas; }
    // Nothing lowers ociosas, so after the first call of ociosa this answers true for the rest of
    // the test.
    bool abortaProcesso() const override { return ociosas > 0; }
    void painelLoteAbate(bool v) override { loteAbateVisivel = v; }
    void focaLoteAbate() override { focouLoteAbate = true; }
    void aposEtiquetaPorcionado() override { aposPorcionado = true; }
};

class Fluxo : public PlantaEstacaoTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the statements below change rows that must already
        // exist, such as order 100 and item 1002.
        PlantaEstacaoTest::SetUp();
        // Without slaughter lots unless a case asks for them; 1003 (blocked) and 1004 (no EAN)
        // are items of today's order too; lot 9 has no description.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.TABELA_PCP" SET LOTE_ABATE_ETIQUETA = 0 WHERE ID_TABELA_PCP = 100;
            UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_PARAMETRO_LOTE = 1 WHERE ID_ITEM_TABELA_PCP = 1002;
            INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO,
              PRIORIDADE_PRODUCAO, ID_PARAMETRO_LOTE) VALUES (1003, 100, 3, 'A', 3, 1), (1004, 100, 4, 'A', 4, 1);
            INSERT INTO "TARVO_MAT.EMBALAGEM" (ID_EMBALAGEM, DESCRICAO) VALUES (1, 'CAIXA');
            UPDATE "TARVO_VEN.PRODUTO" SET ID_EMBALAGEM = 1;)"));
        fluxo = std::make_unique<FluxoIdentificacao>(tela, contextoDaLinha(1), QStringLiteral("P"), def, prio, ordem,
                                                     detalhes);
        // Production is started before a code is entered. What the click itself reports is dropped
        // afterwards, so a test counts only the messages of its own codes; the other recorded
        // values stay as the click left them.
        fluxo->B_ProducaoClick();
        tela.mensagens.clear();
        tela.fontes.clear();
    }
    // Enters a whole code at once. The text is set between the enter and exit handlers because the
    // lookup runs from Edit2Exit and reads the edit at that moment.
    void digita(const QString &texto)
    {
        fluxo->Edit2Enter();
        tela.produto = texto;
        fluxo->Edit2Exit();
    }
    // Enters a code key by key. leitura.tecla decides for each character whether it reaches the
    // edit, and the Enter key, not the exit, starts the lookup. Accepted characters are appended
    // to what the edit holds.
    void teclas(const QString &texto, bool modoCodigoBarras)
    {
        fluxo->Edit2Enter();
        for (QChar c : texto)
            if (fluxo->leitura.tecla(c, modoCodigoBarras))
                tela.produto += c;
        fluxo->Edit2Enter_Tecla(modoCodigoBarras, false);
    }

    // Declared before fluxo, as are the queries: members are destroyed in reverse order, so the
    // flow goes before the screen and the queries it was built on.
    TelaGravada tela;
    fl::db::Query def, prio, ordem, detalhes;
    std::unique_ptr<FluxoIdentificacao> fluxo;
};

TEST_F(Fluxo, TypedCodeLoadsOrderDetailsLotAndPieces)
{
    digita(QStringLiteral("1001"));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tela.ordem, 100);
    EXPECT_TRUE(tela.comboHabilitado);
    EXPECT_EQ(tela.ofertas.size(), 3);
    EXPECT_EQ(tela.descricao, QStringLiteral("PICANHA BOVINA RESFRIADA"));
    EXPECT_EQ(tela.pecasValor, 12); // packaging quantity: the item's minimum and maximum differ
    EXPECT_TRUE(tela.pecasEditavel);
    EXPECT_EQ(tela.loteNumero, QStringLiteral("1"));
    EXPECT_EQ(tela.loteDescricao, QStringLiteral("LOTE DESOSSA"));
    // The limits are fractions of 18.85, here 13.195 and 32.045. They are computed doubles, hence
    // the tolerance.
    EXPECT_NEAR(fluxo->peso_minimo, 18.85 * 0.7, 1e-9);
    EXPECT_NEAR(fluxo->peso_maximo, 18.85 * 1.7, 1e-9);
    EXPECT_TRUE(fluxo->pesagemAtiva);
    EXPECT_FALSE(tela.loteAbateVisivel);

    // The operator picks the older order in the combo: its item, lot and details follow.
    fluxo->cmbPrioridadeOPClick(101);
    EXPECT_EQ(tela.ordem, 101);
    // This 1001 is the id of an order item, not the product code typed above. The same product is
    // item 1000 in order 100 and item 1001 in order 101, so the value proves that the details
    // moved to the other order.
    EXPECT_EQ(fluxo->Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), 1001);
    EXPECT_EQ(tela.loteNumero, QStringLiteral("2"));
    EXPECT_EQ(tela.loteDescricao, QStringLiteral("LOTE ESPECIAL"));
}

TEST_F(Fluxo, SlaughterLotOrderEmptiesThePieces)
{
    // Turns back on what SetUp turned off for order 100. The flow already exists at this point, so
    // the test also relies on the flag being read when the product is identified.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.TABELA_PCP" SET LOTE_ABATE_ETIQUETA = 1 WHERE ID_TABELA_PCP = 100)"));
    digita(QStringLiteral("1001"));
    EXPECT_TRUE(tela.loteAbateVisivel);
    EXPECT_TRUE(tela.focouLoteAbate);
    // The same product gets 12 editable pieces when the order has no slaughter lots; here the
    // count is 0 and locked.
    EXPECT_EQ(tela.pecasValor, 0);
    EXPECT_FALSE(tela.pecasEditavel);
}

TEST_F(Fluxo, Gtin13Paths)
{
    // Sound and known: the product goes into the edit.
    fluxo->ConsultaProdutoGTIN(QStringLiteral("7891000002001"));
    // The edit ends up with the product code, while codigoEAN13LidoOld below keeps the 13 digits
    // that were read.
    EXPECT_EQ(tela.produto, QStringLiteral("1002"));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tela.descricao, QStringLiteral("ALCATRA BOVINA"));
    EXPECT_EQ(tela.pecasValor, 6); // minimum = maximum
    EXPECT_EQ(fluxo->codigoEAN13LidoOld, QStringLiteral("7891000002001"));
    EXPECT_TRUE(fluxo->vUtilizaPrePesagem);
    EXPECT_TRUE(tela.mensagens.isEmpty());

    // A wrong check digit is refused with its own message and never searched.
    fluxo->ConsultaProdutoGTIN(QStringLiteral("7891000002002"));
    // The first 12 digits, weighted 1 and 3 in turn, add up to 49, so the check digit must be 1:
    // the code ending in 2001 is sound and this one, ending in 2002, is not. The product and lot
    // of the earlier success must go as well.
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_TRUE(tela.mensagens.at(0).contains(QStringLiteral("dígito verificador"))) << tela.mensagens.at(0).toStdString();
    EXPECT_TRUE(tela.produto.isEmpty());
    EXPECT_TRUE(tela.loteNumero.isEmpty());

    // A sound code of no product of the company.
    tela.mensagens.clear();
    fluxo->ConsultaProdutoGTIN(QStringLiteral("7891000009994"));
    // Here the weighted sum is 106 and the check digit 4 is right, so the code passes that test
    // and it is the search that fails.
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_EQ(tela.mensagens.at(0), QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."));
    EXPECT_EQ(tela.fontes.at(0), 15);
    EXPECT_TRUE(tela.produto.isEmpty());
    EXPECT_EQ(tela.pecasValor, 0);

    // Typed in barcode mode: letters are dropped, Enter looks the code up.
    tela.mensagens.clear();
    // teclas appends to the edit, so it has to start empty. Without the letter A the keys below
    // give 7891000001004, the 13 digits of product 1001.
    tela.produto.clear();
    teclas(QStringLiteral("789A1000001004"), true);
    EXPECT_EQ(tela.produto, QStringLiteral("1001"));
    EXPECT_TRUE(tela.mensagens.isEmpty());
}

TEST_F(Fluxo, PortionedLabel)
{
    digita(QStringLiteral("F0000100101250001200000415032024"));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fluxo->leituraEtiquetaPorcionado);
    // The label's last eight digits, 15032024, are day, month and year.
    EXPECT_EQ(fluxo->etiquetaPorcionado.dataProducao, QDate(2024, 3, 15));
    EXPECT_EQ(tela.ordem, 100);
    EXPECT_EQ(tela.descricao, QStringLiteral("PICANHA BOVINA RESFRIADA"));
    // The digit just before the date gives the 4 pieces. They are locked, and they replace the 12
    // that the same product gets when its code is typed.
    EXPECT_EQ(tela.pecasValor, 4);
    EXPECT_FALSE(tela.pecasEditavel);
    EXPECT_TRUE(tela.aposPorcionado);

    // 31 characters: refused, the lot labels and the order combo emptied.
    digita(QStringLiteral("F000010010125000120000041503202"));
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_EQ(tela.mensagens.at(0), QStringLiteral("Código de Barras de Porcionados inválido!"));
    EXPECT_EQ(tela.fontes.at(0), 15);
    EXPECT_TRUE(tela.comboLimpo);
    EXPECT_TRUE(tela.loteNumero.isEmpty());
    // The flag raised by the sound label must fall again, or the refused code would still count as
    // a portioned label.
    EXPECT_FALSE(fluxo->leituraEtiquetaPorcionado);
}

TEST_F(Fluxo, InternalLabel)
{
    // Digits 11 to 18 of the 22 hold the product padded with zeros: 00001001 here, 00009999 in the
    // label further down. The edit ends with the bare product code.
    teclas(QStringLiteral("2000000001000010010007"), false);
    EXPECT_EQ(tela.produto, QStringLiteral("1001"));
    EXPECT_EQ(tela.ordem, 100);
    EXPECT_EQ(tela.descricao, QStringLiteral("PICANHA BOVINA RESFRIADA"));
    EXPECT_TRUE(tela.mensagens.isEmpty());

    // A label of a product that does not exist: no order, the screen goes idle.
    teclas(QStringLiteral("2000000099000099990001"), false);
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_EQ(tela.mensagens.at(0), QStringLiteral("Não existe Ordem de Produção ativa para o Produto 9999!"));
    EXPECT_EQ(tela.fontes.at(0), 13);
    // From here on the screen answers true to abortaProcesso, which is how the flow can tell that
    // it must stop.
    EXPECT_EQ(tela.ociosas, 1);
    EXPECT_TRUE(tela.erros.isEmpty()); // idle: no second message
}

// Both products have an item in order 100, so the refusal comes from the product's own data and
// not from a lack of orders.
TEST_F(Fluxo, ProductRefusals)
{
    struct Caso {
        const char *produto;
        QString mensagem;
        int fonte;
    };
    const Caso casos[] = {
        {"1004", QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"), 15},
        {"1003", QStringLiteral("O Produto informado está bloqueado. Verifique!"), 15},
    };
    for (const Caso &c : casos) {
        // Both lists are emptied on each round, so that index 0 is the message of the current
        // product.
        tela.mensagens.clear();
        tela.fontes.clear();
        digita(QString::fromLatin1(c.produto));
        ASSERT_EQ(tela.mensagens.size(), 1) << c.produto;
        EXPECT_EQ(tela.mensagens.at(0), c.mensagem) << c.produto;
        EXPECT_EQ(tela.fontes.at(0), c.fonte) << c.produto;
        EXPECT_TRUE(tela.loteNumero.isEmpty()) << c.produto;
    }
}

TEST_F(Fluxo, LotWithoutDescriptionStops)
{
    // Item 1000 is product 1001 in order 100, the order the flow chooses first, so the lookup
    // meets lot 9.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_PARAMETRO_LOTE = 9 WHERE ID_ITEM_TABELA_PCP = 1000)"));
    digita(QStringLiteral("1001"));
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_EQ(tela.mensagens.at(0),
              QStringLiteral("Parametro Lote Inválido!\nVerifique se a Descrição esta informada no Lote: 9"));
    EXPECT_EQ(tela.fontes.at(0), 18);
}

TEST_F(Fluxo, ProductSearchOffersTheLinesProductsWithoutBlocked)
{
    const ComandoPesquisa c = pesquisaProdutos(1, 1, 0);
    fl::db::Query q;
    q.setSql(c.sql);
    // The command carries its values by parameter name, and they must be set before the query is
    // opened.
    for (auto it = c.parametros.cbegin(); it != c.parametros.cend(); ++it)
        q.param(it.key()).setValue(it.value());
    q.open();
    // Filled in the order the query returns its rows; the comparison below depends on that order
    // as well as on the codes.
    QStringList codigos;
    for (; !q.eof(); q.next())
        codigos << q.field(QStringLiteral("Código")).asString();
    // 1003 is blocked, 1004 has no EAN; 1002 is active in order 100 and generic 102.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    fluxo->produtoEscolhido(QStringLiteral("1002"));
    EXPECT_EQ(tela.descricao, QStringLiteral("ALCATRA BOVINA"));
}

TEST_F(Fluxo, BoneInStationRefusesAnotherLinesProduct)
{
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO)
          VALUES (3, 1, 'TENDAL', 'T');
        INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, SITUACAO, OPERACAO,
          PRIORIDADE, DATA_PROGRAMACAO) VALUES (300, 1, 'TENDAL', 3, 'A', 'P', 1, 45366);
        INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO)
          VALUES (3000, 300, 1, 'A'), (3001, 300, 5, 'A');
        UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_PARAMETRO_LOTE = 4 WHERE ID_TABELA_PCP = 300;
        INSERT INTO "TARVO_PCP.PARAMETRO_LOTE_USUARIO" VALUES (4, 'TARVO');
        INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO, ORIGEM, OPERACAO)
          VALUES (4, 1, 4, 'LOTE TENDAL', 'T', 'PR');)"));
    TelaGravada t;
    FluxoIdentificacao f(t, contextoDaLinha(3), QStringLiteral("T"), def, prio, ordem, detalhes);
    f.B_ProducaoClick();
    t.produto = QStringLiteral("1001");
    f.Edit2Exit();
    ASSERT_EQ(t.mensagens.size(), 1);
    EXPECT_EQ(t.mensagens.at(0), QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!"));
    EXPECT_EQ(t.fontes.at(0), 11);
    t.mensagens.clear();
    t.produto = QStringLiteral("3001");
    f.Edit2Exit();
    EXPECT_TRUE(t.mensagens.isEmpty()) << t.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t.descricao, QStringLiteral("QUARTO DIANTEIRO")) << t.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t.pecasValor, 1);
    EXPECT_NEAR(f.peso_minimo, 45 * 0.9, 1e-9);
    EXPECT_NEAR(f.peso_maximo, 45 * 1.9, 1e-9);
    EXPECT_EQ(t.loteNumero, QStringLiteral("4"));
}

} // namespace
