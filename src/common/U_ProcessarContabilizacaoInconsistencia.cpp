/*
 * Lists the rows of TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO in a grid and prints the same rows as
 * a report. The constructor builds the window, loads the rows through Q_InconsistenciaReabre and
 * then fills the two header texts. relatorio runs no query of its own: it combines those texts
 * with the rows held in modelo. A later Q_InconsistenciaReabre therefore changes what is printed,
 * while the header texts keep their values from creation.
 */
#include "common/U_ProcessarContabilizacaoInconsistencia.h"

#include "common/routines/Rotinas.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Printing.h"

#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Both texts are UTF-8 literals, so they are converted with QString::fromUtf8 wherever they are
// used; the titles contain accents.
struct Coluna {
    const char *campo;
    const char *titulo;
};
// The order matters: relatorio takes the titles by index and pairs them with its own arrays of
// positions, widths and fields. A column added here also needs an entry in each of those arrays
// and a higher bound in the two loops that count to 6.
const Coluna kColunas[] = {{"CODIGO_EMPRESA", "Empresa"}, {"DATA", "Data"},           {"CHAVE", "Chave"},
                           {"ESPECIE", "Espécie"},        {"DOCUMENTO", "Documento"}, {"DESCRICAO", "Descrição"}};

QFont fonte(double pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(std::make_unique<fl::db::Query>(QStringLiteral("Data_Base")))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(800, 480);
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));

    // The model is a child of the window, so Qt deletes it; the query belongs to the unique_ptr
    // instead.
    modelo = new fl::db::QueryModel(this);
    cxGrid1 = new fl::ui::GridView(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1);
    cxGrid1->setSourceModel(modelo);
    for (const Coluna &c : kColunas)
        cxGrid1->setColumnTitle(QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo));
    cxGrid1->setFooterSummaries({{QStringLiteral("CODIGO_EMPRESA"), fl::ui::FooterSummary::Kind::Count, QStringLiteral("Total:,0")}});

    // The lambda drops the text returned by B_ImprimeClick, so only direct callers of that method
    // see it.
    connect(B_Imprime, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_ImprimeClick(); }));

    // I.* brings the full DESCRICAO_ERRO, which the report prints, while the alias DESCRICAO holds
    // its first 250 characters for the grid.
    Q_Inconsistencia->setSqlLines({QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
                                   QStringLiteral("  FROM TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO I"),
                                   QStringLiteral(" ORDER BY I.DATA, I.ESPECIE")});
    // Comes after the model and the grid are created and the SQL is set, because the method uses
    // all three.
    Q_InconsistenciaReabre();

    // The name is fetched once. A company code of 0 gives "<Todas>" and an unknown code gives an
    // empty text.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // The day comes from the database server's clock, not the workstation's, and serves as both
    // ends of the period.
    const QString hoje = DataHoraServidor().date().toString(fl::core::FormatSettings::instance().shortDateFormat);
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

// Defined here because the header only forward-declares Query, and unique_ptr needs the complete
// type to delete it.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::Q_InconsistenciaReabre()
{
    // An open query is closed first so that open fetches the rows afresh; the model is reloaded
    // only after that.
    Q_Inconsistencia->close();
    Q_Inconsistencia->open();
    modelo->reload(*Q_Inconsistencia);
    QStringList mostrados;
    for (const Coluna &c : kColunas)
        mostrados << QString::fromUtf8(c.campo);
    // SELECT I.* returns whatever columns the table has, so each field outside kColunas is hidden,
    // DESCRICAO_ERRO among them. The comparison ignores case, so the case in which the fields are
    // reported does not matter.
    for (const QString &campo : modelo->fieldNames())
        cxGrid1->setColumnVisible(campo, mostrados.contains(campo, Qt::CaseInsensitive));
}

int TF_ProcessarContabilizacaoInconsistencia::quantidade() const
{
    return modelo->rowCount();
}

// Builds a new report on each call and changes nothing in the window. Positions and sizes are in
// millimetres, measured inside the margins.
fl::report::Report TF_ProcessarContabilizacaoInconsistencia::relatorio() const
{
    using fl::report::Element;
    fl::report::Report r;
    r.name = QStringLiteral("Relação Inconsistências Contabilização");
    r.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    // Read after the margins are set, since they reduce it: a page 210 mm wide leaves 210 - 6.35 -
    // 6.35 = 197.3.
    const double largura = r.printableRectMm().width();

    r.pageHeader.height = 28;
    r.pageHeader.add(Element::label(QRectF(0, 0, largura, 8), r.name, fonte(14, true), Qt::AlignHCenter | Qt::AlignVCenter));
    r.pageHeader.add(Element::label(QRectF(0, 10, 20, 5), QStringLiteral("Empresa:"), fonte(9, true)));
    r.pageHeader.add(Element::label(QRectF(20, 10, 120, 5), sEmpresaContabil, fonte(9)));
    r.pageHeader.add(Element::label(QRectF(0, 15, 20, 5), QStringLiteral("Período:"), fonte(9, true)));
    r.pageHeader.add(Element::label(QRectF(20, 15, 120, 5), sPeriodoContabil, fonte(9)));
    // Each position is the sum of the widths before it (18, 18 + 22 = 40, 40 + 30 = 70 and so on),
    // and the last column takes what remains, 82.3 when largura is 197.3. Headings and detail
    // fields share both arrays, which keeps them aligned.
    const double x[] = {0, 18, 40, 70, 90, 115};
    const double w[] = {18, 22, 30, 20, 25, largura - 115};
    for (int i = 0; i < 6; ++i)
        r.pageHeader.add(Element::label(QRectF(x[i], 22, w[i], 5), QString::fromUtf8(kColunas[i].titulo), fonte(8, true)));
    r.pageHeader.add(Element::line(27.5, 0, largura));

    r.detail.height = 5;
    // Same order as kColunas, except that the last field is the full DESCRICAO_ERRO rather than
    // the shortened DESCRICAO.
    const char *campos[] = {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"};
    for (int i = 0; i < 6; ++i) {
        Element e = Element::field(QRectF(x[i], 0, w[i], 5), QString::fromUtf8(campos[i]), QString(), fonte(8),
                                   Qt::AlignLeft | Qt::AlignTop);
        // Only the description wraps and stretches, as its text can be too long for one 5 mm line.
        if (i == 5) {
            e.wordWrap = true;
            e.stretch = true;
        }
        r.detail.add(e);
    }

    r.pageFooter.height = 7;
    r.pageFooter.add(Element::line(0, 0, largura));
    r.pageFooter.add(Element::label(QRectF(0, 1, 80, 5), QStringLiteral("Tarvo - Sistemas Corporativos - RB"), fonte(7)));
    r.pageFooter.add(Element::label(QRectF(110, 1, 16, 5), QStringLiteral("Emissão:"), fonte(7)));
    r.pageFooter.add(Element::system(Element::Kind::PrintDate, QRectF(126, 1, 24, 5), fonte(7)));
    // Placed from the right edge: the label ends at largura - 15, where the page number starts and
    // runs to the margin.
    r.pageFooter.add(Element::label(QRectF(largura - 25, 1, 10, 5), QStringLiteral("Pag.:"), fonte(7)));
    r.pageFooter.add(Element::system(Element::Kind::PageNumber, QRectF(largura - 15, 1, 15, 5), fonte(7)));

    r.data = fl::ui::reportData(*modelo);
    return r;
}

QString TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    return fl::ui::printReportDirect(relatorio());
}
