/*
 * Runs a child process to its end under a dialog that can cancel it, and reports 0 for success, 1
 * for cancelled and 2 for any failure. The deadline is fixed once at the start and each wait is
 * cut into slices of at most 500 ms, so a cancel or an expired limit is noticed between slices and
 * the child is killed before the return. When output is piped, lines are read until the pipe ends
 * and WaitForEnd then takes over with the same deadline, so reading and exiting share one time
 * budget. RunAndCollectOutput needs no dialog and polls the pipe itself.
 */
#include "programs/LProcessRun.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "base/LTrace.h"

namespace sonetto {

namespace {

using Clock = std::chrono::steady_clock;

// The cast truncates toward zero, so 0.6 ms left already gives 0, which the callers treat as
// expired; past the deadline the result is negative.
int64_t MillisecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// One slice of waiting for the child's end: 0 ended, 1 cancelled, 2 the slice ran out.
int WaitSlice(LProgressDialog& dialog, LChildProcess& child, int milliseconds) {
    // Reaping comes first, so a child that has already ended counts as ended even if the user
    // cancels at the same moment.
    if (child.TryReap())
        return 0;
    // A wait that times out does not look at the window; this does, once a slice.
    if (dialog.IsCancelled())
        return 1;
    if (child.ExitHandle() >= 0) {
        const int r = dialog.WaitHandle(child.ExitHandle(), milliseconds);
        if (r == 1)
            return 1;
        // The wait's result does not prove that the child ended; only a successful reap does, and
        // anything else is reported as a slice that ran out.
        return child.TryReap() ? 0 : 2;
    }
    // No process descriptor: look at the child every 20 ms.
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (dialog.WaitTime(std::min(20, milliseconds - waited)) == 1)
            return 1;
        if (child.TryReap())
            return 0;
    }
    return 2;
}

int Finished(const LChildProcess& child);

// Waits until the child ends, is cancelled (killed) or runs out of time (killed); `eachSlice`
// runs after every slice that timed out.
int WaitForEnd(LProgressDialog& dialog, LChildProcess& child, Clock::time_point deadline,
               const std::function<void()>& eachSlice = {}) {
    for (;;) {
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0) {
            LTRACE("ProcessRunCommandLineProcess the program did not end in time");
            child.Kill();
            return 2;
        }
        // With 1200 ms left the slices are about 500, 500 and 200 ms; the cap also keeps the value
        // within an int.
        const int r = WaitSlice(dialog, child, static_cast<int>(std::min<int64_t>(left, 500)));
        if (r == 0)
            return Finished(child);
        if (r == 1) {
            child.Kill();
            return 1;
        }
        if (eachSlice)
            eachSlice();
    }
}

int Finished(const LChildProcess& child) {
    if (child.Succeeded())
        return 0;
    LTRACE("ProcessRunCommandLineProcess the program failed, exit code %d", child.ExitCode());
    return 2;
}

} // namespace

int ProcessRunCommandLineProcess(LProgressDialog& dialog, const std::vector<std::string>& arguments,
                                 int timeLimitMs) {
    LChildProcess child;
    if (!child.Start(arguments))
        return 2;
    // The bar shows 0.03 after the first slice, then 0.0397, then about 0.049; x shrinks but stays
    // above zero, so the bar never claims to be finished.
    double x = 0.97;
    return WaitForEnd(dialog, child, Clock::now() + std::chrono::milliseconds(timeLimitMs), [&] {
        dialog.SetProgress(1 - x);
        x *= 0.99;
    });
}

int ProcessRunWithOutput(LProgressDialog& dialog, LChildProcess& child, int timeLimitMs,
                         const std::function<void(std::string_view line)>& onLine) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    std::string pending;
    char buffer[4096];
    while (child.OutputFd() >= 0) {
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0) {
            child.Kill();
            return 2;
        }
        if (dialog.IsCancelled()) {
            child.Kill();
            return 1;
        }
        const int r =
            dialog.WaitHandle(child.OutputFd(), static_cast<int>(std::min<int64_t>(left, 500)));
        if (r == 1) {
            child.Kill();
            return 1;
        }
        // Reading only after the handle is signalled keeps read from blocking, which would hold up
        // the cancel and deadline checks.
        if (r != 0)
            continue;
        const ssize_t n = ::read(child.OutputFd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            child.CloseOutput();
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        // The view points into `pending`, so `onLine` must copy what it wants to keep. A chunk
        // "10%\r\n20" delivers "10%" and leaves "20" for the next read.
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string_view line(pending.data() + start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (onLine)
                onLine(line);
        }
        pending.erase(0, start);
    }
    return WaitForEnd(dialog, child, deadline);
}

bool RunAndCollectOutput(const std::vector<std::string>& arguments, int timeLimitMs,
                         std::string& output) {
    LChildProcess child;
    if (!child.Start(arguments, LChildProcess::Stream::Null, LChildProcess::Stream::Pipe))
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    char buffer[4096];
    for (;;) {
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0)
            return false; // the child is killed as it goes
        pollfd p{child.OutputFd(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        const ssize_t n = ::read(child.OutputFd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    child.CloseOutput();
    // The wait gets only what is left of the limit, clamped to zero because the deadline may have
    // passed during the last read.
    return child.WaitForExit(static_cast<int>(std::max<int64_t>(MillisecondsLeft(deadline), 0))) &&
           child.Succeeded();
}

} // namespace sonetto
