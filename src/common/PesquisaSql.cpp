/*
 * Builds and edits the lookup statement as a list of lines, with two marker lines that divide it
 * into the wrapped SELECT, the condition and the order. montaComando lays these out;
 * aplicaPesquisa then replaces what lies between the markers and aplicaOrdem what follows the
 * second, so each can be repeated without disturbing the other. The search value is handed back
 * for binding, while column names go into the text through identificador.
 */
#include "common/PesquisaSql.h"

#include <stdexcept>

namespace fl::common::pesquisa {

namespace {

// Searches from the end because the caller's SELECT comes before the markers and might contain the
// same text.
int ultimaLinhaCom(const QStringList &linhas, const QString &marcador)
{
    for (int i = linhas.size() - 1; i >= 0; --i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}

} // namespace

const QStringList &operadores()
{
    static const QStringList ops = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                                    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return ops;
}

QStringList montaComando(const QString &sql, const QString &campoOrdem)
{
    // The subselect lets WHERE and ORDER BY use the column aliases of the caller's SELECT, which
    // its own WHERE could not.
    QStringList linhas = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kMarcadorWhere, kMarcadorOrderBy};
    const QString ordem = campoOrdem.trimmed();
    if (!ordem.isEmpty())
        linhas << QStringLiteral("ORDER BY ") + identificador(ordem);
    return linhas;
}

// Doubling inner quotes keeps the name one identifier: a"b becomes "a""b". A quoted name is
// case-sensitive, so it must be spelled as the column is.
QString identificador(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString expressaoColuna(const QString &coluna, Caixa caixa)
{
    switch (caixa) {
    case Caixa::Maiusculas:
        return QStringLiteral("UPPER(") + identificador(coluna) + QLatin1Char(')');
    case Caixa::Minusculas:
        return QStringLiteral("LOWER(") + identificador(coluna) + QLatin1Char(')');
    case Caixa::Identico:
        break;
    }
    return identificador(coluna);
}

// Must get the same Caixa as expressaoColuna: with Maiusculas, "ana" becomes ANA and is compared
// with UPPER of the column.
QString valorPesquisa(const QString &texto, Caixa caixa)
{
    switch (caixa) {
    case Caixa::Maiusculas:
        return texto.toUpper();
    case Caixa::Minusculas:
        return texto.toLower();
    case Caixa::Identico:
        break;
    }
    return texto;
}

// Splits the condition into text and value: "Contendo" with " ana " gives LIKE and the parameter,
// with %ana% to bind.
Condicao Predicado(const QString &operador, const QString &valor)
{
    const QString v = valor.trimmed();
    const QString param = QLatin1Char(':') + kParametroPesquisa;
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + param, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + v};
    static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    // The operator is copied into the SQL text, so only these six are accepted; anything else,
    // even an empty one, throws.
    if (comparacoes.contains(operador))
        return {operador + QLatin1Char(' ') + param, v};
    throw std::invalid_argument("Operador de pesquisa inválido!");
}

QStringList aplicaPesquisa(const QStringList &linhas, const QString &coluna, const QString &operador, Caixa caixa,
                           const QString &texto, QString *valorLigado)
{
    QStringList out = linhas;
    int where = ultimaLinhaCom(out, kMarcadorWhere);
    int orderBy = ultimaLinhaCom(out, kMarcadorOrderBy);
    if (where < 0 || orderBy < 0 || orderBy < where) {
        // Not a dialog statement (should not happen): rebuild the markers at the end.
        where = out.size();
        out << kMarcadorWhere << kMarcadorOrderBy;
        orderBy = where + 1;
    }
    out.erase(out.begin() + where, out.begin() + orderBy);
    const Condicao c = Predicado(operador, valorPesquisa(texto, caixa));
    out.insert(where, kMarcadorWhere);
    out.insert(where + 1, QStringLiteral("WHERE ") + expressaoColuna(coluna, caixa) + QLatin1Char(' ') + c.texto);
    if (valorLigado)
        *valorLigado = c.valor;
    return out;
}

QStringList aplicaOrdem(const QStringList &linhas, const QString &campo)
{
    QStringList out = linhas;
    int orderBy = ultimaLinhaCom(out, kMarcadorOrderBy);
    if (orderBy < 0)
        orderBy = out.size();
    // Cuts from the marker to the end, so a new order replaces the old one; without a marker
    // nothing is cut and the order is appended.
    out.erase(out.begin() + orderBy, out.end());
    out << kMarcadorOrderBy << QStringLiteral("ORDER BY ") + identificador(campo);
    return out;
}

} // namespace fl::common::pesquisa
