#pragma once
// A resolved TCP endpoint (IPv4 or IPv6) made from a host text: "host", "host:port", "[v6]" or
// "[v6]:port", with the caller's default port. A numeric address is used as it stands, without a
// name lookup; a name goes through the system's resolver (getaddrinfo) and the first address it
// gives is used. The host name is kept for TLS (server name and certificate check).

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sonetto {

// The host and port of a host text. False, leaving both untouched, when the text is not one of the
// forms: an empty host, a port that is not 1 ... 65535 in digits, an unclosed "[", or a bare IPv6
// address with a port (which needs the brackets). A text with more than one colon and no brackets
// is a bare IPv6 address.
bool LSplitHostPort(std::string_view text, uint16_t defaultPort, std::string& host, uint16_t& port);

// A port in digits, 1 ... 65535; 0 for anything else.
uint16_t LParsePort(std::string_view digits);

class LIPAddress {
public:
    LIPAddress() = default;
    // Resolves at once (see Resolve).
    LIPAddress(std::string_view hostText, uint16_t defaultPort) { Resolve(hostText, defaultPort); }

    // Fills the address from a host text; false (and invalid) when the text is not a host form or
    // the name cannot be resolved.
    bool Resolve(std::string_view hostText, uint16_t defaultPort);

    bool IsValid() const { return m_length != 0; }
    // True when the host was given as numbers (no lookup was made).
    bool IsNumeric() const { return m_numeric; }
    const std::string& Host() const { return m_host; }
    uint16_t Port() const { return m_port; }
    int Family() const { return m_address.ss_family; }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t Length() const { return m_length; }

private:
    sockaddr_storage m_address{};
    socklen_t m_length = 0;
    std::string m_host;
    uint16_t m_port = 0;
    bool m_numeric = false;
};

} // namespace sonetto
