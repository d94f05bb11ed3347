// The handler guard: where exceptions of slots, timers and keys end up.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/testing/ModalScript.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fl::ui;
using fl::ui::testing::ModalScript;

namespace {

// One call of the handler: who was guarded, and the text made from the exception. The sender is
// kept only to be compared.
struct Recorded {
    QObject *sender;
    QString message;
};

// The exception handler is global and this one captures the fixture, so it must be removed again
// before the fixture is destroyed.
class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setExceptionHandler([this](QObject *sender, const std::exception_ptr &e) {
            seen.push_back({sender, errorMessage(e)});
        });
    }
    void TearDown() override { setExceptionHandler({}); }
    std::vector<Recorded> seen;
};

} // namespace

TEST_F(GuardTest, EachKindOfExceptionReachesTheHandlerWithItsText)
{
    QObject sender;
    // One way to fail and the text the handler should get for it. guard() runs the function, so
    // the throw happens inside it.
    struct Case {
        std::function<void()> raise;
        QString expected;
    };
    // The database error also carries its statement, which must not show up in the text. The
    // thrown int is no std::exception and has no text, so the fallback message is expected.
    const std::vector<Case> cases = {
        {[] { throw fl::db::DbError(QStringLiteral("ORA-20001: Pallet já encerrado"), QStringLiteral("BEGIN x; END;")); },
         QStringLiteral("ORA-20001: Pallet já encerrado")},
        {[] { throw UserError(QStringLiteral("Código de Barras não parametrizado!")); },
         QStringLiteral("Código de Barras não parametrizado!")},
        {[] { throw std::runtime_error("Operação inválida: ção"); }, QStringLiteral("Operação inválida: ção")},
        {[] { throw 42; }, QStringLiteral("Erro desconhecido")},
    };
    for (const Case &c : cases) {
        // The list grows with every call; emptying it lets each case expect exactly one entry.
        seen.clear();
        EXPECT_FALSE(guard(&sender, c.raise));
        ASSERT_EQ(seen.size(), 1u) << c.expected.toStdString();
        EXPECT_EQ(seen[0].message, c.expected);
        EXPECT_EQ(seen[0].sender, &sender);
    }
}

TEST_F(GuardTest, SilentAbortShowsNothingAndNormalRunsReturnTrue)
{
    // A silent abort still makes guard() return false, so the caller knows the work did not
    // finish, but the handler is not called. A null sender is accepted.
    EXPECT_FALSE(guard(nullptr, [] { throw SilentAbort(); }));
    EXPECT_TRUE(guard(nullptr, [] {}));
    EXPECT_TRUE(seen.empty());
}

// Qt does not support exceptions that leave a slot and pass through its signal code, so the
// wrapper has to stop them there.
TEST_F(GuardTest, GuardedSlotsNeverLetAnExceptionReachQt)
{
    QPushButton button;
    int clicks = 0;
    // The wrapped lambda takes fewer arguments than the signal (clicked(bool)).
    QObject::connect(&button, &QPushButton::clicked, &button, guarded(&button, [&] {
                         ++clicks;
                         throw UserError(QStringLiteral("falhou"));
                     }));
    // click() emits its signal directly, so the slot has run by the time it returns. The second
    // click shows that the first failure left the connection working.
    button.click();
    button.click();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, QStringLiteral("falhou"));
    EXPECT_EQ(seen[1].sender, &button);
}

// Errors raised while the error window is up are queued and delivered in order once it is gone.
// The depth counter shows whether the handler was ever entered a second time before it had left.
TEST_F(GuardTest, AnErrorWhileTheErrorWindowShowsWaitsForItInsteadOfReenteringIt)
{
    int depth = 0, maxDepth = 0;
    setExceptionHandler([&](QObject *, const std::exception_ptr &e) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        seen.push_back({nullptr, errorMessage(e)});
        ErrorWindowShowing showing; // the error window is up
        // Without this condition the two queued errors would raise further ones when their own
        // turn comes.
        if (seen.size() == 1) { // while it shows the first error, other handlers fail
            guard(nullptr, [] { throw UserError(QStringLiteral("segundo")); });
            guard(nullptr, [] { throw UserError(QStringLiteral("terceiro")); });
        }
        // The window marker is still alive here and ends after this line, as the handler returns.
        --depth;
    });
    guard(nullptr, [] { throw UserError(QStringLiteral("primeiro")); });
    // The queue has been worked off before the outer guard() returns: no event loop runs between
    // that call and this check.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, QStringLiteral("primeiro"));
    EXPECT_EQ(seen[1].message, QStringLiteral("segundo"));
    EXPECT_EQ(seen[2].message, QStringLiteral("terceiro"));
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(GuardTest, AnErrorInAnotherWindowOfTheHandlerIsHandledAtOnce)
{
    // The handler opens a window the operator works in (not the error window): an error there
    // is handled while that window is still open.
    QStringList order;
    // Unlike the handler above, this one does not mark an error window as showing, so the nested
    // guard() calls it again straight away.
    setExceptionHandler([&](QObject *, const std::exception_ptr &e) {
        const QString m = errorMessage(e);
        order << QStringLiteral("inicio ") + m;
        if (m == QLatin1String("lista"))
            guard(nullptr, [] { throw UserError(QStringLiteral("impressao")); });
        order << QStringLiteral("fim ") + m;
    });
    guard(nullptr, [] { throw UserError(QStringLiteral("lista")); });
    // The inner error begins and ends between the two lines of the outer one; had it been queued,
    // both of its lines would come last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("inicio lista"), QStringLiteral("inicio impressao"),
                                  QStringLiteral("fim impressao"), QStringLiteral("fim lista")}));
}

TEST_F(GuardTest, SuppressedErrorsAreDroppedAndAFailingHandlerIsContained)
{
    {
        // Suppression lasts as long as this object lives. The guard still catches the exception,
        // it just does not report it.
        SuppressErrors quiet;
        guard(nullptr, [] { throw UserError(QStringLiteral("ignorado")); });
    }
    EXPECT_TRUE(seen.empty());
    setExceptionHandler([](QObject *, const std::exception_ptr &) { throw std::runtime_error("handler broke"); });
    // The handler throws while dealing with the first error. That second exception must not leave
    // guard(), which still returns false.
    EXPECT_FALSE(guard(nullptr, [] { throw UserError(QStringLiteral("x")); }));
}

TEST(GuardDefault, BeforeAHandlerIsInstalledThePlainMessageShowsTheText)
{
    // No fixture here: the handler is cleared explicitly, whatever an earlier test installed, so
    // the built-in message box has to take over.
    setExceptionHandler({});
    ModalScript script;
    QString shown;
    script.expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
        shown = messageText(w);
        fl::ui::testing::click(w, QStringLiteral("OK"));
    });
    guard(nullptr, [] { throw fl::db::DbError(QStringLiteral("no such table: X")); });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(shown, QStringLiteral("no such table: X"));
}

TEST_F(GuardTest, TimerHandlersRunInsideTheGuard)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, guarded(&timer, [] { throw UserError(QStringLiteral("timer")); }));
    // Slots run in the order they were connected, so the guarded handler has finished by the time
    // the spy notes the timeout.
    QSignalSpy spy(&timer, &QTimer::timeout);
    timer.start();
    ASSERT_TRUE(spy.wait(2000));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, QStringLiteral("timer"));
}
