#pragma once
// Carries a notice from any thread to the thread that owns the object: Notify queues one call of
// OnNotify on the owner's thread (the player and the recorder run their end-of-play and
// end-of-recording handling this way, and post position and level notices). Each Notify gives one
// OnNotify call, in order; the notice carries nothing, so the handler reads the state it needs
// from its owner.
//
// Make and destroy the object on the owning thread (the user-interface thread). Notices still
// queued when it is destroyed are dropped. Stop every thread that may call Notify first.

#include <memory>
#include <thread>

#include "process/LNotifyOwner.h"

namespace sonetto {

class LThreadQueuedNotify {
public:
    // Owned by the calling thread's notify owner (its event loop or its headless queue).
    LThreadQueuedNotify();
    explicit LThreadQueuedNotify(LNotifyOwner& owner);
    virtual ~LThreadQueuedNotify();
    LThreadQueuedNotify(const LThreadQueuedNotify&) = delete;
    LThreadQueuedNotify& operator=(const LThreadQueuedNotify&) = delete;

    // Any thread.
    void Notify();

protected:
    // The notification handler, on the owner's thread.
    virtual void OnNotify() = 0;

private:
    // What a queued notice reaches; emptied (on the owner's thread) when the object goes.
    struct Target {
        LThreadQueuedNotify* notify;
    };

    LNotifyOwner& m_owner;
    std::shared_ptr<Target> m_target;
    std::thread::id m_ownerThread;
};

} // namespace sonetto
