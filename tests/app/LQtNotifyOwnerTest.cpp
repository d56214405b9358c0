/*
 * Runs queued notices through a real Qt event loop. A worker calls Notify, and the loop of the
 * test thread later calls OnNotify there, either from app.exec() or from within a progress wait.
 * The fixture's LQtNotifyOwner is in place as the thread's owner before a test body makes its
 * RecordingNotify.
 */
#include "app/LQtNotifyOwner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include "app/LHeadlessProgress.h"
#include "app/LThreadQueuedNotify.h"

namespace sonetto {
namespace {

using namespace std::chrono_literals;

class RecordingNotify : public LThreadQueuedNotify {
public:
    std::vector<std::thread::id> arrivals;
    std::function<void()> onArrival;

protected:
    void OnNotify() override {
        arrivals.push_back(std::this_thread::get_id());
        if (onArrival)
            onArrival();
    }
};

// A real application object and event loop, as the editor runs them.
class QtLoop : public ::testing::Test {
protected:
    int argc = 1;
    char name[16] = "app_tests";
    char* argv[2] = {name, nullptr};
    // Qt keeps using argc and argv, so they are declared before app and outlive it; owner comes
    // last and so goes before the application does.
    QCoreApplication app{argc, argv};
    LQtNotifyOwner owner;
};

TEST_F(QtLoop, NoticesFromAWorkerArriveThroughTheEventLoop) {
    EXPECT_EQ(&LNotifyOwner::ForCurrentThread(), &owner);
    RecordingNotify notify;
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
    // The worker uses notify by reference, so it must end before notify goes out of scope.
    worker.join();
    ASSERT_EQ(notify.arrivals.size(), 3u);
    for (const std::thread::id id : notify.arrivals)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(QtLoop, ProgressWaitsPumpTheEventLoop) {
    LHeadlessProgress progress("Waiting");
    RecordingNotify notify;
    // Runs only if the wait delivers notices, so the result 1 for a cancel, instead of 0 for time
    // run out, proves that the wait pumped the loop.
    notify.onArrival = [&] { progress.RequestCancel(); };
    bool timerRan = false;
    QTimer::singleShot(0, &app, [&] { timerRan = true; });
    std::thread worker([&] {
        std::this_thread::sleep_for(30ms);
        notify.Notify();
    });
    int waited = -1;
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        waited = dialog.WaitTime(10000);
        return true;
    });
    worker.join();
    EXPECT_EQ(waited, 1);
    EXPECT_EQ(notify.arrivals.size(), 1u);
    EXPECT_TRUE(timerRan); // other events of the thread ran meanwhile

    // A plain wait runs its time out with the loop idle.
    const auto start = std::chrono::steady_clock::now();
    // The cancel of the first Open must not carry over, or this wait would end with 1.
    progress.Open(nullptr, [&](LProgressDialog& dialog) {
        waited = dialog.WaitTime(30);
        return true;
    });
    EXPECT_EQ(waited, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST_F(QtLoop, NoticesForAGoneObjectAreDropped) {
    {
        RecordingNotify notify;
        notify.onArrival = [] { ADD_FAILURE() << "a destroyed notify object was called"; };
        notify.Notify();
    }
    // The object died before the loop had a chance to run, so this is where a wrong delivery would
    // show.
    QCoreApplication::processEvents();
}

TEST_F(QtLoop, OwnerGivesTheThreadBackWhenItGoes) {
    LNotifyOwner* const before = &LNotifyOwner::ForCurrentThread();
    {
        LQtNotifyOwner inner;
        EXPECT_EQ(&LNotifyOwner::ForCurrentThread(), &inner);
    }
    EXPECT_EQ(&LNotifyOwner::ForCurrentThread(), before);
}

} // namespace
} // namespace sonetto
