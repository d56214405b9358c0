#pragma once
// An owned POSIX file descriptor with the few operations the readers and writers need. Reads and
// writes go through explicit offsets (pread/pwrite) so a reader never depends on a shared file
// pointer, and every call retries on EINTR and on short transfers.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonetto {

class LFileHandle {
public:
    enum class Mode {
        Read,         // existing regular file, read only (never a FIFO or a device)
        ReadWrite,    // read and write, created when missing, kept when present
        Modify,       // existing file, read and write, never created
        CreateAlways, // read and write, created or truncated
        CreateNew,    // read and write, fails when the file exists
    };

    LFileHandle() = default;
    LFileHandle(const std::string& path, Mode mode) { Open(path, mode); }
    ~LFileHandle() { Close(); }
    LFileHandle(LFileHandle&& other) noexcept;
    LFileHandle& operator=(LFileHandle&& other) noexcept;
    LFileHandle(const LFileHandle&) = delete;
    LFileHandle& operator=(const LFileHandle&) = delete;

    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // Reads up to `bytes` at `offset`; returns the count read (short only at the end of the file
    // or on an error).
    size_t ReadAt(int64_t offset, void* buffer, size_t bytes) const;
    // Writes all `bytes` at `offset`; false when the whole block could not be written.
    bool WriteAt(int64_t offset, const void* buffer, size_t bytes) const;
    // The current size, or -1 on an error.
    int64_t Size() const;
    bool Truncate(int64_t size) const;

private:
    int m_fd = -1;
};

// Writes a small file whole: the bytes go to a temporary name beside `path`, which then replaces
// it, so the file is either the old one or the complete new one. False (and `path` untouched) when
// any step fails.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size);

} // namespace sonetto
