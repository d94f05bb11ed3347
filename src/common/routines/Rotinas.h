#pragma once

// The shared database and text routines every screen and label job uses. Each database routine
// creates its own temporary query on "Data_Base" (or the database it is given), runs one
// statement and frees the query; nothing is cached between calls.

#include "common/routines/RotinasTexto.h"
#include "common/routines/NomeTerminal.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace fl::db {
class Query;
}

// The company's name in upper case; "<Todas>" for a code <= 0 (no database access); empty text
// for an unknown company.
QString NomeEmpresa(double codigoEmpresa);

// The current company's logo, or nothing when there is none or anything fails.
std::optional<QImage> LogotipoEmpresa();

// The database user of the session.
QString UsuarioBanco();

// One value by key: "SELECT column FROM table WHERE keyColumn = :1 [AND (condition)]".
// Table, column, key column and condition are fixed texts written in the code; the key always
// travels as a bound parameter (as text; Null gives empty text). Null when no row matches.
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave,
                    const QString &condicao, const QVariant &chave);

// A column of TARVO.CONFIG_TARVO (first row), or Null.
QVariant ValorConfiguracao(const QString &campo);

// The session's current company (an integer), from the session package.
QVariant EmpresaAtual();

// The next value of a sequence. Any failure raises "Sequence <name> não existe!".
double ProximoSequencial(const QString &nomeSequencia);

// The database server's date and time.
QDateTime DataHoraServidor();

// IN-clause scratch rows of the session: clear a key, add one value under it.
// InsereClausulaIn accepts integers (16/32-bit), floating-point numbers, bytes, dates and
// strings; any other type raises "Tipo de dado inválido!" and writes nothing.
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant &valor);

// The export layout's ATIVO value, 0 when the layout does not exist.
double LayoutExportacaoAtivo(double idLayoutExp);

// Records that the export layout was used now, on the given database.
void RegistraUsoLayoutExportacao(const QString &databaseName, double idLayoutExp);

// Rewrites each line of the query's SQL text with SubstituiTexto.
void SubstituiTextoSQL(fl::db::Query &query, const QString &procura, const QString &substitui);

// Switches the optional sections named in `secoes` on or off in the query's SQL text.
void AtivaTrechosSQL(fl::db::Query &query, const QStringList &secoes, bool ativa);
