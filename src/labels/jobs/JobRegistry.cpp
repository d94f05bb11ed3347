#include "labels/jobs/JobRegistry.h"

#include "labels/jobs/JobDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <chrono>
#include <dlfcn.h>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcJobs, "floorline.labels.jobs", QtWarningMsg)

namespace fl::labels {

namespace {

struct Entry {
    std::shared_ptr<LabelJobState> state;
    std::thread thread;
};

// Lives until the process ends (never destroyed), so a job thread still running after the
// library unloaded finds it intact.
struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<LabelJobState>> late; // left running by the last stopAll
    quint64 nextId = 0;
    std::atomic<bool> closing{false};
    std::atomic<int> timeoutMs{5000};
};

Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

bool onUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Joins the threads of jobs that ended. Called with the mutex held.
void reapLocked(Registry &r)
{
    for (auto it = r.entries.begin(); it != r.entries.end();) {
        if (it->state->finished()) {
            if (it->thread.joinable())
                it->thread.join();
            it = r.entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Keeps this library mapped for the rest of the process: a job thread that outlived LibExit
// must not find its code gone after the host's dlclose.
void pinLibrary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&pinLibrary), &info) && info.dli_fname) {
        if (void *self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            (void)self; // the extra reference is kept on purpose
    }
}

// One call of a job to the user-interface thread. Once the call started running there, the job
// waits for it to finish even while the library unloads (the call uses the job's data).
struct UiCall {
    std::mutex mutex;
    std::condition_variable cv;
    bool running = false;
    bool done = false;
    bool abandoned = false;
};

} // namespace

// ---- State and handle ------------------------------------------------------------------------

void LabelJobState::requestTerminate()
{
    m_terminate.store(true);
    wake();
}

void LabelJobState::markFinished()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.store(true);
    }
    m_cv.notify_all();
}

bool LabelJobState::waitFinished(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0) {
        m_cv.wait(lock, [this] { return m_finished.load(); });
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished.load(); });
}

void LabelJobState::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_terminate.load() || registry().closing.load(); });
}

void LabelJobState::wake()
{
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_cv.notify_all();
}

void LabelJobHandle::terminate() const
{
    if (m_state)
        m_state->requestTerminate();
}

bool LabelJobHandle::processoTerminado() const
{
    return !m_state || m_state->finished();
}

bool LabelJobHandle::wait(int ms) const
{
    if (!m_state)
        return true;
    if (!onUiThread())
        return m_state->waitFinished(ms);
    QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    while (!m_state->finished()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_state->waitFinished(5);
    }
    return true;
}

// ---- Registry --------------------------------------------------------------------------------

namespace jobs {

LabelJobHandle start(const std::function<void(LabelJobState &)> &body)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    reapLocked(r);
    if (r.closing.load()) {
        // Loaded again after an unload that left jobs running: screen calls come back once
        // those have ended.
        bool allEnded = true;
        for (const auto &s : r.late)
            allEnded = allEnded && s->finished();
        if (allEnded) {
            r.late.clear();
            r.closing.store(false);
        }
    }
    auto state = std::make_shared<LabelJobState>(++r.nextId);
    Entry entry;
    entry.state = state;
    entry.thread = std::thread([state, body] {
        try {
            body(*state);
        } catch (const std::exception &e) {
            qCWarning(lcJobs) << "label job" << state->id() << "failed:" << e.what();
        } catch (...) {
            qCWarning(lcJobs) << "label job" << state->id() << "failed";
        }
        state->markFinished();
    });
    r.entries.push_back(std::move(entry));
    return LabelJobHandle(state);
}

int running()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    int n = 0;
    for (const Entry &e : r.entries)
        n += e.state->finished() ? 0 : 1;
    return n;
}

bool shuttingDown()
{
    return registry().closing.load();
}

bool runOnUi(const std::function<void()> &fn)
{
    Registry &r = registry();
    if (onUiThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<UiCall>();
    {
        // Posting and the shutdown switch share the registry's mutex: nothing is posted to an
        // application object that the unload is about to free.
        std::lock_guard<std::mutex> lock(r.mutex);
        QCoreApplication *app = QCoreApplication::instance();
        if (r.closing.load() || !app)
            return false;
        QMetaObject::invokeMethod(
            app,
            [call, fn] {
                // The call was built under the registry's mutex; taking it here orders this
                // thread after the job's writes for every checker (Qt's own queue is invisible
                // to thread sanitizers).
                { std::lock_guard<std::mutex> sync(registry().mutex); }
                {
                    std::lock_guard<std::mutex> l(call->mutex);
                    if (call->abandoned)
                        return;
                    call->running = true;
                }
                try {
                    fn();
                } catch (const std::exception &e) {
                    qCWarning(lcJobs) << "screen call of a label job failed:" << e.what();
                }
                {
                    std::lock_guard<std::mutex> l(call->mutex);
                    call->done = true;
                }
                call->cv.notify_all();
            },
            Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(call->mutex);
    while (!call->done) {
        if (r.closing.load() && !call->running) {
            call->abandoned = true;
            return false;
        }
        call->cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

int stopAll(int ms)
{
    Registry &r = registry();
    std::vector<std::shared_ptr<LabelJobState>> states;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.closing.store(true);
        for (const Entry &e : r.entries)
            states.push_back(e.state);
    }
    for (const auto &s : states)
        s->requestTerminate();
    QDeadlineTimer deadline(ms < 0 ? 0 : ms);
    for (const auto &s : states) {
        while (!s->finished() && !deadline.hasExpired()) {
            if (onUiThread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            s->waitFinished(10);
        }
    }
    int late = 0;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto it = r.entries.begin(); it != r.entries.end();) {
            if (it->state->finished()) {
                if (it->thread.joinable())
                    it->thread.join();
            } else {
                ++late;
                r.late.push_back(it->state);
                it->thread.detach(); // it ends by itself; its state is shared
            }
            it = r.entries.erase(it);
        }
    }
    if (late > 0) {
        qCWarning(lcJobs) << late << "label job(s) still running after" << ms << "ms; the library stays loaded";
        pinLibrary();
    } else {
        closeIdleJobDatabases(); // no job left: no connection of the library stays open
        r.closing.store(false);
    }
    return late;
}

int shutdownTimeoutMs()
{
    return registry().timeoutMs.load();
}

void setShutdownTimeoutMs(int ms)
{
    registry().timeoutMs.store(ms);
}

} // namespace jobs

} // namespace fl::labels
