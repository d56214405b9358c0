#include "document/LAudioCutTank.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/LOwnerLock.h"
#include "base/LPath.h"
#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr size_t kCutNumbers = 65536;
constexpr const char* kLockFileName = ".sonetto-cuts.lock";

constexpr const char* kPrivatePrefix = "sonetto-";

void RemoveFile(const std::string& path) {
    if (!path.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        LTRACE("LAudioCutTank::~LAudioCutTank() Delete File FAILED");
}

// The canonical cut files in a folder, every ".aud" first and then every ".grf".
void RemoveCutFiles(const std::string& folder) {
    for (const char* extension : {".aud", ".grf"}) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (LAudioCutTank::IsCutFileName(name) && LPathExtension(name) == extension)
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names)
            RemoveFile(LPathJoin(folder, name));
    }
}

// Removes the private subfolders that processes killed before they could let go left in
// `folder`: their cut files, their lock file and the folder itself. A folder that still holds
// anything else stays (only what the tank names is removed).
void SweepDeadPrivateFolders(const std::string& folder) {
    LSweepDeadFolders(folder, kPrivatePrefix, kLockFileName, [](const std::string& path) {
        LTRACE("LAudioCutTank::SetWorkingFolder removing %s, left by a process that has ended",
               path.c_str());
        RemoveCutFiles(path);
        ::unlink(LPathJoin(path, kLockFileName).c_str());
        ::rmdir(path.c_str());
    });
}

} // namespace

LAudioCutTank::LAudioCutTank() : m_counts(kCutNumbers, 0), m_made(kCutNumbers, false) {}

LAudioCutTank::~LAudioCutTank() {
    ReleaseWorkingFolder();
}

LAudioCutTank& LAudioCutTank::Global() {
    static LAudioCutTank tank;
    return tank;
}

bool LAudioCutTank::SetWorkingFolder(const std::string& folder) {
    std::lock_guard guard(m_lock);
    for (uint16_t count : m_counts)
        if (count != 0) {
            LTRACE("LAudioCutTank::SetWorkingFolder cuts are still referenced");
            return false;
        }
    ReleaseLocked();
    if (folder.empty())
        return true;
    SweepDeadPrivateFolders(folder);

    bool busy = false;
    if (m_folderLock.TryTake(LPathJoin(folder, kLockFileName), true, &busy)) {
        m_folder = folder;
        m_holdsGiven = true;
        return true;
    }
    if (!busy) {
        // Not writable, or not there: the cut files will fail and say so.
        LTRACE("LAudioCutTank::SetWorkingFolder cannot lock %s", folder.c_str());
        m_folder = folder;
        return true;
    }
    // Another instance works here: a private subfolder keeps the two apart.
    std::string pattern =
        LPathJoin(folder, kPrivatePrefix + std::to_string(::getpid()) + "-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        LTRACE("LAudioCutTank::SetWorkingFolder cannot make a private folder in %s",
               folder.c_str());
        m_folder = folder; // cut files made here are deleted by number only
        return true;
    }
    m_privateFolder = pattern;
    m_folder = pattern;
    m_folderLock.TryTake(LPathJoin(pattern, kLockFileName), true);
    return true;
}

void LAudioCutTank::ReleaseWorkingFolder() {
    std::lock_guard guard(m_lock);
    ReleaseLocked();
}

void LAudioCutTank::ReleaseLocked() {
    const bool ownsAll = m_folderLock.Held();
    if (!m_folder.empty()) {
        if (ownsAll) {
            // Every cut file here is this process's (or left by a run that ended abnormally).
            RemoveCutFiles(m_folder);
        } else {
            for (size_t n = 0; n < kCutNumbers; ++n)
                if (m_made[n])
                    RemoveFile(CutPath(static_cast<uint16_t>(n), ".aud", nullptr));
            for (size_t n = 0; n < kCutNumbers; ++n)
                if (m_made[n])
                    RemoveFile(CutPath(static_cast<uint16_t>(n), ".grf", nullptr));
        }
    }
    if (!m_privateFolder.empty()) {
        ::unlink(LPathJoin(m_privateFolder, kLockFileName).c_str());
        if (::rmdir(m_privateFolder.c_str()) != 0)
            LTRACE("LAudioCutTank::ReleaseWorkingFolder cannot remove %s", m_privateFolder.c_str());
        m_privateFolder.clear();
    }
    // The lock file of a shared folder stays: removing it would let a later process lock a new
    // file of the same name while another one still holds the old one.
    m_folderLock.Release();
    m_holdsGiven = false;
    m_folder.clear();
    m_made.assign(kCutNumbers, false);
}

std::string LAudioCutTank::GetWorkingFolder() const {
    std::lock_guard guard(m_lock);
    return m_folder;
}

bool LAudioCutTank::HoldsGivenFolder() const {
    std::lock_guard guard(m_lock);
    return m_holdsGiven;
}

uint16_t LAudioCutTank::GetNewRefAndIncRef() {
    std::lock_guard guard(m_lock);
    for (uint32_t n = m_lowestFree; n < kSilentCut; ++n) {
        if (m_counts[n] == 0) {
            m_counts[n] = 1;
            m_made[n] = true;
            m_lowestFree = n + 1;
            return static_cast<uint16_t>(n);
        }
    }
    m_lowestFree = kSilentCut;
    LTRACE("LAudioCutTank::GetNewRefAndIncRef() NO MORE FREE CUTS!!!!");
    return kSilentCut;
}

void LAudioCutTank::IncRef(uint16_t cut) {
    if (cut == kSilentCut)
        return;
    std::lock_guard guard(m_lock);
    if (m_counts[cut] < kSaturatedRefCount)
        ++m_counts[cut];
}

void LAudioCutTank::DecRef(uint16_t cut) {
    if (cut == kSilentCut)
        return;
    std::lock_guard guard(m_lock);
    uint16_t& count = m_counts[cut];
    if (count == kSaturatedRefCount)
        return; // no longer known how many refer to it: kept until the folder is let go
    if (count < 2) {
        if (count == 0)
            LTRACE("LAudioCutTank::DecRef called on a free cut %u", unsigned(cut));
        DeleteCutFiles(cut);
        count = 0;
        if (cut < m_lowestFree)
            m_lowestFree = cut;
        return;
    }
    --count;
}

uint16_t LAudioCutTank::GetRefCount(uint16_t cut) const {
    std::lock_guard guard(m_lock);
    return m_counts[cut];
}

size_t LAudioCutTank::CutsInUse() const {
    std::lock_guard guard(m_lock);
    size_t used = 0;
    for (size_t n = 0; n < kSilentCut; ++n)
        used += m_counts[n] != 0;
    return used;
}

std::string LAudioCutTank::GetAudFilePath(uint16_t cut) const {
    std::lock_guard guard(m_lock);
    return CutPath(cut, ".aud", "LAudioCutTank::GetAudFilePath called on a silent segment");
}

std::string LAudioCutTank::GetGrfFilePath(uint16_t cut) const {
    std::lock_guard guard(m_lock);
    return CutPath(cut, ".grf", "LAudioCutTank::GetGrfFilePath called on a silent segment");
}

std::string LAudioCutTank::CutPath(uint16_t cut, const char* extension, const char* caller) const {
    if (cut == kSilentCut) {
        if (caller)
            LTRACE("%s", caller);
        return {};
    }
    if (m_folder.empty())
        return {};
    std::string path = LPathJoin(m_folder, std::to_string(cut) + extension);
    // A path cut short would name another file; such a cut simply has no files.
    if (path.size() > kMaxPathChars) {
        LTRACE("LAudioCutTank::CutPath the working folder's path is too long");
        return {};
    }
    return path;
}

void LAudioCutTank::DeleteCutFiles(uint16_t cut) const {
    // A file still open elsewhere (a reader on another thread) goes now as well; its data stays
    // readable through the open descriptor until that closes.
    for (const char* extension : {".aud", ".grf"}) {
        const std::string path = CutPath(cut, extension, nullptr);
        if (!path.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT)
            LTRACE("LAudioCutTank::DecRef cannot delete %s", path.c_str());
    }
}

bool LAudioCutTank::IsCutFileName(const std::string& name) {
    if (name.size() < 5 || name.size() > 9)
        return false;
    const std::string extension = name.substr(name.size() - 4);
    if (extension != ".aud" && extension != ".grf")
        return false;
    const std::string digits = name.substr(0, name.size() - 4);
    if (digits.size() > 1 && digits[0] == '0')
        return false;
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value < kSilentCut;
}

} // namespace sonetto
