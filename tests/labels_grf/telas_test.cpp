// The package screen: preselection, the layouts tab, selection buttons, the refusals of
// "&Arquivos", and a whole upload through it to a TCP printer.
#include "labels_grf/GrfPlant.h"
#include "labels_jobs/Sinks.h"

#include "common/routines/Rotinas.h"
#include "labels/grf/PacotesGrf.h"
#include "labels/grf/PortaGrf.h"
#include "labels/grf/TabelaGrf.h"
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace fl::labels::grf;
using namespace fl::ui::testing;

namespace {

// Adds two readers for the tests below: the check column of the package grid as a plain list, and
// the number of rows a key holds in TARVO.CLAUSULA_IN. That table carries both the layouts of the
// calling screen and the packages chosen here, told apart by CHAVE.
class PacotesTest : public GrfPlantTest {
protected:
    // Gives one entry per grid row in row order, with whatever selecionado() returns folded to 1
    // or 0, so a test can compare the whole column at once. A raw value of 2 therefore cannot be
    // told from 1 here.
    QList<int> marcados(TF_ImpressaoEtiquetaInternaGRF &t)
    {
        QList<int> v;
        for (int r = 0; r < t.pacotes()->rowCount(); ++r)
            v << (t.pacotes()->selecionado(r) ? 1 : 0);
        return v;
    }
    // Counts through a query of its own on the default connection, so it sees what the screen has
    // really stored and not what its grids show. Repeated values under one key count once per row.
    qint64 linhasChave(int chave)
    {
        fl::db::Query q;
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM TARVO.CLAUSULA_IN WHERE CHAVE = :c"));
        q.param(QStringLiteral("c")).setInteger(chave);
        q.open();
        return q.field(0).asInteger();
    }
};

// Reads the titles in model order, not in the order a view shows them, and includes columns a view
// may hide. A column without a title yields an empty string, as the check column does in the first
// test.
QStringList titulos(const QAbstractItemModel *m)
{
    QStringList t;
    for (int c = 0; c < m->columnCount(); ++c)
        t << m->headerData(c, Qt::Horizontal).toString();
    return t;
}

} // namespace

TEST_F(PacotesTest, PackagesTheLayoutsNeedComePreselectedOnceAndTheButtonsSetTheChecks)
{
    // The layouts are stored before the screen is built, because the preselection and the layouts
    // tab are expected to be ready as soon as it shows. The repeated 11 and the 0 are there to be
    // dropped from the tab, although all four rows stay in the table.
    layoutsDaTela({10, 11, 11, 0});
    TF_ImpressaoEtiquetaInternaGRF t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Selecionar Pacotes GRF"));
    // "&Arquivos", "&Porta" and "&Sair" side by side in that order.
    QStringList botoes;
    // actions() keeps the toolbar order, which is what the comparison checks. An action whose
    // widget is not a QToolButton, such as a separator, gives a null cast and is passed over.
    for (QAction *a : t.ToolBar1->actions())
        if (auto *b = qobject_cast<QToolButton *>(t.ToolBar1->widgetForAction(a)))
            botoes << b->text();
    EXPECT_EQ(botoes, (QStringList{QStringLiteral("&Arquivos"), QStringLiteral("&Porta"), QStringLiteral("&Sair")}));
    EXPECT_EQ(t.btnConfirmar->toolTip(), QStringLiteral("Envia .GRF para a Impressora"));
    EXPECT_EQ(t.btnPorta->toolTip(), QStringLiteral("Porta Impressora"));
    EXPECT_TRUE(t.btnConfirmar->isEnabled());
    EXPECT_EQ(t.PageControl1->currentIndex(), 0);
    EXPECT_EQ(t.PageControl1->tabText(0), QStringLiteral("Pacotes"));
    EXPECT_EQ(t.PageControl1->tabText(1), QStringLiteral("Layouts Utilizados"));
    EXPECT_EQ(titulos(t.grdGRF->model()), (QStringList{QString(), QStringLiteral("Código Pacote"), QStringLiteral("Descrição Pacote")}));

    // Layouts 10 and 11 need the first two packages. The third is needed by neither and stays
    // unchecked.
    EXPECT_EQ(marcados(t), (QList<int>{1, 1, 0}));
    ASSERT_EQ(t.grdLayout->model()->rowCount(), 2); // layout 0 does not exist; 11 once
    EXPECT_EQ(t.grdLayout->model()->index(0, 0).data().toInt(), 10);
    EXPECT_EQ(t.grdLayout->model()->index(1, 1).data().toString(), QStringLiteral("PALLET EXPORTACAO"));

    // A click on a check box toggles it.
    const QModelIndex caixa = t.pacotes()->index(2, 0);
    // Goes through the model with the check-state role, the same route a view takes for a click,
    // so a true result also shows that the column accepts edits.
    EXPECT_TRUE(t.pacotes()->setData(caixa, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(marcados(t), (QList<int>{1, 1, 1}));
    t.b_DesmarcarTodos->click();
    EXPECT_EQ(marcados(t), (QList<int>{0, 0, 0}));
    t.b_SelecionarTodos->click();
    EXPECT_EQ(marcados(t), (QList<int>{1, 1, 1}));
    // Invert turns 0 into 1 and anything else (2 included) into 0.
    t.pacotes()->setValue(0, QStringLiteral("SELECIONADO"), 0);
    t.pacotes()->setValue(1, QStringLiteral("SELECIONADO"), 2);
    t.b_InverterSelecao->click();
    EXPECT_EQ(marcados(t), (QList<int>{1, 0, 0}));
    EXPECT_EQ(t.b_SelecionarTodos->toolTip(), QStringLiteral("Selecionar Todos"));
    EXPECT_EQ(t.b_DesmarcarTodos->toolTip(), QStringLiteral("Desmarcar Todos"));
    EXPECT_EQ(t.b_InverterSelecao->toolTip(), QStringLiteral("Inverter Seleção"));

    // "&Sair" clears the layouts of the calling screen.
    EXPECT_EQ(linhasChave(kChaveLayouts), 4);
    t.B_Sair->click();
    EXPECT_EQ(linhasChave(kChaveLayouts), 0);
    EXPECT_FALSE(t.isVisible());
}

TEST_F(PacotesTest, WithoutPackagesArquivosIsDisabledAndWithoutLayoutsNothingIsPreselected)
{
    {
        // The inner scope destroys this screen before the packages are deleted, so the second
        // screen starts from the empty table.
        TF_ImpressaoEtiquetaInternaGRF t;
        t.show();
        EXPECT_EQ(marcados(t), (QList<int>{0, 0, 0}));
        EXPECT_EQ(t.grdLayout->model()->rowCount(), 0);
        // The button depends on packages being there, not on any being checked: three are listed
        // here, none is selected, and it is still enabled.
        EXPECT_TRUE(t.btnConfirmar->isEnabled());
    }
    exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.PACOTE_GRF")"));
    TF_ImpressaoEtiquetaInternaGRF t;
    t.show();
    EXPECT_FALSE(t.btnConfirmar->isEnabled());
}

TEST_F(PacotesTest, ArquivosRefusesWithoutAPortAndWithoutAPackageThatHasFiles)
{
    layoutsDaTela({10});
    InsereClausulaIn(kChavePacotes, 2.0); // left by an earlier run
    TF_ImpressaoEtiquetaInternaGRF t;
    t.show();
    {
        // The expected box is scripted before the click, because a modal box holds click() until
        // something answers it. finished() then proves that the box really came up.
        ModalScript script;
        esperaCaixa(script, QStringLiteral("A porta de impressão não foi selecionada!"));
        t.btnConfirmar->click();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        // The row left by the earlier run is gone and no new one was written, although layout 10
        // had a package preselected: without a port the selection is never stored.
        EXPECT_EQ(linhasChave(kChavePacotes), 0);
    }
    gravaPortaGrf(QStringLiteral("LPT1"));
    t.b_DesmarcarTodos->click();
    t.pacotes()->setSelecionado(2, true); // the package without files
    {
        ModalScript script;
        esperaCaixa(script, QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        t.btnConfirmar->click();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        // Here the port is set, so the selection is stored first and refused afterwards for having
        // no files. The one row is the package at index 2.
        EXPECT_EQ(linhasChave(kChavePacotes), 1);
    }
    {
        // Nothing chosen at all: the same warning.
        t.b_DesmarcarTodos->click();
        ModalScript script;
        esperaCaixa(script, QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        t.btnConfirmar->click();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
}

TEST_F(PacotesTest, TwoPackagesGoToATcpPrinterThroughBothScreensAndArePutOnRecord)
{
    TcpSink impressora;
    // Layout 11 alone preselects both packages with files, so the test never touches the check
    // boxes.
    layoutsDaTela({11});
    TF_ImpressaoEtiquetaInternaGRF t;
    t.show();
    ModalScript script;
    // The port screen, from "&Porta".
    script.expect(QStringLiteral("F_PortaImpressao"), [&](QWidget *w) {
        setText(w, QStringLiteral("ComboBox1"), impressora.port());
        click(w, QStringLiteral("b_OK"));
    });
    t.btnPorta->click();
    // Fatal on purpose: the upload below goes to whatever port is stored, so there is no point in
    // continuing with another one. A missing port reads as an empty string and fails as well.
    ASSERT_EQ(lePortaGrf().value_or(QString()), impressora.port());

    // Filled inside the handler while the send screen exists and compared after the click has
    // returned, when that screen may no longer be there.
    QStringList status, checks, log;
    script.expect(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"), [&](QWidget *w) {
        auto *envio = static_cast<TF_ImpressaoEtiquetaInternaGRF_Enviar *>(w);
        EXPECT_EQ(envio->windowTitle(), QStringLiteral("Selecionar Arquivos"));
        EXPECT_EQ(envio->sPorta, impressora.port());
        EXPECT_EQ(coluna(*envio, QStringLiteral("NOME_ARQUIVO")),
                  (QStringList{QStringLiteral("LOGO.GRF"), QStringLiteral("SELO.GRF"), QStringLiteral("SIF.GRF")}));
        EXPECT_EQ(coluna(*envio, QStringLiteral("SELECIONADO")), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
        QHeaderView *h = envio->grdGRFItem->horizontalHeader();
        QStringList vistos;
        // Starts at 1 to skip the check column and turns each visual position into a logical
        // index, so the titles come out in the order the user sees. That order differs from the
        // model's if sections were moved.
        for (int v = 1; v < h->count(); ++v)
            vistos << envio->grdGRFItem->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
        EXPECT_EQ(vistos, (QStringList{QStringLiteral("Arquivo GRF"), QStringLiteral("ID"), QStringLiteral("Pacote"), QStringLiteral("Status")}));
        EXPECT_TRUE(envia(*envio));
        status = coluna(*envio, QStringLiteral("STATUS"));
        checks = coluna(*envio, QStringLiteral("SELECIONADO"));
        log = logs(*envio);
        click(w, QStringLiteral("B_Sair"));
    });
    esperaCaixa(script, QStringLiteral("Procedimento de Envio concluído!"));
    t.btnConfirmar->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();

    // The sink reads on its own thread and records a label when its connection closes, so the
    // files are compared only after three closes. Three labels also show that each file travels on
    // a connection of its own.
    ASSERT_TRUE(impressora.waitFor(3));
    EXPECT_EQ(impressora.labels(), (QList<QByteArray>{conteudo(QStringLiteral("LOGO.GRF")), conteudo(QStringLiteral("SELO.GRF")),
                                                     conteudo(QStringLiteral("SIF.GRF"))}));
    EXPECT_EQ(status, QStringList(3, QStringLiteral("Enviado com sucesso!")));
    // A file that was sent loses its check, so pressing send again would not repeat it.
    EXPECT_EQ(checks, QStringList(3, QStringLiteral("0")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!"), QStringLiteral("SUCESSO: Arquivo SELO.GRF OK!"),
                                QStringLiteral("SUCESSO: Arquivo SIF.GRF OK!")}));

    fl::db::Query q;
    // USER is selected next to each row so that the recorded user can be compared with the
    // session's own, whatever login the test runs under.
    q.setSql(QStringLiteral(R"(SELECT H.ID_ARQUIVOS_GRF_IMPRESSAO, H.ID_ARQUIVOS_GRF, H.DESCRICAO_PACOTE, H.NOME_ARQUIVO,
       H.ESTACAO_TRABALHO, H.PORTA_IMPRESSAO, H.USUARIO_IMPRESSAO, TRIM(USER) EU, H.DATA_IMPRESSAO
  FROM TARVO_PCP.ARQUIVOS_GRF_IMPRESSAO H ORDER BY H.ID_ARQUIVOS_GRF_IMPRESSAO)"));
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next()) {
        // Only the first six columns go into the joined text. User and date change from run to
        // run, so they are checked apart, the date just for being valid.
        linhas << QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(),
                              q.field(4).asString(), q.field(5).asString()}
                      .join(QLatin1Char('|'));
        EXPECT_EQ(q.field(QStringLiteral("USUARIO_IMPRESSAO")).asString(), q.field(QStringLiteral("EU")).asString());
        EXPECT_TRUE(q.field(QStringLiteral("DATA_IMPRESSAO")).asDateTime().isValid());
    }
    const QString p = impressora.port();
    // The port comes from the sink at run time and is appended to each row. The first one reads
    // 1|1|LOGOTIPOS|LOGO.GRF|ESTACAO-GRF| followed by that address.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("1|1|LOGOTIPOS|LOGO.GRF|ESTACAO-GRF|") + p,
                                   QStringLiteral("2|2|LOGOTIPOS|SELO.GRF|ESTACAO-GRF|") + p,
                                   QStringLiteral("3|3|SELOS SIF|SIF.GRF|ESTACAO-GRF|") + p}));
}
