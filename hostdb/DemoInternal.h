#pragma once

// Pieces of the demo plant generator shared by its source files.

#include "hostdb/Session.h"

#include <QString>
#include <vector>

namespace hostdb::detail::demo {

inline constexpr int kFactoryCode = 7;   // plant code appended to box numbers
inline constexpr int kHistoryDays = 120; // days of production in the demo
inline constexpr int kCompany = 1;

struct Product {
    qint64 seq;
    const char *code;
    const char *descricao;
    char origem;        // line kind: D deboning, M offal, T bone-in, E sausages, I processed
    int perPallet;      // boxes that make a full pallet
    double pesoMedio;   // typical net weight of a box, kg
    int pecas;          // pieces per box
    bool pesoPadrao;    // packed to a standard weight
};

const std::vector<Product> &products();

// Production line (TARVO_PCP.LINHA_PRODUCAO and TARVO_VEN.LINHA) of a line kind: 1..5.
int lineOf(char origem);

// Production order of a day (0 = today) on a line, and its item for a product.
inline qint64 orderId(int daysBack, int line) { return 100000 + daysBack * 10 + line; }
inline qint64 itemId(qint64 order, qint64 produto) { return order * 20 + produto; }

// The box number printed for a sequence value: nine digits and the plant code.
QString boxNumber(qint64 sequence);

struct Context {
    sqlite3 *db;
    double today;        // midnight of the server's today, days since 1899-12-30
    QString terminal;    // the demo workstation
    quint32 seed;
};

void insertReference(const Context &c);
void insertLayouts(const Context &c);
// The production output station's scales and today's weight limits; runs after insertReference.
void insertProduction(const Context &c);

struct BoxCounts {
    qint64 boxes = 0;
    qint64 pallets = 0;
};
BoxCounts insertBoxes(const Context &c, qint64 boxes);
// History rows of a few boxes for the label lookup; runs after insertBoxes.
void insertHistory(const Context &c);

void exec(sqlite3 *db, const QString &sql);

} // namespace hostdb::detail::demo
