/*
 * Shows warehouse addresses in a grid filtered by a pallet number and a product number. Leaving
 * either field runs its exit handler, which ends in reabre: the query is closed, gets both values
 * and is opened again, and the grid is reloaded from it. The lookups, reached by button or by F3,
 * only fill in a field; the new value takes effect when the exit handler runs.
 */
#include "pallet/U_ConsultaPallet.h"

#include "common/routines/Rotinas.h"
#include "pallet/ApoioTelas.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::pallet;

TF_ConsultaPallet::TF_ConsultaPallet(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ConsultaPallet"));
    setWindowTitle(QStringLiteral("Consulta Pallet"));
    resize(520, 460);
    B_Sair->setText(QStringLiteral("F2-&Sair"));

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *topo = new QWidget(ClientArea);
    topo->setObjectName(QStringLiteral("Panel1"));
    auto *g = new QGridLayout(topo);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Pallet"), topo), 0, 0);
    NumEdit1 = campoNumero(topo, QStringLiteral("NumEdit1"));
    g->addWidget(NumEdit1, 0, 1);
    b_pallet = botaoPesquisa(topo, QStringLiteral("b_pallet"), QStringLiteral("..."), QStringLiteral("F4-Consulta"));
    g->addWidget(b_pallet, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Produto"), topo), 1, 0);
    NumEdit2 = campoNumero(topo, QStringLiteral("NumEdit2"));
    g->addWidget(NumEdit2, 1, 1);
    b_produto = botaoPesquisa(topo, QStringLiteral("b_produto"), QStringLiteral("..."), QStringLiteral("F4-Consulta"));
    g->addWidget(b_produto, 1, 2);
    Label3 = new QLabel(topo);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setMinimumWidth(220);
    g->addWidget(Label3, 1, 3);
    g->setColumnStretch(3, 1);
    layout->addWidget(topo);

    // The grid has a single column, bound to the query field ENDERECO, so the query must keep
    // returning that name.
    m_grade = new GradeColunas({{QStringLiteral("ENDERECO"), QStringLiteral("ENDEREÇO"), QString(), QColor()}}, this);
    cxGrid1 = new fl::ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGrid1, 1);

    // The SQL is set once; reabre later changes only its two parameters.
    Q_Pallet.setSql(QString::fromUtf8(telas_pallet_sql::EnderecosPallet));

    fl::ui::onExit(NumEdit1, [this] { NumEdit1Exit(); });
    fl::ui::onExit(NumEdit2, [this] { NumEdit2Exit(); });
    // Both fields send their events through eventFilter, which tells them apart by pointer.
    NumEdit1->installEventFilter(this);
    NumEdit2->installEventFilter(this);
    connect(b_pallet, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { b_palletClick(); }));
    connect(b_produto, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { b_produtoClick(); }));
    keys().bind(QKeyCombination(Qt::Key_F2), [this] { B_SairClick(); });
    NumEdit1->setFocus();
}

// Both filters are passed each time, whichever field was left. With 15 in NumEdit1 and NumEdit2
// empty, PALLET is 15 and PRODUTO is 0, which lists the addresses of pallet 15 for every product.
void TF_ConsultaPallet::reabre()
{
    Q_Pallet.close();
    Q_Pallet.param(QStringLiteral("PALLET")).setInteger(valorCampo(NumEdit1));
    Q_Pallet.param(QStringLiteral("PRODUTO")).setInteger(valorCampo(NumEdit2));
    Q_Pallet.open();
    // The grid does not follow the query by itself, so it has to be reloaded after each opening.
    m_grade->reload(Q_Pallet);
}

void TF_ConsultaPallet::NumEdit1Exit()
{
    reabre();
}

void TF_ConsultaPallet::NumEdit2Exit()
{
    // The description is looked up only for a nonzero product; 0 means no filter and gets a fixed
    // text instead of a search for product 0.
    const qint64 produto = valorCampo(NumEdit2);
    if (produto != 0)
        Label3->setText(BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                   QString(), QString::number(produto))
                            .toString());
    else
        Label3->setText(QStringLiteral("<Todos>"));
    reabre();
}

void TF_ConsultaPallet::b_palletClick()
{
    // The field takes the focus before the lookup opens, so the operator returns to it and leaving
    // it afterwards runs NumEdit1Exit with the chosen number.
    NumEdit1->setFocus(Qt::OtherFocusReason);
    const QString v = pesquisa(this, QString::fromUtf8(telas_pallet_sql::PesquisaPalletEndereco), 1, 2, 1, pgSingle);
    // An empty result leaves the number already typed untouched.
    if (!v.isEmpty())
        NumEdit1->setText(v);
}

void TF_ConsultaPallet::b_produtoClick()
{
    NumEdit2->setFocus(Qt::OtherFocusReason);
    const QString v = pesquisa(this, QString::fromUtf8(telas_pallet_sql::PesquisaProdutoEndereco), 1, 2, 1, pgSingle);
    if (!v.isEmpty())
        NumEdit2->setText(v);
}

// F3 released in a field opens its lookup.
bool TF_ConsultaPallet::eventFilter(QObject *watched, QEvent *event)
{
    // The type is checked before the cast, because the filter also receives events that are not
    // key events. Releases produced by auto-repeat are ignored, so holding F3 down does not open
    // the lookup again and again.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3
        && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        if (watched == NumEdit1)
            fl::ui::guard(this, [this] { b_palletClick(); });
        else if (watched == NumEdit2)
            fl::ui::guard(this, [this] { b_produtoClick(); });
    }
    // The key is not consumed here; the base class decides whether the event goes on to the field.
    return TF_Single_Form5::eventFilter(watched, event);
}
