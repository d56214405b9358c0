#pragma once
// A signal from other threads to one waiting thread that costs no system call to set while that
// thread is not waiting. The waiting thread waits for a condition that the setters make true
// before they set (a buffer handed back, a buffer freed); it announces its wait, looks at the
// condition once more and only then sleeps, so a set is never lost and a set made while it is busy
// is only a few atomic operations.
//
// One thread waits at a time; any thread may set.

#include <atomic>

#include "process/LSignalObject.h"

namespace sonetto {

class LWakeSignal {
public:
    // After making the condition true (with a release store or stronger).
    void Set() {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_waiting.load(std::memory_order_relaxed))
            m_signal.Set();
    }

    // Sleeps until set, `stop` is set or the time runs out, unless `ready` holds once the wait is
    // announced. Returns 0 when set or ready, 1 when stopped, kWaitTimedOut otherwise (the
    // results of LSignalObject::WaitSignalDual, from this signal's side).
    template <class Ready>
    int WaitUnless(const LSignalObject* stop, int milliseconds, Ready ready) {
        // Cleared before the wait is announced: a set that follows the announcement stays set.
        m_signal.Reset();
        m_waiting.store(true, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        int woke = 0;
        if (!ready()) {
            if (stop) {
                woke = m_signal.WaitSignalDual(*stop, milliseconds);
            } else {
                woke = m_signal.Wait(milliseconds) ? 0 : kWaitTimedOut;
            }
        }
        m_waiting.store(false, std::memory_order_relaxed);
        return woke;
    }

private:
    std::atomic<bool> m_waiting{false};
    LSignalObject m_signal;
};

} // namespace sonetto
