#include "app/LSettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "app/LFile.h"
#include "app/LSettingsFile.h"
#include "base/LPath.h"
#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr std::string_view kFileName = "settings.ini";

// A settings file is a few kilobytes, but one that has gathered long lists (recent files, presets,
// components) still reads; anything larger than this is not one of ours and reads as damaged.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;

// How long a writer waits for another writer's lock before giving the write up. A writer holds the
// lock for one read and one small write, so only a stuck process makes this run out.
constexpr auto kLockWait = std::chrono::seconds(5);

enum class LReadState { kRead, kMissing, kUnreadable, kTooLarge };

class LFd {
public:
    explicit LFd(int fd = -1) : m_fd(fd) {}
    ~LFd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    LFd(const LFd&) = delete;
    LFd& operator=(const LFd&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

LReadState ReadWholeFile(const std::string& path, std::string& text, mode_t* mode = nullptr) {
    text.clear();
    // Without O_NONBLOCK a FIFO in the file's place would hold start-up until something wrote
    // to it; it is refused below, as a device is.
    LFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        return errno == ENOENT ? LReadState::kMissing : LReadState::kUnreadable;
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return LReadState::kUnreadable;
    if (info.st_size > kMaxFileBytes)
        return LReadState::kTooLarge;
    if (mode)
        *mode = info.st_mode & 07777;
    fcntl(fd.Get(), F_SETFL, O_RDONLY);
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LReadState::kUnreadable;
        }
        if (got == 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > static_cast<size_t>(kMaxFileBytes))
            return LReadState::kTooLarge;
    }
    return LReadState::kRead;
}

// The file's contents as a reader sees them: empty for a missing, unreadable or damaged file.
LSettingsFile LoadForReading() {
    LSettingsFile file;
    const std::string path = SettingsFilePath();
    if (path.empty())
        return file;
    std::string text;
    if (ReadWholeFile(path, text) != LReadState::kRead)
        return file;
    if (!file.Parse(text))
        LTRACE("LSettings::Read %s is damaged, reading defaults", path.c_str());
    return file;
}

// Holds the writers' lock file while it lives. flock locks belong to the open file, so two writers
// of the same process exclude each other as two processes do.
class LWriteLock {
public:
    explicit LWriteLock(const std::string& path) {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        for (;;) {
            if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LWriteLock() {
        if (m_fd >= 0)
            close(m_fd); // also releases the lock
    }
    LWriteLock(const LWriteLock&) = delete;
    LWriteLock& operator=(const LWriteLock&) = delete;
    bool Locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Moves a damaged file aside under a name not yet taken, so the next write cannot lose what it
// held.
bool KeepDamagedFile(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        std::string kept = path + ".damaged";
        if (n > 0)
            kept += "." + std::to_string(n);
        if (access(kept.c_str(), F_OK) == 0)
            continue;
        if (rename(path.c_str(), kept.c_str()) != 0)
            return false;
        LTRACE("LSettings::Write damaged settings file kept as %s", kept.c_str());
        return true;
    }
    return false;
}

// Writes the whole file under a temporary name beside it and renames it into place.
bool ReplaceFile(const std::string& folder, const std::string& path, const std::string& text,
                 mode_t mode) {
    std::string temporary = LPathJoin(folder, ".settings.ini.XXXXXX");
    LFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    const bool written = fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), text) &&
                         fsync(fd.Get()) == 0 && close(fd.Release()) == 0;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// One locked read-change-write cycle. `change` edits the contents and returns whether anything
// changed; an unchanged file is not rewritten.
bool UpdateFile(const char* what, const std::function<bool(LSettingsFile&)>& change) {
    const std::string folder = LFile::GetConfigFolderApp();
    if (folder.empty() || !LFile::CreateFolderPath(folder)) {
        LTRACE("LSettings::%s cannot create the settings folder", what);
        return false;
    }
    const std::string path = LPathJoin(folder, kFileName);
    LWriteLock lock(path + ".lock");
    if (!lock.Locked()) {
        LTRACE("LSettings::%s cannot lock %s", what, path.c_str());
        return false;
    }

    std::string text;
    mode_t mode = 0600;
    LSettingsFile file;
    bool damaged = false;
    switch (ReadWholeFile(path, text, &mode)) {
    case LReadState::kMissing:
        break;
    case LReadState::kUnreadable:
        LTRACE("LSettings::%s cannot read %s, leaving it as it is", what, path.c_str());
        return false;
    case LReadState::kTooLarge:
        damaged = true;
        break;
    case LReadState::kRead:
        damaged = !file.Parse(text);
        break;
    }

    if (!change(file))
        return true;
    // A damaged file reads as defaults, so the new file starts from nothing; what the damaged one
    // held is kept beside it for the user.
    if (damaged && !KeepDamagedFile(path)) {
        LTRACE("LSettings::%s %s is damaged and cannot be kept aside", what, path.c_str());
        return false;
    }
    if (!ReplaceFile(folder, path, file.Serialize(), mode)) {
        LTRACE("LSettings::%s cannot write %s: %s", what, path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// A text ends at its first NUL byte, as a stored string value always has.
std::string_view UpToNul(std::string_view text) {
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

int32_t ParseInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1; // saturates, and stays small enough
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

std::string SettingsFilePath() {
    const std::string folder = LFile::GetConfigFolderApp();
    return folder.empty() ? std::string() : LPathJoin(folder, kFileName);
}

std::string SettingsReadKeyText(std::string_view key, std::string_view name,
                                std::string_view defaultText) {
    const LSettingsFile file = LoadForReading();
    const std::string* value = file.Find(key, name);
    if (!value || value->size() > kMaxSettingTextChars)
        return std::string(defaultText);
    return *value;
}

bool SettingsDeleteValue(std::string_view key, std::string_view name) {
    return UpdateFile("Delete", [&](LSettingsFile& file) { return file.Remove(key, name); });
}

std::string SettingsReadText(std::string_view section, std::string_view name,
                             std::string_view defaultText) {
    return SettingsReadKeyText(section, name, defaultText);
}

bool SettingsWriteText(std::string_view section, std::string_view name, std::string_view text) {
    if (section.empty() || name.empty()) {
        LTRACE("LSettings::Write empty section or value name");
        return false;
    }
    const std::string_view stored = UpToNul(text);
    if (stored.size() > kMaxSettingTextChars)
        LTRACE("LSettings::Write %.*s/%.*s is longer than %zu bytes and reads as its default",
               static_cast<int>(section.size()), section.data(), static_cast<int>(name.size()),
               name.data(), kMaxSettingTextChars);
    return UpdateFile("Write",
                      [&](LSettingsFile& file) { return file.Set(section, name, stored); });
}

int32_t SettingsReadInteger(std::string_view section, std::string_view name, int32_t defaultValue) {
    const std::string text = SettingsReadText(section, name, "");
    return text.empty() ? defaultValue : ParseInteger(text);
}

bool SettingsWriteInteger(std::string_view section, std::string_view name, int32_t value) {
    return SettingsWriteText(section, name, std::to_string(value));
}

bool SettingsReadFlag(std::string_view section, std::string_view name, bool defaultValue) {
    const std::string text = SettingsReadText(section, name, "");
    if (text.empty())
        return defaultValue;
    return text.front() != '0';
}

bool SettingsWriteFlag(std::string_view section, std::string_view name, bool value) {
    return SettingsWriteText(section, name, value ? "1" : "0");
}

std::string SettingsRead(const LSettingText& value) {
    return SettingsReadText(value.section, value.name, value.defaultText);
}

std::string SettingsRead(const LSettingText& value, std::string_view defaultText) {
    return SettingsReadText(value.section, value.name, defaultText);
}

int32_t SettingsRead(const LSettingInteger& value) {
    return SettingsReadInteger(value.section, value.name, value.defaultValue);
}

int32_t SettingsRead(const LSettingInteger& value, int32_t defaultValue) {
    return SettingsReadInteger(value.section, value.name, defaultValue);
}

bool SettingsRead(const LSettingFlag& value) {
    return SettingsReadFlag(value.section, value.name, value.defaultValue);
}

bool SettingsRead(const LSettingFlag& value, bool defaultValue) {
    return SettingsReadFlag(value.section, value.name, defaultValue);
}

bool SettingsWrite(const LSettingText& value, std::string_view text) {
    return SettingsWriteText(value.section, value.name, text);
}

bool SettingsWrite(const LSettingInteger& value, int32_t number) {
    return SettingsWriteInteger(value.section, value.name, number);
}

bool SettingsWrite(const LSettingFlag& value, bool flag) {
    return SettingsWriteFlag(value.section, value.name, flag);
}

} // namespace sonetto
