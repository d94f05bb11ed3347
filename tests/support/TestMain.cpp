// Test main of every test program: widgets run headless unless the caller chose a platform,
// and one QApplication exists for the whole run (screens, timers and sockets need it).
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A modal window shown with no responder cannot be answered in a headless test program: say
// which window it was and stop the run instead of waiting forever. (The library itself never
// does this: in a host, the window simply runs.)
void stopTheRun(QDialog *dialog)
{
    std::fprintf(stderr,
                 "floorline test: modal window %s was shown with no responder installed; "
                 "nobody can answer it here, stopping instead of waiting forever.\n",
                 qPrintable(fl::ui::describeWindow(dialog)));
    std::fflush(stderr);
    std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
        || qEnvironmentVariableIsSet("FLOORLINE_MODAL_FAILFAST"))
        fl::ui::setUnansweredModalHandler(stopTheRun);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
