// Text routines and the workstation name: tables of cases, no database.

#include "common/routines/NomeTerminal.h"
#include "common/routines/RotinasTexto.h"

#include <gtest/gtest.h>

TEST(SubstituiTexto, ReplacesLeftToRightWithoutRescanning)
{
    // Each row holds text, search, replacement and expected result. In "aaa" the first two letters
    // match and the single one left over cannot, giving "ba". Replacing "a" by "aa" ends at four
    // letters because inserted text is not searched again. An empty search changes nothing, and
    // case matters.
    const std::tuple<const char *, const char *, const char *, const char *> cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"},
        {"aa", "a", "aa", "aaaa"},
        {"Aa", "a", "b", "Ab"},
        {"/*CLAUSULA IN*/", "/*CLAUSULA IN*/", "IN (1,2)", "IN (1,2)"},
    };
    for (const auto &[text, search, repl, expected] : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(text), QString::fromUtf8(search), QString::fromUtf8(repl)), QString::fromUtf8(expected))
            << text << " / " << search;
}

TEST(HexParaTexto, Reads16BitLittleEndianText)
{
    // Four digits make one character, low byte first: 41 00 is 0x0041, "A".
    EXPECT_EQ(HexParaTexto("41004200"), QStringLiteral("AB"));
    EXPECT_EQ(HexParaTexto("e700e300"), QStringLiteral("çã"));
    EXPECT_EQ(HexParaTexto("410042"), QStringLiteral("A"));   // trailing odd byte dropped
    EXPECT_EQ(HexParaTexto("4100420"), QStringLiteral("A"));  // odd digit count
    EXPECT_EQ(HexParaTexto("4100G200"), QStringLiteral("A")); // stops at the first invalid pair
    // Only the pair 41 is read before the blank breaks the next one; a single byte is half a
    // character, so nothing remains.
    EXPECT_EQ(HexParaTexto("41 04200"), QString());
    EXPECT_EQ(HexParaTexto(""), QString());
}

TEST(AtivaTrechos, SwitchesSectionsBothWays)
{
    // An active section stands between two closed comments. An inactive one lies inside a single
    // comment, with its colon doubled so that P is not taken for a parameter.
    const QString active = QStringLiteral("x /*S(I)*/ AND A = :P /*S(F)*/ y");
    const QString inactive = QStringLiteral("x /*S(R) AND A = ::P S(R)*/ y");
    EXPECT_EQ(AtivaTrechosTexto(active, {QStringLiteral("S")}, false), inactive);
    EXPECT_EQ(AtivaTrechosTexto(inactive, {QStringLiteral("S")}, true), active);
    // Already in the wanted form, or a name that does not occur: unchanged.
    EXPECT_EQ(AtivaTrechosTexto(active, {QStringLiteral("S")}, true), active);
    EXPECT_EQ(AtivaTrechosTexto(active, {QStringLiteral("OUTRO")}, false), active);
    // Two inactive occurrences are both activated.
    const QString twice = QStringLiteral("/*S(R) a ::x S(R)*/ mid /*S(R) b ::y S(R)*/");
    EXPECT_EQ(AtivaTrechosTexto(twice, {QStringLiteral("S")}, true), QStringLiteral("/*S(I)*/ a :x /*S(F)*/ mid /*S(I)*/ b :y /*S(F)*/"));
    // Several names in order, as the station switches its ORDER BY alternatives.
    const QString orders = QStringLiteral("SELECT 1 /*DESCRICAO(I)*/ ORDER BY D /*DESCRICAO(F)*/ /*CODIGO_PRODUTO(R) ORDER BY C CODIGO_PRODUTO(R)*/");
    // The inner call switches both names off, leaving the already inactive CODIGO_PRODUTO as it
    // is; the outer call then switches only that one on.
    EXPECT_EQ(AtivaTrechosTexto(AtivaTrechosTexto(orders, {QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO")}, false),
                                {QStringLiteral("CODIGO_PRODUTO")}, true),
              QStringLiteral("SELECT 1 /*DESCRICAO(R) ORDER BY D DESCRICAO(R)*/ /*CODIGO_PRODUTO(I)*/ ORDER BY C /*CODIGO_PRODUTO(F)*/"));
}

TEST(AtivaTrechos, TerminatesOnMalformedTexts)
{
    // The closing marker comes before the opening one, so there is no section to switch.
    const QString closingFirst = QStringLiteral("a /*S(F)*/ b /*S(I)*/ c");
    EXPECT_EQ(AtivaTrechosTexto(closingFirst, {QStringLiteral("S")}, false), closingFirst);
    // The opening and closing markers share the characters S(R). The results are discarded because
    // only returning matters: a search that failed to advance would hang here.
    const QString overlapping = QStringLiteral("/*S(R)*/ S(R)*/");
    (void)AtivaTrechosTexto(overlapping, {QStringLiteral("S")}, true);
    (void)AtivaTrechosTexto(QStringLiteral("/*(R)(R)*/(R)*/"), {QString()}, true);
    SUCCEED();
}

TEST(ValorAposIgual, CutsAfterTheEqualsSign)
{
    // Text without an equals sign is returned from its start, as in the next case.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("PH=6.45")), QStringLiteral("6.45"));
    EXPECT_EQ(ValorAposIgual(QStringLiteral("7891234567895")), QStringLiteral("7891234567895"));
    // The limit of 22 characters applies after the prefix is removed: 30 nines become 22, not 20.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("X=") + QString(30, QLatin1Char('9'))), QString(22, QLatin1Char('9')));
    EXPECT_EQ(ValorAposIgual(QString(30, QLatin1Char('1'))), QString(22, QLatin1Char('1')));
    // Only the first equals sign cuts.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("a=b=c")), QStringLiteral("b=c"));
}

TEST(NomeTerminal, ClientNameOrComputerName)
{
    // Each row pairs a client name with the expected result. A rejected client name falls back to
    // the computer name, and either one comes back in upper case.
    const std::tuple<QString, const char *> cases[] = {
        {QString(), "PC-EXPEDICAO"},           // unset
        {QStringLiteral(""), "PC-EXPEDICAO"},
        {QStringLiteral("   "), "PC-EXPEDICAO"},
        {QStringLiteral("Console"), "PC-EXPEDICAO"},
        {QStringLiteral("MS Sans Serif"), "PC-EXPEDICAO"},
        {QStringLiteral("abc"), "PC-EXPEDICAO"},
        {QStringLiteral("caixa?1"), "PC-EXPEDICAO"},
        {QStringLiteral("caixa") + QChar(0xFF), "PC-EXPEDICAO"},
        {QStringLiteral("console"), "CONSOLE"},   // the comparison is case-sensitive
        {QStringLiteral("camara"), "CAMARA"},
        {QStringLiteral(" ws01 "), " WS01 "},     // a client name is returned as read
    };
    for (const auto &[client, expected] : cases)
        EXPECT_EQ(NomeTerminalDe(client, QStringLiteral("pc-expedicao")), QString::fromUtf8(expected)) << client.toStdString();
    // The 25 characters of the computer name are cut to 15.
    EXPECT_EQ(NomeTerminalDe(QString(), QStringLiteral("a-very-long-computer-name")), QStringLiteral("A-VERY-LONG-COM"));

    // The first source supplies the client name and wins over the second, the computer name.
    fl::common::setTerminalSources([] { return QStringLiteral("estacao7"); }, [] { return QStringLiteral("x"); });
    EXPECT_EQ(NomeTerminal(), QStringLiteral("ESTACAO7"));
    // Empty functions remove the replaced sources, which would otherwise stay in force after this
    // test.
    fl::common::setTerminalSources({}, {});
    EXPECT_FALSE(NomeTerminal().isEmpty());
}
