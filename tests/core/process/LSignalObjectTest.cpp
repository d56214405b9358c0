/*
 * Checks that a signal stays set until Reset, and that waits on one, two or several handles return
 * the position of the ready one, or kWaitTimedOut or kWaitFailed. Threads set signals late to
 * prove that a blocked wait wakes up.
 */
#include "process/LSignalObject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace sonetto {
namespace {

using Clock = std::chrono::steady_clock;

TEST(LSignalObject, StaysSetUntilReset) {
    LSignalObject signal;
    ASSERT_GE(signal.Handle(), 0);
    EXPECT_FALSE(signal.Test());
    signal.Set();
    signal.Set();
    // Manual reset: tests and waits do not consume the signal.
    EXPECT_TRUE(signal.Test());
    EXPECT_TRUE(signal.Wait(0));
    EXPECT_TRUE(signal.Wait(kWaitInfinite));
    EXPECT_TRUE(signal.Test());
    signal.Reset();
    EXPECT_FALSE(signal.Test());
    EXPECT_FALSE(signal.Wait(10));
}

TEST(LSignalObject, WaitSignalDualWakesOnEitherSignal) {
    for (const int which : {0, 1}) {
        LSignalObject stop;
        LSignalObject work;
        std::thread setter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            (which == 0 ? stop : work).Set();
        });
        // The result is 0 for the object the call is made on and 1 for the argument.
        EXPECT_EQ(stop.WaitSignalDual(work, kWaitInfinite), which);
        setter.join();
    }
    LSignalObject both;
    LSignalObject other;
    both.Set();
    other.Set();
    // With both set, the object's own signal wins.
    EXPECT_EQ(both.WaitSignalDual(other, 0), 0);
}

TEST(LSignalObject, WaitsRunTheirWholeTime) {
    LSignalObject a;
    LSignalObject b;
    const auto start = Clock::now();
    EXPECT_EQ(a.WaitSignalDual(b, 50), kWaitTimedOut);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(a.Wait(0));
}

TEST(LWaitForHandles, ReportsTheReadyHandleOrABadOne) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    LSignalObject signal;
    // The -1 is passed over but keeps its place, so the signal is reported as 2, not 1.
    const int handles[] = {-1, pipeFds[0], signal.Handle()};
    EXPECT_EQ(LWaitForHandles(handles, 0), kWaitTimedOut);
    signal.Set();
    EXPECT_EQ(LWaitForHandles(handles, 0), 2);
    signal.Reset();
    close(pipeFds[1]); // a hung-up pipe counts as signalled
    EXPECT_EQ(LWaitForHandles(handles, kWaitInfinite), 1);
    close(pipeFds[0]);
    const int closed[] = {pipeFds[0]};
    // A closed descriptor fails the wait, unlike the -1 above.
    EXPECT_EQ(LWaitForHandles(closed, 0), kWaitFailed);
    // An empty list could never become ready, so even an endless wait fails at once.
    EXPECT_EQ(LWaitForHandles({}, kWaitInfinite), kWaitFailed);
}

} // namespace
} // namespace sonetto
