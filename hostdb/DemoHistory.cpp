// The demo plant's label history: a few boxes with what the label lookup shows (blocking and
// release, quarter disqualification, storage movements, shipping and invoicing, consumption in
// a production order, reception, requisition, reclassification), and a complete pallet stored at an address.

#include "hostdb/DemoInternal.h"

namespace hostdb::detail::demo {

namespace {

// Gives the first column of the query's first row, or 0 when the query finds nothing. Callers test
// the result as a truth value, so 0 stands for "no such box or pallet" and a real id must never be
// 0.
qint64 umId(sqlite3 *db, const char *sql)
{
    Stmt q(db, sql);
    return q.step() ? q.int64(0) : 0;
}

} // namespace

// Works on boxes and pallets that are already in the database, so it has to run after insertBoxes.
// Each block first looks up a row in the state it needs and is skipped when there is none, which
// lets a plant with few or no boxes pass through with less history. The inserted headers use fixed
// ids such as 1, and the rows that belong to them repeat those ids.
void insertHistory(const Context &c)
{
    sqlite3 *db = c.db;
    // The first box of the first pallet stored at an address: produced, blocked by quality,
    // released, two quarter disqualifications, moved from the chamber floor to a position and
    // on to its pallet's address (position 1 of its chamber in between).
    const qint64 rica = umId(db, R"(SELECT L.ID_LOTE_ENTRADA FROM "TARVO_PCP.LOTE_ENTRADA" L
                                     JOIN "TARVO_PCP.PALLET" P ON P.ID_PALLET = L.ID_PALLET
                                    WHERE P.ID_ENDERECO_ALMOXARIFADO IS NOT NULL AND P.SITUACAO = 'E'
                                    ORDER BY L.ID_LOTE_ENTRADA LIMIT 1)");
    if (rica) {
        // Dates are offsets in days from the box's own label date, which keeps the events in order
        // whatever day the box was produced: 0.1 is 2 h 24 min later (blocked), 0.3 is 7 h 12 min
        // later (released).
        Stmt h(db, R"(INSERT INTO "TARVO_PCP.HIST_BLOQUEIO_LOTE_ENTRADA" (ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO, USUARIO,
                        CODIGO_SETOR, CODIGO_MOTIVO_BLOQUEIO, OBSERVACAO)
                      SELECT ID_LOTE_ENTRADA, ?2, DATA_ETIQUETA + ?3, 'SUPERVISOR', 1, ?4, ?5 FROM "TARVO_PCP.LOTE_ENTRADA"
                       WHERE ID_LOTE_ENTRADA = ?1)");
        h.bind(1, rica).bind(2, static_cast<qint64>(1)).bind(3, 0.1).bind(4, static_cast<qint64>(2)).bind(5, "Camara acima de 0 C").exec();
        // SQLite takes new bindings only on a statement that was reset after its last step, hence
        // a reset between any two rows.
        h.reset();
        h.bind(1, rica).bind(2, static_cast<qint64>(0)).bind(3, 0.3).bind(4, static_cast<qint64>(2)).bind(5, "Temperatura normalizada").exec();
        // Both rows carry the same moment, one day after the label date, and differ only in the
        // reason code.
        Stmt d(db, R"(INSERT INTO "TARVO_PCP.HISTORICO_ANOMALIA_QUARTOS" (ID_LOTE_ENTRADA, MOTIVO_DESCLASSIFICACAO, DATA_DESCLASSIFICACAO, USUARIO)
                      SELECT ID_LOTE_ENTRADA, ?2, DATA_ETIQUETA + 1, 'OPERADOR' FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = ?1)");
        d.bind(1, rica).bind(2, "CT").exec();
        d.reset();
        d.bind(1, rica).bind(2, "AB").exec();
        // An address id is the chamber id times 1000 plus the position, so position 1 of chamber 3
        // is 3001. A null position leaves the address null, which records the box as being in the
        // chamber without a position.
        Stmt m(db, R"(INSERT INTO "TARVO_PCP.ENDERECAMENTO_CAIXA" (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA, DATA_SAIDA, USUARIO)
                      SELECT L.ID_LOTE_ENTRADA, L.ID_CAMARA, CASE WHEN ?2 IS NULL THEN NULL ELSE L.ID_CAMARA * 1000 + ?2 END, L.DATA_ETIQUETA + ?3, L.DATA_ETIQUETA + ?4, 'TARVO'
                        FROM "TARVO_PCP.LOTE_ENTRADA" L WHERE L.ID_LOTE_ENTRADA = ?1)");
        m.bind(1, rica).bindNull(2).bind(3, 0.05).bind(4, 0.25).exec();
        m.reset();
        // The entry time 0.25 equals the exit time of the row before, so the two stays follow each
        // other without a gap or an overlap.
        m.bind(1, rica).bind(2, static_cast<qint64>(1)).bind(3, 0.25).bind(4, 0.5).exec();
    }

    // A shipped box: its order was invoiced (outgoing invoice with its electronic invoice).
    const qint64 expedida = umId(db, R"(SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_ITEM_PEDIDO_LOTE IS NOT NULL
                                         ORDER BY ID_LOTE_ENTRADA DESC LIMIT 1)");
    if (expedida) {
        // The invoice date comes from the order, reached from the box through order lot and order
        // item. These are inner joins: if one link is absent the SELECT gives no row and nothing
        // is inserted.
        Stmt nf(db, R"(INSERT INTO "TARVO_NFE.NOTA_FISCAL" (ID_NOTA_FISCAL, CHAVE_ACESSO, DATA_CRIACAO, SITUACAO)
                       SELECT 1, '50240312345678000190550010000450011000450010', PD.DATA_FATURAMENTO + 0.1, 'A'
                         FROM "TARVO_PCP.LOTE_ENTRADA" L
                         JOIN "TARVO_VEN.ITEM_PEDIDO_LOTE" IPL ON IPL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE
                         JOIN "TARVO_VEN.ITEM_PEDIDO" IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO
                         JOIN "TARVO_VEN.PEDIDO" PD ON PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
                        WHERE L.ID_LOTE_ENTRADA = ?1)");
        nf.bind(1, expedida).exec();
        // The 1 given for ID_NOTA_FISCAL ties this row to the electronic invoice inserted just
        // before. Order, category and customer are copied from the box's order so that they agree
        // with it.
        Stmt ns(db, R"(INSERT INTO "TARVO_MAT.NOTA_SAIDA" (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE,
                         SEQUENCIAL_PEDIDO, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, ID_NOTA_FISCAL, DATA_EMISSAO)
                       SELECT 1, 1, 45001, '1', 'NFE', PD.SEQUENCIAL_PEDIDO, PD.SEQUENCIAL_CATEGORIA_PEDIDO, PD.CODIGO_CLIENTE, 1,
                              PD.DATA_FATURAMENTO
                         FROM "TARVO_PCP.LOTE_ENTRADA" L
                         JOIN "TARVO_VEN.ITEM_PEDIDO_LOTE" IPL ON IPL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE
                         JOIN "TARVO_VEN.ITEM_PEDIDO" IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO
                         JOIN "TARVO_VEN.PEDIDO" PD ON PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
                        WHERE L.ID_LOTE_ENTRADA = ?1)");
        ns.bind(1, expedida).exec();
    }

    // Free boxes of the chamber floor: one consumed by today's deboning order, one received
    // from a supplier with its invoice, one requisitioned, one reclassified, one cancelled in an
    // inventory.
    Stmt livre(db, R"(SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.LOTE_ENTRADA"
                       WHERE ID_PALLET IS NULL AND CANCELADO = 0 AND SEQUENCIAL_PRODUTO = ? ORDER BY ID_LOTE_ENTRADA LIMIT 1 OFFSET ?)");
    // Returns the box at offset n, counted from 0 in id order, among the product's boxes that are
    // neither on a pallet nor cancelled, or 0 if there are too few. The calls below ask for
    // different products (10, 9, 12, 2 and 7), so no two blocks can pick the same box.
    auto caixaLivre = [&](qint64 produto, qint64 n) -> qint64 {
        livre.reset();
        livre.bind(1, produto).bind(2, n);
        return livre.step() ? livre.int64(0) : 0;
    };
    if (const qint64 consumida = caixaLivre(10, 0)) {
        Stmt p(db, R"(INSERT INTO "TARVO_PEC.PESAGEM_DESOSSA" (ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, SEQUENCIAL_PRODUTO, PESO, DATA_MOVIMENTO, USUARIO)
                      SELECT 1, ID_LOTE_ENTRADA, SEQUENCIAL_PRODUTO, PESO, ?2, 'OPERADOR' FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = ?1)");
        p.bind(1, consumida).bind(2, c.today + 0.35).exec();
        // The box gets the same exit moment as its weighing, 0.35 of a day or 08:24 today, so that
        // both records tell one story.
        Stmt s(db, R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET DATA_MOVIMENTACAO_SAIDA = ?2 WHERE ID_LOTE_ENTRADA = ?1)");
        s.bind(1, consumida).bind(2, c.today + 0.35).exec();
    }
    if (const qint64 recebida = caixaLivre(9, 0)) {
        // The box points to reception item 1, which belongs to reception 1, and the reception
        // matches the incoming invoice by number 8812 and series '2'. Change these in both inserts
        // or the match is lost.
        exec(db, QStringLiteral(R"(
INSERT INTO "TARVO_MAT.CATEGORIA_NOTA_ENTRADA" VALUES (1, 'COMPRA DE CARNE COM OSSO');
INSERT INTO "TARVO_MAT.NOTA_ENTRADA" (ID_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR,
  SEQUENCIAL_CATEGORIA_ENTRADA, DATA_ENTRADA) VALUES (1, 1, 8812, '2', 'NFE', 1, 1, %1);
INSERT INTO "TARVO_VEN.RECEPCAO_PRODUTO" (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, CODIGO_ENTIDADE, DATA_RECEPCAO, NUMERO_NOTA_ENTRADA, SERIE)
  VALUES (1, 1, 6, %1, 8812, '2');
INSERT INTO "TARVO_VEN.ITEM_RECEPCAO_PRODUTO" (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)
  VALUES (1, 1, 9, 1, 45);
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_ITEM_RECEPCAO_PRODUTO = 1 WHERE ID_LOTE_ENTRADA = %2;
)").arg(c.today - 1, 0, 'f', 0).arg(recebida));
    }
    if (const qint64 requisitada = caixaLivre(12, 0)) {
        // Four decimals keep the time of day: today + 0.4 is 09:36, which a format without
        // decimals would round to midnight.
        exec(db, QStringLiteral(R"(
INSERT INTO "TARVO_VEN.REQUISICAO_PRODUTO" (ID_REQUISICAO_PRODUTO, CODIGO_EMPRESA, DATA, USUARIO) VALUES (1, 1, %1, 'SUPERVISOR');
INSERT INTO "TARVO_VEN.REQUISICAO_PRODUTO_ITEM" (ID_REQUISICAO_PRODUTO_ITEM, ID_REQUISICAO_PRODUTO, SEQUENCIAL_PRODUTO, DATA_MOVIMENTO, USUARIO)
  VALUES (1, 1, 12, %1, 'SUPERVISOR');
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_REQUISICAO_PRODUTO_ITEM = 1 WHERE ID_LOTE_ENTRADA = %2;
)").arg(c.today + 0.4, 0, 'f', 4).arg(requisitada));
    }
    if (const qint64 reclassificada = caixaLivre(2, 0)) {
        // The chosen box is of product 2 while the source product is recorded as 6. The second
        // date is computed in SQL: opened at 10:48, closed at 13:12.
        exec(db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.TRANSFORMACAO_PRODUTO" (ID_TRANSFORMACAO_PRODUTO, CODIGO_EMPRESA, DATA, DATA_FECHAMENTO, PRODUTO_ORIGEM, ALMOXARIFADO_DESTINO)
  VALUES (1, 1, %1, %1 + 0.1, 6, 1);
INSERT INTO "TARVO_PCP.TRANSFORMACAO_PRODUTO_ITEM" (ID_TRANSFORMACAO_PRODUTO, ID_LOTE_ENTRADA, QUANTIDADE_CONFERIDA) VALUES (1, %2, 6);
)").arg(c.today + 0.45, 0, 'f', 4).arg(reclassificada));
    }
    if (const qint64 inventario = caixaLivre(7, 0)) {
        // The count starts at midnight three days ago and ends at 04:48, the moment also used as
        // the cancelled box's exit date.
        exec(db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.INVENTARIO" (ID_INVENTARIO, CODIGO_ALMOXARIFADO, DATA_INICIO, DATA_FIM_CONTAGEM) VALUES (1, 1, %1, %1 + 0.2);
INSERT INTO "TARVO_PCP.INVENTARIO_PRODUTO" (ID_INVENTARIO_PRODUTO, ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (1, 1, 7);
INSERT INTO "TARVO_PCP.INVENTARIO_CANCELADAS" (ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA) VALUES (1, %2);
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET CANCELADO = 1, USUARIO_CANCELAMENTO = 'SUPERVISOR', DATA_MOVIMENTACAO_SAIDA = %1 + 0.2
 WHERE ID_LOTE_ENTRADA = %2;
)").arg(c.today - 3, 0, 'f', 0).arg(inventario));
    }

    // The last complete pallet is stored at the first single position of its chamber, so that
    // the addressing screen's exit has a pallet to take out.
    const qint64 guardado = umId(db, R"(SELECT ID_PALLET FROM "TARVO_PCP.PALLET" WHERE SITUACAO = 'C' AND ID_CAMARA IS NOT NULL
                                         ORDER BY ID_PALLET DESC LIMIT 1)");
    if (guardado) {
        // The order of statements matters: the movement rows read the address back from the boxes,
        // and the last update reads it from the pallet, so both must be set first. For chamber 2
        // the address is 2001. The movement has no exit date, unlike the finished stays above, and
        // the pallet keeps state 'C', by which sampleLabels finds it as a stored pallet.
        exec(db, QStringLiteral(R"(
UPDATE "TARVO_PCP.PALLET" SET ID_ENDERECO_ALMOXARIFADO = ID_CAMARA * 1000 + 1 WHERE ID_PALLET = %1;
UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_ENDERECO_ALMOXARIFADO = ID_CAMARA * 1000 + 1 WHERE ID_PALLET = %1;
INSERT INTO "TARVO_PCP.ENDERECAMENTO_CAIXA" (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA, USUARIO)
  SELECT ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA_ETIQUETA + 0.01, 'TARVO' FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_PALLET = %1;
UPDATE "TARVO_MAT.ENDERECO_ALMOXARIFADO" SET ALOCADO = 1
 WHERE ID_ENDERECO_ALMOXARIFADO = (SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = %1);
)").arg(guardado));
    }
}

} // namespace hostdb::detail::demo
