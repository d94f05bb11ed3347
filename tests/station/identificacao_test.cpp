// Product identification at the station: GTIN-13, portioned and internal labels, the keys the
// product edit collects, and the refusals of a product.
#include "PlantaEstacao.h"

#include "platform/db/Query.h"
#include "station/rules/DetalhesProduto.h"
#include "station/rules/IdentificacaoProduto.h"

#include <gtest/gtest.h>

using namespace fl::station;

// A refusal is returned as text, so an empty result means the code was accepted. For 7891000001004
// the first twelve digits, weighted 1, 3, 1, 3 and so on, add up to 46, and 4 more reach the next
// multiple of ten; that is why a final 5 is refused with "esperado 4".
TEST(Gtin13, CheckDigitDecides)
{
    struct Caso {
        const char *codigo;
        bool valido;
        const char *trecho; // part of the refusal
    };
    // Surrounding blanks are dropped before the length is judged. The row with a letter O has
    // thirteen characters and still gets the "13 dígitos" refusal, so characters are checked
    // before the check digit is computed.
    const Caso casos[] = {
        {"7891000001004", true, ""},
        {"4006381333931", true, ""},
        {" 7891000001004 ", true, ""},
        {"7891000001005", false, "dígito verificador de 7891000001005 não confere (esperado 4)"},
        {"789100000100", false, "13 dígitos"},
        {"78910000010041", false, "13 dígitos"},
        {"78910000O1004", false, "13 dígitos"},
        {"", false, "13 dígitos"},
    };
    for (const Caso &c : casos) {
        const QString r = verificaGtin13(QString::fromUtf8(c.codigo));
        EXPECT_EQ(r.isEmpty(), c.valido) << c.codigo << " " << r.toStdString();
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.trecho))) << c.codigo << " " << r.toStdString();
    }
}

// The label has fixed widths: F, then 8 characters of product, 6 of gross weight, 6 of net weight,
// 3 of pieces and 8 of date, 32 in all. Moving one width shifts every field after it.
TEST(EtiquetaPorcionado, EveryFieldIsCut)
{
    // F, product 00001001, gross 012500 g, net 012000 g, 004 pieces, 15/03/2024.
    const auto e = decodificaEtiquetaPorcionado(QStringLiteral("F0000100101250001200000415032024"));
    ASSERT_TRUE(e);
    // Leading zeros are removed from the product, so 00001001 compares equal to the code used
    // elsewhere in the station.
    EXPECT_EQ(e->codigoProduto, QStringLiteral("1001"));
    // Weights are whole grams on the label and kilograms in the result: 012500 becomes 12.5.
    EXPECT_DOUBLE_EQ(e->pesoBruto, 12.5);
    EXPECT_DOUBLE_EQ(e->pesoLiquido, 12.0);
    EXPECT_EQ(e->pecas, 4);
    EXPECT_EQ(e->dataProducao, QDate(2024, 3, 15));
    // Characters after the 32nd are not examined.
    EXPECT_TRUE(decodificaEtiquetaPorcionado(QStringLiteral("F0000100101250001200000415032024XYZ")));
}

TEST(EtiquetaPorcionado, MalformedLabelsAreRefused)
{
    const char *ruins[] = {
        "F000010010125000120000041503202",  // 31 characters
        "F00001A0101250001200000415032024", // letter in the product
        "F000010010125 0001200000415032024", // blank in the gross weight
        "F0000100101250001200000431022024", // 31/02/2024 does not exist
        "F0000000001250001200000415032024", // product 0
        "X0000100101250001200000415032024", // not portioned
    };
    // A malformed label gives an empty result and no reason; the text for the operator comes from
    // a separate function, checked below.
    for (const char *t : ruins)
        EXPECT_FALSE(decodificaEtiquetaPorcionado(QString::fromLatin1(t))) << t;
    EXPECT_EQ(mensagemPorcionadoInvalido(), QStringLiteral("Código de Barras de Porcionados inválido!"));
}

TEST(LeituraProduto, KeysOfTheProductEdit)
{
    // Typed internal label: 22 digits then Enter; the product is characters 11 to 18.
    LeituraProduto l;
    // Starts a new collection. The same call precedes the QR text further down, so a reading never
    // depends on keys left from an earlier one.
    l.entra();
    for (QChar c : QStringLiteral("1234567890000010011234"))
        EXPECT_TRUE(l.tecla(c, false));
    EXPECT_EQ(l.enter(false), LeituraProduto::Acao::EtiquetaInterna);
    // Characters 11 to 18 are 00001001 and the zeros in front are dropped. The ten digits before
    // them and the four after them play no part in the product.
    EXPECT_EQ(l.produtoInterna(), QStringLiteral("1001"));

    // A 21-digit text is another Enter.
    for (QChar c : QStringLiteral("123456789000001001123"))
        l.tecla(c, false);
    EXPECT_EQ(l.enter(false), LeituraProduto::Acao::Outra);

    // A QR code: only the digits between '=' and '&' are collected.
    l.entra();
    for (QChar c : QStringLiteral("=1234567890000010011234&99"))
        l.tecla(c, false);
    // The '=' and '&' are not stored and the 99 after the '&' is ignored, which leaves exactly 22
    // digits. Enter can then apply the same length rule as for a typed label.
    EXPECT_EQ(l.digitosInterna(), QStringLiteral("1234567890000010011234"));
    EXPECT_EQ(l.enter(false), LeituraProduto::Acao::EtiquetaInterna);

    // Barcode mode: non-digits are discarded, Enter looks the EAN up.
    EXPECT_FALSE(l.tecla(QLatin1Char('A'), true));
    for (QChar c : QStringLiteral("7891000001004"))
        EXPECT_TRUE(l.tecla(c, true));
    EXPECT_EQ(l.enter(true), LeituraProduto::Acao::ConsultaGtin);
    // Enter moves the finished code to eanLido() and leaves ean() empty for the next reading, so a
    // caller handling ConsultaGtin has to take the code from eanLido().
    EXPECT_EQ(l.eanLido(), QStringLiteral("7891000001004"));
    EXPECT_TRUE(l.ean().isEmpty());
}

TEST(PecasDoProduto, TableOfCases)
{
    struct Caso {
        const char *nome;
        EntradaPecas e;
        int valor;
        bool editavel;
    };
    EntradaPecas base;
    base.origem = QStringLiteral("P");
    base.linhaInformaPecas = true;
    base.quantidadeEmbalagem = 12;
    // Each row changes its own copy of base, so no row can affect another and only the stated
    // difference explains the result.
    auto com = [&](auto f) {
        EntradaPecas e = base;
        f(e);
        return e;
    };
    // The rows pin which rule wins. Equal limits (6 and 6) replace the packaging quantity of 12
    // for origin P, differing limits do not, and origin T keeps 12 even with equal limits of 3.
    // Required internal labels give 1 even when the label is also portioned. Pieces can be edited
    // only in the rows where the line asks for them and no label or slaughter lot decides.
    const Caso casos[] = {
        {"packaging quantity", base, 12, true},
        {"min = max", com([](EntradaPecas &e) { e.qtdMinima = e.qtdMaxima = 6; }), 6, true},
        {"min and max differ", com([](EntradaPecas &e) { e.qtdMinima = 4; e.qtdMaxima = 6; }), 12, true},
        {"line does not ask", com([](EntradaPecas &e) { e.linhaInformaPecas = false; }), 1, false},
        {"portioned label", com([](EntradaPecas &e) { e.porcionado = true; e.pecasPorcionado = 4; }), 4, false},
        {"slaughter lots", com([](EntradaPecas &e) { e.loteAbateVisivel = true; }), 0, false},
        {"internal labels", com([](EntradaPecas &e) { e.exigeEtiquetaInterna = true; e.porcionado = true; }), 1, false},
        {"T asks", com([](EntradaPecas &e) { e.origem = QStringLiteral("T"); e.qtdMinima = e.qtdMaxima = 3; }), 12, true},
        {"T does not ask", com([](EntradaPecas &e) { e.origem = QStringLiteral("T"); e.linhaInformaPecas = false; }), 1, false},
    };
    for (const Caso &c : casos) {
        const Pecas p = pecasDoProduto(c.e);
        EXPECT_EQ(p.valor, c.valor) << c.nome;
        EXPECT_EQ(p.editavel, c.editavel) << c.nome;
    }
    // Zero passes although it lies below the minimum of 10, so it is an exception to the range and
    // not a member of it. The upper limit itself is accepted.
    EXPECT_TRUE(pecasValidas(0, 10, 14));
    EXPECT_TRUE(pecasValidas(14, 10, 14));
    EXPECT_FALSE(pecasValidas(9, 10, 14));
    EXPECT_EQ(mensagemPecasForaDoIntervalo(10, 14),
              QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de "
                             "Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (10 a 14) !"));
    // The third argument is 0 here and 5 in the T call, so the difference between 7 to 12 and 9 to
    // 19 does not come from the origin alone.
    const LimitesPeso p = limitesPeso(QStringLiteral("P"), 10, 0, 12);
    EXPECT_DOUBLE_EQ(p.minimo, 7);
    EXPECT_DOUBLE_EQ(p.maximo, 12);
    const LimitesPeso t = limitesPeso(QStringLiteral("T"), 10, 5, 12);
    EXPECT_DOUBLE_EQ(t.minimo, 9);
    EXPECT_DOUBLE_EQ(t.maximo, 19);
}

using Identificacao = PlantaEstacaoTest;

TEST_F(Identificacao, GtinOfTheCompany)
{
    // The first argument is the company. Both codes refused below have a correct check digit (for
    // 7891000007006 the weighted sum is 64, so 6), which means the refusal comes from the lookup
    // and not from verificaGtin13.
    EXPECT_EQ(produtoPorGtin(1, QStringLiteral("7891000001004")), QStringLiteral("1001"));
    EXPECT_FALSE(produtoPorGtin(1, QStringLiteral("7891000009994"))); // another company's EAN
    EXPECT_FALSE(produtoPorGtin(1, QStringLiteral("7891000007006")));
    EXPECT_EQ(mensagemGtinNaoLocalizado(),
              QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."));
}

TEST_F(Identificacao, RefusalsOfAProduct)
{
    struct Caso {
        const char *texto;
        const char *codigo;
        QString recusa;
    };
    // One entry point takes a typed code or a portioned label. A label that decodes is replaced by
    // its product before the other checks, so the one for 1004 gets the EAN refusal. A label that
    // does not decode keeps its whole text as the code. The code is filled in on refusals too.
    const Caso casos[] = {
        {"1001", "1001", QString()},
        {" 1002 ", "1002", QString()}, // blocked long ago, released since
        {"1004", "1004", mensagemSemEan()},
        {"1003", "1003", mensagemProdutoBloqueado()},
        {"9999", "9999", mensagemSemEan()},
        {"F0000100101250001200000415032024", "1001", QString()},
        {"F000010010125000120000041503202", "F000010010125000120000041503202", mensagemPorcionadoInvalido()},
        {"F0000100401250001200000415032024", "1004", mensagemSemEan()},
    };
    for (const Caso &c : casos) {
        const VerificacaoProduto v = verificaProduto(QString::fromLatin1(c.texto));
        EXPECT_EQ(v.codigo, QString::fromLatin1(c.codigo)) << c.texto;
        EXPECT_EQ(v.recusa, c.recusa) << c.texto;
    }
    EXPECT_EQ(mensagemSemEan(), QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"));
    EXPECT_EQ(mensagemProdutoBloqueado(), QStringLiteral("O Produto informado está bloqueado. Verifique!"));
    // The decoded label travels with the verification, so the caller gets the net weight without
    // decoding the text again.
    const VerificacaoProduto p = verificaProduto(QStringLiteral("F0000100101250001200000415032024"));
    EXPECT_TRUE(p.porcionado);
    EXPECT_DOUBLE_EQ(p.pesoLiquido, 12.0);
    EXPECT_TRUE(verificaProduto(QStringLiteral("1002")).utilizaPrePesagem);
}

TEST_F(Identificacao, DetailsOfTheProductInItsOrder)
{
    fl::db::Query q;
    // The arguments after the query are the order, the item, the product and the origin. The row's
    // ORIGEM is D although P is passed, so the column does not echo the argument.
    abreDetalhesProduto(q, 100, 1000, QStringLiteral("1001"), QStringLiteral("P"));
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), 1000);
    EXPECT_EQ(q.field(QStringLiteral("NUMERO_LOTE")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("QTD_MAXIMA_PECAS")).asInteger(), 14);
    EXPECT_EQ(q.field(QStringLiteral("LOTE_ABATE_ETIQUETA")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("ORIGEM")).asString(), QStringLiteral("D"));
    EXPECT_NEAR(q.field(QStringLiteral("LIMITE_PESO")).asFloat(), 18.85, 1e-9); // no minimum, no variation
    // The product alone, without an order.
    abreDetalhesProduto(q, 0, 0, QStringLiteral("1004"), QStringLiteral("P"));
    // With order and item both 0 the product is still found, but the item column is null; callers
    // have to test for null before using it.
    ASSERT_FALSE(q.isEmpty());
    EXPECT_TRUE(q.field(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull());
    EXPECT_NEAR(q.field(QStringLiteral("LIMITE_PESO")).asFloat(), 17 * 0.3, 1e-9);
    // A product that is no item of the order: no row ("Produto Inexistente nesta Ordem...").
    abreDetalhesProduto(q, 100, 0, QStringLiteral("1004"), QStringLiteral("P"));
    // Once an order is given there is no fallback to the product alone: 1004 was found without an
    // order and gives no row with order 100.
    EXPECT_TRUE(q.isEmpty());
}
