// The error window: the database's translation, the fallback when it fails, the technical text
// without secrets, one error at a time, and the accounting inconsistencies of "CTB_ONLINE".
#include "platform/ui/testing/QtPrinters.h"

#include "TempConfig.h"
#include "common/ErroTexto.h"
#include "common/U_Erro.h"
#include "common/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/testing/ModalScript.h"
#include "platform/ui/testing/PdfText.h"
#include "support/PlantDb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPointer>
#include <QDir>
#include <QPlainTextEdit>
#include <sqlite3.h>

using namespace fl::ui::testing;

namespace {

// Gives each test the plant database and an error window installed as the handler for the
// exceptions that guard catches. The window is created after the database and destroyed before it,
// since translating a message asks the database.
class ErroTest : public PlantDbTest {
protected:
    void SetUp() override
    {
        PlantDbTest::SetUp();
        erro = std::make_unique<TF_Erro>();
        InstalaTratadorErros(erro.get());
    }
    void TearDown() override
    {
        // The handler is removed before the window is destroyed, because it was installed with a
        // raw pointer to that window.
        InstalaTratadorErros(nullptr);
        erro.reset();
        PlantDbTest::TearDown();
    }
    // Sends a statement through the program's own Query. The tests use it for the package calls in
    // BEGIN ... END blocks, and exec for plain SQL.
    void run(const QString &sql)
    {
        fl::db::Query q;
        q.setSql(sql);
        q.execSql();
    }
    std::unique_ptr<TF_Erro> erro;
};

} // namespace

TEST_F(ErroTest, TheWindowShowsTheTranslatedTextAndCopiesBothTexts)
{
    ModalScript script;
    QString memo, clipboard;
    // The step runs while guard is blocked in the error window, so the copy action is triggered
    // and the clipboard read before the window closes.
    script.expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Mensagem"));
        memo = text(w, QStringLiteral("Memo1"));
        erro->Copiarinformaestcnicas1->trigger();
        clipboard = QApplication::clipboard()->text();
        click(w, QStringLiteral("SpeedButton1"));
    });
    fl::ui::guard(nullptr, [] { throw fl::db::DbError(QStringLiteral("ORA-20001: Pallet já encerrado!\nORA-06512: at line 1")); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The displayed text loses the ORA-20001 code and the ORA-06512 stack line. sMensagemTecnica
    // keeps both, and the clipboard gets the two texts under their headings.
    EXPECT_EQ(memo, QStringLiteral("Pallet já encerrado!"));
    EXPECT_EQ(erro->sMensagemTecnica, QStringLiteral("ORA-20001: Pallet já encerrado!\nORA-06512: at line 1"));
    EXPECT_EQ(clipboard, QStringLiteral("****** Mensagem Exibida ******\nPallet já encerrado!\n\n"
                                        "****** Mensagem Técnica ******\nORA-20001: Pallet já encerrado!\nORA-06512: at line 1"));
}

TEST_F(ErroTest, WhenTheTranslationFailsTheOriginalTextIsShown)
{
    // A connection without the host's packages: the translation function does not exist.
    m_db.reset();
    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    auto db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
    db->attach(plain);
    // Checked directly first: a failed translation must return its input rather than throw, or
    // showing one error would raise another.
    EXPECT_EQ(fl::common::traduzMensagemErro(QStringLiteral("falhou")), QStringLiteral("falhou"));

    ModalScript script;
    QStringList shown;
    auto read = [&](QWidget *w) {
        shown << text(w, QStringLiteral("Memo1"));
        click(w, QStringLiteral("SpeedButton1"));
    };
    // One step for each failure below: the first with a connection that lacks the function, the
    // second with no database object left.
    script.expect(QStringLiteral("F_Erro"), read).expect(QStringLiteral("F_Erro"), read);
    fl::ui::guard(nullptr, [] { throw fl::ui::UserError(QStringLiteral("Conexão perdida")); });
    // The Database object goes before sqlite3_close, because it is attached to that connection.
    // The test opened the raw handle and closes it itself.
    db.reset(); // no database at all
    sqlite3_close(plain);
    fl::ui::guard(nullptr, [] { throw std::runtime_error("ORA-03113: end-of-file on communication channel"); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // With nothing to translate it, the second text keeps its ORA-03113 code in the window,
    // whereas the translated ORA-20001 message above lost its code.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Conexão perdida"), QStringLiteral("ORA-03113: end-of-file on communication channel")}));
}

TEST_F(ErroTest, NoSecretReachesTheWindowTheTechnicalTextOrTheClipboard)
{
    TempConfig config;
    // The secrets to hide come from different places: two from the settings here, and a third from
    // the connection parameters set below.
    config.set(QStringLiteral("database/password"), QStringLiteral("S3cr3tPw"));
    config.set(QStringLiteral("database/role_password"), QStringLiteral("ROLEPASS0123456789ABCDEFGHIJK"));
    // The parameters are replaced while the object is detached; the same host connection is then
    // attached again, so the database works on with the new password among its parameters.
    m_db->detach();
    m_db->setParams({QStringLiteral("USER NAME=TARVO"), QStringLiteral("PASSWORD=DbPass99")});
    m_db->attach(m_host);
    ModalScript script;
    QString memo, clipboard;
    script.expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
        memo = text(w, QStringLiteral("Memo1"));
        erro->Copiarinformaestcnicas1->trigger();
        clipboard = QApplication::clipboard()->text();
        click(w, QStringLiteral("SpeedButton1"));
    });
    fl::ui::guard(nullptr, [] {
        // The message holds the role password after IDENTIFIED BY, two login passwords as bare
        // words, and a last one that is configured nowhere, so the PASSWORD= in front is what
        // gives it away.
        throw std::runtime_error("SET ROLE TARVO_USER IDENTIFIED BY ROLEPASS0123456789ABCDEFGHIJK failed; "
                                 "login S3cr3tPw / DbPass99; PASSWORD=outra");
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    for (const QString &t : {memo, erro->sMensagemTecnica, clipboard}) {
        EXPECT_FALSE(t.contains(QStringLiteral("ROLEPASS"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("S3cr3tPw"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("DbPass99"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("outra"))) << t.toStdString();
        // The mask itself must be present too: a message that had been dropped altogether would
        // pass the four checks above.
        EXPECT_TRUE(t.contains(QStringLiteral("IDENTIFIED BY ******"))) << t.toStdString();
    }
}

TEST_F(ErroTest, AnErrorWhileTheWindowIsShowingWaitsForItToClose)
{
    ModalScript script;
    QStringList shown;
    script
        .expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
            shown << text(w, QStringLiteral("Memo1"));
            // A timer or a packet fails while the window is up: not shown inside it.
            fl::ui::guard(nullptr, [] { throw fl::ui::UserError(QStringLiteral("segundo")); });
            // This error comes in without guard, straight through Translate, and must still join
            // the same queue behind "segundo".
            erro->Translate(nullptr, QStringLiteral("terceiro"));
            click(w, QStringLiteral("SpeedButton1"));
        })
        .expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
            shown << text(w, QStringLiteral("Memo1"));
            click(w, QStringLiteral("SpeedButton1"));
        })
        .expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
            shown << text(w, QStringLiteral("Memo1"));
            key(w, QString(), Qt::Key_Return); // "Fechar"
        });
    // The script is checked right after this call, so the two errors that waited must have been
    // shown and closed before guard returns.
    fl::ui::guard(nullptr, [] { throw fl::ui::UserError(QStringLiteral("primeiro")); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // One queue: the errors that waited are shown in the order they came.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("primeiro"), QStringLiteral("segundo"), QStringLiteral("terceiro")}));
}

TEST_F(ErroTest, AccountingErrorsShowTheInconsistencyListAndItsReportThenEmptyTheTable)
{
    // Must live until the report has been read at the end of the test: the PDF is written inside
    // its temporary folder, which is deleted along with the object.
    TempConfig config;
    config.set(QStringLiteral("printing/pdf_folder"), config.path(QStringLiteral("pdf")));
    exec(QStringLiteral(R"(INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Teste'))"));
    // The current company is chosen before the inconsistencies are added; the list and the report
    // are expected to carry the name of company 1.
    run(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
    run(QStringLiteral("BEGIN TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia('NF-1', 'NFE', '123', "
                       "'Conta contábil não encontrada para o produto 10'); END;"));
    run(QStringLiteral("BEGIN TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia('NF-2', 'NFS', '456', "
                       "'Centro de custo inativo'); END;"));
    ModalScript script;
    QString pdf;
    script.expect(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget *w) {
        // The step matched the window by its object name, and the cast relies on that name
        // belonging to this type.
        auto *lista = static_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        EXPECT_EQ(lista->quantidade(), 2);
        EXPECT_EQ(lista->cxGrid1->footerText(QStringLiteral("CODIGO_EMPRESA")), QStringLiteral("Total:2"));
        // The company was inserted as "Frigorífico Teste", so the name is expected to reach the
        // list in capitals.
        EXPECT_EQ(lista->sEmpresaContabil, QStringLiteral("FRIGORÍFICO TESTE"));
        // The print handler is called directly because it returns the path of the PDF, which a
        // click would not give.
        pdf = lista->B_ImprimeClick();
        key(w, QString(), Qt::Key_Escape);
    });
    // The CTB_ONLINE mark inside the message selects the inconsistency list; the ordinary error
    // window is not expected here.
    fl::ui::guard(nullptr, [] { throw fl::db::DbError(QStringLiteral("ORA-20999: CTB_ONLINE: falha na contabilização")); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The table must be empty by the time guard returns, so that the next accounting error does
    // not list these rows again.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO")")).toInt(), 0);

    // Stops the test when printing gave no path, since the text checks below need a file to read.
    ASSERT_FALSE(pdf.isEmpty());
    const QString t = pdfText(pdf);
    for (const char *expected : {"Relação Inconsistências Contabilização", "Empresa:", "FRIGORÍFICO TESTE", "Período:",
                                 "Espécie", "Documento", "Conta contábil não encontrada para o produto 10",
                                 "Centro de custo inativo", "NF-2", "Tarvo - Sistemas Corporativos - RB", "Emissão:", "Pag.:"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.toStdString();
}

TEST_F(ErroTest, AnAccountingErrorWithNoInconsistencyShowsNothing)
{
    ModalScript script; // no window expected at all
    // The mark alone is enough, even without an ORA code. As no inconsistency was added, neither
    // the list nor the error window may open.
    erro->Translate(nullptr, QStringLiteral("CTB_ONLINE"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(ErroTest, AFailureInsideTheInconsistencyListIsShownWhileTheListIsOpen)
{
    TempConfig config;
    QFile arquivo(config.path(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // A folder inside a plain file: the report cannot be written there.
    config.set(QStringLiteral("printing/pdf_folder"), config.path(QStringLiteral("arquivo/pdf")));
    run(QStringLiteral("BEGIN TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia('NF-1', 'NFE', '123', "
                       "'Conta contábil não encontrada'); END;"));
    ModalScript script;
    bool listaAbertaNoErro = false;
    QString erroMostrado;
    // QPointer becomes null when the list is deleted, so the check in the second step then gives
    // false instead of using a dangling pointer.
    QPointer<QWidget> lista;
    script
        .expect(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget *w) {
            lista = w;
            // The failure opens the error window at once, in a loop nested in this click, so the
            // second step runs before the Esc below. That differs from an error raised while the
            // error window itself is up, which waits.
            click(w, QStringLiteral("B_Imprime")); // printing fails
            key(w, QString(), Qt::Key_Escape);
        })
        .expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
            listaAbertaNoErro = lista && lista->isVisible();
            erroMostrado = text(w, QStringLiteral("Memo1"));
            click(w, QStringLiteral("SpeedButton1"));
        });
    fl::ui::guard(nullptr, [] { throw fl::db::DbError(QStringLiteral("ORA-20999: CTB_ONLINE: falha na contabilização")); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(listaAbertaNoErro);
    EXPECT_FALSE(erroMostrado.isEmpty());
}

TEST_F(ErroTest, AFailureRecordingTheInconsistenciesKeepsTheRowsAlreadyRecorded)
{
    // A row recorded earlier, and a new inconsistency the table refuses to take.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO" (CODIGO_EMPRESA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
                           VALUES (1, 'NF-0', 'NFE', '100', 'Registrada antes'))"));
    // The trigger refuses just the key NF-9, so the NF-0 row is not affected. RAISE(ABORT) makes
    // the insert fail with an SQL error, which stands for a table that cannot take the row.
    exec(QStringLiteral(R"(CREATE TEMP TRIGGER recusa_inconsistencia BEFORE INSERT ON "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO"
                           WHEN NEW.CHAVE = 'NF-9' BEGIN SELECT RAISE(ABORT, 'tabela cheia'); END)"));
    // This call succeeds: the insert that the trigger refuses is made later, while Translate
    // handles the accounting error.
    run(QStringLiteral("BEGIN TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona_inconsistencia('NF-9', 'NFE', '900', "
                       "'Nova'); END;"));
    ModalScript script;
    QString erroMostrado;
    // Just the error window is expected: when recording fails, the inconsistency list does not
    // open.
    script.expect(QStringLiteral("F_Erro"), [&](QWidget *w) {
        erroMostrado = text(w, QStringLiteral("Memo1"));
        click(w, QStringLiteral("SpeedButton1"));
    });
    erro->Translate(nullptr, QStringLiteral("ORA-20999: CTB_ONLINE: falha na contabilização"));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(erroMostrado.isEmpty());
    // On this path the table is not emptied, in contrast to the run where the list was shown, so
    // the row recorded earlier must still be there.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO" WHERE CHAVE = 'NF-0')")).toInt(), 1);
}
