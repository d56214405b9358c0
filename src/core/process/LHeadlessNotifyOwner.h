#pragma once
// A notify owner without an event loop, for tests and command-line tools: posted work waits in a
// queue until the owner's thread pumps it (LProgressDialog::IsCancelled does, and so does a test
// that calls Pump). Every thread has one as its default owner (LNotifyOwner::ForCurrentThread).

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "process/LNotifyOwner.h"
#include "process/LSignalObject.h"

namespace sonetto {

class LHeadlessNotifyOwner final : public LNotifyOwner {
public:
    void Post(std::function<void()> work) override;
    void Pump() override;
    int WaitForWork(std::span<const int> handles, int milliseconds) override;

    // Work posted and not yet run.
    size_t PendingCount();

private:
    std::mutex m_lock; // guards m_queue; m_posted is set exactly while m_queue is not empty
    std::vector<std::function<void()>> m_queue;
    LSignalObject m_posted;
};

} // namespace sonetto
