#pragma once
// The progress window every long operation runs in: two lines of text, a bar from 0 to 100 and a
// way for the user to cancel. Operations see only this interface; the Qt progress window, the
// headless one (tests, command-line tools) and the terminal one implement it.
//
// An operation runs on the thread that opens the window (the user-interface thread), with no
// worker thread: it calls IsCancelled often, and each call pumps the thread's pending work (its
// event loop, or the posted notices of its headless queue), so the program stays responsive.
// Operations are functions Process(dialog, record) that return the process results of
// LProcess.h (done, cancelled, failed); RunProcess runs one inside a dialog.
//
// A window exists only while Open runs; the same object can be opened again afterwards. Once the
// user cancels, the window is gone: IsCancelled returns true from then on and SetText and
// SetProgress do nothing.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "process/LSignalObject.h"

namespace sonetto {

// How a wait of the progress window ended.
enum class [[nodiscard]] LWaitResult : int{
    kSignalled = 0, // the handle is ready
    kCancelled = 1, // the user cancelled
    kTimedOut = 2,  // the time ran out (for WaitTime: the wait is over)
};

// The window that starts an operation; it is disabled while the operation runs.
class LProgressOwner {
public:
    virtual ~LProgressOwner() = default;
    virtual void SetEnabled(bool enabled) = 0;
    // Makes the window active again, with the focus.
    virtual void Activate() = 0;
};

class LProgressDialog {
public:
    // The body of an operation; Open returns what it returns.
    using Operation = std::function<bool(LProgressDialog&)>;

    explicit LProgressDialog(std::string title);
    virtual ~LProgressDialog() = default;
    LProgressDialog(const LProgressDialog&) = delete;
    LProgressDialog& operator=(const LProgressDialog&) = delete;

    // Opens the window (caption = the title, bar at 0), disables the owner when there is one, runs
    // the operation, enables and activates the owner again and closes the window if the user has
    // not. Returns the operation's value, or false without running it when the window is already
    // open ("LProgressDialog::Open Called when already open!") or cannot be made
    // ("LProgressDialog::Run Unable to create Progress Dialog").
    bool Open(LProgressOwner* owner, const Operation& operation);

    // Pumps the thread's pending work, then tells whether the window is gone (the user cancelled,
    // or no window is open).
    bool IsCancelled();

    // Sets line 0 or 1. Other lines, and calls while no window is open, are ignored.
    void SetText(int line, std::string_view text);

    // Sets the bar to the fraction (0.0 ... 1.0) times 100, truncated toward zero (0.999 shows 99)
    // and kept within 0 ... 100. Ignored while no window is open.
    void SetProgress(double fraction);

    // Tells the user what went wrong: a message box titled "Error" over the progress window.
    virtual void ShowError(std::string_view text) = 0;

    // Waits that long, pumping the thread's work as it arrives. kCancelled as soon as the user
    // cancels, else kTimedOut.
    LWaitResult WaitTime(int milliseconds);

    // Waits for a handle (a pollable descriptor, readable or hung up when signalled, such as an
    // LSignalObject's), pumping the thread's work as it arrives. kSignalled when it is signalled,
    // kTimedOut when the time runs out (or the handle is not open), kCancelled when the user
    // cancels.
    LWaitResult WaitHandle(int handle, int milliseconds);
    LWaitResult WaitHandle(const LSignalObject& signal, int milliseconds);

    // Acts as the Cancel button at the next IsCancelled and wakes a wait. Safe from any thread and
    // from a signal handler.
    void RequestCancel() { m_cancelRequest.Set(); }

    bool IsOpen() const { return m_open; }
    // True when the user cancelled the current (or last) opening.
    bool WasCancelled() const { return m_cancelled; }
    const std::string& Title() const { return m_title; }

    // The bar position for a fraction, as SetProgress shows it.
    static int PercentOf(double fraction);

protected:
    // Shows the window with the title as caption (Open then sets the bar to 0). False when it
    // cannot.
    virtual bool CreateProgressWindow(LProgressOwner* owner) = 0;
    // Removes the window; called only while it exists.
    virtual void DestroyProgressWindow() = 0;
    virtual void ShowText(int line, std::string_view text) = 0;
    virtual void ShowPercent(int percent) = 0;
    // Runs the thread's pending work; by default the current thread's notify owner pumps.
    virtual void PumpEvents();
    // Blocks until work arrives, a handle is ready or the time runs out (LNotifyOwner results);
    // by default the current thread's notify owner waits.
    virtual int WaitForEvents(std::span<const int> handles, int milliseconds);

    // The user cancelled (Cancel, Esc, Ctrl-C): the window goes away now.
    void CancelledByUser();

private:
    LWaitResult WaitLoop(int handle, int milliseconds);

    std::string m_title;
    bool m_open = false;
    bool m_cancelled = false;
    LSignalObject m_cancelRequest;
};

} // namespace sonetto
