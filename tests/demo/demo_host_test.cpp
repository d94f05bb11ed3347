// The demo host's session set-up with the real library: the library works in the company the
// host chose, and a host answers the library's modal windows through activeModalWidget().
#include "DemoHost.h"

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using DbSyncFn = void (*)(void *, void *, void *);
using ExFPalletFn = void (*)(void *, bool);
using LibExitFn = void (*)();

QString sessionCompany(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"tarvo.pkg_tarvo.get_empresa\"()", -1, &st, nullptr);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

TEST(DemoHost, TheLibraryWorksInTheCompanyTheHostChose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    hostdb::DemoOptions options;
    options.boxes = 200;
    hostdb::buildDemoPlant(path, options);
    hostdb::enableForAllConnections();
    sqlite3 *db = hostdb::openPlantDatabase(path);
    EXPECT_THROW(demo::startSession(db, 1, 9, path), std::runtime_error); // no such company
    demo::startSession(db, 1, 2, path);
    EXPECT_EQ(sessionCompany(db), QStringLiteral("2"));

    void *lib = dlopen(FLOORLINE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DbSyncFn>(dlsym(lib, "DBSync"));
    auto exFPallet = reinterpret_cast<ExFPalletFn>(dlsym(lib, "Ex_F_Pallet"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && exFPallet && libExit);
    dbSync(nullptr, db, nullptr);
    exFPallet(nullptr, false);
    QWidget *screen = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Pallet") && w->isVisible())
            screen = w;
    ASSERT_NE(screen, nullptr);

    // The mounting dialog is modal: the host answers it as the window the application shows.
    // The second company takes pallets apart automatically when their labels are read.
    QString shown;
    bool desmontaAutomatico = false;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == screen)
            return;
        shown = modal->objectName();
        if (auto *box = modal->findChild<QCheckBox *>(QStringLiteral("cbDesmontaAut")))
            desmontaAutomatico = box->isChecked();
        if (auto *cancel = modal->findChild<QAbstractButton *>(QStringLiteral("SpeedButton1")))
            cancel->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        answer.stop();
    });
    answer.start();
    QApplication::setActiveWindow(screen);
    QTest::keyClick(screen, Qt::Key_F2);
    answer.stop();
    EXPECT_EQ(shown, QStringLiteral("F_PalletMontar"));
    EXPECT_TRUE(desmontaAutomatico);

    libExit();
    EXPECT_EQ(dlclose(lib), 0);
    sqlite3_close(db);
}

} // namespace
