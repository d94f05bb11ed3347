/*
 * Finds one box by its label, shows its data in a grid of labels and, when retirar is set, takes
 * it off its pallet. A whole barcode, from the serial reader or from a keyboard reader typing into
 * Edit1, goes through processaCodigo, which extracts the box number; with a serial reader, typed
 * text is already that number and skips this step. Both routes end in abreCaixa, which runs
 * Q_LoteEntrada. The detail labels, the enabled state of OK and the removal all depend on that
 * query's current row. Decoding a barcode needs the pallet screen open, since its datasets hold
 * the barcode layouts.
 */
#include "pallet/U_PalletConsulta.h"

#include "common/routines/Rotinas.h"
#include "pallet/ApoioTelas.h"
#include "pallet/U_Pallet.h"
#include "pallet/rules/RetiradaPallet.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Sound.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::pallet;

namespace {
const QString kPeso = QStringLiteral("##,###,##0.000");
}

TF_PalletConsulta::TF_PalletConsulta(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PalletConsulta"));
    setWindowTitle(QStringLiteral("Consulta Caixa"));
    resize(720, 460);
    B_Sair->setText(QStringLiteral("<F10> &Sair"));
    SpeedButton4 = addToolButton(QStringLiteral("SpeedButton4"), QStringLiteral("<F5> &OK"));
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("<F4> &Cancel"));
    SpeedButton3 = addToolButton(QStringLiteral("SpeedButton3"), QStringLiteral("<F8> Configurar"));
    // OK and Cancel start hidden, but the F4 binding works regardless and the F5 binding only
    // tests whether OK is enabled.
    fl::pallet::mostraBotao(SpeedButton4, false);
    fl::pallet::mostraBotao(SpeedButton2, false);
    SpeedButton4->setEnabled(false);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Etiqueta"), ClientArea);
    QFont f = rotulo->font();
    f.setBold(true);
    f.setPixelSize(16);
    rotulo->setFont(f);
    linha->addWidget(rotulo);
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(f);
    linha->addWidget(Edit1, 1);
    SpeedButton1 = botaoPesquisa(ClientArea, QStringLiteral("SpeedButton1"), QStringLiteral("<F9>"));
    linha->addWidget(SpeedButton1);
    layout->addLayout(linha);

    GroupBox1 = new QGroupBox(QStringLiteral("Detalhes"), ClientArea);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    // Caption, dataset column, grid row, grid column, column span and weight flag. The grid is
    // four columns wide: Lote starts at column 0 of row 1 and spans 2, so the next field in that
    // row starts at column 2.
    const struct {
        const char *legenda;
        const char *campo;
        int linha, coluna, colunas;
        bool peso;
    } campos[] = {
        {"Produto", "DESCRICAO", 0, 0, 4, false},          {"Lote", "NUMERO_LOTE", 1, 0, 2, false},
        {"Data de Produção", "DATA_PRODUCAO", 1, 2, 1, false}, {"Quantidade", "QUANTIDADE", 1, 3, 1, false},
        {"Número de Série", "NUMERO_CAIXA", 2, 0, 1, false},   {"Peso Bruto", "PESO_BRUTO", 2, 1, 1, true},
        {"Tara", "TARA_TOTAL", 2, 2, 1, true},                 {"Peso Líquido", "PESO_LIQUIDO", 2, 3, 1, true},
        {"Pallet", "ID_PALLET", 3, 0, 1, false},               {"Situação do Pallet", "SITUACAO", 3, 1, 1, false},
        {"Endereço", "ENDERECO", 3, 2, 1, false},              {"Câmara", "CAMARA", 3, 3, 1, false},
    };
    // The dataset column name travels as the label's object name, which mostraCaixa uses to find
    // the value; renaming a label would break its lookup. Only weights carry a mask, the others an
    // empty format.
    for (const auto &c : campos) {
        QLabel *v = campoDetalhe(g, c.linha, c.coluna, QString::fromUtf8(c.legenda), QString::fromLatin1(c.campo), c.colunas);
        m_campos.append({v, c.peso ? kPeso : QString()});
    }
    layout->addWidget(GroupBox1, 1);

    Q_LoteEntrada.setSql(QString::fromUtf8(telas_pallet_sql::ConsultaCaixa));
    leitor = new LeitorTela(this, QStringLiteral("ComPort2"), [this](const QString &t) { processaCodigo(t); });

    connect(SpeedButton1, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton4Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
    keys().bind(QKeyCombination(Qt::Key_F10), [this] { B_SairClick(); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { SpeedButton1Click(); });
    // Qt reports the main key as Return and the keypad one as Enter with a keypad modifier, hence
    // the separate bindings for one search action.
    keys().bind(QKeyCombination(Qt::Key_Return), [this] { SpeedButton1Click(); });
    keys().bind(QKeyCombination(Qt::Key_Enter), [this] { SpeedButton1Click(); });
    keys().bind(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), [this] { SpeedButton1Click(); });
    keys().bind(QKeyCombination(Qt::Key_F5), [this] { if (SpeedButton4->isEnabled()) SpeedButton4Click(); });
    keys().bind(QKeyCombination(Qt::Key_F4), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_F8), [this] { if (SpeedButton3->isVisible()) SpeedButton3Click(); });
}

TF_PalletConsulta::~TF_PalletConsulta()
{
    leitor->fecha();
}

void TF_PalletConsulta::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; running FormShow then would disable OK and open the reader again.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_PalletConsulta::FormShow()
{
    SpeedButton4->setEnabled(false);
    leitor->carregaParametro();
    // Without a serial reader there is no port to open or configure, so Configurar is hidden and
    // Edit1 receives the input.
    if (!leitor->serial()) {
        fl::pallet::mostraBotao(SpeedButton3, false);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    fl::pallet::mostraBotao(SpeedButton3, true);
    // A port that fails to open is only reported; the screen stays usable because the box number
    // can still be typed.
    if (!leitor->abre())
        mensagemTela(textos_retirada::leitorNaoIniciado + leitor->porta->portName(), leitor);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TF_PalletConsulta::SpeedButton3Click()
{
    leitor->configura(this, true);
}

void TF_PalletConsulta::SpeedButton1Click()
{
    if (Edit1->text().isEmpty())
        return;
    numero_caixa = Edit1->text();
    if (!leitor->serial()) {
        // A keyboard reader types the whole barcode.
        processaCodigo(Edit1->text());
        // Leaves the text selected so that the next scan overwrites it instead of being appended.
        Edit1->selectAll();
        return;
    }
    // With a serial reader the typed text is the box number itself.
    abreCaixa(numero_caixa.trimmed());
}

// Runs the lookup for a plain box number. The labels are refilled before the empty check, so they
// follow the new result even when no box is found.
void TF_PalletConsulta::abreCaixa(const QString &numero)
{
    Q_LoteEntrada.close();
    Q_LoteEntrada.param(QStringLiteral("numero_caixa")).setText(numero);
    Q_LoteEntrada.open();
    mostraCaixa();
    // Set on each search, so a failed lookup after a successful one disables OK again and a
    // removal cannot start without a box.
    SpeedButton4->setEnabled(!Q_LoteEntrada.isEmpty());
    if (Q_LoteEntrada.isEmpty())
        mensagemTela(textos_retirada::caixaNaoLocalizada, leitor);
    else
        fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
}

void TF_PalletConsulta::mostraCaixa()
{
    for (const auto &[rotulo, formato] : m_campos)
        rotulo->setText(textoCampo(Q_LoteEntrada, rotulo->objectName(), formato));
}

void TF_PalletConsulta::processaCodigo(const QString &texto)
{
    DadosEntrada = texto.trimmed();
    // Its destructor restarts the reader and clears DadosEntrada on each way out, including the
    // exception thrown just below; it must therefore be declared before the first check.
    struct Fim {
        TF_PalletConsulta *t;
        ~Fim()
        {
            t->leitor->reinicia();
            t->DadosEntrada.clear();
        }
    } fim{this};
    if (!F_Pallet)
        throw fl::ui::UserError(QStringLiteral("A tela de pallets não está aberta."));
    const NumeroCaixaLido lido =
        numeroCaixaDoCodigo(F_Pallet->dados(), DadosEntrada, static_cast<int>(EmpresaAtual().toLongLong()));
    if (lido.resultado == NumeroCaixaLido::Resultado::NaoParametrizado) {
        fl::ui::information(this, textos_retirada::naoParametrizado);
        return;
    }
    // Reading stays suspended during the lookup and its messages; the guard above resumes it on
    // return.
    leitor->suspende();
    if (lido.resultado == NumeroCaixaLido::Resultado::Invalido) {
        mensagemTela(textos_retirada::codigoInvalido, leitor);
        return;
    }
    numero_caixa = lido.numero;
    // Replaces the raw barcode with the extracted number, so the field shows what was really
    // searched.
    Edit1->setText(lido.numero);
    abreCaixa(lido.numero);
    Edit1->selectAll();
}

// Without retirar, OK merely closes the window. With it, a box whose ID_PALLET is null gets a
// message and nothing is removed, but the dialog still ends with accept. The removal uses
// ID_LOTE_ENTRADA from the loaded row, not the text in Edit1. If retiraCaixaPallet throws, the
// closing steps are skipped.
void TF_PalletConsulta::SpeedButton4Click()
{
    if (retirar) {
        const QVariant idPallet = DadosPallet::valor(Q_LoteEntrada, QStringLiteral("ID_PALLET"));
        if (idPallet.isNull()) {
            mensagemTela(textos_retirada::semPallet, leitor);
        } else {
            retiraCaixaPallet(DadosPallet::valor(Q_LoteEntrada, QStringLiteral("ID_LOTE_ENTRADA")));
            mensagemTela(textos_retirada::caixaRetirada, leitor);
            fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
        }
    }
    fecha();
    accept();
}

void TF_PalletConsulta::SpeedButton2Click()
{
    fecha();
    reject();
}

void TF_PalletConsulta::B_SairClick()
{
    fecha();
    TF_Single_Form5::B_SairClick();
}

// Reached more than once per closing: Cancel calls it, then reject leads to done, which calls it
// again. Closing the reader must therefore tolerate repetition.
void TF_PalletConsulta::fecha()
{
    leitor->fecha();
}

// QDialog routes accept and reject through done, so the port is released whichever of them ends
// the dialog.
void TF_PalletConsulta::done(int result)
{
    fecha();
    TF_Single_Form5::done(result);
}
