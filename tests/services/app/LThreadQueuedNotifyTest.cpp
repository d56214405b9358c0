/*
 * Checks that notices posted from any thread are queued and run only when the owning thread pumps.
 * Some tests pump a LHeadlessNotifyOwner by hand and count what is pending; the others let a
 * progress window do the pumping. LRecordingNotify notes the thread of each arrival.
 */
#include "app/LThreadQueuedNotify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "LRecordingNotify.h"
#include "process/LHeadlessNotifyOwner.h"
#include "process/LHeadlessProgress.h"

namespace sonetto {
namespace {

using namespace std::chrono_literals;

using test::LRecordingNotify;

TEST(LThreadQueuedNotify, NoticeFromAWorkerRunsOnTheOwningThreadWhenItPumps) {
    LRecordingNotify notify;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            notify.Notify();
    });
    // Joining first makes sure all three notices are posted, and the list can be read without a
    // race.
    worker.join();
    // Nothing runs behind the owner's back; the process framework's pump delivers.
    EXPECT_TRUE(notify.arrivals.empty());
    LHeadlessProgress progress("Working");
    progress.Open(nullptr, [](LProgressDialog& dialog) { return !dialog.IsCancelled(); });
    ASSERT_EQ(notify.arrivals.size(), 3u);
    for (const std::thread::id id : notify.arrivals)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(LThreadQueuedNotify, NoticesQueuedForAGoneObjectAreDropped) {
    LHeadlessNotifyOwner owner;
    bool ranAfter = false;
    {
        LRecordingNotify notify(owner);
        std::thread worker([&] { notify.Notify(); });
        worker.join();
        // Shows that the notice was still queued when its object went away at the end of this
        // block.
        EXPECT_EQ(owner.PendingCount(), 1u);
    }
    LRecordingNotify later(owner);
    later.onArrival = [&] { ranAfter = true; };
    later.Notify();
    owner.Pump(); // the first notice goes nowhere, the second arrives
    EXPECT_TRUE(ranAfter);
    EXPECT_EQ(owner.PendingCount(), 0u);
}

TEST(LThreadQueuedNotify, HandlerPostingAgainWaitsForTheNextPump) {
    LHeadlessNotifyOwner owner;
    LRecordingNotify notify(owner);
    // The arrival is recorded before this handler runs. Pumps one to three deliver one notice
    // each; at the third the size is 3, nothing is posted, and the fourth pump finds the queue
    // empty.
    notify.onArrival = [&] {
        if (notify.arrivals.size() < 3)
            notify.Notify();
    };
    notify.Notify();
    owner.Pump();
    EXPECT_EQ(notify.arrivals.size(), 1u);
    owner.Pump();
    owner.Pump();
    owner.Pump();
    EXPECT_EQ(notify.arrivals.size(), 3u);
}

TEST(LThreadQueuedNotify, WaitTimeWakesForANoticeAndRunsIt) {
    LHeadlessProgress progress("Waiting");
    LRecordingNotify notify;
    EXPECT_EQ(test::WaitTimeUntilNoticeCancels(progress, notify), LWaitResult::kCancelled);
    EXPECT_EQ(notify.arrivals.size(), 1u);
}

} // namespace
} // namespace sonetto
