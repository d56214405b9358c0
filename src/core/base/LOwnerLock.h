#pragma once
// Telling live owners from dead ones. A process that leaves things behind when it is killed (a
// private working folder, a half-written output) holds an exclusive lock (flock) on a file that
// belongs to them; the system drops the lock when the process ends, however it ends. A later
// process that can take the lock knows the owner is gone and may remove what it left, and only
// that: things are named "<prefix><pid>-XXXXXX" by the process that made them, and nothing
// without such a name is ever touched.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace sonetto {

class LOwnerLock {
public:
    LOwnerLock() = default;
    ~LOwnerLock() { Release(); }
    LOwnerLock(const LOwnerLock&) = delete;
    LOwnerLock& operator=(const LOwnerLock&) = delete;

    // Takes the lock on `path` without waiting, creating the file (mode 0600) when `create` is
    // set; a symbolic link is never followed. False when the file cannot be opened (errno says
    // why) or another process holds the lock (`busy` then says so).
    bool TryTake(const std::string& path, bool create, bool* busy = nullptr);
    // Drops the lock and closes the file; the file stays.
    void Release();
    bool Held() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// The process number in a name "<prefix><pid>-XXXXXX" (six characters after the dash, and
// whatever `suffix` follows them); 0 when the name is not of that form.
pid_t LOwnedNamePid(std::string_view name, std::string_view prefix, std::string_view suffix = {});

// True when the thing whose lock file is `lockPath` was left by a process that has ended: the
// lock is free (`lock` then holds it, so no other sweeper works on it at the same time), or there
// is no lock file and no process `pid` runs (its owner was killed before it made one).
bool LOwnerIsGone(const std::string& lockPath, pid_t pid, LOwnerLock& lock);

// Hands each folder in `parent` named "<prefix><pid>-XXXXXX" that a process of this user left
// when it ended (its lock file `lockName` free, see LOwnerIsGone) to `remove`, which takes away
// what it knows to be its own; symbolic links, other users' folders and this process's own are
// never handed on.
void LSweepDeadFolders(const std::string& parent, std::string_view prefix,
                       std::string_view lockName,
                       const std::function<void(const std::string& folder)>& remove);

} // namespace sonetto
