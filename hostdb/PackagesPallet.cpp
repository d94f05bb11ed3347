// tarvo_pcp.pkg_pallet and tarvo_pcp.pkg_enderecamento_caixa: boxes on pallets, pallets and
// boxes in storage addresses. Pallet weight and box count follow the boxes through the
// schema's triggers; these procedures keep situations, addresses and box movements.

#include "hostdb/Session.h"

namespace hostdb::detail {

// A product pallet of a pallet screen is complete ('C') while it holds its product's full-pallet
// quantity of boxes that are still in stock, and incomplete ('I') below it. Customer pallets,
// mixed pallets and pallets of other origins keep their situation.
void atualizaSituacaoPallet(sqlite3 *db, qint64 pallet)
{
    // Column 1 is the full-pallet quantity, forced to 0 for pallets that take no part in this
    // rule; a NULL origin counts as 'E', and a missing product also gives 0. Column 2 counts the
    // boxes still in stock, so callers must write their box changes before calling.
    Stmt q(db, R"(SELECT P.SITUACAO,
                         CASE WHEN P.TIPO = 'N' AND P.CODIGO_CLIENTE IS NULL AND COALESCE(P.ORIGEM, 'E') = 'E'
                              THEN COALESCE(PR.QUANTIDADE_CAIXA_PALLET, 0) ELSE 0 END,
                         (SELECT COUNT(*) FROM "TARVO_PCP.LOTE_ENTRADA" L
                           WHERE L.ID_PALLET = P.ID_PALLET AND COALESCE(L.CANCELADO, 0) = 0
                             AND COALESCE(L.EXPEDIDO, 0) = 0 AND L.ID_ITEM_PEDIDO_LOTE IS NULL)
                    FROM "TARVO_PCP.PALLET" P
                    LEFT JOIN "TARVO_VEN.PRODUTO" PR ON PR.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
                   WHERE P.ID_PALLET = ?)");
    q.bind(1, pallet);
    if (!q.step())
        return;
    const QString situacao = q.text(0);
    const qint64 minimo = q.int64(1);
    const qint64 caixas = q.int64(2);
    // Without this exit a minimum of 0 would make every such pallet in 'I' complete, since any
    // count is at least 0.
    if (minimo <= 0)
        return;
    // With a full-pallet quantity of 40, an 'I' pallet that reaches 40 boxes becomes 'C', and a
    // 'C' pallet that drops to 39 becomes 'I'. A closed pallet ('E') matches neither branch and
    // stays closed.
    QString nova = situacao;
    if (situacao == QLatin1String("I") && caixas >= minimo)
        nova = QStringLiteral("C");
    else if (situacao == QLatin1String("C") && caixas < minimo)
        nova = QStringLiteral("I");
    if (nova == situacao)
        return;
    Stmt up(db, R"(UPDATE "TARVO_PCP.PALLET" SET SITUACAO = ? WHERE ID_PALLET = ?)");
    up.bind(1, nova).bind(2, pallet).exec();
}

namespace {

// A snapshot taken when the procedure starts. Later UPDATEs do not change it, which is how
// liberaEndereco still knows the old address.
struct Pallet {
    qint64 id = 0;
    QString situacao;
    QString tipo;
    QString origem;
    std::optional<qint64> camara;
    std::optional<qint64> endereco;
};

// expedido is true when the box is marked as shipped or is tied to an order item; both count as
// having left stock.
struct Caixa {
    qint64 id = 0;
    QString numero;
    std::optional<qint64> pallet;
    bool cancelado = false;
    bool expedido = false;
    bool estornado = false;
};

// Type 'U' holds a single pallet and type 'C' holds up to posicoes pallets, where a NULL in the
// table is read as 0. bloqueado stands for situation 'B'.
struct Endereco {
    qint64 id = 0;
    QString descricao;
    qint64 camara = 0;
    QString tipo;
    qint64 posicoes = 0;
    bool bloqueado = false;
};

// Keeps NULL apart from 0, so that a pallet without an address is not taken for one at address 0.
std::optional<qint64> optInt(const Stmt &q, int col)
{
    if (q.isNull(col))
        return std::nullopt;
    return q.int64(col);
}

// Refuses a missing id and an unknown id with the same code, 20101, so callers can use the result
// without further checks.
Pallet loadPallet(sqlite3 *db, const std::optional<qint64> &id)
{
    if (!id)
        throw ProcError(20101, QStringLiteral("Pallet não informado!"));
    Stmt q(db, R"(SELECT SITUACAO, TIPO, ORIGEM, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO
                    FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = ?)");
    q.bind(1, *id);
    if (!q.step())
        throw ProcError(20101, QStringLiteral("Pallet %1 não cadastrado!").arg(*id));
    // Filled by position: the SELECT columns must stay in the order of the struct's fields after
    // id.
    return {*id, q.text(0), q.text(1), q.text(2), optInt(q, 3), optInt(q, 4)};
}

// Loads cancelled, shipped and reversed boxes too; each procedure decides which of them it
// refuses.
Caixa loadCaixa(sqlite3 *db, const std::optional<qint64> &id)
{
    if (!id)
        throw ProcError(20103, QStringLiteral("Caixa não informada!"));
    Stmt q(db, R"(SELECT NUMERO_CAIXA, ID_PALLET, COALESCE(CANCELADO, 0),
                         CASE WHEN COALESCE(EXPEDIDO, 0) <> 0 OR ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN 1 ELSE 0 END,
                         COALESCE(ESTORNO, 0)
                    FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = ?)");
    q.bind(1, *id);
    if (!q.step())
        throw ProcError(20103, QStringLiteral("Caixa %1 não cadastrada!").arg(*id));
    return {*id, q.text(0), optInt(q, 1), q.int64(2) != 0, q.int64(3) != 0, q.int64(4) != 0};
}

// A box that may still be stored or moved: not cancelled, shipped or reversed.
void exigeCaixaDisponivel(const Caixa &c)
{
    // The order decides which refusal is reported: a box both cancelled and shipped gives 20104.
    if (c.cancelado)
        throw ProcError(20104, QStringLiteral("Caixa %1 cancelada!").arg(c.numero));
    if (c.expedido)
        throw ProcError(20105, QStringLiteral("Caixa %1 expedida!").arg(c.numero));
    if (c.estornado)
        throw ProcError(20107, QStringLiteral("Caixa %1 estornada!").arg(c.numero));
}

// An inactive address is refused like an unknown one. A blocked address is loaded normally, and
// the callers must test bloqueado themselves.
Endereco loadEndereco(sqlite3 *db, const std::optional<qint64> &id)
{
    if (!id)
        throw ProcError(20111, QStringLiteral("Endereço não informado!"));
    Stmt q(db, R"(SELECT DESCRICAO, ID_CAMARA, TIPO_ENDERECO, COALESCE(NUMERO_POSICOES, 0), SITUACAO
                    FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO"
                   WHERE ID_ENDERECO_ALMOXARIFADO = ? AND ATIVO = 1)");
    q.bind(1, *id);
    if (!q.step())
        throw ProcError(20111, QStringLiteral("Endereço %1 não cadastrado ou inativo!").arg(*id));
    return {*id, q.text(0), q.int64(1), q.text(2), q.int64(3), q.text(4) == QLatin1String("B")};
}

// After this returns, the caller may dereference camara, as transferirCaixaCamaraEnd does.
void exigeCamaraAtiva(sqlite3 *db, const std::optional<qint64> &camara)
{
    if (!camara)
        throw ProcError(20110, QStringLiteral("Câmara não informada!"));
    Stmt q(db, R"(SELECT 1 FROM "TARVO_MAT.CAMARA" WHERE ID_CAMARA = ? AND ATIVO = 1)");
    q.bind(1, *camara);
    if (!q.step())
        throw ProcError(20110, QStringLiteral("Câmara %1 não cadastrada ou inativa!").arg(*camara));
}


// Box storage movements: the open rows of the boxes selected by `where` end now, and a new row
// starts at (camara, endereco) unless both are NULL.
void movimentaCaixas(sqlite3 *db, const char *selectIds, qint64 key, const std::optional<qint64> &camara,
                     const std::optional<qint64> &endereco)
{
    // One time value for both statements, so the old row ends exactly when the new one starts.
    const double now = serverNow();
    // selectIds is pasted into the SQL as text, so it must be a constant of this file and never
    // input. Its key has to be ?2, because both statements bind the key there.
    const QByteArray fecha = QByteArray(R"(UPDATE "TARVO_PCP.ENDERECAMENTO_CAIXA" SET DATA_SAIDA = ?1
                                             WHERE DATA_SAIDA IS NULL AND ID_LOTE_ENTRADA IN ()") + selectIds + ")";
    Stmt close(db, fecha.constData());
    close.bind(1, now).bind(2, key).exec();
    // With no destination the boxes have just left storage, and closing their open rows is all
    // there is to do.
    if (!camara && !endereco)
        return;
    // The numbered parameters let the pasted subquery use ?2 wherever it stands. Selecting from
    // LOTE_ENTRADA gives one new row for each existing box.
    const QByteArray abre = QByteArray(R"(INSERT INTO "TARVO_PCP.ENDERECAMENTO_CAIXA"
                                            (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA, USUARIO)
                                          SELECT ID_LOTE_ENTRADA, ?3, ?4, ?1, ?5 FROM "TARVO_PCP.LOTE_ENTRADA"
                                           WHERE ID_LOTE_ENTRADA IN ()") + selectIds + ")";
    Stmt open(db, abre.constData());
    open.bind(1, now).bind(2, key);
    // A chamber without an address is a valid destination and is stored with a NULL address.
    camara ? open.bind(3, *camara) : open.bindNull(3);
    endereco ? open.bind(4, *endereco) : open.bindNull(4);
    open.bind(5, sessionUser(db)).exec();
}

// The boxes of a pallet that are physically on it (still in stock).
constexpr const char *kCaixasDoPallet =
    R"(SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_PALLET = ?2 AND COALESCE(CANCELADO, 0) = 0
        AND COALESCE(EXPEDIDO, 0) = 0 AND ID_ITEM_PEDIDO_LOTE IS NULL)";
// Yields the key itself, so a single box goes through the same statements as a whole pallet.
constexpr const char *kUmaCaixa = "SELECT ?2";

// Recomputes the flag from the pallets now at the address, so it must run after the pallet row is
// updated. When one of two pallets leaves a shared address, the other keeps the flag at 1. Boxes
// stored there without a pallet do not count.
void atualizaAlocado(sqlite3 *db, qint64 endereco)
{
    Stmt up(db, R"(UPDATE "TARVO_MAT.ENDERECO_ALMOXARIFADO"
                      SET ALOCADO = CASE WHEN EXISTS (SELECT 1 FROM "TARVO_PCP.PALLET"
                                                       WHERE ID_ENDERECO_ALMOXARIFADO = ?1) THEN 1 ELSE 0 END
                    WHERE ID_ENDERECO_ALMOXARIFADO = ?1)");
    up.bind(1, endereco).exec();
}

// Takes a pallet out of its address; its boxes leave the address too.
void liberaEndereco(sqlite3 *db, const Pallet &p)
{
    if (!p.endereco)
        return;
    // Runs while the boxes still carry this pallet's id, which is how kCaixasDoPallet finds them.
    movimentaCaixas(db, kCaixasDoPallet, p.id, std::nullopt, std::nullopt);
    // Boxes of this pallet that are recorded at another address keep it. ID_CAMARA is not changed,
    // so the boxes stay in their chamber.
    Stmt boxes(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_ENDERECO_ALMOXARIFADO = NULL
                       WHERE ID_PALLET = ? AND ID_ENDERECO_ALMOXARIFADO = ?)");
    boxes.bind(1, p.id).bind(2, *p.endereco).exec();
    Stmt up(db, R"(UPDATE "TARVO_PCP.PALLET" SET ID_ENDERECO_ALMOXARIFADO = NULL WHERE ID_PALLET = ?)");
    up.bind(1, p.id).exec();
    // Comes after the pallet has lost the address; earlier, the pallet itself would keep the flag
    // at 1.
    atualizaAlocado(db, *p.endereco);
}

// adiciona_caixa_pallet(id_pallet, id_camara, id_lote_entrada): the box goes onto the pallet
// (leaving any other pallet); it takes the pallet's chamber and address.
void adicionaCaixaPallet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const Pallet p = loadPallet(db, argInteger(argv[0]));
        if (p.situacao == QLatin1String("E"))
            throw ProcError(20102, QStringLiteral("Pallet %1 encerrado!").arg(p.id));
        const auto camara = argInteger(argv[1]);
        const Caixa c = loadCaixa(db, argInteger(argv[2]));
        exigeCaixaDisponivel(c);
        // Tested before the complete check, so reading a box again on its own full pallet succeeds
        // and changes nothing.
        if (c.pallet == p.id)
            return {};
        // A complete product pallet takes no more boxes: two workstations reading at once never
        // overfill it (the screen closes a full pallet instead of attaching).
        if (p.situacao == QLatin1String("C"))
            throw ProcError(20109, QStringLiteral("Pallet %1 completo!").arg(p.id));
        // The given chamber wins over the pallet's. If both are absent, the COALESCE in the UPDATE
        // keeps the box's own.
        const std::optional<qint64> destino = camara ? camara : p.camara;
        // The box leaves the address of the pallet it was on (as a withdrawal does) and takes
        // the new pallet's address, if it has one.
        const std::optional<qint64> enderecoAnterior = c.pallet ? loadPallet(db, c.pallet).endereco : std::nullopt;
        // The address has three cases. If the pallet has one, the box takes it. Otherwise a box
        // still at its previous pallet's address loses it: coming from a pallet at 12, a box at 12
        // gets NULL, while one at 30 keeps 30. IS compares NULL as a value, so the test also works
        // when there was no previous address.
        Stmt up(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA"
                          SET ID_PALLET = ?1, ID_CAMARA = COALESCE(?2, ID_CAMARA),
                              ID_ENDERECO_ALMOXARIFADO = CASE WHEN ?3 IS NOT NULL THEN ?3
                                                              WHEN ID_ENDERECO_ALMOXARIFADO IS ?5 THEN NULL
                                                              ELSE ID_ENDERECO_ALMOXARIFADO END
                        WHERE ID_LOTE_ENTRADA = ?4)");
        up.bind(1, p.id);
        destino ? up.bind(2, *destino) : up.bindNull(2);
        p.endereco ? up.bind(3, *p.endereco) : up.bindNull(3);
        up.bind(4, c.id);
        enderecoAnterior ? up.bind(5, *enderecoAnterior) : up.bindNull(5);
        up.exec();
        // A pallet with an address closes the open movement and starts a new one; leaving an
        // addressed pallet for one without an address just closes it. If neither pallet has an
        // address, the movements are not touched.
        if (p.endereco)
            movimentaCaixas(db, kUmaCaixa, c.id, destino, p.endereco);
        else if (enderecoAnterior)
            movimentaCaixas(db, kUmaCaixa, c.id, std::nullopt, std::nullopt);
        // Both pallets are recounted after the move: the box may complete the new one and may
        // leave the old one short.
        atualizaSituacaoPallet(db, p.id);
        if (c.pallet)
            atualizaSituacaoPallet(db, *c.pallet);
        return {};
    });
}

// fechar_pallet(id_pallet): the pallet is closed (situation 'E').
void fecharPallet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const Pallet p = loadPallet(db, argInteger(argv[0]));
        if (p.situacao == QLatin1String("E"))
            throw ProcError(20102, QStringLiteral("Pallet %1 já encerrado!").arg(p.id));
        // Box count is not checked, so an incomplete pallet can be closed. Its boxes and address
        // stay as they are, but from now on adding boxes, disassembly and allocation refuse it.
        Stmt up(db, R"(UPDATE "TARVO_PCP.PALLET"
                          SET SITUACAO = 'E', DATA_ENCERRAMENTO = ?, USUARIO_ENCERRAMENTO = ?
                        WHERE ID_PALLET = ?)");
        up.bind(1, serverNow()).bind(2, sessionUser(db)).bind(3, p.id).exec();
        return {};
    });
}

// retira_caixa_pallet(id_lote_entrada, id_camara): the box leaves its pallet (and the pallet's
// address); it stays in the given chamber, or in its own.
void retiraCaixaPallet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const Caixa c = loadCaixa(db, argInteger(argv[0]));
        if (!c.pallet)
            throw ProcError(20106, QStringLiteral("Caixa %1 não pertence a nenhum pallet!").arg(c.numero));
        // Just shipped boxes are refused here. Cancelled or reversed ones can still be taken off a
        // pallet, which is why exigeCaixaDisponivel is not used.
        if (c.expedido)
            throw ProcError(20105, QStringLiteral("Caixa %1 expedida!").arg(c.numero));
        const auto camara = argInteger(argv[1]);
        const Pallet p = loadPallet(db, c.pallet);
        if (p.endereco)
            movimentaCaixas(db, kUmaCaixa, c.id, std::nullopt, std::nullopt);
        // The address is cleared just when it is the pallet's own: with the pallet at 12, a box at
        // 12 loses it and a box at 30 keeps it.
        Stmt up(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA"
                          SET ID_PALLET = NULL, ID_CAMARA = COALESCE(?1, ID_CAMARA),
                              ID_ENDERECO_ALMOXARIFADO = CASE WHEN ID_ENDERECO_ALMOXARIFADO IS ?2 THEN NULL
                                                              ELSE ID_ENDERECO_ALMOXARIFADO END
                        WHERE ID_LOTE_ENTRADA = ?3)");
        camara ? up.bind(1, *camara) : up.bindNull(1);
        p.endereco ? up.bind(2, *p.endereco) : up.bindNull(2);
        up.bind(3, c.id).exec();
        // Recounts after the box has left: a complete pallet that falls below its full quantity
        // goes back to 'I', while a closed one stays 'E'.
        atualizaSituacaoPallet(db, p.id);
        return {};
    });
}

// desmontar_pallet(id_pallet, expedicao): every box leaves the pallet, the pallet leaves its
// address and ends (situation 'E' with its disassembly date).
void desmontarPallet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const Pallet p = loadPallet(db, argInteger(argv[0]));
        if (p.situacao == QLatin1String("E"))
            throw ProcError(20102, QStringLiteral("Pallet %1 encerrado!").arg(p.id));
        // One shipped or order-bound box is enough to refuse the whole disassembly. Cancelled
        // boxes do not prevent it.
        Stmt shipped(db, R"(SELECT 1 FROM "TARVO_PCP.LOTE_ENTRADA"
                             WHERE ID_PALLET = ? AND (COALESCE(EXPEDIDO, 0) <> 0 OR ID_ITEM_PEDIDO_LOTE IS NOT NULL))");
        shipped.bind(1, p.id);
        if (shipped.step())
            throw ProcError(20108, QStringLiteral("Pallet %1 possui caixas expedidas!").arg(p.id));
        // Must come before the boxes lose ID_PALLET, because it finds them by that column to close
        // their movements and clear their address.
        liberaEndereco(db, p);
        // Takes every box, cancelled ones included, not just those in stock.
        Stmt boxes(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_PALLET = NULL WHERE ID_PALLET = ?)");
        boxes.bind(1, p.id).exec();
        const double now = serverNow();
        // Disassembly also counts as closing, so both pairs of date and user get the same values.
        // The situation is set directly, and no recount is needed because 'E' does not change with
        // the box count.
        Stmt up(db, R"(UPDATE "TARVO_PCP.PALLET"
                          SET SITUACAO = 'E', DATA_DESMONTAGEM = ?1, USUARIO_DESMONTAGEM = ?2,
                              DATA_ENCERRAMENTO = ?1, USUARIO_ENCERRAMENTO = ?2
                        WHERE ID_PALLET = ?3)");
        up.bind(1, now).bind(2, sessionUser(db)).bind(3, p.id).exec();
        return {};
    });
}

// alocar_pallet(id_pallet, id_endereco_almoxarifado, id_camara): the pallet and its boxes
// occupy the address. Allocating again at the same address changes nothing.
void alocarPallet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const Pallet p = loadPallet(db, argInteger(argv[0]));
        // Just complete and incomplete pallets can be stored; a closed one is refused here with
        // its situation in the message.
        if (p.situacao != QLatin1String("C") && p.situacao != QLatin1String("I"))
            throw ProcError(20116, QStringLiteral("Pallet %1 na situação \"%2\" não pode ser endereçado!")
                                       .arg(p.id)
                                       .arg(p.situacao));
        const Endereco e = loadEndereco(db, argInteger(argv[1]));
        const auto camara = argInteger(argv[2]);
        // The chamber argument is optional and serves as a check; the chamber that gets stored is
        // the address's own.
        if (camara && *camara != e.camara)
            throw ProcError(20115, QStringLiteral("O endereço %1 não pertence à câmara informada!").arg(e.descricao));
        if (e.bloqueado)
            throw ProcError(20112, QStringLiteral("Endereço %1 bloqueado!").arg(e.descricao));
        // Comes before the occupancy tests, so a full address does not refuse a pallet already in
        // it. Just a differing chamber on the pallet row is corrected. The block test has already
        // run, so a blocked address refuses even its own pallet.
        if (p.endereco == e.id) {
            if (p.camara != e.camara) {
                Stmt up(db, R"(UPDATE "TARVO_PCP.PALLET" SET ID_CAMARA = ? WHERE ID_PALLET = ?)");
                up.bind(1, e.camara).bind(2, p.id).exec();
            }
            return {};
        }
        Stmt count(db, R"(SELECT COUNT(*) FROM "TARVO_PCP.PALLET"
                           WHERE ID_ENDERECO_ALMOXARIFADO = ? AND ID_PALLET <> ?)");
        count.bind(1, e.id).bind(2, p.id);
        // COUNT(*) without grouping returns exactly one row, so the result of step() needs no
        // test.
        count.step();
        const qint64 outros = count.int64(0);
        if (e.tipo == QLatin1String("U") && outros > 0)
            throw ProcError(20113, QStringLiteral("Endereço %1 do tipo Único já possui pallet endereçado!").arg(e.descricao));
        // With 4 positions, 3 other pallets leave room for this one and 4 do not. With 0 positions
        // the address counts as full from the start. Types other than 'U' and 'C' have no limit
        // here.
        if (e.tipo == QLatin1String("C") && outros >= e.posicoes)
            throw ProcError(20114, QStringLiteral("Endereço %1 do tipo Coletivo já está com as %2 posições ocupadas!")
                                       .arg(e.descricao)
                                       .arg(e.posicoes));
        // Must run before the new address is written: it sets the pallet's address to NULL and
        // refreshes the flag of the old address, taken from the snapshot in p.
        liberaEndereco(db, p);
        Stmt up(db, R"(UPDATE "TARVO_PCP.PALLET" SET ID_ENDERECO_ALMOXARIFADO = ?, ID_CAMARA = ? WHERE ID_PALLET = ?)");
        up.bind(1, e.id).bind(2, e.camara).bind(3, p.id).exec();
        atualizaAlocado(db, e.id);
        // Boxes in stock follow the pallet even if they were recorded elsewhere. Cancelled and
        // shipped boxes keep their last place.
        Stmt boxes(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_CAMARA = ?1, ID_ENDERECO_ALMOXARIFADO = ?2
                           WHERE ID_PALLET = ?3 AND COALESCE(CANCELADO, 0) = 0 AND COALESCE(EXPEDIDO, 0) = 0
                             AND ID_ITEM_PEDIDO_LOTE IS NULL)");
        boxes.bind(1, e.camara).bind(2, e.id).bind(3, p.id).exec();
        // Also closes rows still open for boxes stored singly before, which liberaEndereco does
        // not reach when the pallet had no address.
        movimentaCaixas(db, kCaixasDoPallet, p.id, e.camara, e.id);
        return {};
    });
}

// desalocar_pallet(id_pallet): the pallet and its boxes leave their address; a pallet without
// address is left as it is.
void desalocarPallet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        // Situation is not checked, so a closed pallet can leave its address too. The pallet keeps
        // its chamber.
        liberaEndereco(db, loadPallet(db, argInteger(argv[0])));
        return {};
    });
}

// tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end(id_camara, id_lote_entrada,
// id_endereco): the box moves to the chamber, at the address when one is given.
void transferirCaixaCamaraEnd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    runProcedure(ctx, [&](sqlite3 *db) -> QVariant {
        const auto camara = argInteger(argv[0]);
        // Must come first: *camara is dereferenced below without another test.
        exigeCamaraAtiva(db, camara);
        const Caixa c = loadCaixa(db, argInteger(argv[1]));
        exigeCaixaDisponivel(c);
        const auto enderecoId = argInteger(argv[2]);
        if (enderecoId) {
            const Endereco e = loadEndereco(db, enderecoId);
            if (e.camara != *camara)
                throw ProcError(20115, QStringLiteral("O endereço %1 não pertence à câmara informada!").arg(e.descricao));
            if (e.bloqueado)
                throw ProcError(20112, QStringLiteral("Endereço %1 bloqueado!").arg(e.descricao));
        }
        // Without an address the column is set to NULL, so the box leaves its old address even
        // when the chamber stays the same. ID_PALLET is not changed.
        Stmt up(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_CAMARA = ?, ID_ENDERECO_ALMOXARIFADO = ?
                        WHERE ID_LOTE_ENTRADA = ?)");
        up.bind(1, *camara);
        enderecoId ? up.bind(2, *enderecoId) : up.bindNull(2);
        up.bind(3, c.id).exec();
        // The chamber is always present here, so a new movement row starts after the old one is
        // closed.
        movimentaCaixas(db, kUmaCaixa, c.id, camara, enderecoId);
        return {};
    });
}

} // namespace

void registerPalletPackages(sqlite3 *db, const SessionPtr &state)
{
    // SQLITE_DIRECTONLY lets these functions be called from top-level SQL but not from triggers,
    // views or other schema expressions, so their writes cannot be set off from within the schema.
    constexpr int kProcedure = SQLITE_DIRECTONLY;
    // The number is the exact argument count. SQLite rejects calls with another count, so the argv
    // indexes used above are within range.
    registerFunction(db, state, "tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", 3, kProcedure, adicionaCaixaPallet);
    registerFunction(db, state, "tarvo_pcp.pkg_pallet.fechar_pallet", 1, kProcedure, fecharPallet);
    registerFunction(db, state, "tarvo_pcp.pkg_pallet.retira_caixa_pallet", 2, kProcedure, retiraCaixaPallet);
    registerFunction(db, state, "tarvo_pcp.pkg_pallet.desmontar_pallet", 2, kProcedure, desmontarPallet);
    registerFunction(db, state, "tarvo_pcp.pkg_pallet.alocar_pallet", 3, kProcedure, alocarPallet);
    registerFunction(db, state, "tarvo_pcp.pkg_pallet.desalocar_pallet", 1, kProcedure, desalocarPallet);
    registerFunction(db, state, "tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end", 3, kProcedure,
                     transferirCaixaCamaraEnd);
}

} // namespace hostdb::detail
