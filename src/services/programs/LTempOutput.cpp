#include "programs/LTempOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "app/InstallDialog.h"
#include "base/LOwnerLock.h"
#include "base/LPath.h"
#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr size_t kNameMax = 255;
constexpr const char* kMarker = ".sonetto-";
constexpr const char* kRecordFolder = ".saving";
constexpr const char* kRecordPrefix = "save-";

class LFd {
public:
    explicit LFd(int fd = -1) : m_fd(fd) {}
    ~LFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LFd(const LFd&) = delete;
    LFd& operator=(const LFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string RecordFolder() {
    const std::string current = InstallDialog::GetLocalDataFolder("Current");
    if (current.empty())
        return {};
    const std::string folder = LPathJoin(current, kRecordFolder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder;
}

// True for a name this program gives its temporary outputs: ".", something, ".sonetto-", six
// characters, then the extension (possibly none).
bool IsTemporaryOutputName(std::string_view name) {
    const size_t marker = name.rfind(kMarker);
    if (name.size() < 2 || name.front() != '.' || marker == std::string_view::npos || marker < 1)
        return false;
    const std::string_view rest = name.substr(marker + std::char_traits<char>::length(kMarker));
    return rest.size() >= 6 && (rest.size() == 6 || rest[6] == '.');
}

bool CopyAll(int from, int to, long long size) {
    std::vector<char> buffer(1 << 20);
    long long done = 0;
    while (done < size) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buffer.data() + put, size_t(got - put), done + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            put += n;
        }
        done += got;
    }
    return true;
}

// The next record name of this process: the process number makes it this process's own, the count
// tells its records apart (a name left by an earlier process of the same number is skipped).
std::string RecordName(const std::string& folder) {
    static unsigned counter = 0;
    char count[7];
    std::snprintf(count, sizeof count, "%06X", ++counter & 0xFFFFFFu);
    return LPathJoin(folder, kRecordPrefix + std::to_string(::getpid()) + "-" + count);
}

// Makes the locked record that names `output`; its descriptor (holding the lock) and its path in
// `name`, or -1. The record is locked before it has its name, so no sweeper ever sees it unlocked
// while this process lives: an unnamed file is given its name once locked, or, where the file
// system has no unnamed files, a named one is checked to be still the one locked.
int MakeRecord(const std::string& output, std::string& name) {
    const std::string folder = RecordFolder();
    if (folder.empty())
        return -1;
    const auto fill = [&](int fd) {
        return ::flock(fd, LOCK_EX) == 0 &&
               ::write(fd, output.data(), output.size()) == static_cast<ssize_t>(output.size());
    };
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        for (int attempt = 0; attempt < 100 && fill(unnamed); ++attempt) {
            name = RecordName(folder);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return unnamed;
            if (errno != EEXIST)
                break;
            ::ftruncate(unnamed, 0);
            ::lseek(unnamed, 0, SEEK_SET);
        }
        ::close(unnamed);
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RecordName(folder);
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat locked {
        }, named{};
        if (fill(fd) && ::fstat(fd, &locked) == 0 && ::stat(name.c_str(), &named) == 0 &&
            locked.st_ino == named.st_ino && locked.st_dev == named.st_dev)
            return fd;
        ::close(fd); // a sweeper took it between the two steps: another name
    }
    return -1;
}

} // namespace

LTempOutput::~LTempOutput() {
    Remove();
}

std::string LTempOutput::TemporaryName(const std::string& targetName) {
    const std::string_view extension = LPathExtension(targetName);
    std::string_view stem(targetName);
    stem.remove_suffix(extension.size());
    // ".", the stem, ".sonetto-XXXXXX", the extension: the stem gives way, at a character
    // boundary, so that a long name still gets a temporary name the system takes.
    const size_t fixed = 1 + std::char_traits<char>::length(kMarker) + 6 + extension.size();
    const size_t room = fixed < kNameMax ? kNameMax - fixed : 0;
    if (stem.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem = stem.substr(0, cut);
    }
    std::string name = ".";
    name += stem;
    name += kMarker;
    name += "XXXXXX";
    name += extension;
    return name;
}

std::string LTempOutput::ResolveTarget(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0)
            return current;
        const std::string link(buffer, size_t(n));
        current = link.front() == '/' ? link : LPathJoin(LPathFolder(current), link);
    }
    return current;
}

bool LTempOutput::Create(const std::string& target) {
    Remove();
    m_target = target;
    std::string pattern =
        LPathJoin(LPathFolder(target), TemporaryName(std::string(LPathFileName(target))));
    const int suffix = static_cast<int>(LPathExtension(target).size());
    LFd fd(::mkostemps(pattern.data(), suffix, O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    m_path = pattern;
    struct stat existing {};
    mode_t mode;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd.Get(), mode);

    m_recordFd = MakeRecord(m_path, m_record);
    if (m_recordFd < 0)
        LTRACE("LTempOutput::Create cannot record %s", m_path.c_str());
    return true; // saved all the same without a record; only a kill would leave the file behind
}

bool LTempOutput::WriteInPlace(int targetFd, long long size) {
    LFd from(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (from.Get() < 0)
        return false;
    // Room first: once it is reserved the copy cannot run out of it half way.
    if (size > 0) {
        const int reserved = ::posix_fallocate(targetFd, 0, size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            errno = reserved;
            return false;
        }
    }
    if (!CopyAll(from.Get(), targetFd, size) || ::ftruncate(targetFd, size) != 0 ||
        ::fsync(targetFd) != 0)
        return false;
    return true;
}

bool LTempOutput::PutInPlace(std::string& notice) {
    notice.clear();
    if (m_path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat target {};
    if (::stat(m_target.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode)) {
            errno = EINVAL;
            return false;
        }
        if (target.st_nlink > 1) {
            // Every other name of the file keeps seeing the new contents: the same file is
            // written over, now that the complete output exists.
            struct stat output {};
            LFd fd(::open(m_target.c_str(), O_WRONLY | O_CLOEXEC));
            if (fd.Get() < 0 || ::stat(m_path.c_str(), &output) != 0 ||
                !WriteInPlace(fd.Get(), output.st_size))
                return false;
            Remove();
            return true;
        }
        LFd fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat made {};
        if (fd.Get() >= 0) {
            // Not allowed to give the file away: keep at least its group when this user is in
            // it, and tell.
            if (::fchown(fd.Get(), target.st_uid, target.st_gid) != 0)
                ::fchown(fd.Get(), static_cast<uid_t>(-1), target.st_gid);
            // After the owner: a change of owner clears the set-id bits.
            ::fchmod(fd.Get(), target.st_mode & 07777);
            if (::fstat(fd.Get(), &made) == 0 && made.st_uid != target.st_uid)
                notice = "The file \"" + m_target +
                         "\" was saved, but it now belongs to you: its owner could not be kept.";
            else if (made.st_gid != target.st_gid)
                notice =
                    "The file \"" + m_target + "\" was saved, but its group could not be kept.";
        }
    }
    if (std::rename(m_path.c_str(), m_target.c_str()) != 0)
        return false;
    m_path.clear();
    DropRecord();
    return true;
}

void LTempOutput::Remove() {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
    DropRecord();
}

void LTempOutput::DropRecord() {
    if (!m_record.empty())
        ::unlink(m_record.c_str());
    m_record.clear();
    if (m_recordFd >= 0)
        ::close(m_recordFd);
    m_recordFd = -1;
}

void LTempOutput::SweepLeftovers() {
    const std::string folder = RecordFolder();
    if (folder.empty())
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> records;
    while (const dirent* entry = ::readdir(dir))
        if (LOwnedNamePid(entry->d_name, kRecordPrefix) > 0)
            records.push_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : records) {
        const std::string record = LPathJoin(folder, name);
        LOwnerLock lock;
        if (!LOwnerIsGone(record, LOwnedNamePid(name, kRecordPrefix), lock) || !lock.Held())
            continue;
        char buffer[PATH_MAX];
        const ssize_t n = ::pread(lock.Descriptor(), buffer, sizeof buffer, 0);
        const std::string output = n > 0 ? std::string(buffer, size_t(n)) : std::string();
        struct stat info {};
        // Only a file of this user with a name this program gives its outputs.
        if (!output.empty() && IsTemporaryOutputName(LPathFileName(output)) &&
            ::lstat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid()) {
            LTRACE("LTempOutput::SweepLeftovers removing %s", output.c_str());
            ::unlink(output.c_str());
        }
        ::unlink(record.c_str());
    }
}

} // namespace sonetto
