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

    layout->addWidget(detalhesCaixa(ClientArea, false, m_campos), 1);

    Q_LoteEntrada.setSql(QString::fromUtf8(telas_pallet_sql::CaixaManual));
    leitor = new LeitorTela(this, QStringLiteral("ComPort2"), [this](const QString &t) { processaCodigo(t); });
    m_busca = {this, Edit1, leitor, &Q_LoteEntrada, &m_campos, SpeedButton2, &numero_caixa, &DadosEntrada};

    connect(SpeedButton3, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton4Click(); }));
    keys().bind(QKeyCombination(Qt::Key_F5), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_F4), [this] { SpeedButton1Click(); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { SpeedButton3Click(); });
    keys().bind(QKeyCombination(Qt::Key_Return), [this] { SpeedButton3Click(); });
    keys().bind(QKeyCombination(Qt::Key_Enter), [this] { SpeedButton3Click(); });
    keys().bind(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), [this] { SpeedButton3Click(); });
    keys().bind(QKeyCombination(Qt::Key_F8), [this] { if (leitor->serial()) SpeedButton4Click(); });
}

TF_PalletManualDetalhe::~TF_PalletManualDetalhe()
{
    leitor->fecha();
}

void TF_PalletManualDetalhe::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_PalletManualDetalhe::FormShow()
{
    leitor->carregaParametro();
    if (!leitor->serial()) {
        SpeedButton4->setVisible(false);
    } else {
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

void TF_PalletManualDetalhe::SpeedButton3Click()
{
    m_busca.pesquisa();
}

void TF_PalletManualDetalhe::processaCodigo(const QString &texto)
{
    m_busca.processaCodigo(texto);
}

void TF_PalletManualDetalhe::SpeedButton2Click()
{
    if (!fl::ui::leaveFocusedControl(this))
        return;
    if (tipoProcesso != 1 && !F_Pallet)
        throw fl::ui::UserError(QStringLiteral("A tela de pallets não está aberta."));
    const ResultadoAlocacao r = tipoProcesso == 1 ? retiraCaixaManual(Q_LoteEntrada, *this)
                                                  : adicionaCaixaManual(F_Pallet->dados(), Q_LoteEntrada, m_manual->Q_Pallet, *this);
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
