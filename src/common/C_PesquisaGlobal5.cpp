/*
 * Runs a lookup as one modal round trip: Open wraps the caller's SELECT in marked lines, binds its
 * values, fills the grid, shows the dialog and reads the result from the chosen row. Searches and
 * title clicks rewrite the lines held in Query through the pesquisa functions and run them again
 * through reabre, so condition and order build on the same statement. The "tag" property carries
 * the style from Open to showEvent. Keys arrive at previewKey, which triggers the menu actions, so
 * keyboard, menu and buttons share the same handlers.
 */
#include "common/C_PesquisaGlobal5.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Null until it is assigned; the constructor does not register the dialog here.
TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace pesquisa = fl::common::pesquisa;

namespace {

// Override cursors form a stack, so each set needs one restore. The destructor gives it even when
// reabre throws.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QToolButton *botao(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setMinimumSize(70, 26);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), Query(std::make_unique<fl::db::Query>(QStringLiteral("Data_Base")))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolPanel = new QWidget(this);
    toolPanel->setObjectName(QStringLiteral("Panel_ToolBar"));
    toolPanel->setAutoFillBackground(true);
    QPalette white = toolPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolPanel->setPalette(white);
    auto *tools = new QHBoxLayout(toolPanel);
    tools->setContentsMargins(2, 2, 2, 2);
    B_OK = botao(toolPanel, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = botao(toolPanel, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    auto *divisor = new QFrame(toolPanel);
    divisor->setFrameShape(QFrame::VLine);
    divisor->setFrameShadow(QFrame::Sunken);
    B_Localiza = botao(toolPanel, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Matches the empty search text; the textChanged handler below enables the button once there
    // is something to look for.
    B_Localiza->setEnabled(false);
    B_Tabela = botao(toolPanel, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->hide();
    tools->addWidget(B_OK);
    tools->addWidget(B_Cancela);
    tools->addWidget(divisor);
    tools->addWidget(B_Localiza);
    tools->addWidget(B_Tabela);
    tools->addStretch();
    layout->addWidget(toolPanel);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *search = new QGridLayout(Panel1);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order of this list gives DefaultOperator its meaning: 3 selects "Contendo", 4 selects
    // "=".
    ComboBox2->addItems(pesquisa::operadores());
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    search->addWidget(Word_Search, 0, 0, 1, 3);
    search->addWidget(ComboBox1, 1, 0);
    search->addWidget(ComboBox2, 1, 1);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    search->addLayout(radios, 1, 2);
    layout->addWidget(Panel1);

    modelo = new fl::db::QueryModel(this);
    DBGrid1 = new fl::ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(modelo);
    // The column is hidden in the grid but stays in the model, so ResultField counts it and may
    // even return it.
    DBGrid1->hideColumnsNamed(QStringLiteral("ROWID"));
    layout->addWidget(DBGrid1, 1);
    setTabOrder(Word_Search, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, DBGrid1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // OK1 and Localizar1 both carry Return, which would be ambiguous as window shortcuts. Kept to
    // the menus, they are displayed there, and previewKey decides which one a key press means.
    for (QAction *a : {Pesquisar1, OK1, Cancela1, Localizar1})
        a->setShortcutContext(Qt::WidgetShortcut);
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });
    // A scroll area reports this position in viewport coordinates, so mapping from the grid itself
    // would misplace the menu by the header and frame.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

    auto aceita = fl::ui::guarded(this, [this] { accept(); });
    connect(B_OK, &QToolButton::clicked, this, aceita);
    connect(OK1, &QAction::triggered, this, aceita);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, aceita);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(Cancela1, &QAction::triggered, this, &QDialog::reject);
    connect(B_Localiza, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_LocalizaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, fl::ui::guarded(this, [this] { B_LocalizaClick(); }));
    connect(Localizar1, &QAction::triggered, this, fl::ui::guarded(this, [this] { Localizar1Click(); }));
    // Only the button follows the text. F3 and Enter can still search with an empty text, where
    // "Contendo" binds %% and so keeps the rows whose column is not null.
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connect(DBGrid1, &fl::ui::DataGrid::titleClicked, this,
            fl::ui::guarded(this, [this](int column) { DBGrid1TitleClick(column); }));
    fl::ui::installKeyPreview(this, this);
}

// Defined here because the header only forward-declares fl::db::Query, and the unique_ptr needs
// the complete type to delete it.
TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    return Open(SQL, QVariantMap(), ResultField_, DefaultField, DefaultOperator, Style, OrderField);
}

// An error while opening leaves through reabre before the dialog is shown. The returned QVariant
// is null on cancel and also when OK is given on an empty grid.
QVariant TF_PesquisaGlobal5::Open(const QString &SQL, const QVariantMap &Parametros, int ResultField_,
                                  int DefaultField, int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    m_resultado = ResultField_;
    Query->close();
    Query->clearSql();
    Query->setSqlLines(pesquisa::montaComando(SQL, OrderField));
    // The values must be bound after the text is set and before reabre runs the statement.
    for (auto it = Parametros.cbegin(); it != Parametros.cend(); ++it)
        Query->param(it.key()).setValue(it.value());
    modelo->clear();
    reabre();

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(modelo->fieldNames());
        // Turns the 1-based position into an index: 2 gives 1, while 0 or a number past the last
        // field gives -1, no selection.
        ComboBox1->setCurrentIndex(DefaultField - 1 >= 0 && DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        // Runs after the default was chosen, so DefaultField counts ROWID too. With ROWID, CODIGO,
        // NOME and DefaultField 2, CODIGO is selected at index 1 and stays selected at index 0
        // once ROWID goes. Walking backwards keeps the indexes still to be visited valid.
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (ComboBox1->itemText(i).compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) {
                const bool eraSelecionado = ComboBox1->currentIndex() == i;
                ComboBox1->removeItem(i);
                // Removing the current item makes the combo box pick a neighbour, which would be a
                // column nobody asked for.
                if (eraSelecionado)
                    ComboBox1->setCurrentIndex(-1);
            }
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1 >= 0 && DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        // showEvent reads this to place the focus, so it must be set before runModal.
        setProperty("tag", 1);
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        setProperty("tag", 0);
    }
    // Word_Search keeps its text from one Open to the next without a textChanged signal, so the
    // button is brought into line here.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());

    QVariant resultado;
    const int r = fl::ui::runModal(this);
    if (r == QDialog::Accepted) {
        // Without a current row the first one counts as chosen; -1 means that there are no rows
        // and leaves the result null.
        const int linha = DBGrid1->currentRow() >= 0 ? DBGrid1->currentRow() : (modelo->rowCount() > 0 ? 0 : -1);
        if (linha >= 0)
            resultado = modelo->value(linha, m_resultado - 1);
    }
    // The value has been copied out of the model by now; clearing earlier would lose it.
    Query->close();
    modelo->clear();
    return resultado;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With a word search the old text is selected, so typing replaces it; otherwise the grid takes
    // the keys at once.
    if (property("tag").toInt() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// Runs the statement now in Query and loads its rows. On failure the grid is emptied, so that rows
// of the previous statement are not taken for the new result, and the error goes on to the caller.
void TF_PesquisaGlobal5::reabre()
{
    try {
        Query->close();
        Query->open();
        modelo->reload(*Query);
    } catch (...) {
        modelo->clear();
        throw;
    }
    // The current cell goes to the column at the left edge of the header. With ROWID hidden as
    // column 0 that is column 1; logicalIndexAt gives -1 when there is no column there, and max
    // turns that into 0.
    if (modelo->rowCount() > 0)
        DBGrid1->setCurrentIndex(modelo->index(0, std::max(0, DBGrid1->horizontalHeader()->logicalIndexAt(0))));
}

pesquisa::Caixa TF_PesquisaGlobal5::caixa() const
{
    if (RadioMinuscula->isChecked())
        return pesquisa::Caixa::Minusculas;
    if (RadioIdentico->isChecked())
        return pesquisa::Caixa::Identico;
    return pesquisa::Caixa::Maiusculas;
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    // In the pgSingle style Open disables this action, and the combo boxes are not prepared for a
    // search.
    if (!Pesquisar1->isEnabled())
        return;
    {
        // The inner block ends the wait cursor before the dialog closes or SilentAbort is thrown.
        WaitCursor espera;
        QString valor;
        // Starts from the current lines, so an order chosen by a title click survives. With no
        // operator selected this throws before Query is touched, and the rows shown stay as they
        // were.
        const QStringList linhas = pesquisa::aplicaPesquisa(Query->sqlLines(), ComboBox1->currentText(),
                                                            ComboBox2->currentText(), caixa(), Word_Search->text(), &valor);
        Query->setSqlLines(linhas);
        Query->param(pesquisa::kParametroPesquisa).setText(valor);
        reabre();
    }
    // With no match the method simply returns and the empty grid stays open for another try.
    const int encontrados = modelo->rowCount();
    if (encontrados == 1) {
        accept();
        return;
    }
    if (encontrados > 1) {
        DBGrid1->setCurrentIndex(modelo->index(0, std::max(0, DBGrid1->horizontalHeader()->logicalIndexAt(0))));
        throw fl::ui::SilentAbort();
    }
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    // A single match has already accepted and hidden the dialog, so the focus moves only while it
    // is still visible.
    if (isVisible())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    const QString campo = fl::ui::columnFieldName(modelo, column);
    if (campo.isEmpty())
        return;
    WaitCursor espera;
    // Only the order part is replaced; the WHERE line and its parameter stay in the statement.
    Query->setSqlLines(pesquisa::aplicaOrdem(Query->sqlLines(), campo));
    reabre();
}

bool TF_PesquisaGlobal5::previewKey(QWidget *, QKeyEvent *event)
{
    // Keypad Enter sets KeypadModifier and must still count; combinations with Ctrl, Alt or Shift
    // are left to the controls.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        Cancela1->trigger();
        return true;
    case Qt::Key_F3:
        // F3 is swallowed even while the search is disabled, so it never reaches the grid.
        if (Pesquisar1->isEnabled())
            Pesquisar1->trigger();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter searches only from the search text; from the combo boxes or the grid it accepts
        // the current row. Returning true also keeps QDialog from handling the key itself.
        if (focusWidget() == Word_Search)
            Localizar1->trigger();
        else
            OK1->trigger();
        return true;
    default:
        return false;
    }
}
