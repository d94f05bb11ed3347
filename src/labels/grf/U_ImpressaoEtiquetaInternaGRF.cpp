/*
 * Lets the operator choose graphics packages and hands their files to the sending screen. On
 * opening, it loads the packages and the layouts listed by the caller under key 99, then checks
 * the packages those layouts need. Confirming reads the saved port, stores the checked packages
 * under key 1 and opens the file query that selects by that key; the result goes to the sending
 * dialog. The caller must fill key 99 before showing the screen, and leaving through the exit
 * button clears it.
 */
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF.h"

#include "common/routines/Rotinas.h"
#include "labels/grf/PacotesGrf.h"
#include "labels/grf/PortaGrf.h"
#include "labels/grf/TabelaGrf.h"
#include "labels/grf/TelasGrf.h"
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "labels/grf/U_PortaImpressao.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::labels::grf;

namespace {

QToolButton *botaoSelecao(QWidget *pai, QHBoxLayout *l, const QString &nome, const QString &legenda, const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setMinimumSize(26, 22);
    l->addWidget(b);
    return b;
}

} // namespace

TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
    setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));
    resize(640, 440);
    // Each button goes in just before the exit button, so the order of these two calls is their
    // order on the bar.
    btnConfirmar = botaoAntesDeSair(this, QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"),
                                    QStringLiteral("Envia .GRF para a Impressora"));
    btnPorta = botaoAntesDeSair(this, QStringLiteral("btnPorta"), QStringLiteral("&Porta"), QStringLiteral("Porta Impressora"));

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);
    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    tsPacotes = new QWidget(PageControl1);
    tsPacotes->setObjectName(QStringLiteral("tsPacotes"));
    auto *lp = new QVBoxLayout(tsPacotes);
    auto *botoes = new QHBoxLayout;
    b_SelecionarTodos = botaoSelecao(tsPacotes, botoes, QStringLiteral("b_SelecionarTodos"), QStringLiteral("☑"),
                                     QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = botaoSelecao(tsPacotes, botoes, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("☐"),
                                    QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = botaoSelecao(tsPacotes, botoes, QStringLiteral("b_InverterSelecao"), QStringLiteral("⇄"),
                                     QStringLiteral("Inverter Seleção"));
    botoes->addStretch();
    lp->addLayout(botoes);
    // Holds its own copy of the rows because the operator changes the check marks; the layouts
    // below are only displayed and use the plain query model.
    m_pacotes = new TabelaGrf(this);
    m_pacotes->setColumnTitle(QStringLiteral("ID_PACOTE_GRF"), QStringLiteral("Código Pacote"));
    m_pacotes->setColumnTitle(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Pacote"));
    grdGRF = gradeSelecao(tsPacotes, QStringLiteral("grdGRF"), m_pacotes);
    lp->addWidget(grdGRF);
    PageControl1->addTab(tsPacotes, QStringLiteral("Pacotes"));

    tsLayouts = new QWidget(PageControl1);
    tsLayouts->setObjectName(QStringLiteral("tsLayouts"));
    auto *ll = new QVBoxLayout(tsLayouts);
    m_layouts = new fl::db::QueryModel(this);
    m_layouts->setColumnTitle(QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("Código Layout"));
    m_layouts->setColumnTitle(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Layout"));
    grdLayout = new fl::ui::DataGrid(tsLayouts);
    grdLayout->setObjectName(QStringLiteral("grdLayout"));
    grdLayout->setModel(m_layouts);
    grdLayout->horizontalHeader()->setStretchLastSection(true);
    grdLayout->verticalHeader()->hide();
    ll->addWidget(grdLayout);
    PageControl1->addTab(tsLayouts, QStringLiteral("Layouts Utilizados"));

    // The SQL is set once here; opening the screen and confirming only reopen these queries, and
    // pacotesDosLayouts relies on Q_ExpGRF having its text already.
    Q_Grf.setSql(QString::fromUtf8(sql::Q_Grf));
    Q_Layout.setSql(QString::fromUtf8(sql::Q_Layout));
    Q_ExpGRF.setSql(QString::fromUtf8(sql::Q_ExpGRF));
    Q_GrfItem.setSql(QString::fromUtf8(sql::Q_GrfItem));

    // The two actions that reach the database, the port file or another dialog run through the
    // guard; the selection buttons below only change rows in memory and are connected directly.
    connect(btnConfirmar, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { btnConfirmarClick(); }));
    connect(btnPorta, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { btnPortaClick(); }));
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { m_pacotes->marcaTodos(); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { m_pacotes->desmarcaTodos(); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { m_pacotes->inverteSelecao(); });
}

void TF_ImpressaoEtiquetaInternaGRF::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Loading again then would discard the operator's check marks.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] { abre(); });
}

void TF_ImpressaoEtiquetaInternaGRF::abre()
{
    // Closed before opening so that showing the screen again reads current rows.
    Q_Grf.close();
    Q_Grf.open();
    m_pacotes->reload(Q_Grf);
    Q_Layout.close();
    Q_Layout.open();
    m_layouts->reload(Q_Layout);
    // Depends on there being packages at all, not on any being checked; an empty choice is caught
    // when the operator confirms.
    btnConfirmar->setEnabled(m_pacotes->rowCount() > 0);

    // The packages the layouts need come checked (a package two layouts need, once).
    const QSet<qint64> necessarios = pacotesDosLayouts(Q_ExpGRF);
    // Must follow the reload, which brings the rows in unchecked. A needed package that is missing
    // from the list is passed over without a message.
    for (int r = 0; r < m_pacotes->rowCount(); ++r)
        if (necessarios.contains(m_pacotes->value(r, QStringLiteral("ID_PACOTE_GRF")).toLongLong()))
            m_pacotes->setSelecionado(r, true);
    // Returns to the packages page, whichever page was open when the screen was last shown.
    PageControl1->setCurrentIndex(0);
}

void TF_ImpressaoEtiquetaInternaGRF::btnPortaClick()
{
    TF_PortaImpressao tela(this);
    fl::ui::runModal(&tela);
}

void TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick()
{
    // Done before the port check, so leaving early does not keep the packages of an earlier
    // attempt under key 1.
    LimpaClausulaIn(kChavePacotes);
    // Read from the file at each confirmation, so a port saved a moment ago applies without
    // reopening this screen.
    const std::optional<QString> porta = lePortaGrf();
    // Two cases are refused: no readable file, and a file whose port is blank.
    if (!porta || porta->isEmpty()) {
        fl::ui::errorBox(this, QStringLiteral("A porta de impressão não foi selecionada!"));
        return;
    }
    QList<qint64> escolhidos;
    for (int r : m_pacotes->linhasSelecionadas())
        escolhidos << m_pacotes->value(r, QStringLiteral("ID_PACOTE_GRF")).toLongLong();
    // Must come before Q_GrfItem is opened, since that query finds its packages through the stored
    // list.
    listaPacotesEscolhidos(escolhidos);
    Q_GrfItem.close();
    Q_GrfItem.open();
    // Empty when nothing is checked and also when the checked packages hold no files. With
    // packages 3 and 7 checked and files only in 7, the query has rows and the sending goes on.
    if (Q_GrfItem.isEmpty()) {
        fl::ui::warning(this, QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        return;
    }
    TF_ImpressaoEtiquetaInternaGRF_Enviar envio(this);
    // The port and the file rows are handed over before the dialog runs; the dialog lives on the
    // stack and is gone when this method returns.
    envio.sPorta = *porta;
    envio.carrega(Q_GrfItem);
    fl::ui::runModal(&envio);
}

void TF_ImpressaoEtiquetaInternaGRF::B_SairClick()
{
    // Removes the caller's layout list before the base class handles the exit. Key 99 must be
    // filled again before the next opening, or no layouts are listed and no packages come checked.
    LimpaClausulaIn(kChaveLayouts);
    TF_Single_Form5::B_SairClick();
}
