// The demo plant's boxes and pallets, written in bulk: closed pallets that were shipped or stored
// (some of them at storage addresses), complete and open pallets, a mixed pallet, a pallet of
// the station, free, cancelled, reversed and second-copy boxes.

#include "hostdb/DemoInternal.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace hostdb::detail::demo {

namespace {

// Decides how insertBoxes writes a pallet. Expedido gets an order and customer but no chamber,
// Enderecado a chamber and an address, Estocado a chamber only; these three are closed and dated
// in the past. Completo, Aberto, Misto and Estacao are dated today and not closed.
enum class Destino { Expedido, Enderecado, Estocado, Completo, Aberto, Misto, Estacao };

// One pallet still to be written. Its position in the planned list becomes its id, so the order of
// the list matters.
struct PalletPlan {
    const Product *produto = nullptr; // null for the mixed pallet
    int caixas = 0;
    Destino destino = Destino::Estocado;
};

// Writes box rows with statements prepared once and reused. One counter supplies the row id, the
// box number and the id of the shipping row, so these agree without any lookup. Weights come from
// a generator seeded by the context, so the same seed and the same calls give the same weights.
// The context is held by reference and must outlive the writer.
class BoxWriter {
public:
    // The numbered parameters do not follow the column positions: constants take no number, and ?4
    // fills two date columns. When a column is added, the bind calls in write have to be checked
    // against these numbers.
    explicit BoxWriter(const Context &c)
        : m_c(c)
        , m_box(c.db, R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
              DATA_PRODUCAO, DATA_IMPRESSA, DATA_ETIQUETA, DATA_VALIDADE, PESO, QUANTIDADE, TARA_TOTAL, TARA_EMBALAGEM,
              TARA_CAIXA, TIPO_EMBALAGEM, TIPO_MOVIMENTO, ESPECIE_MOVIMENTO, ID_PARAMETRO_LOTE, ID_TABELA_PCP,
              ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, ID_IDIOMA, ID_PALLET, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO,
              CODIGO_ALMOXARIFADO, NOME_TERMINAL, PRODUCAO, EXPEDIDO, CANCELADO, CODIGO_SIF, ID_ITEM_PEDIDO_LOTE,
              USUARIO_CRIACAO, USUARIO_CANCELAMENTO, DATA_MOVIMENTACAO_SAIDA, SEGUNDA_VIA, PROCEDENCIA)
              VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8, ?9, 0.02, 0.85, 1, 1, 'PRD', ?10, ?11, ?12, ?13, 1, ?14, ?15, ?16,
                      1, ?17, 1, ?18, ?19, '1234', ?20, 'TARVO', ?21, ?22, ?23, 1))")
        , m_shipped(c.db, R"(INSERT INTO "TARVO_VEN.ITEM_PEDIDO_LOTE" (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,
              ID_LOTE_ENTRADA, PESO, DATA_MOVIMENTACAO, USUARIO_CRIACAO) VALUES (?, ?, ?, ?, ?, 'TARVO'))")
        , m_move(c.db, R"(INSERT INTO "TARVO_PCP.ENDERECAMENTO_CAIXA" (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO,
              DATA, USUARIO) VALUES (?, ?, ?, ?, 'TARVO'))")
        , m_rng(c.seed)
    {
    }

    // What differs from box to box. produto must be set, since write dereferences it; a zero id
    // means none and is stored as NULL.
    struct Box {
        const Product *produto;
        // Day number with the time of day as its fraction: write stores the whole value as the
        // label date and its floor as the production date.
        double data;
        qint64 pallet = 0;
        qint64 camara = 0;
        qint64 endereco = 0;
        qint64 pedido = 0;       // shipped against this order item
        bool cancelado = false;
        bool segundaVia = false;
    };

    // Writes one box; returns its weight.
    double write(const Box &b)
    {
        // Incremented before use, so the first box is number 1 and 0 remains free to mean "none".
        const qint64 seq = ++m_sequence;
        const Product &p = *b.produto;
        // Fixed-weight products take the average exactly and draw no random number. Others get 92
        // % to 108 % of it, rounded to three decimals: with an average of 20, a draw of 0 gives
        // 18.4 and a draw of 0.5 gives 20.
        const double peso = p.pesoPadrao ? p.pesoMedio : std::round(p.pesoMedio * (0.92 + 0.16 * m_unit(m_rng)) * 1000.0) / 1000.0;
        // Rounding puts a morning time on its own day: today - 1 + 0.3 is 0.7 days back, which
        // becomes 1, and today + 0.3 becomes 0. The clamp below keeps the result inside the days
        // of the history, even for a box late in a long pallet.
        const int daysBack = static_cast<int>(std::lround(m_c.today - b.data));
        const qint64 order = orderId(std::clamp(daysBack, 0, kHistoryDays - 1), lineOf(p.origem));
        const QByteArray numero = boxNumber(seq).toLatin1();
        sqlite3_stmt *s = m_box.handle();
        // sqlite3_reset keeps the old bindings, so every parameter is bound again for each box,
        // NULLs included. Otherwise a normal box written after a cancelled one would inherit its
        // user and exit date.
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, seq);
        sqlite3_bind_text(s, 2, numero.constData(), static_cast<int>(numero.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 3, p.seq);
        sqlite3_bind_double(s, 4, std::floor(b.data));
        sqlite3_bind_double(s, 5, b.data);
        // Expiry counts from the whole production day: 10 days for origin 'T', 120 for the others.
        sqlite3_bind_double(s, 6, std::floor(b.data) + (p.origem == 'T' ? 10 : 120));
        sqlite3_bind_double(s, 7, peso);
        sqlite3_bind_int(s, 8, p.pecas);
        // One box tare plus 0.02 for each piece, the same constants as in the INSERT: 6 pieces
        // give 0.85 + 0.12 = 0.97.
        sqlite3_bind_double(s, 9, 0.85 + 0.02 * p.pecas);
        sqlite3_bind_int(s, 10, lineOf(p.origem));
        sqlite3_bind_int64(s, 11, order);
        sqlite3_bind_int64(s, 12, itemId(order, p.seq));
        sqlite3_bind_int(s, 13, lineOf(p.origem));
        bindId(s, 14, b.pallet);
        bindId(s, 15, b.camara);
        bindId(s, 16, b.endereco);
        const QByteArray terminal = m_c.terminal.toUtf8();
        sqlite3_bind_text(s, 17, terminal.constData(), static_cast<int>(terminal.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 18, b.pedido ? 1 : 0);
        sqlite3_bind_int(s, 19, b.cancelado ? 1 : 0);
        // A shipped box points to its shipping row, which is inserted further down with this same
        // sequence number as its id.
        bindId(s, 20, b.pedido ? seq : 0);
        if (b.cancelado)
            sqlite3_bind_text(s, 21, "SUPERVISOR", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(s, 21);
        // Shipped and cancelled boxes both leave stock, two days after their label date.
        if (b.pedido || b.cancelado)
            sqlite3_bind_double(s, 22, b.data + 2);
        else
            sqlite3_bind_null(s, 22);
        sqlite3_bind_int(s, 23, b.segundaVia ? 1 : 0);
        if (sqlite3_step(s) != SQLITE_DONE)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_c.db)));
        // The shipping row repeats the weight and exit date bound above, so the two tables agree.
        if (b.pedido) {
            m_shipped.reset();
            m_shipped.bind(1, seq).bind(2, b.pedido).bind(3, seq).bind(4, peso).bind(5, b.data + 2).exec();
        }
        // An addressed box also gets a movement record, dated half a day after its label.
        if (b.endereco) {
            m_move.reset();
            m_move.bind(1, seq).bind(2, b.camara).bind(3, b.endereco).bind(4, b.data + 0.5).exec();
        }
        ++m_count;
        return peso;
    }

    qint64 lastSequence() const { return m_sequence; }
    // Sequence values skipped (numbers of boxes recorded elsewhere, e.g. reversed).
    qint64 skip() { return ++m_sequence; }
    // Counts rows written, so it falls behind lastSequence once skip has been called.
    qint64 count() const { return m_count; }
    double unit() { return m_unit(m_rng); }

private:
    // Turns the "none" value 0 into NULL, so that the column holds no reference instead of an id
    // that does not exist.
    static void bindId(sqlite3_stmt *s, int i, qint64 v)
    {
        if (v)
            sqlite3_bind_int64(s, i, v);
        else
            sqlite3_bind_null(s, i);
    }

    const Context &m_c;
    Stmt m_box;
    Stmt m_shipped;
    Stmt m_move;
    std::mt19937 m_rng;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};
    qint64 m_sequence = 0;
    qint64 m_count = 0;
};

// Storage places for stored pallets: free floor areas of the product's chamber (the single and
// collective positions stay free for trying the addressing screen), and a few single positions.
struct Storage {
    qint64 camara;
    qint64 endereco;
};

// index counts the addressed pallets of the whole plant, not those of one chamber. Address ids are
// the chamber times 1000 plus a position: in chamber 2, index 3 gives 2014 and index 10 gives 2039
// + 10 % 4 = 2041. Origin 'T' is tested first, so it decides the chamber whatever the description
// says.
Storage storageFor(const Product &p, qint64 index)
{
    const bool frozen = QString::fromLatin1(p.descricao).contains(QLatin1String("CONGELAD"));
    const qint64 camara = p.origem == 'T' ? 3 : frozen ? 2 : 1;
    // Single positions 11..20 of each chamber hold one pallet each (the first stored ones);
    // the rest go to the four free areas (ids 39..42 of the chamber).
    if (index < 10)
        return {camara, camara * 1000 + 11 + index};
    return {camara, camara * 1000 + 39 + (index % 4)};
}

// Plans past pallets first and today's last, so ids and opening dates rise together. Today's boxes
// are set aside before the history is filled. If palletBoxes does not cover them, the history is
// empty, today's pallets are left out too and the plan has no pallets.
std::vector<PalletPlan> planPallets(qint64 palletBoxes)
{
    const auto &prods = products();
    std::vector<PalletPlan> plans;
    // The pallets an operator works with today, at the end.
    std::vector<PalletPlan> today = {
        {&prods[0], prods[0].perPallet / 2, Destino::Aberto},   // PICANHA, half full
        {&prods[1], 10, Destino::Aberto},                       // ALCATRA (takes MAMINHA too)
        {&prods[2], prods[2].perPallet - 1, Destino::Aberto},   // CONTRAFILE, one box short
        {&prods[6], 5, Destino::Aberto},                        // FIGADO
        {&prods[3], prods[3].perPallet, Destino::Completo},
        {&prods[4], prods[4].perPallet, Destino::Completo},
        {&prods[7], prods[7].perPallet, Destino::Completo},
        {nullptr, 12, Destino::Misto},
        {&prods[4], 6, Destino::Estacao},
    };
    qint64 todayBoxes = 0;
    for (const auto &t : today)
        todayBoxes += t.caixas;
    qint64 left = std::max<qint64>(0, palletBoxes - todayBoxes);
    std::vector<PalletPlan> history;
    for (qint64 k = 0; left > 0; ++k) {
        // Steps of 7 mix the products instead of filling pallet after pallet with the same one.
        // The last pallet takes what is left: with 30 boxes remaining and 48 to a pallet it is
        // closed with 30.
        const Product &p = prods[(k * 7) % prods.size()];
        const int n = static_cast<int>(std::min<qint64>(p.perPallet, left));
        history.push_back({&p, n, Destino::Estocado});
        left -= n;
    }
    // Oldest 30 % shipped, next 40 % stored at addresses, the rest stored in their chamber.
    const size_t h = history.size();
    // Whole-number limits on the position in the list: of 10 pallets, 0 to 2 are shipped, 3 to 6
    // addressed and 7 to 9 stored without an address.
    for (size_t i = 0; i < h; ++i)
        history[i].destino = i < h * 3 / 10 ? Destino::Expedido : i < h * 7 / 10 ? Destino::Enderecado : Destino::Estocado;
    plans = std::move(history);
    if (palletBoxes >= todayBoxes)
        plans.insert(plans.end(), today.begin(), today.end());
    return plans;
}

} // namespace

// Writes the planned pallets with their boxes, then the free boxes, the reversed ones and last the
// statements that read those rows or store the last numbers used. The counts returned are of what
// was written, which for a small request can differ from the number asked for.
BoxCounts insertBoxes(const Context &c, qint64 boxes)
{
    const auto &prods = products();
    // At least three free boxes for each product, otherwise 3 % of the total: for 10000 boxes that
    // share is 300, leaving 9700 for pallets. The minimum applies even when fewer boxes were asked
    // for.
    const qint64 free = std::max<qint64>(3 * static_cast<qint64>(prods.size()), boxes * 3 / 100);
    const qint64 palletBoxes = std::max<qint64>(0, boxes - free);
    const std::vector<PalletPlan> plans = planPallets(palletBoxes);

    BoxWriter writer(c);
    Stmt pallet(c.db, R"(INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, CODIGO_CLIENTE, ID_ORDEM_VENDA,
        ID_DESTINO_ABATE, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, ID_ITEM_TABELA_PCP, CODIGO_ALMOXARIFADO, SITUACAO, ORIGEM,
        DATA_ABERTURA, USUARIO_ABERTURA, DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO, PESO, TOTAL_CAIXAS, QUANTIDADE_MINIMA,
        NOME_TERMINAL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11, ?12, 'TARVO', ?13, ?14, ?15, ?16, ?17, ?18))");
    Stmt pedido(c.db, R"(INSERT INTO "TARVO_VEN.PEDIDO" (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,
        SEQUENCIAL_CATEGORIA_PEDIDO, DATA_PEDIDO, DATA_FATURAMENTO, SITUACAO) VALUES (?1, 1, ?2, 1, ?3, ?4, 'F'))");
    // ?1 is used twice, so an order and its single item share one id, which is also the id of the
    // shipped pallet. That is why a box can take the pallet id as its order item.
    Stmt itemPedido(c.db, R"(INSERT INTO "TARVO_VEN.ITEM_PEDIDO" (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,
        QUANTIDADE) VALUES (?1, ?1, ?2, ?3))");

    const size_t n = plans.size();
    qint64 stored = 0;
    for (size_t k = 0; k < n; ++k) {
        const PalletPlan &plan = plans[k];
        const qint64 id = static_cast<qint64>(k) + 1;
        const bool current = plan.destino == Destino::Aberto || plan.destino == Destino::Completo
                             || plan.destino == Destino::Misto || plan.destino == Destino::Estacao;
        // Past pallets are spread evenly, from kHistoryDays - 1 days ago up to a little over a day
        // before today's morning, so none is dated later than the current ones.
        const double abertura = current ? c.today + 0.3 : c.today - (kHistoryDays - 1) + (kHistoryDays - 2.0) * k / std::max<size_t>(n, 1) + 0.25;
        const Product *dono = plan.produto;
        Storage place{0, 0};
        // dono may be dereferenced here because these four kinds are planned with a product; only
        // the mixed pallet has none.
        if (plan.destino == Destino::Enderecado || plan.destino == Destino::Estocado || plan.destino == Destino::Completo
            || plan.destino == Destino::Aberto) {
            // The counter advances only for addressed pallets. For the others storageFor is called
            // just for the chamber, and its address is cleared below.
            place = storageFor(*dono, plan.destino == Destino::Enderecado ? stored++ : 0);
            if (plan.destino != Destino::Enderecado)
                place.endereco = 0;
        }
        // Shipped pallets go to customers 1 to 5 in turn: k = 0 gives 1, k = 4 gives 5 and k = 5
        // gives 1 again.
        const qint64 cliente = plan.destino == Destino::Expedido ? 1 + static_cast<qint64>(k % 5) : 0;
        double peso = 0;
        for (int i = 0; i < plan.caixas; ++i) {
            BoxWriter::Box b;
            b.produto = dono ? dono : &prods[static_cast<size_t>(i) % 6]; // mixed: the deboning cuts
            // Boxes follow each other by 0.002 day, a little under three minutes.
            b.data = abertura + 0.002 * i;
            b.pallet = id;
            // Shipped boxes are in no chamber. Mixed and station pallets have no storage place, so
            // their boxes go to chamber 3 while the pallet row itself keeps a NULL chamber.
            b.camara = plan.destino == Destino::Expedido ? 0 : place.camara ? place.camara : 3;
            b.endereco = place.endereco;
            b.pedido = plan.destino == Destino::Expedido ? id : 0;
            // Tests the number before the one this box will get, so the marked boxes are 1, 998,
            // 1995 and so on. The SEGUNDA_VIA rows are made from this flag at the end.
            b.segundaVia = (writer.lastSequence() % 997) == 0;
            peso += writer.write(b);
        }
        const char *situacao = plan.destino == Destino::Completo ? "C"
                               : (plan.destino == Destino::Aberto || plan.destino == Destino::Misto || plan.destino == Destino::Estacao) ? "I"
                                                                                                                                         : "E";
        pallet.reset();
        pallet.bind(1, id).bind(2, dono ? "N" : "M");
        // Optional columns are bound on every pass, to a value or to NULL, so a pallet does not
        // depend on what the previous one left in the statement.
        dono ? pallet.bind(3, dono->seq) : pallet.bindNull(3);
        cliente ? pallet.bind(4, cliente) : pallet.bindNull(4);
        // Compares addresses, not product codes: it relies on products() returning the same list
        // here as in planPallets.
        const bool contrato = plan.destino == Destino::Aberto && dono == &prods[2];
        contrato ? pallet.bind(5, static_cast<qint64>(501)) : pallet.bindNull(5);
        contrato ? pallet.bind(6, static_cast<qint64>(1)) : pallet.bindNull(6);
        place.camara ? pallet.bind(7, place.camara) : pallet.bindNull(7);
        place.endereco ? pallet.bind(8, place.endereco) : pallet.bindNull(8);
        plan.destino == Destino::Estacao ? pallet.bind(9, itemId(orderId(0, 1), dono->seq)) : pallet.bindNull(9);
        pallet.bind(10, situacao).bind(11, plan.destino == Destino::Estacao ? "P" : "E").bind(12, abertura);
        if (*situacao == 'E')
            pallet.bind(13, abertura + 0.2).bind(14, "TARVO");
        else
            pallet.bindNull(13).bindNull(14);
        // Rounds the sum to the three decimals of the box weights, removing what the repeated
        // additions left behind.
        pallet.bind(15, std::round(peso * 1000.0) / 1000.0).bind(16, static_cast<qint64>(plan.caixas));
        dono ? pallet.bind(17, static_cast<qint64>(dono->perPallet)) : pallet.bindNull(17);
        pallet.bind(18, c.terminal).exec();
        if (plan.destino == Destino::Expedido) {
            pedido.reset();
            // The invoice date is two days after opening, in step with the exit dates of the
            // boxes, which also lie two days after their labels.
            pedido.bind(1, id).bind(2, cliente).bind(3, abertura).bind(4, abertura + 2).exec();
            itemPedido.reset();
            itemPedido.bind(1, id).bind(2, dono->seq).bind(3, static_cast<qint64>(plan.caixas)).exec();
        }
    }

    // Free boxes of every product made in the last days; some cancelled.
    for (qint64 i = 0; i < free; ++i) {
        BoxWriter::Box b;
        b.produto = &prods[static_cast<size_t>(i) % prods.size()];
        // Takes turns between today and the two days before, with times about nine seconds apart
        // that start over after 1000 boxes.
        b.data = c.today - static_cast<double>(i % 3) + 0.3 + 0.0001 * static_cast<double>(i % 1000);
        b.camara = 3;
        // One box in ten, the ones with i = 9, 19, 29 and so on.
        b.cancelado = i % 10 == 9;
        writer.write(b);
    }

    // A few reversed boxes (their numbers were drawn from the same sequence).
    Stmt reversed(c.db, R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA_ESTORNO" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
        DATA_PRODUCAO, DATA_ETIQUETA, PESO, QUANTIDADE, TARA_TOTAL, ID_TABELA_PCP, ID_LINHA_PRODUCAO, CODIGO_ALMOXARIFADO,
        NOME_TERMINAL, PRODUCAO, ESTORNO, DATA_ESTORNO, USUARIO_ESTORNO, ID_MOTIVO_ESTORNO)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, 6, 0.97, ?7, 1, 1, ?8, 1, 1, ?9, 'SUPERVISOR', 1))");
    for (int i = 0; i < 3; ++i) {
        // Takes a number without writing a box row. The updates of FL_SEQUENCES below store the
        // last number including these, so the next box recorded cannot repeat one.
        const qint64 seq = writer.skip();
        reversed.reset();
        reversed.bind(1, seq).bind(2, boxNumber(seq)).bind(3, prods[1].seq).bind(4, c.today - 1).bind(5, c.today - 0.6)
            .bind(6, 19.5 + i).bind(7, orderId(1, 1)).bind(8, c.terminal).bind(9, c.today - 0.55).exec();
    }

    // Second copies printed for the flagged boxes; storage areas holding pallets are allocated.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.SEGUNDA_VIA" (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO, DATA, USUARIO)
  SELECT ID_LOTE_ENTRADA, 1, NOME_TERMINAL, DATA_ETIQUETA + 0.01, 'SUPERVISOR' FROM "TARVO_PCP.LOTE_ENTRADA" WHERE SEGUNDA_VIA = 1;
UPDATE "TARVO_MAT.ENDERECO_ALMOXARIFADO" SET ALOCADO = 1
 WHERE ID_ENDERECO_ALMOXARIFADO IN (SELECT DISTINCT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_PCP.PALLET"
                                     WHERE ID_ENDERECO_ALMOXARIFADO IS NOT NULL);
UPDATE FL_SEQUENCES SET LAST_VALUE = %1 WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA';
UPDATE FL_SEQUENCES SET LAST_VALUE = %1 WHERE NAME = 'TARVO_PCP.SQ_LOTE_ENTRADA';
UPDATE FL_SEQUENCES SET LAST_VALUE = %2 WHERE NAME = 'TARVO_PCP.SQ_PALLET';
)").arg(writer.lastSequence()).arg(static_cast<qint64>(n)));
    // The three reversed boxes are not in the count, since they went to their own table.
    return {writer.count(), static_cast<qint64>(n)};
}

} // namespace hostdb::detail::demo
