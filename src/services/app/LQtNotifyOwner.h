#pragma once
// The notify owner of a thread that runs a Qt event loop (the user-interface thread): posted work
// arrives as a queued call through the event loop, so it runs while the loop runs, while a
// progress window pumps, or inside QCoreApplication::processEvents.
//
// Make it on that thread after the QCoreApplication (or QApplication); it installs itself as the
// thread's notify owner until it is destroyed, when the one before comes back.

#include <memory>

#include "process/LNotifyOwner.h"

class QObject;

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
    std::unique_ptr<QObject> m_context; // lives on the owner's thread; posted calls go to it
    LNotifyOwner* m_previous;
};

} // namespace sonetto
