/*
 * Looks up a box label by its code and shows the box's data, address, current status and operation
 * history. A code arrives from the serial reader through ComDataPacket2Packet or from the keyboard
 * through edtCodBarExit; both store it in DadosEntrada and call ProcessaLeituraEtiqueta, while F9
 * searches directly. m_consulta holds the queries: the afterOpen hook of Q_LoteEntrada refreshes
 * the box fields, and mostraHistorico then builds the history list and the status. FormShow
 * chooses between reader and typing, and done releases the port.
 */
#include "warehouse/U_ConsultaEtiqueta.h"

#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "warehouse/MensagemWarehouse.h"
#include "warehouse/U_ConsultaEtiquetaDetalhe.h"
#include "warehouse/U_ConsultaEtiquetaEnderecamento.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Sound.h"
#include "platform/ui/report/NumberFormat.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The box texts, in the order the screen shows them.
const QList<std::pair<const char *, const char *>> kTextos = {
    {"DESCRICAO", "Produto"},        {"DATA_PRODUCAO", "Data Produção"}, {"DATA_ETIQUETA", "Emissão"},
    {"NUMERO_LOTE", "Lote"},         {"DATA_VALIDADE", "Data Validade"}, {"QUANTIDADE", "Quantidade"},
    {"PESO_BRUTO", "Peso Bruto"},    {"TARA_TOTAL", "Tara"},             {"PESO_LIQUIDO", "Peso Líquido"},
    {"ID_PALLET", "Pallet"},         {"SITUACAO_PALLET", "Situação Pallet"}, {"CAMARA", "Câmara"},
    {"ID_TABELA_PCP", "Ordem Produção"}, {"CODIGO_SIF", "SIF"},          {"ALMOXARIFADO", "Almoxarifado"},
    {"SIGLA", "Habilitação"}};

// Chooses the format by field name first and by value type after that. The name tests must come
// first, or a weight of 12.0 would fall into the whole number case and show as "12" instead of
// with three decimals.
QString textoDoCampo(const ConsultaEtiqueta &c, const QString &campo)
{
    const QVariant v = c.valor(campo);
    if (v.isNull())
        return QString();
    if (campo.startsWith(QLatin1String("PESO")) || campo == QLatin1String("TARA_TOTAL"))
        return fl::report::formatNumber(v.toDouble(), QStringLiteral("##,###,##0.000"));
    if (campo == QLatin1String("DATA_PRODUCAO") || campo == QLatin1String("DATA_VALIDADE"))
        return c.data(campo).toString(QStringLiteral("dd/MM/yyyy"));
    // Numeric columns may arrive as doubles; a whole one such as 1234.0 is shown as "1234", while
    // 12.5 falls through to the plain conversion.
    if (v.typeId() == QMetaType::Double && v.toDouble() == static_cast<double>(static_cast<qint64>(v.toDouble())))
        return QString::number(static_cast<qint64>(v.toDouble()));
    return v.toString();
}

void pinta(QWidget *w, const QColor &fundo)
{
    // A QLabel does not paint its own background by default, so without this the Window colour set
    // below would have no effect.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
}

} // namespace

TF_ConsultaEtiqueta::TF_ConsultaEtiqueta(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ConsultaEtiqueta"));
    setWindowTitle(QStringLiteral("Consulta Etiqueta"));
    resize(1000, 680);
    mensagens = new MensagemWarehouse(this);
    criaControles();
}

// Covers a screen destroyed without passing through done, which also closes the port.
TF_ConsultaEtiqueta::~TF_ConsultaEtiqueta()
{
    if (ComPort2->isOpen())
        ComPort2->close();
}

// Builds the controls, the port and the connections in one go. It runs from the constructor,
// because FormShow and the event handlers use these pointers without null tests.
void TF_ConsultaEtiqueta::criaControles()
{
    B_Sair->setText(QStringLiteral("<F10> &Sair"));
    btnLocalizar = addToolButton(QStringLiteral("btnLocalizar"), QStringLiteral("<F9> &Localizar"), QStringLiteral("Localiza Etiqueta"));
    B_DetalhesEtiqueta = addToolButton(QStringLiteral("B_DetalhesEtiqueta"), QStringLiteral("Detalhes"), QStringLiteral("Detalhes Etiqueta"));
    B_DetalhesEtiqueta->setEnabled(false);

    auto *layout = new QVBoxLayout(ClientArea);
    auto *leitura = new QGroupBox(QStringLiteral("Leitura"), ClientArea);
    leitura->setObjectName(QStringLiteral("gbLeitura"));
    auto *ll = new QHBoxLayout(leitura);
    cbCodBarManual = new QCheckBox(QStringLiteral("Informar Manualmente"), leitura);
    cbCodBarManual->setObjectName(QStringLiteral("cbCodBarManual"));
    ll->addWidget(cbCodBarManual);
    edtCodBar = new QLineEdit(leitura);
    edtCodBar->setObjectName(QStringLiteral("edtCodBar"));
    // Typing stays off until cbCodBarManualClick enables it.
    edtCodBar->setEnabled(false);
    QFont fe = edtCodBar->font();
    fe.setPixelSize(20);
    fe.setBold(true);
    edtCodBar->setFont(fe);
    ll->addWidget(edtCodBar, 1);
    layout->addWidget(leitura);

    auto *caixa = new QGroupBox(QStringLiteral("Etiqueta"), ClientArea);
    caixa->setObjectName(QStringLiteral("gbCaixa"));
    auto *g = new QGridLayout(caixa);
    int i = 0;
    for (const auto &[campo, titulo] : kTextos) {
        const int linha = i / 3;
        // Three label and value pairs fit on a row, so the sixth entry (i = 5) lands on row 1 with
        // its title in column 4 and its value in column 5.
        const int coluna = (i % 3) * 2;
        auto *t = new QLabel(QString::fromUtf8(titulo), caixa);
        g->addWidget(t, linha, coluna);
        auto *v = new QLabel(caixa);
        v->setObjectName(QStringLiteral("db") + QString::fromLatin1(campo));
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        g->addWidget(v, linha, coluna + 1);
        // The key is the query's field name; Q_LoteEntradaAfterOpen walks this map to fill the
        // labels, so a new entry in kTextos needs no other code here.
        textos.insert(QString::fromLatin1(campo), v);
        ++i;
    }
    // Rounds up to the first free row: the 16 texts take rows 0 to 5, and (16 + 2) / 3 gives 6.
    const int linha = (i + 2) / 3;
    g->addWidget(new QLabel(QStringLiteral("Endereço"), caixa), linha, 0);
    lblEndereco = new QLabel(caixa);
    lblEndereco->setObjectName(QStringLiteral("lblEndereco"));
    // QLabel has no clicked signal, so hover and click on the address are picked up in
    // eventFilter.
    lblEndereco->installEventFilter(this);
    QFont fl = lblEndereco->font();
    fl.setUnderline(true);
    lblEndereco->setFont(fl);
    QPalette pl = lblEndereco->palette();
    pl.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblEndereco->setPalette(pl);
    g->addWidget(lblEndereco, linha, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Status"), caixa), linha, 4);
    pnlStatus = new QLabel(caixa);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setAlignment(Qt::AlignCenter);
    pnlStatus->setMinimumSize(180, 30);
    QFont fs = pnlStatus->font();
    fs.setBold(true);
    fs.setPixelSize(16);
    pnlStatus->setFont(fs);
    g->addWidget(pnlStatus, linha, 5);
    layout->addWidget(caixa);

    auto *historico = new QGroupBox(QStringLiteral("Histórico"), ClientArea);
    historico->setObjectName(QStringLiteral("gbHistorico"));
    auto *lh = new QVBoxLayout(historico);
    ctrlgrdOperacao = new QListWidget(historico);
    ctrlgrdOperacao->setObjectName(QStringLiteral("ctrlgrdOperacao"));
    ctrlgrdOperacao->setSelectionMode(QAbstractItemView::SingleSelection);
    lh->addWidget(ctrlgrdOperacao);
    layout->addWidget(historico, 1);

    ComPort2 = new fl::devices::SerialPort(this);
    ComPort2->setObjectName(QStringLiteral("ComPort2"));
    // Starting values; in reader mode FormShow loads PORT.INI over them before opening the port.
    ComPort2->setPortName(QStringLiteral("COM1"));
    ComPort2->setBaudRate(9600);
    ComDataPacket2 = new fl::devices::PacketSplitter(this);
    ComDataPacket2->setObjectName(QStringLiteral("ComDataPacket2"));
    ComDataPacket2->setPort(ComPort2);
    connect(ComDataPacket2, &fl::devices::PacketSplitter::packet, this,
            fl::ui::guarded(this, [this](const QString &texto) { ComDataPacket2Packet(texto); }));

    connect(btnLocalizar, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { btnLocalizarClick(); }));
    connect(B_DetalhesEtiqueta, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_DetalhesEtiquetaClick(); }));
    connect(cbCodBarManual, &QCheckBox::toggled, this, fl::ui::guarded(this, [this] { cbCodBarManualClick(); }));
    connect(ctrlgrdOperacao, &QListWidget::currentRowChanged, this, fl::ui::guarded(this, [this](int linha) {
                // The row is -1 when the list is cleared, and item(-1) would give a null pointer.
                if (linha >= 0)
                    pnlStatus->setText(ctrlgrdOperacao->item(linha)->data(Qt::UserRole).toString());
            }));
    // Typed codes have no confirm button of their own: leaving the field is what submits them.
    fl::ui::onExit(edtCodBar, [this] { edtCodBarExit(); });
    keys().bind(QKeyCombination(Qt::Key_F10), [this] { B_Sair->click(); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { btnLocalizar->click(); });
    // Hooked to the query itself, so the fields follow every opening of it, whichever input
    // started the search.
    m_consulta.Q_LoteEntrada.afterOpen = [this](fl::db::Query &) { Q_LoteEntradaAfterOpen(); };
}

void TF_ConsultaEtiqueta::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window. Skipping them keeps the current box on screen and the port as it is.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_ConsultaEtiqueta::FormShow()
{
    parametroPeriferico = CarregaParametroBalanca(static_cast<int>(EmpresaAtual().toLongLong()), NomeTerminal());
    // Without a serial reader ("S"), manual entry is switched on and the box is locked so that it
    // cannot be switched off.
    if (parametroPeriferico.TipoLeitor != QLatin1String("S")) {
        cbCodBarManual->setChecked(true);
        // Called directly because toggled is not emitted when the box is already checked, as on a
        // second show.
        cbCodBarManualClick();
        cbCodBarManual->setEnabled(false);
    } else {
        // An open port is closed first so that the settings read from PORT.INI apply to a fresh
        // opening.
        if (ComPort2->isOpen())
            ComPort2->close();
        ComPort2->loadSettings(QDir::current().filePath(QStringLiteral("PORT.INI")));
        ComDataPacket2->setStopString(QStringLiteral("\r\n"));
        if (!ComPort2->open())
            mensagem(QStringLiteral("Não foi possível iniciar o leitor na porta: ") + ComPort2->portName());
    }
    edtCodBar->selectAll();
    // The status stays hidden until mostraHistorico has a box to describe.
    pnlStatus->hide();
    B_DetalhesEtiqueta->setEnabled(false);
    lblEndereco->clear();
}

void TF_ConsultaEtiqueta::cbCodBarManualClick()
{
    const bool manual = cbCodBarManual->isChecked();
    edtCodBar->setEnabled(manual);
    QPalette p = edtCodBar->palette();
    // The field takes the window's colour while disabled, so it does not look ready for typing.
    p.setColor(QPalette::Base, manual ? QColor(Qt::white) : palette().color(QPalette::Window));
    edtCodBar->setPalette(p);
    if (manual) {
        fl::ui::SuppressErrors semErros;
        edtCodBar->setFocus(Qt::OtherFocusReason);
    }
}

void TF_ConsultaEtiqueta::ComDataPacket2Packet(const QString &texto)
{
    DadosEntrada = texto.trimmed();
    if (!m_consulta.parametrizado(DadosEntrada)) {
        fl::ui::information(this, textos_consulta::naoParametrizado);
        return;
    }
    SuspendeLeituraPorta();
    // The destructor resumes reading and clears DadosEntrada however the processing ends,
    // including by an exception. Without it, an error could leave the reader suspended.
    struct Fim {
        TF_ConsultaEtiqueta *t;
        ~Fim()
        {
            t->ReiniciaLeituraPorta();
            t->DadosEntrada.clear();
        }
    } fim{this};
    ProcessaLeituraEtiqueta();
}

void TF_ConsultaEtiqueta::edtCodBarExit()
{
    const QString texto = edtCodBar->text().trimmed();
    // Leaving the field blank is not a search, so the user can move on without a message.
    if (texto.isEmpty())
        return;
    DadosEntrada = texto;
    ProcessaLeituraEtiqueta();
}

// Common path of scanned and typed codes: cut the box number out of the raw code, open the box,
// then show its history and play the sound. A failed step shows its message and returns, so the
// sound confirms a box that was found.
void TF_ConsultaEtiqueta::ProcessaLeituraEtiqueta()
{
    if (DadosEntrada.isEmpty())
        return;
    const std::optional<QString> numero =
        m_consulta.recortaNumeroCaixa(DadosEntrada, static_cast<int>(EmpresaAtual().toLongLong()));
    if (!numero) {
        mensagem(textos_consulta::codigoInvalido);
        return;
    }
    numero_caixa = *numero;
    // Replaces the raw code by the box number taken from it.
    edtCodBar->setText(numero_caixa);
    if (!m_consulta.abreCaixa(numero_caixa)) {
        edtCodBar->clear();
        // Skips the text while the message window is already visible, so one message is not opened
        // on top of another.
        if (!F_ImpressaoEtiquetasMensagem || !F_ImpressaoEtiquetasMensagem->isVisible())
            mensagem(textos_consulta::caixaNaoLocalizada);
        return;
    }
    mostraHistorico();
    TocaSomOk();
    // Leaves the number selected so that the next typed code overwrites it.
    edtCodBar->selectAll();
}

// Takes the text as a finished box number, without recortaNumeroCaixa, and plays no sound.
void TF_ConsultaEtiqueta::btnLocalizarClick()
{
    if (m_consulta.abreCaixa(edtCodBar->text().trimmed()))
        mostraHistorico();
}

// Fills the fields when a box was found and blanks them otherwise, so data of the previous box
// does not remain. The history is cleared here in the empty case because mostraHistorico runs just
// after a successful search.
void TF_ConsultaEtiqueta::Q_LoteEntradaAfterOpen()
{
    const bool achou = !m_consulta.Q_LoteEntrada.isEmpty();
    B_DetalhesEtiqueta->setEnabled(achou);
    for (auto it = textos.begin(); it != textos.end(); ++it)
        it.value()->setText(achou ? textoDoCampo(m_consulta, it.key()) : QString());
    lblEndereco->setText(achou ? m_consulta.valor(QStringLiteral("ENDERECO")).toString() : QString());
    if (!achou)
        ctrlgrdOperacao->clear();
}

// One panel per history row: the top strip with date, operation, weight and number in the
// row's colour, then its six lines.
void TF_ConsultaEtiqueta::mostraHistorico()
{
    ctrlgrdOperacao->clear();
    fl::db::Query &q = m_consulta.Q_Operacoes;
    for (const auto &linha : q.allRows()) {
        auto campo = [&](const char *nome) {
            const int i = q.fieldIndex(QString::fromLatin1(nome));
            // A column absent from the result reads as an empty value, so its text is blank or its
            // number 0.
            return i < 0 ? QVariant() : linha.at(static_cast<size_t>(i));
        };
        auto *painel = new QWidget;
        painel->setObjectName(QStringLiteral("pnlOperacao%1").arg(campo("SEQUENCIA_OPERACAO").toLongLong()));
        auto *l = new QVBoxLayout(painel);
        l->setContentsMargins(2, 2, 2, 2);
        l->setSpacing(0);
        auto *topo = new QLabel(painel);
        topo->setObjectName(QStringLiteral("pnlTopo"));
        const QDateTime data = ConsultaEtiqueta::comoData(campo("DATA_OPERACAO"));
        topo->setText(QStringLiteral("%1   %2   %3   %4")
                          .arg(data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), campo("OPERACAO").toString(),
                               campo("PESO_OPERACAO").toString())
                          .arg(campo("SEQUENCIA_OPERACAO").toLongLong()));
        QFont f = topo->font();
        f.setBold(true);
        topo->setFont(f);
        pinta(topo, ConsultaEtiqueta::corStatus(campo("COR").toInt()));
        l->addWidget(topo);
        for (int n = 1; n <= 6; ++n) {
            // The temporary Latin-1 buffer lives until the end of this full expression, long
            // enough for campo to use the pointer.
            auto *t = new QLabel(campo(QStringLiteral("LINHA_%1").arg(n).toLatin1().constData()).toString(), painel);
            t->setObjectName(QStringLiteral("LINHA_%1").arg(n));
            l->addWidget(t);
        }
        auto *item = new QListWidgetItem(ctrlgrdOperacao);
        // The status travels with the item, so the row change handler can show it without going
        // back to the query.
        item->setData(Qt::UserRole, campo("STATUS"));
        item->setData(Qt::UserRole + 1, campo("COR"));
        item->setData(Qt::UserRole + 2, campo("OPERACAO"));
        // The list does not measure embedded widgets; without this hint the row would get the
        // height of an item without text.
        item->setSizeHint(painel->sizeHint());
        // The panel was created without a parent; from here on the list owns it and deletes it
        // with the item.
        ctrlgrdOperacao->setItemWidget(item, painel);
    }
    // The status is the newest row's, in its colour; a box without history is green and empty.
    pnlStatus->setText(ctrlgrdOperacao->count() > 0 ? ctrlgrdOperacao->item(0)->data(Qt::UserRole).toString() : QString());
    pinta(pnlStatus, m_consulta.corAtual());
    pnlStatus->show();
    if (ctrlgrdOperacao->count() > 0) {
        // Row 0's status was set just above, so the selection signal is held back.
        const QSignalBlocker bloqueio(ctrlgrdOperacao);
        ctrlgrdOperacao->setCurrentRow(0);
    }
}

bool TF_ConsultaEtiqueta::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblEndereco) {
        if (event->type() == QEvent::Enter)
            mostraEndereco(true);
        else if (event->type() == QEvent::Leave)
            mostraEndereco(false);
        else if (event->type() == QEvent::MouseButtonRelease)
            fl::ui::guard(this, [this] { lblEnderecoClick(); });
    }
    // The event goes on to the base class after the reactions above, so the label still handles
    // the mouse itself.
    return TF_Single_Form5::eventFilter(watched, event);
}

void TF_ConsultaEtiqueta::mostraEndereco(bool sobre)
{
    QFont f = lblEndereco->font();
    f.setUnderline(true);
    // The link look under the mouse, hand cursor and bold, appears when there is an address to
    // open; leaving the label undoes both.
    if (sobre && !lblEndereco->text().isEmpty()) {
        lblEndereco->setCursor(Qt::PointingHandCursor);
        f.setBold(true);
    } else {
        lblEndereco->unsetCursor();
        f.setBold(false);
    }
    lblEndereco->setFont(f);
}

void TF_ConsultaEtiqueta::lblEnderecoClick()
{
    if (lblEndereco->text().isEmpty() || !m_consulta.caixaEncontrada())
        return;
    auto dialogo = std::make_unique<TF_ConsultaEtiquetaEnderecamento>(this);
    // The query is opened before the window is shown, so a box without addressing gets a message
    // instead of an empty dialog.
    if (ConsultaEtiqueta::abreEnderecamento(dialogo->Q_Enderecamento,
                                            m_consulta.valor(QStringLiteral("ID_LOTE_ENTRADA")).toDouble())) {
        dialogo->recarrega();
        fl::ui::runModal(dialogo.get());
    } else {
        mensagem(textos_consulta::semEnderecamento);
    }
}

void TF_ConsultaEtiqueta::B_DetalhesEtiquetaClick()
{
    // The button is enabled by Q_LoteEntradaAfterOpen when a box is loaded, so past this test the
    // lot id and production date come from an existing row.
    if (!B_DetalhesEtiqueta->isEnabled())
        return;
    auto dialogo = std::make_unique<TF_ConsultaEtiquetaDetalhe>(this);
    dialogo->exibirDetalhes(m_consulta.valor(QStringLiteral("ID_LOTE_ENTRADA")).toDouble(),
                            m_consulta.data(QStringLiteral("DATA_PRODUCAO")));
}

void TF_ConsultaEtiqueta::mensagem(const QString &texto)
{
    mensagens->corpo(texto);
}

// The port stays open during processing. Both this method and its counterpart do nothing unless
// the reader is serial.
void TF_ConsultaEtiqueta::SuspendeLeituraPorta()
{
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        ComPort2->setDiscardNull(true);
}

void TF_ConsultaEtiqueta::ReiniciaLeituraPorta()
{
    if (parametroPeriferico.TipoLeitor != QLatin1String("S"))
        return;
    // Drops what arrived while a label was being processed, so a scan made meanwhile is not
    // handled late. This happens before the discard setting is switched back.
    if (ComPort2->isOpen())
        ComPort2->clearBuffers();
    ComPort2->setDiscardNull(false);
}

void TF_ConsultaEtiqueta::TocaSomOk()
{
    fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
}

void TF_ConsultaEtiqueta::done(int result)
{
    // Frees the port when the dialog closes, not when it is destroyed, so it can be opened again
    // in the meantime.
    if (ComPort2->isOpen())
        ComPort2->close();
    // A pending automatic OK must not fire after the screen has closed.
    mensagens->TimerMensagem->stop();
    TF_Single_Form5::done(result);
}
