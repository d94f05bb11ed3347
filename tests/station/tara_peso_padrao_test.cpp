// Tare of the box and standard weight.
#include "station/rules/TaraPesoPadrao.h"

#include <gtest/gtest.h>

using namespace fl::station;

// The total of 2 is set but detalhesProdutoAbertos keeps its default, so the expected tare is 0
// and still counts as a success.
TEST(Tara, NoProductDetailsMeansNoTare)
{
    EntradaTara e;
    e.tara_total = 2;
    const Tara t = calculaTara(e);
    EXPECT_TRUE(t.ok);
    EXPECT_DOUBLE_EQ(t.p_tara, 0);
}

// Each row copies an earlier entry and changes a few fields, so its expected figures build on the
// 1.5 total of base. A change to base or cco shifts the rows after it.
TEST(Tara, Components)
{
    EntradaTara base;
    base.detalhesProdutoAbertos = true;
    base.tara_total = 1.5;
    base.peso_embalagem = 0.4;

    struct Caso {
        const char *nome;
        EntradaTara e;
        double p_tara, carretilha, gancheira, taraAgregada;
    };
    std::vector<Caso> casos;
    casos.push_back({"total", base, 1.5, 0, 0, 0});
    EntradaTara prg = base;
    prg.tara_embalagem_prg = 0.9;
    casos.push_back({"order tare wins", prg, 0.9, 0, 0, 0});
    // The 0.3 deduction gives 1.5 - 0.3 = 1.2, while taraAgregada reports the full packaging
    // weight of 0.4.
    EntradaTara plastico = base;
    plastico.utiliza_embalagem_plastica = 1;
    plastico.peso_embalagem_plastica = 0.1; // deduction 0.4 - 0.1
    casos.push_back({"plastic", plastico, 1.2, 0, 0, 0.4});
    EntradaTara cco = base;
    cco.tipo_classificacao = QStringLiteral("CCO");
    cco.taraCarretilhaEmpresa = 2.0;
    cco.utiliza_gancheira = 1;
    cco.taraGancheiraEmpresa = 0.3;
    cco.taraGancheiraProduto = 0.5;
    cco.vTaraTotalRecipiente = 10;
    // The parts add up to 14. The product's hook weight of 0.5 replaces the company's 0.3; the two
    // are not summed.
    casos.push_back({"carcass, hook, container", cco, 1.5 + 2.0 + 0.5 + 10, 2.0, 0.5, 0});
    // The hook weights stay set from cco, yet count for nothing once utiliza_gancheira is 0. The
    // product's carriage weight of 2.5 replaces the company's 2.0, giving 1.5 + 2.5 = 4.0.
    EntradaTara semGancho = cco;
    semGancho.utiliza_gancheira = 0;
    semGancho.taraCarretilhaProduto = 2.5;
    semGancho.vTaraTotalRecipiente = 0;
    casos.push_back({"product carriage, no hook", semGancho, 4.0, 2.5, 0, 0});

    for (const Caso &c : casos) {
        const Tara t = calculaTara(c.e);
        EXPECT_TRUE(t.ok) << c.nome;
        // The tare is a sum of decimal fractions that binary doubles cannot hold exactly, hence a
        // tolerance here and exact comparison for the values passed through.
        EXPECT_NEAR(t.p_tara, c.p_tara, 1e-9) << c.nome;
        EXPECT_DOUBLE_EQ(t.p_pesoCarretilha, c.carretilha) << c.nome;
        EXPECT_DOUBLE_EQ(t.p_pesoGancheira, c.gancheira) << c.nome;
        EXPECT_DOUBLE_EQ(t.taraAgregada, c.taraAgregada) << c.nome;
    }
}

TEST(Tara, NegativeTotalStopsWithItsWarning)
{
    EntradaTara e;
    e.detalhesProdutoAbertos = true;
    e.tara_total = 0.1;
    e.utiliza_embalagem_plastica = 1;
    e.peso_embalagem = 0.5; // deduction 0.5 > total
    const Tara t = calculaTara(e);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.aviso, QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do produto "
                                      "os pesos das embalagens e taras cadastradas!"));
}

// The first call is the one combination that passes; each of the others changes a single argument
// of it.
TEST(PesoPadrao, Automatic)
{
    EXPECT_TRUE(PesoPadraoAutomatico(1, QStringLiteral("A"), 1));
    EXPECT_FALSE(PesoPadraoAutomatico(1, QStringLiteral("V"), 1));
    EXPECT_FALSE(PesoPadraoAutomatico(1, QStringLiteral("A"), 0));
    EXPECT_FALSE(PesoPadraoAutomatico(0, QStringLiteral("A"), 1));
}

TEST(PesoPadrao, LeavingTheEdit)
{
    SaidaPesoPadrao s = saidaPesoPadrao(10.0, true, 0.5, 0, 0, 0);
    EXPECT_TRUE(s.ledConfirma);
    EXPECT_TRUE(s.aplica);
    EXPECT_DOUBLE_EQ(s.Peso_Gravar, 9.5);
    EXPECT_DOUBLE_EQ(s.bruto, 10.0);

    s = saidaPesoPadrao(10.0, true, 0.5, 1, 0.1, 0.4); // plastic packaging
    // The gross weight rises by the difference of the last two arguments: 10.0 + (0.4 - 0.1) =
    // 10.3.
    EXPECT_DOUBLE_EQ(s.bruto, 10.3);

    s = saidaPesoPadrao(0, true, 0.5, 0, 0, 0);
    EXPECT_FALSE(s.ledConfirma);
    EXPECT_FALSE(s.aplica);

    s = saidaPesoPadrao(-2, true, 0.5, 0, 0, 0); // lamp on for a non-zero value, nothing applied
    EXPECT_TRUE(s.ledConfirma);
    EXPECT_FALSE(s.aplica);

    // A positive weight is not enough: with the second argument false nothing is applied.
    s = saidaPesoPadrao(5, false, 0.5, 0, 0, 0);
    EXPECT_FALSE(s.aplica);
}
