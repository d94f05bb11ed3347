/*
 * Serves print jobs in ticket order. A ticket's turn comes when m_serving equals its number and
 * m_held is false; release moves m_serving on and wakes the waiters, and advanceLocked skips
 * numbers given up early. This state is read and changed under m_mutex, while the cancellation
 * callback runs with the mutex released. A job calls reserve, then acquire, and ends its turn
 * through release or the ticket's destructor.
 */
#include "labels/TFixCriticalSection.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <utility>

namespace fl::labels {

namespace {
constexpr auto kPoll = std::chrono::milliseconds(20);

bool onUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

TFixCriticalSection::Ticket TFixCriticalSection::reserve()
{
    std::lock_guard lock(m_mutex);
    return Ticket(this, m_next++);
}

int TFixCriticalSection::pending() const
{
    std::lock_guard lock(m_mutex);
    // With m_next 5, m_serving 2 and ticket 3 abandoned this gives 5 - 2 - 1 = 2: tickets 2 and 4.
    return static_cast<int>(m_next - m_serving - m_abandoned.size());
}

bool TFixCriticalSection::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

// Skips the turns of tickets given up before they were served.
void TFixCriticalSection::advanceLocked()
{
    // The set is ordered, so its first element is the next number to skip: with 2 and 3 abandoned
    // and m_serving at 2, it ends at 4.
    while (!m_abandoned.empty() && *m_abandoned.begin() == m_serving) {
        m_abandoned.erase(m_abandoned.begin());
        ++m_serving;
    }
}

bool TFixCriticalSection::waitTurn(std::uint64_t number, const std::function<bool()> &cancelled)
{
    const bool ui = onUiThread();
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_serving == number && !m_held) {
            m_held = true;
            return true;
        }
        if (ui) {
            // The user-interface thread never blocks here: it keeps its events flowing.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (cancelled && cancelled())
                return false;
            QThread::msleep(1);
            lock.lock();
            continue;
        }
        if (cancelled) {
            m_turn.wait_for(lock, kPoll);
            // A turn that has come wins over a cancellation: the loop takes the lock without
            // asking the callback.
            if (m_serving == number && !m_held)
                continue;
            lock.unlock();
            const bool stop = cancelled();
            lock.lock();
            if (stop)
                return false;
        } else {
            m_turn.wait(lock);
        }
    }
}

void TFixCriticalSection::release(std::uint64_t number, bool wasHolding)
{
    {
        std::lock_guard lock(m_mutex);
        if (wasHolding) {
            m_held = false;
            ++m_serving;
        } else if (number == m_serving) {
            // The ticket gave up exactly at its turn, so the queue moves on at once; a later
            // number is only remembered.
            ++m_serving;
        } else if (number > m_serving) {
            m_abandoned.insert(number);
        }
        advanceLocked();
    }
    // Waiters share one condition variable, so waking a single one could pick a thread whose turn
    // it is not.
    m_turn.notify_all();
}

TFixCriticalSection::Ticket::Ticket(Ticket &&other) noexcept
    : m_lock(std::exchange(other.m_lock, nullptr)), m_number(other.m_number),
      m_holding(std::exchange(other.m_holding, false))
{
}

TFixCriticalSection::Ticket &TFixCriticalSection::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        release();
        m_lock = std::exchange(other.m_lock, nullptr);
        m_number = other.m_number;
        m_holding = std::exchange(other.m_holding, false);
    }
    return *this;
}

TFixCriticalSection::Ticket::~Ticket()
{
    release();
}

bool TFixCriticalSection::Ticket::acquire(const std::function<bool()> &cancelled)
{
    if (!m_lock)
        return false;
    if (m_holding)
        return true;
    if (m_lock->waitTurn(m_number, cancelled)) {
        m_holding = true;
        return true;
    }
    // Giving up clears m_lock, so a later acquire on this ticket returns false.
    release();
    return false;
}

void TFixCriticalSection::Ticket::release()
{
    if (!m_lock)
        return;
    m_lock->release(m_number, m_holding);
    m_lock = nullptr;
    m_holding = false;
}

TFixCriticalSection &bloqueioImpressao()
{
    // Never destroyed: jobs still running while the process exits must not find it gone.
    static TFixCriticalSection *const lock = new TFixCriticalSection;
    return *lock;
}

} // namespace fl::labels
