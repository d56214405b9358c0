#pragma once
// The mail host text of the Email settings, in its three forms:
//   1. "host" (or "host:port", "[v6]:port"): no log-on;
//   2. "host:user:password": split at the first and second colon (no port in this form);
//   3. "user:password@host[:port]": the host is what follows the last "@" (a user name may be an
//      address with an "@" of its own), the part before it is split at its first colon (no colon:
//      the whole part is the user name, the password is empty).
// The port defaults to 25. An IPv6 address is written in brackets ("[2001:db8::1]:587"). A text
// that is none of these (an empty host, a port outside 1 ... 65535) is not valid.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonetto {

struct LMailHost {
    std::string host; // the host name or address, without brackets
    uint16_t port = 25;
    std::string user;
    std::string password;
    bool valid = false;

    // "host", "host:port" or "[v6]:port": the server without the log-on, for a message, an
    // address look-up, or storing once the password has gone to the Secret Service.
    std::string HostText() const;
};

inline constexpr uint16_t kSMTPPort = 25;
// The port whose servers speak TLS from the first byte (SMTP submission over TLS).
inline constexpr uint16_t kSMTPTLSPort = 465;

LMailHost LParseMailHost(std::string_view text);

} // namespace sonetto
