/*
 * Each Notify posts a closure that shares a small record with the object, so a notice that
 * outlives the object finds a null pointer in it, not a dangling one.
 */
#include "app/LThreadQueuedNotify.h"

#include "base/LTrace.h"

namespace sonetto {

LThreadQueuedNotify::LThreadQueuedNotify()
    : LThreadQueuedNotify(LNotifyOwner::ForCurrentThread()) {}

LThreadQueuedNotify::LThreadQueuedNotify(LNotifyOwner& owner)
    : m_owner(owner), m_target(std::make_shared<Target>(Target{this})),
      m_ownerThread(std::this_thread::get_id()) {}

LThreadQueuedNotify::~LThreadQueuedNotify() {
    if (std::this_thread::get_id() != m_ownerThread)
        LTRACE("LThreadQueuedNotify::~LThreadQueuedNotify destroyed off its owner's thread");
    m_target->notify = nullptr;
}

void LThreadQueuedNotify::Notify() {
    std::shared_ptr<Target> target = m_target;
    // The closure holds its own reference and never uses this.
    m_owner.Post([target = std::move(target)] {
        if (target->notify)
            target->notify->OnNotify();
    });
}

} // namespace sonetto
