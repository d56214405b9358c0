/*
 * Runs LProgressDialog through LHeadlessProgress, which records texts, percentages, errors and
 * openings for the tests to check afterwards. Work enters either as a callable passed to Open or
 * as a CountRecord passed to RunProcess, which ends up in the Process function here. Cancels are
 * planned with CancelAtCheck or sent with RequestCancel, from inside the operation or from another
 * thread. Results are mostly collected in locals during the operation and compared once Open has
 * returned.
 */
#include "process/LProgressDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

using namespace std::chrono_literals;

// An operation record of the usual shape: it steps through its work, reports progress and stops
// when cancelled.
struct CountRecord {
    int steps = 10;
    // After a cancel this is the number of finished steps; after a full run it equals steps.
    int done = 0;
    // Read only after the loop, so a failing run still goes through all its steps, and a cancel on
    // the way takes precedence.
    bool fail = false;
};

LProcessResult Process(LProgressDialog& dialog, CountRecord& record) {
    dialog.SetText(0, "Counting");
    for (record.done = 0; record.done < record.steps; ++record.done) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        // Numbered from 0, so ten steps end with "step 9".
        dialog.SetText(1, "step " + std::to_string(record.done));
        // Counts the current step as finished, so the last of ten gives 10 / 10 = 1.0. The cast
        // avoids integer division, and with zero steps the loop body never divides.
        dialog.SetProgress(static_cast<double>(record.done + 1) / record.steps);
    }
    if (record.fail) {
        dialog.ShowError("The count went wrong.");
        return LProcessResult::kFailed;
    }
    return LProcessResult::kDone;
}

// Appends each call to one string, so a single comparison checks both which calls came and in what
// order.
class FakeOwner : public LProgressOwner {
public:
    void SetEnabled(bool enabled) override { calls += enabled ? "enable " : "disable "; }
    void Activate() override { calls += "activate "; }
    std::string calls;
};

TEST(LProgressDialog, RunsTheOperationWithTheOwnerDisabled) {
    LHeadlessProgress progress("Counting");
    FakeOwner owner;
    CountRecord record;
    std::string seen;
    progress.Open(&owner, [&](LProgressDialog& dialog) {
        // Copied while the operation runs: this shows that the owner was disabled before the work
        // began, which the final string alone could not.
        seen = owner.calls;
        return Process(dialog, record) == LProcessResult::kDone;
    });
    EXPECT_EQ(seen, "disable ");
    EXPECT_EQ(owner.calls, "disable enable activate ");
    EXPECT_EQ(record.done, 10);
    EXPECT_EQ(progress.Line(0), "Counting");
    EXPECT_EQ(progress.Line(1), "step 9");
    EXPECT_EQ(progress.Percent(), 100);
    EXPECT_EQ(progress.Percents().front(), 0); // the bar starts at 0
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_FALSE(progress.WasCancelled());
}

TEST(LProgressDialog, ResultsOfRunProcess) {
    LHeadlessProgress progress("Counting");
    CountRecord record;
    EXPECT_EQ(RunProcess(progress, record), LProcessResult::kDone);

    record.fail = true;
    EXPECT_EQ(RunProcess(progress, record), LProcessResult::kFailed);
    // Two runs have ended by now, and only the failing one reported an error.
    ASSERT_EQ(progress.Errors().size(), 1u);
    EXPECT_EQ(progress.Errors()[0], "The count went wrong.");

    record.fail = false;
    // Process checks once before each step, so the fourth check comes with done at 3. The checks
    // made by the two earlier runs do not count towards the four.
    progress.CancelAtCheck(4);
    EXPECT_EQ(RunProcess(progress, record), LProcessResult::kCancelled);
    EXPECT_EQ(record.done, 3);
    EXPECT_TRUE(progress.WasCancelled());
    EXPECT_EQ(progress.Openings(), 3);

    // A window that cannot be made: the operation never runs and counts as failed.
    test::LTraceCapture trace;
    progress.SetFailToOpen(true);
    // Process sets done to 0 first of all, so a -1 that survives proves it was never entered.
    record.done = -1;
    EXPECT_EQ(RunProcess(progress, record), LProcessResult::kFailed);
    EXPECT_EQ(record.done, -1);
    EXPECT_TRUE(trace.Contains("LProgressDialog::Run Unable to create Progress Dialog"));
}

TEST(LProgressDialog, AfterCancelTheWindowIsGone) {
    LHeadlessProgress progress("Counting");
    progress.CancelAtCheck(1);
    progress.Open(nullptr, [](LProgressDialog& dialog) {
        dialog.SetText(0, "before");
        EXPECT_TRUE(dialog.IsCancelled());
        // The cancel was planned for the first check only; the second must still report it,
        // because a cancel lasts for the rest of the opening.
        EXPECT_TRUE(dialog.IsCancelled());
        dialog.SetText(0, "after");
        dialog.SetProgress(0.5);
        return true;
    });
    EXPECT_EQ(progress.Line(0), "before");
    // "after" came when the window was gone and was dropped without a trace, as was the progress
    // of 0.5.
    EXPECT_EQ(progress.Texts().size(), 1u);
    EXPECT_EQ(progress.Percents().size(), 1u); // only the opening 0
    EXPECT_TRUE(progress.IsCancelled());       // no window: cancelled
}

TEST(LProgressDialog, OnlyLinesZeroAndOneExist) {
    LHeadlessProgress progress;
    // Calls made before Open have no window to go to. Had they been kept, the counts at the end
    // would be one higher.
    progress.SetText(0, "no window yet");
    progress.SetProgress(0.5);
    progress.Open(nullptr, [](LProgressDialog& dialog) {
        // Lines outside 0 and 1 are ignored, not moved to the nearest valid line.
        dialog.SetText(2, "two");
        dialog.SetText(-1, "minus one");
        dialog.SetText(1, "one");
        return true;
    });
    ASSERT_EQ(progress.Texts().size(), 1u);
    EXPECT_EQ(progress.Texts()[0].line, 1);
    EXPECT_EQ(progress.Texts()[0].text, "one");
    EXPECT_EQ(progress.Percents().size(), 1u);
}

TEST(LProgressDialog, ProgressIsTruncatedToWholePercents) {
    const struct {
        // Truncation keeps 100 for finished work: 0.999 gives 99.9 and so 99. NAN and INFINITY
        // need handling before the conversion, since casting them to int is undefined in C++.
        double fraction;
        int percent;
    } cases[] = {
        {0.0, 0},   {0.005, 0}, {0.5, 50}, {0.999, 99}, {0.9999999, 99},
        {1.0, 100}, {1.5, 100}, {-0.2, 0}, {NAN, 0},    {INFINITY, 100},
    };
    LHeadlessProgress progress;
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        // All cases share one opening and drop from 100 back to 0 on the way, so the percentage
        // must be able to go backwards.
        for (const auto& c : cases) {
            dialog.SetProgress(c.fraction);
            EXPECT_EQ(progress.Percent(), c.percent) << c.fraction;
            EXPECT_EQ(LProgressDialog::PercentOf(c.fraction), c.percent) << c.fraction;
        }
        return true;
    });
}

TEST(LProgressDialog, OpenWhileOpenRunsNothing) {
    test::LTraceCapture trace;
    LHeadlessProgress progress;
    bool innerRan = false;
    bool innerOpened = true;
    const bool outer = progress.Open(nullptr, [&](LProgressDialog& dialog) {
        // The inner callable assigns innerRan and returns it, so it would leave a mark if it ran
        // at all.
        innerOpened = dialog.Open(nullptr, [&](LProgressDialog&) { return innerRan = true; });
        // Still open here means the refused inner call did not close the outer window.
        return dialog.IsOpen();
    });
    EXPECT_TRUE(outer);
    EXPECT_FALSE(innerOpened);
    EXPECT_FALSE(innerRan);
    EXPECT_TRUE(trace.Contains("LProgressDialog::Open Called when already open!"));
    // It opens again once the first Open has returned.
    EXPECT_TRUE(progress.Open(nullptr, [](LProgressDialog& dialog) { return dialog.IsOpen(); }));
}

TEST(LProgressDialog, WaitTimeWaitsOrEndsWithCancel) {
    LHeadlessProgress progress;
    std::optional<LWaitResult> waited;
    auto start = std::chrono::steady_clock::now();
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        waited = dialog.WaitTime(40);
        return true;
    });
    EXPECT_EQ(waited, LWaitResult::kTimedOut);
    // Only a lower bound, because a busy machine may wake the waiter late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);

    // Cancel from another thread (a command-line tool's signal handler does the same).
    std::thread canceller([&] {
        std::this_thread::sleep_for(30ms);
        progress.RequestCancel();
    });
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        // The limit is far longer than the canceller's 30 ms, so a timeout cannot be mistaken for
        // the cancel.
        waited = dialog.WaitTime(10000);
        return true;
    });
    canceller.join();
    EXPECT_EQ(waited, LWaitResult::kCancelled);
    EXPECT_TRUE(progress.WasCancelled());
}

TEST(LProgressDialog, WaitHandleResults) {
    LHeadlessProgress progress;
    LSignalObject signal;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Optionals start empty, so a wait that was never reached fails its comparison.
    std::optional<LWaitResult> signalled, timedOut, hungUp, invalid, cancelled;
    std::thread setter([&] {
        std::this_thread::sleep_for(30ms);
        signal.Set();
    });
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        signalled = dialog.WaitHandle(signal, 10000);
        // The pipe is empty and its writer still open, so nothing can end this wait but the 20 ms.
        timedOut = dialog.WaitHandle(pipeFds[0], 20);
        close(pipeFds[1]); // the writer is gone: abandoned counts as signalled
        hungUp = dialog.WaitHandle(pipeFds[0], 10000);
        close(pipeFds[0]);
        // The descriptor is closed by now; such a wait is reported as timed out, not as signalled.
        invalid = dialog.WaitHandle(pipeFds[0], 10000);
        // Cleared so that the last wait can end only through the cancel. The cancel itself comes
        // last because it would also end the waits above.
        signal.Reset();
        dialog.RequestCancel();
        cancelled = dialog.WaitHandle(signal, 10000);
        return true;
    });
    setter.join();
    EXPECT_EQ(signalled, LWaitResult::kSignalled);
    EXPECT_EQ(timedOut, LWaitResult::kTimedOut);
    EXPECT_EQ(hungUp, LWaitResult::kSignalled);
    EXPECT_EQ(invalid, LWaitResult::kTimedOut);
    EXPECT_EQ(cancelled, LWaitResult::kCancelled);
}

} // namespace
} // namespace sonetto
