/*
 * Fills a grouped grid with pallets on showing and hands the caller the one chosen. The
 * constructor builds the grid and sets the query text, but nothing is read until showEvent, which
 * clears the results, reruns the query and places the selection. The button and a double click
 * both go through B_ConfirmaClick, which marks the choice as confirmed and accepts. Closing then
 * passes through done, which turns the current row into id_pallet.
 */
#include "pallet/U_PalletPesquisa.h"

#include "pallet/ApoioTelas.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace fl::pallet;

TF_PalletPesquisa::TF_PalletPesquisa(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PalletPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa de Pallets"));
    resize(1180, 620);
    B_Confirma = addToolButton(QStringLiteral("B_Confirma"), QStringLiteral("&Confirmar"), QStringLiteral("Confirmar o pallet escolhido"));

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(4, 4, 4, 4);
    // Shared display format of the three count columns: whole numbers, where the weight shows
    // three decimals.
    const QString zero = QStringLiteral("0");
    m_grade = new GradeColunas({{QStringLiteral("ID_PALLET"), QStringLiteral("Pallet"), {}, {}},
                                {QStringLiteral("DESCRICAO_TIPO_PALLET"), QStringLiteral("Tipo"), {}, {}},
                                {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Cód. Produto"), {}, {}},
                                {QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição Produto"), {}, {}},
                                {QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Cód. Cliente"), {}, {}},
                                {QStringLiteral("RAZAO_SOCIAL_CLIENTE"), QStringLiteral("Razão Social Cliente"), {}, {}},
                                {QStringLiteral("PESO"), QStringLiteral("Peso"), QStringLiteral(",0.000"), {}},
                                {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), {}, {}},
                                {QStringLiteral("QUANTIDADE_MINIMA"), QStringLiteral("Qtd. Mínima"), zero, {}},
                                {QStringLiteral("QUANTIDADE_CAIXAS"), QStringLiteral("Qtd. Etiquetas"), zero, {}},
                                {QStringLiteral("RESTANTE"), QStringLiteral("Qtd. Restante"), zero, {}},
                                {QStringLiteral("CONTRATOOV"), QStringLiteral("Contrato"), {}, {}},
                                {QStringLiteral("CAMARA"), QStringLiteral("Câmara"), {}, {}},
                                {QStringLiteral("USUARIO_ABERTURA"), QStringLiteral("Usuário Abertura"), {}, {}},
                                {QStringLiteral("DATA_ABERTURA_HORA"), QStringLiteral("Data/Hora Abertura"),
                                 QStringLiteral("dd/MM/yyyy hh:mm:ss"), {}},
                                {QStringLiteral("DATA_ABERTURA"), QStringLiteral("Data Abertura"), QStringLiteral("dd/MM/yyyy"), {}}},
                               this);
    m_grade->setCamposData({QStringLiteral("DATA_ABERTURA")});
    DTVpallet = new fl::ui::GridView(ClientArea);
    DTVpallet->setObjectName(QStringLiteral("DTVpallet"));
    DTVpallet->setSourceModel(m_grade);
    // Groups on the date without the time; DATA_ABERTURA_HORA would split one day into a group per
    // opening time.
    DTVpallet->setGroupField(QStringLiteral("DATA_ABERTURA"), Qt::DescendingOrder);
    DTVpallet->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DTVpallet->view()->header()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(DTVpallet, 1);

    Q_Pallet.setSql(QString::fromUtf8(telas_pallet_sql::PesquisaPallets));
    connect(B_Confirma, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_ConfirmaClick(); }));
    // A group row is not a pallet, so a double click confirms only while a source row is current.
    connect(DTVpallet->view(), &QAbstractItemView::doubleClicked, this, fl::ui::guarded(this, [this](const QModelIndex &i) {
                if (DTVpallet->currentSourceRow() >= 0 && i.isValid())
                    B_ConfirmaClick();
            }));
}

void TF_PalletPesquisa::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Reloading then would lose the operator's selection.
    if (event->spontaneous())
        return;
    fl::ui::guard(this, [this] {
        // The same object can be shown again, so the results of an earlier choice are cleared
        // before the list is reloaded.
        Pesquisou = false;
        id_pallet = 0;
        Q_Pallet.close();
        Q_Pallet.open();
        m_grade->reload(Q_Pallet);
        // Group rows ("Data Abertura: dd/mm/yyyy") across the row.
        for (int g = 0; g < DTVpallet->groupCount(); ++g)
            DTVpallet->view()->setFirstColumnSpanned(g, QModelIndex(), true);
        if (m_grade->rowCount() > 0) {
            // Group 0 is the newest day because the grouping is descending. The row to select is
            // taken from the displayed rows, since source row 0 need not be the first one on
            // screen.
            DTVpallet->expandGroup(0);
            const QList<int> linhas = DTVpallet->displayedSourceRows();
            if (!linhas.isEmpty())
                DTVpallet->setCurrentSourceRow(linhas.first());
        }
        DTVpallet->view()->setFocus(Qt::OtherFocusReason);
    });
}

void TF_PalletPesquisa::B_ConfirmaClick()
{
    // Set before accept() so that it is already true when the caller gets control back. Other ways
    // of closing leave the false set by showEvent.
    Pesquisou = true;
    accept();
}

// However the screen closes, id_pallet is the pallet of the current row.
void TF_PalletPesquisa::done(int result)
{
    // With no source row current, as on a group row, the first displayed row is used, or source
    // row 0 if none is displayed. A cancelled screen can therefore still leave a non-zero
    // id_pallet, and only Pesquisou tells whether it was confirmed.
    int linha = DTVpallet->currentSourceRow();
    if (linha < 0 && m_grade->rowCount() > 0) {
        const QList<int> linhas = DTVpallet->displayedSourceRows();
        linha = linhas.isEmpty() ? 0 : linhas.first();
    }
    const QVariant id = m_grade->value(linha, QStringLiteral("ID_PALLET"));
    id_pallet = id.isNull() ? 0 : id.toDouble();
    // Goes last, because the base call ends the dialog and id_pallet must be stored by then.
    TF_Single_Form5::done(result);
}
