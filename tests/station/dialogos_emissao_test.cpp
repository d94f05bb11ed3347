// The station's multiple-label dialog with real label jobs at a TCP printer, and the production
// balance window, headless on a plant database.

#include "common/U_MensagemPadrao.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/JobPlant.h"
#include "labels_jobs/Sinks.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/testing/ModalScript.h"
#include "station/DadosCaixa.h"
#include "station/EmissaoCaixa.h"
#include "station/U_ImpressaoEtiquetaQuantidade.h"
#include "station/U_ImpressaoEtiquetaSaldoProducao.h"

#include <QCoreApplication>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

using namespace fl::ui::testing;
using fl::labels::LabelJobHandle;

namespace {

// A station stand-in around the dialog: its ImprimeEtiqueta starts real jobs for product 1001 on
// order 100 and keeps the last one, as the station's v_gera_etiqueta.
struct Estacao {
    // The callbacks wired in the constructor capture this object's address, so it has to stay
    // where it was built for as long as the dialog can call them.
    TF_ImpressaoEtiquetaQuantidade dlg;
    LabelJobHandle job;
    // Counts jobs really started, while `quantidades` notes each request the dialog lets through,
    // with or without a printer.
    int trabalhos = 0;
    QList<int> quantidades;
    bool multiplas = false;
    bool esqueceu = false;

    explicit Estacao(const QString &porta)
    {
        dlg.codigoEmpresa = 1;
        dlg.ImprimeEtiqueta = [this, porta](int qtd) {
            quantidades << qtd;
            // An empty port means the request is only noted: no job starts and `job` stays
            // invalid. The quantity-limit test uses this to run without a printer.
            if (porta.isEmpty())
                return;
            fl::station::DadosEmissao d = fl::testing::dadosCaixaEstacao(porta);
            d.qtdEtq = qtd;
            fl::station::ControlesEmissao c;
            // The job reports into the dialog's own gauge and status bar, which lets the tests
            // follow its progress through Gauge1.
            c.BarraProgressao = dlg.Gauge1;
            c.BarraStatus = dlg.BarEtiquetas;
            job = fl::station::ImprimeEtiqueta(d, c).job;
            ++trabalhos;
        };
        // Reads `job` at the time of the call, so the dialog sees the latest job and not the one
        // that existed when it was wired.
        dlg.v_gera_etiqueta = [this] { return job; };
        // After this the station no longer knows its job; a test that needs it after closing must
        // keep its own copy of the handle.
        dlg.esqueceJob = [this] {
            job = LabelJobHandle();
            esqueceu = true;
        };
        dlg.multiplas_etiquetas = [this](bool v) { multiplas = v; };
    }
};

// Expects one standard message window with `texto` (carriage returns shown as line breaks).
ModalScript::Action mensagem(const QString &texto, int *vezes = nullptr)
{
    // The action runs later, when the window opens, so `vezes` must still be alive then.
    return [texto, vezes](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("lblMsg")), textoComQuebras(texto));
        if (vezes)
            ++*vezes;
        // Closes the window, so that the code waiting on it can continue.
        click(w, QStringLiteral("btnOk"));
    };
}

// Runs the event loop until `pronto` (the bound is a safety net, not a timing check).
template <class F>
bool espera(F pronto)
{
    // Returns as soon as the condition holds, and false after 60 seconds.
    return QTest::qWaitFor(pronto, 60000);
}

// Adds to the job plant an item large enough that the number of boxes never ends a run early.
class QuantidadeEtiquetas : public JobPlantTest {
protected:
    void SetUp() override
    {
        JobPlantTest::SetUp();
        // Room for every box of a run: the job closes an item whose planned quantity is passed.
        exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET QUANTIDADE_PRODUZIR = 1000 WHERE ID_ITEM_TABELA_PCP = 1000"));
    }
};

} // namespace

// Follows the limit through its edges: 21 is over it, 0 is no quantity, 20 is just allowed, and a
// limit of 0 in the parameters lets 500 through.
TEST_F(QuantidadeEtiquetas, TheCompanyMaximumIsPresetAndEnforced)
{
    exec(QStringLiteral("UPDATE \"TARVO_PCP.PARAMETROS\" SET QUANTIDADE_MAX_ETIQ_MULTIPLA = 20 WHERE CODIGO_EMPRESA = 1"));
    Estacao e{QString()};
    e.dlg.show();
    EXPECT_EQ(e.dlg.nedQtdEtq->text(), QStringLiteral("20"));
    EXPECT_TRUE(e.multiplas);
    EXPECT_TRUE(e.dlg.B_Sair->isEnabled());
    // SpeedButton1 cancels a run, so it is disabled until one has been started.
    EXPECT_FALSE(e.dlg.SpeedButton1->isEnabled());

    const QString maximo = QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 20!\r"
                                          "Este parâmetro está definido na guia Etiquetas.");
    {
        // The expectations are queued before the keys are pressed, because each message must be
        // answered while the press is still being handled. They are met in order: 21 with Return,
        // then 0 with the print button.
        ModalScript script;
        script.expect(QStringLiteral("F_MensagemPadrao"), mensagem(maximo))
            .expect(QStringLiteral("F_MensagemPadrao"), mensagem(QStringLiteral("Informe a quantidade de Etiquetas!")));
        e.dlg.nedQtdEtq->setText(QStringLiteral("21"));
        key(&e.dlg, QStringLiteral("nedQtdEtq"), Qt::Key_Return);
        e.dlg.nedQtdEtq->setText(QStringLiteral("0"));
        click(&e.dlg, QStringLiteral("SpeedButton2"));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    // Neither refused quantity reached the print callback.
    EXPECT_TRUE(e.quantidades.isEmpty());

    e.dlg.nedQtdEtq->setText(QStringLiteral("20"));
    click(&e.dlg, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(e.quantidades, QList<int>{20});
    EXPECT_EQ(e.dlg.Label2->text(), QStringLiteral("Processando Impressão de Etiquetas..."));
    EXPECT_TRUE(e.dlg.SpeedButton1->isEnabled());
    e.dlg.close();
    EXPECT_TRUE(e.esqueceu);
    EXPECT_FALSE(e.multiplas);

    // Without a maximum the edit keeps its value and any positive quantity goes.
    exec(QStringLiteral("UPDATE \"TARVO_PCP.PARAMETROS\" SET QUANTIDADE_MAX_ETIQ_MULTIPLA = 0 WHERE CODIGO_EMPRESA = 1"));
    // The 7 is typed before the dialog is shown, so a preset made on showing would have
    // overwritten it.
    e.dlg.nedQtdEtq->setText(QStringLiteral("7"));
    e.dlg.show();
    EXPECT_EQ(e.dlg.nedQtdEtq->text(), QStringLiteral("7"));
    e.dlg.nedQtdEtq->setText(QStringLiteral("500"));
    click(&e.dlg, QStringLiteral("SpeedButton2"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(e.quantidades, (QList<int>{20, 500}));
    e.dlg.close();
}

TEST_F(QuantidadeEtiquetas, CancelDuringLabelThreeOfTenKeepsThePrintedOnes)
{
    TcpSink sink;
    Estacao e{sink.port()};
    e.dlg.show();
    // The cancel click is made from within the gauge's own change to 3, so it falls on the same
    // label in each run instead of depending on timing.
    QObject::connect(e.dlg.Gauge1, &QProgressBar::valueChanged, &e.dlg, [&e](int v) {
        if (v == 3)
            click(&e.dlg, QStringLiteral("SpeedButton1"));
    });
    e.dlg.nedQtdEtq->setText(QStringLiteral("10"));
    click(&e.dlg, QStringLiteral("SpeedButton2"));
    ASSERT_TRUE(e.job.wait(60000));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString() << sink.count();
    // The end of the job and the arrival of its data at the listener are separate events, so the
    // third label is waited for. The exact count then shows that no fourth was sent.
    ASSERT_TRUE(sink.waitFor(3));
    EXPECT_EQ(sink.count(), 3);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 3);
    EXPECT_EQ(e.dlg.Label2->text(), QStringLiteral("Processo Cancelado"));
    // The gauge's range stays at the quantity asked for, although only 3 of the 10 labels were
    // made.
    EXPECT_EQ(e.dlg.Gauge1->maximum(), 10);
    EXPECT_FALSE(e.dlg.SpeedButton1->isEnabled());

    // Once the job has ended, printing is allowed again.
    QObject::disconnect(e.dlg.Gauge1, nullptr, &e.dlg, nullptr);
    e.dlg.nedQtdEtq->setText(QStringLiteral("2"));
    click(&e.dlg, QStringLiteral("SpeedButton2"));
    ASSERT_TRUE(e.job.wait(60000));
    // The listener's count runs on: 3 labels from the cancelled run and 2 from this one. The box
    // records add up in the same way.
    ASSERT_TRUE(sink.waitFor(5));
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 5);
    EXPECT_EQ(e.trabalhos, 2);
    e.dlg.close();
    EXPECT_FALSE(e.job.valid());
}

// Holds a job in its pause with one label of four done, so that both the second press and the
// closing surely meet a running job.
TEST_F(QuantidadeEtiquetas, ASecondPressWhilePrintingStartsNothingAndClosingWaitsForTheJob)
{
    // The job stays in its confirmation pause after the first label until it is asked to stop.
    fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(600000);
    TcpSink sink;
    Estacao e{sink.port()};
    e.dlg.show();
    e.dlg.nedQtdEtq->setText(QStringLiteral("4"));
    click(&e.dlg, QStringLiteral("SpeedButton2"));
    // The pause is a setting shared by all jobs, so it is put back at once. The test counts on the
    // running job having taken the ten minutes when it was started.
    fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
    // At 1 the first label is done and the long pause lies ahead.
    ASSERT_TRUE(espera([&] { return e.dlg.Gauge1->value() == 1; }));
    // A copy, because closing the dialog empties e.job; the copy still answers for the same job.
    const LabelJobHandle primeiro = e.job;
    {
        ModalScript script;
        script.expect(QStringLiteral("F_MensagemPadrao"),
                      mensagem(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento")));
        click(&e.dlg, QStringLiteral("SpeedButton2"));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    EXPECT_EQ(e.trabalhos, 1);
    EXPECT_FALSE(primeiro.processoTerminado());

    // "&Sair": the job is asked to stop and waited for while the event loop runs.
    click(&e.dlg, QStringLiteral("B_Sair"));
    // Checked right after the click, with no further wait: the closing itself lasts until the job
    // has ended, and the stop request cuts the ten-minute pause short.
    EXPECT_TRUE(primeiro.processoTerminado());
    EXPECT_FALSE(e.dlg.isVisible());
    EXPECT_TRUE(e.esqueceu);
    // Of the four labels asked for, only the one finished before the pause is recorded and
    // printed.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 1);
    EXPECT_EQ(sink.count(), 1);
}

TEST_F(QuantidadeEtiquetas, ProductionBalanceCountsBoxesOrWeighsThemAsTheItemSays)
{
    // Item 1000 gets boxes 1 to 3 and item 1001 gets boxes 4 and 5. Box 6 (PRODUCAO 0) and box 7
    // (another product) weigh 99 kg each, so counting either by mistake would show at once.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_FIN.CLIENTE" (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (9, 'MERCADO BOM');
INSERT INTO "TARVO_PCP.CONTRATO" (ID_CONTRATO, DESCRICAO, CODIGO_CLIENTE) VALUES (3, 'EXPORTACAO', 9);
UPDATE "TARVO_PCP.TABELA_PCP" SET ID_CONTRATO = 3 WHERE ID_TABELA_PCP = 100;
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET TIPO_UNIDADE_MEDIDA = 'U', QUANTIDADE_PRODUZIR = 10 WHERE ID_ITEM_TABELA_PCP = 1000;
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, TIPO_UNIDADE_MEDIDA, QUANTIDADE_PRODUZIR)
  VALUES (1001, 100, 1, 'A', 'P', 1000);
INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, PRODUCAO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP) VALUES
  (1, '1', 1, 12.5, 1, 100, 1000), (2, '2', 1, 12.5, 1, 100, 1000), (3, '3', 1, 11.0, 1, 100, 1000),
  (4, '4', 1, 10.0, 1, 100, 1001), (5, '5', 1, 12.25, 1, 100, 1001),
  (6, '6', 1, 99.0, 0, 100, 1001), (7, '7', 2, 99.0, 1, 100, 1001);
)"));
    TF_ImpressaoEtiquetaSaldoProducao w;
    // The order and the product of the rows inserted above.
    w.chaves = [] { return std::pair<QVariant, QVariant>(100, 1); };
    w.show();
    EXPECT_TRUE(w.TimerSaldo->isActive());
    EXPECT_EQ(w.TimerSaldo->interval(), 2000);
    // Calls the timer's handler directly instead of waiting out the 2 seconds.
    w.TimerSaldoTimer();
    // 3 boxes of the item counted in units + 22.25 kg of the item counted by weight.
    EXPECT_EQ(w.QUANTIDADE_PRODUZIR->text(), QStringLiteral("1,010.000"));
    // 3 boxes + 10.0 kg + 12.25 kg = 25.25; the balance below is 1010 - 25.25 = 984.75.
    EXPECT_EQ(w.QUANTIDADE_PRODUZIDA->text(), QStringLiteral("25.250"));
    EXPECT_EQ(w.FALTA_PRODUZIR->text(), QStringLiteral("984.750"));
    EXPECT_EQ(w.ID_TABELA_PCP->text(), QStringLiteral("100"));
    EXPECT_EQ(w.CONTRATO->text(), QStringLiteral("3 - EXPORTACAO"));
    EXPECT_EQ(w.CLIENTE->text(), QStringLiteral("9 - MERCADO BOM"));

    // Only the unit item, then only the weight item.
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET TIPO_UNIDADE_MEDIDA = 'U' WHERE ID_ITEM_TABELA_PCP = 1001"));
    w.TimerSaldoTimer();
    // With both items counted in units the weights no longer matter: 3 + 2 boxes = 5.
    EXPECT_DOUBLE_EQ(w.saldo().QUANTIDADE_PRODUZIDA, 5);
    exec(QStringLiteral("UPDATE \"TARVO_PCP.ITEM_TABELA_PCP\" SET TIPO_UNIDADE_MEDIDA = 'P'"));
    w.TimerSaldoTimer();
    // With both items counted by weight: 12.5 + 12.5 + 11.0 + 10.0 + 12.25 = 58.25 kg.
    EXPECT_DOUBLE_EQ(w.saldo().QUANTIDADE_PRODUZIDA, 58.25);
    w.close();
    EXPECT_FALSE(w.TimerSaldo->isActive());
}
