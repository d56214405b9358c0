#pragma once
// A worker thread: the base of the player's, the recorder's and the wave views' threads. A derived
// class puts its work in ThreadFunction, which must test the stop signal often (StopRequested, or
// a WaitSignalDual on StopSignal and a work signal) and return soon after it is set.
//
// Idle -> Start -> running -> idle again when ThreadFunction returns or the thread is stopped;
// it can be started again. Start and StopThreadTimed are for the owning thread; IsRunning may be
// asked from anywhere.
//
// A derived class must call StopThreadTimed in its own destructor: by the time the base destructor
// runs, the derived members ThreadFunction uses are gone.

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <mutex>

#include "process/LSignalObject.h"

namespace sonetto {

// The levels a thread may ask for, relative to the process. Raising above normal needs a right
// most users lack; a refused raise leaves the thread at normal priority.
enum class LThreadPriority : int {
    kIdle = -15,
    kLowest = -2,
    kBelowNormal = -1,
    kNormal = 0,
    kAboveNormal = 1,
    kHighest = 2,
    kTimeCritical = 15,
};

class LThread {
public:
    LThread() = default;
    // Stops the thread (StopThreadTimed(5000)) if a derived destructor has not done so.
    virtual ~LThread();
    LThread(const LThread&) = delete;
    LThread& operator=(const LThread&) = delete;

    // Starts ThreadFunction on a new thread with the stop signal reset. Does nothing while the
    // thread is running (diagnostic "LThread::Start Thread is already running!"); after the work
    // function has returned it starts a new thread. Returns true when a thread was started.
    bool Start(LThreadPriority priority = LThreadPriority::kNormal);

    // Sets the stop signal and waits for the thread to end. After `milliseconds` without an end
    // it logs "LThread::StopThreadTimed TimeOut ERROR" and goes on waiting: a thread is never
    // killed, as a killed thread may hold a lock or leave a sink half written. Does nothing when
    // no thread was started; called from the thread itself it only sets the stop signal.
    void StopThreadTimed(int milliseconds);

    // True from Start until ThreadFunction returns.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

    // Moves the running thread to another priority (from any thread, the thread itself included).
    // A refused raise leaves it where it was; without a running thread nothing happens.
    void SetPriority(LThreadPriority priority);

protected:
    virtual void ThreadFunction() = 0;

    // A zero-time test of the stop signal. It reads a flag set together with the signal, so a
    // loop may ask it every round without a system call.
    bool StopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    const LSignalObject& StopSignal() const { return m_stopSignal; }

private:
    static void* Entry(void* self);
    void JoinLocked();

    std::mutex m_lock; // makes Start and StopThreadTimed safe against each other
    pthread_t m_thread{};
    bool m_hasThread = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<pid_t> m_threadId{0};
    int m_startNice = 0;
    LThreadPriority m_priority = LThreadPriority::kNormal;
    LSignalObject m_stopSignal;
    LSignalObject m_endedSignal; // set when ThreadFunction has returned
};

} // namespace sonetto
