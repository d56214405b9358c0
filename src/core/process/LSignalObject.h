#pragma once
// A manual-reset signal: once set it stays set, waking every wait on it and every later test,
// until it is reset. Threads wait for work on two of them at once (their stop signal and their work
// signal, WaitSignalDual), so a stop request always wakes them.
//
// The signal is an eventfd that is readable while the signal is set, so it can also be waited on
// with poll together with other descriptors (LProgressDialog::WaitHandle takes it). Set is a
// single write and may be called from any thread, even from a signal handler.

#include <span>

namespace sonetto {

// A time-out that never runs out.
inline constexpr int kWaitInfinite = -1;

// LWaitForHandles results other than the index of a ready handle.
inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;

// Waits until one of the descriptors is readable or hung up, or `milliseconds` pass (kWaitInfinite:
// no limit, 0: just look). Negative descriptors are skipped. Returns the index of the first ready
// one, kWaitTimedOut, or kWaitFailed when a descriptor is not open (or there is nothing to wait on
// and no time limit).
int LWaitForHandles(std::span<const int> handles, int milliseconds);

class LSignalObject {
public:
    LSignalObject();
    ~LSignalObject();
    LSignalObject(const LSignalObject&) = delete;
    LSignalObject& operator=(const LSignalObject&) = delete;

    void Set();
    void Reset();
    // A zero-time wait: true while set.
    bool Test() const;
    // True when the signal is set within the time.
    bool Wait(int milliseconds) const;
    // Waits until this signal or `other` is set or the time runs out. Returns 0 when this one is
    // set (it wins when both are), 1 when the other is, kWaitTimedOut otherwise.
    int WaitSignalDual(const LSignalObject& other, int milliseconds) const;

    // The descriptor that is readable while the signal is set, -1 when it could not be made.
    int Handle() const { return m_fd; }

private:
    int m_fd;
};

} // namespace sonetto
