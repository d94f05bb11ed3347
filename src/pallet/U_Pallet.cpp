// TF_Pallet: controls, showing, the grid and its totals, the function keys and the messages.
// Reading, modes and mounting are in U_PalletLeitura.cpp; labels and sub-screens in
// U_PalletTelas.cpp.
#include "pallet/U_Pallet.h"

#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "pallet/GradePallet.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Sound.h"
#include "platform/ui/report/NumberFormat.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The latest pallet screen constructed, or null. The destructor clears it only when it still
// points to the instance being destroyed, so a newer screen is not lost.
TF_Pallet *F_Pallet = nullptr;

namespace {

// These buttons refuse the focus, so clicking one leaves the cursor in the barcode field and does
// not count as leaving it, which would run EdtCodBarExit.
QPushButton *botaoGrande(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(96, 44);
    QFont f = b->font();
    f.setBold(true);
    f.setPixelSize(14);
    b->setFont(f);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *rotulo(QWidget *parent, const QString &name, const QString &text, int pixels, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

// The controls are built before anything that uses them. m_leitura receives m_dados, m_estado and
// this screen itself, so it works on the same state as the screen and must not outlive it.
TF_Pallet::TF_Pallet(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Pallet"));
    setWindowTitle(QStringLiteral("Manutenção Pallet"));
    resize(1180, 720);
    criaControles();
    ligaTeclas();

    // The message window is shared through a global. The screen creates one only when none exists
    // and remembers that in m_criouMensagem, because the destructor must leave a window made by
    // someone else alone.
    if (!F_ImpressaoEtiquetasMensagem) {
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(this);
        m_criouMensagem = true;
    }
    TF_ImpressaoEtiquetasMensagem::registraLeitorPallet(this);
    m_leitura = std::make_unique<LeituraPallet>(m_dados, m_estado, *this);
    F_Pallet = this;
}

// The reader is closed and the screen removes its registration while its members still exist, so
// that nothing calls back into a half-destroyed object.
TF_Pallet::~TF_Pallet()
{
    fechaLeitor();
    TF_ImpressaoEtiquetasMensagem::removeLeitorPallet(this);
    // Both conditions are needed: the flag says that this screen created a window, the parent
    // check that the global still points to a window belonging to it.
    if (m_criouMensagem && F_ImpressaoEtiquetasMensagem && F_ImpressaoEtiquetasMensagem->parent() == this)
        delete F_ImpressaoEtiquetasMensagem;
    if (F_Pallet == this)
        F_Pallet = nullptr;
}

void TF_Pallet::criaControles()
{
    B_Detalhes = addToolButton(QStringLiteral("B_Detalhes"), QStringLiteral("<&F11> Detalhes"), QStringLiteral("Detalhes do Pallet"));
    B_Caixas = addToolButton(QStringLiteral("B_Caixas"), QStringLiteral("Etiq&uetas"), QStringLiteral("Etiquetas alocadas no pallet"));
    B_PesquisaPallet = addToolButton(QStringLiteral("B_PesquisaPallet"), QStringLiteral("&Pesquisar Pallet"), QStringLiteral("Pesquisa de Pallets"));
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("C&onfigurar"), QStringLiteral("Configurar a porta do leitor"));
    B_CarregarGRF = addToolButton(QStringLiteral("B_CarregarGRF"), QStringLiteral("Carregar GRF"), QStringLiteral("Enviar gráficos à impressora"));
    B_Transferir = addToolButton(QStringLiteral("B_Transferir"), QStringLiteral("<F12> Transfer&ir Câmara"), QStringLiteral("Transferir de Câmara"));
    // A widget in a QToolBar is shown and hidden through its action, so the action is searched for
    // and hidden; hiding the button itself would not last.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Transferir)
            a->setVisible(false);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);

    auto *botoes = new QWidget(ClientArea);
    botoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto *grid = new QGridLayout(botoes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    B_Ler = botaoGrande(botoes, QStringLiteral("B_Ler"), QStringLiteral("&Ler"));
    B_Montar = botaoGrande(botoes, QStringLiteral("B_Montar"), QStringLiteral("&Montar"));
    B_Encerrar = botaoGrande(botoes, QStringLiteral("B_Encerrar"), QStringLiteral("En&cerrar"));
    B_Desmontar = botaoGrande(botoes, QStringLiteral("B_Desmontar"), QStringLiteral("&Desmontar"));
    B_Etiqueta = botaoGrande(botoes, QStringLiteral("B_Etiqueta"), QStringLiteral("E&tiqueta"));
    B_Enderecar = botaoGrande(botoes, QStringLiteral("B_Enderecar"), QStringLiteral("&Endereçar"));
    B_Consultar = botaoGrande(botoes, QStringLiteral("B_Consultar"), QStringLiteral("Cons&ultar"));
    B_SegundaVia = botaoGrande(botoes, QStringLiteral("B_SegundaVia"), QStringLiteral("2ª &Via"));
    B_Alocar = botaoGrande(botoes, QStringLiteral("B_Alocar"), QStringLiteral("&Alocar"));
    B_Retirar = botaoGrande(botoes, QStringLiteral("B_Retirar"), QStringLiteral("&Retirar"));
    const QList<QPushButton *> ordem = {B_Ler, B_Montar, B_Encerrar, B_Desmontar, B_Etiqueta,
                                        B_Enderecar, B_Consultar, B_SegundaVia, B_Alocar, B_Retirar};
    // The position in ordem decides the key shown above a button: i = 3 puts "F4" over
    // B_Desmontar. The captions are only labels, so this order must agree with the bindings in
    // ligaTeclas.
    for (int i = 0; i < ordem.size(); ++i) {
        QLabel *tecla = rotulo(botoes, QStringLiteral("pnlF%1").arg(i + 1), QStringLiteral("F%1").arg(i + 1), 11, true);
        tecla->setAlignment(Qt::AlignCenter);
        tecla->setFrameShape(QFrame::Panel);
        tecla->setFrameShadow(QFrame::Raised);
        grid->addWidget(tecla, 0, i);
        grid->addWidget(ordem[i], 1, i);
    }
    B_CodBarManual = new QToolButton(botoes);
    B_CodBarManual->setObjectName(QStringLiteral("B_CodBarManual"));
    B_CodBarManual->setText(QStringLiteral("CodBar Ma&nual"));
    B_CodBarManual->setToolTip(QStringLiteral("Digitar o código de barras"));
    B_CodBarManual->setMinimumSize(96, 44);
    B_CodBarManual->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(B_CodBarManual, 1, ordem.size());
    mudaCaptionModo(B_Ler, false, QStringLiteral("&Ler"));
    mudaCaptionModo(B_Montar, false, QStringLiteral("&Montar"));
    layout->addWidget(botoes);

    criaPainelCodBar(ClientArea);
    layout->addWidget(pnlCodBar);
    criaGrade(ClientArea);
    layout->addWidget(cxGrid1, 1);

    pnlRodape = new QWidget(ClientArea);
    pnlRodape->setObjectName(QStringLiteral("pnlRodape"));
    auto *rodape = new QHBoxLayout(pnlRodape);
    rodape->setContentsMargins(0, 0, 0, 0);
    rodape->addWidget(rotulo(pnlRodape, QStringLiteral("lblPortaImpressora"), QStringLiteral("Porta Impressora"), 13, true));
    ComboBox1 = new QComboBox(pnlRodape);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a port that is not in the list can be typed, and one saved earlier can be shown
    // again by setCurrentText.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                         QStringLiteral("LPT3"), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
    rodape->addWidget(ComboBox1);
    rodape->addStretch();
    // The footer stays hidden until FormShow, which shows it once the company's data has been
    // opened.
    pnlRodape->hide();
    layout->addWidget(pnlRodape);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Three seconds before a message is closed automatically. The timer repeats by nature;
    // Timer2Timer stops it on the first tick.
    Timer2->setInterval(3000);
    connect(Timer2, &QTimer::timeout, this, fl::ui::guarded(this, [this] { Timer2Timer(); }));

    ComPortLeitor = new fl::devices::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComPortLeitor->setPortName(QStringLiteral("COM1"));
    ComDataPacketLeitor = new fl::devices::PacketSplitter(this);
    ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
    // Characters from the port are gathered by the splitter, with CR LF as the end mark of a
    // reading. ComDataPacketLeitorPacket therefore works on packets and not on single characters.
    ComDataPacketLeitor->setPort(ComPortLeitor);
    ComDataPacketLeitor->setStopString(QStringLiteral("\r\n"));
    connect(ComDataPacketLeitor, &fl::devices::PacketSplitter::packet, this,
            fl::ui::guarded(this, [this](const QString &texto) { ComDataPacketLeitorPacket(texto); }));

    connect(B_Ler, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { B_LerClick(); }));
    connect(B_Montar, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { B_MontarClick(); }));
    connect(B_Encerrar, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { B_EncerrarClick(); }));
    connect(B_Etiqueta, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { B_EtiquetaClick(); }));
    connect(B_CarregarGRF, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_CarregarGRFClick(); }));
    connect(B_CodBarManual, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_CodBarManualClick(); }));
    connect(B_PesquisaPallet, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_PesquisaPalletClick(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton2Click(); }));
    using fl::pallet::SubScreen;
    // The buttons that do nothing but open a sub-screen share one handler; those with logic of
    // their own were connected above. A new sub-screen button needs an entry here and, if it has a
    // key, one in ligaTeclas.
    const QList<std::pair<QAbstractButton *, SubScreen>> telas = {
        {B_Detalhes, SubScreen::Detalhes}, {B_Caixas, SubScreen::Caixas},      {B_Desmontar, SubScreen::Desmontar},
        {B_Retirar, SubScreen::Retirar},   {B_Alocar, SubScreen::Alocar},      {B_Enderecar, SubScreen::Enderecar},
        {B_Consultar, SubScreen::Consultar}, {B_Transferir, SubScreen::Transferir}, {B_SegundaVia, SubScreen::SegundaVia}};
    for (const auto &[botao, tela] : telas) {
        // A plain copy, because a structured binding cannot be captured portably by a lambda.
        // Captured by value, it outlives the loop.
        const SubScreen t = tela;
        connect(botao, &QAbstractButton::clicked, this, fl::ui::guarded(this, [this, t] { abreSubTela(t); }));
    }
    // Comes last, when the buttons exist.
    atualizaDisponibilidade();
}

// Builds the barcode field and the four totals beside it. The panel is hidden at the end, so
// entering the barcode depends on code that shows it again.
void TF_Pallet::criaPainelCodBar(QWidget *area)
{
    pnlCodBar = new QWidget(area);
    pnlCodBar->setObjectName(QStringLiteral("pnlCodBar"));
    auto *l = new QGridLayout(pnlCodBar);
    l->setContentsMargins(0, 4, 0, 4);
    l->addWidget(rotulo(pnlCodBar, QStringLiteral("lblCodBar"), QStringLiteral("Código de Barras"), 14, true), 0, 0);
    EdtCodBar = new QLineEdit(pnlCodBar);
    EdtCodBar->setObjectName(QStringLiteral("EdtCodBar"));
    QFont f = EdtCodBar->font();
    f.setPixelSize(22);
    f.setBold(true);
    EdtCodBar->setFont(f);
    fl::ui::setCharCase(EdtCodBar, fl::ui::CharCase::Upper);
    l->addWidget(EdtCodBar, 1, 0);
    l->setColumnStretch(0, 3);
    // Each title is paired with the address of the member that will hold its value label, so one
    // loop can create the labels and fill in the members. The names in nomes must stay in the same
    // order.
    const QList<std::pair<QString, QLabel **>> totais = {{QStringLiteral("Qtde Mínima"), &lblQtdeMinima},
                                                        {QStringLiteral("Qtde Caixa"), &lblQtdeCaixa},
                                                        {QStringLiteral("Peso Total"), &lblPesoTotal},
                                                        {QStringLiteral("Restante"), &lblRestante}};
    const QStringList nomes = {QStringLiteral("lblQtdeMinima"), QStringLiteral("lblQtdeCaixa"), QStringLiteral("lblPesoTotal"),
                               QStringLiteral("lblRestante")};
    // Column 0 belongs to the barcode, so total i goes to column i + 1. For i = 1 the title "Qtde
    // Caixa" is at row 0, column 2, its value below it, and lblQtdeCaixa receives the value label.
    for (int i = 0; i < totais.size(); ++i) {
        QLabel *titulo = rotulo(pnlCodBar, nomes[i] + QStringLiteral("Titulo"), totais[i].first, 13, true);
        titulo->setAlignment(Qt::AlignCenter);
        l->addWidget(titulo, 0, i + 1);
        QLabel *valor = rotulo(pnlCodBar, nomes[i], QString(), 22, true);
        valor->setAlignment(Qt::AlignCenter);
        valor->setMinimumWidth(120);
        valor->setFrameShape(QFrame::Panel);
        valor->setFrameShadow(QFrame::Sunken);
        l->addWidget(valor, 1, i + 1);
        *totais[i].second = valor;
    }
    pnlCodBar->hide();
    fl::ui::onExit(EdtCodBar, [this] { EdtCodBarExit(); });
}

void TF_Pallet::criaGrade(QWidget *area)
{
    m_grade = new fl::pallet::PalletGridModel(this);
    cxGrid1 = new fl::ui::DataGrid(area);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(26);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    QPalette p = cxGrid1->palette();
    // The text of the selected row uses this palette colour, while the other rows take theirs from
    // the model's foreground role.
    p.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(p);
    ajustaColunas();
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would listen to the old one. The order inside matters as well: valorGrade reads the query's
    // current row, so Q_Pallet is moved first, then the totals of that pallet are opened, then
    // they are shown.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, fl::ui::guarded(this, [this] {
                posicionaQ_Pallet();
                m_dados.abreTotais(valorGrade(QStringLiteral("ID_PALLET")));
                mostraTotais();
            }));
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            fl::ui::guarded(this, [this] { abreSubTela(fl::pallet::SubScreen::Detalhes); }));
}

// The widths follow the column order of the model, and the limit of 8 keeps the index inside the
// array if the model gains columns. AtualizaGradePallets calls this after each reload, so a width
// dragged by the operator returns to the value given here.
void TF_Pallet::ajustaColunas()
{
    const int larguras[] = {70, 270, 180, 120, 120, 110, 90, 200};
    for (int i = 0; i < m_grade->columnCount() && i < 8; ++i)
        cxGrid1->setColumnWidth(i, larguras[i]);
}

void TF_Pallet::ligaTeclas()
{
    using fl::pallet::SubScreen;
    keys().bind(QKeyCombination(Qt::Key_F1), [this] { B_LerClick(); });
    keys().bind(QKeyCombination(Qt::Key_F2), [this] { B_MontarClick(); });
    keys().bind(QKeyCombination(Qt::Key_F3), [this] { B_EncerrarClick(); });
    // A key does not pass through its button, so a disabled button would not stop it. The test
    // here gives the key the same limits as the click.
    keys().bind(QKeyCombination(Qt::Key_F4), [this] { if (B_Desmontar->isEnabled()) abreSubTela(SubScreen::Desmontar); });
    keys().bind(QKeyCombination(Qt::Key_F5), [this] { B_EtiquetaClick(); });
    keys().bind(QKeyCombination(Qt::Key_F6), [this] { if (B_Enderecar->isEnabled()) abreSubTela(SubScreen::Enderecar); });
    keys().bind(QKeyCombination(Qt::Key_F7), [this] { if (B_Consultar->isEnabled()) abreSubTela(SubScreen::Consultar); });
    keys().bind(QKeyCombination(Qt::Key_F8), [this] { if (B_SegundaVia->isEnabled()) abreSubTela(SubScreen::SegundaVia); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { if (B_Alocar->isEnabled()) abreSubTela(SubScreen::Alocar); });
    keys().bind(QKeyCombination(Qt::Key_F10), [this] { if (B_Retirar->isEnabled()) abreSubTela(SubScreen::Retirar); });
    // F11 and F12 do not look at their buttons: F12 opens the transfer screen although its
    // button is hidden.
    keys().bind(QKeyCombination(Qt::Key_F11), [this] { abreSubTela(SubScreen::Detalhes); });
    keys().bind(QKeyCombination(Qt::Key_F12), [this] { abreSubTela(SubScreen::Transferir); });
}

void TF_Pallet::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the operator's work from being reset; FormShow runs when the
    // program itself shows the screen.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

// Puts the screen in its starting state at each showing: IN clause cleared, pallets loaded,
// operation "L", company parameters and layout opened. The controls that depend on those data are
// set afterwards.
void TF_Pallet::FormShow()
{
    const int empresa = static_cast<int>(EmpresaAtual().toLongLong());
    parametroPeriferico = CarregaParametroBalanca(empresa, NomeTerminal());
    LimpaClausulaIn(0);
    AtualizaGradePallets();
    m_estado.operacao = QStringLiteral("L");
    m_dados.abreParametros(empresa);
    m_dados.abreLayout(empresa);
    pnlRodape->show();
    // Reads a company setting, so it has to come after the company's data has been opened; a value
    // other than 1 leaves label printing disabled.
    habilita(B_Etiqueta, m_dados.impEtiquetaMontagemPallet() == 1);
    // The first entry is selected before the file is read, because it serves as the default: with
    // no F_Pallet/Port in PORT.INI the box shows "PRN", whatever an earlier showing left there.
    ComboBox1->setCurrentIndex(0);
    QSettings ini(PastaTemporaria() + QStringLiteral("PORT.INI"), QSettings::IniFormat);
    ComboBox1->setCurrentText(ini.value(QStringLiteral("F_Pallet/Port"), ComboBox1->currentText()).toString());
    m_dados.abreParametroLeitor(NomeTerminal().toUpper(), empresa);
    // Withdrawal starts out disabled at each showing, and F10 respects this because its binding
    // tests the button.
    B_Retirar->setEnabled(false);
    m_dados.abreLayout(empresa);
}

// The reader is released here, in done and in the destructor, so that each way out frees the port.
// fechaLeitor must therefore accept being called when the reader is already closed.
void TF_Pallet::closeEvent(QCloseEvent *event)
{
    fechaLeitor();
    TF_Single_Form5::closeEvent(event);
}

void TF_Pallet::done(int result)
{
    fechaLeitor();
    // An automatic OK still pending must not fire after the screen has ended.
    Timer2->stop();
    TF_Single_Form5::done(result);
}

void TF_Pallet::LocalizaParametros(int campo_chave, const QString &coluna_relacionada)
{
    m_dados.LocalizaParametros(campo_chave, coluna_relacionada);
}

void TF_Pallet::AtualizaGradePallets()
{
    // Without a current pallet the row the operator selected stays selected (when still listed).
    const QVariant selecionado = valorGrade(QStringLiteral("ID_PALLET"));
    // The selected ID was saved above because this call replaces the rows it was read from.
    m_dados.abrePallets(m_estado.numero_pallet);
    m_grade->reload(m_dados.Q_Pallet);
    m_grade->setCurrentPallet(m_estado.numero_pallet);
    ajustaColunas();
    // The row is chosen in steps: the current pallet, then the earlier selection, then the first
    // row, then none. With no current pallet and pallet 120 selected before, 120 is found again
    // wherever it now stands; if it has gone, row 0 is taken. A current pallet that is not listed
    // goes straight to row 0 and ignores the earlier selection.
    int linha = m_estado.numero_pallet.isEmpty() ? -1 : m_grade->rowOfPallet(m_estado.numero_pallet);
    if (linha < 0 && m_estado.numero_pallet.isEmpty() && !selecionado.isNull())
        linha = m_grade->rowOfPallet(QString::number(selecionado.toLongLong()));
    if (linha < 0 && m_grade->rowCount() > 0)
        linha = 0;
    if (linha >= 0)
        cxGrid1->setCurrentIndex(m_grade->index(linha, 0));
    else
        cxGrid1->setCurrentIndex(QModelIndex());
    // Repeated explicitly, because currentRowChanged is not sent when the current row does not
    // change, for instance when an empty grid stays empty. encerrarSegueLinha then reads SITUACAO
    // from the row set here.
    posicionaQ_Pallet();
    encerrarSegueLinha();
}

// The grid's selected row and Q_Pallet's current row are one: sub-screens read the pallet the
// operator selected from Q_Pallet.
void TF_Pallet::posicionaQ_Pallet()
{
    fl::db::Query &q = m_dados.Q_Pallet;
    if (!q.active())
        return;
    const QModelIndex atual = cxGrid1->currentIndex();
    // Without a selected row the query goes to its first record.
    const int linha = atual.isValid() ? atual.row() : 0;
    q.first();
    // The walk relies on recNo counting from 0 like the grid rows: for row 2 it steps past records
    // 0 and 1 and stops at 2. It also relies on the grid holding the query's rows in their
    // original order, so sorting only the view would make the two disagree.
    while (!q.eof() && q.recNo() < linha)
        q.next();
}

// Despite the grid in its name, the value comes from the current record of Q_Pallet; the grid only
// tells whether a row is selected. After a change of row it is right only once posicionaQ_Pallet
// has run. No selection or an unknown field gives a null value.
QVariant TF_Pallet::valorGrade(const QString &campo) const
{
    if (!cxGrid1->currentIndex().isValid() || m_dados.Q_Pallet.fieldIndex(campo) < 0)
        return {};
    return DadosPallet::valor(m_dados.Q_Pallet, campo);
}

void TF_Pallet::encerrarSegueLinha()
{
    const bool linha = cxGrid1->currentIndex().isValid();
    // Closing needs a selected pallet that is not yet COMPLETO. A null SITUACAO reads as empty
    // text and so leaves the button enabled.
    B_Encerrar->setEnabled(linha && valorGrade(QStringLiteral("SITUACAO")).toString() != QLatin1String("COMPLETO"));
}

void TF_Pallet::mostraTotais()
{
    const fl::db::Query &t = m_dados.Q_Totais;
    // With no totals the labels are cleared, so the figures of the previous pallet do not stay
    // beside another one.
    if (!t.active() || t.isEmpty()) {
        for (QLabel *l : {lblQtdeMinima, lblQtdeCaixa, lblPesoTotal, lblRestante})
            l->clear();
        return;
    }
    // Mask without decimals for the minimum and the remainder; the weight has its own with three
    // decimals, and the box count is shown as the query gives it.
    const QString inteiro = QStringLiteral("##,###,##0");
    lblQtdeMinima->setText(fl::report::formatNumber(t.field(QStringLiteral("QUANTIDADE_MINIMA")).asFloat(), inteiro));
    lblQtdeCaixa->setText(t.field(QStringLiteral("QTDE_CAIXAS")).asString());
    lblPesoTotal->setText(fl::report::formatNumber(t.field(QStringLiteral("PESO")).asFloat(), QStringLiteral("##,###,##0.000")));
    lblRestante->setText(fl::report::formatNumber(t.field(QStringLiteral("RESTANTE")).asFloat(), inteiro));
}

void TF_Pallet::mensagem(const QString &texto)
{
    mostraMensagem(texto, false);
}

void TF_Pallet::mensagemNoRotulo(const QString &texto)
{
    mostraMensagem(texto, true);
}

// A plain message in the station message window: in its big panel or in its label, OK only,
// closed by Timer2 when the company's messages close themselves.
void TF_Pallet::mostraMensagem(const QString &texto, bool noRotulo)
{
    SuspendeLeituraPorta();
    TF_ImpressaoEtiquetasMensagem *w = F_ImpressaoEtiquetasMensagem;
    // The window is shared and keeps its state between showings, so both texts and all three
    // buttons are set each time. Otherwise a message could appear with the Yes and No buttons of
    // an earlier question.
    w->montagem_pallet = true;
    w->Panel1->setText(noRotulo ? QString() : texto);
    w->Label1->setText(noRotulo ? texto : QString());
    w->SpeedButton2->setVisible(false);
    w->SpeedButton3->setVisible(false);
    w->SpeedButton1->setVisible(true);
    // Started before exibe, which returns only when the window closes; the tick arrives while the
    // message is on screen.
    if (m_dados.mensagemAutomatica() == 1)
        iniciaTimer2();
    // The automatic OK belongs to this showing only: closed early by the operator, its timer
    // must not press OK on the next message, whoever shows it.
    struct ParaTimer {
        QTimer *timer;
        // The destructor stops the timer on leaving the function, also when exibe ends with an
        // exception.
        ~ParaTimer() { timer->stop(); }
    } paraTimer{Timer2};
    w->exibe();
}

bool TF_Pallet::pergunta(const QString &texto)
{
    // The automatic OK never answers a question.
    Timer2->stop();
    SuspendeLeituraPorta();
    TF_ImpressaoEtiquetasMensagem *w = F_ImpressaoEtiquetasMensagem;
    // The window has an automatic OK of its own besides Timer2, and both must be off before a
    // question is shown.
    w->paraOkAutomatico();
    w->montagem_pallet = true;
    w->Panel1->clear();
    w->Label1->setText(texto);
    w->SpeedButton1->setVisible(false);
    w->SpeedButton2->setVisible(true);
    w->SpeedButton3->setVisible(true);
    // Only an explicit "Sim" is a yes: "Não", Esc and closing the window are a no.
    return w->exibe() == 6;
}

void TF_Pallet::iniciaTimer2()
{
    // Starting a timer that is already running begins its interval again, so a message gets the
    // full three seconds.
    Timer2->start();
}

void TF_Pallet::Timer2Timer()
{
    // Stopped before the OK is pressed, so one start gives at most one OK. The window is global
    // and may no longer exist at that moment, hence the test.
    Timer2->stop();
    if (F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem->pressionaOkAutomatico();
}

void TF_Pallet::TocaSomOk()
{
    fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
}
