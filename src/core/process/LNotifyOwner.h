#pragma once
// The thread that owns notify objects (LThreadQueuedNotify) and runs their handlers, with the
// queue other threads post to. There are two kinds: a headless queue that runs the posted work
// when the process framework pumps it (LHeadlessNotifyOwner; every thread has one), and the Qt
// event loop of the user-interface thread (LQtNotifyOwner, which installs itself).
//
// The process framework pumps through the current thread's owner: LProgressDialog::IsCancelled
// runs Pump, and its waits wake for posted work through WaitForWork. An owner must outlive every
// notify object made for it and every thread that may still post to it.

#include <functional>
#include <span>

namespace sonetto {

// WaitForWork result when posted work (or, for an event loop, any event) woke the wait. The other
// results are those of LWaitForHandles: a handle's index, kWaitTimedOut or kWaitFailed.
inline constexpr int kWokeForWork = -3;

class LNotifyOwner {
public:
    LNotifyOwner() = default;
    virtual ~LNotifyOwner() = default;
    LNotifyOwner(const LNotifyOwner&) = delete;
    LNotifyOwner& operator=(const LNotifyOwner&) = delete;

    // Any thread: queues `work` to run once on the owner's thread, after the work posted before it.
    virtual void Post(std::function<void()> work) = 0;

    // Owner thread: runs the work posted so far. Work posted while it runs waits for the next
    // pump. An event-loop owner dispatches its other pending events as well.
    virtual void Pump() = 0;

    // Owner thread: blocks until work is posted, one of `handles` (pollable descriptors; negative
    // ones are skipped) is readable or hung up, or the time runs out (kWaitInfinite: never). Runs
    // no posted work itself, except that an event-loop owner dispatches the events it wakes for.
    virtual int WaitForWork(std::span<const int> handles, int milliseconds) = 0;

    // The calling thread's owner: the one installed for it, otherwise the thread's own headless
    // queue (made on first use, gone when the thread ends).
    static LNotifyOwner& ForCurrentThread();

    // Makes `owner` the calling thread's owner; null goes back to the headless queue. Returns the
    // one installed before (null for the headless queue).
    static LNotifyOwner* InstallForCurrentThread(LNotifyOwner* owner);
};

} // namespace sonetto
