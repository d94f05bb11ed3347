// The station screen's reversal of the last label (Alt+F11) and its stop control at start-up,
// through the login's OK on the small station plant.
#include "EstacaoPlant.h"

#include "platform/db/OracleDate.h"
#include "platform/ui/Messages.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ControleParadaProducao.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "tools/scale/BalancaVirtual.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace fl::ui::testing;

namespace {

// Opens the station through the login's OK and checks the reversal of the last label, a stop left
// open from before, and a change of production line. Each test first writes its rows to the plant,
// then queues the windows it expects, and calls `abreEstacao()` last. That call blocks until the
// station closes, so the queries after it see the final state of the database. Work on the open
// screen happens in the lambda given to `esperaEstacao`.
class EstacaoEstornoTest : public EstacaoPlantTest {
protected:
    void SetUp() override
    {
        EstacaoPlantTest::SetUp();
        balanca.setTaxa(0);
        portaBalanca(balanca.abrePty());
        // The configured reason and its description share the number 4, which the reversal test
        // expects to find beside the reversed box.
        exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.PARAMETROS" SET ID_MOTIVO_ESTORNO = 4;
INSERT INTO "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (4, 'ESTORNO PADRAO');
)"));
    }
    void TearDown() override
    {
        login.reset();
        EstacaoPlantTest::TearDown();
    }
    // Inserts a box made `segundosAtras` seconds ago at the given terminal. The order, item and
    // line are the same for each box, so the tests tell boxes apart by id, age and terminal.
    void caixa(qint64 id, const QString &terminal, int segundosAtras)
    {
        // The date is a double, written below with ten fixed decimals so that boxes made seconds
        // apart keep distinct values and their order.
        const double quando = fl::db::toOracleDate(QDateTime::currentDateTime().addSecs(-segundosAtras));
        exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, DATA_PRODUCAO,
                                 DATA_ETIQUETA, PESO, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, NOME_TERMINAL, PRODUCAO)
                               VALUES (%1, '%2', 1, %3, %3, 10, 10, 100, 1, '%4', 1))")
                 .arg(id)
                 .arg(QStringLiteral("%1007").arg(id, 6, 10, QLatin1Char('0')))
                 .arg(quando, 0, 'f', 10)
                 .arg(terminal));
    }
    // The station's step: `naEstacao` runs while it shows, then it closes.
    static void esperaEstacao(ModalScript &script, const std::function<void(TF_ImpressaoEtiquetas &)> &naEstacao)
    {
        script.expect(QStringLiteral("F_ImpressaoEtiquetas"), [naEstacao](QWidget *w) {
            auto *e = qobject_cast<TF_ImpressaoEtiquetas *>(w);
            ASSERT_NE(e, nullptr);
            naEstacao(*e);
            click(w, QStringLiteral("B_Sair"));
        });
    }
    // Opens the station through the login's OK (returns when it closed).
    void abreEstacao()
    {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->show();
        QCoreApplication::processEvents();
        login->Edit2->setText(senha());
        // Blocks while the station is open, so the script must already hold its steps.
        login->B_OkClick();
    }

    fl::scale::BalancaVirtual balanca{fl::scale::Modo::Continuo};
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
};

} // namespace

TEST_F(EstacaoEstornoTest, AltF11ReversesTheNewestBoxOfThisWorkstation)
{
    // Box 3 is the newest of all, but it belongs to another terminal. Of this workstation's boxes,
    // 2 (60 seconds old) is newer than 1 (90 seconds old), so 2 is the one to reverse.
    caixa(1, estacao(), 90);
    caixa(2, estacao(), 60);
    caixa(3, QStringLiteral("OUTRA"), 5);
    ModalScript script;
    bool pronto = false;
    esperaEstacao(script, [&](TF_ImpressaoEtiquetas &e) {
        e.Habilita_Desabilita_Botoes(true);
        pronto = e.b_EstornaUltimaEtiqueta->isEnabled();
        // The confirmation is answered by the script while this key press is being handled, so the
        // checks below see the screen after the reversal.
        QTest::keyClick(&e, Qt::Key_F11, Qt::AltModifier);
        // The screen is ready again afterwards.
        EXPECT_TRUE(e.b_EstornaUltimaEtiqueta->isEnabled());
        EXPECT_TRUE(e.producao);
        EXPECT_FALSE(e.Estorno);
    });
    // Queued after the station's step because the question appears while that step is running.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Deseja estornar a última pesagem?"));
        click(w, QStringLiteral("Yes"));
    });
    abreEstacao();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(pronto);
    // All reversal rows are joined into one text, so "2:4" proves that there is a single reversal,
    // of box 2 with reason 4.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT GROUP_CONCAT(ID_LOTE_ENTRADA || ':' || ID_MOTIVO_ESTORNO) FROM "TARVO_PCP.LOTE_ENTRADA_ESTORNO")")).toString(),
              QStringLiteral("2:4"));
    // The inner query sorts the ids so the joined text has a fixed order.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT GROUP_CONCAT(ID_LOTE_ENTRADA) FROM (SELECT ID_LOTE_ENTRADA FROM "TARVO_PCP.LOTE_ENTRADA" ORDER BY 1))")).toString(),
              QStringLiteral("1,3"));
}

TEST_F(EstacaoEstornoTest, AStopLeftOpenIsShownWhenTheStationStarts)
{
    // The stop has no final time and no reason, and it carries this workstation's name. It was
    // opened by another operator, so the final check can show that the operator is replaced.
    exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.PARAMETROS" SET UTILIZA_CONTROLE_PARADAS = 1, TEMPO_OCIOSO_CTRL_PARADAS = 5;
INSERT INTO "TARVO_PCP.CATEGORIA_PARADA" (ID_CATEGORIA_PARADA, DESCRICAO) VALUES (1, 'MANUTENCAO');
INSERT INTO "TARVO_PCP.CATEGORIA_PARADA_MOTIVO" (ID_CATEGORIA_PARADA_MOTIVO, ID_CATEGORIA_PARADA, DESCRICAO) VALUES (10, 1, 'SERRA');
INSERT INTO "TARVO_PCP.CONTROLE_PARADA_PRODUCAO" (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, ESTACAO_TRABALHO,
  DATA_HORA_INICIO, OPERADOR, ORIGEM_PARADA) VALUES (1, 1, 10, '%1', 45000, 'OUTRO', 1);
)").arg(estacao()));
    ModalScript script;
    // This step comes before the station's, because the stop window has to be dealt with before
    // the station's own step runs.
    script.expect(QStringLiteral("F_ControleParadaProducao"), [](QWidget *w) {
        auto *cat = child<QListWidget>(w, QStringLiteral("DBCtrlGrid1"));
        // The signals are emitted directly instead of through mouse events. The category is chosen
        // first, and the reason list is read only after that.
        emit cat->itemClicked(cat->item(0));
        auto *mot = child<QListWidget>(w, QStringLiteral("DBCtrlGrid2"));
        emit mot->itemClicked(mot->item(0));
        click(w, QStringLiteral("B_Voltar"));
    });
    esperaEstacao(script, [](TF_ImpressaoEtiquetas &e) { EXPECT_TRUE(e.pnlParar->isVisible()); });
    abreEstacao();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Expects reason 10, the logged-in operator in place of OUTRO, and a final time that is now
    // filled in (1 means not null).
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_CATEGORIA_PARADA_MOTIVO || '|' || OPERADOR || '|' || (DATA_HORA_FINAL IS NOT NULL)
                                        FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")"))
                  .toString(),
              QStringLiteral("10|TARVO|1"));
}

TEST_F(EstacaoEstornoTest, AChangeOfLineReachesTheStopControl)
{
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET UTILIZA_CONTROLE_PARADAS = 1, TEMPO_OCIOSO_CTRL_PARADAS = 5;
                           UPDATE "TARVO_RH.FUNCIONARIO" SET IMPRIMIR_ETIQUETA_MIUDOS = 1)"));
    ModalScript script;
    double antes = -1, depois = -1;
    esperaEstacao(script, [&](TF_ImpressaoEtiquetas &e) {
        ASSERT_TRUE(e.pnlParar->isVisible());
        ASSERT_NE(e.F_ControleParadaProducao, nullptr);
        antes = e.F_ControleParadaProducao->vIdLinhaProducaoAtiva;
        // `findText` gives -1 for an unknown name, which would clear the selection. Setting the
        // index in code opens no popup, so the close-up handler is called by hand on the next
        // line.
        e.DBLookupComboBox2->setCurrentIndex(e.DBLookupComboBox2->findText(QStringLiteral("MIUDOS")));
        e.DBLookupComboBox2CloseUp();
        depois = e.F_ControleParadaProducao->vIdLinhaProducaoAtiva;
    });
    abreEstacao();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(depois, 2);
}
