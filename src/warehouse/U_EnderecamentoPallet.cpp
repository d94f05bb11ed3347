// TF_EnderecamentoPallet: the controls, the reader and the keys; the rules are
// EnderecamentoPallet's.
#include "warehouse/U_EnderecamentoPallet.h"

#include "common/C_PesquisaGlobal5.h"
#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "warehouse/MensagemWarehouse.h"
#include "warehouse/TelasWarehouse.h"
#include "warehouse/rules/EnderecamentoSql.h"

#include "platform/db/QueryModel.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/devices/ui/SerialSettingsDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Just a label that shows a key's name. The key itself is bound in criaControles, so the text and
// the binding have to be changed together.
QLabel *rotuloTecla(QWidget *parent, const QString &texto)
{
    auto *l = new QLabel(texto, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setMinimumWidth(34);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Starts at 0 and takes at most 12 digits. The empty text is accepted too, so the user can clear
// the field and leave it.
QLineEdit *campoNumero(QWidget *parent, const QString &nome)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(nome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}")), e));
    e->setMaximumWidth(120);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QToolButton *botaoPesquisa(QWidget *parent, const QString &nome)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("F4-Consulta"));
    // Clicking the button leaves the focus where it is, so it does not trigger the exit check of
    // the field being edited; the click handlers move the focus themselves.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Gives 0 for an empty field, so "nothing typed" and "0" are the same to the rules.
qint64 numeroDoCampo(const QLineEdit *e)
{
    return e->text().trimmed().toLongLong();
}

// Pairs of query column and grid title. The column names are plain ASCII, while the titles hold
// accents and are therefore read as UTF-8 where the model is set up.
const QList<std::pair<const char *, const char *>> kColunas = {
    {"ID_PALLET", "Pallet"},          {"TIPO_DESCRICAO", "Tipo"}, {"PRODUTO", "Produto"},
    {"CLIENTE", "Cliente"},           {"CONTRATO", "Contrato"},   {"ENDERECO", "Endereço Almoxarifado"},
    {"CAMARA", "Câmara"},             {"QUANTIDADE_CAIXA", "Qtde Etiquetas"},
    {"SITUACAO_DESCRICAO", "Situação"}, {"ORIGEM", "Origem"}};

} // namespace

// The rules get the shared m_estado and the form itself, through which they call back. For that
// reason LimpaListaPallets comes last: gradeAtualizada needs m_modelo and the message methods need
// mensagens, and neither exists before the steps above it.
TF_EnderecamentoPallet::TF_EnderecamentoPallet(QWidget *parent)
    : TF_Single_Form5(parent), m_regras(m_estado, *this)
{
    setObjectName(QStringLiteral("F_EnderecamentoPallet"));
    setWindowTitle(QStringLiteral("Endereçamento Pallets"));
    resize(1000, 620);
    mensagens = new MensagemWarehouse(this);
    // Hooks that let mensagens handle the reader port around its messages. caixaErro does not go
    // through mensagens and makes the same two calls itself.
    mensagens->antes = [this] { SuspendeLeituraPorta(); };
    mensagens->depois = [this] { ReiniciaLeituraPorta(); };
    criaControles();
    sqlEnderecamentoPallet = QString::fromUtf8(enderecamento_sql::Q_EnderecamentoPallet);
    montando_pallet = false;
    fl::ui::guard(this, [this] { m_regras.LimpaListaPallets(); });
}

// The port is a child object and is deleted later, by the base class destructor, so it can still
// be used here. If done has already closed it, fechaPorta does nothing.
TF_EnderecamentoPallet::~TF_EnderecamentoPallet()
{
    fechaPorta();
}

void TF_EnderecamentoPallet::criaControles()
{
    B_Sair->setText(QStringLiteral("<F1> &Sair"));
    B_CodBarManual = addToolButton(QStringLiteral("B_CodBarManual"), QStringLiteral("CodBar &Manual"),
                                   QStringLiteral("Informar o código de barras (Shift+Ctrl+E)"));
    SpeedButton3 = addToolButton(QStringLiteral("SpeedButton3"), QStringLiteral("<F8> Configurar"),
                                 QStringLiteral("Configurar a porta do leitor"));
    b_consulta = addToolButton(QStringLiteral("b_consulta"), QStringLiteral("<F2> &Consulta"), QStringLiteral("Consulta Pallet"));
    b_confirma = addToolButton(QStringLiteral("b_confirma"), QStringLiteral("Confirma"), QString());
    cxB_Confirma = addToolButton(QStringLiteral("cxB_Confirma"), QStringLiteral("Confirma"), QString());
    // A widget in a QToolBar is shown or hidden through its action; hiding the button itself would
    // not last. The three buttons stay out of sight, yet the query remains available through F2,
    // which calls b_consultaClick directly.
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        if (w == b_consulta || w == b_confirma || w == cxB_Confirma)
            a->setVisible(false);
    }

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);

    rgOperacao = new QGroupBox(QStringLiteral("Operação - F7"), ClientArea);
    rgOperacao->setObjectName(QStringLiteral("rgOperacao"));
    auto *op = new QHBoxLayout(rgOperacao);
    rbEntrada = new QRadioButton(QStringLiteral("Entrada"), rgOperacao);
    rbEntrada->setObjectName(QStringLiteral("rbEntrada"));
    rbSaida = new QRadioButton(QStringLiteral("Saída"), rgOperacao);
    rbSaida->setObjectName(QStringLiteral("rbSaida"));
    // Set before the toggled signals are connected further down. Otherwise rgOperacaoClick would
    // run now and touch panels that have not been created.
    rbEntrada->setChecked(true);
    op->addWidget(rbEntrada);
    op->addWidget(rbSaida);
    op->addStretch();
    layout->addWidget(rgOperacao);

    // Builds one row of key label, title, number field, search button and description. The last
    // three are returned through the pointer arguments into the form's members, so the chamber and
    // address rows stay alike.
    auto painel = [this](const QString &nome, const QString &tecla, const QString &titulo, QLineEdit **campo, const QString &nomeCampo,
                         QToolButton **botao, const QString &nomeBotao, QLabel **descricao, const QString &nomeDescricao) {
        auto *p = new QWidget(ClientArea);
        p->setObjectName(nome);
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(rotuloTecla(p, tecla));
        auto *t = new QLabel(titulo, p);
        t->setMinimumWidth(80);
        l->addWidget(t);
        *campo = campoNumero(p, nomeCampo);
        l->addWidget(*campo);
        *botao = botaoPesquisa(p, nomeBotao);
        l->addWidget(*botao);
        *descricao = new QLabel(p);
        (*descricao)->setObjectName(nomeDescricao);
        QFont f = (*descricao)->font();
        f.setBold(true);
        (*descricao)->setFont(f);
        l->addWidget(*descricao, 1);
        return p;
    };
    pnlCamara = painel(QStringLiteral("pnlCamara"), QStringLiteral("F4"), QStringLiteral("Câmara"), &nEdtCamara,
                       QStringLiteral("nEdtCamara"), &b_Camara, QStringLiteral("b_Camara"), &lblCamara, QStringLiteral("lblCamara"));
    pnlEndereco = painel(QStringLiteral("pnlEndereco"), QStringLiteral("F6"), QStringLiteral("Endereço"), &nEdtEndereco,
                         QStringLiteral("nEdtEndereco"), &b_endereco, QStringLiteral("b_endereco"), &lblEndereco,
                         QStringLiteral("lblEndereco"));
    layout->addWidget(pnlCamara);
    layout->addWidget(pnlEndereco);

    pnlCodBar = new QWidget(ClientArea);
    pnlCodBar->setObjectName(QStringLiteral("pnlCodBar"));
    auto *cb = new QVBoxLayout(pnlCodBar);
    cb->setContentsMargins(0, 4, 0, 4);
    auto *tituloCodBar = new QLabel(QStringLiteral("Código de Barras"), pnlCodBar);
    QFont ft = tituloCodBar->font();
    ft.setBold(true);
    ft.setPixelSize(14);
    tituloCodBar->setFont(ft);
    cb->addWidget(tituloCodBar);
    EdtCodBar = new QLineEdit(pnlCodBar);
    EdtCodBar->setObjectName(QStringLiteral("EdtCodBar"));
    QFont fe = EdtCodBar->font();
    fe.setPixelSize(22);
    fe.setBold(true);
    EdtCodBar->setFont(fe);
    // This concerns text in the field only. A read from the port goes to leitura directly and is
    // not changed to upper case here.
    fl::ui::setCharCase(EdtCodBar, fl::ui::CharCase::Upper);
    cb->addWidget(EdtCodBar);
    layout->addWidget(pnlCodBar);

    m_modelo = new fl::db::QueryModel(this);
    for (const auto &[campo, titulo] : kColunas)
        m_modelo->setColumnTitle(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    cxGrid1 = new fl::ui::DataGrid(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_modelo);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    // Codes and ids are kept out of the grid's view but remain in the model.
    for (const char *oculta : {"TIPO", "ID_CAMARA", "ID_CONTRATO", "SITUACAO", "ID_ENDERECO_ALMOXARIFADO", "CODIGO_CAMARA",
                               "QTDE_PALLET", "ID_DESTINO_ABATE"})
        cxGrid1->hideColumnsNamed(QString::fromLatin1(oculta));
    layout->addWidget(cxGrid1, 1);

    ComPort1 = new fl::devices::SerialPort(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComDataPacket1 = new fl::devices::PacketSplitter(this);
    ComDataPacket1->setObjectName(QStringLiteral("ComDataPacket1"));
    ComDataPacket1->setPort(ComPort1);
    // The splitter cuts the incoming bytes at each CR LF, so "123\r\n456\r\n" leads to two calls
    // of ComDataPacket1Packet, however the bytes were grouped on arrival.
    ComDataPacket1->setStopString(QStringLiteral("\r\n"));
    connect(ComDataPacket1, &fl::devices::PacketSplitter::packet, this,
            fl::ui::guarded(this, [this](const QString &texto) { ComDataPacket1Packet(texto); }));

    auto clique = [this](QAbstractButton *b, auto f) { connect(b, &QAbstractButton::clicked, this, fl::ui::guarded(this, f)); };
    clique(B_CodBarManual, [this] { B_CodBarManualClick(false); });
    clique(SpeedButton3, [this] { SpeedButton3Click(); });
    clique(b_consulta, [this] { b_consultaClick(); });
    clique(b_confirma, [this] { b_confirmaClick(); });
    clique(cxB_Confirma, [this] { b_confirmaClick(); });
    clique(b_Camara, [this] { b_CamaraClick(); });
    clique(b_endereco, [this] { b_enderecoClick(); });
    // Switching fires toggled on both buttons, once with false and once with true. Acting only on
    // true makes rgOperacaoClick run once for each change: going from Entrada to Saída,
    // rbEntrada's signal is ignored and rbSaida's does the work. Checking a button that is already
    // checked fires nothing.
    connect(rbEntrada, &QRadioButton::toggled, this, fl::ui::guarded(this, [this](bool marcado) {
                if (marcado)
                    rgOperacaoClick();
            }));
    connect(rbSaida, &QRadioButton::toggled, this, fl::ui::guarded(this, [this](bool marcado) {
                if (marcado)
                    rgOperacaoClick();
            }));
    fl::ui::onExit(nEdtCamara, [this] { nEdtCamaraExit(); });
    fl::ui::onExit(nEdtEndereco, [this] { nEdtEnderecoExit(); });
    fl::ui::onExit(EdtCodBar, [this] { EdtCodBarExit(); });
    // The filter lets eventFilter note the value each field had when the focus came in.
    nEdtCamara->installEventFilter(this);
    nEdtEndereco->installEventFilter(this);

    keys().bind(QKeyCombination(Qt::Key_F1), [this] { B_Sair->click(); });
    keys().bind(QKeyCombination(Qt::Key_F2), [this] { b_consultaClick(); });
    // The panels are hidden on exit, and the chamber panel also when the company does not give the
    // chamber first. In those cases F4 and F6 do nothing rather than move the focus to a field the
    // user cannot see.
    keys().bind(QKeyCombination(Qt::Key_F4), [this] {
        if (pnlCamara->isVisible() && nEdtCamara->isEnabled())
            nEdtCamara->setFocus(Qt::OtherFocusReason);
    });
    keys().bind(QKeyCombination(Qt::Key_F6), [this] {
        if (pnlEndereco->isVisible() && nEdtEndereco->isEnabled())
            nEdtEndereco->setFocus(Qt::OtherFocusReason);
    });
    keys().bind(QKeyCombination(Qt::Key_F7), [this] { alternaOperacao(); });
    keys().bind(QKeyCombination(Qt::Key_F8), [this] {
        if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
            SpeedButton3Click();
    });
    // Opens the same manual entry as the toolbar button; the argument changes only the texts of
    // the input box.
    keys().bind(QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_E), [this] { B_CodBarManualClick(true); });
}

void TF_EnderecamentoPallet::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Running FormShow then would reopen the port and put the operation back to Entrada
    // in the middle of the work.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

// Loads the settings of this terminal and company first, since the rest depends on them.
// TipoLeitor then decides the input: "S" means a serial reader, with the barcode field disabled,
// and any other value means codes entered in the field.
void TF_EnderecamentoPallet::FormShow()
{
    const int empresa = static_cast<int>(EmpresaAtual().toLongLong());
    parametroPeriferico = CarregaParametroBalanca(empresa, NomeTerminal());
    m_regras.abreParametros(empresa);
    mensagens->montando_pallet = montando_pallet;
    mensagens->mensagemAutomatica = m_estado.mensagemAutomatica;
    if (parametroPeriferico.TipoLeitor != QLatin1String("S")) {
        // An empty type gets a message that the station is not configured, but the form still goes
        // on with the barcode field enabled.
        if (parametroPeriferico.TipoLeitor.isEmpty())
            mensagemTitulo(textos_enderecamento::estacaoNaoConfigurada(NomeTerminal()));
        pnlCodBar->setEnabled(true);
        B_CodBarManual->setVisible(false);
        SpeedButton3->setVisible(false);
        for (QAction *a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == B_CodBarManual || ToolBar1->widgetForAction(a) == SpeedButton3)
                a->setVisible(false);
        EdtCodBar->clear();
        EdtCodBar->setFocus(Qt::OtherFocusReason);
    } else {
        // The form can be shown again with the port still open, so it is closed, and its settings
        // saved, before AbrePortaLeitor sets it up anew.
        fechaPorta();
        pnlCodBar->setEnabled(false);
        ComDataPacket1->setStopString(QStringLiteral("\r\n"));
        // A failure here is reported and nothing more. B_CodBarManual still works, as it passes
        // its text to leitura without using the port.
        if (!AbrePortaLeitor(ComPort1, *ComDataPacket1, parametroPeriferico))
            mensagemCorpo(QStringLiteral("Não foi possível iniciar o leitor na porta: ") + ComPort1->portName());
    }
    posicionaPaineis();
    // If the form was last left in Saída, this fires toggled and rgOperacaoClick rearranges the
    // panels. If Entrada is already checked there is no signal, which is why operacao is also set
    // directly on the next line.
    rbEntrada->setChecked(true);
    m_estado.operacao = QStringLiteral("E");
    mostraEstado();
}

// The chamber panel is shown only when the company gives the chamber first.
void TF_EnderecamentoPallet::posicionaPaineis()
{
    // On entry with informaCamara 1 both panels show, with 0 only the address panel does, and on
    // exit neither.
    const bool entrada = m_estado.operacao == QLatin1String("E");
    pnlEndereco->setVisible(entrada);
    pnlCamara->setVisible(entrada && m_estado.informaCamara != 0);
    // isVisibleTo tells whether the panel would show once the form does. isVisible would answer
    // false as long as the form itself is hidden, and the rules would get the wrong value.
    m_estado.painelCamaraVisivel = pnlCamara->isVisibleTo(this);
    // On showing and on exit the barcode field takes the focus when it can; on entry the
    // chamber or the address field.
    if (pnlCodBar->isEnabled() && (!entrada || !isVisible() || !m_mudandoOperacao))
        EdtCodBar->setFocus(Qt::OtherFocusReason);
    else if (pnlCamara->isVisibleTo(this))
        nEdtCamara->setFocus(Qt::OtherFocusReason);
    else if (entrada)
        nEdtEndereco->setFocus(Qt::OtherFocusReason);
}

// Copies one way, from the state to the controls, and replaces what is typed in the two number
// fields. The exit handlers therefore store the typed number in m_estado before they call it.
void TF_EnderecamentoPallet::mostraEstado()
{
    nEdtCamara->setText(QString::number(m_estado.camara));
    nEdtEndereco->setText(QString::number(m_estado.endereco));
    lblCamara->setText(m_estado.lblCamara);
    lblEndereco->setText(m_estado.lblEndereco);
}

// Only checks the other button; the toggled signal then brings in rgOperacaoClick, so F7 and a
// mouse click take the same path.
void TF_EnderecamentoPallet::alternaOperacao()
{
    if (rbEntrada->isChecked())
        rbSaida->setChecked(true);
    else
        rbEntrada->setChecked(true);
}

void TF_EnderecamentoPallet::rgOperacaoClick()
{
    // The rules are told first because posicionaPaineis decides by m_estado.operacao.
    m_regras.mudaOperacao(rbSaida->isChecked() ? QStringLiteral("S") : QStringLiteral("E"));
    // While this flag is set, a change to entry puts the focus on the chamber or address field
    // even though the barcode field is enabled. Without it posicionaPaineis would choose the
    // barcode field, as it does when the form is shown.
    m_mudandoOperacao = true;
    posicionaPaineis();
    m_mudandoOperacao = false;
    mostraEstado();
}

// Stores the number a field held when it received the focus, so that the rules can compare it with
// the new one. At most 12 digits are possible, which a double holds exactly. The event is not
// consumed and goes on to the base class.
bool TF_EnderecamentoPallet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == nEdtCamara)
            m_estado.v_old_camara = static_cast<double>(numeroDoCampo(nEdtCamara));
        else if (watched == nEdtEndereco)
            m_estado.v_old_endereco = static_cast<double>(numeroDoCampo(nEdtEndereco));
    }
    return TF_Single_Form5::eventFilter(watched, event);
}

bool TF_EnderecamentoPallet::previewKey(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        if (target == nEdtCamara) {
            // The search is wrapped in guard because nEdtCamaraExit, which it ends with, throws
            // when the chamber is refused. The key counts as handled either way.
            fl::ui::guard(this, [this] { b_CamaraClick(); });
            return true;
        }
        if (target == nEdtEndereco) {
            fl::ui::guard(this, [this] { b_enderecoClick(); });
            return true;
        }
    }
    return TF_Single_Form5::previewKey(target, event);
}

// Stores the typed chamber, has the rules check it and shows what they left in the state, before a
// refusal is turned into an exception. b_CamaraClick calls it as well, so a chosen chamber is
// checked like a typed one.
void TF_EnderecamentoPallet::nEdtCamaraExit()
{
    m_estado.camara = numeroDoCampo(nEdtCamara);
    const bool aceita = m_regras.verificaCamara();
    mostraEstado();
    if (!aceita)
        throw fl::ui::SilentAbort(); // the focus goes back to the field
}

// Unlike the chamber's exit, this one raises no SilentAbort of its own; the outcome of the check
// is whatever the rules leave in the state and mostraEstado displays.
void TF_EnderecamentoPallet::nEdtEnderecoExit()
{
    m_estado.endereco = numeroDoCampo(nEdtEndereco);
    m_regras.verificaEndereco();
    mostraEstado();
}

void TF_EnderecamentoPallet::EdtCodBarExit()
{
    // Passing through an empty field is not a read. After a real one leitura clears the field, so
    // leaving it again does not process the same code twice.
    const QString texto = EdtCodBar->text().trimmed();
    if (texto.isEmpty())
        return;
    leitura(texto, true);
}

// Entry point for the port and also for manual entry, which thus behaves like a read from the
// reader. The false tells leitura that the text did not come from the barcode field.
void TF_EnderecamentoPallet::ComDataPacket1Packet(const QString &texto)
{
    leitura(texto, false);
}

// The common path of every read, whether from the port, the field or the manual box. A read that
// arrives while another is in progress, say while a message waits for an answer, is dropped and
// not queued.
void TF_EnderecamentoPallet::leitura(const QString &texto, bool doCampo)
{
    if (m_lendo || texto.trimmed().isEmpty())
        return; // a read being processed is never re-entered by the next one; empty reads mean nothing
    m_lendo = true;
    // The clean-up sits in a destructor so that it also runs when processaLeitura throws; if
    // m_lendo stayed true, later reads would be ignored. The guard object is created after the
    // early return on purpose: a dropped read must not clear the flag of the one still running.
    struct Fim {
        TF_EnderecamentoPallet *t;
        bool doCampo;
        ~Fim()
        {
            t->m_lendo = false;
            t->mostraEstado();
            if (doCampo) {
                t->EdtCodBar->clear();
                if (t->pnlCodBar->isEnabled())
                    t->EdtCodBar->setFocus(Qt::OtherFocusReason);
            }
        }
    } fim{this, doCampo};
    // The kind of read is settled before it is processed, because a pallet read is shown in the
    // barcode field and keeps the port suspended while the rules work on it. Other reads go
    // straight to the rules.
    const auto tipo = m_regras.classifica(texto);
    if (tipo == EnderecamentoPallet::Leitura::Pallet) {
        EdtCodBar->setText(texto.trimmed());
        SuspendeLeituraPorta();
        // Restarts the port at the end of this block, also after an exception. It is destroyed
        // before fim, so m_lendo is still true while the buffers are cleared.
        struct Reinicia {
            TF_EnderecamentoPallet *t;
            ~Reinicia() { t->ReiniciaLeituraPorta(); }
        } reinicia{this};
        m_regras.processaLeitura(texto);
    } else {
        m_regras.processaLeitura(texto);
    }
}

// Cancelling the box or leaving it blank does nothing. Otherwise the trimmed text takes the
// reader's path, so the barcode field is not cleared or focused afterwards.
void TF_EnderecamentoPallet::B_CodBarManualClick(bool teclas)
{
    bool ok = false;
    const QString texto = teclas ? fl::ui::inputBox(this, QStringLiteral("CodBar Manual - Código de Barras"),
                                                    QStringLiteral("Código de Barras:"), QString(), &ok)
                                 : fl::ui::inputBox(this, QStringLiteral("Código de Barras - Manual"), QStringLiteral("Código de Barras"),
                                                    QString(), &ok);
    if (ok && !texto.trimmed().isEmpty())
        ComDataPacket1Packet(texto.trimmed());
}

void TF_EnderecamentoPallet::SpeedButton3Click()
{
    if (parametroPeriferico.TipoLeitor != QLatin1String("S"))
        return;
    // The port is closed while its settings are edited. They are saved again only if the dialog is
    // accepted, but the port is reopened below in both cases, because it was closed here.
    fechaPorta();
    if (fl::devices::showSerialSettingsDialog(*ComPort1, this))
        GravaConfiguracaoPorta(ComPort1, PastaTemporaria(), QStringLiteral("PORT.INI"));
    if (ComPort1->open())
        ComPort1->clearBuffers();
}

// The field is cleared after the rules have confirmed; if confirma throws, the code stays there to
// be seen.
void TF_EnderecamentoPallet::b_confirmaClick()
{
    m_regras.confirma();
    EdtCodBar->clear();
}

void TF_EnderecamentoPallet::b_CamaraClick()
{
    // Focusing the field first makes eventFilter store the present chamber as v_old_camara. After
    // setText the old number would no longer be there to store.
    nEdtCamara->setFocus(Qt::OtherFocusReason);
    const QVariant v = F_PesquisaGlobal5->Open(m_regras.sqlPesquisaCamara(), 1, 1, 1, pgWordSearch);
    if (v.isNull())
        return;
    nEdtCamara->setText(v.toString());
    nEdtCamaraExit();
}

void TF_EnderecamentoPallet::b_enderecoClick()
{
    // As with the chamber, the focus comes first so that v_old_endereco is taken from the present
    // value. The chosen address is given to the rules and not written to the field; mostraEstado
    // does that from the state.
    nEdtEndereco->setFocus(Qt::OtherFocusReason);
    const QVariant v = F_PesquisaGlobal5->Open(m_regras.sqlPesquisaEndereco(), 1, 2, 1, pgWordSearch);
    if (v.isNull())
        return;
    // The chosen address goes through every check a typed one goes through.
    m_regras.escolheEndereco(v.toLongLong());
    mostraEstado();
}

void TF_EnderecamentoPallet::b_consultaClick()
{
    // The query form is opened between the two calls, and ReiniciaLeituraPorta then empties the
    // buffers, so codes still waiting there are not taken as pallets for this form.
    SuspendeLeituraPorta();
    abreConsultaPallet(this);
    ReiniciaLeituraPorta();
}

void TF_EnderecamentoPallet::mensagemTitulo(const QString &texto)
{
    mensagens->titulo(texto);
}

void TF_EnderecamentoPallet::mensagemCorpo(const QString &texto)
{
    mensagens->corpo(texto);
}

// errorBox knows nothing of the antes and depois hooks of mensagens, so the port is suspended and
// restarted here.
void TF_EnderecamentoPallet::caixaErro(const QString &texto)
{
    SuspendeLeituraPorta();
    fl::ui::errorBox(this, texto);
    ReiniciaLeituraPorta();
}

// Called by the rules when their query has changed. The query belongs to m_regras; the form just
// reloads the grid's model from it.
void TF_EnderecamentoPallet::gradeAtualizada()
{
    m_modelo->reload(m_regras.Q_EnderecamentoPallet);
}

// Without a serial reader it does nothing, so callers need not ask. It sets a flag and does not
// count: with nested pairs, the inner ReiniciaLeituraPorta already ends the suspension. The port
// stays open throughout.
void TF_EnderecamentoPallet::SuspendeLeituraPorta()
{
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        ComPort1->setDiscardNull(true);
}

void TF_EnderecamentoPallet::ReiniciaLeituraPorta()
{
    if (parametroPeriferico.TipoLeitor != QLatin1String("S"))
        return;
    // The port may be closed here, for example when opening it failed in FormShow, and then there
    // are no buffers to clear. Clearing comes before the flag is reset, so what arrived in the
    // meantime is gone when reading resumes.
    if (ComPort1->isOpen())
        ComPort1->clearBuffers();
    ComPort1->setDiscardNull(false);
}

// Saves the port's settings to PORT.INI while it is still open, then closes it. On a closed port
// nothing is written, which lets done, the destructor, FormShow and SpeedButton3Click all call it
// without checking.
void TF_EnderecamentoPallet::fechaPorta()
{
    if (ComPort1 && ComPort1->isOpen()) {
        GravaConfiguracaoPorta(ComPort1, PastaTemporaria(), QStringLiteral("PORT.INI"));
        ComPort1->close();
    }
}

// Releases the port and stops the message timer before the form closes, so the timer cannot fire
// on a closed form. The objects themselves live on, and FormShow opens the port again at the next
// show.
void TF_EnderecamentoPallet::done(int result)
{
    fechaPorta();
    mensagens->TimerMensagem->stop();
    TF_Single_Form5::done(result);
}
