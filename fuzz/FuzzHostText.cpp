// Reads fuzz input as a mail host text and as a host:port text. Nothing may crash; a valid result
// has a host and a port in 1 ... 65535, and the host text written back parses to the same host.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/LIPAddress.h"
#include "net/LMailHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LMailHost mail = LParseMailHost(text);
    if (mail.valid) {
        if (mail.host.empty() || mail.port == 0)
            std::abort();
        std::string host;
        uint16_t port = 0;
        // The form without the log-on names the same server (hosts with a colon are bracketed).
        if (mail.host.find_first_of("[]") == std::string::npos &&
            (!LSplitHostPort(mail.HostText(), 25, host, port) || host != mail.host ||
             port != mail.port))
            std::abort();
    }
    std::string host;
    uint16_t port = 0;
    if (LSplitHostPort(text, 21, host, port) && (host.empty() || port == 0))
        std::abort();
    return 0;
}
