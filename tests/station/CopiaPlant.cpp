/*
 * Extends the label job plant with the order, employees, reasons and reversal rights that
 * production output tests need, and records boxes in it. SetUp fixes m_agora, and caixa() dates
 * each box backwards from it, so a box can be recorded only after SetUp. caixa() writes in one of
 * two ways, chosen by m_pg: a query with bound parameters, or SQL text with dates as day numbers.
 * The terminal sources live outside the fixture, so TearDown clears them.
 */
#include "station/CopiaPlant.h"

#include "common/routines/NomeTerminal.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

void CopiaPlantTest::SetUp()
{
    JobPlantTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so without this check the
    // statements below would run on a half-built plant.
    if (HasFatalFailure())
        return;
    if (m_pg) {
        // The server keeps its own clock: boxes are dated from its now, to the second.
        fl::db::Query q;
        // TRUNC with 'MI' cuts the time to the whole minute: 10:42:37 becomes 10:42:00.
        q.setSql(QStringLiteral("SELECT TRUNC(SYSDATE, 'MI') AGORA FROM DUAL"));
        q.open();
        m_agora = q.field(0).asDateTime();
    } else {
        m_agora = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));
        // The shared clock is fixed to the same moment, so code that asks it for the time agrees
        // with the dates of the boxes.
        fl::db::ServerClock::setFixed(m_agora);
    }
    // The two updates need the order and item that the base SetUp made. The users cover the
    // combinations of rights: SUPERVISOR has both, OPERADOR none and REIMPRIME only reprinting,
    // while SEMFORMA has no reading form. The second reason holds an apostrophe, doubled for SQL.
    exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.TABELA_PCP" SET ORIGEM = 'P' WHERE ID_TABELA_PCP = 100;
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_LAYOUT_EXP = 10 WHERE ID_ITEM_TABELA_PCP = 1000;
INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, PERMITE_IMPRESSAO_2_VIA, PERMITE_REIMPRESSAO_ETIQUETAS)
  VALUES (1, 'SUPERVISOR', 'SUPERVISOR', 1, 1), (2, 'OPERADOR', 'OPERADOR', 0, 0), (3, 'REIMPRIME', 'REIMPRIME', 0, 1);
INSERT INTO "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (1, 'PESO ERRADO'), (2, 'ERRO D''OPERADOR');
INSERT INTO "TARVO_PCP.MOTIVO_SEGUNDA_VIA" (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (1, 'ETIQUETA RASGADA');
INSERT INTO "TARVO_PCP.PARAMETRO_USUARIO_ESTORNO" (CODIGO_EMPRESA, USUARIO, TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA)
  VALUES (1, 'SUPERVISOR', 'T', 'A'), (1, 'OPERADOR', 'U', 'M'), (1, 'LEITOR', 'T', 'L'), (1, 'SEMFORMA', 'T', NULL);
)"));
    fl::db::Query q;
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
    q.execSql();
    fl::common::setTerminalSources([] { return QString(); }, [] { return QStringLiteral("EST01"); });
}

void CopiaPlantTest::TearDown()
{
    fl::common::setTerminalSources({}, {});
    JobPlantTest::TearDown();
}

qint64 CopiaPlantTest::caixa(const QString &numero, const QString &terminal, int segundosAtras, const QVariant &idPallet)
{
    // COALESCE covers the empty table, where MAX is null, so the first box gets 1.
    const qint64 id = scalar(QStringLiteral(R"(SELECT COALESCE(MAX(ID_LOTE_ENTRADA), 0) + 1 FROM "TARVO_PCP.LOTE_ENTRADA")")).toLongLong()
;
    const QDateTime quando = m_agora.addSecs(-segundosAtras);
    // The whole part is the day and the fraction the time, so 10:00 adds 10 / 24 = 0.4167. The
    // insert below casts it to an integer for the production day and keeps ten decimals for the
    // label, enough for a second, which is about 0.0000116 of a day.
    const double dia = fl::db::toOracleDate(quando);
    if (m_pg) {
        fl::db::Query q;
        q.setSql(QStringLiteral("INSERT INTO TARVO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, DATA_PRODUCAO, "
                                "DATA_ETIQUETA, PESO, QUANTIDADE, ID_PARAMETRO_LOTE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, "
                                "NOME_TERMINAL, PRODUCAO, ID_PALLET, USUARIO_CRIACAO) VALUES (:ID, :NUMERO, 1, TRUNC(:QUANDO), :QUANDO2, 20.5, 1, 1, "
                                "100, 1000, 1, :TERMINAL, 1, :PALLET, 'TARVO')"));
        q.param(QStringLiteral("ID")).setInteger(id);
        q.param(QStringLiteral("NUMERO")).setText(numero);
        // Both parameters get the same moment; the SQL truncates this one to the production day.
        q.param(QStringLiteral("QUANDO")).setDateTime(quando);
        q.param(QStringLiteral("QUANDO2")).setDateTime(quando);
        q.param(QStringLiteral("TERMINAL")).setText(terminal);
        if (idPallet.isValid() && !idPallet.isNull())
            q.param(QStringLiteral("PALLET")).setInteger(idPallet.toLongLong());
        else
            q.param(QStringLiteral("PALLET")).setNull();
        q.execSql();
        return id;
    }
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, DATA_PRODUCAO,
                             DATA_ETIQUETA, PESO, QUANTIDADE, ID_PARAMETRO_LOTE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP,
                             ID_LINHA_PRODUCAO, NOME_TERMINAL, PRODUCAO, ID_PALLET, USUARIO_CRIACAO)
                           VALUES (%1, '%2', 1, %3, %4, 20.5, 1, 1, 100, 1000, 1, '%5', 1, %6, 'TARVO'))")
             .arg(id)
             .arg(numero)
             .arg(static_cast<qint64>(dia))
             .arg(dia, 0, 'f', 10)
             .arg(terminal)
             .arg(idPallet.isValid() && !idPallet.isNull() ? idPallet.toString() : QStringLiteral("NULL")));
    return id;
}
