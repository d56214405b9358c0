#pragma once
// The notify owner of a thread that runs a Qt event loop (the user-interface thread): posted work
// waits in the owner's own queue, and a socket notifier on the queue's signal runs it from the
// event loop, so it runs while the loop runs, while a progress window pumps, or inside
// QCoreApplication::processEvents. The work changes hands under the queue's mutex, and the
// notifier lives and fires on the owner's thread only, so nothing of a posted call is shared with
// Qt's own queues (whose locks the thread sanitizer cannot see).
//
// Make it on that thread after the QCoreApplication (or QApplication); it installs itself as the
// thread's notify owner until it is destroyed, when the one before comes back.

#include <deque>
#include <memory>
#include <mutex>

#include "process/LNotifyOwner.h"
#include "process/LSignalObject.h"

class QSocketNotifier;

namespace sonetto {

class LQtNotifyOwner final : public LNotifyOwner {
public:
    LQtNotifyOwner();
    ~LQtNotifyOwner() override;

    void Post(std::function<void()> work) override;
    // Dispatches every pending event of the thread.
    void Pump() override;
    // Runs the event loop until something happens: an event (which it dispatches), a ready handle
    // or the end of the time.
    int WaitForWork(std::span<const int> handles, int milliseconds) override;

private:
    // Runs the work posted before the call, one piece at a time and in order, so a nested event
    // loop inside one piece (a message box) goes on with the next ones, as queued events would.
    void RunPosted();

    std::mutex m_lock; // guards m_queue; m_posted is set exactly while m_queue is not empty
    std::deque<std::function<void()>> m_queue;
    LSignalObject m_posted;
    std::unique_ptr<QSocketNotifier> m_notifier; // on m_posted, the owner's thread
    LNotifyOwner* m_previous;
};

} // namespace sonetto
