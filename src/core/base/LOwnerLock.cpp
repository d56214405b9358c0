#include "base/LOwnerLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace sonetto {

bool LOwnerLock::TryTake(const std::string& path, bool create, bool* busy) {
    Release();
    if (busy)
        *busy = false;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        if (busy)
            *busy = error == EWOULDBLOCK;
        ::close(fd);
        errno = error;
        return false;
    }
    m_fd = fd;
    return true;
}

void LOwnerLock::Release() {
    if (m_fd >= 0)
        ::close(m_fd); // also drops the lock
    m_fd = -1;
}

pid_t LOwnedNamePid(std::string_view name, std::string_view prefix, std::string_view suffix) {
    constexpr size_t kRandom = 6;
    if (name.size() < prefix.size() + 2 + kRandom + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return 0;
    std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (middle[middle.size() - kRandom - 1] != '-')
        return 0;
    middle.remove_suffix(kRandom + 1);
    if (middle.empty() || middle.size() > 9 || middle.front() == '0')
        return 0;
    pid_t pid = 0;
    for (char c : middle) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool LOwnerIsGone(const std::string& lockPath, pid_t pid, LOwnerLock& lock) {
    bool busy = false;
    if (lock.TryTake(lockPath, false, &busy))
        return true;
    if (busy || errno != ENOENT)
        return false;
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace sonetto
