#pragma once
// Hands fuzz input to readers that open a path: the bytes go into an anonymous in-memory file whose
// /proc path is opened like any other file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonetto::fuzz {

class LFuzzFile {
public:
    LFuzzFile(const uint8_t* data, size_t size) : m_fd(memfd_create("fuzz", MFD_CLOEXEC)) {
        size_t done = 0;
        while (m_fd >= 0 && done < size) {
            const ssize_t n = write(m_fd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
    ~LFuzzFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    LFuzzFile(const LFuzzFile&) = delete;
    LFuzzFile& operator=(const LFuzzFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

} // namespace sonetto::fuzz
