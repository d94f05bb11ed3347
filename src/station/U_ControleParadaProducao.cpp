/*
 * Records production stops on a workstation and keeps the operator on a full-screen clock until a
 * reason is given or the session is logged off. A manual request or the idle detector's signal
 * sets dataInicial and goes through iniciaParada, which writes the record; gerenciarParada instead
 * picks up a stop already open for the terminal. Both paths end in mostraParada, which blocks in a
 * modal loop with the detector off and turns it on again afterwards. While the window is up,
 * showEvent loads the categories, the two grids record the choice and sair closes the record.
 * gerenciarParada comes first in normal use, since it gives the detector its interval.
 */
#include "station/U_ControleParadaProducao.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::station;

namespace {

// Item data role under which both grids keep the database id of their row, stored as a double.
constexpr int kIdRole = Qt::UserRole + 1;
// The decimal is the same colour with blue in the high byte: 13553407 is 0xCECEFF, so red is FF
// and green and blue are CE.
const QColor kTileNormal(0xFF, 0xCE, 0xCE); // 13553407
const QColor kTileEscolhido(Qt::yellow);

QListWidget *grade(const QString &nome, QWidget *parent)
{
    auto *g = new QListWidget(parent);
    g->setObjectName(nome);
    g->setViewMode(QListView::IconMode);
    g->setResizeMode(QListView::Adjust);
    g->setMovement(QListView::Static);
    g->setGridSize(QSize(180, 60));
    g->setWordWrap(true);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// Colours follow the selection only when this runs, because no selection signal is connected to
// it. Call it after filling a grid and after each change of selection, or the yellow tile no
// longer matches the chosen one.
void pintaGrade(QListWidget *g)
{
    for (int i = 0; i < g->count(); ++i)
        g->item(i)->setBackground(g->item(i)->isSelected() ? kTileEscolhido : kTileNormal);
}

} // namespace

TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget *parent)
    : TF_Single_Form5(parent), m_detector(new DetectorOcioso(this))
{
    setObjectName(QStringLiteral("F_ControleParadaProducao"));
    setWindowTitle(QStringLiteral("Controle Parada Produção"));
    // The stop is left through "&Voltar" only (Esc runs the same check).
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Sair)
            a->setVisible(false);
    B_Logoff = addToolButton(QStringLiteral("B_Logoff"), QStringLiteral("&Logoff"), QStringLiteral("Logoff na aplicação"));
    B_Voltar = addToolButton(QStringLiteral("B_Voltar"), QStringLiteral("&Voltar"));
    ToolBar1->setOrientation(Qt::Vertical);

    auto *lay = new QVBoxLayout(ClientArea);
    lblTitulo = new QLabel(QStringLiteral("Estação de Trabalho Parada"), ClientArea);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    QFont f = lblTitulo->font();
    f.setPointSize(28);
    f.setBold(true);
    lblTitulo->setFont(f);
    lay->addWidget(lblTitulo);

    auto *topo = new QHBoxLayout;
    auto *rotuloDesde = new QLabel(QStringLiteral("Parado desde"), ClientArea);
    lblParadoDesde = new QLabel(ClientArea);
    lblParadoDesde->setObjectName(QStringLiteral("lblParadoDesde"));
    lblCronometro = new QLabel(QStringLiteral("00:00:00"), ClientArea);
    lblCronometro->setObjectName(QStringLiteral("lblCronometro"));
    QFont fc = lblCronometro->font();
    fc.setPointSize(36);
    fc.setBold(true);
    lblCronometro->setFont(fc);
    topo->addWidget(rotuloDesde);
    topo->addWidget(lblParadoDesde);
    topo->addStretch();
    topo->addWidget(lblCronometro);
    lay->addLayout(topo);

    DBCtrlGrid1 = grade(QStringLiteral("DBCtrlGrid1"), ClientArea);
    DBCtrlGrid2 = grade(QStringLiteral("DBCtrlGrid2"), ClientArea);
    lay->addWidget(DBCtrlGrid1, 1);
    lay->addWidget(DBCtrlGrid2, 1);

    auto *rodape = new QGridLayout;
    lblOperador = new QLabel(ClientArea);
    lblOperador->setObjectName(QStringLiteral("lblOperador"));
    lblEstacaoTrabalho = new QLabel(ClientArea);
    lblEstacaoTrabalho->setObjectName(QStringLiteral("lblEstacaoTrabalho"));
    lblLinhaProducao = new QLabel(ClientArea);
    lblLinhaProducao->setObjectName(QStringLiteral("lblLinhaProducao"));
    rodape->addWidget(new QLabel(QStringLiteral("Operador"), ClientArea), 0, 0);
    rodape->addWidget(lblOperador, 1, 0);
    rodape->addWidget(new QLabel(QStringLiteral("Estação de Trabalho"), ClientArea), 0, 1);
    rodape->addWidget(lblEstacaoTrabalho, 1, 1);
    rodape->addWidget(new QLabel(QStringLiteral("Linha de Produção"), ClientArea), 0, 2);
    rodape->addWidget(lblLinhaProducao, 1, 2);
    lay->addLayout(rodape);

    cronoTimer = new QTimer(this);
    cronoTimer->setObjectName(QStringLiteral("cronoTimer"));
    cronoTimer->setInterval(1000);
    connect(cronoTimer, &QTimer::timeout, this, fl::ui::guarded(this, [this] { atualizaCronometro(); }));
    // Creation leaves both timers off and installs no detector: a station that is created but
    // never shown records no stops.
    if (auto *t = m_detector->findChild<QTimer *>())
        t->setObjectName(QStringLiteral("TimerOcioso"));
    connect(m_detector, &DetectorOcioso::ocioso, this, fl::ui::guarded(this, [this] { aoOcioso(); }));

    connect(B_Voltar, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { sair(); }));
    connect(B_Logoff, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_LogoffClick(); }));
    connect(DBCtrlGrid1, &QListWidget::itemClicked, this,
            fl::ui::guarded(this, [this](QListWidgetItem *i) { categoriaEscolhida(i); }));
    // Reasons load when the current category changes, not on the click itself. The item is null
    // when the grid loses its current row, and then there is nothing to load.
    connect(DBCtrlGrid1, &QListWidget::currentItemChanged, this, fl::ui::guarded(this, [this](QListWidgetItem *i) {
                if (i)
                    abreMotivos(i->data(kIdRole).toDouble());
            }));
    connect(DBCtrlGrid2, &QListWidget::itemClicked, this,
            fl::ui::guarded(this, [this](QListWidgetItem *i) { motivoEscolhido(i); }));
    resize(1024, 700);
}

TF_ControleParadaProducao::~TF_ControleParadaProducao()
{
    // The detector removes its own event filter, and nothing else.
    m_detector->desativa();
}

// The detector is started before the search for an open stop, because mostraParada later restarts
// it with the interval it was given here. Without an open stop the method ends with the detector
// watching.
void TF_ControleParadaProducao::gerenciarParada(TPrograma programa, double linhaProducaoDefault)
{
    nomeTerminal = NomeTerminal().trimmed();
    programaAtivo = programa;
    vIdLinhaProducaoAtiva = linhaProducaoDefault;
    m_detector->ativa(intervaloOciosoMs(EmpresaAtual()));
    const auto aberta = paradaAberta(nomeTerminal);
    if (!aberta)
        return;
    assumeParada(aberta->id);
    m_parada = paradaAberta(nomeTerminal);
    vUltimaCategoriaParadaSelecionada = 0;
    vUltimoMotivoParadaSelecioado = 0;
    // The clock goes on from the stored start, not from the moment of reopening: a stop begun at
    // 08:00:00 and taken over at 08:30:00 opens at 1800 seconds.
    dataInicial = m_parada->inicio;
    mostraParada();
}

// Only the next search for the active order uses this id; a stop already recorded is not changed.
void TF_ControleParadaProducao::setIdTabelaPCP(double idTabelaPCP)
{
    vIdTabelaPCP = idTabelaPCP;
}

// While a stop is on screen the detector is off, so only the line is stored, and mostraParada
// starts the count when the screen closes.
void TF_ControleParadaProducao::atualizaLinhaProducao(double novaLinha)
{
    vIdLinhaProducaoAtiva = novaLinha;
    // The count starts again for the new line.
    if (m_detector->ativo())
        m_detector->ativa(m_detector->intervaloMs());
}

void TF_ControleParadaProducao::ativaParadaProducao()
{
    dataInicial = DataHoraServidor();
    iniciaParada(false);
}

void TF_ControleParadaProducao::aoOcioso()
{
    if (m_mostrando)
        return;
    // The idle time has already passed when the signal arrives, so the start is moved back by the
    // interval: with 300000 ms, a signal at 10:05:00 gives a stop from 10:00:00.
    dataInicial = DataHoraServidor().addMSecs(-static_cast<qint64>(m_detector->intervaloMs()));
    iniciaParada(true);
}

// A stop needs an active order. Without one, a manual request gets a warning, while an automatic
// one stays silent and only restarts the count, so an idle station with no order is not
// interrupted by messages.
void TF_ControleParadaProducao::iniciaParada(bool automatica)
{
    const auto ordem = ordemAtivaSaidaProducao(nomeTerminal.isEmpty() ? NomeTerminal().trimmed() : nomeTerminal,
                                               vIdLinhaProducaoAtiva, vIdTabelaPCP);
    if (!ordem) {
        if (!automatica)
            fl::ui::warning(this, avisoSemOrdemAtiva());
        else if (m_detector->ativo())
            m_detector->ativa(m_detector->intervaloMs()); // keep watching
        return;
    }
    if (nomeTerminal.isEmpty())
        nomeTerminal = NomeTerminal().trimmed();
    try {
        // The full qualification is needed because the member function of the same name hides the
        // free function that writes the record. If it throws, m_parada keeps its earlier value and
        // the screen is not shown.
        m_parada = fl::station::iniciaParada(dataInicial, nomeTerminal, *ordem, programaAtivo);
    } catch (const std::exception &) {
        fl::ui::warning(this, avisoErroInsercao());
        return;
    }
    // The order this stop was recorded against, kept apart from vIdTabelaPCP, which is only an
    // input to the search.
    vIdTabelaPcpAtiva = ordem->idTabelaPcp.toDouble();
    vUltimaCategoriaParadaSelecionada = 0;
    vUltimoMotivoParadaSelecioado = 0;
    mostraParada();
}

// Does not return until the screen is left. The labels are filled once, before the modal loop;
// only the clock changes while it runs.
void TF_ControleParadaProducao::mostraParada()
{
    if (!m_parada)
        return;
    lblParadoDesde->setText(m_parada->inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    lblOperador->setText(m_parada->operador);
    lblEstacaoTrabalho->setText(m_parada->descricaoEstacaoTrabalho);
    lblLinhaProducao->setText(m_parada->descricaoLinhaProducao);
    // Set before the loop so that a late idle signal is ignored by aoOcioso. m_podeFechar is set
    // back to false as well, because the same window is shown again for later stops and the
    // previous exit left it true.
    m_mostrando = true;
    m_podeFechar = false;
    m_detector->desativa();
    fl::ui::runModal(this);
    m_mostrando = false;
    cronoTimer->stop();
    // Back to work: watch for the next idle period.
    m_detector->ativa(m_detector->intervaloMs());
}

// Categories are read again at each showing. The clock is written once by hand because the timer's
// first tick comes a full second later.
void TF_ControleParadaProducao::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    fl::ui::guard(this, [this] {
        abreCategorias();
        atualizaCronometro();
        cronoTimer->start();
    });
}

void TF_ControleParadaProducao::abreCategorias()
{
    // Signals are blocked while the grid is emptied and filled, so that no currentItemChanged runs
    // a reasons query halfway through.
    DBCtrlGrid1->blockSignals(true);
    DBCtrlGrid1->clear();
    fl::db::Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ ID_CATEGORIA_PARADA, DESCRICAO FROM TARVO_PCP.CATEGORIA_PARADA ORDER BY DESCRICAO"));
    q.open();
    for (; !q.eof(); q.next()) {
        auto *i = new QListWidgetItem(q.field(QStringLiteral("DESCRICAO")).asString(), DBCtrlGrid1);
        i->setData(kIdRole, q.field(QStringLiteral("ID_CATEGORIA_PARADA")).asFloat());
    }
    DBCtrlGrid1->blockSignals(false);
    vUltimaCategoriaParadaSelecionada = 0;
    pintaGrade(DBCtrlGrid1);
    // The first category's reasons are shown as a start, but the category itself still counts as
    // not chosen: the id stays 0 until a tile is clicked, and sair refuses to close until then.
    abreMotivos(DBCtrlGrid1->count() > 0 ? DBCtrlGrid1->item(0)->data(kIdRole).toDouble() : 0);
}

// Forgets the chosen reason along with the old rows, so a reason of one category can't be saved
// after the operator moves to another.
void TF_ControleParadaProducao::abreMotivos(double idCategoria)
{
    DBCtrlGrid2->clear();
    vUltimoMotivoParadaSelecioado = 0;
    fl::db::Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ ID_CATEGORIA_PARADA_MOTIVO, DESCRICAO, 0 SELECIONADO\n"
                            "  FROM TARVO_PCP.CATEGORIA_PARADA_MOTIVO WHERE ID_CATEGORIA_PARADA = :id_categoria_parada\n"
                            " ORDER BY DESCRICAO"));
    q.param(QStringLiteral("id_categoria_parada")).setFloat(idCategoria);
    q.open();
    for (; !q.eof(); q.next()) {
        auto *i = new QListWidgetItem(q.field(QStringLiteral("DESCRICAO")).asString(), DBCtrlGrid2);
        i->setData(kIdRole, q.field(QStringLiteral("ID_CATEGORIA_PARADA_MOTIVO")).asFloat());
    }
    pintaGrade(DBCtrlGrid2);
}

void TF_ControleParadaProducao::efeitoBotoes(QWidget *tile)
{
    // A short flash driven by the event loop, never a busy loop.
    if (!tile)
        return;
    tile->setAutoFillBackground(true);
    QPalette p = tile->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Base));
    tile->setPalette(p);
    // Paints at once instead of queueing an update, so the first colour is visible before the
    // timer sets the yellow 120 ms later.
    tile->repaint();
    QPointer<QWidget> alvo(tile);
    QTimer::singleShot(120, tile, [alvo] {
        if (!alvo)
            return;
        QPalette q = alvo->palette();
        q.setColor(QPalette::Window, kTileEscolhido);
        alvo->setPalette(q);
        alvo->update();
    });
}

// Clicking the category that is already current does not reload the reasons, so a reason chosen
// before stays valid.
void TF_ControleParadaProducao::categoriaEscolhida(QListWidgetItem *item)
{
    if (!item)
        return;
    DBCtrlGrid1->setCurrentItem(item);
    item->setSelected(true);
    pintaGrade(DBCtrlGrid1);
    efeitoBotoes(DBCtrlGrid1->viewport());
    vUltimaCategoriaParadaSelecionada = item->data(kIdRole).toDouble();
}

void TF_ControleParadaProducao::motivoEscolhido(QListWidgetItem *item)
{
    if (!item)
        return;
    DBCtrlGrid2->setCurrentItem(item);
    item->setSelected(true);
    pintaGrade(DBCtrlGrid2);
    efeitoBotoes(DBCtrlGrid2->viewport());
    vUltimoMotivoParadaSelecioado = item->data(kIdRole).toDouble();
}

// The elapsed time is worked out afresh from the server's clock at each call, so late or lost
// ticks add no error. From 10:00:00 to 10:05:07 it formats 307 seconds; a stop found after five
// idle minutes therefore opens at about 300.
void TF_ControleParadaProducao::atualizaCronometro()
{
    if (!dataInicial.isValid())
        return;
    lblCronometro->setText(formataCronometro(dataInicial.secsTo(DataHoraServidor())));
}

// An id of 0 means not chosen. Returns false, with the screen still open, until both a category
// and a reason have been clicked.
bool TF_ControleParadaProducao::sair()
{
    if (vUltimaCategoriaParadaSelecionada == 0 || vUltimoMotivoParadaSelecioado == 0) {
        fl::ui::warning(this, avisoMotivoObrigatorio());
        return false;
    }
    try {
        if (m_parada)
            encerraParada(m_parada->id, vUltimoMotivoParadaSelecioado);
    } catch (const std::exception &) {
        fl::ui::errorBox(this, avisoErroGravacao());
    }
    cronoTimer->stop();
    m_parada.reset();
    // Set before accept, so that a close event raised by it goes straight to the base form instead
    // of asking for a reason again. m_parada is already empty, so the same stop can't be closed
    // twice.
    m_podeFechar = true;
    accept();
    return true;
}

void TF_ControleParadaProducao::B_SairClick()
{
    sair();
}

// A close from the window frame is first refused and then treated as "&Voltar"; if sair accepts,
// it closes the window itself. A window that is not visible shows no stop and closes normally.
void TF_ControleParadaProducao::closeEvent(QCloseEvent *event)
{
    if (m_podeFechar || !isVisible()) {
        TF_Single_Form5::closeEvent(event);
        return;
    }
    event->ignore();
    fl::ui::guard(this, [this] { sair(); });
}

void TF_ControleParadaProducao::B_LogoffClick()
{
    if (!fl::ui::question(this, perguntaLogoff()))
        return;
    // The stop stays open in the database: the next start of this workstation shows it again.
    // Only this station's session ends; no process is touched.
    cronoTimer->stop();
    // Lets the screen close without a category or reason. The modal loop is told to end before the
    // signal goes out, so a directly connected handler runs with this window already dismissed.
    m_podeFechar = true;
    reject();
    emit logoffSolicitado();
}
