/*
 * Shows the production balance in a non-modal window that refreshes itself from a timer. Each tick
 * asks the station for the current order and product keys, queries the balance, keeps the result
 * in m_saldo and copies it to the labels. The timer runs only between the show and hide events, so
 * a hidden window makes no queries.
 */
#include "station/U_ImpressaoEtiquetaSaldoProducao.h"

#include "platform/ui/Guard.h"
#include "station/rules/EmissaoEtiqueta.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The label belongs to the parent given, but the caller must still put it in a layout.
QLabel *valor(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

} // namespace

TF_ImpressaoEtiquetaSaldoProducao::TF_ImpressaoEtiquetaSaldoProducao(QWidget *parent) : TF_Pesquisa5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaSaldoProducao"));
    setWindowTitle(QStringLiteral("Saldo Produção"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *form = new QFormLayout(Panel1);
    ID_TABELA_PCP = valor(Panel1, QStringLiteral("ID_TABELA_PCP"));
    CONTRATO = valor(Panel1, QStringLiteral("CONTRATO"));
    CLIENTE = valor(Panel1, QStringLiteral("CLIENTE"));
    QUANTIDADE_PRODUZIR = valor(Panel1, QStringLiteral("QUANTIDADE_PRODUZIR"));
    form->addRow(QStringLiteral("Ordem de Produção"), ID_TABELA_PCP);
    form->addRow(QStringLiteral("Contrato"), CONTRATO);
    form->addRow(QStringLiteral("Cliente"), CLIENTE);
    form->addRow(QStringLiteral("Quantidade Estimada"), QUANTIDADE_PRODUZIR);
    layout->addWidget(Panel1);
    GroupBox1 = new QGroupBox(QStringLiteral("Produzida"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QUANTIDADE_PRODUZIDA = valor(GroupBox1, QStringLiteral("QUANTIDADE_PRODUZIDA"));
    (new QVBoxLayout(GroupBox1))->addWidget(QUANTIDADE_PRODUZIDA);
    GroupBox2 = new QGroupBox(QStringLiteral("Falta Produzir"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    FALTA_PRODUZIR = valor(GroupBox2, QStringLiteral("FALTA_PRODUZIR"));
    (new QVBoxLayout(GroupBox2))->addWidget(FALTA_PRODUZIR);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    // Created stopped; showEvent starts it.
    TimerSaldo = new QTimer(this);
    TimerSaldo->setObjectName(QStringLiteral("TimerSaldo"));
    TimerSaldo->setInterval(2000);
    connect(TimerSaldo, &QTimer::timeout, this, fl::ui::guarded(this, [this] { TimerSaldoTimer(); }));
    // Closing hides the window, and hideEvent then stops the timer.
    connect(Sair1, &QAction::triggered, this, &QDialog::close);
    resize(420, 260);
}

void TF_ImpressaoEtiquetaSaldoProducao::showEvent(QShowEvent *event)
{
    TF_Pesquisa5::showEvent(event);
    // start() does not fire at once: the first refresh comes one interval, 2 seconds, after
    // showing, unless TimerSaldoTimer is called directly.
    TimerSaldo->start();
}

void TF_ImpressaoEtiquetaSaldoProducao::hideEvent(QHideEvent *event)
{
    TimerSaldo->stop();
    TF_Pesquisa5::hideEvent(event);
}

// The keys are read again on each tick, so the window follows the station when its operator
// changes product or order. Without the callback both keys are null and the query runs with them.
void TF_ImpressaoEtiquetaSaldoProducao::TimerSaldoTimer()
{
    const std::pair<QVariant, QVariant> k = chaves ? chaves() : std::pair<QVariant, QVariant>();
    // The whole record is replaced, so nothing from the previous product remains in m_saldo.
    m_saldo = fl::station::consultaSaldoProducao(k.first, k.second);
    ID_TABELA_PCP->setText(m_saldo.ID_TABELA_PCP.toString());
    CONTRATO->setText(m_saldo.CONTRATO);
    CLIENTE->setText(m_saldo.CLIENTE);
    // With no balance found the quantities are left blank, since a formatted zero would read as a
    // real balance of nothing. The identification labels above have no such test and show whatever
    // the record holds.
    const auto mostra = [this](QLabel *l, double v) { l->setText(m_saldo.encontrado ? fl::station::formataQuantidade(v) : QString()); };
    mostra(QUANTIDADE_PRODUZIR, m_saldo.QUANTIDADE_PRODUZIR);
    mostra(QUANTIDADE_PRODUZIDA, m_saldo.QUANTIDADE_PRODUZIDA);
    mostra(FALTA_PRODUZIR, m_saldo.FALTA_PRODUZIR);
}
