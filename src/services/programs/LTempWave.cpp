#include "programs/LTempWave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/LOwnerLock.h"
#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr const char* kFolderPrefix = "sonetto-";
constexpr const char* kLockFileName = ".sonetto-temp.lock";

std::string TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    return (base && base[0] == '/') ? base : "/tmp";
}

// "Temp<n>.wav" and "Temp<n>.lck": the only names this program gives files in its folder.
bool IsTempWaveName(const std::string& name) {
    if (name.size() < 9 || name.compare(0, 4, "Temp") != 0)
        return false;
    const std::string extension = name.substr(name.size() - 4);
    if (extension != ".wav" && extension != ".lck")
        return false;
    for (size_t i = 4; i + 4 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

// Removes what a process that has ended left in its private folder, then the folder.
void RemoveLeftFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (IsTempWaveName(entry->d_name))
            names.push_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names)
        ::unlink((folder + "/" + name).c_str());
    ::unlink((folder + "/" + kLockFileName).c_str());
    ::rmdir(folder.c_str());
}

class LPrivateTempFolder {
public:
    LPrivateTempFolder() {
        std::string pattern =
            TemporaryBase() + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            LTRACE("LTempWave cannot make a private folder: %s", std::strerror(errno));
            return;
        }
        m_path = pattern;
        // Held for the whole run: a process killed with its decoder's output here leaves a free
        // lock, by which the next start knows the folder may go.
        m_lock.TryTake(m_path + "/" + kLockFileName, true);
    }
    // Only this process's files were ever in it, and they are gone by now.
    ~LPrivateTempFolder() {
        if (m_path.empty())
            return;
        ::unlink((m_path + "/" + kLockFileName).c_str());
        ::rmdir(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    LOwnerLock m_lock;
};

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

const std::string& LTempWave::PrivateFolder() {
    static LPrivateTempFolder folder;
    return folder.Path();
}

bool LTempWave::Reserve() {
    Release();
    const std::string& folder = PrivateFolder();
    if (folder.empty())
        return false;
    for (int n = 1; n < 100000; ++n) {
        const std::string stem = folder + "/Temp" + std::to_string(n);
        const int fd =
            ::open((stem + ".lck").c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            LTRACE("LTempWave::Reserve cannot create a lock file: %s", std::strerror(errno));
            return false;
        }
        ::close(fd);
        if (Exists(stem + ".wav")) {
            ::unlink((stem + ".lck").c_str());
            continue;
        }
        m_lock = stem + ".lck";
        m_path = stem + ".wav";
        return true;
    }
    return false;
}

void LTempWave::SweepLeftovers() {
    // The temporary folder is everyone's: only this user's folders of this program are looked
    // into, and only the names this program gives files are removed from them.
    LSweepDeadFolders(TemporaryBase(), kFolderPrefix, kLockFileName, [](const std::string& folder) {
        LTRACE("LTempWave::SweepLeftovers removing %s", folder.c_str());
        RemoveLeftFolder(folder);
    });
}

void LTempWave::Release() {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (!m_lock.empty())
        ::unlink(m_lock.c_str());
    m_path.clear();
    m_lock.clear();
}

} // namespace sonetto
