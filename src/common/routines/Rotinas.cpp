/*
 * Runs short statements whose first row becomes a plain value, writes a few rows, and rewrites SQL
 * text held by a caller's query. The database routines set the SQL, then the parameters, then open
 * or execute. Failures are treated differently: LogotipoEmpresa answers with nothing,
 * ProximoSequencial substitutes its own error, and the other routines let exceptions reach the
 * caller. SubstituiTextoSQL and AtivaTrechosSQL only change the text of the query they receive.
 */
#include "common/routines/Rotinas.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

using fl::db::DbError;
using fl::db::Query;

namespace {
const QString kDataBase = QStringLiteral("Data_Base");
}

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q(kDataBase);
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.param(QStringLiteral("empresa")).setFloat(codigoEmpresa);
    q.open();
    return q.eof() ? QString() : q.field(QStringLiteral("NOME")).asString().toUpper();
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        Query q(kDataBase);
        q.setSqlLines({QStringLiteral("SELECT LOGOTIPO FROM TARVO_FIS.EMPRESA"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = TARVO.PKG_TARVO.GET_EMPRESA")});
        q.open();
        if (q.eof() || q.field(QStringLiteral("LOGOTIPO")).isNull())
            return std::nullopt;
        QImage image;
        // loadFromData recognises the image format from the bytes themselves; bytes it cannot
        // decode count as no logo.
        if (!image.loadFromData(q.field(QStringLiteral("LOGOTIPO")).asBlob()))
            return std::nullopt;
        return image;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString UsuarioBanco()
{
    Query q(kDataBase);
    // The quoted alias fixes the column name as USER for the lookup below. A select from dual
    // gives one row, so there is no eof test.
    q.setSql(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.field(QStringLiteral("USER")).asString();
}

// Only the first matching row is read. Table T, column NOME, key column ID, condition "ATIVO = 1"
// and key 7 give SELECT NOME FROM T WHERE ID = :1 AND (ATIVO = 1), with "7" bound.
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave, const QString &condicao,
                    const QVariant &chave)
{
    Query q(QStringLiteral("data_base"));
    q.addLine(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") + campoChave
              + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the condition from bypassing the key test.
    if (!condicao.isEmpty())
        q.addLine(QStringLiteral("AND (") + condicao + QLatin1Char(')'));
    q.param(QStringLiteral("1")).setText(chave.isNull() ? QString() : chave.toString());
    q.open();
    if (q.eof())
        return {};
    return q.field(0).value();
}

QVariant ValorConfiguracao(const QString &campo)
{
    Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM TARVO.CONFIG_TARVO"));
    q.open();
    if (q.eof())
        return {};
    // The same text serves as select expression and as field name, so campo should be a plain
    // column name.
    return q.field(campo).value();
}

QVariant EmpresaAtual()
{
    Query q(kDataBase);
    q.setSql(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    return QVariant(static_cast<int>(q.field(QStringLiteral("EMPRESA")).asInteger()));
}

// Each successful call uses up a number, and Oracle does not give it back on rollback. The result
// is a double, exact for whole numbers up to 9007199254740992.
double ProximoSequencial(const QString &nomeSequencia)
{
    const QString name = nomeSequencia.trimmed();
    const DbError failure(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    // The name becomes part of the statement: only a plain (optionally qualified) name may.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    // "SEQ_A" and "TARVO.SEQ_A" pass; "1SEQ", "SEQ A" and "A.B.C" are refused before any database
    // access. Blanks around the name were already trimmed.
    if (!plainName.match(name).hasMatch())
        throw failure;
    try {
        Query q(kDataBase);
        q.setSql(QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.open();
        return q.field(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception &) {
        // Whatever the cause, the caller sees the same message as for a refused name; the original
        // error is not kept.
        throw failure;
    }
}

QDateTime DataHoraServidor()
{
    Query q(kDataBase);
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.field(QStringLiteral("Data")).asDateTime();
}

// Removes all rows under the key. Call it before adding a new set of values, or rows left from an
// earlier use of the key stay in the list.
void LimpaClausulaIn(int chave)
{
    Query q(kDataBase);
    q.setSql(QStringLiteral("DELETE TARVO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.param(QStringLiteral("Chave")).setInteger(chave);
    q.execSql();
}

// Adds one row per call, with the value's type choosing the column. The int 5 gives INSERT INTO
// TARVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
void InsereClausulaIn(int chave, const QVariant &valor)
{
    QString column;
    QVariant bound;
    // A null value is treated as having no type, whatever type it declares, so it reaches the
    // default branch and throws. So do types without a case, such as bool and 64-bit integers.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        column = QStringLiteral("NUMERO ) ");
        bound = valor.toLongLong();
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        column = QStringLiteral("NUMERO ) ");
        bound = valor.toDouble();
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        column = QStringLiteral("DATA )");
        bound = valor.typeId() == QMetaType::QDate ? QVariant(valor.toDate()) : QVariant(valor.toDateTime());
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        column = QStringLiteral("CARACTER ) ");
        bound = valor.toString();
        break;
    default:
        throw DbError(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(kDataBase);
    q.setSqlLines({QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN ( CHAVE , ") + column,
                   QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.param(QStringLiteral("CHAVE")).setInteger(chave);
    // Bound with its own type, so no date or decimal text depends on session formats.
    q.param(QStringLiteral("DADOS")).setValue(bound);
    q.execSql();
}

double LayoutExportacaoAtivo(double idLayoutExp)
{
    Query q(kDataBase);
    q.setSql(QStringLiteral("SELECT ativo FROM tarvo_ven.layout_exp WHERE id_layout_exp = :id_layout_exp"));
    q.param(QStringLiteral("id_layout_exp")).setFloat(idLayoutExp);
    q.open();
    // A missing layout and one whose ATIVO is 0 look the same to the caller.
    return q.eof() ? 0.0 : q.field(QStringLiteral("ativo")).asFloat();
}

void RegistraUsoLayoutExportacao(const QString &databaseName, double idLayoutExp)
{
    Query q(databaseName);
    // An anonymous PL/SQL block returns no rows, so it is executed rather than opened.
    q.setSqlLines({QStringLiteral(" begin "), QStringLiteral("   tarvo_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "),
                   QStringLiteral(" end; ")});
    q.param(QStringLiteral("ID_LAYOUT_EXP")).setFloat(idLayoutExp);
    q.execSql();
}

// Works on one line at a time, so a search text that spans a line break is not found. The lines
// are written back together at the end.
void SubstituiTextoSQL(Query &query, const QString &procura, const QString &substitui)
{
    QStringList lines = query.sqlLines();
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i)
        lines[i] = SubstituiTexto(lines[i], procura, substitui);
    query.setSqlLines(lines);
}

void AtivaTrechosSQL(Query &query, const QStringList &secoes, bool ativa)
{
    // Handles the SQL as a single text, so a section may span several lines.
    query.setSql(AtivaTrechosTexto(query.sql(), secoes, ativa));
}
