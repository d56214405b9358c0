/*
 * Turns a host text into a socket address. LIPAddress::Resolve has LSplitHostPort cut the text
 * into host and port, with LParsePort checking the digits, then asks getaddrinfo at most twice: as
 * a numeric address, then as a name. The first result is copied into the object, and a nonzero
 * m_length is what marks it valid.
 */
#include "net/LIPAddress.h"

#include <netdb.h>

#include <cstring>

#include "base/LTrace.h"

namespace sonetto {

uint16_t LParsePort(std::string_view digits) {
    // Five digits are the most a port needs, and the limit keeps the sum at 99999 or less, so it
    // cannot overflow. Leading zeros pass: "00021" gives 21.
    if (digits.empty() || digits.size() > 5)
        return 0;
    uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value >= 1 && value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

bool LSplitHostPort(std::string_view text, uint16_t defaultPort, std::string& host,
                    uint16_t& port) {
    std::string_view name;
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        // In "[v6]:990" the bracket closes at index 3, so the name is the two characters "v6" and
        // the rest is ":990".
        name = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            portText = rest.substr(1);
            if (portText.empty())
                return false;
        }
    } else {
        const size_t first = text.find(':');
        // Exactly one colon separates a port; "host:" with nothing after it is refused rather than
        // given the default port.
        if (first != std::string_view::npos &&
            text.find(':', first + 1) == std::string_view::npos) {
            name = text.substr(0, first);
            portText = text.substr(first + 1);
            if (portText.empty())
                return false;
        } else {
            name = text; // no colon, or a bare IPv6 address
        }
    }
    if (name.empty())
        return false;
    uint16_t chosen = defaultPort;
    if (!portText.empty()) {
        chosen = LParsePort(portText);
        if (chosen == 0)
            return false;
    }
    // A default port of 0 makes the port part of the text compulsory.
    if (chosen == 0)
        return false;
    host.assign(name);
    port = chosen;
    return true;
}

bool LIPAddress::Resolve(std::string_view hostText, uint16_t defaultPort) {
    // Clearing first means a failed call leaves the object invalid instead of keeping the earlier
    // address.
    m_length = 0;
    m_numeric = false;
    m_host.clear();
    m_port = 0;
    std::string host;
    uint16_t port = 0;
    if (!LSplitHostPort(hostText, defaultPort, host, port)) {
        LTRACE("LIPAddress::Resolve not a host text");
        return false;
    }
    // A name with a NUL byte would be looked up as its first part.
    if (host.find('\0') != std::string::npos)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    // Numbers first: a dotted or colon address never reaches the resolver.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    bool numeric = status == 0;
    if (status != 0) {
        // AI_ADDRCONFIG leaves out address families for which this machine has no address
        // configured.
        hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
        status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    }
    if (status != 0 || !found) {
        LTRACE("LIPAddress::Resolve lookup of %s failed: %s", host.c_str(), gai_strerror(status));
        return false;
    }
    if (found->ai_addrlen <= sizeof m_address) {
        std::memcpy(&m_address, found->ai_addr, found->ai_addrlen);
        m_length = found->ai_addrlen;
        m_host = host;
        m_port = port;
        m_numeric = numeric;
    }
    freeaddrinfo(found);
    return m_length != 0;
}

} // namespace sonetto
