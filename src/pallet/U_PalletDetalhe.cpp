/*
 * Shows the boxes of the pallet selected on the pallet screen and builds the printed report from
 * the same rows. Each show requested by the program runs FormShow(), which reads the header
 * through F_Pallet, reopens Q_LoteEntrada for that pallet and reloads the grid model. relatorio()
 * then works from that grid and query without choosing a pallet of its own, so the screen has to
 * be shown before it can print anything useful.
 */
#include "pallet/U_PalletDetalhe.h"

#include "common/U_Preview.h"
#include "common/routines/Rotinas.h"
#include "pallet/ApoioTelas.h"
#include "pallet/U_Pallet.h"
#include "pallet/rules/RelatoriosPallet.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/report/NumberFormat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::pallet;

namespace {

// Reads one field of the row selected on the pallet screen. Without that screen the result is an
// invalid QVariant, which FormShow() turns into pallet id 0.
QVariant linhaTelaPallet(const QString &campo)
{
    return F_Pallet ? F_Pallet->valorGrade(campo) : QVariant();
}

} // namespace

TF_PalletDetalhe::TF_PalletDetalhe(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PalletDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Pallet"));
    resize(1100, 600);
    b_Imprimir = addToolButton(QStringLiteral("b_Imprimir"), QStringLiteral("&Imprimir"), QStringLiteral("Imprimir os detalhes do pallet"));

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *cab = new QGroupBox(ClientArea);
    cab->setObjectName(QStringLiteral("Panel1"));
    auto *g = new QGridLayout(cab);
    ID_PALLET = campoDetalhe(g, 0, 0, QStringLiteral("Pallet"), QStringLiteral("ID_PALLET"));
    QUANTIDADE_CAIXAS = campoDetalhe(g, 0, 1, QStringLiteral("Qtde Etiquetas"), QStringLiteral("QUANTIDADE_CAIXAS"));
    PRODUTO = campoDetalhe(g, 0, 2, QStringLiteral("Produto"), QStringLiteral("PRODUTO"));
    CLIENTE = campoDetalhe(g, 0, 3, QStringLiteral("Cliente"), QStringLiteral("CLIENTE"));
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);
    layout->addWidget(cab);

    const QString peso2 = QStringLiteral("##,###,##0.00");
    // Each entry gives field, title, display format and colour. The widths set further down go by
    // position (0, 1, 2), so moving a column here means moving its width too.
    m_grade = new GradeColunas({{QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data de Produção"), QStringLiteral("dd/MM/yyyy"), {}},
                                {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número de Série"), {}, QColor(255, 255, 204)},
                                {QStringLiteral("PRODUTO"), QStringLiteral("Produto"), {}, {}},
                                {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), {}, {}},
                                {QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"), {}, {}},
                                {QStringLiteral("PESO_EMBALAGEM"), QStringLiteral("Tara Emb."), peso2, {}},
                                {QStringLiteral("TARA_CAIXA"), QStringLiteral("Tara Caixa"), peso2, {}},
                                {QStringLiteral("TARA_TOTAL"), QStringLiteral("Tara Total"), peso2, {}},
                                {QStringLiteral("PESO_BRUTO"), QStringLiteral("Peso Bruto"), peso2, {}},
                                {QStringLiteral("PESO_LIQUIDO"), QStringLiteral("Peso Líquido"), peso2, QColor(255, 218, 185)}},
                               this);
    cxGrid1 = new fl::ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setColumnWidth(0, 120);
    cxGrid1->setColumnWidth(1, 130);
    cxGrid1->setColumnWidth(2, 260);
    layout->addWidget(cxGrid1, 1);

    Q_LoteEntrada.setSql(QString::fromUtf8(telas_pallet_sql::DetalhePallet));
    connect(b_Imprimir, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { b_ImprimirClick(); }));
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Skipping them keeps the query from running again on a screen that is already filled.
void TF_PalletDetalhe::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_PalletDetalhe::FormShow()
{
    const QVariant id = linhaTelaPallet(QStringLiteral("ID_PALLET"));
    ID_PALLET->setText(fl::report::formatValue(id));
    QUANTIDADE_CAIXAS->setText(fl::report::formatValue(linhaTelaPallet(QStringLiteral("QUANTIDADE_CAIXAS"))));
    PRODUTO->setText(linhaTelaPallet(QStringLiteral("PRODUTO")).toString());
    CLIENTE->setText(linhaTelaPallet(QStringLiteral("CLIENTE")).toString());
    Q_LoteEntrada.close();
    // The query has to be closed before it gets a new id; a null id is sent as 0 instead of as
    // null.
    Q_LoteEntrada.param(QStringLiteral("id_pallet")).setFloat(id.isNull() ? 0 : id.toDouble());
    Q_LoteEntrada.open();
    m_grade->reload(Q_LoteEntrada);
    // The type is taken from the pallet screen, where "M" makes the product column visible. The
    // column is found by field name, so this line survives a change of column order.
    cxGrid1->setColumnHidden(m_grade->colunaDoCampo(QStringLiteral("PRODUTO")),
                             linhaTelaPallet(QStringLiteral("TIPO_PALLET")).toString() != QLatin1String("M"));
}

fl::report::Report TF_PalletDetalhe::relatorio()
{
    if (!m_logotipoCarregado) {
        try {
            m_logotipo = LogotipoEmpresa().value_or(QImage());
        } catch (...) {
            // A logo that cannot be read leaves the header without it.
        }
        // Set after a failed read too, so an unreadable logo is tried once per screen and not
        // again at each print.
        m_logotipoCarregado = true;
    }
    // currentRow() is -1 when no row is current; the first row then decides the report type.
    const int linha = std::max(cxGrid1->currentRow(), 0);
    // This compares the TIPO_PALLET of the box query, a different source from the pallet screen
    // field tested against "M" in FormShow().
    const bool produto = m_grade->value(linha, QStringLiteral("TIPO_PALLET")).toString() == QLatin1String("Produto");
    relatorios_pallet::CabecalhoPallet c;
    // The header values come from row 0, whichever row is current, because they describe the
    // pallet and not a box.
    auto valor = [&](const char *campo) { return fl::report::formatValue(m_grade->value(0, QString::fromLatin1(campo))); };
    // Without boxes there is no row to read the number from, so the label filled by FormShow()
    // supplies it.
    c.pallet = m_grade->rowCount() > 0 ? valor("ID_PALLET") : ID_PALLET->text();
    c.produto = valor("PRODUTO");
    c.quantidadeCaixas = valor("QUANTIDADE_CAIXAS");
    c.cliente = m_grade->rowCount() > 0 ? valor("CLIENTE") : QString();
    return relatorios_pallet::detalhePallet(c, relatorios_pallet::dadosDaConsulta(Q_LoteEntrada), !produto, m_logotipo);
}

void TF_PalletDetalhe::b_ImprimirClick()
{
    TF_Preview preview(this);
    preview.Execute(relatorio());
}
