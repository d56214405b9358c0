/*
 * Feeds an outside encoder through its standard input while collecting its error output. Open
 * starts the program, Write passes it bytes, and Close ends the input, waits for the exit and
 * fills in the report. Both waits use short polls that drain the error pipe and ask for a cancel,
 * so neither a stalled encoder nor a full pipe can hold the save for good.
 */
#include "programs/LPipeOut.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/LTrace.h"

namespace sonetto {

namespace {

// Enough for the last few lines of an encoder's complaint.
constexpr size_t kKeptErrorBytes = 4096;

void SetNonBlocking(int fd) {
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The last non-empty line of a text, its carriage returns (progress lines) taken as line ends.
std::string LastLine(const std::string& text) {
    size_t end = text.size();
    while (end > 0) {
        while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
            --end;
        const size_t start = text.find_last_of("\r\n", end == 0 ? 0 : end - 1);
        const size_t first = start == std::string::npos ? 0 : start + 1;
        if (end > first)
            return text.substr(first, end - first);
        end = first;
    }
    return {};
}

} // namespace

std::unique_ptr<LPipeOut> LPipeOut::Open(const std::vector<std::string>& arguments,
                                         CancelCheck cancelled,
                                         std::shared_ptr<LPipeOutReport> report) {
    // Recorded before the start, so that a message about a program that could not be started can
    // still name it.
    if (report && !arguments.empty())
        report->program = arguments[0];
    std::unique_ptr<LPipeOut> pipe(new LPipeOut);
    if (!pipe->m_child.Start(arguments, LChildProgram::Stream::Pipe, LChildProgram::Stream::Null,
                             LChildProgram::Stream::Pipe))
        return nullptr;
    pipe->m_cancelled = std::move(cancelled);
    pipe->m_report = std::move(report);
    if (pipe->m_report)
        pipe->m_report->started = true;
    ::fcntl(pipe->m_child.InputFd(), F_SETPIPE_SZ, 65536);
    // With non-blocking ends a full input pipe leads to the wait in Write instead of a stuck write
    // call, and an empty error pipe ends DrainErrors.
    SetNonBlocking(pipe->m_child.InputFd());
    SetNonBlocking(pipe->m_child.ErrorFd());
    return pipe;
}

LPipeOut::~LPipeOut() {
    Close();
}

bool LPipeOut::Cancelled() {
    // Once seen, a cancel is kept and the callback is not asked again, so Close also knows of one
    // noticed in Write.
    if (m_wasCancelled)
        return true;
    if (!m_cancelled || !m_cancelled())
        return false;
    m_wasCancelled = true;
    if (m_report)
        m_report->cancelled = true;
    return true;
}

void LPipeOut::DrainErrors() {
    char buffer[4096];
    for (;;) {
        const int fd = m_child.ErrorFd();
        if (fd < 0)
            return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            // At the end of the stream or on a real error the descriptor is closed; left open, it
            // would wake every later poll at once.
            m_child.CloseError();
            return;
        }
        if (n < 0)
            return;
        m_errors.append(buffer, static_cast<size_t>(n));
        // Trimmed only past twice the limit, so the text is not shifted on every read: 8000 bytes
        // plus 4096 new ones make 12096, and the last 4096 stay.
        if (m_errors.size() > 2 * kKeptErrorBytes)
            m_errors.erase(0, m_errors.size() - kKeptErrorBytes);
    }
}

bool LPipeOut::Write(const void* bytes, size_t count) {
    if (m_closed)
        return false;
    const bool written = m_child.WriteInput(bytes, count, [this] {
        // The pipe is full: wait for room, taking the encoder's complaints meanwhile (an encoder
        // blocked on a full error pipe would never read on).
        pollfd fds[2] = {{m_child.InputFd(), POLLOUT, 0}, {m_child.ErrorFd(), POLLIN, 0}};
        ::poll(fds, 2, kCancelPollMs);
        DrainErrors();
        if (!Cancelled())
            return true;
        LTRACE("LPipeOut::Write cancelled while the encoder does not read");
        m_child.Kill();
        return false;
    });
    DrainErrors();
    return written;
}

bool LPipeOut::Close() {
    if (m_closed)
        return m_result;
    // Set first, so later calls, the destructor's among them, return the kept result.
    m_closed = true;
    // The end of input is what tells the encoder to finish its file.
    m_child.CloseInput();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    while (!m_child.TryReap()) {
        if (Clock::now() >= deadline) {
            LTRACE("LPipeOut::Close the encoder did not end within %d ms", kCloseWaitMs);
            if (m_report)
                m_report->timedOut = true;
            break;
        }
        if (Cancelled())
            break;
        pollfd fds[2] = {{m_child.ExitHandle(), POLLIN, 0}, {m_child.ErrorFd(), POLLIN, 0}};
        if (fds[0].fd >= 0 || fds[1].fd >= 0)
            ::poll(fds, 2, kCancelPollMs);
        else
            ::usleep(kCancelPollMs * 1000);
        DrainErrors();
    }
    if (!m_child.HasEnded())
        m_child.Kill();
    DrainErrors();
    m_child.CloseError();
    m_result = !m_wasCancelled && m_child.Succeeded();
    if (m_report) {
        // True only for an encoder that ended by itself, not for one killed after a cancel or
        // timeout.
        m_report->ended = m_child.HasEnded() && !m_wasCancelled && !m_report->timedOut;
        m_report->exitCode = m_child.ExitCode();
        m_report->signal = m_child.TermSignal();
        m_report->lastErrorLine = LastLine(m_errors);
    }
    if (!m_result)
        LTRACE("LPipeOut::Close the encoder failed, exit code %d", m_child.ExitCode());
    return m_result;
}

} // namespace sonetto
