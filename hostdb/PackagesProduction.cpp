// Production packages of TARVO_PCP: box records (pkg_lote_entrada), the stock account of boxes,
// production orders and their state, production lines, and workstation scales.

#include "hostdb/Session.h"

#include <QRegularExpression>

namespace hostdb::detail {

namespace {

// SQLite refuses a function with this flag when it is called from a trigger, a view or another
// expression stored in the schema; only a statement sent straight to the connection can run it.
// The functions that change tables or session state carry it.
constexpr int kProcedure = SQLITE_DIRECTONLY;
// Readers have to work inside triggers and views too, even on a connection that does not trust its
// schema. The flag promises that a call has no side effects, so a function that starts writing
// must lose it.
constexpr int kReader = SQLITE_INNOCUOUS;

// Package variables of tarvo_pcp.pkg_lote_entrada: read with no argument, set with one.
void cancelandoImpressao(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    SessionState &s = session(ctx);
    if (argc == 1) {
        runFunction(ctx, [&](sqlite3 *) -> QVariant {
            s.cancelandoImpressao = argNumber(argv[0]);
            return {};
        });
        return;
    }
    // The test is whether a value is held, not whether it is non-zero: after a set with 0 the read
    // gives 0.0, and NULL comes back only while the variable is empty.
    if (s.cancelandoImpressao)
        sqlite3_result_double(ctx, *s.cancelandoImpressao);
    else
        sqlite3_result_null(ctx);
}

// One callback serves both forms of the name and tells them apart by argc. The text is kept in the
// session state, so one session's reason is not seen by another.
void motivoNaoImpressao(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    SessionState &s = session(ctx);
    if (argc == 1) {
        s.motivoNaoImpressao = argText(argv[0]);
        sqlite3_result_null(ctx);
        return;
    }
    if (s.motivoNaoImpressao) {
        const QByteArray utf8 = s.motivoNaoImpressao->toUtf8();
        // The UTF-8 bytes are a local that dies at the end of this block. SQLITE_TRANSIENT makes
        // SQLite take its own copy first; SQLITE_STATIC would leave it with a dangling pointer.
        sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(ctx);
    }
}

// Lets the reversal delete a box record while it lives.
class Estornando {
public:
    // The mark is a plain boolean, not a count, so only one guard may live per session at a time:
    // the end of an inner one would also end the outer one's effect.
    explicit Estornando(SessionState &s) : m_s(s) { m_s.estornando = true; }
    // Runs on an exception as well, so a delete that fails does not leave the session marked as
    // reversing.
    ~Estornando() { m_s.estornando = false; }

private:
    // Held by reference: the session state has to outlive the guard.
    SessionState &m_s;
};

// estorna_lote_entrada(id_lote_entrada, id_motivo_estorno): the box leaves production: its
// record moves to LOTE_ENTRADA_ESTORNO with the reason, the time and the user, and nothing that
// placed or copied the box stays behind.
void estornaLoteEntrada(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // All refusals come before the first write, in this order: unknown box, missing or unknown
    // reason, shipped box, blocked box. The writes then go from the copy, through the dependent
    // rows, to the box itself, because the copy is read from the row that is deleted last.
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        if (!id)
            throw ProcError(20103, QStringLiteral("Caixa não informada!"));
        // Column 1 folds two signs of shipping into one flag: a box with EXPEDIDO NULL but
        // ID_ITEM_PEDIDO_LOTE 7 gives 1 and is refused just like one with EXPEDIDO 1. Column 2
        // reads a NULL block as not blocked.
        Stmt box(db, R"(SELECT NUMERO_CAIXA,
                               CASE WHEN COALESCE(EXPEDIDO, 0) <> 0 OR ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN 1 ELSE 0 END,
                               COALESCE(BLOQUEADO, 0), ID_PALLET
                          FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = ?)");
        box.bind(1, *id);
        if (!box.step())
            throw ProcError(20103, QStringLiteral("Caixa %1 não cadastrada!").arg(*id));
        const QString numero = box.text(0);
        const auto motivo = argInteger(argv[1]);
        if (!motivo)
            throw ProcError(20301, QStringLiteral("Motivo do estorno não informado!"));
        Stmt m(db, R"(SELECT 1 FROM "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" WHERE ID_MOTIVO_ESTORNO = ?)");
        m.bind(1, *motivo);
        if (!m.step())
            throw ProcError(20301, QStringLiteral("Motivo de estorno %1 não cadastrado!").arg(*motivo));
        if (box.int64(1) != 0)
            throw ProcError(20302, QStringLiteral("Caixa %1 expedida não pode ser estornada!").arg(numero));
        if (box.int64(2) != 0)
            throw ProcError(20303, QStringLiteral("Caixa %1 bloqueada não pode ser estornada!").arg(numero));

        // The column list comes from the database's own catalogue, never from input.
        QStringList cols;
        // Taking the columns at run time means that a column added to LOTE_ENTRADA is copied
        // without a change here, but the reversal table must then have a column of the same name
        // or the insert fails to prepare.
        Stmt info(db, R"(SELECT name FROM pragma_table_info('TARVO_PCP.LOTE_ENTRADA') ORDER BY cid)");
        while (info.step())
            cols << QStringLiteral("\"%1\"").arg(info.text(0));
        const QString list = cols.join(QStringLiteral(", "));
        // QString::arg replaces both occurrences of %1, so the target list and the SELECT list are
        // the same text in the same order. The ?1 to ?4 are SQLite parameters and pass through
        // untouched.
        const QByteArray copy = QStringLiteral(
            "INSERT INTO \"TARVO_PCP.LOTE_ENTRADA_ESTORNO\" (%1, DATA_ESTORNO, USUARIO_ESTORNO, ID_MOTIVO_ESTORNO) "
            "SELECT %1, ?1, ?2, ?3 FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_LOTE_ENTRADA = ?4").arg(list).toUtf8();
        Stmt ins(db, copy.constData());
        ins.bind(1, serverNow()).bind(2, sessionUser(db)).bind(3, *motivo).bind(4, *id).exec();
        // The rowid is that of the copy just inserted, so no other insert on this connection may
        // come between the two statements. The match also relies on ID_LOTE_ENTRADA_ESTORNO being
        // the rowid of its table.
        Stmt flag(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA_ESTORNO" SET ESTORNO = 1 WHERE ID_LOTE_ENTRADA_ESTORNO = ?)");
        flag.bind(1, sqlite3_last_insert_rowid(db)).exec();

        // Nothing of the box stays behind: its stay at an address, its second copies and its
        // slaughter-lot shares go, what pointed at it lets go, and its pallet's situation
        // follows the boxes left on it.
        const std::optional<qint64> pallet = box.isNull(3) ? std::nullopt : std::optional<qint64>(box.int64(3));
        // Each statement names the box as ?1, so one bind serves them all. Only an open stay
        // (DATA_SAIDA NULL) is removed, and stays already ended are kept. Rows that merely refer
        // to the box survive with the reference set to NULL.
        for (const char *sql : {R"(DELETE FROM "TARVO_PCP.ENDERECAMENTO_CAIXA" WHERE ID_LOTE_ENTRADA = ?1 AND DATA_SAIDA IS NULL)",
                                R"(DELETE FROM "TARVO_PCP.SEGUNDA_VIA" WHERE ID_LOTE_ENTRADA = ?1)",
                                R"(DELETE FROM "TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE" WHERE ID_LOTE_ENTRADA = ?1)",
                                R"(UPDATE "TARVO_PCP.ITEM_PRATELEIRA" SET ID_LOTE_ENTRADA = NULL WHERE ID_LOTE_ENTRADA = ?1)",
                                R"(UPDATE "TARVO_PCP.ETIQUETA_INTERNA" SET ID_LOTE_ENTRADA = NULL WHERE ID_LOTE_ENTRADA = ?1)",
                                R"(UPDATE "TARVO_PCP.PRODUCAO_AUTOMATICA" SET ID_LOTE_ENTRADA = NULL WHERE ID_LOTE_ENTRADA = ?1)"}) {
            Stmt q(db, sql);
            q.bind(1, *id).exec();
        }
        // Declared only now, so the mark covers the delete below and the pallet update after it,
        // up to the end of the lambda, and not the copying and clearing above.
        Estornando guard(session(ctx));
        Stmt del(db, R"(DELETE FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = ?)");
        del.bind(1, *id).exec();
        // Must follow the delete: before it, the reversed box would still be among the boxes of
        // the pallet.
        if (pallet)
            atualizaSituacaoPallet(db, *pallet);
        return {};
    });
}

// APAGAR_PROCESSOS_FABRICACAO(id_lote_entrada): the box's manufacturing process records go.
void apagarProcessosFabricacao(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        if (!id)
            throw ProcError(20103, QStringLiteral("Caixa não informada!"));
        // The box is looked up first so that a wrong id is reported. A known box without process
        // records is no error: the delete then simply removes nothing.
        Stmt box(db, R"(SELECT 1 FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = ?)");
        box.bind(1, *id);
        if (!box.step())
            throw ProcError(20103, QStringLiteral("Caixa %1 não cadastrada!").arg(*id));
        Stmt del(db, R"(DELETE FROM "TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS" WHERE ID_LOTE_ENTRADA = ?)");
        del.bind(1, *id).exec();
        return {};
    });
}

// tarvo_pcp.pkg_conta_corrente_lote.incluir(id_lote_entrada, id_documento, sequencial_produto,
// codigo_almoxarifado, numero_caixa, data_producao, peso, id_lote_entrada_origem,
// tipo_movimento, especie_movimento, entrada_saida, ind_estorno): one stock movement of a box.
// A movement type without accounting set-up is an online accounting failure (CTB_ONLINE): it is
// kept as an inconsistency of the accounting package.
void incluirContaCorrente(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Checks the box id, the direction and the movement type in that order, and writes the
    // movement only when all three pass.
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto caixa = argInteger(argv[0]);
        if (!caixa)
            throw ProcError(20601, QStringLiteral("Caixa não informada!"));
        // Case and surrounding blanks are forgiven: " s " becomes "S". A NULL becomes an empty
        // text, which the next test refuses.
        const QString es = argText(argv[10]).value_or(QString()).trimmed().toUpper();
        if (es != QLatin1String("E") && es != QLatin1String("S"))
            throw ProcError(20601, QStringLiteral("Lançamento \"%1\" inválido: informe E (entrada) ou S (saída)!").arg(es));
        const auto tipo = argInteger(argv[8]);
        Stmt t(db, R"(SELECT 1 FROM "TARVO_MAT.TIPO_MOVIMENTACAO" WHERE CODIGO_TIPO_MOVIMENTACAO = ?)");
        // A missing type is bound as NULL, and in SQL a comparison with NULL is not true, so the
        // lookup finds no row and a missing type takes the same path as an unknown one.
        tipo ? t.bind(1, *tipo) : t.bindNull(1);
        if (!t.step()) {
            // The box number given by the caller identifies the document; without one the box id
            // stands in for it.
            const QString numero = argText(argv[4]).value_or(QString::number(*caixa));
            const QString texto = QStringLiteral("Tipo de movimentação %1 sem configuração contábil.")
                                      .arg(tipo ? QString::number(*tipo) : QStringLiteral("(vazio)"));
            // Recorded before the throw, and in session memory rather than in a table, so the
            // entry outlives the failed posting. It waits there until grava_inconsistencia writes
            // it or zera_inconsistencia drops it.
            session(ctx).inconsistencias.push_back(
                {QString::number(*caixa), QStringLiteral("CAIXA"), numero, texto});
            throw ProcError(20950, QStringLiteral("CTB_ONLINE - Inconsistência na contabilização on-line. ") + texto);
        }
        Stmt ins(db, R"(INSERT INTO "TARVO_PCP.CONTA_CORRENTE_LOTE"
                          (ID_LOTE_ENTRADA, ID_DOCUMENTO, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA,
                           DATA_PRODUCAO, PESO, ID_LOTE_ENTRADA_ORIGEM, TIPO_MOVIMENTO, ESPECIE_MOVIMENTO,
                           ENTRADA_SAIDA, IND_ESTORNO, DATA_MOVIMENTO, USUARIO)
                        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        ins.bind(1, *caixa);
        // Arguments 1 to 9 follow the column order of the insert, shifted by one because
        // parameters count from 1: the weight, argv[6], goes to parameter 7. They are bound as raw
        // SQLite values, so integers, reals and texts keep their type. Moving a column means
        // moving its argument too.
        for (int i = 1; i <= 9; ++i) {
            sqlite3_value *v = argv[i];
            if (sqlite3_value_type(v) == SQLITE_NULL)
                ins.bindNull(i + 1);
            else
                sqlite3_bind_value(ins.handle(), i + 1, v);
        }
        // The direction goes in as normalised above, not as passed. A missing reversal mark counts
        // as 0, and the time and user are taken from the session, so a caller cannot supply them.
        ins.bind(11, es).bind(12, argInteger(argv[11]).value_or(0)).bind(13, serverNow()).bind(14, sessionUser(db));
        ins.exec();
        return {};
    });
}

// tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao(id_tabela_pcp): a programmed, active order
// whose items are all concluded is finished (situation 'E') and its running history ends.
void encerraOrdemProducao(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        if (!id)
            throw ProcError(20401, QStringLiteral("Ordem de Produção não informada!"));
        Stmt o(db, R"(SELECT SITUACAO, DATA_PROGRAMACAO,
                             (SELECT COUNT(*) FROM "TARVO_PCP.ITEM_TABELA_PCP" I WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP),
                             (SELECT COUNT(*) FROM "TARVO_PCP.ITEM_TABELA_PCP" I
                               WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND I.SITUACAO <> 'C')
                        FROM "TARVO_PCP.TABELA_PCP" T WHERE T.ID_TABELA_PCP = ?)");
        o.bind(1, *id);
        if (!o.step())
            throw ProcError(20401, QStringLiteral("Ordem de Produção %1 não cadastrada!").arg(*id));
        // An order that is not ready is left alone without an error, so a caller may try after
        // each concluded item. With three items of which one is not 'C', column 3 is 1 and nothing
        // changes; an order without items is not finished either.
        if (o.text(0) != QLatin1String("A") || o.isNull(1) || o.int64(2) == 0 || o.int64(3) > 0)
            return {};
        // Read once, so that the order and its history row end at exactly the same moment.
        const double now = serverNow();
        Stmt up(db, R"(UPDATE "TARVO_PCP.TABELA_PCP" SET SITUACAO = 'E', DATA_ENCERRAMENTO = ? WHERE ID_TABELA_PCP = ?)");
        up.bind(1, now).bind(2, *id).exec();
        // Only the open history is given an end; rows closed earlier keep theirs.
        Stmt hist(db, R"(UPDATE "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" SET DATA_FIM = ?
                          WHERE ID_TABELA_PCP = ? AND DATA_FIM IS NULL)");
        hist.bind(1, now).bind(2, *id).exec();
        return {};
    });
}

// tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(id_tabela_pcp): 'Encerrada',
// 'Iniciada' (running or suspended history open) or 'Não Iniciada'; NULL for no order.
void situacaoTabelaPcp(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        if (!id)
            return {};
        Stmt q(db, R"(SELECT T.SITUACAO, T.DATA_ENCERRAMENTO,
                             EXISTS (SELECT 1 FROM "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" H
                                      WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP AND H.DATA_FIM IS NULL
                                        AND H.SITUACAO IN ('A', 'S'))
                        FROM "TARVO_PCP.TABELA_PCP" T WHERE T.ID_TABELA_PCP = ?)");
        q.bind(1, *id);
        if (!q.step())
            return {};
        // Tested before the history, so a finished order reads as finished even if a history row
        // was left open. Either the situation 'E' or a closing date is enough.
        if (q.text(0) == QLatin1String("E") || !q.isNull(1))
            return QStringLiteral("Encerrada");
        return q.int64(2) ? QStringLiteral("Iniciada") : QStringLiteral("Não Iniciada");
    });
}

// situacao_historico(id_tabela_pcp): the situation of the order's open history row (else of
// its latest row); NULL when it has none.
void situacaoHistorico(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        if (!id)
            return {};
        // The CASE sorts open rows (0) before ended ones (1), so an open row wins even over an
        // ended row that started later. Among equals the latest start comes first, and the higher
        // id settles a tie.
        Stmt q(db, R"(SELECT SITUACAO FROM "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP"
                       WHERE ID_TABELA_PCP = ?
                       ORDER BY CASE WHEN DATA_FIM IS NULL THEN 0 ELSE 1 END, DATA_INICIO DESC,
                                ID_HISTORICO_HORAS_TABELA_PCP DESC
                       LIMIT 1)");
        q.bind(1, *id);
        return q.step() ? QVariant(q.text(0)) : QVariant();
    });
}

// tarvo_pcp.pkg_linha_producao.visualizaOpTurno(id_tabela_pcp, id_linha_producao, tipo): 1 when
// the order is shown on the line (the order is of that line, or of none), else 0.
void visualizaOpTurno(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runFunction(ctx, [&](sqlite3 *db) -> QVariant {
        const auto id = argInteger(argv[0]);
        const auto linha = argInteger(argv[1]);
        if (!id)
            return 0;
        Stmt q(db, R"(SELECT ID_LINHA_PRODUCAO FROM "TARVO_PCP.TABELA_PCP" WHERE ID_TABELA_PCP = ?)");
        q.bind(1, *id);
        if (!q.step())
            return 0;
        return (!linha || q.isNull(0) || q.int64(0) == *linha) ? 1 : 0;
    });
}

// tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(id_item, porta): the serial
// port on which the scale was found is stored in the scale item.
void setarPortaSerialBalanca(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto item = argInteger(argv[0]);
        const QString porta = argText(argv[1]).value_or(QString()).trimmed().toUpper();
        // Accepts COM1 to COM20 only: COM0, COM01 and COM21 fail. The pattern knows capitals
        // alone, which is why the port is put into upper case first, so " com3 " is stored as
        // "COM3".
        static const QRegularExpression serial(QStringLiteral("^COM([1-9]|1[0-9]|20)$"));
        if (porta.isEmpty())
            throw ProcError(20502, QStringLiteral("Porta serial não informada!"));
        if (!serial.match(porta).hasMatch())
            throw ProcError(20502, QStringLiteral("Porta serial \"%1\" inválida!").arg(porta));
        if (!item)
            throw ProcError(20501, QStringLiteral("Balança não informada!"));
        Stmt up(db, R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET PORTA = ? WHERE ID_PARAMETRO_BALANCA_ITEM = ?)");
        up.bind(1, porta).bind(2, *item);
        // SQLite counts the rows matched, not the values altered, so storing the same port again
        // still counts one; zero means that the item does not exist.
        if (up.exec() == 0)
            throw ProcError(20501, QStringLiteral("Balança %1 não cadastrada na estação!").arg(*item));
        return {};
    });
}

} // namespace

// Ties each SQL name to its callback. The number after the name is the argument count that SQLite
// enforces. The callbacks index argv without checking argc, so the count must cover the highest
// index they read.
void registerProductionPackages(sqlite3 *db, const SessionPtr &state)
{
    registerFunction(db, state, "tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao", 0, kReader, cancelandoImpressao);
    // The same name is registered twice and SQLite chooses by argument count. The flags differ on
    // purpose: a trigger may read the variable but may not set it.
    registerFunction(db, state, "tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao", 1, kProcedure,
                     cancelandoImpressao);
    registerFunction(db, state, "tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao", 0, kReader, motivoNaoImpressao);
    registerFunction(db, state, "tarvo_pcp.pkg_lote_entrada.v_motivo_nao_impressao", 1, kProcedure,
                     motivoNaoImpressao);
    registerFunction(db, state, "tarvo_pcp.pkg_lote_entrada.estorna_lote_entrada", 2, kProcedure, estornaLoteEntrada);
    registerFunction(db, state, "tarvo_pcp.pkg_lote_entrada.apagar_processos_fabricacao", 1, kProcedure,
                     apagarProcessosFabricacao);
    // Twelve arguments: the callback reads up to argv[11], the reversal mark.
    registerFunction(db, state, "tarvo_pcp.pkg_conta_corrente_lote.incluir", 12, kProcedure, incluirContaCorrente);
    registerFunction(db, state, "tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao", 1, kProcedure,
                     encerraOrdemProducao);
    registerFunction(db, state, "tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp", 1, kReader,
                     situacaoTabelaPcp);
    registerFunction(db, state, "tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_historico", 1, kReader,
                     situacaoHistorico);
    registerFunction(db, state, "tarvo_pcp.pkg_linha_producao.visualizaopturno", 3, kReader, visualizaOpTurno);
    registerFunction(db, state, "tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca", 2, kProcedure,
                     setarPortaSerialBalanca);
}

} // namespace hostdb::detail
