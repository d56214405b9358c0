#include "process/LHeadlessNotifyOwner.h"

namespace sonetto {

void LHeadlessNotifyOwner::Post(std::function<void()> work) {
    std::lock_guard lock(m_lock);
    m_queue.push_back(std::move(work));
    // Set with the first piece of work only; it stays set until the pump takes the queue.
    if (m_queue.size() == 1)
        m_posted.Set();
}

void LHeadlessNotifyOwner::Pump() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(m_lock);
        due.swap(m_queue);
        m_posted.Reset();
    }
    for (std::function<void()>& work : due)
        work();
}

int LHeadlessNotifyOwner::WaitForWork(std::span<const int> handles, int milliseconds) {
    std::vector<int> all(handles.begin(), handles.end());
    all.push_back(m_posted.Handle());
    const int woke = LWaitForHandles(all, milliseconds);
    return woke == static_cast<int>(handles.size()) ? kWokeForWork : woke;
}

size_t LHeadlessNotifyOwner::PendingCount() {
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

} // namespace sonetto
