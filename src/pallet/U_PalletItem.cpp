/*
 * Lists the boxes allocated to one pallet, optionally narrowed to a product, with totals below the
 * grid. Showing the screen fixes the pallet id in m_idPallet; from then on each change of the
 * product filter ends in reabre(), which queries again with that id and the filter. The totals are
 * not added up here: they are columns of the query, and mostraTotais() copies them from the
 * current row.
 */
#include "pallet/U_PalletItem.h"

#include "common/routines/Rotinas.h"
#include "pallet/ApoioTelas.h"
#include "pallet/U_Pallet.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/report/NumberFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::pallet;

namespace {

// Adds a bold caption and a sunken value box to the footer and returns the value label, the one
// mostraTotais() writes to. The caption is owned by the parent widget and needs no further
// reference.
QLabel *total(QWidget *pai, QHBoxLayout *l, const QString &legenda, const QString &nome)
{
    auto *t = new QLabel(legenda, pai);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    auto *v = new QLabel(pai);
    v->setObjectName(nome);
    v->setFont(f);
    v->setMinimumWidth(110);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setFrameShape(QFrame::Panel);
    v->setFrameShadow(QFrame::Sunken);
    l->addWidget(v);
    return v;
}

} // namespace

TF_PalletItem::TF_PalletItem(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PalletItem"));
    setWindowTitle(QStringLiteral("Pallet - Etiquetas Alocadas"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *topo = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Produto"), ClientArea);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    topo->addWidget(rotulo);
    NumEdit1 = campoNumero(ClientArea, QStringLiteral("NumEdit1"));
    topo->addWidget(NumEdit1);
    SpeedButton1 = botaoPesquisa(ClientArea, QStringLiteral("SpeedButton1"));
    topo->addWidget(SpeedButton1);
    Label2 = new QLabel(ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    topo->addWidget(Label2, 1);
    layout->addLayout(topo);

    // The total fields are not listed as columns; mostraTotais() asks the model for them by field
    // name.
    m_grade = new GradeColunas({{QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código Produto"), {}, {}},
                                {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número de Série"), {}, {}},
                                {QStringLiteral("PESO"), QStringLiteral("Peso"), QStringLiteral("0.000"), {}},
                                {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), QStringLiteral("0"), {}},
                                {QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), {}, {}},
                                {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"), {}, {}}},
                               this);
    cxGrid1 = new fl::ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGrid1, 1);

    auto *rodape = new QHBoxLayout;
    QUANTIDADE_TOTAL = total(ClientArea, rodape, QStringLiteral("Quantidade Total :"), QStringLiteral("QUANTIDADE_TOTAL"));
    PESO_TOTAL = total(ClientArea, rodape, QStringLiteral("Peso Total :"), QStringLiteral("PESO_TOTAL"));
    PESO_MEDIO = total(ClientArea, rodape, QStringLiteral("Peso Médio :"), QStringLiteral("PESO_MEDIO"));
    rodape->addStretch();
    layout->addLayout(rodape);

    Q_Pallet_Item.setSql(QString::fromUtf8(telas_pallet_sql::ItensPalletProduto));
    fl::ui::onExit(NumEdit1, [this] { NumEdit1Exit(); });
    connect(SpeedButton1, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton1Click(); }));
    // This connection must come after setModel(), because a view gets a new selection model with
    // each model and a connection to the earlier one would never fire for these rows.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            fl::ui::guarded(this, [this] { mostraTotais(); }));
}

void TF_PalletItem::showEvent(QShowEvent *event)
{
    // A restore by the window system is spontaneous and keeps the rows and filter as they are.
    TF_Single_Form5::showEvent(event);
    if (!event->spontaneous())
        fl::ui::guard(this, [this] {
            // The id is copied once per show, so later filter changes stay on this pallet even if
            // the selection on the pallet screen moves. A missing screen or a null id gives 0.
            const QVariant id = F_Pallet ? F_Pallet->valorGrade(QStringLiteral("ID_PALLET")) : QVariant();
            m_idPallet = id.isNull() ? 0 : id.toDouble();
            Label2->setText(QStringLiteral("<Todos>"));
            reabre();
        });
}

bool TF_PalletItem::previewKey(QWidget *target, QKeyEvent *event)
{
    // Plain F3 in the product field acts as the search button. Returning true marks the key as
    // handled, and other keys go on to the base form.
    if (target == NumEdit1 && event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        fl::ui::guard(this, [this] { SpeedButton1Click(); });
        return true;
    }
    return TF_Single_Form5::previewKey(target, event);
}

void TF_PalletItem::reabre()
{
    Q_Pallet_Item.close();
    Q_Pallet_Item.param(QStringLiteral("ID_PALLET")).setFloat(m_idPallet);
    Q_Pallet_Item.param(QStringLiteral("codigo_produto")).setInteger(valorCampo(NumEdit1));
    Q_Pallet_Item.open();
    m_grade->reload(Q_Pallet_Item);
    // Selecting the first row gives the totals a row to read from as soon as the data arrives.
    if (m_grade->rowCount() > 0)
        cxGrid1->setCurrentIndex(m_grade->index(0, 0));
    // Called directly because the row change signal cannot be relied on here: an empty result has
    // no row to select, yet the earlier totals must still be replaced.
    mostraTotais();
}

// The totals are those of the current row (every row carries them).
void TF_PalletItem::mostraTotais()
{
    // Three cases: no rows gives -1, rows without a current one give row 0, and otherwise the
    // current row is used. For example, currentRow() == -1 with 5 rows reads row 0.
    const int linha = m_grade->rowCount() > 0 ? std::max(cxGrid1->currentRow(), 0) : -1;
    auto texto = [&](const char *campo, const char *formato) {
        const QVariant v = m_grade->value(linha, QString::fromLatin1(campo));
        return fl::report::formatValue(v, QString::fromLatin1(formato));
    };
    QUANTIDADE_TOTAL->setText(texto("QUANTIDADE_TOTAL", "0"));
    PESO_TOTAL->setText(texto("PESO_TOTAL", "0.000"));
    PESO_MEDIO->setText(texto("PESO_MEDIO", "0.000"));
}

void TF_PalletItem::NumEdit1Exit()
{
    // Brings the description in line with the filter before the query runs. Zero or a negative
    // number counts as no filter, while a positive one has its description looked up by the
    // trimmed text of the field.
    const qint64 produto = valorCampo(NumEdit1);
    if (produto <= 0)
        Label2->setText(QStringLiteral("<Todos>"));
    else
        Label2->setText(BuscaValor(QStringLiteral("TARVO_VEN.Produto"), QStringLiteral("Descricao"), QStringLiteral("Codigo_Produto"),
                                   QString(), NumEdit1->text().trimmed())
                            .toString());
    // Runs on each exit, even if the number did not change, so leaving the field also refreshes
    // the boxes.
    reabre();
}

void TF_PalletItem::SpeedButton1Click()
{
    NumEdit1->setFocus(Qt::OtherFocusReason);
    const QString v = pesquisa(this, QString::fromUtf8(telas_pallet_sql::PesquisaProduto), 1, 2, 1, pgWordSearch);
    // An empty result means nothing was chosen; the current filter and rows stay.
    if (v.isEmpty())
        return;
    NumEdit1->setText(v);
    // Setting the text does not count as leaving the field, so the exit handler is called by hand
    // to load the chosen product.
    NumEdit1Exit();
}
