/*
 * Alternates between running the calling thread's posted notices and sleeping until more arrive or
 * the deadline passes.
 */
#include "support/LPump.h"

#include <chrono>

#include "process/LNotifyOwner.h"

namespace sonetto::test {

bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
    LNotifyOwner& owner = LNotifyOwner::ForCurrentThread();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        owner.Pump();
        if (done())
            return true;
        // Rounded up: with 0.4 ms left this waits 1 ms, where rounding down would give 0 and end
        // before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        owner.WaitForWork({}, static_cast<int>(left.count()));
    }
}

void PumpPending() {
    LNotifyOwner::ForCurrentThread().Pump();
}

} // namespace sonetto::test
