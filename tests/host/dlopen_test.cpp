// The built libfloorline.so loaded the way a host loads it.

#include "HostFixture.h"

#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <dlfcn.h>

namespace {

using DbSyncFn = void (*)(void *, void *, void *);
using ExFPalletFn = void (*)(void *, bool);
using LibExitFn = void (*)();

TEST(SharedLibrary, ExportsExactlyTheFourEntryPoints)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(FLOORLINE_SO)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList exported;
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[1] != QLatin1String("A")) // linker-defined absolute symbols aside
            exported << parts[2];
    }
    exported.sort();
    exported.removeAll(QStringLiteral("__bss_start"));
    exported.removeAll(QStringLiteral("_edata"));
    exported.removeAll(QStringLiteral("_end"));
    EXPECT_EQ(exported, (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_ImpressaoEtiquetas"), QStringLiteral("Ex_F_Pallet"),
                         QStringLiteral("LibExit")}));
}

TEST(SharedLibrary, HostLoadsBindsAndUnloads)
{
    HostDbFile plant;
    plant.sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    plant.sessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("12"), 2);
    plant.sessionRow(QStringLiteral("HOST ROW"), QStringLiteral("x"), 3);

    void *lib = dlopen(FLOORLINE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DbSyncFn>(dlsym(lib, "DBSync"));
    auto exFPallet = reinterpret_cast<ExFPalletFn>(dlsym(lib, "Ex_F_Pallet"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && exFPallet && libExit);
    EXPECT_EQ(dlsym(lib, "_ZN2fl2db8Database4findERK7QString"), nullptr); // internals stay hidden

    dbSync(nullptr, plant.handle, nullptr);
    EXPECT_EQ(plant.sessionNames(), QStringList{QStringLiteral("HOST ROW")});
    plant.sessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 1);
    dbSync(nullptr, plant.handle, nullptr); // a second DBSync reads the rows afresh
    EXPECT_EQ(plant.sessionNames(), QStringList{QStringLiteral("HOST ROW")});

    libExit();
    EXPECT_EQ(dlclose(lib), 0);
    // The host's connection survives the library.
    plant.exec(QStringLiteral("SELECT count(*) FROM \"TARVO.TARVO_SESSION\""));
}

TEST(SharedLibrary, HostGoesOnAfterUnloadingTheLibrary)
{
    // The test program's QApplication is the host's own: the library must leave nothing of its
    // code in it (event filters, timers, connections, objects) once LibExit returned.
    ASSERT_NE(qApp, nullptr);
    HostDbFile plant;
    const QList<QWidget *> hostWindows = QApplication::topLevelWidgets();
    void *lib = dlopen(FLOORLINE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DbSyncFn>(dlsym(lib, "DBSync"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && libExit);
    dbSync(nullptr, plant.handle, nullptr);
    QCoreApplication::processEvents();
    libExit();
    EXPECT_EQ(QApplication::topLevelWidgets(), hostWindows);
    ASSERT_EQ(dlclose(lib), 0);

    // The host's own window after the unload: events reach it through the application.
    QLineEdit edit;
    edit.show();
    QCoreApplication::processEvents();
    QTest::keyClicks(&edit, QStringLiteral("ok"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("ok"));
}

} // namespace
