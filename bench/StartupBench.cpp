// startup: from the start of the editor's process to its main window shown (no file), median of
// several runs, against a bare Qt Widgets program that shows an empty main window (the floor any
// Qt program pays). Both run on a private X server (Xvfb) when there is one, else offscreen. The
// goal is under 0.3 s.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/LBench.h"

using namespace sonetto;

namespace {

// Starts Xvfb on a free display; returns its pid (0 when there is none) and sets DISPLAY.
pid_t StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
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
    if (number.empty()) {
        waitpid(pid, nullptr, 0);
        return 0;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

} // namespace

int main() {
    const std::string root = bench::BenchFolder();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    const std::string runtime = root + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const pid_t xvfb = StartXvfb();
    const std::string platform = xvfb ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen";

    const int runs = bench::Runs(7);
    const double ours = bench::TimeProgramMedian(
        runs, {"env", "SONETTO_EXIT_WHEN_SHOWN=1", platform, SONETTO_EDITOR_PROGRAM});
    const double peer = bench::TimeProgramMedian(runs, {"env", platform, SONETTO_STARTUP_PEER});
    bench::PrintComparison("startup", ours, "empty-qt-window", peer);
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return 0;
}
