/*
 * Runs an operation inside a window and lets it be cancelled cooperatively. Open spans the
 * window's lifetime: m_open is true from its creation until the operation ends or CancelledByUser
 * closes it. IsCancelled is where pending work is pumped and a RequestCancel takes effect. The
 * waits sleep in WaitForEvents and go through IsCancelled when work or a cancel request wakes
 * them.
 */
#include "process/LProgressDialog.h"

#include <chrono>

#include "base/LTrace.h"
#include "process/LNotifyOwner.h"

namespace sonetto {

LProgressDialog::LProgressDialog(std::string title) : m_title(std::move(title)) {}

bool LProgressDialog::Open(LProgressOwner* owner, const Operation& operation) {
    if (m_open) {
        LTRACE("LProgressDialog::Open Called when already open!");
        return false;
    }
    // A request left over from an earlier opening would otherwise cancel this one at its first
    // check.
    m_cancelRequest.Reset();
    m_cancelled = false;
    if (!CreateProgressWindow(owner)) {
        LTRACE("LProgressDialog::Run Unable to create Progress Dialog");
        return false;
    }
    m_open = true;
    ShowPercent(0);
    if (owner)
        owner->SetEnabled(false);

    const bool result = operation ? operation(*this) : false;

    if (owner) {
        owner->SetEnabled(true);
        owner->Activate();
    }
    // After a cancel, CancelledByUser has already removed the window, and it must not be destroyed
    // twice.
    if (m_open) {
        DestroyProgressWindow();
        m_open = false;
    }
    return result;
}

bool LProgressDialog::IsCancelled() {
    if (!m_open)
        return true;
    PumpEvents();
    // Pumped work may have closed the window, hence the second look at m_open. Test leaves the
    // request set; the next Open clears it.
    if (m_open && m_cancelRequest.Test())
        CancelledByUser();
    return !m_open;
}

void LProgressDialog::SetText(int line, std::string_view text) {
    if (!m_open || line < 0 || line > 1)
        return;
    ShowText(line, text);
}

void LProgressDialog::SetProgress(double fraction) {
    if (!m_open)
        return;
    ShowPercent(PercentOf(fraction));
}

int LProgressDialog::PercentOf(double fraction) {
    // Both bounds are handled before the cast, because converting a double that does not fit an
    // int is undefined.
    if (!(fraction > 0.0)) // also NaN
        return 0;
    if (fraction >= 1.0)
        return 100;
    return static_cast<int>(fraction * 100.0);
}

LWaitResult LProgressDialog::WaitTime(int milliseconds) {
    return WaitLoop(-1, milliseconds);
}

LWaitResult LProgressDialog::WaitHandle(int handle, int milliseconds) {
    if (handle < 0) {
        LTRACE("LProgressDialog::WaitHandle invalid handle");
        return LWaitResult::kTimedOut;
    }
    return WaitLoop(handle, milliseconds);
}

LWaitResult LProgressDialog::WaitHandle(const LSignalObject& signal, int milliseconds) {
    return WaitHandle(signal.Handle(), milliseconds);
}

LWaitResult LProgressDialog::WaitLoop(int handle, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
    for (;;) {
        int left = kWaitInfinite;
        if (milliseconds >= 0) {
            // Rounded up, so that 0.3 ms left becomes a 1 ms wait and not a run of zero-length
            // waits until the deadline.
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
        }
        // Index 0 is the caller's handle. WaitTime passes -1, which is skipped but keeps its
        // place, so a cancel request still reports index 1.
        const int handles[] = {handle, m_cancelRequest.Handle()};
        const int woke = WaitForEvents(handles, left);
        if (woke == 0)
            return LWaitResult::kSignalled;
        if (woke == kWaitFailed) {
            LTRACE("LProgressDialog::WaitHandle invalid handle");
            return LWaitResult::kTimedOut;
        }
        if (woke == kWaitTimedOut) {
            if (milliseconds >= 0 && Clock::now() >= deadline)
                return LWaitResult::kTimedOut;
            continue;
        }
        // Posted work, another event or a cancel request.
        if (IsCancelled())
            return LWaitResult::kCancelled;
    }
}

void LProgressDialog::PumpEvents() {
    LNotifyOwner::ForCurrentThread().Pump();
}

int LProgressDialog::WaitForEvents(std::span<const int> handles, int milliseconds) {
    return LNotifyOwner::ForCurrentThread().WaitForWork(handles, milliseconds);
}

void LProgressDialog::CancelledByUser() {
    if (!m_open)
        return;
    DestroyProgressWindow();
    m_open = false;
    m_cancelled = true;
}

} // namespace sonetto
