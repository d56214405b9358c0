#pragma once
// A notify object for the tests: records on which thread each notice arrived and runs an optional
// action after each.

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/LThreadQueuedNotify.h"
#include "process/LProgressDialog.h"

namespace sonetto::test {

class LRecordingNotify : public LThreadQueuedNotify {
public:
    using LThreadQueuedNotify::LThreadQueuedNotify;

    std::vector<std::thread::id> arrivals;
    std::function<void()> onArrival;

protected:
    void OnNotify() override {
        arrivals.push_back(std::this_thread::get_id());
        if (onArrival)
            onArrival();
    }
};

// Opens the dialog and waits in WaitTime while a worker posts one notice to `notify`, whose
// handler cancels (a notice's handler may close the window of the operation). Returns what
// WaitTime returned: kCancelled when the notice arrived during the wait and was run there.
inline std::optional<LWaitResult> WaitTimeUntilNoticeCancels(LProgressDialog& dialog,
                                                             LRecordingNotify& notify) {
    notify.onArrival = [&] { dialog.RequestCancel(); };
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        notify.Notify();
    });
    std::optional<LWaitResult> waited;
    dialog.Open(nullptr, [&](LProgressDialog& opened) {
        waited = opened.WaitTime(10000);
        return true;
    });
    worker.join();
    return waited;
}

} // namespace sonetto::test
