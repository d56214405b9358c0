#include "programs/LTempWave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/LTrace.h"

namespace sonetto {

namespace {

class LPrivateTempFolder {
public:
    LPrivateTempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && base[0] == '/') ? base : "/tmp";
        pattern += "/sonetto-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        else
            LTRACE("LTempWave cannot make a private folder: %s", std::strerror(errno));
    }
    // Only this process's files were ever in it, and they are gone by now.
    ~LPrivateTempFolder() {
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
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

void LTempWave::Release() {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (!m_lock.empty())
        ::unlink(m_lock.c_str());
    m_path.clear();
    m_lock.clear();
}

} // namespace sonetto
