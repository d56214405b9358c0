/*
 * Wraps the POSIX file calls around one owned descriptor, where -1 means closed. Open closes the
 * old descriptor first, and a move leaves -1 behind, so two handles do not close the same one.
 * ReadAt and WriteAt loop until the block is done, the file ends or an error comes. WriteWholeFile
 * builds on the class: it writes a temporary file, closes it and renames it over the target.
 */
#include "base/LFileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace sonetto {

LFileHandle::LFileHandle(LFileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

LFileHandle& LFileHandle::operator=(LFileHandle&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool LFileHandle::Open(const std::string& path, Mode mode) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        // A FIFO would block the open until some writer came along; it is refused below anyway.
        flags |= O_RDONLY | O_NONBLOCK;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    case Mode::Modify:
        flags |= O_RDWR;
        break;
    case Mode::CreateAlways:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case Mode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    do {
        m_fd = ::open(path.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd >= 0 && (mode == Mode::Read || mode == Mode::Modify)) {
        // Only a regular file has an end: a folder is no file to read, and a FIFO or a device
        // (a terminal, /dev/zero) would stall or run on for ever.
        struct stat info {};
        if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            // info is still all zero when fstat fails, which gives EINVAL. The code is stored in
            // errno only after Close, because close may change errno.
            const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            Close();
            errno = error;
        } else {
            ::fcntl(m_fd, F_SETFL, O_RDONLY);
        }
    }
    return m_fd >= 0;
}

void LFileHandle::Close() {
    // exchange puts -1 into m_fd before close runs, so a second Close does nothing.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

size_t LFileHandle::ReadAt(int64_t offset, void* buffer, size_t bytes) const {
    if (m_fd < 0 || offset < 0)
        return 0;
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    // Asking for 8 bytes at offset 6 of a 10-byte file: the first pread gives 4, the next gives 0
    // and ends the loop, and 4 is returned.
    while (done < bytes) {
        const ssize_t n = ::pread(m_fd, out + done, bytes - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool LFileHandle::WriteAt(int64_t offset, const void* buffer, size_t bytes) const {
    if (m_fd < 0 || offset < 0)
        return false;
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < bytes) {
        const ssize_t n = ::pwrite(m_fd, in + done, bytes - done,
                                   static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A pwrite that moves nothing counts as a failure, or the loop could spin. Earlier parts
        // of the block may already be in the file.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int64_t LFileHandle::Size() const {
    struct stat info {};
    if (m_fd < 0 || fstat(m_fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool LFileHandle::Truncate(int64_t size) const {
    if (m_fd < 0 || size < 0)
        return false;
    int result;
    do {
        result = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size) {
    // The process number keeps two processes that save the same path from sharing a temporary
    // file.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        LFileHandle file;
        if (!file.Open(temporary, LFileHandle::Mode::CreateAlways) ||
            !file.WriteAt(0, bytes, size)) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The block above has closed the file by now, so its whole content is handed over before the
    // name changes.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace sonetto
