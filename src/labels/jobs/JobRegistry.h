#pragma once

// Running label jobs: the handle a screen keeps, the registry that stops them when the library
// unloads, and the one way a job reaches the user-interface thread.
//
// A job frees itself when it ends; its handle stays valid (shared state) to cancel it, poll it
// or wait for it. Waiting on the user-interface thread runs its event loop, so a job that is in
// the middle of a call to that thread (a message, a progress step) is never deadlocked.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace fl::labels {

// State shared by a job and its handles.
class LabelJobState {
public:
    explicit LabelJobState(quint64 id) : m_id(id) {}

    quint64 id() const noexcept { return m_id; }
    void requestTerminate();
    bool terminateRequested() const noexcept { return m_terminate.load(); }
    bool finished() const noexcept { return m_finished.load(); }
    void markFinished();
    // Waits on the calling (non-UI) thread; true when finished. `ms` < 0 waits forever.
    bool waitFinished(int ms);
    // Sleeps up to `ms` on the job thread; returns early when asked to terminate or when the
    // library is shutting down.
    void pause(int ms);
    void wake();

private:
    quint64 m_id;
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
};

class LabelJobHandle {
public:
    LabelJobHandle() = default;
    explicit LabelJobHandle(std::shared_ptr<LabelJobState> state) : m_state(std::move(state)) {}

    bool valid() const noexcept { return m_state != nullptr; }
    quint64 id() const { return m_state ? m_state->id() : 0; }
    // Asks the job to stop before its next label.
    void terminate() const;
    // True once the job has ended (also for an empty handle).
    bool processoTerminado() const;
    // Waits for the job to end; `ms` < 0 waits without limit. On the user-interface thread the
    // event loop keeps running meanwhile. True when the job ended.
    bool wait(int ms = -1) const;

private:
    std::shared_ptr<LabelJobState> m_state;
};

namespace jobs {

// Starts `body` on a thread of its own under a new job state and registers it. Returns the
// handle. `body` receives the state; it must end by returning (the state is marked finished
// after it returns, whatever it throws).
LabelJobHandle start(const std::function<void(LabelJobState &)> &body);

// Jobs that have not ended yet.
int running();

// Runs `fn` on the user-interface thread and waits for it. Returns false (without running
// `fn`) when there is no application object or the library is shutting down. On the
// user-interface thread itself `fn` runs at once.
bool runOnUi(const std::function<void()> &fn);

// Whether the library is unloading (jobs skip their screen calls and stop).
bool shuttingDown();

// Stops every job: asks each to terminate, turns screen calls off, and waits up to `ms` for
// them (running the event loop on the user-interface thread). Jobs still running then are
// left to end by themselves: the library code is kept mapped so their threads stay safe.
// Returns the number of jobs that did not end in time. Screen calls are turned back on after
// the wait (a library loaded again works normally).
int stopAll(int ms);

// The bound of stopAll used by LibExit (milliseconds; default 5000).
int shutdownTimeoutMs();
void setShutdownTimeoutMs(int ms);

} // namespace jobs

} // namespace fl::labels
