// startup: from the start of the editor's process to its main window shown (no file), median of
// several runs, against a bare Qt Widgets program that shows an empty main window (the floor any
// Qt program pays). Both run on a private X server (Xvfb) when there is one, else offscreen. The
// goal is under 0.3 s.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/LBench.h"
#include "support/LXvfb.h"

using namespace sonetto;

int main() {
    const std::string root = bench::BenchFolder();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    const std::string runtime = root + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    test::LXvfb xvfb("1280x800x24");
    if (!xvfb.Display().empty())
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
    const std::string platform =
        xvfb.Display().empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb";

    const int runs = bench::Runs(7);
    const double ours = bench::TimeProgramMedian(
        runs, {"env", "SONETTO_EXIT_WHEN_SHOWN=1", platform, SONETTO_EDITOR_PROGRAM});
    const double peer = bench::TimeProgramMedian(runs, {"env", platform, SONETTO_STARTUP_PEER});
    bench::PrintComparison("startup", ours, "empty-qt-window", peer);
    return 0;
}
