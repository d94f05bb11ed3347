/*
 * Finds one box by a scanned or typed number, shows its details and lets the operator accept it
 * only with a valid reason. Reader packets go to `processaLeitura`; leaving a number field, the
 * search button and F9 go to `pesquisaManual`. Both paths open a query, hand the row to
 * `mostraDetalhes`, which keeps it in `m_detalhe`, and enable OK. The caller sets the origin, the
 * company and the mode flags before the first show, because `FormShow` reads the origin and
 * company once to choose the panels and the reader. `SpeedButton2Click` then checks the reason,
 * for a reversal or a second copy, before closing as accepted.
 */
#include "station/U_ImpressaoEtiquetasDetalhe.h"

#include "common/C_PesquisaGlobal5.h"
#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/devices/ui/SerialSettingsDialog.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Sound.h"
#include "station/MensagemEstacao.h"
#include "station/rules/EstornoEtiqueta.h"
#include "station/rules/SegundaVia.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::station;

namespace {

// Creates an empty value label. The minimum width keeps the columns from collapsing while no box
// is shown.
QLabel *valor(const QString &nome, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    l->setMinimumWidth(120);
    return l;
}

// Three decimals with a point whatever the system locale: 12.5 gives "12.500".
QString peso(double v)
{
    return QString::number(v, 'f', 3);
}

// Leaving a line edit runs `saida` (inside the handler guard).
class SaidaEdit : public QObject {
public:
    // The filter is a child of the edit it watches, so callers can create it with `new` and drop
    // the pointer; it is deleted with the edit.
    SaidaEdit(QLineEdit *edit, std::function<void()> saida) : QObject(edit), m_saida(std::move(saida))
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusOut)
            fl::ui::guard(o, [this] { m_saida(); });
        // Returning false lets the edit handle the focus change itself; the filter only adds to
        // it.
        return false;
    }

private:
    std::function<void()> m_saida;
};

} // namespace

// Builds all controls before connecting them, since the handlers touch most of the controls. The
// reader port is only created here; `FormShow` opens it once the terminal's parameters are known.
TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasDetalhe"));
    setWindowTitle(QStringLiteral("Informe o Número da Etiqueta...."));
    // A default the caller may replace before showing the dialog; `FormShow` loads the device
    // parameters for whichever company is set by then.
    empresaLinha = EmpresaAtual();
    SpeedButton2->setText(QStringLiteral("<F5> &OK"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));

    auto *lay = new QVBoxLayout(ClientArea);
    auto *modo = new QHBoxLayout;
    rbLeitor = new QRadioButton(QStringLiteral("Leitor"), ClientArea);
    rbLeitor->setObjectName(QStringLiteral("rbLeitor"));
    rbManual = new QRadioButton(QStringLiteral("Manual"), ClientArea);
    rbManual->setObjectName(QStringLiteral("rbManual"));
    B_ConfigScanner = new QToolButton(ClientArea);
    B_ConfigScanner->setObjectName(QStringLiteral("B_ConfigScanner"));
    B_ConfigScanner->setText(QStringLiteral("<F8> Configurar"));
    ComLed3 = new QLabel(ClientArea);
    ComLed3->setObjectName(QStringLiteral("ComLed3"));
    ComLed3->setFixedSize(14, 14);
    modo->addWidget(rbLeitor);
    modo->addWidget(rbManual);
    modo->addStretch();
    modo->addWidget(ComLed3);
    modo->addWidget(B_ConfigScanner);
    lay->addLayout(modo);

    auto *entrada = new QGridLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Etiqueta"), ClientArea);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Produto"), ClientArea);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(ClientArea);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    btnPesquisa = new QToolButton(ClientArea);
    btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));
    btnPesquisa->setText(QStringLiteral("..."));
    entrada->addWidget(CheckBox1, 0, 0);
    entrada->addWidget(Edit1, 0, 1);
    entrada->addWidget(CheckBox2, 1, 0);
    entrada->addWidget(Edit2, 1, 1);
    entrada->addWidget(btnPesquisa, 1, 2);
    lay->addLayout(entrada);

    pnlPreEtiqueta = new QWidget(ClientArea);
    pnlPreEtiqueta->setObjectName(QStringLiteral("pnlPreEtiqueta"));
    auto *pre = new QHBoxLayout(pnlPreEtiqueta);
    CheckBox3 = new QCheckBox(QStringLiteral("Pré-Etiqueta"), pnlPreEtiqueta);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Edit4 = new QLineEdit(pnlPreEtiqueta);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    pre->addWidget(CheckBox3);
    pre->addWidget(Edit4);
    lay->addWidget(pnlPreEtiqueta);

    auto *grupo = new QGroupBox(QStringLiteral("Detalhes da Etiqueta"), ClientArea);
    grupo->setObjectName(QStringLiteral("gbDetalhes"));
    auto *g = new QGridLayout(grupo);
    Label4 = valor(QStringLiteral("Label4"), grupo);
    lblDataProducao = valor(QStringLiteral("lblDataProducao"), grupo);
    lblQuantidade = valor(QStringLiteral("lblQuantidade"), grupo);
    lblNumeroSerie = valor(QStringLiteral("lblNumeroSerie"), grupo);
    lblPesoBruto = valor(QStringLiteral("lblPesoBruto"), grupo);
    lblTara = valor(QStringLiteral("lblTara"), grupo);
    lblPesoLiquido = valor(QStringLiteral("lblPesoLiquido"), grupo);
    lblLote = valor(QStringLiteral("lblLote"), grupo);
    lblUsuario = valor(QStringLiteral("lblUsuario"), grupo);
    lblPreEtiqueta = new QLabel(QStringLiteral("ID Pré-Etiqueta"), grupo);
    lblIdPreEtiqueta = valor(QStringLiteral("lblIdPreEtiqueta"), grupo);
    const std::pair<const char *, QLabel *> campos[] = {
        {"Produto", Label4},       {"Data de Produção", lblDataProducao}, {"Quantidade", lblQuantidade},
        {"Número de Série", lblNumeroSerie}, {"Peso Bruto", lblPesoBruto}, {"Tara", lblTara},
        {"Peso Líquido", lblPesoLiquido},    {"Lote", lblLote},             {"Usuário", lblUsuario}};
    // The nine pairs above take rows 0 to 8 and leave `linha` at 9 for the pre-label pair. That
    // pair stays out of the table because its caption must be hidden together with its value.
    int linha = 0;
    for (const auto &[titulo, rotulo] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(titulo), grupo), linha, 0);
        g->addWidget(rotulo, linha++, 1);
    }
    g->addWidget(lblPreEtiqueta, linha, 0);
    g->addWidget(lblIdPreEtiqueta, linha, 1);
    lay->addWidget(grupo);

    pnlMotivoEstorno = new QWidget(ClientArea);
    pnlMotivoEstorno->setObjectName(QStringLiteral("pnlMotivoEstorno"));
    auto *me = new QHBoxLayout(pnlMotivoEstorno);
    me->addWidget(new QLabel(QStringLiteral("Motivo Estorno"), pnlMotivoEstorno));
    edtMotivoEstorno = new QLineEdit(pnlMotivoEstorno);
    edtMotivoEstorno->setObjectName(QStringLiteral("edtMotivoEstorno"));
    auto *bME = new QToolButton(pnlMotivoEstorno);
    bME->setObjectName(QStringLiteral("btnMotivoEstorno"));
    bME->setText(QStringLiteral("..."));
    lblDescricaoMotivoEstorno = valor(QStringLiteral("lblDescricaoMotivoEstorno"), pnlMotivoEstorno);
    me->addWidget(edtMotivoEstorno);
    me->addWidget(bME);
    me->addWidget(lblDescricaoMotivoEstorno, 1);
    lay->addWidget(pnlMotivoEstorno);

    pnlMotivo = new QWidget(ClientArea);
    pnlMotivo->setObjectName(QStringLiteral("pnlMotivo"));
    auto *m2 = new QHBoxLayout(pnlMotivo);
    m2->addWidget(new QLabel(QStringLiteral("Motivo"), pnlMotivo));
    Edit3 = new QLineEdit(pnlMotivo);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    auto *bM = new QToolButton(pnlMotivo);
    bM->setObjectName(QStringLiteral("btnMotivo"));
    bM->setText(QStringLiteral("..."));
    lblDescricaoMotivo = valor(QStringLiteral("lblDescricaoMotivo"), pnlMotivo);
    m2->addWidget(Edit3);
    m2->addWidget(bM);
    m2->addWidget(lblDescricaoMotivo, 1);
    lay->addWidget(pnlMotivo);

    ComPortLeitor = new fl::devices::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComDataPacketLeitor = new fl::devices::PacketSplitter(this);
    ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
    ComDataPacketLeitor->setPort(ComPortLeitor);
    // A reading is complete at CR LF, so a reader that ends its codes differently would never
    // deliver a packet.
    ComDataPacketLeitor->setStopString(QStringLiteral("\r\n"));
    connect(ComDataPacketLeitor, &fl::devices::PacketSplitter::packet, this,
            fl::ui::guarded(this, [this](const QString &p) { processaLeitura(p); }));

    connect(rbLeitor, &QRadioButton::toggled, this, fl::ui::guarded(this, [this] { ajustaModo(); }));
    connect(rbManual, &QRadioButton::toggled, this, fl::ui::guarded(this, [this] { ajustaModo(); }));
    // Connected to `clicked` and not `toggled`: `marcaTipo` calls `setChecked` on these same
    // boxes, and `toggled` would call it again from inside itself.
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        connect(c, &QCheckBox::clicked, this, fl::ui::guarded(this, [this, c] { marcaTipo(c); }));
    // These lookups run when focus leaves the field, so a box or a reason is looked up without
    // pressing a button.
    new SaidaEdit(Edit1, [this] { pesquisaManual(); });
    new SaidaEdit(Edit4, [this] { pesquisaManual(); });
    new SaidaEdit(edtMotivoEstorno, [this] { saiMotivo(edtMotivoEstorno, lblDescricaoMotivoEstorno, true); });
    new SaidaEdit(Edit3, [this] { saiMotivo(Edit3, lblDescricaoMotivo, false); });
    connect(btnPesquisa, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { pesquisaManual(); }));
    connect(bME, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { pesquisaMotivo(edtMotivoEstorno, true); }));
    connect(bM, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { pesquisaMotivo(Edit3, false); }));
    connect(B_ConfigScanner, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_ConfigScannerClick(); }));

    keys().bind(QKeyCombination(Qt::Key_F5), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_F4), [this] { SpeedButton1Click(); });
    keys().bind(QKeyCombination(Qt::Key_F8), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { pesquisaManual(); });
    // F3 serves both reason fields and goes by the focused one; with the focus elsewhere it does
    // nothing.
    keys().bind(QKeyCombination(Qt::Key_F3), [this] {
        QWidget *f = focusWidget();
        if (f == edtMotivoEstorno)
            pesquisaMotivo(edtMotivoEstorno, true);
        else if (f == Edit3)
            pesquisaMotivo(Edit3, false);
    });
    // Set after the connections so that checking "Manual" already runs `ajustaModo` and the fields
    // start with the right read-only state.
    CheckBox1->setChecked(true);
    rbManual->setChecked(true);
    SpeedButton2->setEnabled(false);
    atualizaLed();
}

// Covers a dialog destroyed without passing through `done`. The port is a child of the dialog, so
// it still exists here.
TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe()
{
    if (ComPortLeitor->isOpen())
        ComPortLeitor->close();
}

// A widget can get several show events in its life. The flag lets only the first run `FormShow`,
// as another run would wipe the box already found. Values the caller sets after the first show
// therefore do not reach the panels or the reader.
void TF_ImpressaoEtiquetasDetalhe::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    if (m_mostrado)
        return;
    m_mostrado = true;
    // The guard keeps an exception of the setup from escaping into Qt's event delivery.
    fl::ui::guard(this, [this] { FormShow(); });
}

void TF_ImpressaoEtiquetasDetalhe::FormShow()
{
    cancelou = false;
    parametroPeriferico = CarregaParametroBalanca(empresaLinha.toInt(), NomeTerminal());
    const bool estorno = origemChamada == QLatin1String("ESTORNO_PRODUCAO");
    pnlMotivoEstorno->setVisible(estorno);
    pnlMotivo->setVisible(!estorno);
    // Read here once, so both flags must be set before the dialog is shown.
    pnlPreEtiqueta->setVisible(vUtilizaPrePesagem || utilizaEsteiraAutomatizada);
    const bool serial = parametroPeriferico.TipoLeitor.trimmed() == QLatin1String("S");
    B_ConfigScanner->setVisible(false);
    // The port is opened only for a serial reader ("S") on a terminal that is not marked as having
    // no serial port. Only then is the settings button of use, so it is shown only then.
    if (parametroPeriferico.TerminalSemPortaSerial == 0 && serial) {
        AbrePortaLeitor(ComPortLeitor, *ComDataPacketLeitor, parametroPeriferico);
        B_ConfigScanner->setVisible(true);
    }
    atualizaLed();
    limpaDetalhes();
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    // The caller can force typing by disabling `rbLeitor` before the show. Its state is read
    // before it is changed below, so a serial reader does not enable it again.
    const bool leitorPermitido = rbLeitor->isEnabled();
    if (!serial || !leitorPermitido) {
        rbLeitor->setEnabled(serial && leitorPermitido);
        rbManual->setEnabled(true);
        rbManual->setChecked(true);
        Edit1->setFocus();
    } else {
        rbLeitor->setChecked(true);
        rbLeitor->setFocus();
    }
    // Called directly because `setChecked` on a button that is already checked emits nothing, and
    // the constructor has already checked "Manual".
    ajustaModo();
    SpeedButton2->setEnabled(false);
}

// Green for an open port, red for a closed one. The light does not follow the port by itself, so
// each place that opens or closes it must call this afterwards.
void TF_ImpressaoEtiquetasDetalhe::atualizaLed()
{
    ComLed3->setStyleSheet(ComPortLeitor->isOpen() ? QStringLiteral("background: #00c000; border-radius: 7px;")
                                                   : QStringLiteral("background: #c00000; border-radius: 7px;"));
}

// Makes the three boxes behave like radio buttons. Qt has already flipped the clicked box, so a
// click on the checked one would leave none checked; setting it again here prevents that.
void TF_ImpressaoEtiquetasDetalhe::marcaTipo(QCheckBox *tipo)
{
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        c->setChecked(c == tipo);
    ajustaModo();
}

// Derives the state of the fields from the current buttons, so it can run any number of times.
// Just the field of the checked kind can be typed in, and only in manual mode: with "Manual" and
// "Etiqueta" checked, `Edit1` is open while `Edit2` and `Edit4` are read-only. In reader mode all
// three are, but `processaLeitura` can still fill them.
void TF_ImpressaoEtiquetasDetalhe::ajustaModo()
{
    const bool manual = rbManual->isChecked();
    CheckBox2->setEnabled(manual && !modoSegundaVia && !modoEstorno);
    Edit1->setReadOnly(!(manual && CheckBox1->isChecked()));
    Edit2->setReadOnly(!(manual && CheckBox2->isChecked()));
    Edit4->setReadOnly(!(manual && CheckBox3->isChecked()));
    const QString vermelho = QStringLiteral("color: red;");
    rbLeitor->setStyleSheet(rbLeitor->isChecked() ? vermelho : QString());
    rbManual->setStyleSheet(rbManual->isChecked() ? vermelho : QString());
}

// Forgets the box found but leaves the number fields alone, because `pesquisaManual` reads the
// typed number after calling this.
void TF_ImpressaoEtiquetasDetalhe::limpaDetalhes()
{
    m_detalhe = {};
    for (QLabel *l : {Label4, lblDataProducao, lblQuantidade, lblNumeroSerie, lblPesoBruto, lblTara, lblPesoLiquido, lblLote,
                      lblUsuario, lblIdPreEtiqueta})
        l->clear();
    lblPreEtiqueta->setVisible(false);
    lblIdPreEtiqueta->setVisible(false);
}

// Makes `d` the current box: `detalhe()` returns it from now on and `idioma_padrao` passes its
// language to the caller.
void TF_ImpressaoEtiquetasDetalhe::mostraDetalhes(const DetalheEtiqueta &d)
{
    m_detalhe = d;
    Label4->setText(d.produto);
    lblDataProducao->setText(d.dataProducao.isValid() ? d.dataProducao.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    lblQuantidade->setText(d.quantidade);
    lblNumeroSerie->setText(d.numeroCaixa);
    lblPesoBruto->setText(peso(d.pesoBruto));
    lblTara->setText(peso(d.taraTotal));
    lblPesoLiquido->setText(peso(d.pesoLiquido));
    lblLote->setText(d.lote);
    lblUsuario->setText(d.usuarioCriacao);
    // Both labels appear only for a box that came from a pre-label, so an invalid or null id hides
    // the caption too.
    const bool pre = d.idPreEtiqueta.isValid() && !d.idPreEtiqueta.isNull();
    lblPreEtiqueta->setVisible(pre);
    lblIdPreEtiqueta->setVisible(pre);
    lblIdPreEtiqueta->setText(pre ? d.idPreEtiqueta.toString() : QString());
    idioma_padrao = d.idIdioma;
}

void TF_ImpressaoEtiquetasDetalhe::mensagem(const QString &texto)
{
    mensagemEstacao(this, texto);
}

// Handles one reading: clears the former box, takes the box number out of the code and looks it
// up. The trimmed packet stays in `DadosEntrada` even if the code is refused.
void TF_ImpressaoEtiquetasDetalhe::processaLeitura(const QString &pacote)
{
    Edit1->clear();
    Edit4->clear();
    limpaDetalhes();
    DadosEntrada = pacote.trimmed();
    const NumeroDoCodigo n = numeroCaixaDoCodigo(DadosEntrada, empresaLinha);
    // A code this dialog does not deal with is ignored without a message, before the port is
    // touched.
    if (!n.aplicavel)
        return;
    ComPortLeitor->setDiscardNull(true);
    // The destructor runs on every exit below, including an exception from the query. It drops
    // whatever the reader sent during the lookup or while a message was open, so an impatient
    // second scan is not processed afterwards, and then ends the discarding of null bytes.
    struct Restaura {
        fl::devices::SerialPort *p;
        ~Restaura()
        {
            p->clearBuffers();
            p->setDiscardNull(false);
        }
    } restaura{ComPortLeitor};
    if (n.erro) {
        mensagem(textoCodigoInvalido());
        return;
    }
    if (n.numero.isEmpty())
        return;
    // The checked kind decides how the number is searched and which field shows it; the barcode
    // itself does not.
    const bool pre = CheckBox3->isChecked();
    abreQ_Etiqueta(Q_Etiqueta, n.numero, pre);
    if (Q_Etiqueta.eof()) {
        SpeedButton2->setEnabled(false);
        mensagem(textoEtiquetaInexistenteLeitor());
        return;
    }
    (pre ? Edit4 : Edit1)->setText(n.numero);
    mostraDetalhes(leDetalhe(Q_Etiqueta));
    fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
    SpeedButton2->setEnabled(true);
}

// Looks up what was typed by the checked kind, in the order box or pre-label first, then product.
// Each refusal after a query disables OK before its message, so a box accepted earlier cannot be
// confirmed by mistake.
bool TF_ImpressaoEtiquetasDetalhe::pesquisaManual()
{
    // Closing the dialog moves the focus out of the number field, which calls this again. After a
    // cancel that must not query or show messages.
    if (cancelou)
        return false;
    const bool manual = rbManual->isChecked();
    if (manual && (CheckBox1->isChecked() || CheckBox3->isChecked())) {
        limpaDetalhes();
        const bool pre = CheckBox3->isChecked();
        const QString numero = (pre ? Edit4 : Edit1)->text().trimmed();
        if (numero.isEmpty())
            return false;
        if (parametroPeriferico.TipoLeitor.trimmed() == QLatin1String("L"))
            processaLeitura(numero);
        abreQ_Etiqueta(Q_Etiqueta, numero, pre);
        if (Q_Etiqueta.eof()) {
            SpeedButton2->setEnabled(false);
            mensagem(pre ? textoPreEtiquetaSemProducao(true, QString()) : textoEtiquetaInexistenteManual());
            return false;
        }
        const DetalheEtiqueta d = leDetalhe(Q_Etiqueta);
        // Reversing the last label has a time limit. Beyond it the whole operation ends, not just
        // this lookup: `abortou` tells the caller to stop and the dialog closes as rejected.
        // `done` is called only when the dialog is visible, since the lookup can also run without
        // it being shown.
        if (v_OrigemEstorno == QLatin1String("ULTIMA_ETIQUETA")) {
            const Recusa r = recusaTempoEstorno(d.limiteSegundosEtiqueta, parametrosCopia(empresaLinha).limiteTempoEstorno,
                                                d.dataEtiqueta);
            if (r) {
                fl::ui::showMessage(this, QStringLiteral("Atenção"), r.texto, QMessageBox::Warning);
                SpeedButton2->setEnabled(false);
                abortou = true;
                if (isVisible())
                    done(QDialog::Rejected);
                return false;
            }
        }
        // A pre-label can exist before any box was produced from it. The row is then found but has
        // no `idLoteEntrada`, and the message differs from that of an unknown number.
        if (pre && (!d.idLoteEntrada.isValid() || d.idLoteEntrada.isNull())) {
            SpeedButton2->setEnabled(false);
            mensagem(textoPreEtiquetaSemProducao(false, d.mensagemErro));
            return false;
        }
        mostraDetalhes(d);
        SpeedButton2->setEnabled(true);
        // The details are shown before the order is checked, so the operator sees which box was
        // refused. Any situation other than "A" takes OK away again.
        if (origemChamada == QLatin1String("ESTORNO_PRODUCAO") && situacaoOrdem(d.idTabelaPcp) != QLatin1String("A")) {
            SpeedButton2->setEnabled(false);
            mensagem(textoOrdemEncerrada(d.idTabelaPcp));
            return false;
        }
        return true;
    }
    // Reached with "Produto" checked, and also in reader mode, where a filled product code is
    // still searched.
    if (!Edit2->text().trimmed().isEmpty()) {
        limpaDetalhes();
        abreQ_ProdutoDetalhe(Q_Produto, Edit2->text());
        if (Q_Produto.eof()) {
            SpeedButton2->setEnabled(false);
            mensagem(textoProdutoInvalido());
            return false;
        }
        mostraDetalhes(leDetalhe(Q_Produto));
        // The product search also ends in a box, so its number is put in the field where a typed
        // label number would be.
        Edit1->setText(m_detalhe.numeroCaixa);
        SpeedButton2->setEnabled(true);
        return true;
    }
    return false;
}

// Picks a reason from the list of reversals or of second copies, according to `estorno`. A missing
// search form or a search closed without a choice leaves the typed code as it was.
void TF_ImpressaoEtiquetasDetalhe::pesquisaMotivo(QLineEdit *edit, bool estorno)
{
    if (!F_PesquisaGlobal5)
        return;
    const QString sql = estorno ? QStringLiteral("SELECT /*PRG# 4903*/ M.ID_MOTIVO_ESTORNO \"Código\", M.DESCRICAO \"Descrição\""
                                                 "  FROM TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO M")
                                : QStringLiteral("SELECT /*PRG# 4903*/ M.ID_MOTIVO_SEGUNDA_VIA \"Código\", M.DESCRICAO \"Descrição\""
                                                 "  FROM TARVO_PCP.MOTIVO_SEGUNDA_VIA M");
    const QVariant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch);
    if (v.isNull())
        return;
    edit->setText(v.toString());
    // `setText` causes no focus change, so the description is refreshed by a direct call.
    saiMotivo(edit, estorno ? lblDescricaoMotivoEstorno : lblDescricaoMotivo, estorno);
}

// A code that does not exist gives an empty description, the same sign `SpeedButton2Click` uses to
// refuse it.
void TF_ImpressaoEtiquetasDetalhe::saiMotivo(QLineEdit *edit, QLabel *descricao, bool estorno)
{
    descricao->setText(estorno ? descricaoMotivoEstorno(edit->text()) : descricaoMotivoSegundaVia(edit->text()));
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton2Click()
{
    // F5 calls this without going through the button, so the disabled state has to be tested here;
    // otherwise the key would accept a refused box.
    if (!SpeedButton2->isEnabled())
        return;
    if (origemChamada == QLatin1String("ESTORNO_PRODUCAO")) {
        // A cancelled box cannot be reversed again unless its weighing was generated by the
        // automated process: `cancelado` 1 with `pesagemGeradaProcessoAutom` 0 is refused, 1 with
        // 1 goes on.
        if (Q_Etiqueta.active() && m_detalhe.cancelado == 1 && m_detalhe.pesagemGeradaProcessoAutom == 0) {
            mensagem(textoEtiquetaCancelada());
            return;
        }
        const QString codigo = edtMotivoEstorno->text().trimmed();
        if (codigo.isEmpty()) {
            mensagem(textoMotivoEstornoVazio());
            edtMotivoEstorno->setFocus();
            return;
        }
        // Looked up again instead of trusting the label beside the field: F5 does not move the
        // focus, so the label may still describe the former code.
        if (descricaoMotivoEstorno(codigo).isEmpty()) {
            mensagem(textoMotivoEstornoInexistente(codigo));
            edtMotivoEstorno->setFocus();
            return;
        }
    } else {
        // Every origin other than "ESTORNO_PRODUCAO" comes here, including the default "NORMAL",
        // so a second-copy reason is required for all of them.
        const QString codigo = Edit3->text().trimmed();
        if (codigo.isEmpty()) {
            mensagem(textoMotivoSegundaViaVazio());
            Edit3->setFocus();
            return;
        }
        if (descricaoMotivoSegundaVia(codigo).isEmpty()) {
            mensagem(recusaMotivoSegundaViaInexistente(codigo));
            Edit3->setFocus();
            return;
        }
    }
    done(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton1Click()
{
    // Set before closing, so that a focus change caused by the closing finds it already true in
    // `pesquisaManual`.
    cancelou = true;
    done(QDialog::Rejected);
}

void TF_ImpressaoEtiquetasDetalhe::B_ConfigScannerClick()
{
    // The port is closed while its settings are edited and opened again below whether or not they
    // were accepted; only accepted settings are written to PORT.INI.
    if (ComPortLeitor->isOpen())
        ComPortLeitor->close();
    if (fl::devices::showSerialSettingsDialog(*ComPortLeitor, this))
        GravaConfiguracaoPorta(ComPortLeitor, QString(), QStringLiteral("PORT.INI"));
    ComPortLeitor->open();
    // Drops anything received around the reopening, so that a partial code is not joined to the
    // next reading. The light then shows whether the port really opened.
    ComPortLeitor->clearBuffers();
    atualizaLed();
}

void TF_ImpressaoEtiquetasDetalhe::closeEvent(QCloseEvent *event)
{
    // The window's close box counts as a cancel. The flag is set before the base class handles the
    // event, for the same reason as in `SpeedButton1Click`.
    cancelou = true;
    TFilter5::closeEvent(event);
}

// OK, cancel and the expired time limit all end here, so the port is released for other screens
// whatever the result `r` is.
void TF_ImpressaoEtiquetasDetalhe::done(int r)
{
    // Closing the dialog closes the reader port.
    FechaPortaComunicacao(ComPortLeitor);
    atualizaLed();
    TFilter5::done(r);
}
