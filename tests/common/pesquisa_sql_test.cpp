// Statement rules of the lookup dialog, without a window.
#include "platform/ui/testing/QtPrinters.h"

#include "common/PesquisaSql.h"

#include <gtest/gtest.h>

using namespace fl::common::pesquisa;

namespace {
// Checks the statement text as plain string lists, with no database. montaComando() wraps the
// caller's statement and leaves two marker lines; aplicaPesquisa() and aplicaOrdem() take such a
// list and return it with the clause after its marker set or replaced. The search value comes back
// separately through an out parameter, to be bound to :FL_PESQUISA_VALOR, so the lists hold titles
// and placeholders but no searched text.
const QString kSql = QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM T ORDER BY 1");
}

// Without a sort title both clauses stay as bare markers. With one, the ORDER BY line becomes the
// last entry; the title is trimmed first, so "  Descrição " gives "Descrição" in quotes.
TEST(PesquisaSql, TheCallersStatementIsWrappedWithTheTwoMarkers)
{
    EXPECT_EQ(montaComando(kSql), (QStringList{QStringLiteral("SELECT * FROM ("), kSql, QStringLiteral(")"),
                                               QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */")}));
    EXPECT_EQ(montaComando(kSql, QStringLiteral("  Descrição ")).last(), QStringLiteral("ORDER BY \"Descrição\""));
}

TEST(PesquisaSql, SearchingTwiceReplacesTheConditionAndSortingKeepsIt)
{
    QString valor;
    QStringList l = aplicaPesquisa(montaComando(kSql), QStringLiteral("Descrição"), QStringLiteral("Contendo"),
                                   Caixa::Maiusculas, QStringLiteral(" alc "), &valor);
    // The text is trimmed, upper-cased and then wrapped for Contendo: " alc " becomes ALC, then
    // %ALC%.
    EXPECT_EQ(valor, QStringLiteral("%ALC%"));
    l = aplicaOrdem(l, QStringLiteral("Código"));
    l = aplicaPesquisa(l, QStringLiteral("Código"), QStringLiteral("="), Caixa::Identico, QStringLiteral("12"), &valor);
    EXPECT_EQ(valor, QStringLiteral("12"));
    l = aplicaOrdem(l, QStringLiteral("Descrição"));
    // After two searches and two sorts the list has one line under each marker, both from the
    // latest call. The markers themselves must survive, since they are where the next clause goes.
    EXPECT_EQ(l, (QStringList{QStringLiteral("SELECT * FROM ("), kSql, QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                              QStringLiteral("WHERE \"Código\" = :FL_PESQUISA_VALOR"), QStringLiteral("/* Clausula ORDER BY */"),
                              QStringLiteral("ORDER BY \"Descrição\"")}));
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const QString &x) { return x.startsWith(QStringLiteral("WHERE ")); }), 1);
}

TEST(PesquisaSql, OperatorsBuildBoundConditions)
{
    struct Case {
        const char *op;
        const char *texto;
        const char *valor;
    };
    const Case cases[] = {
        {"Iniciado", "LIKE :FL_PESQUISA_VALOR", "ab%"},  {"Finalizado", "LIKE :FL_PESQUISA_VALOR", "%ab"},
        {"Contendo", "LIKE :FL_PESQUISA_VALOR", "%ab%"}, {"=", "= :FL_PESQUISA_VALOR", "ab"},
        {"<", "< :FL_PESQUISA_VALOR", "ab"},             {"<=", "<= :FL_PESQUISA_VALOR", "ab"},
        {">", "> :FL_PESQUISA_VALOR", "ab"},             {">=", ">= :FL_PESQUISA_VALOR", "ab"},
        {"<>", "<> :FL_PESQUISA_VALOR", "ab"},
    };
    // Each operator gets the padded text "  ab ", so a value such as "ab%" also proves that
    // trimming comes before the wildcard is added.
    for (const Case &c : cases) {
        const Condicao cond = Predicado(QString::fromUtf8(c.op), QStringLiteral("  ab "));
        EXPECT_EQ(cond.texto, QString::fromUtf8(c.texto)) << c.op;
        EXPECT_EQ(cond.valor, QString::fromUtf8(c.valor)) << c.op;
    }
    // LIKE is what three of the operators produce, but it is not itself an accepted operator name,
    // and an unknown name throws instead of falling back to some default.
    EXPECT_THROW(Predicado(QStringLiteral("LIKE"), QStringLiteral("x")), std::invalid_argument);
    EXPECT_EQ(operadores().size(), 9);
}

TEST(PesquisaSql, LetterCaseAndQuotesInTitlesAndValues)
{
    EXPECT_EQ(expressaoColuna(QStringLiteral("Descrição"), Caixa::Maiusculas), QStringLiteral("UPPER(\"Descrição\")"));
    EXPECT_EQ(expressaoColuna(QStringLiteral("Descrição"), Caixa::Minusculas), QStringLiteral("LOWER(\"Descrição\")"));
    // A quote inside a title is doubled, which keeps it within the quoted SQL identifier: Nome "X"
    // becomes "Nome ""X""".
    EXPECT_EQ(expressaoColuna(QStringLiteral("Nome \"X\""), Caixa::Identico), QStringLiteral("\"Nome \"\"X\"\"\""));
    EXPECT_EQ(valorPesquisa(QStringLiteral("ção"), Caixa::Maiusculas), QStringLiteral("ÇÃO"));
    EXPECT_EQ(valorPesquisa(QStringLiteral("AÇÃO"), Caixa::Minusculas), QStringLiteral("ação"));
    EXPECT_EQ(valorPesquisa(QStringLiteral("Ação"), Caixa::Identico), QStringLiteral("Ação"));
    QString valor;
    const QStringList l = aplicaPesquisa(montaComando(kSql), QStringLiteral("Descrição"), QStringLiteral("Iniciado"),
                                         Caixa::Identico, QStringLiteral("d'água'); DROP TABLE T; --"), &valor);
    EXPECT_EQ(valor, QStringLiteral("d'água'); DROP TABLE T; --%"));
    // The hostile text ends up whole in valor, with only the % of Iniciado added, and no part of
    // it reaches the statement.
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("DROP")));
    EXPECT_EQ(aplicaOrdem(montaComando(kSql), QStringLiteral("A\"B")).last(), QStringLiteral("ORDER BY \"A\"\"B\""));
}
