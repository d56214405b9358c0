/*
 * Checks the life cycle of LThread: start, stop, restart, and stops that time out or come from the
 * thread itself. Two small subclasses supply the work, one looping on signals and one running
 * once. They report through atomics, which the tests poll with WaitFor, and a trace capture shows
 * what was logged.
 */
#include "app/LThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

using namespace std::chrono_literals;

// Waits for work like the player's threads: on its stop signal and a work signal at once.
class WorkerThread : public LThread {
public:
    // The stop belongs in the derived destructor: by the time the base destructor runs, the signal
    // and counters that ThreadFunction uses are already gone.
    ~WorkerThread() override { StopThreadTimed(5000); }

    LSignalObject work;
    std::atomic<int> runs{0};
    std::atomic<int> jobs{0};
    std::atomic<bool> ended{false};
    std::atomic<std::thread::id> threadId{};

protected:
    void ThreadFunction() override {
        ++runs;
        ended = false;
        threadId = std::this_thread::get_id();
        // A result of 1 means the work signal; any other result, such as the stop signal, ends the
        // loop.
        while (StopSignal().WaitSignalDual(work, kWaitInfinite) == 1) {
            // The signal is reset before the job is counted. A test that sees the new count may
            // set the signal again at once, and a later reset would wipe out that second request.
            work.Reset();
            ++jobs;
        }
        ended = true;
    }
};

// Ends by itself, or ignores the stop signal for a while.
class ShortThread : public LThread {
public:
    ~ShortThread() override { StopThreadTimed(5000); }

    // These two are plain fields, so they must be set before Start.
    std::chrono::milliseconds busyFor{0};
    bool stopSelf = false;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};

protected:
    void ThreadFunction() override {
        finished = false;
        ++runs;
        if (stopSelf)
            StopThreadTimed(5000); // must not wait for itself
        std::this_thread::sleep_for(busyFor);
        finished = true;
    }
};

// Polls every millisecond and gives up after five seconds, so a broken thread fails the test
// instead of hanging it.
template <class Condition> bool WaitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(LThread, StartStopAndRestart) {
    WorkerThread thread;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(
            thread.Start(round == 2 ? LThreadPriority::kBelowNormal : LThreadPriority::kNormal));
        EXPECT_TRUE(thread.IsRunning());
        // The count carries on across restarts, so each round compares with its own starting
        // value: round 2 goes from 1 to 2.
        const int before = thread.jobs;
        thread.work.Set();
        ASSERT_TRUE(WaitFor([&] { return thread.jobs == before + 1; }));
        EXPECT_NE(thread.threadId.load(), std::this_thread::get_id());
        thread.StopThreadTimed(5000);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.ended);
        EXPECT_EQ(thread.runs, round);
    }
}

TEST(LThread, StartWhileRunningDoesNothing) {
    test::LTraceCapture trace;
    WorkerThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start());
    EXPECT_TRUE(trace.Contains("LThread::Start Thread is already running!"));
    thread.StopThreadTimed(5000);
    EXPECT_EQ(thread.runs, 1);
}

TEST(LThread, StartAfterTheWorkEndedStartsANewThread) {
    ShortThread thread;
    ASSERT_TRUE(thread.Start());
    // IsRunning turns false once the work has returned, even though nobody called StopThreadTimed.
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    EXPECT_EQ(thread.runs, 2);
}

TEST(LThread, StopOfANeverStartedThreadDoesNothing) {
    test::LTraceCapture trace;
    WorkerThread thread;
    thread.StopThreadTimed(0);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(trace.texts.empty());
}

TEST(LThread, TimedOutStopLogsAndWaitsInsteadOfKilling) {
    test::LTraceCapture trace;
    ShortThread thread;
    thread.busyFor = 300ms;
    ASSERT_TRUE(thread.Start());
    // The limit of 20 ms runs out long before the 300 ms of work, so the stop logs the timeout and
    // then keeps waiting.
    thread.StopThreadTimed(20);
    // The thread was allowed to finish its work: nothing was cut off mid-way.
    EXPECT_TRUE(thread.finished);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(trace.Contains("LThread::StopThreadTimed TimeOut ERROR"));
}

TEST(LThread, StopFromTheThreadItselfDoesNotWaitForItself) {
    ShortThread thread;
    thread.stopSelf = true;
    ASSERT_TRUE(thread.Start());
    // finished is set after the thread's call to stop itself, so seeing it proves that the call
    // returned.
    ASSERT_TRUE(WaitFor([&] { return thread.finished.load(); }));
    thread.StopThreadTimed(5000);
    EXPECT_EQ(thread.runs, 1);
}

} // namespace
} // namespace sonetto
