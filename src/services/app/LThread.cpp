#include "app/LThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "base/LTrace.h"

namespace sonetto {

namespace {

// Nice steps for each level (lower is more urgent).
int NiceOffset(LThreadPriority priority) {
    switch (priority) {
    case LThreadPriority::kIdle:
        return 19;
    case LThreadPriority::kLowest:
        return 10;
    case LThreadPriority::kBelowNormal:
        return 5;
    case LThreadPriority::kNormal:
        return 0;
    case LThreadPriority::kAboveNormal:
        return -5;
    case LThreadPriority::kHighest:
        return -10;
    case LThreadPriority::kTimeCritical:
        return -20;
    }
    return 0;
}

int ClampNice(int nice) {
    return nice < -20 ? -20 : (nice > 19 ? 19 : nice);
}

int CurrentThreadNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? nice : 0;
}

} // namespace

LThread::~LThread() {
    StopThreadTimed(5000);
}

void* LThread::Entry(void* self) {
    auto* thread = static_cast<LThread*>(self);
    const pid_t tid = gettid();
    thread->m_threadId.store(tid, std::memory_order_release);
    const int offset = NiceOffset(thread->m_priority);
    if (offset != 0) {
        // Linux keeps a nice value per thread. A refused raise is normal for a user: stay as is.
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), ClampNice(thread->m_startNice + offset));
    }
    thread->ThreadFunction();
    thread->m_threadId.store(0, std::memory_order_release);
    thread->m_running.store(false, std::memory_order_release);
    thread->m_endedSignal.Set();
    return nullptr;
}

void LThread::JoinLocked() {
    pthread_join(m_thread, nullptr);
    m_hasThread = false;
}

bool LThread::Start(LThreadPriority priority) {
    std::lock_guard lock(m_lock);
    if (m_hasThread) {
        if (m_running.load(std::memory_order_acquire)) {
            LTRACE("LThread::Start Thread is already running!");
            return false;
        }
        // The work function has returned; only the thread's exit remains.
        JoinLocked();
    }
    m_stopSignal.Reset();
    m_stopRequested.store(false, std::memory_order_release);
    m_endedSignal.Reset();
    m_priority = priority;
    m_startNice = CurrentThreadNice();
    m_running.store(true, std::memory_order_release);
    if (pthread_create(&m_thread, nullptr, &LThread::Entry, this) != 0) {
        LTRACE("LThread::Start Unable to CreateThread FAILED");
        m_running.store(false, std::memory_order_release);
        return false;
    }
    m_hasThread = true;
    return true;
}

void LThread::SetPriority(LThreadPriority priority) {
    const pid_t tid = m_threadId.load(std::memory_order_acquire);
    if (tid != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid),
                    ClampNice(m_startNice + NiceOffset(priority)));
}

void LThread::StopThreadTimed(int milliseconds) {
    if (m_threadId.load(std::memory_order_acquire) == gettid()) {
        // Joining itself would never end; the thread ends when its work function returns.
        m_stopRequested.store(true, std::memory_order_release);
        m_stopSignal.Set();
        return;
    }
    std::lock_guard lock(m_lock);
    if (!m_hasThread)
        return;
    m_stopRequested.store(true, std::memory_order_release);
    m_stopSignal.Set();
    // Let the thread run at least at the caller's priority so that it gets to see the signal.
    const pid_t tid = m_threadId.load(std::memory_order_acquire);
    if (tid != 0) {
        const int callerNice = CurrentThreadNice();
        errno = 0;
        const int threadNice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == 0 && threadNice > callerNice)
            setpriority(PRIO_PROCESS, static_cast<id_t>(tid), callerNice);
    }
    if (!m_endedSignal.Wait(milliseconds)) {
        LTRACE("LThread::StopThreadTimed TimeOut ERROR");
        m_endedSignal.Wait(kWaitInfinite);
    }
    JoinLocked();
}

} // namespace sonetto
