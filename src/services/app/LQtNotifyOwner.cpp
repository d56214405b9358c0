/*
 * Carries work from other threads into one thread's Qt event loop. Post queues a piece and raises
 * m_posted; the notifier wakes on it, and RunPosted takes pieces out under the lock but runs them
 * outside it, so they may post again.
 */
#include "app/LQtNotifyOwner.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

#include "base/LTrace.h"
#include "process/LSignalObject.h"

namespace sonetto {

LQtNotifyOwner::LQtNotifyOwner()
    : m_notifier(std::make_unique<QSocketNotifier>(m_posted.Handle(), QSocketNotifier::Read)),
      m_previous(InstallForCurrentThread(this)) {
    if (!QCoreApplication::instance())
        LTRACE("LQtNotifyOwner::LQtNotifyOwner made before the application object");
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { RunPosted(); });
}

// Work still queued is dropped with the owner.
LQtNotifyOwner::~LQtNotifyOwner() {
    InstallForCurrentThread(m_previous);
}

void LQtNotifyOwner::Post(std::function<void()> work) {
    std::lock_guard lock(m_lock);
    m_queue.push_back(std::move(work));
    if (m_queue.size() == 1)
        m_posted.Set();
}

void LQtNotifyOwner::RunPosted() {
    // Counted once, so work that posts more cannot hold the loop: with 3 due, a fourth posted by
    // the first stays queued, and the still-set signal brings the notifier back.
    size_t due;
    {
        std::lock_guard lock(m_lock);
        due = m_queue.size();
    }
    for (; due > 0; --due) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_lock);
            if (m_queue.empty())
                return; // a nested loop ran the rest
            work = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_queue.empty())
                m_posted.Reset();
        }
        work();
    }
}

void LQtNotifyOwner::Pump() {
    QCoreApplication::processEvents();
    RunPosted();
}

int LQtNotifyOwner::WaitForWork(std::span<const int> handles, int milliseconds) {
    int woke = LWaitForHandles(handles, 0);
    if (woke != kWaitTimedOut || milliseconds == 0)
        return woke;

    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (const int handle : handles)
        if (handle >= 0)
            notifiers.push_back(std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read));
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A negative time starts no timer, so the wait below has no time limit.
    if (milliseconds > 0)
        timer.start(milliseconds);

    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    woke = LWaitForHandles(handles, 0);
    if (woke != kWaitTimedOut)
        return woke;
    // A single-shot timer is inactive once it has fired, which tells the end of the time from a
    // wake by some other event.
    if (milliseconds > 0 && !timer.isActive())
        return kWaitTimedOut;
    return kWokeForWork;
}

} // namespace sonetto
