#pragma once

#include <QString>
#include <QStringList>

// The statement rules of the lookup dialog, without a window. The caller's SELECT is wrapped as
// a sub-select so that searching and sorting refer to its column titles:
//   1 "SELECT * FROM ("
//   2 the caller's statement
//   3 ")"
//   4 "/* Clausula WHERE */"        the search condition follows this line
//   5 "/* Clausula ORDER BY */"     the sort order follows this line
// The search value is always a bound parameter (kParametroPesquisa); column titles are quoted
// identifiers with inner double quotes doubled.
namespace fl::common::pesquisa {

inline const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");
inline const QString kParametroPesquisa = QStringLiteral("FL_PESQUISA_VALOR");

// The operators of the search, in the order of the operator list.
const QStringList &operadores();

enum class Caixa { Maiusculas, Minusculas, Identico };

// The statement layout for a caller's statement; with an order field (surrounding blanks
// removed) a last line "ORDER BY "<field>"".
QStringList montaComando(const QString &sql, const QString &campoOrdem = QString());

// "Nome" with inner double quotes doubled, in double quotes.
QString identificador(const QString &nome);

// The column expression and the value for a letter-case choice: Upper/Lower of the column with
// the value in the same case (Unicode, so "ção" meets "ÇÃO"), or both as typed.
QString expressaoColuna(const QString &coluna, Caixa caixa);
QString valorPesquisa(const QString &texto, Caixa caixa);

// The condition for an operator and value: the comparison text with the bound parameter, and
// the value to bind (a LIKE pattern for "Contendo", "Iniciado" and "Finalizado"). An unknown
// operator raises UserError.
struct Condicao {
    QString texto;  // e.g. "LIKE :FL_PESQUISA_VALOR"
    QString valor;  // e.g. "ABC%"
};
Condicao Predicado(const QString &operador, const QString &valor);

// Replaces the search condition (never accumulates): returns the new lines and the value to bind.
QStringList aplicaPesquisa(const QStringList &linhas, const QString &coluna, const QString &operador,
                           Caixa caixa, const QString &texto, QString *valorLigado);

// Replaces the sort order (the search condition stays).
QStringList aplicaOrdem(const QStringList &linhas, const QString &campo);

} // namespace fl::common::pesquisa
