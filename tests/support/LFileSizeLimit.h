#pragma once
// A full disk for the length of a scope: the process may not make any file larger than `bytes`
// (RLIMIT_FSIZE). A write that would go past the limit fails with EFBIG, as a write to a full
// file system fails with ENOSPC; the SIGXFSZ that the kernel sends with it is ignored meanwhile.

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace sonetto::test {

class LFileSizeLimit {
public:
    explicit LFileSizeLimit(uint64_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~LFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    LFileSizeLimit(const LFileSizeLimit&) = delete;
    LFileSizeLimit& operator=(const LFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace sonetto::test
