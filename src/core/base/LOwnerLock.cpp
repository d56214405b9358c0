/*
 * Finds folders whose maker has ended, by lock and by the process number in their names.
 * LSweepDeadFolders picks names with LOwnedNamePid, checks that each is a real folder of this user
 * and asks LOwnerIsGone. That tries the lock through TryTake and falls back to the process number
 * when there is no lock file, telling the cases apart by the errno TryTake leaves.
 */
#include "base/LOwnerLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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
        // Saved because close may change errno, which callers read to learn the reason.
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
    // The 2 stands for at least one digit and the dash. With prefix "run-", the name
    // "run-1234-AbCdEf" leaves "1234-AbCdEf": the dash is at 11 - 6 - 1 = 4, and 1234 is returned.
    if (name.size() < prefix.size() + 2 + kRandom + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return 0;
    std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (middle[middle.size() - kRandom - 1] != '-')
        return 0;
    middle.remove_suffix(kRandom + 1);
    // Nine digits reach 999999999 at most, which fits a 32-bit pid_t. Refusing a leading 0 keeps 0
    // free to mean no match.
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
    // Signal 0 only tests for the process. EPERM would mean it runs under another user, so ESRCH
    // alone counts as gone.
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void LSweepDeadFolders(const std::string& parent, std::string_view prefix,
                       std::string_view lockName,
                       const std::function<void(const std::string& folder)>& remove) {
    DIR* dir = ::opendir(parent.c_str());
    if (!dir)
        return;
    // Names are gathered first, so remove does not change the folder while readdir walks it.
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = LOwnedNamePid(entry->d_name, prefix);
        if (pid > 0 && pid != ::getpid())
            candidates.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : candidates) {
        const std::string folder = parent + "/" + name;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        // Lives for one round of the loop, so a lock that was taken is held until remove has
        // returned.
        LOwnerLock lock;
        if (LOwnerIsGone(folder + "/" + std::string(lockName), LOwnedNamePid(name, prefix), lock))
            remove(folder);
    }
}

} // namespace sonetto
