#include "support/LXvfb.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace sonetto::test {

LXvfb::LXvfb(const std::string& screen) {
    // A start that fails (another server took the display meanwhile) is tried again.
    for (int attempt = 0; attempt < 3 && m_display.empty(); ++attempt)
        Launch(screen);
}

LXvfb::~LXvfb() {
    Stop();
}

void LXvfb::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

void LXvfb::Launch(const std::string& screen) {
    Stop();
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number and a newline once it is ready.
    std::string number;
    char c;
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty())
        m_display = ":" + number;
    else
        Stop();
}

} // namespace sonetto::test
