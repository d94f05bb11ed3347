/*
 * Dismantles a whole pallet after showing its header and its boxes for confirmation. Labels come
 * from the serial reader, from the EdtCodBar field when it loses focus, or from the manual input
 * box, and all of them go to processaCodigo. That checks the prefix and hands over to
 * carregaPallet, which checks the pallet's state and fills Q_Pallet and Q_Pallet_Item. Confirming
 * is possible only after one successful load, and SpeedButton2Click then takes the id from
 * Q_Pallet. The serial port is opened when the window is shown and closed on cancel, in done and
 * in the destructor.
 */
#include "pallet/U_PalletDesmontar.h"

#include "pallet/ApoioTelas.h"
#include "pallet/rules/RetiradaPallet.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::pallet;

TF_PalletDesmontar::TF_PalletDesmontar(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_PalletDesmontar"));
    setWindowTitle(QStringLiteral("Desmontar Pallet"));
    resize(900, 560);
    SpeedButton2->setText(QStringLiteral("<F5> &Confirma"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancela"));
    SpeedButton2->setEnabled(false);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    B_CodBarManual = new QToolButton(ClientArea);
    B_CodBarManual->setObjectName(QStringLiteral("B_CodBarManual"));
    B_CodBarManual->setText(QStringLiteral("CodBar &Manual"));
    B_CodBarManual->setFocusPolicy(Qt::NoFocus);
    B_CodBarManual->setMinimumHeight(32);

    pnlCodBar = new QWidget(ClientArea);
    pnlCodBar->setObjectName(QStringLiteral("pnlCodBar"));
    auto *cb = new QVBoxLayout(pnlCodBar);
    cb->setContentsMargins(0, 0, 0, 0);
    auto *rotulo = new QLabel(QStringLiteral("Código de Barras"), pnlCodBar);
    QFont f = rotulo->font();
    f.setBold(true);
    f.setPixelSize(14);
    rotulo->setFont(f);
    cb->addWidget(rotulo);
    EdtCodBar = new QLineEdit(pnlCodBar);
    EdtCodBar->setObjectName(QStringLiteral("EdtCodBar"));
    QFont fe = EdtCodBar->font();
    fe.setPixelSize(20);
    fe.setBold(true);
    EdtCodBar->setFont(fe);
    // Matters for acceptance, not just looks: processaCodigo requires a capital P, so a label
    // typed here as "p123" still passes.
    fl::ui::setCharCase(EdtCodBar, fl::ui::CharCase::Upper);
    cb->addWidget(EdtCodBar);
    auto *topo = new QHBoxLayout;
    topo->addWidget(pnlCodBar, 1);
    topo->addWidget(B_CodBarManual);
    layout->addLayout(topo);

    auto *cabecalho = new QGroupBox(QStringLiteral("Pallet"), ClientArea);
    cabecalho->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(cabecalho);
    // Caption, dataset column, grid row, grid column and column span. Produto takes columns 0 to 2
    // of row 1, which leaves column 3 for Total Caixas.
    const struct {
        const char *legenda;
        const char *campo;
        int linha, coluna, colunas;
    } campos[] = {
        {"Pallet", "ID_PALLET", 0, 0, 1},       {"Data Abertura", "DATA_ABERTURA", 0, 1, 1},
        {"Usuário Abertura", "USUARIO_ABERTURA", 0, 2, 1}, {"Situação", "SITUACAO", 0, 3, 1},
        {"Produto", "PRODUTO", 1, 0, 3},        {"Total Caixas", "QUANTIDADE_CAIXAS", 1, 3, 1},
        {"Contrato", "CONTRATO", 2, 0, 2},      {"Cliente", "CLIENTE", 2, 2, 2},
    };
    // As the object name of each label is its dataset column, mostraPallet can fill them all in
    // one loop.
    for (const auto &c : campos)
        m_campos << campoDetalhe(g, c.linha, c.coluna, QString::fromUtf8(c.legenda), QString::fromLatin1(c.campo), c.colunas);
    layout->addWidget(cabecalho);

    auto *etiquetas = new QLabel(QStringLiteral("Etiquetas"), ClientArea);
    etiquetas->setFont(f);
    layout->addWidget(etiquetas);
    const QString peso = QStringLiteral("##,###,##0.000");
    // Each entry names a column of the Q_Pallet_Item result, its heading and an optional display
    // mask; a column renamed in the ItensPallet SQL must be renamed here too.
    m_grade = new GradeColunas({{QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), {}, {}},
                                {QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Produto"), {}, {}},
                                {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número de Série"), {}, {}},
                                {QStringLiteral("PESO"), QStringLiteral("Peso"), peso, {}},
                                {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), {}, {}},
                                {QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), {}, {}},
                                {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"), {}, {}}},
                               this);
    cxGrid1 = new fl::ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    // Column indexes start at zero, so this widens Produto, the second column.
    cxGrid1->setColumnWidth(1, 260);
    layout->addWidget(cxGrid1, 1);

    Q_Pallet.setSql(QString::fromUtf8(telas_pallet_sql::DesmontarPalletCabecalho));
    Q_Pallet_Item.setSql(QString::fromUtf8(telas_pallet_sql::ItensPallet));
    leitor = new LeitorTela(this, QStringLiteral("ComPort3"), [this](const QString &t) { processaCodigo(t); });

    connect(B_CodBarManual, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_CodBarManualClick(); }));
    fl::ui::onExit(EdtCodBar, [this] { EdtCodBarExit(); });
    // A key binding does not go through the button, so its enabled state has to be tested here;
    // otherwise F5 would confirm before a pallet is loaded.
    keys().bind(QKeyCombination(Qt::Key_F5), [this] { if (SpeedButton2->isEnabled()) SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_F4), [this] { SpeedButton1Click(); });
}

TF_PalletDesmontar::~TF_PalletDesmontar()
{
    leitor->fecha();
}

void TF_PalletDesmontar::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Skips shows triggered by the window system, such as a restore, so the reader is not set up a
    // second time.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_PalletDesmontar::FormShow()
{
    leitor->carregaParametro();
    // The two input styles exclude each other: without a serial reader the barcode field is shown
    // and focused, with one it is hidden and the manual button takes its place.
    if (!leitor->serial()) {
        B_CodBarManual->setVisible(false);
        pnlCodBar->setVisible(true);
        EdtCodBar->clear();
        EdtCodBar->setFocus(Qt::OtherFocusReason);
        return;
    }
    B_CodBarManual->setVisible(true);
    pnlCodBar->setVisible(false);
    if (!leitor->abre())
        mensagemTela(textos_retirada::leitorNaoIniciado + leitor->porta->portName(), leitor);
}

// Treats leaving the field as the end of a label. An empty or blank field returns at once, which
// lets the focus move on to other controls.
void TF_PalletDesmontar::EdtCodBarExit()
{
    const QString texto = EdtCodBar->text();
    if (texto.trimmed().isEmpty())
        return;
    // Clears the field and takes the focus back when the method ends, even by an exception,
    // leaving it ready for the next label. The text was copied beforehand, so clearing cannot
    // affect it.
    struct Limpa {
        QLineEdit *e;
        ~Limpa()
        {
            e->clear();
            e->setFocus(Qt::OtherFocusReason);
        }
    } limpa{EdtCodBar};
    processaCodigo(texto);
}

void TF_PalletDesmontar::B_CodBarManualClick()
{
    bool ok = false;
    const QString texto = fl::ui::inputBox(this, QStringLiteral("Código de Barras - Manual"), QStringLiteral("Código de Barras"),
                                           QString(), &ok);
    // Cancelling or entering only blanks is ignored, without the format message that
    // processaCodigo would give.
    if (ok && !texto.trimmed().isEmpty())
        processaCodigo(texto);
}

void TF_PalletDesmontar::processaCodigo(const QString &texto)
{
    DadosEntrada = texto.trimmed();
    // Only an upper-case "P": the keyboard edit converts to upper case, the serial reader does not.
    if (!DadosEntrada.startsWith(QLatin1Char('P'))) {
        DadosEntrada.clear();
        mensagemTela(textos_retirada::palletFormato, leitor);
        return;
    }
    leitor->reinicia();
    // Restarts the reader and empties DadosEntrada on leaving, also when a query in carregaPallet
    // throws. carregaPallet reads DadosEntrada, so it has to run while this guard is alive.
    struct Fim {
        TF_PalletDesmontar *t;
        ~Fim()
        {
            t->leitor->reinicia();
            t->DadosEntrada.clear();
        }
    } fim{this};
    carregaPallet();
}

void TF_PalletDesmontar::carregaPallet()
{
    // Skips the P and takes at most 14 characters, ignoring the rest: "P00000000012345" gives
    // "00000000012345", which converts to id 12345.
    numero_pallet = DadosEntrada.mid(1, 14).trimmed();
    bool numero = false;
    const double id = numero_pallet.toDouble(&numero);
    // Text that is not a number, such as "P12A" or a lone "P", counts as an unregistered pallet
    // and verificaPalletDesmontagem is not called.
    const PalletDesmontagem estado = numero ? verificaPalletDesmontagem(id) : PalletDesmontagem::NaoCadastrado;
    if (estado == PalletDesmontagem::NaoCadastrado) {
        mensagemTela(textos_retirada::palletNaoCadastrado, leitor);
        return;
    }
    // An addressed pallet is refused before the queries run, so it never replaces the one on
    // screen.
    if (estado == PalletDesmontagem::Enderecado) {
        mensagemTela(textos_retirada::palletEnderecado, leitor);
        return;
    }
    // Header and items are loaded with the same id, keeping the labels and the grid on one pallet.
    Q_Pallet.close();
    Q_Pallet.param(QStringLiteral("id_pallet")).setFloat(id);
    Q_Pallet.open();
    Q_Pallet_Item.close();
    Q_Pallet_Item.param(QStringLiteral("id_pallet")).setFloat(id);
    Q_Pallet_Item.open();
    mostraPallet();
    SpeedButton2->setEnabled(true);
}

void TF_PalletDesmontar::mostraPallet()
{
    // Only the opening date needs a mask; in it MM is the month and mm the minutes.
    for (QLabel *l : m_campos)
        l->setText(textoCampo(Q_Pallet, l->objectName(), l->objectName() == QLatin1String("DATA_ABERTURA") ? QStringLiteral("dd/MM/yyyy hh:mm") : QString()));
    m_grade->reload(Q_Pallet_Item);
}

void TF_PalletDesmontar::SpeedButton2Click()
{
    // Gives the barcode field's exit handler its turn before the pallet is read from Q_Pallet; if
    // the control refuses to be left, nothing is dismantled.
    if (!fl::ui::leaveFocusedControl(this))
        return;
    if (!Q_Pallet.active() || Q_Pallet.isEmpty()) {
        mensagemTela(textos_retirada::palletInvalido, leitor);
        return;
    }
    // Taken from the loaded header, not from numero_pallet, which a rejected label may already
    // have changed.
    const double id = Q_Pallet.field(QStringLiteral("ID_PALLET")).asFloat();
    // Loading refused addressed pallets, so this catches one that was given an address since then;
    // the operator must agree before it goes on.
    if (palletEnderecado(id) && !perguntaTela(textos_retirada::perguntaEnderecado, leitor))
        return;
    // Declared after the checks, so their early returns keep the window open. From here the dialog
    // ends with accept when the scope closes, by normal return or by exception.
    struct Fecha {
        TF_PalletDesmontar *t;
        ~Fecha() { t->accept(); }
    } fecha{this};
    desmontaPallet(id);
}

void TF_PalletDesmontar::SpeedButton1Click()
{
    leitor->fecha();
    TFilter5::SpeedButton1Click();
}

// Both accept and reject pass through here, so the port is also released after a confirmed
// dismantling, which does not close it itself.
void TF_PalletDesmontar::done(int result)
{
    leitor->fecha();
    TFilter5::done(result);
}
