/*
 * Builds the environment that the graphics upload tests run in: stored files, layouts, ports and a
 * private temporary folder on top of the base label-job plant. SetUp redirects TMPDIR into the
 * test's directory and fills the tables, and TearDown puts the environment back before the base
 * plant is taken down. The helpers then drive a file screen: telaEnvio opens it on the chosen
 * packages, envia presses its button and runs events until the run ends, and coluna and logs read
 * the outcome. A dialog must be scripted with esperaCaixa before the click that raises it.
 */
#include "labels_grf/GrfPlant.h"

#include "common/routines/NomeTerminal.h"
#include "common/routines/Rotinas.h"
#include "labels/grf/PacotesGrf.h"
#include "labels/grf/TabelaGrf.h"
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "platform/ui/Messages.h"

#include <QPlainTextEdit>
#include <QSettings>
#include <QToolButton>
#include <sqlite3.h>

void GrfPlantTest::SetUp()
{
    // The base goes first because m_dir, m_host and exec are used below.
    JobPlantTest::SetUp();
    m_tmpAnterior = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_dir->path().toLocal8Bit());
    {
        // The block ends the QSettings object's life here, which flushes the port to the file
        // before a screen can read it.
        QSettings s(QString::fromLocal8Bit(qgetenv("FLOORLINE_CONFIG")), QSettings::IniFormat);
        s.setValue(QStringLiteral("ports/LPT2"), QStringLiteral("/dev/full"));
    }
    fl::common::setTerminalSources([] { return QString(); }, [] { return QStringLiteral("ESTACAO-GRF"); });
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (11, 'PALLET EXPORTACAO', 1);
INSERT INTO "TARVO_PCP.PACOTE_GRF" (ID_PACOTE_GRF, DESCRICAO) VALUES (1, 'LOGOTIPOS'), (2, 'SELOS SIF'), (3, 'PACOTE VAZIO');
INSERT INTO "TARVO_VEN.LAYOUT_EXP_GRF" (ID_LAYOUT_EXP, ID_PACOTE_GRF) VALUES (10, 1), (11, 1), (11, 2);
)"));
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(m_host, R"(INSERT INTO "TARVO_PCP.ARQUIVOS_GRF" (ID_ARQUIVOS_GRF, ID_PACOTE_GRF, NOME_ARQUIVO, ARQUIVO) VALUES (?, ?, ?, ?))",
                       -1, &st, nullptr);
    const QList<std::tuple<int, int, const char *>> arquivos = {{1, 1, "LOGO.GRF"}, {2, 1, "SELO.GRF"}, {3, 2, "SIF.GRF"}};
    // One prepared statement serves all three rows; the reset after each step is what allows the
    // next round to bind again.
    for (const auto &[id, pacote, nome] : arquivos) {
        const QByteArray c = conteudo(QString::fromLatin1(nome));
        sqlite3_bind_int(st, 1, id);
        sqlite3_bind_int(st, 2, pacote);
        sqlite3_bind_text(st, 3, nome, -1, SQLITE_TRANSIENT);
        // The content is bound with its explicit size, and SQLite copies it because c dies at the
        // end of the round.
        sqlite3_bind_text(st, 4, c.constData(), c.size(), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(m_host);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void GrfPlantTest::TearDown()
{
    fl::common::setTerminalSources({}, {});
    // A null array means the variable was not set at all, so it is removed rather than left behind
    // as an empty value.
    if (m_tmpAnterior.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_tmpAnterior);
    JobPlantTest::TearDown();
}

QByteArray GrfPlantTest::conteudo(const QString &nomeArquivo)
{
    // A graphic download as stored: a comment with accents (sent as UTF-8), the ~DG command,
    // CR LF line ends kept as they are, no line end at the very end.
    const QByteArray nome = nomeArquivo.toLatin1();
    // The header numbers must match the data: 16 hex digits are 8 bytes, and at 2 bytes a row they
    // make 4 rows.
    return QByteArray("^XA^FXgráfico ") + nome + "^FS^XZ\r\n~DGR:" + nome + ",00008,002,\r\nFF00FF00AA55AA55";
}

void GrfPlantTest::layoutsDaTela(const QList<double> &layouts)
{
    // Clearing first makes the call replace an earlier list instead of adding to it.
    LimpaClausulaIn(fl::labels::grf::kChaveLayouts);
    for (double l : layouts)
        InsereClausulaIn(fl::labels::grf::kChaveLayouts, l);
}

std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF_Enviar> GrfPlantTest::telaEnvio(const QList<qint64> &pacotes, const QString &porta)
{
    // The package list has to be in place before the query opens, since the query is given no
    // other selection.
    fl::labels::grf::listaPacotesEscolhidos(pacotes);
    fl::db::Query q;
    q.setSql(QString::fromUtf8(fl::labels::grf::sql::Q_GrfItem));
    q.open();
    auto tela = std::make_unique<TF_ImpressaoEtiquetaInternaGRF_Enviar>();
    tela->sPorta = porta;
    tela->carrega(q);
    tela->show();
    return tela;
}

bool GrfPlantTest::envia(TF_ImpressaoEtiquetaInternaGRF_Enviar &tela)
{
    tela.btnConfirmar->click();
    // False means the 20 second limit passed with the run still going. A click that starts no run
    // gives true at once.
    return espera([&] { return !tela.enviando(); });
}

void GrfPlantTest::esperaCaixa(fl::ui::testing::ModalScript &script, const QString &texto)
{
    script.expect(QStringLiteral("MessageBox"), [texto](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), texto);
        fl::ui::testing::click(w, QStringLiteral("OK"));
    });
}

QStringList GrfPlantTest::coluna(TF_ImpressaoEtiquetaInternaGRF_Enviar &tela, const QString &campo)
{
    QStringList v;
    for (int r = 0; r < tela.arquivos()->rowCount(); ++r)
        v << tela.arquivos()->value(r, campo).toString().trimmed();
    return v;
}

QStringList GrfPlantTest::logs(TF_ImpressaoEtiquetaInternaGRF_Enviar &tela)
{
    // Skipping empty parts makes an empty memo an empty list, not a list with one empty string.
    return tela.Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
