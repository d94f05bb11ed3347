/*
 * Loads one box at a time, shows its data and, on OK, hands it to the allocation rules. Text from
 * the reader goes through processaCodigo, which turns it into a box number, while a number typed
 * beside a serial reader goes straight to abreCaixa. Both routes end in Q_LoteEntrada, whose row
 * fills the labels, sets the state of OK and is what the rules work on. The form passes itself to
 * those rules as their TelaAlocacao, so their messages, questions and sounds come back to the
 * overrides at the end.
 */
#include "pallet/U_PalletManualDetalhe.h"

#include "common/routines/Rotinas.h"
#include "pallet/ApoioTelas.h"
#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "pallet/U_PalletManual.h"
#include "pallet/rules/TelasPalletSql.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Controls.h"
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

// The manual screen is only remembered here and is read on OK when a box is added, so it has to
// outlive this dialog.
TF_PalletManualDetalhe::TF_PalletManualDetalhe(TF_PalletManual *manual, QWidget *parent)
    : TFilter5(parent), m_manual(manual)
{
    setObjectName(QStringLiteral("F_PalletManualDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Pallet Manual"));
    resize(640, 380);
    SpeedButton2->setText(QStringLiteral("<F5> &OK"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));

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
    SpeedButton3 = botaoPesquisa(ClientArea, QStringLiteral("SpeedButton3"), QStringLiteral("<F9>"));
    linha->addWidget(SpeedButton3);
    SpeedButton4 = botaoPesquisa(ClientArea, QStringLiteral("SpeedButton4"), QStringLiteral("<F8> Configurar"));
    linha->addWidget(SpeedButton4);
    layout->addLayout(linha);

    auto *grupo = new QGroupBox(QStringLiteral("Detalhes"), ClientArea);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(grupo);
    const QString peso = QStringLiteral("##,###,##0.000");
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
    };
    // abreCaixa asks for each value by the label's objectName, so the column name passed here has
    // to end up there. An empty mask means that the value is not a weight.
    for (const auto &c : campos) {
        QLabel *v = campoDetalhe(g, c.linha, c.coluna, QString::fromUtf8(c.legenda), QString::fromLatin1(c.campo), c.colunas);
        m_campos.append({v, c.peso ? peso : QString()});
    }
    layout->addWidget(grupo, 1);

    Q_LoteEntrada.setSql(QString::fromUtf8(telas_pallet_sql::CaixaManual));
    leitor = new LeitorTela(this, QStringLiteral("ComPort2"), [this](const QString &t) { processaCodigo(t); });

    connect(SpeedButton3, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton4Click(); }));
    keys().bind(QKeyCombination(Qt::Key_F5), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_F4), [this] { SpeedButton1Click(); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { SpeedButton3Click(); });
    keys().bind(QKeyCombination(Qt::Key_Return), [this] { SpeedButton3Click(); });
    keys().bind(QKeyCombination(Qt::Key_Enter), [this] { SpeedButton3Click(); });
    // The Enter of the numeric keypad arrives with KeypadModifier set, so it needs a binding of
    // its own.
    keys().bind(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), [this] { SpeedButton3Click(); });
    // F8 tests for a serial reader itself, because FormShow only hides the button.
    keys().bind(QKeyCombination(Qt::Key_F8), [this] { if (leitor->serial()) SpeedButton4Click(); });
}

TF_PalletManualDetalhe::~TF_PalletManualDetalhe()
{
    leitor->fecha();
}

void TF_PalletManualDetalhe::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not reopen the reader or move the focus.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_PalletManualDetalhe::FormShow()
{
    leitor->carregaParametro();
    if (!leitor->serial()) {
        SpeedButton4->setVisible(false);
    } else {
        // Shown again explicitly, since an earlier showing without a serial reader may have hidden
        // it.
        SpeedButton4->setVisible(true);
        leitor->abre(); // a port that does not open leaves typing
    }
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

void TF_PalletManualDetalhe::SpeedButton4Click()
{
    // The settings are neither stored nor applied here.
    leitor->configura(this, false);
}

// Without a serial reader the field may hold a whole label code, so it is decoded like a read.
// With one, the typed text is taken as the box number itself.
void TF_PalletManualDetalhe::SpeedButton3Click()
{
    if (Edit1->text().isEmpty())
        return;
    numero_caixa = Edit1->text();
    if (!leitor->serial()) {
        processaCodigo(Edit1->text());
        // processaCodigo selects the text only after an accepted code. Selecting it here covers
        // the refusals too, so the next input replaces the old one.
        Edit1->selectAll();
        return;
    }
    abreCaixa(numero_caixa.trimmed());
}

void TF_PalletManualDetalhe::abreCaixa(const QString &numero)
{
    Q_LoteEntrada.close();
    // Bound as text, so leading zeros of the number reach the query.
    Q_LoteEntrada.param(QStringLiteral("numero_caixa")).setText(numero);
    Q_LoteEntrada.open();
    for (const auto &[rotulo, formato] : m_campos)
        rotulo->setText(textoCampo(Q_LoteEntrada, rotulo->objectName(), formato));
    // Set on every lookup, so a box not found after a good one disables the button again.
    SpeedButton2->setEnabled(!Q_LoteEntrada.isEmpty());
    if (Q_LoteEntrada.isEmpty())
        mensagem(textos_retirada::caixaNaoLocalizada);
    else
        somOk();
}

void TF_PalletManualDetalhe::processaCodigo(const QString &texto)
{
    DadosEntrada = texto.trimmed();
    // The destructor of Fim runs on every way out, exceptions included: the reader starts again
    // and DadosEntrada is emptied. A new early return needs no cleanup of its own.
    struct Fim {
        TF_PalletManualDetalhe *t;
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
    leitor->suspende();
    if (lido.resultado == NumeroCaixaLido::Resultado::Invalido) {
        // The read is refused with a message and the error sound, never silently.
        mensagem(textos_retirada::codigoInvalido);
        return;
    }
    // Replaces the raw text that SpeedButton3Click may have stored with the decoded number.
    numero_caixa = lido.numero;
    Edit1->setText(lido.numero);
    abreCaixa(lido.numero);
    Edit1->selectAll();
}

void TF_PalletManualDetalhe::SpeedButton2Click()
{
    if (!fl::ui::leaveFocusedControl(this))
        return;
    // Only adding needs the pallet screen, because it takes its dados(). Removing a box works
    // without it.
    if (tipoProcesso != 1 && !F_Pallet)
        throw fl::ui::UserError(QStringLiteral("A tela de pallets não está aberta."));
    // Only the value 1 removes; any other tipoProcesso adds to the pallet in the manual screen's
    // Q_Pallet.
    const ResultadoAlocacao r = tipoProcesso == 1 ? retiraCaixaManual(Q_LoteEntrada, *this)
                                                  : adicionaCaixaManual(F_Pallet->dados(), Q_LoteEntrada, m_manual->Q_Pallet, *this);
    // A refusal keeps the dialog open, so the operator can read another box.
    if (r != ResultadoAlocacao::Recusada) {
        leitor->fecha();
        accept();
    }
}

void TF_PalletManualDetalhe::SpeedButton1Click()
{
    TFilter5::SpeedButton1Click();
    leitor->fecha();
}

void TF_PalletManualDetalhe::done(int result)
{
    // accept() and reject() both pass through here, so the reader is closed however the dialog
    // ends. After OK this is a repeated call, which fecha has to tolerate.
    leitor->fecha();
    TFilter5::done(result);
}

// --- what the allocation rules ask ------------------------------------------------------------

void TF_PalletManualDetalhe::mensagem(const QString &texto)
{
    mensagemTela(texto, leitor);
}

void TF_PalletManualDetalhe::mensagemFixa(const QString &texto, int pontos)
{
    // The namespace must be spelled out, since inside the class the plain name finds this member
    // and hides the function.
    fl::pallet::mensagemFixa(texto, pontos, leitor);
}

bool TF_PalletManualDetalhe::perguntaFixa(const QString &texto, int pontos)
{
    return fl::pallet::perguntaFixa(texto, pontos, leitor);
}

bool TF_PalletManualDetalhe::pergunta(const QString &texto)
{
    return perguntaTela(texto, leitor);
}

void TF_PalletManualDetalhe::suspendeLeitor()
{
    leitor->suspende();
}

void TF_PalletManualDetalhe::reiniciaLeitor()
{
    leitor->reinicia();
}

void TF_PalletManualDetalhe::somOk()
{
    fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
}

// A full pallet is closed here, by its own id: the pallet screen's current pallet may be
// another one.
void TF_PalletManualDetalhe::encerraPallet(const QString &idPallet)
{
    // The pallet is closed before the label question, so answering no leaves it closed and merely
    // unprinted.
    fechaPallet(idPallet.toDouble());
    mensagem(textos_leitura::palletJaConcluido);
    if (!F_Pallet || F_Pallet->dados().impEtiquetaMontagemPallet() != 1)
        return;
    if (!pergunta(textos_leitura::perguntaImprimir))
        return;
    if (fl::pallet::hasLabelJobStarter())
        F_Pallet->ImprimeEtiquetaPalletPadrao(idPallet.toDouble());
    else
        F_Pallet->etiquetaIndisponivel();
}
