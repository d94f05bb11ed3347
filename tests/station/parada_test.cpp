// Production stops: the idle interval, idle and operator stops recorded with their start, the
// stop screen's choice and clock, and the idle detector's filter.

#include "station/CopiaPlant.h"

#include "platform/db/OracleDate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/testing/ModalScript.h"
#include "station/U_ControleParadaProducao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimerEvent>

using namespace fl::station;
using namespace fl::ui::testing;

namespace {

// Prepares a plant in which stop control is on, so that the tests can drive the stop screen
// through scripted dialogs and then compare the rows it wrote.
class Paradas : public CopiaPlantTest {
protected:
    void SetUp() override
    {
        CopiaPlantTest::SetUp();
        // Five minutes of idle time is the base of the 300 second values below. The reasons belong
        // to two categories, and station EST01 gets the name that the stop screen is expected to
        // show.
        exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.PARAMETROS" SET UTILIZA_CONTROLE_PARADAS = 1, TEMPO_OCIOSO_CTRL_PARADAS = 5;
INSERT INTO "TARVO_PCP.CATEGORIA_PARADA" (ID_CATEGORIA_PARADA, DESCRICAO) VALUES (1, 'MANUTENCAO'), (2, 'FALTA DE MATERIAL');
INSERT INTO "TARVO_PCP.CATEGORIA_PARADA_MOTIVO" (ID_CATEGORIA_PARADA_MOTIVO, ID_CATEGORIA_PARADA, DESCRICAO)
  VALUES (10, 1, 'QUEBRA DE SERRA'), (11, 1, 'LUBRIFICACAO'), (20, 2, 'SEM CAIXAS');
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, NOME_ALIAS) VALUES (1, 1, 'EST01', 'BALANCA 01');
)"));
    }
    // Joins each stop as order, line, station, origin and reason, so "100|1|EST01|1|-" is a stop
    // that has no reason yet. The rows are not sorted; the tests keep at most one in the table
    // when they call this.
    QString paradas()
    {
        // PostgreSQL wants one type for both arguments of COALESCE, hence the cast of the numeric
        // reason to text. Without COALESCE a missing reason would make the whole joined text null.
        if (m_pg)
            return scalar(QStringLiteral("SELECT STRING_AGG(ID_TABELA_PCP || '|' || ID_LINHA_PRODUCAO || '|' || ESTACAO_TRABALHO || '|' || "
                                         "ORIGEM_PARADA || '|' || COALESCE(CAST(ID_CATEGORIA_PARADA_MOTIVO AS TEXT), '-'), ',') "
                                         "FROM TARVO_PCP.CONTROLE_PARADA_PRODUCAO"))
                .toString();
        return scalar(QStringLiteral(R"(SELECT GROUP_CONCAT(ID_TABELA_PCP || '|' || ID_LINHA_PRODUCAO || '|' || ESTACAO_TRABALHO || '|' ||
                                                         ORIGEM_PARADA || '|' || COALESCE(ID_CATEGORIA_PARADA_MOTIVO, '-'), ',')
                                          FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")"))
            .toString();
    }
    // The start is stored as an Oracle day number and is turned back into a date and time for
    // comparison. It reads a single value, so it too expects one stop in the table.
    QDateTime inicio() { return fl::db::fromOracleDate(scalar(QStringLiteral(R"(SELECT DATA_HORA_INICIO FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")")).toDouble()); }
    // Chooses the category and reason tiles by their text and leaves with "&Voltar".
    static ModalScript::Action escolhe(const QString &categoria, const QString &motivo)
    {
        // The texts are captured by value, because the action runs later, when the dialog is up
        // and the caller's strings may be gone.
        return [categoria, motivo](QWidget *w) {
            auto *cat = child<QListWidget>(w, QStringLiteral("DBCtrlGrid1"));
            const auto c = cat->findItems(categoria, Qt::MatchExactly);
            // Exactly one tile may match, as the next line takes the first. A failed assertion
            // leaves this action before the click on the button that closes the screen.
            ASSERT_EQ(c.size(), 1);
            cat->setCurrentItem(c.first());
            // Selecting an item from code does not send itemClicked, so the signal is sent by hand
            // to make the screen react as it does to a touch.
            emit cat->itemClicked(c.first());
            // An empty reason skips the second grid. That is how the tests leave the screen with a
            // category alone and provoke the refusal.
            if (!motivo.isEmpty()) {
                auto *mot = child<QListWidget>(w, QStringLiteral("DBCtrlGrid2"));
                // Looked up after the category was clicked, because the reasons on offer depend on
                // the category.
                const auto m = mot->findItems(motivo, Qt::MatchExactly);
                ASSERT_EQ(m.size(), 1);
                emit mot->itemClicked(m.first());
            }
            click(w, QStringLiteral("B_Voltar"));
        };
    }
};

// The same records on a plant database on the PostgreSQL cluster, whose clock is the server's.
class ParadasNoServidor : public Paradas {
protected:
    // Just the backend changes; the stop settings and reasons come from the set-up of Paradas.
    PlantBackend backend() const override { return PlantBackend::Postgres; }
};

} // namespace

TEST_F(ParadasNoServidor, IdleAndOperatorStopsAreRecordedAndClosedWithTheirReasons)
{
    // The order counts as active for a station through a box labelled there. Without this box of
    // EST01 no stop would be recorded at all.
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 600);
    TF_ControleParadaProducao tela;
    tela.gerenciarParada(TPrograma::SaidaProducao, 1);
    tela.setIdTabelaPCP(100);
    // Checked with an assertion that ends the test, since the idle stop below makes no sense
    // without a running detector.
    ASSERT_TRUE(tela.detectorOcioso()->ativo());

    // Idle: recorded open before the screen shows, closed with the chosen reason.
    ModalScript ocioso;
    // The script is filled in before the dialog opens, and its checks run while the screen is up.
    // That is the moment to see the row open, with "-" in place of the reason.
    ocioso.expect(QStringLiteral("F_ControleParadaProducao"), [&](QWidget *w) {
        EXPECT_EQ(paradas(), QStringLiteral("100|1|EST01|1|-"));
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.CONTROLE_PARADA_PRODUCAO"), QStringLiteral("DATA_HORA_FINAL IS NULL")), 1);
        escolhe(QStringLiteral("MANUTENCAO"), QStringLiteral("LUBRIFICACAO"))(w);
    });
    // Ends the idle period at once instead of waiting five minutes. The call comes back after the
    // scripted screen was closed, so the final row can be read right after it.
    tela.detectorOcioso()->expira();
    EXPECT_TRUE(ocioso.finished()) << ocioso.report().toStdString();
    EXPECT_EQ(paradas(), QStringLiteral("100|1|EST01|1|11"));
    // It began when the idle period began: five minutes before it ended, or more.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.CONTROLE_PARADA_PRODUCAO"),
                    QStringLiteral("DATA_HORA_FINAL IS NOT NULL AND ROUND((DATA_HORA_FINAL - DATA_HORA_INICIO) * 86400) >= 300")),
              1);

    // The operator's stop: a category without a reason is refused with its text.
    exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")"));
    ModalScript operador;
    // Three dialogs in order: the screen left without a reason, the refusal, and the same screen
    // again with a complete choice. The refusal must not end the stop.
    operador.expect(QStringLiteral("F_ControleParadaProducao"), escolhe(QStringLiteral("MANUTENCAO"), QString()))
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
            click(w, QStringLiteral("OK"));
        })
        .expect(QStringLiteral("F_ControleParadaProducao"), escolhe(QStringLiteral("FALTA DE MATERIAL"), QStringLiteral("SEM CAIXAS")));
    tela.ativaParadaProducao();
    EXPECT_TRUE(operador.finished()) << operador.report().toStdString();
    EXPECT_EQ(paradas(), QStringLiteral("100|1|EST01|1|20"));
    // Compared with the start rather than with a fixed time, because here the clock is that of the
    // server and keeps moving.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.CONTROLE_PARADA_PRODUCAO"),
                    QStringLiteral("DATA_HORA_FINAL IS NOT NULL AND DATA_HORA_FINAL >= DATA_HORA_INICIO")),
              1);
}

TEST_F(Paradas, TheIdleIntervalAndTheClock)
{
    // Five minutes times 60000 gives 300000 ms.
    EXPECT_EQ(intervaloOciosoMs(1), 300000);
    // A configured time of zero or none at all falls back to 30000 ms. An interval of 0 would
    // report the station idle straight away.
    for (const char *v : {"0", "NULL"}) {
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET TEMPO_OCIOSO_CTRL_PARADAS = %1)").arg(QString::fromLatin1(v)));
        EXPECT_EQ(intervaloOciosoMs(1), 30000) << v;
    }
    // The hours run on past a day instead of starting over: 400000 seconds are 111 hours (399600)
    // plus 400 seconds, shown as "111:06:40". A negative span, as from a clock that was set back,
    // shows zero.
    struct Caso {
        qint64 segundos;
        const char *texto;
    } casos[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {86399, "23:59:59"},
                 {86400, "24:00:00"}, {90061, "25:01:01"}, {400000, "111:06:40"}, {-5, "00:00:00"}};
    for (const Caso &c : casos)
        EXPECT_EQ(formataCronometro(c.segundos), QString::fromLatin1(c.texto)) << c.segundos;
}

TEST_F(Paradas, AnIdleStopOfFiveMinutesStartsWhenTheIdlePeriodBegan)
{
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 600);
    TF_ControleParadaProducao tela;
    EXPECT_FALSE(tela.detectorOcioso()->ativo()); // nothing before the station's show step
    // Both calls are needed before the detector is expected to run: this one tells the screen
    // which program it serves, the next one which order is being produced.
    tela.gerenciarParada(TPrograma::SaidaProducao, 1);
    tela.setIdTabelaPCP(100);
    EXPECT_TRUE(tela.detectorOcioso()->ativo());
    EXPECT_EQ(tela.detectorOcioso()->intervaloMs(), 300000);

    ModalScript script;
    QString relogio;
    script.expect(QStringLiteral("F_ControleParadaProducao"), [&](QWidget *w) {
        // The stop is recorded before the screen shows; the clock counts from its start.
        EXPECT_EQ(paradas(), QStringLiteral("100|1|EST01|1|-"));
        // Moves the clock 30 seconds on while the screen is open. agora() itself stays where it
        // was, so the later checks can use it as the moment at which the idle period ended.
        fl::db::ServerClock::setFixed(agora().addSecs(30));
        // Called directly, so the test does not depend on when a timer would next refresh the
        // clock.
        tela.atualizaCronometro();
        // The text is copied while the dialog exists and is compared after it has closed.
        relogio = child<QLabel>(w, QStringLiteral("lblCronometro"))->text();
        // The label shows the registered name of the scale, not the terminal name EST01.
        EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblEstacaoTrabalho"))->text(), QStringLiteral("BALANCA 01"));
        EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblLinhaProducao"))->text(), QStringLiteral("LINHA 1"));
        // The picture is saved when the environment names a folder; a normal run skips this.
        if (const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR"); !pasta.isEmpty())
            EXPECT_TRUE(fl::ui::saveScreenshot(w, QString::fromLocal8Bit(pasta) + QStringLiteral("/station-stop.png")));
        escolhe(QStringLiteral("MANUTENCAO"), QStringLiteral("LUBRIFICACAO"))(w);
    });
    tela.detectorOcioso()->expira();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The stop is dated back by the idle interval of 300 seconds, because the line was already
    // standing while the detector counted.
    EXPECT_EQ(inicio(), agora().addSecs(-300));
    // 300 seconds of idle time plus the 30 that passed on the screen make 330, shown as
    // "00:05:30".
    EXPECT_EQ(relogio, QStringLiteral("00:05:30"));
    EXPECT_EQ(paradas(), QStringLiteral("100|1|EST01|1|11"));
    // The end is taken from the clock when the screen closes, 30 seconds after agora(), while the
    // start stays as it was recorded.
    EXPECT_EQ(fl::db::fromOracleDate(scalar(QStringLiteral(R"(SELECT DATA_HORA_FINAL FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")")).toDouble()),
              agora().addSecs(30));
    EXPECT_TRUE(tela.detectorOcioso()->contando()); // watching again
}

TEST_F(Paradas, WithoutAnActiveOrderNothingIsRecorded)
{
    caixa(QStringLiteral("000001007"), QStringLiteral("EST02"), 600); // another station's box
    TF_ControleParadaProducao tela;
    tela.gerenciarParada(TPrograma::SaidaProducao, 1);
    tela.setIdTabelaPCP(100);
    // No script is set up for this call, because the idle path is expected to show nobody a dialog
    // when there is no active order.
    tela.detectorOcioso()->expira(); // idle: silently nothing
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.CONTROLE_PARADA_PRODUCAO")), 0);

    ModalScript script;
    // The operator asked for the stop and therefore gets told why there is none, while the idle
    // path stays quiet. Neither of them writes a row.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."));
        click(w, QStringLiteral("OK"));
    });
    tela.ativaParadaProducao();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.CONTROLE_PARADA_PRODUCAO")), 0);
}

TEST_F(Paradas, AnOperatorStopNeedsACategoryAndAReason)
{
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 600);
    TF_ControleParadaProducao tela;
    tela.gerenciarParada(TPrograma::SaidaProducao, 1);
    tela.setIdTabelaPCP(100);
    ModalScript script;
    // The first answer leaves out the reason, so the message and then the screen must come again.
    // The second answer uses the other category, which shows that the first choice is not kept.
    script.expect(QStringLiteral("F_ControleParadaProducao"), escolhe(QStringLiteral("MANUTENCAO"), QString()))
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
            click(w, QStringLiteral("OK"));
        })
        .expect(QStringLiteral("F_ControleParadaProducao"), escolhe(QStringLiteral("FALTA DE MATERIAL"), QStringLiteral("SEM CAIXAS")));
    tela.ativaParadaProducao();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // An operator's stop begins when it is asked for. The idle interval is not subtracted, unlike
    // in a stop raised by the detector.
    EXPECT_EQ(inicio(), agora());
    EXPECT_EQ(paradas(), QStringLiteral("100|1|EST01|1|20"));
}

TEST_F(Paradas, AStopLeftOpenIsShownAgainAtTheNextStartAndLogoffEndsOnlyThisSession)
{
    // An open stop, with no end, that began 26 hours and 5 seconds ago under another operator. The
    // day number is written with ten decimals, since one second is about 0.0000116 of a day and
    // would be lost in a shorter form.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.CONTROLE_PARADA_PRODUCAO" (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO, ID_TABELA_PCP,
                             ESTACAO_TRABALHO, DATA_HORA_INICIO, OPERADOR, ORIGEM_PARADA)
                           VALUES (1, 1, 100, 'EST01', %1, 'OUTRO', 1))")
             .arg(fl::db::toOracleDate(agora().addSecs(-(26 * 3600 + 5))), 0, 'f', 10));
    TF_ControleParadaProducao tela;
    int logoffs = 0;
    QObject::connect(&tela, &TF_ControleParadaProducao::logoffSolicitado, [&] { ++logoffs; });
    ModalScript script;
    script.expect(QStringLiteral("F_ControleParadaProducao"), [&](QWidget *w) {
              // The clock counts from the stored start and not from the moment the screen opened,
              // so it stands at "26:00:05" at once.
              EXPECT_EQ(child<QLabel>(w, QStringLiteral("lblCronometro"))->text(), QStringLiteral("26:00:05"));
              click(w, QStringLiteral("B_Logoff"));
          })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Confirma o Logoff da Aplicação?"));
            click(w, QStringLiteral("Yes"));
        });
    // This call alone brings up the screen for the open stop, before any order is set. The script
    // therefore has to be complete by now.
    tela.gerenciarParada(TPrograma::SaidaProducao, 1);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(logoffs, 1);
    // Taken over by the current user, still open for the next start.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT OPERADOR || '|' || COALESCE(DATA_HORA_FINAL, 'aberta') FROM "TARVO_PCP.CONTROLE_PARADA_PRODUCAO")")).toString(),
              scalar(QStringLiteral("SELECT fl_session_user()")).toString() + QStringLiteral("|aberta"));
}

TEST_F(Paradas, TheDetectorCountsOnlyActivityAndRemovesOnlyItsOwnFilter)
{
    // A second application filter next to the detector's. It counts key presses and returns false,
    // so the events go on to the other filters and to their target.
    struct Contador : QObject {
        int vistos = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            vistos += e->type() == QEvent::KeyPress;
            return false;
        }
    } outro;
    // Installed before the detector exists and removed after it is gone, so it covers the whole
    // life of the detector's own filter.
    qApp->installEventFilter(&outro);
    QWidget alvo;
    {
        // The inner block destroys the detector while the application and the other filter live
        // on.
        DetectorOcioso d;
        int ociosos = 0;
        QObject::connect(&d, &DetectorOcioso::ocioso, [&] { ++ociosos; });
        // An interval of 1000000 ms, more than 16 minutes, keeps the real timer from firing during
        // the test. The idle signal then comes just from the direct call of expira.
        d.ativa(1000000);
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&alvo, &tecla);
        QTimerEvent relogio(1);
        QApplication::sendEvent(&alvo, &relogio);
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&alvo, &solta);
        // Three events were sent, but one counts: the key press. If timer events counted, a
        // station with running timers would not become idle; the release belongs to a press
        // already counted.
        EXPECT_EQ(d.atividades(), 1);
        // The detector has an event type of its own with which other code can report activity that
        // is not a key press.
        QEvent atividade(static_cast<QEvent::Type>(DetectorOcioso::eventoAtividade()));
        QApplication::sendEvent(&alvo, &atividade);
        EXPECT_EQ(d.atividades(), 2);
        // Reports idleness once and then stops counting, so an unattended station does not raise
        // one stop after another. The next key press starts it again.
        d.expira();
        EXPECT_EQ(ociosos, 1);
        EXPECT_FALSE(d.contando()); // once, until the next activity
        QApplication::sendEvent(&alvo, &tecla);
        EXPECT_TRUE(d.contando());
    }
    // The detector is gone; the other filter still sees the keys.
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QApplication::sendEvent(&alvo, &tecla);
    // Three presses reached the other filter: two while the detector was alive and one after. The
    // release, the timer event and the activity event do not count here.
    EXPECT_EQ(outro.vistos, 3);
    qApp->removeEventFilter(&outro);
}
