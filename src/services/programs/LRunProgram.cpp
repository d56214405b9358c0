/*
 * Waits for outside programs on behalf of a progress dialog and sorts each ending into done,
 * failed or cancelled. WaitSlice makes one short wait and reports it as an LWaitResult; WaitForEnd
 * repeats it until the child is reaped, the user cancels or the deadline passes, and kills the
 * child in the last two cases. ProcessRunWithOutput puts a line-reading loop in front of that wait
 * under the same deadline, while RunAndCollectOutput works on the pipe directly, with no dialog
 * and no cancel.
 */
#include "programs/LRunProgram.h"

#include <poll.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "base/LTrace.h"
#include "process/LProcess.h"

namespace sonetto {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, truncated toward zero: the last fraction of a millisecond counts as 0 and so
// as expired, and a passed deadline gives a negative number.
int64_t MillisecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// One slice of waiting for the child's end: kSignalled when it ended, kCancelled, or kTimedOut
// when the slice ran out.
LWaitResult WaitSlice(LProgressDialog& dialog, LChildProgram& child, int milliseconds) {
    // Checked before the cancel, so a program that has already ended keeps its real result.
    if (child.TryReap())
        return LWaitResult::kSignalled;
    // A wait that times out does not look at the window; this does, once a slice.
    if (dialog.IsCancelled())
        return LWaitResult::kCancelled;
    if (child.ExitHandle() >= 0) {
        if (dialog.WaitHandle(child.ExitHandle(), milliseconds) == LWaitResult::kCancelled)
            return LWaitResult::kCancelled;
        // A wake-up alone is not taken as the end: the child must be reaped before Finished may
        // ask for its exit code.
        return child.TryReap() ? LWaitResult::kSignalled : LWaitResult::kTimedOut;
    }
    // No process descriptor: look at the child every 20 ms.
    for (int waited = 0; waited < milliseconds; waited += 20) {
        // The last step is shortened to fit the slice: 50 ms is waited as 20, 20 and 10.
        if (dialog.WaitTime(std::min(20, milliseconds - waited)) == LWaitResult::kCancelled)
            return LWaitResult::kCancelled;
        if (child.TryReap())
            return LWaitResult::kSignalled;
    }
    return LWaitResult::kTimedOut;
}

// Call it only once the child has been reaped; an ending without success, whatever its cause,
// becomes kFailed.
LProcessResult Finished(const LChildProgram& child) {
    if (child.Succeeded())
        return LProcessResult::kDone;
    LTRACE("ProcessRunCommandLineProcess the program failed, exit code %d", child.ExitCode());
    return LProcessResult::kFailed;
}

// Waits until the child ends, is cancelled (killed) or runs out of time (killed); `eachSlice`
// runs after every slice that timed out.
LProcessResult WaitForEnd(LProgressDialog& dialog, LChildProgram& child, Clock::time_point deadline,
                          const std::function<void()>& eachSlice = {}) {
    for (;;) {
        const int64_t left = MillisecondsLeft(deadline);
        // Checked before the first slice too, so a limit of zero or less kills the child straight
        // after its start.
        if (left <= 0) {
            LTRACE("ProcessRunCommandLineProcess the program did not end in time");
            child.Kill();
            return LProcessResult::kFailed;
        }
        switch (WaitSlice(dialog, child, static_cast<int>(std::min<int64_t>(left, 500)))) {
        case LWaitResult::kSignalled:
            return Finished(child);
        case LWaitResult::kCancelled:
            child.Kill();
            return LProcessResult::kCancelled;
        case LWaitResult::kTimedOut:
            break;
        }
        // Reached only after a slice that timed out, so a program that ends within its first slice
        // never moves the bar.
        if (eachSlice)
            eachSlice();
    }
}

} // namespace

LProcessResult ProcessRunCommandLineProcess(LProgressDialog& dialog,
                                            const std::vector<std::string>& arguments,
                                            int timeLimitMs) {
    LChildProgram child;
    if (!child.Start(arguments))
        return LProcessResult::kFailed;
    // The bar gets 0.03, 0.0397, 0.0493 and so on; after 100 slices, some 50 seconds, it stands
    // near 0.65, and it approaches 1 without reaching it.
    double x = 0.97;
    return WaitForEnd(dialog, child, Clock::now() + std::chrono::milliseconds(timeLimitMs), [&] {
        dialog.SetProgress(1 - x);
        x *= 0.99;
    });
}

LProcessResult ProcessRunWithOutput(LProgressDialog& dialog, LChildProgram& child, int timeLimitMs,
                                    const std::function<void(std::string_view line)>& onLine) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    std::string pending;
    char buffer[4096];
    // The loop lasts as long as the output is open. A child without an output pipe skips it and is
    // simply waited for.
    while (child.OutputFd() >= 0) {
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0) {
            child.Kill();
            return LProcessResult::kFailed;
        }
        if (dialog.IsCancelled()) {
            child.Kill();
            return LProcessResult::kCancelled;
        }
        const LWaitResult woke =
            dialog.WaitHandle(child.OutputFd(), static_cast<int>(std::min<int64_t>(left, 500)));
        if (woke == LWaitResult::kCancelled) {
            child.Kill();
            return LProcessResult::kCancelled;
        }
        // A timed-out wait goes back to the deadline and cancel checks; a read at this point could
        // block with nothing in the pipe.
        if (woke != LWaitResult::kSignalled)
            continue;
        const ssize_t n = ::read(child.OutputFd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of output is not the end of the program, and a read error is treated the same way;
        // the result is left to WaitForEnd and the exit code.
        if (n <= 0) {
            child.CloseOutput();
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string_view line(pending.data() + start, end - start);
            // Lines ending in "\r\n" lose the carriage return as well; the empty check keeps
            // back() off a blank line, which is still delivered.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (onLine)
                onLine(line);
        }
        // Removes the delivered lines in one go and keeps an unfinished one, so a line split over
        // two reads arrives whole. Views handed to `onLine` are invalid from here on.
        pending.erase(0, start);
    }
    return WaitForEnd(dialog, child, deadline);
}

bool RunAndCollectOutput(const std::vector<std::string>& arguments, int timeLimitMs,
                         std::string& output) {
    LChildProgram child;
    if (!child.Start(arguments, LChildProgram::Stream::Null, LChildProgram::Stream::Pipe))
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    char buffer[4096];
    for (;;) {
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0)
            return false; // the child is killed as it goes
        pollfd p{child.OutputFd(), POLLIN, 0};
        // A timeout or an interrupted poll returns to the deadline check, which decides whether to
        // go on.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        const ssize_t n = ::read(child.OutputFd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Appends without clearing, so text already in `output` stays, and a false result can
        // leave partial output behind.
        output.append(buffer, static_cast<size_t>(n));
    }
    child.CloseOutput();
    return child.WaitForExit(static_cast<int>(std::max<int64_t>(MillisecondsLeft(deadline), 0))) &&
           child.Succeeded();
}

} // namespace sonetto
