/*
 * Implements an on/off signal on a Linux eventfd and a wait for several descriptors with poll. Set
 * adds to the eventfd's counter and Reset reads it back to zero; in between the descriptor stays
 * readable, so a wait does not consume the signal. Wait and WaitSignalDual translate the results
 * of LWaitForHandles for their callers.
 */
#include "process/LSignalObject.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include "base/LTrace.h"

namespace sonetto {

int LWaitForHandles(std::span<const int> handles, int milliseconds) {
    std::vector<pollfd> polled;
    std::vector<int> indexOf;
    polled.reserve(handles.size());
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i] < 0)
            continue;
        polled.push_back({handles[i], POLLIN, 0});
        // Leads back to the caller's numbering: for {-1, 5} the only polled entry reports index 1.
        indexOf.push_back(static_cast<int>(i));
    }
    // Nothing could end such a wait. With a time limit, an empty list is simply a sleep.
    if (polled.empty() && milliseconds < 0)
        return kWaitFailed;

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
    for (;;) {
        int timeout = -1;
        if (milliseconds >= 0) {
            // Worked out again on each turn, so interruptions by signals do not lengthen the wait.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int ready = poll(polled.data(), polled.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return kWaitFailed;
        }
        if (ready == 0) {
            // poll may wake a little early on a coarse clock; only the deadline ends the wait.
            if (milliseconds >= 0 && Clock::now() >= deadline)
                return kWaitTimedOut;
            continue;
        }
        // The first ready entry in list order wins, so earlier handles take priority. POLLNVAL
        // marks a descriptor that is not open.
        for (size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].revents & POLLNVAL)
                return kWaitFailed;
            if (polled[i].revents & (POLLIN | POLLHUP | POLLERR))
                return indexOf[i];
        }
    }
}

LSignalObject::LSignalObject() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_fd < 0)
        LTRACE("LSignalObject::LSignalObject Unable to create the signal");
}

LSignalObject::~LSignalObject() {
    if (m_fd >= 0)
        close(m_fd);
}

void LSignalObject::Set() {
    if (m_fd < 0)
        return;
    const uint64_t one = 1;
    // EAGAIN would mean the counter is full, which is set all the same.
    while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void LSignalObject::Reset() {
    if (m_fd < 0)
        return;
    // One read clears the effect of several Sets. On an unset signal the non-blocking read fails
    // with EAGAIN, which ends the loop.
    uint64_t count = 0;
    while (read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool LSignalObject::Test() const {
    return Wait(0);
}

bool LSignalObject::Wait(int milliseconds) const {
    if (m_fd < 0) {
        LTRACE("LSignalObject::Wait hSignalObject is NULL");
        return false;
    }
    const int handles[] = {m_fd};
    return LWaitForHandles(handles, milliseconds) == 0;
}

int LSignalObject::WaitSignalDual(const LSignalObject& other, int milliseconds) const {
    if (m_fd < 0 || other.m_fd < 0) {
        LTRACE("LSignalObject::WaitSignalDual hSignalObject is NULL");
        return kWaitTimedOut;
    }
    const int handles[] = {m_fd, other.m_fd};
    const int woke = LWaitForHandles(handles, milliseconds);
    // 0 means this signal and 1 the other; when both are set the result is 0. A failed wait is
    // reported as a timeout too.
    return woke >= 0 ? woke : kWaitTimedOut;
}

} // namespace sonetto
