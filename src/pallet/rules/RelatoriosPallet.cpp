/*
 * Builds the pallet detail report and the manual pallet report as bands of positioned elements,
 * without drawing anything. A query is first copied into report data by dadosDaConsulta, and the
 * builders attach that data and bind its columns by field name, so the names in the column tables
 * must match those of the dataset. In each report the titles and the detail fields take their
 * positions from one column table, which keeps them aligned. Footer, logo and caption lines come
 * from shared helpers.
 */
#include "pallet/rules/RelatoriosPallet.h"

#include "platform/db/Query.h"

using fl::report::Band;
using fl::report::Element;
using fl::report::Report;

namespace relatorios_pallet {

namespace {

QFont fonte(double pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// The same pattern is written out again in the column table of palletManual, so a change of weight
// format has to be made in both places.
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");

// The date block has fixed positions from the left and the page block is measured back from the
// right edge: on a width of 190 the caption starts at 165 and the number at 175. The date ends at
// 150, so a printable width under 175 would make the two overlap. The width is read at call time,
// so any page setup must come before this call.
void rodape(Report &r)
{
    const double largura = r.printableRectMm().width();
    r.pageFooter.height = 7;
    r.pageFooter.add(Element::line(0, 0, largura));
    r.pageFooter.add(Element::label(QRectF(0, 1, 80, 5), QStringLiteral("Tarvo - Sistemas Corporativos - RB"), fonte(7)));
    r.pageFooter.add(Element::label(QRectF(110, 1, 16, 5), QStringLiteral("Emissão:"), fonte(7)));
    r.pageFooter.add(Element::system(Element::Kind::PrintDate, QRectF(126, 1, 24, 5), fonte(7)));
    r.pageFooter.add(Element::label(QRectF(largura - 25, 1, 10, 5), QStringLiteral("Pag.:"), fonte(7)));
    r.pageFooter.add(Element::system(Element::Kind::PageNumber, QRectF(largura - 15, 1, 15, 5), fonte(7)));
}

// A null image adds nothing and moves nothing: the caption lines start at x 35, to the right of
// the 30 wide picture, whether or not there is one.
void logo(Band &b, const QImage &logotipo)
{
    if (!logotipo.isNull())
        b.add(Element::picture(QRectF(0, 0, 30, 16), logotipo));
}

// A caption and its value on one header line.
void linha(Band &b, double x, double y, double larguraRotulo, const QString &rotulo, const QString &valor, double larguraValor)
{
    b.add(Element::label(QRectF(x, y, larguraRotulo, 5), rotulo, fonte(9, true)));
    b.add(Element::label(QRectF(x + larguraRotulo, y, larguraValor, 5), valor, fonte(9)));
}

// The peso flag decides three things at once: the weight format, right alignment and a sum in the
// total bands. Titles are decoded as UTF-8, but campo is read as Latin-1 and must stay plain
// ASCII.
struct ColunaDetalhe {
    const char *titulo;
    const char *campo;
    double largura;
    bool peso;
};

// The order here is the order on paper, and each x is the sum of the widths before it, so widening
// one column shifts all later ones. The widths add up to 195, which has to fit the printable
// width.
const ColunaDetalhe kDetalhe[] = {
    {"Produção", "DATA_PRODUCAO", 20, false},    {"Número Série", "NUMERO_CAIXA", 27, false},
    {"Quantidade", "QUANTIDADE", 21, false},     {"Lote", "NUMERO_LOTE", 13, false},
    {"Tara Embalagem", "PESO_EMBALAGEM", 26, true}, {"Tara Caixa", "TARA_CAIXA", 20, true},
    {"Tara Total", "TARA_TOTAL", 20, true},      {"Peso Bruto", "PESO_BRUTO", 24, true},
    {"Peso Líquido", "PESO_LIQUIDO", 24, true},
};

// The six sums of a group footer or of the report's end, under their columns.
Band totais(const QString &rotulo)
{
    Band b;
    b.height = 6;
    double x = 0;
    double largura = 0;
    for (const ColunaDetalhe &c : kDetalhe)
        largura += c.largura;
    // The rule spans the columns only, which is why the widths are summed first; the header and
    // page footer rules use the printable width instead.
    b.add(Element::line(0.3, 0, largura));
    b.add(Element::label(QRectF(0, 0.5, 60, 5), rotulo, fonte(8, true)));
    for (const ColunaDetalhe &c : kDetalhe) {
        const QString campo = QString::fromLatin1(c.campo);
        if (campo == QLatin1String("QUANTIDADE"))
            b.add(Element::sum(QRectF(x, 0.5, c.largura - 1, 5), campo, QStringLiteral("#,0"), fonte(8, true)));
        else if (c.peso)
            b.add(Element::sum(QRectF(x, 0.5, c.largura - 1, 5), campo, kPeso, fonte(8, true)));
        // Advances for columns without a sum too, otherwise the weights would slide left: the sum
        // of PESO_EMBALAGEM must start at 81, after four columns of 20, 27, 21 and 13.
        x += c.largura;
    }
    return b;
}

} // namespace

fl::report::ReportData dadosDaConsulta(fl::db::Query &q)
{
    fl::report::ReportData d;
    // A closed query yields neither fields nor rows, while an open query without rows still yields
    // its field names.
    if (!q.active())
        return d;
    d.fields = q.fieldNames();
    const auto &linhas = q.allRows();
    d.rows.reserve(linhas.size());
    // Cells are pushed in column order because a value is matched to its name in d.fields by index
    // alone; skipping a null cell would shift the rest of the row.
    for (const auto &l : linhas) {
        std::vector<QVariant> row;
        row.reserve(l.size());
        for (int c = 0; c < static_cast<int>(l.size()); ++c) {
            // Dates come back as QDateTime, as the grids show them.
            if (q.fieldIsDate(c) && !l[c].isNull())
                row.push_back(fl::db::Field(d.fields[c], l[c], true).value());
            else
                row.push_back(l[c]);
        }
        d.rows.push_back(std::move(row));
    }
    return d;
}

Report detalhePallet(const CabecalhoPallet &cab, const fl::report::ReportData &dados, bool misto, const QImage &logotipo)
{
    Report r;
    r.name = QStringLiteral("Detalhes do Pallet");
    const double largura = r.printableRectMm().width();

    Band &h = r.pageHeader;
    // The height has to hold the caption lines down to 32, the column titles from 33 to 38 and the
    // rule at 38.5. Adding a line means moving the titles and raising this value.
    h.height = 40;
    logo(h, logotipo);
    h.add(Element::label(QRectF(0, 0, largura, 8), QStringLiteral("Detalhes do Pallet"), fonte(14, true), Qt::AlignHCenter | Qt::AlignVCenter));
    linha(h, 35, 12, 35, QStringLiteral("Pallet:"), cab.pallet, 60);
    if (misto)
        h.add(Element::label(QRectF(35, 17, 150, 5), QStringLiteral("Produto: Misto"), fonte(9, true)));
    else
        linha(h, 35, 17, 35, QStringLiteral("Produto:"), cab.produto, 120);
    linha(h, 35, 22, 35, QStringLiteral("Quantidade Caixas:"), cab.quantidadeCaixas, 60);
    linha(h, 35, 27, 35, QStringLiteral("Cliente:"), cab.cliente, 120);
    double x = 0;
    for (const ColunaDetalhe &c : kDetalhe) {
        QString titulo = QString::fromUtf8(c.titulo);
        // Only the caption changes for a mixed pallet; the column still reads and sums QUANTIDADE.
        if (misto && titulo == QLatin1String("Quantidade"))
            titulo = QStringLiteral("Quantidade Emb");
        const bool direita = c.peso || QLatin1String(c.campo) == QLatin1String("QUANTIDADE");
        h.add(Element::label(QRectF(x, 33, c.largura - 1, 5), titulo, fonte(8, true),
                             direita ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter)));
        x += c.largura;
    }
    h.add(Element::line(38.5, 0, largura));

    r.detail.height = 5;
    // x still holds 195 from the title loop, so without this reset the detail fields would start
    // beyond the last column.
    x = 0;
    for (const ColunaDetalhe &c : kDetalhe) {
        const QString campo = QString::fromLatin1(c.campo);
        const QString formato = c.peso ? kPeso : campo == QLatin1String("DATA_PRODUCAO") ? QStringLiteral("dd/MM/yyyy") : QString();
        // Must follow the same rule as the title loop above, or titles and values would align to
        // opposite sides.
        const bool direita = c.peso || campo == QLatin1String("QUANTIDADE");
        r.detail.add(Element::field(QRectF(x, 0, c.largura - 1, 5), campo, formato, fonte(8),
                                    direita ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter)));
        x += c.largura;
    }

    // Both kinds group by PRODUTO. A mixed pallet with 10 boxes of one product and 5 of another
    // prints a total under each product and the overall sums in the summary. A product pallet has
    // a single group, so its group footer already is the grand total and no summary is set.
    fl::report::Group g;
    g.field = QStringLiteral("PRODUTO");
    if (misto) {
        g.header.height = 6;
        g.header.add(Element::label(QRectF(0, 0.5, 18, 5), QStringLiteral("Produto:"), fonte(9, true)));
        g.header.add(Element::field(QRectF(18, 0.5, 150, 5), QStringLiteral("PRODUTO"), QString(), fonte(9, true)));
        g.footer = totais(QStringLiteral("Total"));
        r.summary = totais(QStringLiteral("Total Geral"));
    } else {
        g.footer = totais(QStringLiteral("Total Geral"));
    }
    // The group is moved into the report, so its header and footer must be complete before this
    // point.
    r.groups.push_back(std::move(g));
    rodape(r);
    r.data = dados;
    return r;
}

// Has no groups and no sums: the quantities in the header are printed as the texts given in cab,
// so the caller must keep them consistent with the rows.
Report palletManual(const CabecalhoPallet &cab, const fl::report::ReportData &dados, const QImage &logotipo)
{
    Report r;
    r.name = QStringLiteral("Pallet Manual");
    const double largura = r.printableRectMm().width();

    Band &h = r.pageHeader;
    h.height = 48;
    logo(h, logotipo);
    h.add(Element::label(QRectF(0, 0, largura, 8), QStringLiteral("Pallet Manual"), fonte(14, true), Qt::AlignHCenter | Qt::AlignVCenter));
    linha(h, 35, 10, 35, QStringLiteral("Pallet:"), cab.pallet, 60);
    linha(h, 35, 15, 35, QStringLiteral("Produto:"), cab.produto, 125);
    linha(h, 35, 20, 35, QStringLiteral("Contrato:"), cab.contrato, 125);
    // The three pairs share one line without gaps: 35 + 35 + 20 ends at 90, where the second
    // starts, and 90 + 35 + 20 ends at 145, where the third starts. Widening one means moving the
    // next.
    linha(h, 35, 25, 35, QStringLiteral("Quantidade Mínima:"), cab.quantidadeMinima, 20);
    linha(h, 90, 25, 35, QStringLiteral("Quantidade Caixas:"), cab.quantidadeCaixas, 20);
    linha(h, 145, 25, 20, QStringLiteral("Restante:"), cab.restante, 20);
    linha(h, 35, 30, 35, QStringLiteral("Cliente:"), cab.cliente, 125);

    struct Coluna {
        const char *titulo;
        const char *campo;
        double largura;
        const char *formato;
        bool direita;
    };
    // An empty formato leaves the value without a format pattern. The widths total 196, one more
    // than in the detail report.
    const Coluna colunas[] = {
        {"Código", "CODIGO_PRODUTO", 20, "", false},       {"Produto", "DESCRICAO_PRODUTO", 62, "", false},
        {"Número de Série", "NUMERO_CAIXA", 30, "", false}, {"Peso", "PESO", 22, "#,0.000;-#,0.000", true},
        {"Quantidade", "QUANTIDADE", 18, "#,0", true},     {"Almoxarifado", "CODIGO_ALMOXARIFADO", 20, "", true},
        {"Data Produção", "DATA_PRODUCAO", 24, "dd/MM/yyyy", false},
    };
    double x = 0;
    // One pass places the title in the page header and the field in the detail band at the same x,
    // width and alignment, so the two cannot drift apart.
    for (const Coluna &c : colunas) {
        const Qt::Alignment a = c.direita ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
        h.add(Element::label(QRectF(x, 41, c.largura - 1, 5), QString::fromUtf8(c.titulo), fonte(8, true), a));
        r.detail.add(Element::field(QRectF(x, 0, c.largura - 1, 5), QString::fromLatin1(c.campo), QString::fromLatin1(c.formato),
                                    fonte(8), a));
        x += c.largura;
    }
    h.add(Element::line(46.5, 0, largura));
    r.detail.height = 5;
    rodape(r);
    r.data = dados;
    return r;
}

} // namespace relatorios_pallet
