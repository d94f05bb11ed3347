// The actions on labelled boxes through the real dialogs: reversal of a chosen and of the last
// label, reprint and second copy at the station, and the pallet screen's second copy at and below
// the limit. Modal windows are answered by control name.

#include "station/CopiaPlant.h"

#include "hostdb/Users.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/Sinks.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/testing/ModalScript.h"
#include "station/AcoesEtiqueta.h"
#include "station/SegundaViaPallet.h"
#include "station/U_ImpressaoEtiquetasDetalhe.h"
#include "station/rules/PalletEstacao.h"
#include "station/rules/SegundaVia.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <libpq-fe.h>

using namespace fl::station;
using namespace fl::ui::testing;

namespace {

// Each case runs on the SQLite plant and on a plant database on the PostgreSQL cluster.
class Acoes : public CopiaPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    // The suite's parameter decides which database the base fixture builds, so a case body is
    // written once and must hold on both backends.
    PlantBackend backend() const override { return GetParam(); }
    void SetUp() override
    {
        CopiaPlantTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function. Without this check the
        // statements below would run against a plant that may not exist.
        if (HasFatalFailure())
            return;
        // The three users differ in their rights, and the cases lean on that: SUPERVISOR passes
        // the right checks made here, OPERADOR may reverse the last label but not reprint or copy,
        // and REIMPRIME may reprint but has no reversal right.
        senhaUsuario(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
        senhaUsuario(QStringLiteral("OPERADOR"), QStringLiteral("senha"));
        senhaUsuario(QStringLiteral("REIMPRIME"), QStringLiteral("senha"));
        // These values are the ones the cases count against: two second copies per label, reason 1
        // when a reversal asks for none, and 300 seconds as the age limit for reversing the last
        // label.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET QUANTIDADE_SEGUNDA_VIA = 2, ID_MOTIVO_ESTORNO = 1, LIMITE_TEMPO_ESTORNO_ETIQUETA = 300)"));
        m_ctx.codigoEmpresa = 1;
        m_ctx.idTabelaPcp = 100;
        m_ctx.origem = QStringLiteral("P");
        m_ctx.nomeTerminal = QStringLiteral("EST01");
        m_ctx.portaImpressora = QStringLiteral("LPT1");
        m_ctx.iniciaJob = [this](const TEtiqueta &e) { m_jobs << e; };
    }
    void senhaUsuario(const QString &usuario, const QString &senha)
    {
        // The PostgreSQL connection is null on the SQLite backend, where the password is written
        // through the host database. With a connection, the server's own function sets it.
        if (!m_pg) {
            hostdb::setUserPassword(m_host, usuario, senha, 100000);
            return;
        }
        // As the server's administrator sets it.
        const QByteArray u = usuario.toUtf8(), s = senha.toUtf8();
        // The array holds bare pointers into the two byte arrays. They must stay named locals
        // until PQexecParams returns, because pointers into temporaries would dangle.
        const char *valores[] = {u.constData(), s.constData()};
        // The null type list lets the server infer the parameter types, null lengths are fine for
        // text parameters, and the last 0 asks for text results. Being a SELECT, success is
        // PGRES_TUPLES_OK and not PGRES_COMMAND_OK.
        PGresult *r = PQexecParams(m_pg, "SELECT floorline.set_user_password($1, $2, 100000)", 2, nullptr, valores, nullptr, nullptr, 0);
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        // A libpq result must be cleared after a failure too. The check above is an EXPECT, so it
        // does not return early and leak it.
        PQclear(r);
    }
    // Builds the answer to the login window: it fills in both fields and presses the confirm
    // button. The names are captured by value because the action runs later, when the window
    // opens.
    static ModalScript::Action senha(const QString &usuario, const QString &senha)
    {
        return [usuario, senha](QWidget *w) {
            setText(w, QStringLiteral("Usuario"), usuario);
            setText(w, QStringLiteral("Senha"), senha);
            click(w, QStringLiteral("SpeedButton2"));
        };
    }
    // Types the label number, looks it up (F9), gives the reason and confirms.
    static ModalScript::Action etiqueta(const QString &numero, const QString &campoMotivo, const QString &motivo,
                                        const QString &foto = QString())
    {
        // Everything is captured by value, since the arguments are gone by the time the dialog
        // appears and the script calls this.
        return [=](QWidget *w) {
            child<QRadioButton>(w, QStringLiteral("rbManual"))->setChecked(true);
            setText(w, QStringLiteral("Edit1"), numero);
            // The lookup has to come before the confirmation: it is what loads the box behind the
            // typed number into the dialog.
            key(w, QStringLiteral("Edit1"), Qt::Key_F9);
            // The reason field depends on the action: the reversal uses edtMotivoEstorno and the
            // second copy uses Edit3, so the caller names it.
            setText(w, campoMotivo, motivo);
            // A picture is saved just when the environment names a folder and the caller names a
            // file. An ordinary run therefore writes nothing to disk.
            if (const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR"); !pasta.isEmpty() && !foto.isEmpty())
                EXPECT_TRUE(fl::ui::saveScreenshot(w, QString::fromLocal8Bit(pasta) + QLatin1Char('/') + foto));
            click(w, QStringLiteral("SpeedButton2"));
        };
    }
    static ModalScript::Action mensagem(QString *texto)
    {
        // The message is read before the click closes the window. Both labels are joined so that
        // the test sees the whole text however it is split between them. The target string belongs
        // to the caller and must outlive the script.
        return [texto](QWidget *w) {
            *texto = child<QLabel>(w, QStringLiteral("Panel1"))->text() + child<QLabel>(w, QStringLiteral("Label1"))->text();
            click(w, QStringLiteral("SpeedButton1"));
        };
    }
    // Counts the reversal records, which is how the cases tell a completed reversal from a refused
    // one.
    qint64 estornadas() { return count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA_ESTORNO")); }

    ContextoEstacao m_ctx;
    QList<TEtiqueta> m_jobs;
};

} // namespace

// Runs each case once per backend, with the backend's name in the test name so that a failure
// shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, Acoes, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);

TEST_P(Acoes, AChosenLabelIsReversedOnlyWithTheReversalRight)
{
    // The box belongs to EST02 while the context is EST01. Its reversal further down therefore
    // shows that choosing a label is not restricted to the own workstation.
    caixa(QStringLiteral("000001007"), QStringLiteral("EST02"));
    // Without a configured permission: the warning, and no dialog.
    m_ctx.direito = direitoEstorno(1, QStringLiteral("REIMPRIME"));
    {
        // The block ends this script before the next one is created, so two scripts are not
        // waiting for windows at the same time.
        ModalScript script;
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_TRUE(fl::ui::messageText(w).startsWith(QStringLiteral("ATENÇÃO: É necessário configurar a permissão de Estorno")));
            click(w, QStringLiteral("OK"));
        });
        estornaEtiquetaEscolhida(m_ctx);
        // An action that silently opened no window would pass the checks inside the callbacks,
        // because they would not run. Asking whether the script finished catches that case.
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    EXPECT_EQ(estornadas(), 0);

    // With it: the box of any workstation, with the reason typed in the dialog.
    m_ctx.direito = direitoEstorno(1, QStringLiteral("SUPERVISOR"));
    int atualizacoes = 0;
    // The refresh callback is counted to prove that one successful reversal redraws the screen
    // exactly once.
    m_ctx.atualizaTela = [&] { ++atualizacoes; };
    QString final;
    ModalScript script;
    // Reason 2 is typed because the configured default is 1. Finding 2 in the record proves that
    // the typed reason was stored and not the default.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), etiqueta(QStringLiteral("000001007"), QStringLiteral("edtMotivoEstorno"),
                                                                        QStringLiteral("2"), QStringLiteral("station-reversal.png")))
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&final));
    estornaEtiquetaEscolhida(m_ctx);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(final, QStringLiteral("Estorno de Etiqueta realizado com sucesso!"));
    EXPECT_EQ(atualizacoes, 1);
    // Box and reason are joined in SQL so that one scalar checks both columns of the record.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT NUMERO_CAIXA || '|' || ID_MOTIVO_ESTORNO FROM "TARVO_PCP.LOTE_ENTRADA_ESTORNO")")).toString(),
              QStringLiteral("000001007|2"));
}

TEST_P(Acoes, TheDialogRefusesAMissingOrUnknownReason)
{
    // Reason 1 is configured as the default here as well, yet an empty field is still refused: the
    // dialog does not fall back on it as the last-label reversal does.
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"));
    m_ctx.direito = direitoEstorno(1, QStringLiteral("SUPERVISOR"));
    QString semMotivo, inexistente;
    ModalScript script;
    // The script follows the dialog through two refusals. After each message the same dialog has
    // to be answered again, so it is expected three times: empty reason, unknown reason, cancel.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), etiqueta(QStringLiteral("000001007"), QStringLiteral("edtMotivoEstorno"), QString()))
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&semMotivo))
        .expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), [](QWidget *w) {
            // The label number is not typed again. The dialog keeps the box it found across a
            // refusal, and just the reason changes.
            setText(w, QStringLiteral("edtMotivoEstorno"), QStringLiteral("7"));
            click(w, QStringLiteral("SpeedButton2"));
        })
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&inexistente))
        .expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
    estornaEtiquetaEscolhida(m_ctx);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(semMotivo, QStringLiteral("É necessário informar o motivo do Estorno!"));
    EXPECT_EQ(inexistente, QStringLiteral("O Motivo de Estorno informado(7) não foi encontrado!"));
    EXPECT_EQ(estornadas(), 0);
}

TEST_P(Acoes, TheLastLabelReversalTakesThisWorkstationsNewestBox)
{
    // The last argument is the age of the box in seconds. The EST02 box, 10 seconds old, is newer
    // than this one of 60, so taking the newest box of the whole plant would pick the wrong one.
    const qint64 minha = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 60);
    caixa(QStringLiteral("000002007"), QStringLiteral("EST02"), 10);
    m_ctx.direito = direitoEstorno(1, QStringLiteral("OPERADOR")); // last label only
    estornaUltimaEtiqueta(m_ctx); // no window: the default reason, within the time limit
    // The record must name this workstation's box and carry reason 1 from the parameters, since no
    // window asked for one.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_LOTE_ENTRADA || '|' || ID_MOTIVO_ESTORNO FROM "TARVO_PCP.LOTE_ENTRADA_ESTORNO")")).toString(),
              QStringLiteral("%1|1").arg(minha));
    // The other workstation's newer box has to be still in place.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA = '000002007'")), 1);

    // Older than the limit: the warning, nothing reversed.
    caixa(QStringLiteral("000003007"), QStringLiteral("EST01"), 400);
    ModalScript script;
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_TRUE(fl::ui::messageText(w).contains(QStringLiteral("ultrapassou o limite de 300 segundos")));
        click(w, QStringLiteral("OK"));
    });
    estornaUltimaEtiqueta(m_ctx);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The one record is from the first reversal; the refused attempt added none.
    EXPECT_EQ(estornadas(), 1);
}

TEST_P(Acoes, AReprintNeedsASuccessfulLoginAndTheRight)
{
    caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 60);
    caixa(QStringLiteral("000002007"), QStringLiteral("EST02"), 10);
    m_ctx.usuarioLogin = QStringLiteral("REIMPRIME");
    {
        // A wrong password is refused by the window; cancelling it prints nothing.
        ModalScript script;
        // After the refusal is acknowledged the login window has to be answered a second time, so
        // it stays in charge until the user succeeds or cancels.
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("REIMPRIME"), QStringLiteral("errada")))
            .expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("OK")); })
            .expect(QStringLiteral("F_VerificaSenha"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
        reimprimeUltimaEtiqueta(m_ctx);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_TRUE(m_jobs.isEmpty());
    }
    {
        ModalScript script;
        // The password is right this time, so the refusal comes from the missing right. It is
        // judged for OPERADOR, who logged in, although the context still names REIMPRIME.
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("OPERADOR"), QStringLiteral("senha")))
            .expect(QStringLiteral("F_MensagemPadrao"), [](QWidget *w) {
                EXPECT_EQ(text(w, QStringLiteral("lblMsg")), QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                                                                            "cadastro de Funcionários, aba \"Produção\"!"));
                click(w, QStringLiteral("btnOk"));
            });
        reimprimeUltimaEtiqueta(m_ctx);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_TRUE(m_jobs.isEmpty());
    }
    ModalScript script;
    // The prefilled user name is checked before the usual login answer overwrites it. The helper
    // returns an action, which is called directly on the same window.
    script.expect(QStringLiteral("F_VerificaSenha"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Usuario")), QStringLiteral("REIMPRIME"));
        senha(QStringLiteral("REIMPRIME"), QStringLiteral("senha"))(w);
    });
    reimprimeUltimaEtiqueta(m_ctx);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // This is fatal on failure because the next lines index the list, and reading the first entry
    // of an empty list is invalid.
    ASSERT_EQ(m_jobs.size(), 1);
    EXPECT_EQ(m_jobs[0].numeroCaixa, QStringLiteral("000001007")); // this workstation's, not the newer one
    EXPECT_TRUE(m_jobs[0].seta2ViaImpressa);
    // A reprint is marked as a second copy but carries no box id, whereas a real second copy
    // carries one, as the next case checks.
    EXPECT_FALSE(m_jobs[0].idLoteEntrada.isValid());
}

TEST_P(Acoes, SecondCopiesStopAtTheLimitOnBothScreens)
{
    const qint64 id = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"));
    // The box starts with one recorded copy out of two allowed. The update needs no WHERE because
    // the plant holds just the box created above.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET SEGUNDA_VIA = 1;
                           INSERT INTO "TARVO_PCP.SEGUNDA_VIA" (ID_SEGUNDA_VIA, ID_LOTE_ENTRADA) VALUES (1, %1))")
             .arg(id));
    int leitorFechado = 0, leitorAberto = 0;
    ContextoPalletSegundaVia pallet;
    pallet.portaImpressora = QStringLiteral("LPT2");
    // The pallet screen takes its limit from this context, while the station's comes from the
    // parameters set in SetUp. Both are 2, so both screens must behave alike.
    pallet.quantidadeSegundaVia = 2;
    pallet.fechaLeitor = [&] { ++leitorFechado; };
    pallet.abreLeitor = [&] { ++leitorAberto; };
    pallet.iniciaJob = [this](const TEtiqueta &e) { m_jobs << e; };

    // Below the limit (one copy of two): printed from either screen, with the reason.
    for (int tela = 0; tela < 2; ++tela) {
        SCOPED_TRACE(tela);
        ModalScript script;
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo")))
            .expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), etiqueta(QStringLiteral("000001007"), QStringLiteral("Edit3"), QStringLiteral("1")));
        if (tela == 0)
            segundaViaEstacao(m_ctx);
        else
            segundaViaPallet(pallet);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    ASSERT_EQ(m_jobs.size(), 2);
    // The jobs arrive in the order of the passes, and the different printer ports show that each
    // screen used its own context.
    EXPECT_EQ(m_jobs[0].portaImpressora, QStringLiteral("LPT1"));
    EXPECT_EQ(m_jobs[1].portaImpressora, QStringLiteral("LPT2"));
    for (const TEtiqueta &e : m_jobs) {
        EXPECT_EQ(e.idLoteEntrada.toLongLong(), id);
        EXPECT_EQ(e.idMotivoSegundaVia.toInt(), 1);
        EXPECT_EQ(e.idLayoutImpressao, 10);
    }
    // One of the two passes was the pallet's, so its reader was closed once for the dialog and
    // opened once afterwards.
    EXPECT_EQ(leitorFechado, 1);
    EXPECT_EQ(leitorAberto, 1);

    // At the limit (two copies of two): the limit text and no job, from either screen.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.SEGUNDA_VIA" (ID_SEGUNDA_VIA, ID_LOTE_ENTRADA) VALUES (2, %1))").arg(id));
    m_jobs.clear();
    for (int tela = 0; tela < 2; ++tela) {
        SCOPED_TRACE(tela);
        QString limite;
        ModalScript script;
        // Login and label dialog still come first, because the limit can be checked only once the
        // label is known. The refusal ends the action, so the dialog is not expected again.
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo")))
            .expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), etiqueta(QStringLiteral("000001007"), QStringLiteral("Edit3"), QStringLiteral("1")))
            .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&limite));
        if (tela == 0)
            segundaViaEstacao(m_ctx);
        else
            segundaViaPallet(pallet);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_EQ(limite, QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"000001007\" foi atingida. Limite: 2"));
    }
    EXPECT_TRUE(m_jobs.isEmpty());

    // A user without the right is refused before any dialog; the reader is left alone.
    QString recusa;
    ModalScript script;
    script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("OPERADOR"), QStringLiteral("senha")))
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&recusa));
    segundaViaPallet(pallet);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(recusa, QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta!\nVerifique as permissões no cadastro de funcionário!"));
    // The two closings are from the two pallet passes that got as far as the dialog, one below and
    // one at the limit. The refused login added none.
    EXPECT_EQ(leitorFechado, 2);
}

TEST_P(Acoes, CopiesAndReprintsArePrintedByRealJobsAndTheirRecordsCountTowardsTheLimit)
{
    // Both screens start the real label job, at a TCP printer; each copy job records its row.
    TcpSink sink;
    QList<fl::labels::LabelJobHandle> jobs;
    // The label is copied so that its printer port can be pointed at the sink without touching the
    // rest. The handles are kept, since the test must wait for each job to end.
    auto imprime = [&](const TEtiqueta &e) {
        TEtiqueta copia = e;
        copia.portaImpressora = sink.port();
        jobs << fl::labels::TGeraEtiquetaTesteira::CriarEtq(copia);
    };
    m_ctx.iniciaJob = imprime;
    m_ctx.usuarioLogin = QStringLiteral("SUPERVISOR");
    // The reader callbacks are left unset here, so the pallet action has to work for a caller that
    // has no reader to close.
    ContextoPalletSegundaVia pallet;
    pallet.quantidadeSegundaVia = 2;
    pallet.iniciaJob = imprime;
    const qint64 id = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"), 30);

    for (int tela = 0; tela < 2; ++tela) {
        SCOPED_TRACE(tela);
        ModalScript script;
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo")))
            .expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), etiqueta(QStringLiteral("000001007"), QStringLiteral("Edit3"), QStringLiteral("1")));
        if (tela == 0)
            segundaViaEstacao(m_ctx);
        else
            segundaViaPallet(pallet);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        ASSERT_EQ(jobs.size(), tela + 1);
        // The job writes its copy record while it runs. Waiting here makes sure the first copy is
        // counted before the second screen checks the limit, so the passes do not race.
        ASSERT_TRUE(jobs.last().wait(30000));
    }
    ASSERT_TRUE(sink.waitFor(2));
    // The count went from 0 to 2 through the jobs alone; no row was inserted by hand as in the
    // case above.
    EXPECT_EQ(quantidadeSegundasVias(id), 2);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.SEGUNDA_VIA" WHERE ID_LOTE_ENTRADA = %1 AND ID_MOTIVO_SEGUNDA_VIA = 1)").arg(id))
                  .toLongLong(),
              2);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();

    // The two recorded copies reach the limit: the third is refused and prints nothing.
    QString limite;
    {
        ModalScript script;
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo")))
            .expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), etiqueta(QStringLiteral("000001007"), QStringLiteral("Edit3"), QStringLiteral("1")))
            .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&limite));
        segundaViaEstacao(m_ctx);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    EXPECT_EQ(limite, QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"000001007\" foi atingida. Limite: 2"));
    EXPECT_EQ(jobs.size(), 2);

    // A reprint of the last label prints it again and records no copy.
    {
        ModalScript script;
        script.expect(QStringLiteral("F_VerificaSenha"), senha(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo")));
        reimprimeUltimaEtiqueta(m_ctx);
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    // The reprint goes through although the box is at its copy limit: jobs grow from 2 to 3 while
    // the recorded copies stay at 2.
    ASSERT_EQ(jobs.size(), 3);
    ASSERT_TRUE(jobs.last().wait(30000));
    ASSERT_TRUE(sink.waitFor(3));
    EXPECT_TRUE(sink.labels().last().contains("000001007"));
    EXPECT_EQ(quantidadeSegundasVias(id), 2);
    // Copies and reprints refer to the existing box, so there is still just one entry.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 1);
}

TEST_P(Acoes, TheDialogReadsBarcodesAndPreLabels)
{
    // The key says a barcode has 12 characters. Positions 1 to 6 hold the box and 7 to 9 the
    // factory, so 000001007XYZ yields 000001 and 007, and the rest is not used.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, CODIGO_EMPRESA, CAMPO_CHAVE) VALUES (1, 1, 12);
INSERT INTO "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS)
  VALUES (1, 'NUMERO_CAIXA', 1, 6), (1, 'CODIGO_FABRICA', 7, 3);
)"));
    const qint64 id = caixa(QStringLiteral("000001007"), QStringLiteral("EST01"));
    // Pre-label 555 leads to the box through its production row. Row 556 has no box but an error
    // text, which the dialog is expected to quote.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PRODUCAO_AUTOMATICA" (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA, MENSAGEM_ERRO)
                           VALUES (1, 555, %1, NULL), (2, 556, NULL, 'BALANCA SEM PESO'))")
             .arg(id));
    // The dialog is created directly and not shown modally, so its methods are called by hand and
    // a script is needed just for the messages it raises.
    TF_ImpressaoEtiquetasDetalhe d;
    d.empresaLinha = 1;

    // A barcode of 12 characters: the box number with its factory code, then 3 more.
    d.processaLeitura(QStringLiteral(" 000001007XYZ\r\n"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("000001007"));
    EXPECT_TRUE(d.SpeedButton2->isEnabled());
    EXPECT_EQ(d.detalhe().idLoteEntrada.toLongLong(), id);
    EXPECT_EQ(d.Label4->text(), QStringLiteral("00001001 - PICANHA"));
    EXPECT_EQ(d.lblPesoLiquido->text(), QStringLiteral("20.500"));
    // Another length: ignored (nothing shown, nothing cleared beyond the fields).
    d.processaLeitura(QStringLiteral("12345"));
    EXPECT_TRUE(d.Edit1->text().isEmpty());

    QString texto;
    {
        ModalScript script;
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&texto));
        // The length fits but no such box exists. Unlike a wrong length, this is reported, and the
        // confirm button must be off so that nothing can be confirmed without a box.
        d.processaLeitura(QStringLiteral("000009007XYZ"));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_EQ(texto, QStringLiteral("Número de Etiqueta inexistente !"));
        EXPECT_FALSE(d.SpeedButton2->isEnabled());
    }

    // Pre-labels: one with its box, one whose automatic production failed.
    d.rbManual->setChecked(true);
    d.CheckBox3->setChecked(true);
    d.CheckBox1->setChecked(false);
    d.Edit4->setText(QStringLiteral("555"));
    EXPECT_TRUE(d.pesquisaManual());
    EXPECT_EQ(d.lblIdPreEtiqueta->text(), QStringLiteral("555"));
    d.Edit4->setText(QStringLiteral("556"));
    ModalScript script;
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), mensagem(&texto));
    EXPECT_FALSE(d.pesquisaManual());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The second line of the message is the error text stored with the production row, which tells
    // the operator why there is no box.
    EXPECT_EQ(texto, QStringLiteral("Pré-etiqueta não possui produção relacionada!\nÚltima ocorrência: BALANCA SEM PESO"));
}
