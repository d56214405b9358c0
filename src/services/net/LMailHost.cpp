/*
 * Parses a mail host text into an LMailHost and writes the server part back without the log-on.
 * The parser tries the forms in a fixed order, "@" first, then a leading bracket, then the colons,
 * and returns at the first that fits. LSplitHostPort reads the port; the forms split purely at
 * colons take port 25.
 */
#include "net/LMailHost.h"

#include "net/LIPAddress.h"

namespace sonetto {

std::string LMailHost::HostText() const {
    // A colon in the host marks an IPv6 address, whose port is written even when it is 25:
    // "[2001:db8::1]:25".
    const bool v6 = host.find(':') != std::string::npos;
    std::string text = v6 ? "[" + host + "]" : host;
    if (port != kSMTPPort || v6)
        text += ":" + std::to_string(port);
    return text;
}

LMailHost LParseMailHost(std::string_view text) {
    LMailHost result;
    const size_t at = text.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view logon = text.substr(0, at);
        const size_t colon = logon.find(':');
        result.user.assign(logon.substr(0, colon));
        if (colon != std::string_view::npos)
            result.password.assign(logon.substr(colon + 1));
        result.valid = LSplitHostPort(text.substr(at + 1), kSMTPPort, result.host, result.port);
        return result;
    }
    if (!text.empty() && text.front() == '[') {
        // An IPv6 address, with an optional port.
        result.valid = LSplitHostPort(text, kSMTPPort, result.host, result.port);
        return result;
    }
    const size_t first = text.find(':');
    if (first != std::string_view::npos) {
        const std::string_view rest = text.substr(first + 1);
        const size_t second = rest.find(':');
        if (second != std::string_view::npos) {
            // host:user:password (the password may hold colons of its own)
            result.host.assign(text.substr(0, first));
            result.user.assign(rest.substr(0, second));
            result.password.assign(rest.substr(second + 1));
            result.port = kSMTPPort;
            result.valid = !result.host.empty();
            return result;
        }
        // host:port, or host:user with no password
        if (LParsePort(rest) == 0 && !rest.empty() &&
            rest.find_first_not_of("0123456789") != std::string_view::npos) {
            // "mail.example:joe" lands here. An all-digit rest never becomes a user name; it goes
            // on to LSplitHostPort below.
            result.host.assign(text.substr(0, first));
            result.user.assign(rest);
            result.port = kSMTPPort;
            result.valid = !result.host.empty();
            return result;
        }
    }
    result.valid = LSplitHostPort(text, kSMTPPort, result.host, result.port);
    return result;
}

} // namespace sonetto
