/*
 * Lets the user pick a pallet by number and add or remove its boxes by hand, then print the
 * result. Entering a number runs NumEdit1Exit(), which loads the header into Q_Pallet and the
 * boxes into Q_LoteEntrada, and mostra() copies both to the screen. Adding and removing share one
 * dialog, told apart by tipoProcesso, and an accepted dialog reloads both queries through
 * AtualizaGrid(). The report is built from the same two queries, so it prints the pallet last
 * loaded.
 */
#include "pallet/U_PalletManual.h"

#include "common/U_Preview.h"
#include "common/routines/Rotinas.h"
#include "pallet/ApoioTelas.h"
#include "pallet/U_PalletManualDetalhe.h"
#include "pallet/rules/RelatoriosPallet.h"
#include "pallet/rules/RetiradaPallet.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/report/NumberFormat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::pallet;

TF_PalletManual::TF_PalletManual(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PalletManual"));
    setWindowTitle(QStringLiteral("Alocar Pallet Manualmente"));
    resize(980, 600);
    B_Sair->setText(QStringLiteral("<F10> &Sair"));
    SpeedButton10 = addToolButton(QStringLiteral("SpeedButton10"), QStringLiteral("<F1>"), QStringLiteral("Inclui Item"));
    SpeedButton12 = addToolButton(QStringLiteral("SpeedButton12"), QStringLiteral("<F2>"), QStringLiteral("Exclui Item"));
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("&Imprimir"), QStringLiteral("Imprimir o pallet"));
    // Nothing is loaded yet; mostra() enables the button once the pallet has boxes.
    SpeedButton12->setEnabled(false);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *cab = new QGroupBox(ClientArea);
    cab->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(cab);
    auto *rotulo = new QLabel(QStringLiteral("Pallet"), cab);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    g->addWidget(rotulo, 0, 0);
    auto *linha = new QHBoxLayout;
    NumEdit1 = campoNumero(cab, QStringLiteral("NumEdit1"));
    linha->addWidget(NumEdit1);
    SpeedButton1 = botaoPesquisa(cab, QStringLiteral("SpeedButton1"));
    linha->addWidget(SpeedButton1);
    linha->addStretch();
    g->addLayout(linha, 1, 0);
    // Caption, query field, row, column and column span on a grid of four columns. In row 1, for
    // example, the contract covers columns 0 and 1, the minimum quantity column 2 and the label
    // count column 3. The captions contain accents and are converted from UTF-8.
    const struct {
        const char *legenda;
        const char *campo;
        int linha, coluna, colunas;
    } campos[] = {
        {"Produto", "PRODUTO", 0, 1, 3},          {"Contrato", "CONTRATO", 1, 0, 2},
        {"Qtde Mínima", "QUANTIDADE_MINIMA", 1, 2, 1}, {"Qtde Etiquetas", "QUANTIDADE_CAIXAS", 1, 3, 1},
        {"Restante", "RESTANTE", 2, 3, 1},        {"Cliente", "CLIENTE", 2, 0, 3},
    };
    // The labels are kept in a list because mostra() fills them in a loop, using each one's object
    // name as the field to read from Q_Pallet. A new header field therefore needs an entry in the
    // table and a column in the query.
    for (const auto &c : campos)
        m_campos << campoDetalhe(g, c.linha, c.coluna, QString::fromUtf8(c.legenda), QString::fromLatin1(c.campo), c.colunas);
    g->setColumnStretch(1, 1);
    layout->addWidget(cab);

    m_grade = new GradeColunas({{QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), {}, {}},
                                {QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Produto"), {}, {}},
                                {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número de Série"), {}, {}},
                                {QStringLiteral("PESO"), QStringLiteral("Peso"), QStringLiteral("##,###,##0.000"), {}},
                                {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), {}, {}},
                                {QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), {}, {}},
                                {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"), {}, {}},
                                {QStringLiteral("DESCRICAO_CAMARA"), QStringLiteral("Câmara"), {}, {}}},
                               this);
    cxGrid1 = new fl::ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setColumnWidth(1, 240);
    // The view emits customContextMenuRequested only under this policy; without it PopupMenu2
    // would not open.
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(cxGrid1, 1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->addAction(QStringLiteral("&Adiciona"));
    Adiciona1->setObjectName(QStringLiteral("Adiciona1"));
    Adiciona1->setShortcut(QKeySequence(Qt::Key_Insert));
    Exclui1 = PopupMenu2->addAction(QStringLiteral("&Exclui"));
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    Exclui1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Modifica1 = PopupMenu2->addAction(QStringLiteral("&Modifica"));
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    Modifica1->setEnabled(false);
    // In a scroll area the requested position is relative to the viewport, so it is mapped from
    // there; mapping from the grid itself would shift the menu by the header height.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(cxGrid1->viewport()->mapToGlobal(p)); });
    connect(Adiciona1, &QAction::triggered, this, fl::ui::guarded(this, [this] { SpeedButton10Click(); }));
    connect(Exclui1, &QAction::triggered, this, fl::ui::guarded(this, [this] { SpeedButton12Click(); }));

    Q_Pallet.setSql(QString::fromUtf8(telas_pallet_sql::PalletManual));
    Q_LoteEntrada.setSql(QString::fromUtf8(telas_pallet_sql::CaixasPalletManual));

    // Leaving the number field loads the pallet, the same path that Enter and the search take.
    fl::ui::onExit(NumEdit1, [this] { NumEdit1Exit(); });
    connect(SpeedButton1, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton10, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton10Click(); }));
    connect(SpeedButton12, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton12Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton2Click(); }));
    // Keys press their buttons whatever their state (F2 opens the remove dialog for an empty pallet).
    keys().bind(QKeyCombination(Qt::Key_F1), [this] { SpeedButton10Click(); });
    keys().bind(QKeyCombination(Qt::Key_F2), [this] { SpeedButton12Click(); });
    keys().bind(QKeyCombination(Qt::Key_Insert), [this] { SpeedButton10Click(); });
    keys().bind(QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), [this] { SpeedButton12Click(); });
    keys().bind(QKeyCombination(Qt::Key_F10), [this] { B_SairClick(); });
    NumEdit1->setFocus();
}

// Enter does not move between fields here.
bool TF_PalletManual::FormKeyPress(QWidget *, QKeyEvent *)
{
    return false;
}

bool TF_PalletManual::previewKey(QWidget *target, QKeyEvent *event)
{
    // Handled here, before the base form sees the key: F3 searches and Enter loads the typed
    // pallet. Since FormKeyPress() leaves Enter alone, this is what makes Enter do something in
    // the field.
    if (target == NumEdit1 && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F3) {
            fl::ui::guard(this, [this] { SpeedButton1Click(); });
            return true;
        }
        if (fl::ui::isEnterKey(event)) {
            fl::ui::guard(this, [this] { NumEdit1Exit(); });
            return true;
        }
    }
    return TF_Single_Form5::previewKey(target, event);
}

void TF_PalletManual::mostra()
{
    // Each label's object name is the name of its query field.
    for (QLabel *l : m_campos)
        l->setText(textoCampo(Q_Pallet, l->objectName()));
    m_grade->reload(Q_LoteEntrada);
    // active() is tested first because NumEdit1Exit() calls this with the box query closed when
    // the pallet is not found.
    SpeedButton12->setEnabled(Q_LoteEntrada.active() && !Q_LoteEntrada.isEmpty());
}

void TF_PalletManual::AtualizaGrid()
{
    // Reads header and boxes again after a change, since the quantities in the header depend on
    // the boxes. Unlike NumEdit1Exit() it gives no warning if the pallet no longer comes back from
    // the query; the screen then shows what the queries return.
    Q_Pallet.close();
    Q_Pallet.param(QStringLiteral("id_pallet")).setInteger(valorCampo(NumEdit1));
    Q_Pallet.open();
    Q_LoteEntrada.close();
    Q_LoteEntrada.param(QStringLiteral("id_pallet")).setInteger(valorCampo(NumEdit1));
    Q_LoteEntrada.open();
    mostra();
}

void TF_PalletManual::NumEdit1Exit()
{
    const qint64 pallet = valorCampo(NumEdit1);
    // An empty or zero field is simply left, with the pallet loaded earlier still on screen. This
    // lets the user leave the field without being held by a warning.
    if (pallet == 0)
        return;
    Q_Pallet.close();
    Q_Pallet.param(QStringLiteral("id_pallet")).setInteger(pallet);
    Q_Pallet.open();
    // Closed before the result is checked, so that for an unknown number mostra() does not go on
    // showing the boxes of the earlier pallet.
    Q_LoteEntrada.close();
    if (Q_Pallet.isEmpty()) {
        mostra();
        fl::ui::warning(this, textos_retirada::palletNaoLocalizado);
        NumEdit1->setFocus(Qt::OtherFocusReason);
        // The exception also stops the caller, which is how SpeedButton10Click() is kept from
        // opening the dialog. The user has already seen the warning, so nothing more is to be
        // shown.
        throw fl::ui::SilentAbort();
    }
    Q_LoteEntrada.param(QStringLiteral("id_pallet")).setInteger(pallet);
    Q_LoteEntrada.open();
    mostra();
}

void TF_PalletManual::SpeedButton1Click()
{
    NumEdit1->setFocus(Qt::OtherFocusReason);
    const QString v = pesquisa(this, QString::fromUtf8(telas_pallet_sql::PesquisaPalletManual), 1, 2, 3, pgWordSearch);
    // Nothing chosen: the number and the loaded pallet stay.
    if (v.isEmpty())
        return;
    NumEdit1->setText(v);
    // Called by hand because setting the text does not leave the field. The chosen pallet goes
    // through the same check as a typed one.
    NumEdit1Exit();
}

void TF_PalletManual::SpeedButton10Click()
{
    // NumEdit1Exit() returns quietly for 0, so without this test the dialog would open with no
    // pallet chosen.
    if (valorCampo(NumEdit1) == 0) {
        fl::ui::errorBox(this, textos_retirada::informePallet);
        return;
    }
    NumEdit1Exit(); // a pallet that is not (or no longer) open stops here with its warning
    abreDetalhe(0);
}

void TF_PalletManual::SpeedButton12Click()
{
    // Opens the dialog without loading the pallet again, so it works on what is on screen.
    abreDetalhe(1);
}

void TF_PalletManual::abreDetalhe(int tipoProcesso)
{
    TF_PalletManualDetalhe dialogo(this, this);
    // 0 adds boxes and 1 removes them. It has to be set before the dialog runs, because both uses
    // share the same class.
    dialogo.tipoProcesso = tipoProcesso;
    // A dialog that is not accepted leaves the queries and the grid as they were.
    if (fl::ui::runModal(&dialogo) == QDialog::Accepted)
        AtualizaGrid();
}

fl::report::Report TF_PalletManual::relatorio()
{
    relatorios_pallet::CabecalhoPallet c;
    // Whole numbers with a thousands separator: 1250 keeps all its digits, gets a separator after
    // the 1 and shows no decimals.
    const QString inteiro = QStringLiteral("#,0");
    // The number comes from the query and not from the entry field, so one typed but not yet
    // loaded does not reach the header.
    c.pallet = textoCampo(Q_Pallet, QStringLiteral("ID_PALLET"));
    c.produto = textoCampo(Q_Pallet, QStringLiteral("PRODUTO"));
    c.contrato = textoCampo(Q_Pallet, QStringLiteral("CONTRATO"));
    c.quantidadeMinima = textoCampo(Q_Pallet, QStringLiteral("QUANTIDADE_MINIMA"), inteiro);
    c.quantidadeCaixas = textoCampo(Q_Pallet, QStringLiteral("QUANTIDADE_CAIXAS"), inteiro);
    c.restante = textoCampo(Q_Pallet, QStringLiteral("RESTANTE"), inteiro);
    c.cliente = textoCampo(Q_Pallet, QStringLiteral("CLIENTE"));
    QImage logo;
    try {
        // No logo and an unreadable logo end the same way, with an empty image. It is read at each
        // print, as this screen does not keep it.
        logo = LogotipoEmpresa().value_or(QImage());
    } catch (...) {
        // A logo that cannot be read leaves the header without it.
    }
    return relatorios_pallet::palletManual(c, relatorios_pallet::dadosDaConsulta(Q_LoteEntrada), logo);
}

void TF_PalletManual::SpeedButton2Click()
{
    // The preview lives on the stack and is gone when this method returns; the report is built
    // first and handed over in the same call.
    TF_Preview preview(this);
    preview.Execute(relatorio());
}
