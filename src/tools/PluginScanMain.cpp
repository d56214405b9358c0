// sonetto-plugin-scan: loads one plug-in in a process of its own and prints what the editor needs
// to know of it (LPluginScan.h), so that a plug-in that crashes or hangs while it is scanned
// cannot take the editor down.
//
//     sonetto-plugin-scan vst LIBRARY
//     sonetto-plugin-scan lv2 URI
//
// The reply goes to standard output; whatever the plug-in itself prints there goes to standard
// error instead, so it cannot spoil the reply. Exit status 0 with a reply, 2 for wrong arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "plugins/LPluginScan.h"

using namespace sonetto;

namespace {

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sonetto-plugin-scan vst LIBRARY | lv2 URI\n");
        return 2;
    }
    const std::string_view kind = argv[1];
    if (kind != "vst" && kind != "lv2") {
        std::fprintf(stderr, "sonetto-plugin-scan: unknown kind %s\n", argv[1]);
        return 2;
    }
    // The reply's own descriptor; standard output becomes standard error for the plug-in.
    const int reply = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (reply < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    const LPluginScanResult result =
        kind == "vst" ? ScanVSTPlugin(argv[2]) : ScanLV2Plugin(argv[2]);
    std::fflush(stdout);
    if (!WriteAll(reply, WriteScanReply(result)))
        return 2;
    ::close(reply);
    // Plug-ins may leave threads or exit handlers behind: end without running them.
    ::_exit(0);
}
