/*
 * Holds the SQL of the graphics upload and the few steps that run it. Lists of ids reach the
 * queries through the table CLAUSULA_IN: the ids are stored under a key first, and the query
 * opened afterwards selects by that key. The functions that receive a query expect its SQL to be
 * set already and reopen it on each call, while the history insert builds its own query.
 */
#include "labels/grf/PacotesGrf.h"

#include "common/routines/NomeTerminal.h"
#include "common/routines/Rotinas.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace fl::labels::grf {

namespace sql {

// The constant 0 makes the packages arrive unchecked; the screen then checks those its layouts
// need.
const char *const Q_Grf = "SELECT 0 SELECIONADO,\n"
                          "       P.*\n"
                          "FROM TARVO_PCP.PACOTE_GRF P\n"
                          "ORDER BY P.ID_PACOTE_GRF";

// The literal 99 must stay equal to kChaveLayouts, here and in Q_ExpGRF, since the SQL text does
// not use the constant.
const char *const Q_Layout = R"(SELECT L.ID_LAYOUT_EXP, L.DESCRICAO
  FROM TARVO_VEN.LAYOUT_EXP L
 WHERE L.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 99)
 ORDER BY L.ID_LAYOUT_EXP)";

// Gives one row per layout and package pair, so a package used by two layouts appears twice; the
// set in pacotesDosLayouts removes the repeat.
const char *const Q_ExpGRF = R"(SELECT G.ID_PACOTE_GRF
  FROM TARVO_VEN.LAYOUT_EXP_GRF G
 WHERE G.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 99)
 ORDER BY G.ID_PACOTE_GRF)";

// The literal 1 must match kChavePacotes. Files arrive checked, and the 254 blanks give the result
// a text column for the status.
const char *const Q_GrfItem = R"(SELECT 1 SELECIONADO, G.ID_ARQUIVOS_GRF, g.nome_arquivo, lpad(' ', 254) status,
       P.DESCRICAO DESCRICAO_PACOTE
  FROM TARVO_PCP.ARQUIVOS_GRF G
  JOIN TARVO_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF
 WHERE G.ID_PACOTE_GRF IN (SELECT C.NUMERO FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 1)
 ORDER BY G.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF)";

const char *const Q_ArqGRF = "SELECT ARQUIVO\n"
                             "FROM TARVO_PCP.ARQUIVOS_GRF \n"
                             "WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF";

// The id, date and user come from the server, so registraEnvio binds only the five remaining
// values.
const char *const InsereHistorico = R"(INSERT INTO tarvo_pcp.arquivos_grf_impressao
       (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo, data_impressao,
        usuario_impressao, estacao_trabalho, porta_impressao)
VALUES (tarvo_pcp.sq_arquivos_grf_impressao.NEXTVAL, :id_arquivos_grf, :descricao_pacote, :nome_arquivo, sysdate,
        trim(user), :estacao_trabalho, :porta_impressao))";

} // namespace sql

QSet<qint64> pacotesDosLayouts(fl::db::Query &q)
{
    // Closed first so that the reopened query reads the ids now listed under key 99, not an
    // earlier result.
    q.close();
    q.open();
    QSet<qint64> pacotes;
    for (q.first(); !q.eof(); q.next())
        pacotes.insert(q.field(0).asInteger());
    return pacotes;
}

void listaPacotesEscolhidos(const QList<qint64> &pacotes)
{
    // Without this, packages from an earlier choice would be sent as well. An empty list leaves
    // the key empty, and Q_GrfItem then finds no rows.
    LimpaClausulaIn(kChavePacotes);
    for (qint64 p : pacotes)
        InsereClausulaIn(kChavePacotes, static_cast<double>(p));
}

QByteArray conteudoArquivo(fl::db::Query &q, qint64 idArquivo)
{
    // The same query serves file after file, so the earlier result is closed before the new id is
    // bound.
    q.close();
    q.param(QStringLiteral("ID_ARQUIVOS_GRF")).setInteger(idArquivo);
    q.open();
    // A file removed since the list was read is an error, never an empty file sent as a success.
    if (q.isEmpty())
        throw fl::db::DbError(QStringLiteral("Arquivo GRF %1 não encontrado").arg(idArquivo));
    // Copied out before the close, so the bytes no longer depend on the query.
    const QByteArray bytes = q.field(QStringLiteral("ARQUIVO")).asString().toUtf8();
    q.close();
    return bytes;
}

void registraEnvio(const EnvioRegistrado &e)
{
    fl::db::Query q;
    q.setSql(QString::fromUtf8(sql::InsereHistorico));
    q.param(QStringLiteral("id_arquivos_grf")).setInteger(e.idArquivo);
    q.param(QStringLiteral("descricao_pacote")).setText(e.descricaoPacote);
    q.param(QStringLiteral("nome_arquivo")).setText(e.nomeArquivo);
    q.param(QStringLiteral("estacao_trabalho")).setText(NomeTerminal());
    q.param(QStringLiteral("porta_impressao")).setText(e.porta);
    q.execSql();
}

} // namespace fl::labels::grf
