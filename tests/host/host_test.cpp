// Library load, DBSync, Ex_F_Pallet and LibExit in process, on a real plant database.

#include "HostFixture.h"

#include "common/U_Erro.h"
#include "common/routines/Rotinas.h"
#include "host/DataModule_Library.h"
#include "host/Library.h"
#include "hostdb/Users.h"
#include "platform/core/Settings.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QApplication>
#include <sqlite3.h>

using fl::host::Library;

namespace {

// Answers every modal window: records message texts and which windows were shown, closes them.
class Recorder : public fl::ui::ModalResponder {
public:
    // Tests run with nobody to press a button, so a modal dialog has to be ended here or its
    // opener would wait forever. The name and text are read before done(), while the window is
    // still open. A window that is not a QDialog is only recorded and stays open.
    void respond(QWidget *window) override
    {
        shown << window->objectName();
        if (window->objectName() == QLatin1String("MessageBox")) {
            messages << fl::ui::messageText(window);
            captions << window->windowTitle();
        }
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Accepted);
    }
    QStringList shown;
    QStringList messages;
    QStringList captions;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The offset is set through static calls and so outlives a test; it is cleared here and
        // again in TearDown so that one test's clock does not decide another's outcome.
        fl::db::ServerClock::reset();
        settingsDir.reset(new QTemporaryDir);
        // Has to be set before the library reads any setting. The directory is new for each test,
        // so a server name or role password written by one test is not found by the next.
        qputenv("FLOORLINE_CONFIG", settingsDir->filePath(QStringLiteral("floorline.ini")).toUtf8());
        previous = fl::ui::setModalResponder(&recorder);
        // The factory captures this fixture, which is why TearDown must remove it before the
        // fixture is destroyed.
        fl::host::setPalletScreenFactory([this] {
            auto screen = std::make_unique<QDialog>();
            screen->setObjectName(QStringLiteral("F_Pallet"));
            // Ownership leaves with the returned unique_ptr. The QPointer only watches: it turns
            // null when the dialog is deleted, which is how the tests prove that a screen was
            // freed.
            lastScreen = screen.get();
            ++created;
            return screen;
        });
    }
    void TearDown() override
    {
        // Comes first, while the responder is still installed and the factory's captures are
        // valid. It also runs after tests that have already unloaded, and after
        // ClockRuleBoundaries, which never loads, so unload() must accept having nothing loaded.
        Library::unload();
        fl::host::setPalletScreenFactory({});
        fl::ui::setModalResponder(previous);
        fl::db::ServerClock::reset();
    }

    // Usable only between load() and unload(), because the instance is dereferenced without a
    // check. The list holds "NAME=value" strings in their effective order.
    QStringList params() { return Library::instance()->dataModule().Database1.params(); }
    int language() { return Library::instance()->dataModule().siLangDispatcher_Main.activeLanguage(); }

    std::unique_ptr<QTemporaryDir> settingsDir;
    Recorder recorder;
    fl::ui::ModalResponder *previous = nullptr;
    QPointer<QDialog> lastScreen;
    int created = 0;
};

TEST_F(HostTest, LoadCreatesTheDataModuleWithDefaultParameters)
{
    Library &lib = Library::load();
    // A second load returns the same object instead of building another data module.
    EXPECT_EQ(&Library::load(), &lib);
    EXPECT_EQ(lib.sharedObjectNames(),
              (QStringList{QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_Erro"), QStringLiteral("DataModule_Library")}));
    EXPECT_NE(F_Erro, nullptr);
    const auto &db = lib.dataModule().Database1;
    EXPECT_EQ(db.name(), QStringLiteral("Data_Base"));
    EXPECT_EQ(db.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(db.param(QStringLiteral("SQLPASSTHRU MODE")), QStringLiteral("SHARED AUTOCOMMIT"));
    EXPECT_EQ(db.param(QStringLiteral("PASSWORD")), QString()); // nothing built in
    EXPECT_FALSE(db.isConnected());
    EXPECT_EQ(language(), 1);
}

TEST_F(HostTest, DbSyncTakesTheSessionRowsInOrderAndConsumesThem)
{
    HostDbFile plant;
    // The last argument is the row's position. DEFAULT COMPANY is inserted first with position 2
    // and LANGUAGE second with position 1, so the expected list starting with LANGUAGE proves
    // sorting by position, not by insertion.
    plant.sessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("12"), 2);
    plant.sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    // Without the *BDE* marker the row belongs to the host: it must neither become a parameter nor
    // be deleted, even though its position 0 sorts before the others.
    plant.sessionRow(QStringLiteral("HOST SETTING"), QStringLiteral("kept"), 0);
    Library::load().dbSync(plant.handle);
    EXPECT_EQ(params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("DEFAULT COMPANY=12")}));
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(plant.sessionNames(), QStringList{QStringLiteral("HOST SETTING")});
    EXPECT_TRUE(Library::instance()->dataModule().Database1.isAttached());

    // A second DBSync without new rows: empty list, language 1.
    Library::instance()->dbSync(plant.handle);
    EXPECT_TRUE(params().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_F(HostTest, AfterDbSyncErrorsGoToTheErrorWindowAndUnloadClearsTheInstances)
{
    HostDbFile plant;
    Library::load().dbSync(plant.handle);
    EXPECT_TRUE(fl::ui::hasCustomExceptionHandler());
    // The handler shows a modal window, which the recorder closes so that this call can return.
    // The exception is passed as a pointer, so nothing is actually thrown through the test.
    fl::ui::handleException(nullptr, std::make_exception_ptr(fl::db::DbError(QStringLiteral("ORA-20102: Pallet 7 encerrado!"))));
    EXPECT_TRUE(recorder.shown.contains(QStringLiteral("F_Erro"))) << recorder.shown.join(QLatin1Char(',')).toStdString();
    Library::unload();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_FALSE(fl::ui::hasCustomExceptionHandler());
}

TEST_F(HostTest, SessionRowEdgeCases)
{
    HostDbFile plant;
    plant.sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("x"), 1);
    // The marker is removed wherever it occurs, not only at the start: "*BDE*USER *BDE*NAME"
    // becomes "USER NAME".
    plant.sessionRow(QStringLiteral("*BDE*USER *BDE*NAME"), QStringLiteral("op"), 3);
    plant.sessionRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("plant"), 2);
    Library::load().dbSync(plant.handle);
    EXPECT_EQ(params(), (QStringList{QStringLiteral("LANGUAGE=x"), QStringLiteral("SERVER NAME=plant"), QStringLiteral("USER NAME=op")}));
    // The text "x" stays in the parameter list as it came, but it is not a number, so the active
    // language falls back to 1, as it does for an empty value.
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(fl::host::languageFromParam(QStringLiteral("2")), 2);
    EXPECT_EQ(fl::host::languageFromParam(QString()), 1);
}

TEST_F(HostTest, DbSyncFailureKeepsThePreviousParameters)
{
    HostDbFile plant;
    plant.sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    Library::load().dbSync(plant.handle);
    // Dropping the table makes the next read fail, which must be told apart from a table without
    // rows: no rows empty the list, while a failure leaves LANGUAGE=2 in place.
    plant.exec(QStringLiteral("DROP TABLE \"TARVO.TARVO_SESSION\""));
    EXPECT_THROW(Library::instance()->dbSync(plant.handle), fl::db::DbError);
    EXPECT_EQ(params(), QStringList{QStringLiteral("LANGUAGE=2")});
    EXPECT_TRUE(Library::instance()->dataModule().Database1.isAttached());
    // The connection belongs to the host, so a failed sync must not leave a transaction open on
    // it.
    EXPECT_FALSE(Library::instance()->dataModule().Database1.inTransaction());
}

TEST_F(HostTest, ModalOpeningComparesTheClocks)
{
    HostDbFile plant;
    Library::load().dbSync(plant.handle);
    struct Case {
        qint64 offsetSeconds;
        bool shown;
    };
    // The limit is 3 hours, 10800 s. The cases use 10740 s, which opens, and 10860 s either way,
    // which is refused; the minute of margin keeps time passing during the call from changing the
    // result. ClockRuleBoundaries checks the exact limit.
    const Case cases[] = {{2 * 3600 + 59 * 60, true}, {3 * 3600 + 60, false}, {-(3 * 3600 + 60), false}, {0, true}};
    for (const Case &c : cases) {
        recorder.shown.clear();
        recorder.messages.clear();
        fl::db::ServerClock::setOffset(c.offsetSeconds);
        Library::instance()->openPalletScreen(true);
        EXPECT_EQ(recorder.shown.contains(QStringLiteral("F_Pallet")), c.shown) << c.offsetSeconds;
        EXPECT_EQ(recorder.messages.contains(QString::fromUtf8(fl::host::kClockWarning)), !c.shown) << c.offsetSeconds;
        // Comparing the whole list also proves that exactly one message box appeared.
        if (!c.shown) // a warning box, with the warning caption
            EXPECT_EQ(recorder.captions, QStringList{QStringLiteral(".:: Advertência ::.")}) << c.offsetSeconds;
        recorder.captions.clear();
        EXPECT_TRUE(lastScreen.isNull()); // freed in both cases
    }
}

TEST_F(HostTest, TheStationEntryOpensItsLoginUnderTheSameClockRule)
{
    HostDbFile plant;
    Library::load().dbSync(plant.handle);
    for (const qint64 offset : {qint64(3 * 3600 + 60), qint64(0)}) {
        const bool shown = offset == 0;
        recorder.shown.clear();
        recorder.messages.clear();
        fl::db::ServerClock::setOffset(offset);
        Library::instance()->openStationScreen(true);
        EXPECT_EQ(recorder.shown.contains(QStringLiteral("F_ImpressaoEtiquetasLogin")), shown) << offset;
        EXPECT_EQ(recorder.messages, shown ? QStringList() : QStringList{QString::fromUtf8(fl::host::kClockWarning)}) << offset;
        // The recorder ends the login with done(Accepted) without pressing OK, so the result code
        // alone must not open the station. contains() compares whole strings, so the login's
        // longer name does not match here.
        EXPECT_FALSE(recorder.shown.contains(QStringLiteral("F_ImpressaoEtiquetas"))) << "the station opens only from the login's OK";
    }
    // Modeless: shown at once, closed by LibExit.
    Library::instance()->openStationScreen(false);
    QPointer<QWidget> login;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_ImpressaoEtiquetasLogin") && w->isVisible())
            login = w;
    // Must stop the test if no login was found; otherwise the null check after unload() would pass
    // without proving anything.
    ASSERT_FALSE(login.isNull());
    Library::unload();
    EXPECT_TRUE(login.isNull());
}

TEST_F(HostTest, ModelessOpeningIgnoresTheClocksAndLibExitClosesTheScreen)
{
    HostDbFile plant;
    Library::load().dbSync(plant.handle);
    // Five days is far beyond the 3 hours that block a modal opening, so a clock check on this
    // path would show the warning.
    fl::db::ServerClock::setOffset(5 * 86400);
    Library::instance()->openPalletScreen(false);
    ASSERT_FALSE(lastScreen.isNull());
    EXPECT_TRUE(lastScreen->isVisible());
    EXPECT_TRUE(recorder.messages.isEmpty());
    bool hookRan = false;
    // The hook stores whether the screen was already gone when it ran, which fixes the order
    // inside unload(): screens are destroyed first, then the hooks run.
    fl::host::addShutdownHook([&] { hookRan = lastScreen.isNull(); });
    Library::unload();
    EXPECT_TRUE(lastScreen.isNull());
    EXPECT_TRUE(hookRan);
    // The host's connection is still open and usable.
    plant.exec(QStringLiteral("SELECT 1"));
}

// Registering a function with the same name, argument count and encoding replaces the existing one
// in SQLite, so only this connection loses its clock.
TEST_F(HostTest, ServerClockFailureFreesTheScreen)
{
    HostDbFile plant;
    Library::load().dbSync(plant.handle);
    // The server's clock cannot be read: SYSDATE fails on this connection.
    sqlite3_create_function_v2(
        plant.handle, "ora_sysdate", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_error(ctx, "ORA-03113: end-of-file on communication channel", -1); },
        nullptr, nullptr, nullptr);
    EXPECT_THROW(Library::instance()->openPalletScreen(true), fl::db::DbError);
    // The factory had already run when the clock was read, so there was a screen to free as the
    // exception passed; without this check the null pointer below could simply mean that none was
    // created.
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(lastScreen.isNull());
}

TEST_F(HostTest, ClockRuleBoundaries)
{
    const QDateTime ws(QDate(2026, 12, 15), QTime(12, 0));
    // Exactly 3 hours is still allowed in both directions; one second more is not.
    EXPECT_FALSE(fl::host::clocksTooFarApart(ws.addSecs(3 * 3600), ws));
    EXPECT_FALSE(fl::host::clocksTooFarApart(ws.addSecs(-3 * 3600), ws));
    EXPECT_TRUE(fl::host::clocksTooFarApart(ws.addSecs(3 * 3600 + 1), ws));
    // Both times are 12:00, so comparing only the time of day would find no difference; the date
    // has to count.
    EXPECT_TRUE(fl::host::clocksTooFarApart(ws.addDays(-2), ws));
}

TEST_F(HostTest, SelfConnectRunsTheRoleTheFormatsAndTheDefaultCompany)
{
    HostDbFile plant;
    hostdb::enableForAllConnections(); // the library's own connection gets the packages too
    hostdb::setRolePassword(plant.handle, QStringLiteral("TARVO_USER"), QStringLiteral("ROLE29CHARSXXXXXXXXXXXXXXXXX1"));
    fl::core::setSetting(QStringLiteral("database/server_name"), plant.path);
    fl::core::setSetting(QStringLiteral("database/role_password"), QStringLiteral("ROLE29CHARSXXXXXXXXXXXXXXXXX1"));
    Library::load();
    // No DBSync: the first query connects the database by itself.
    EXPECT_EQ(EmpresaAtual(), QVariant(1));
    // Attached means using the host's connection; here the library opened its own.
    EXPECT_FALSE(Library::instance()->dataModule().Database1.isAttached());
    // Drops the working connection, so that the next query has to connect again and meet the
    // changed password.
    Library::unload();

    fl::core::setSetting(QStringLiteral("database/role_password"), QStringLiteral("WRONGPASSWORD"));
    Library::load();
    try {
        EmpresaAtual();
        ADD_FAILURE() << "connected with a wrong role password";
    } catch (const fl::db::DbError &e) {
        // The role password is part of what is sent to the server, so both the message and the SQL
        // kept in the error are checked for it.
        EXPECT_FALSE(e.message().contains(QStringLiteral("WRONGPASSWORD")));
        EXPECT_FALSE(e.sql().contains(QStringLiteral("WRONGPASSWORD")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01979")));
    }
    // A refused role must not leave a half-prepared connection behind. Because the database is
    // closed, the last case below connects afresh without another load.
    EXPECT_FALSE(Library::instance()->dataModule().Database1.isConnected());

    // The quotes would end an SQL string literal early if the password were pasted in as it
    // stands; the connection must fail as with any other wrong password.
    fl::core::setSetting(QStringLiteral("database/role_password"), QStringLiteral("X' OR '1'='1"));
    EXPECT_THROW(EmpresaAtual(), fl::db::DbError);
}

TEST_F(HostTest, SetEmpresaMakesTheCompanyCurrent)
{
    HostDbFile plant;
    // OR IGNORE lets the test run whether or not the plant already has a company 7. The quoted
    // name with a dot is one SQLite table name, not a schema and a table.
    plant.exec(QStringLiteral("INSERT OR IGNORE INTO \"TARVO_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Filial 7')"));
    Library::load().dbSync(plant.handle);
    Library::instance()->dataModule().SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual(), QVariant(7));
}

} // namespace
