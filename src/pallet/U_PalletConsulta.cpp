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

TF_PalletConsulta::TF_PalletConsulta(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PalletConsulta"));
    setWindowTitle(QStringLiteral("Consulta Caixa"));
    resize(720, 460);
    B_Sair->setText(QStringLiteral("<F10> &Sair"));
    SpeedButton4 = addToolButton(QStringLiteral("SpeedButton4"), QStringLiteral("<F5> &OK"));
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("<F4> &Cancel"));
    SpeedButton3 = addToolButton(QStringLiteral("SpeedButton3"), QStringLiteral("<F8> Configurar"));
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

    GroupBox1 = detalhesCaixa(ClientArea, true, m_campos);
    layout->addWidget(GroupBox1, 1);

    Q_LoteEntrada.setSql(QString::fromUtf8(telas_pallet_sql::ConsultaCaixa));
    leitor = new LeitorTela(this, QStringLiteral("ComPort2"), [this](const QString &t) { processaCodigo(t); });
    m_busca = {this, Edit1, leitor, &Q_LoteEntrada, &m_campos, SpeedButton4, &numero_caixa, &DadosEntrada};

    connect(SpeedButton1, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton4Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
    keys().bind(QKeyCombination(Qt::Key_F10), [this] { B_SairClick(); });
    keys().bind(QKeyCombination(Qt::Key_F9), [this] { SpeedButton1Click(); });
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
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { FormShow(); });
}

void TF_PalletConsulta::FormShow()
{
    SpeedButton4->setEnabled(false);
    leitor->carregaParametro();
    if (!leitor->serial()) {
        fl::pallet::mostraBotao(SpeedButton3, false);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    fl::pallet::mostraBotao(SpeedButton3, true);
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
    m_busca.pesquisa();
}

void TF_PalletConsulta::processaCodigo(const QString &texto)
{
    m_busca.processaCodigo(texto);
}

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

void TF_PalletConsulta::fecha()
{
    leitor->fecha();
}

void TF_PalletConsulta::done(int result)
{
    fecha();
    TF_Single_Form5::done(result);
}
