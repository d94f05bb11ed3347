/*
 * Adds the production orders, blocked material and internal labels on which the station can be
 * tried, and lists codes to type or scan there. insertStation writes the rows when the plant is
 * built; appendStationSamples later reads some codes back from the database and composes the rest
 * from fixed product and lot numbers. The two must change together, because the descriptions of
 * the samples rely on the orders, lots and labels written by the first.
 */
#include "hostdb/DemoEstacao.h"

#include "platform/db/OracleDate.h"

namespace hostdb::detail::demo {

namespace {

// Orders of the station's demo: ids apart from the daily orders (100000 + day * 10 + line).
constexpr qint64 kAtrasada = 90001;  // running since two days ago
constexpr qint64 kRastreada = 90002; // today, labels slaughter lots
constexpr qint64 kGenerica = 90003;  // no programming date
constexpr qint64 kInativa = 90004;   // today, inactive

// Fills with zeros on the left, 1001 in eight digits being 00001001. A longer value is not cut, so
// it would make the label longer.
QString padded(qint64 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

// Weights the digits 1 and 3 in turn from the left. For 789999999999 the sum is 52 + 3 * 53 = 211,
// so the check digit is 10 - 1 = 9. The outer remainder turns 10 into 0. The argument must have at
// least twelve digits.
QString gtinCheck(const QString &twelve)
{
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - soma % 10) % 10);
}

} // namespace

void insertStation(const Context &c)
{
    // Format 'f' writes the day number in full; the default would keep only six significant digits
    // and could switch to an exponent. The text goes straight into the SQL, where fractions are
    // added for the time, such as + 0.25 for six in the morning.
    const QString hoje = QString::number(c.today, 'f', 0);
    const QString anteontem = QString::number(c.today - 2, 'f', 0);
    // Item ids are the order id times 20 plus the product number: item 1 of order 90001 is
    // 1800021. The arg calls fill the lowest marker left each time, so their order must follow %1
    // to %6. The inactive order gets no row of working hours.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, SITUACAO, OPERACAO, ORIGEM,
  PRIORIDADE, DATA_PROGRAMACAO, LOTE_ABATE_ETIQUETA, DATA_CRIACAO, USUARIO_CRIACAO) VALUES
  (%1, 1, 'DESOSSA ATRASADA', 1, 'A', 'P', 'P', 0, %5, 0, %5, 'SUPERVISOR'),
  (%2, 1, 'DESOSSA RASTREADA - LOTES DE ABATE', 1, 'A', 'P', 'P', 0, %6, 1, %6, 'SUPERVISOR'),
  (%3, 1, 'INDUSTRIALIZADOS - PEDIDO AVULSO', 5, 'A', 'P', 'I', 0, NULL, 0, %6, 'SUPERVISOR'),
  (%4, 1, 'DESOSSA SUSPENSA', 1, 'I', 'P', 'P', 0, %6, 0, %6, 'SUPERVISOR');
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, PRIORIDADE_PRODUCAO,
  QUANTIDADE_PRODUZIR, TOLERANCIA, TIPO_UNIDADE_MEDIDA, ID_PARAMETRO_LOTE, ID_LAYOUT_EXP, ID_IDIOMA, QTD_MINIMA_PECAS,
  QTD_MAXIMA_PECAS, DATA_PRODUCAO) VALUES
  (%1 * 20 + 1, %1, 1, 'A', 1, 2000, 5, 'P', 1, 1, 1, 10, 14, %5),
  (%1 * 20 + 2, %1, 2, 'P', 2, 1000, 5, 'P', 1, 1, 1, 0, 0, %5),
  (%2 * 20 + 6, %2, 6, 'A', 1, 800, 5, 'P', 1, 1, 1, 0, 0, %6),
  (%3 * 20 + 12, %3, 12, 'A', 1, 400, 5, 'P', 5, 1, 1, 0, 0, NULL),
  (%4 * 20 + 1, %4, 1, 'A', 1, 500, 5, 'P', 1, 1, 1, 0, 0, %6);
INSERT INTO "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" (ID_TABELA_PCP, SITUACAO, DATA_INICIO, DATA_FIM, USUARIO) VALUES
  (%1, 'A', %5 + 0.25, NULL, 'SUPERVISOR'), (%2, 'A', %6 + 0.25, NULL, 'SUPERVISOR'),
  (%3, 'A', %6 + 0.25, NULL, 'SUPERVISOR');
INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO" (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA, PESO) VALUES (2, %2, 10, %6, 2400);
INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO_LOTE" VALUES (2, 1), (2, 2);
INSERT INTO "TARVO_MAT.HISTORICO_BLOQUEIO_MATERIAL" (CODIGO_MATERIAL, TIPO, DATA, USUARIO, OBSERVACAO) VALUES
  (5004, 'B', %6, 'SUPERVISOR', 'Analise microbiologica pendente');
)")
                     .arg(kAtrasada)
                     .arg(kRastreada)
                     .arg(kGenerica)
                     .arg(kInativa)
                     .arg(anteontem, hoje));
    // Internal labels of PICANHA packed today, not yet in a box: ten digits of the packing
    // line and sequence, the product code in eight, four check digits.
    Stmt etq(c.db, R"(INSERT INTO "TARVO_PCP.ETIQUETA_INTERNA" (CODIGO_BARRA, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA_IMPRESSAO)
                      VALUES (?, ?, 1, ?))");
    // The first label is 2000000001, 00001001 and 0007, 22 characters in all, the length that
    // appendStationSamples searches for.
    for (int i = 1; i <= 6; ++i) {
        etq.reset();
        etq.bind(1, QStringLiteral("20%1").arg(i, 8, 10, QLatin1Char('0')) + padded(1001, 8) + padded(i * 7, 4))
            .bind(2, itemId(orderId(0, 1), 1))
            .bind(3, c.today + 0.3);
        etq.exec();
    }
}

void appendStationSamples(sqlite3 *db, QList<SampleLabel> &out)
{
    // Drops a sample whose code is empty, so a product without a GTIN-13 simply does not appear in
    // the list.
    auto add = [&](const QString &what, const QString &barcode) {
        if (!barcode.isEmpty())
            out.append({QStringLiteral("station: ") + what, barcode});
    };
    auto ean = [&](qint64 seq) {
        Stmt q(db, R"(SELECT CODIGO_EAN FROM "TARVO_VEN.PRODUTO_EAN" WHERE SEQUENCIAL_PRODUTO = ? AND PADRAO = '13' LIMIT 1)");
        q.bind(1, seq);
        return q.step() ? q.text(0) : QString();
    };
    add(QStringLiteral("product code typed (PICANHA, today's order; also in an older order)"), QStringLiteral("1001"));
    const QString picanha = ean(1);
    add(QStringLiteral("GTIN-13 of PICANHA (lines that identify by barcode)"), picanha);
    if (picanha.size() == 13) {
        // Raises the check digit by one, with 9 becoming 0, so the result always differs from the
        // stored digit. The length test above makes position 12 valid.
        const QChar ultimo = picanha.at(12);
        add(QStringLiteral("GTIN-13 with a wrong check digit (refused, not searched)"),
            picanha.left(12) + QChar(ultimo == QLatin1Char('9') ? '0' : ultimo.toLatin1() + 1));
    }
    add(QStringLiteral("GTIN-13 of no product (refused)"), gtinCheck(QStringLiteral("789999999999")));
    // The date of the listing, not of the build, so the portioned label is dated today even if the
    // plant was built earlier.
    const QString hoje = fl::db::ServerClock::now().date().toString(QStringLiteral("ddMMyyyy"));
    add(QStringLiteral("portioned label: PICANHA, 12.500 kg gross, 12.000 kg net, 4 pieces, today"),
        QStringLiteral("F") + padded(1001, 8) + QStringLiteral("012500012000004") + hoje);
    // The full label has 1 + 8 + 15 + 8 = 32 characters; this one loses the last digit of the
    // year.
    add(QStringLiteral("portioned label of 31 characters (refused)"),
        QString(QStringLiteral("F") + padded(1001, 8) + QStringLiteral("012500012000004") + hoje).left(31));
    Stmt etq(db, R"(SELECT CODIGO_BARRA FROM "TARVO_PCP.ETIQUETA_INTERNA" WHERE ID_LOTE_ENTRADA IS NULL
                     AND LENGTH(CODIGO_BARRA) = 22 ORDER BY ID_ETIQUETA_INTERNA LIMIT 1)");
    // Offers the oldest internal label not yet in a box, and none once all have been used.
    if (etq.step())
        add(QStringLiteral("internal label of PICANHA"), etq.text(0));
    // Has the usual 22 characters, so it is the product code 9999 that gets it refused, not its
    // length.
    add(QStringLiteral("internal label of a product that does not exist (refused)"),
        QStringLiteral("2000000099") + padded(9999, 8) + QStringLiteral("0001"));
    add(QStringLiteral("blocked product (FRALDINHA, refused)"), QStringLiteral("1004"));
    add(QStringLiteral("product of the order that traces slaughter lots (MAMINHA)"), QStringLiteral("1006"));
    // insertStation links lots 1 and 2 to this order's raw material, so 1 belongs to it and 3, the
    // next sample, does not.
    add(QStringLiteral("slaughter lot of that order (F3, \"Número Lote\")"), QStringLiteral("1"));
    add(QStringLiteral("slaughter lot not in that order's raw material (refused)"), QStringLiteral("3"));
    add(QStringLiteral("product of the generic order of the industrialised line (CARNE MOIDA)"), QStringLiteral("5001"));
    add(QStringLiteral("production lot for Alt+F9"), QStringLiteral("1"));
    add(QStringLiteral("production lot of another operation for Alt+F9 (refused)"), QStringLiteral("90"));
}

} // namespace hostdb::detail::demo
