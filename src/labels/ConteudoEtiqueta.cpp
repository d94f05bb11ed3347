/*
 * Builds the bind parameters that fill a layout query with the data of one box. The parameter
 * names found in the SQL are matched against a fixed table, which is walked in its own order and
 * supplies the bind type and the layout types that may use a name. The value then comes from a
 * separate map keyed by the same text, so a new name has to go into both. Machine, line company
 * and connected company are worked out only when the SQL names them, since finding them may take a
 * query.
 */
#include "labels/ConteudoEtiqueta.h"

#include "common/routines/NomeTerminal.h"
#include "common/routines/RotinasTexto.h"
#include "labels/ErroEtiqueta.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/Query.h"

#include <QSet>
#include <functional>

using fl::db::Query;

namespace fl::labels {

namespace {

// A SoZPL name gets no entry for an export layout, even when the SQL of that layout uses it.
enum class Alcance { Ambos, SoZPL };

// The name must be written in upper case: it is compared as it stands with SQL names already
// converted to upper case.
struct TermoVocabulario {
    const char *nome;
    TFieldType tipo;
    Alcance alcance;
};

// The vocabulary in table order.
constexpr TermoVocabulario kVocabulario[] = {
    {"ID_LOTE_ENTRADA", TFieldType::ftFloat, Alcance::Ambos},
    {"NUMERO_CAIXA", TFieldType::ftString, Alcance::Ambos},
    {"ID_IDIOMA", TFieldType::ftFloat, Alcance::Ambos},
    {"MAQUINA", TFieldType::ftString, Alcance::Ambos},
    {"DATA_IMPRESSA", TFieldType::ftDateTime, Alcance::Ambos},
    {"DATA_PRODUCAO", TFieldType::ftDateTime, Alcance::Ambos},
    {"DATA", TFieldType::ftDateTime, Alcance::SoZPL},
    {"PESO", TFieldType::ftFloat, Alcance::Ambos},
    {"NUMERO_LOTE", TFieldType::ftFloat, Alcance::Ambos},
    {"DATA_VALIDADE", TFieldType::ftDateTime, Alcance::Ambos},
    {"QUANTIDADE", TFieldType::ftFloat, Alcance::Ambos},
    {"CODIGO_PRODUTO", TFieldType::ftString, Alcance::Ambos},
    {"TARA_CAIXA", TFieldType::ftFloat, Alcance::Ambos},
    {"TARA_EMBALAGEM", TFieldType::ftFloat, Alcance::Ambos},
    {"PESO_BRUTO", TFieldType::ftFloat, Alcance::Ambos},
    {"PESO_LIQUIDO", TFieldType::ftFloat, Alcance::Ambos},
    {"SEQUENCIAL_PRODUTO", TFieldType::ftFloat, Alcance::Ambos},
    {"CODIGO_EMPRESA", TFieldType::ftFloat, Alcance::Ambos},
    {"EMPRESA", TFieldType::ftFloat, Alcance::Ambos},
    {"CLIENTE", TFieldType::ftFloat, Alcance::Ambos},
    {"CODIGO_FABRICA", TFieldType::ftString, Alcance::Ambos},
    {"PRODUTO_SIMILAR", TFieldType::ftString, Alcance::Ambos},
    {"SEQUENCIAL_PRODUTO_SIMILAR", TFieldType::ftFloat, Alcance::Ambos},
    {"ID_CARCACA_PESAGEM", TFieldType::ftFloat, Alcance::Ambos},
    {"CRACHA", TFieldType::ftString, Alcance::Ambos},
    {"DATA_ABATE", TFieldType::ftDateTime, Alcance::Ambos},
    {"EMPRESA_CONECTADA", TFieldType::ftFloat, Alcance::Ambos},
    {"ID_PALLET", TFieldType::ftFloat, Alcance::Ambos},
    {"ID_GANCHEIRA", TFieldType::ftFloat, Alcance::Ambos},
    {"BANDA", TFieldType::ftInteger, Alcance::Ambos},
    {"RASTREABILIDADE", TFieldType::ftString, Alcance::SoZPL},
    {"ID_TABELA_PCP", TFieldType::ftFloat, Alcance::SoZPL},
    {"ID_ITEM_TABELA_PCP", TFieldType::ftFloat, Alcance::SoZPL},
};

// DATA, marked SoZPL, belongs to ZPL but not to Exportacao; PESO, marked Ambos, belongs to both.
bool pertence(const TermoVocabulario &t, TipoLayout tipo)
{
    return t.alcance == Alcance::Ambos || tipo == TipoLayout::ZPL;
}

// An unset date becomes an empty QVariant, so it counts as Null and not as a variant holding an
// invalid date-time.
QVariant data(const QDateTime &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Empty text becomes Null too, which is how Oracle itself treats a zero-length string.
QVariant texto(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A variant field as the value of a parameter: empty stays Null.
QVariant variante(const QVariant &v)
{
    // A typed null is replaced by the plain empty variant, while a real value such as 0 passes
    // unchanged.
    return (!v.isValid() || v.isNull()) ? QVariant() : v;
}

// MAQUINA is the ID of the PARAMETRO_BALANCA row whose station is this terminal. With several rows
// for one station the ORDER BY makes the lowest ID win; with none the value is Null.
QVariant maquina(const ContextoVocabulario &c)
{
    // A terminal name in the context takes precedence over NomeTerminal(). Upper case is needed
    // because the query compares with UPPER(ESTACAO), so "Sala1" also finds a row stored as
    // "SALA1".
    const QString estacao = (c.nomeTerminal.isEmpty() ? NomeTerminal() : c.nomeTerminal).toUpper();
    Query q(c.databaseName);
    q.setSql(QStringLiteral("SELECT /*PRG #8214*/ ID_PARAMETRO_BALANCA FROM TARVO_PCP.PARAMETRO_BALANCA "
                            "WHERE UPPER(ESTACAO) = :ESTACAO ORDER BY ID_PARAMETRO_BALANCA"));
    q.param(QStringLiteral("ESTACAO")).setText(estacao);
    q.open();
    // The ID is returned as text to agree with the ftString type MAQUINA has in the table.
    return q.eof() ? QVariant() : QVariant(q.field(0).asString());
}

// CODIGO_EMPRESA / EMPRESA: the production line's company when a line is given.
QVariant empresaDaLinha(const TEtiqueta &e, TipoLayout tipo, const ContextoVocabulario &c)
{
    if (e.idLinhaProducao == 0)
        return variante(e.codigoEmpresa);
    Query q(c.databaseName);
    q.setSql(QStringLiteral("SELECT /*PRG #8214*/ CODIGO_EMPRESA FROM TARVO_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :1"));
    q.param(QStringLiteral("1")).setFloat(e.idLinhaProducao);
    q.open();
    const QVariant linha = q.eof() ? QVariant() : q.field(0).value();
    if (tipo == TipoLayout::Exportacao && (!linha.isValid() || linha.isNull()))
        return variante(e.codigoEmpresa);
    return linha;
}

// Finds the function for one name and runs it on the record. Some names share a source: PESO and
// PESO_LIQUIDO both give the net weight, DATA and DATA_PRODUCAO the production date. Plain numeric
// fields are wrapped directly, so a weight of 0 is sent as 0 and not as Null.
QVariant valorVocabulario(const QString &nome, const TEtiqueta &e, TipoLayout tipo, const ContextoVocabulario &c)
{
    // Built once, on the first call. The functions capture nothing and receive record, layout type
    // and context as arguments, so no data of one label stays behind for the next.
    static const QHash<QString, std::function<QVariant(const TEtiqueta &, TipoLayout, const ContextoVocabulario &)>> valores = {
        {QStringLiteral("ID_LOTE_ENTRADA"), [](auto &e, auto, auto &) { return variante(e.idLoteEntrada); }},
        {QStringLiteral("NUMERO_CAIXA"), [](auto &e, auto, auto &) { return texto(e.numeroCaixa); }},
        {QStringLiteral("ID_IDIOMA"), [](auto &e, auto, auto &) { return variante(e.idIdioma); }},
        {QStringLiteral("MAQUINA"), [](auto &, auto, auto &c) { return maquina(c); }},
        {QStringLiteral("DATA_IMPRESSA"), [](auto &e, auto, auto &) { return data(e.dataImpressa); }},
        {QStringLiteral("DATA_PRODUCAO"), [](auto &e, auto, auto &) { return data(e.dataProducao); }},
        {QStringLiteral("DATA"), [](auto &e, auto, auto &) { return data(e.dataProducao); }},
        {QStringLiteral("PESO"), [](auto &e, auto, auto &) { return QVariant(e.pesoLiquido); }},
        {QStringLiteral("NUMERO_LOTE"), [](auto &e, auto, auto &) { return QVariant(e.numeroLote); }},
        {QStringLiteral("DATA_VALIDADE"), [](auto &e, TipoLayout t, auto &) {
             // Export layouts get the expiry date without its time: 14:30 on a day becomes the
             // start of that day.
             if (t == TipoLayout::Exportacao && e.dataValidade.isValid())
                 return QVariant(e.dataValidade.date().startOfDay());
             // ZPL keeps the time of day; an unset date ends here for both layout types and
             // becomes Null.
             return data(e.dataValidade);
         }},
        {QStringLiteral("QUANTIDADE"), [](auto &e, auto, auto &) { return QVariant(double(e.qtdPC)); }},
        {QStringLiteral("CODIGO_PRODUTO"), [](auto &e, auto, auto &) { return texto(e.codigoProduto); }},
        {QStringLiteral("TARA_CAIXA"), [](auto &e, auto, auto &) { return QVariant(e.taraCaixa); }},
        {QStringLiteral("TARA_EMBALAGEM"), [](auto &e, auto, auto &) { return QVariant(e.taraEmbalagem); }},
        {QStringLiteral("PESO_BRUTO"), [](auto &e, auto, auto &) { return QVariant(e.pesoBruto); }},
        {QStringLiteral("PESO_LIQUIDO"), [](auto &e, auto, auto &) { return QVariant(e.pesoLiquido); }},
        {QStringLiteral("SEQUENCIAL_PRODUTO"), [](auto &e, auto, auto &) { return QVariant(e.sequencialProduto); }},
        {QStringLiteral("CODIGO_EMPRESA"), [](auto &e, TipoLayout t, auto &c) { return empresaDaLinha(e, t, c); }},
        {QStringLiteral("EMPRESA"), [](auto &e, TipoLayout t, auto &c) { return empresaDaLinha(e, t, c); }},
        {QStringLiteral("CLIENTE"), [](auto &e, auto, auto &) { return variante(e.codigoCliente); }},
        {QStringLiteral("CODIGO_FABRICA"), [](auto &e, auto, auto &) { return texto(e.codigoFabricaCodBar); }},
        {QStringLiteral("PRODUTO_SIMILAR"), [](auto &e, auto, auto &) { return variante(e.codigoProdutoSimilar); }},
        {QStringLiteral("SEQUENCIAL_PRODUTO_SIMILAR"), [](auto &e, auto, auto &) { return variante(e.sequencialProdutoSimilar); }},
        {QStringLiteral("ID_CARCACA_PESAGEM"), [](auto &e, auto, auto &) { return variante(e.idCarcacaPesagem); }},
        {QStringLiteral("CRACHA"), [](auto &e, auto, auto &) { return texto(e.cracha); }},
        {QStringLiteral("DATA_ABATE"), [](auto &e, auto, auto &) { return variante(e.dataAbate); }},
        {QStringLiteral("EMPRESA_CONECTADA"), [](auto &, auto, auto &c) { return empresaAtualEm(c.databaseName); }},
        {QStringLiteral("ID_PALLET"), [](auto &e, auto, auto &) { return variante(e.idPallet); }},
        {QStringLiteral("ID_GANCHEIRA"), [](auto &e, auto, auto &) { return variante(e.idGancheira); }},
        {QStringLiteral("BANDA"), [](auto &e, auto, auto &) { return QVariant(e.banda); }},
        {QStringLiteral("RASTREABILIDADE"), [](auto &e, auto, auto &) { return texto(e.rastreabilidade); }},
        {QStringLiteral("ID_TABELA_PCP"), [](auto &e, auto, auto &) { return variante(e.idTabelaPcp); }},
        {QStringLiteral("ID_ITEM_TABELA_PCP"), [](auto &e, auto, auto &) { return variante(e.idItemTabelaPcp); }},
    };
    // An unknown name gives Null, not an error, so a name added to the table alone would be bound
    // as Null without warning.
    const auto it = valores.constFind(nome);
    return it == valores.constEnd() ? QVariant() : (*it)(e, tipo, c);
}

} // namespace

// For Exportacao the list leaves out DATA, RASTREABILIDADE, ID_TABELA_PCP and ID_ITEM_TABELA_PCP.
QStringList nomesVocabulario(TipoLayout tipo)
{
    QStringList nomes;
    for (const auto &t : kVocabulario) {
        if (pertence(t, tipo))
            nomes << QString::fromLatin1(t.nome);
    }
    return nomes;
}

TParametrosEtiquetaList montaParametrosEtiqueta(const TEtiqueta &etiqueta, TipoLayout tipo, const QString &sql,
                                                const ContextoVocabulario &contexto)
{
    // Upper case makes :peso and :PESO the same entry and lets both match the table.
    QSet<QString> usados;
    for (const QString &nome : fl::db::parseParamNames(sql))
        usados.insert(nome.toUpper());
    TParametrosEtiquetaList lista;
    // Walking the table, not the SQL, fixes the order and gives a repeated name one entry. For SQL
    // using :PESO, :data and :PESO again, ZPL gets DATA then PESO, and Exportacao gets PESO alone.
    for (const auto &t : kVocabulario) {
        const QString nome = QString::fromLatin1(t.nome);
        // This test must come before the value is computed, or every label would run the lookups
        // of names its SQL doesn't use.
        if (!pertence(t, tipo) || !usados.contains(nome))
            continue;
        lista.Add(nome, valorVocabulario(nome, etiqueta, tipo, contexto), t.tipo);
    }
    return lista;
}

} // namespace fl::labels
