#pragma once

// The global print lock of the label jobs. Jobs that print straight to a port hold it for their
// whole run, so two jobs never interleave their output on a printer. It is a ticket lock: a job
// draws its ticket when it is created and is served in ticket order, so labels come out in the
// order their jobs were created, whatever order the threads start in.
//
// Tickets are RAII: a ticket dropped before it was served (a job cancelled while waiting, or
// one that ended early) gives up its turn, and a served ticket releases the lock when it goes
// out of scope, however the job ends. The user-interface thread never blocks on the lock:
// waiting there keeps its event loop running.
//
// The object is aligned and padded to 128 bytes so the lock never shares a cache line with
// other data.

#include <QtGlobal>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace fl::labels {

class alignas(128) TFixCriticalSection {
public:
    class Ticket;

    TFixCriticalSection() = default;
    TFixCriticalSection(const TFixCriticalSection &) = delete;
    TFixCriticalSection &operator=(const TFixCriticalSection &) = delete;

    // Draws the next ticket (cheap, never blocks).
    Ticket reserve();

    // Number of tickets drawn and not yet released (waiting or holding).
    int pending() const;
    // True while some ticket holds the lock.
    bool held() const;

private:
    friend class Ticket;
    bool waitTurn(std::uint64_t number, const std::function<bool()> &cancelled);
    void release(std::uint64_t number, bool wasHolding);
    void advanceLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_next = 0;      // next ticket to hand out
    std::uint64_t m_serving = 0;   // ticket whose turn it is
    bool m_held = false;
    std::set<std::uint64_t> m_abandoned; // tickets given up before their turn
};

class TFixCriticalSection::Ticket {
public:
    Ticket() = default;
    Ticket(Ticket &&other) noexcept;
    Ticket &operator=(Ticket &&other) noexcept;
    ~Ticket();
    Ticket(const Ticket &) = delete;
    Ticket &operator=(const Ticket &) = delete;

    // Waits for this ticket's turn and takes the lock. `cancelled` is polled while waiting
    // (about every 20 ms); when it returns true the ticket gives up its turn and acquire returns
    // false. On the user-interface thread the wait processes events instead of blocking.
    bool acquire(const std::function<bool()> &cancelled = {});
    // Releases the lock (or gives up the turn when not yet served). Idempotent.
    void release();

    bool valid() const noexcept { return m_lock != nullptr; }
    bool holding() const noexcept { return m_holding; }
    std::uint64_t number() const noexcept { return m_number; }

private:
    friend class TFixCriticalSection;
    Ticket(TFixCriticalSection *lock, std::uint64_t number) : m_lock(lock), m_number(number) {}
    TFixCriticalSection *m_lock = nullptr;
    std::uint64_t m_number = 0;
    bool m_holding = false;
};

static_assert(sizeof(TFixCriticalSection) % 128 == 0);

// The one print lock of the library, created on first use and alive until the process ends.
TFixCriticalSection &bloqueioImpressao();

} // namespace fl::labels
