/*
 * Checks that LQtNotifyOwner carries notices posted with Notify() into the Qt event loop of the
 * thread that owns the notify object. The fixture provides a real application and an owner, and
 * the tests then run the loop by exec, by processEvents or by waiting in a progress dialog. A
 * notice runs only when that loop turns, which is why handlers can touch test data without a lock.
 */
#include "app/LQtNotifyOwner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include "LRecordingNotify.h"
#include "process/LHeadlessProgress.h"

namespace sonetto {
namespace {

using namespace std::chrono_literals;

using test::LRecordingNotify;

// A real application object and event loop, as the editor runs them.
class QtLoop : public ::testing::Test {
protected:
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these
    // members must stand before app. The owner comes last and is therefore destroyed while the
    // application still exists.
    int argc = 1;
    char name[16] = "app_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    LQtNotifyOwner owner;
};

TEST_F(QtLoop, NoticesFromAWorkerArriveThroughTheEventLoop) {
    EXPECT_EQ(&LNotifyOwner::ForCurrentThread(), &owner);
    LRecordingNotify notify;
    notify.onArrival = [&] {
        if (notify.arrivals.size() == 3)
            QCoreApplication::quit();
    };
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(5ms);
            notify.Notify();
        }
    });
    QTimer::singleShot(10000, &app, &QCoreApplication::quit); // never hang the suite
    app.exec();
    // The join comes before the first ASSERT, which leaves the test on failure; destroying a
    // thread that is still joinable would end the program.
    worker.join();
    ASSERT_EQ(notify.arrivals.size(), 3u);
    for (const std::thread::id id : notify.arrivals)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(QtLoop, ProgressWaitsPumpTheEventLoop) {
    LHeadlessProgress progress("Waiting");
    LRecordingNotify notify;
    bool timerRan = false;
    // A zero timer fires only when events are processed, and nothing but the wait does that here.
    QTimer::singleShot(0, &app, [&] { timerRan = true; });
    EXPECT_EQ(test::WaitTimeUntilNoticeCancels(progress, notify), LWaitResult::kCancelled);
    EXPECT_EQ(notify.arrivals.size(), 1u);
    EXPECT_TRUE(timerRan); // other events of the thread ran meanwhile

    // A plain wait runs its time out with the loop idle.
    std::optional<LWaitResult> waited;
    const auto start = std::chrono::steady_clock::now();
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        waited = dialog.WaitTime(30);
        return true;
    });
    EXPECT_EQ(waited, LWaitResult::kTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST_F(QtLoop, NoticesForAGoneObjectAreDropped) {
    {
        LRecordingNotify notify;
        notify.onArrival = [] { ADD_FAILURE() << "a destroyed notify object was called"; };
        // The notice is posted on the owning thread and the object goes away before the loop
        // turns, so it is still pending when its target is gone.
        notify.Notify();
    }
    QCoreApplication::processEvents();
}

TEST_F(QtLoop, OwnerGivesTheThreadBackWhenItGoes) {
    LNotifyOwner* const before = &LNotifyOwner::ForCurrentThread();
    {
        // The inner owner replaces the fixture's for this thread and puts it back when destroyed,
        // so nested owners have to go in reverse order.
        LQtNotifyOwner inner;
        EXPECT_EQ(&LNotifyOwner::ForCurrentThread(), &inner);
    }
    EXPECT_EQ(&LNotifyOwner::ForCurrentThread(), before);
}

} // namespace
} // namespace sonetto
