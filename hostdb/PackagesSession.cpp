// Session, error and accounting packages of the TARVO, TARVO_FIS and TARVO_VEN schemas, and the
// small functions the schema's triggers use.

#include "hostdb/ErrorText.h"
#include "hostdb/Session.h"

#include <cmath>

namespace hostdb::detail {

namespace {

// For functions that write tables or change the session: statements sent to the connection may
// call them, while triggers and views may not.
constexpr int kProcedure = SQLITE_DIRECTONLY;
// For functions that only answer, and which SQL stored in the schema may therefore use.
constexpr int kReader = SQLITE_INNOCUOUS;

// A product code argument as text: numbers bound as floats (1001.0) read as "1001".
std::optional<QString> codeArg(sqlite3_value *v)
{
    // The storage class decides the reading, because the code is later compared as text: a number
    // must give the same characters as the stored code.
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    if (t == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        if (std::floor(d) == d)
            return QString::number(static_cast<qint64>(d));
        // A fractional code keeps up to 15 significant digits, so 12.5 reads as "12.5" without
        // binary rounding noise.
        return QString::number(d, 'g', 15);
    }
    const auto s = argText(v);
    if (!s)
        return std::nullopt;
    // Text loses only its surrounding blanks: " 1001 " becomes "1001", but a text "1001.0" stays
    // as it is.
    return s->trimmed();
}

// tarvo.pkg_tarvo.set_empresa(empresa): the session's current company (a positive code; the
// company's own rows are read by whoever needs them).
void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *) -> QVariant {
        const auto empresa = argNumber(argv[0]);
        if (!empresa)
            throw ProcError(20001, QStringLiteral("Empresa não informada!"));
        // Zero, negative and fractional codes are refused: 0, -3 and 1.5 all raise 20001, and the
        // company set before stays in force.
        if (*empresa <= 0 || std::floor(*empresa) != *empresa)
            throw ProcError(20001, QStringLiteral("Código de empresa %1 inválido!").arg(*empresa));
        session(ctx).empresa = *empresa;
        return {};
    });
}

// The company is held as a double; a whole one is returned as an SQL integer, so 5.0 is given as 5
// and turns into the text "5" rather than "5.0".
void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const double e = session(ctx).empresa;
    if (std::floor(e) == e)
        sqlite3_result_int64(ctx, static_cast<qint64>(e));
    else
        sqlite3_result_double(ctx, e);
}

// tarvo.set_nls_parameters: the session's formats. SQLite has no session formats; the call is
// recorded so that a host can tell it ran.
void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    session(ctx).nlsSet = true;
    sqlite3_result_null(ctx);
}

void mensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *) -> QVariant {
        const auto text = argText(argv[0]);
        if (!text)
            return {};
        return translateDatabaseError(*text);
    });
}

// tarvo_fis.pkg_inconsistencia_contabil: the online accounting collects inconsistencies while a
// posting fails (adiciona_inconsistencia), grava_inconsistencia writes them to
// TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO and zera_inconsistencia forgets them.
void adicionaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only the description is required; a missing key, kind or document becomes an empty text.
    // Nothing is written here, as the entry joins the session's list.
    runProcedure(ctx, [&](sqlite3 *) -> QVariant {
        const auto descricao = argText(argv[3]);
        if (!descricao)
            throw ProcError(20950, QStringLiteral("Descrição da inconsistência não informada!"));
        // The order of the four values is that of the Inconsistencia fields: key, kind, document,
        // description. The stock account of boxes fills the same list in the same order.
        session(ctx).inconsistencias.push_back(
            {argText(argv[0]).value_or(QString()), argText(argv[1]).value_or(QString()),
             argText(argv[2]).value_or(QString()), *descricao});
        return {};
    });
}

// Writes the whole list through one prepared statement. Each row gets the same time and the
// company current at this call, not the one current when the entry was added. An empty list writes
// nothing.
void gravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        SessionState &s = session(ctx);
        Stmt ins(db, R"(INSERT INTO "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO"
                          (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
                        VALUES (?, ?, ?, ?, ?, ?))");
        const double now = serverNow();
        for (const Inconsistencia &i : s.inconsistencias) {
            // A statement that has run must be reset before SQLite accepts new values for it, so
            // this comes before the binds on each round.
            ins.reset();
            ins.bind(1, s.empresa).bind(2, now).bind(3, i.chave).bind(4, i.especie)
                .bind(5, i.documento).bind(6, i.descricao);
            ins.exec();
        }
        // Reached only after the last insert: if one of them throws, the list is kept and can
        // still be written or dropped.
        s.inconsistencias.clear();
        return {};
    });
}

// Empties the list in memory only; rows already written to the table stay.
void zeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    session(ctx).inconsistencias.clear();
    sqlite3_result_null(ctx);
}

// tarvo_ven.pkg_layout_exp.setar_data_utilizacao(id_layout_exp): the layout was used now.
void setarDataUtilizacao(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        if (!id)
            throw ProcError(20201, QStringLiteral("Layout não informado!"));
        // Date and count change in one statement, with the new count taken from the stored one, so
        // no separate read is needed.
        Stmt up(db, R"(UPDATE "TARVO_VEN.LAYOUT_EXP"
                          SET DATA_ULTIMA_UTILIZACAO = ?, QUANTIDADE_UTILIZACOES = QUANTIDADE_UTILIZACOES + 1
                        WHERE ID_LAYOUT_EXP = ?)");
        up.bind(1, serverNow()).bind(2, *id);
        // No row changed means that no layout has this id.
        if (up.exec() == 0)
            throw ProcError(20201, QStringLiteral("Layout %1 não cadastrado!").arg(*id));
        return {};
    });
}

// tarvo.permissao_empresa(empresa): 1 when the session's user may work in the company.
void permissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const auto empresa = argNumber(argv[0]);
        if (!empresa)
            return 0;
        // A user with no row at all in USUARIO_EMPRESA is unrestricted; the first row turns the
        // list into a limit. With rows for companies 1 and 2, company 3 gives 0. A company absent
        // from EMPRESA gives 0 for every user.
        Stmt q(db, R"(SELECT 1 FROM "TARVO_FIS.EMPRESA" E
                       WHERE E.CODIGO_EMPRESA = ?1
                         AND (NOT EXISTS (SELECT 1 FROM "TARVO.USUARIO_EMPRESA" U WHERE U.USUARIO = ?2)
                              OR EXISTS (SELECT 1 FROM "TARVO.USUARIO_EMPRESA" U
                                          WHERE U.USUARIO = ?2 AND U.CODIGO_EMPRESA = E.CODIGO_EMPRESA)))");
        q.bind(1, *empresa).bind(2, sessionUser(db));
        return q.step() ? 1 : 0;
    });
}

// tarvo_ven.peso_bruto_produto(codigo_produto, pecas): weight of a box's packaging for that
// many pieces (the box itself plus each piece's own packaging).
void pesoBrutoProduto(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const auto codigo = codeArg(argv[0]);
        if (!codigo)
            return {};
        // A missing piece count is taken as 0, which leaves the weight of the box alone.
        const double pecas = argNumber(argv[1]).value_or(0);
        // The LEFT JOIN keeps a product that has no packaging, which then weighs 0; only an
        // unknown product finds no row and gives no weight.
        Stmt q(db, R"(SELECT COALESCE(E.PESO, 0), COALESCE(E.PESO_EMBALAGEM_INDIVIDUAL, 0)
                        FROM "TARVO_VEN.PRODUTO" P
                        LEFT JOIN "TARVO_MAT.EMBALAGEM" E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM
                       WHERE P.CODIGO_PRODUTO = ?)");
        q.bind(1, *codigo);
        if (!q.step())
            return {};
        // Rounded to three decimals: a box of 0.25 with 7 pieces at 0.0123 is 0.3361 and gives
        // 0.336.
        return std::round((q.real(0) + pecas * q.real(1)) * 1000.0) / 1000.0;
    });
}

// tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade(id_lote_abate): where the lot's cattle
// came from, "FARM - CITY/STATE".
void propriedadeRuralLoteCidade(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const auto lote = argInteger(argv[0]);
        if (!lote)
            return {};
        // Inner joins: a lot without its purchase order, or an order without its farm, yields no
        // row and so no text at all, not a partial one.
        Stmt q(db, R"(SELECT PR.NOME, PR.CIDADE, PR.UF
                        FROM "TARVO_PEC.LOTE_ABATE" LA
                        JOIN "TARVO_PEC.ORDEM_COMPRA_GADO" OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO
                        JOIN "TARVO_PEC.PROPRIEDADE_RURAL" PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL
                       WHERE LA.ID_LOTE_ABATE = ?)");
        q.bind(1, *lote);
        if (!q.step())
            return {};
        QString text = q.text(0);
        // The state is added only behind a city. Without a state the text is "FARM - CITY";
        // without a city it is the farm's name alone, even when a state is stored.
        if (!q.isNull(1))
            text += QStringLiteral(" - ") + q.text(1) + (q.isNull(2) ? QString() : QStringLiteral("/") + q.text(2));
        return text;
    });
}

// Registered without the deterministic flag, so SQLite does not take one reading of the clock as
// good for later calls.
void flSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, serverNow());
}

void flSessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The connection comes from the call's own context, and the encoded name is a local, hence the
    // copy requested below.
    const QByteArray u = sessionUser(sqlite3_context_db_handle(ctx)).toUtf8();
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// Worked out from the session state at each call, so SQL sees the state as it stands at that
// moment.
void flExclusaoCaixa(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, exclusaoCaixa(session(ctx)));
}

} // namespace

// Registers the functions under the names by which SQL calls them, each with its fixed argument
// count, all sharing the one session state passed in.
void registerSessionPackages(sqlite3 *db, const SessionPtr &state)
{
    registerFunction(db, state, "tarvo.pkg_tarvo.set_empresa", 1, kProcedure, setEmpresa);
    registerFunction(db, state, "tarvo.pkg_tarvo.get_empresa", 0, kReader, getEmpresa);
    registerFunction(db, state, "tarvo.set_nls_parameters", 0, kProcedure, setNlsParameters);
    // The deterministic flag lets SQLite reuse the result for an equal text. It holds only while
    // the translation depends on nothing but its argument.
    registerFunction(db, state, "tarvo.pkg_erro.mensagem_erro", 1, kReader | SQLITE_DETERMINISTIC, mensagemErro);
    registerFunction(db, state, "tarvo_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia", 4, kProcedure,
                     adicionaInconsistencia);
    registerFunction(db, state, "tarvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia", 0, kProcedure,
                     gravaInconsistencia);
    registerFunction(db, state, "tarvo_fis.pkg_inconsistencia_contabil.zera_inconsistencia", 0, kProcedure,
                     zeraInconsistencia);
    registerFunction(db, state, "tarvo_ven.pkg_layout_exp.setar_data_utilizacao", 1, kProcedure, setarDataUtilizacao);
    registerFunction(db, state, "tarvo.permissao_empresa", 1, kReader, permissaoEmpresa);
    registerFunction(db, state, "tarvo_ven.peso_bruto_produto", 2, kReader, pesoBrutoProduto);
    registerFunction(db, state, "tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade", 1, kReader,
                     propriedadeRuralLoteCidade);
    // These three must stay readers: with the procedure flag, SQLite would refuse them inside the
    // triggers that use them.
    registerFunction(db, state, "fl_sysdate", 0, kReader, flSysdate);
    registerFunction(db, state, "fl_session_user", 0, kReader, flSessionUser);
    registerFunction(db, state, "fl_exclusao_caixa", 0, kReader, flExclusaoCaixa);
}

} // namespace hostdb::detail
