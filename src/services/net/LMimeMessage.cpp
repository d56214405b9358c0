/*
 * Builds the text pieces of a mail: Base64 data, the date, the boundary, attachment headers,
 * encoded header text and the escaped body. The functions share no changing state and each returns
 * a new string, so they can be called in any order, except that the boundary must be chosen before
 * the attachment headers that carry it. The LCheck functions do not repair a field; they return a
 * message when it must be refused, and the building functions do not call them.
 */
#include "net/LMimeMessage.h"

#include <cstdio>

#include "base/LPath.h"

namespace sonetto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The cast matters where char is signed: a UTF-8 byte would otherwise be negative and never reach
// 0x80.
bool IsPlainAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Tab counts as a control character as well. Bytes from 0x80 up do not, so UTF-8 text passes.
bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// RFC 2231 percent form of a UTF-8 name: attribute characters stay, every other byte is %XX.
std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that the shift and the mask below give table indexes from 0 to 15. The two
        // UTF-8 bytes of "é", C3 and A9, become "%C3%A9".
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '_' || u == '~' ||
                          u == '!' || u == '#' || u == '$' || u == '&' || u == '+' || u == '^' ||
                          u == '`' || u == '{' || u == '}' || u == '|';
        if (keep) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

std::string Parameter(std::string_view name, std::string_view value) {
    // Quotes and backslashes would need escaping inside the quoted form, so such a value takes the
    // percent form, as does one over 200 bytes. Control characters are not tested here;
    // LCheckFieldText does that.
    const bool quotable = IsPlainAscii(value) &&
                          value.find_first_of("\"\\") == std::string_view::npos &&
                          value.size() <= 200;
    if (quotable)
        return std::string(name) + "=\"" + std::string(value) + "\"";
    return std::string(name) + "*=utf-8''" + PercentEncoded(value);
}

} // namespace

std::string LBase64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Four characters for each group of three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make one 24-bit number, read out as four 6-bit indexes: "Man" is 0x4D616E,
        // indexes 19, 22, 5 and 46, so "TWFu". The top index needs no mask because nothing lies
        // above bit 23.
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits and "=" fills the places that carry no data: "M" alone
        // gives "TQ==", "Ma" gives "TWE=".
        const uint32_t v = uint32_t(bytes[i]) << 16 | (rest > 1 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string LBase64Encode(std::string_view text) {
    return LBase64Encode(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string LBase64Lines(std::span<const uint8_t> bytes) {
    std::string out;
    // 78 is the 76 characters of a full line plus CRLF.
    out.reserve((bytes.size() + kBase64LineBytes - 1) / kBase64LineBytes * 78);
    for (size_t i = 0; i < bytes.size(); i += kBase64LineBytes) {
        // 57 is a multiple of 3, so padding can appear only in the last line.
        out += LBase64Encode(bytes.subspan(i, std::min(kBase64LineBytes, bytes.size() - i)));
        out += "\r\n";
    }
    return out;
}

std::string LMailDate(const std::tm& local, long offsetSeconds) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // The sign is taken off before dividing, so hours and minutes are both positive: -12600
    // seconds give 210 minutes, printed as "-0330".
    const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char text[64];
    // The double remainder keeps the table index in range even for a negative day or month. The
    // names come from the tables, not strftime, which would follow the locale.
    std::snprintf(text, sizeof text, "%s, %.2d %s %.4d %.2d:%.2d:%.2d %c%.2ld%.2ld",
                  kDays[((local.tm_wday % 7) + 7) % 7], local.tm_mday,
                  kMonths[((local.tm_mon % 12) + 12) % 12], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, sign, minutes / 60 % 100, minutes % 60);
    return text;
}

std::string LMailDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // localtime_r fills in tm_gmtoff, with daylight saving time included, so the offset fits the
    // local time printed.
    return LMailDate(local, local.tm_gmtoff);
}

std::string LChooseBoundary(std::string_view text) {
    for (int n = 0; n < 99; ++n) {
        const std::string boundary = "gc0p4Jq0M2Yt08jU534c" + std::to_string(n);
        // The search also finds longer numbers: a text holding the boundary that ends in 12 rules
        // out 1 as well as 12.
        if (text.find(boundary) == std::string_view::npos)
            return boundary;
    }
    return "gc0p4Jq0M2Yt08jU534c99";
}

std::string LAttachmentContentType(std::string_view fileName) {
    if (LPathExtensionIs(fileName, ".wav"))
        return "audio/wav";
    if (LPathExtensionIs(fileName, ".mp3"))
        return "audio/mpeg";
    return "application/octet-stream";
}

std::string LAttachmentHeaders(std::string_view boundary, std::string_view fileName) {
    // The leading CRLF belongs to the delimiter, so the part before need not end its own last
    // line.
    std::string headers = "\r\n--" + std::string(boundary) + "\r\n";
    headers += "Content-Type: " + LAttachmentContentType(fileName) + "; " +
               Parameter("name", fileName) + "\r\n";
    headers += "Content-Transfer-Encoding: base64\r\n";
    headers += "Content-Disposition: attachment; " + Parameter("filename", fileName) + "\r\n\r\n";
    return headers;
}

std::string LHeaderText(std::string_view text) {
    if (IsPlainAscii(text))
        return std::string(text);
    // The whole text goes into a single encoded word, not split or folded however long it is.
    return "=?utf-8?B?" + LBase64Encode(text) + "?=";
}

std::string LMailBodyText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR and its LF are taken together; otherwise CRLF would come out as two line ends.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        // SMTP ends the message at a line holding only a full stop, and the receiver removes one
        // leading stop. ".a\nb" becomes "..a\r\nb"; no line end is added after the last line.
        if (lineStart && c == '.')
            out.push_back('.');
        out.push_back(c);
        lineStart = false;
    }
    return out;
}

std::vector<std::string> LSplitRecipients(std::string_view list) {
    std::vector<std::string> recipients;
    size_t start = 0;
    // With "<=", an empty list or a trailing comma gives one last empty item, which is skipped;
    // start then passes the size and the loop ends. "a@x, ,b@y" gives two recipients.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view item = list.substr(start, end - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        if (!item.empty())
            recipients.emplace_back(item);
        start = end + 1;
    }
    return recipients;
}

std::optional<std::string> LCheckFieldText(std::string_view text, std::string_view field) {
    for (const char c : text)
        if (IsControl(c))
            return "The " + std::string(field) +
                   " contains a line break or another control character.";
    return std::nullopt;
}

std::optional<std::string> LCheckMailAddress(std::string_view address, std::string_view field) {
    if (auto refused = LCheckFieldText(address, field))
        return refused;
    // The empty test must stand first, because front() needs a character. An "@" is not demanded
    // here.
    if (address.empty() || address.front() == '-' ||
        address.find_first_of("<> \t") != std::string_view::npos || address.size() > 259)
        return "The " + std::string(field) + " \"" + std::string(address) +
               "\" is not a valid email address.";
    return std::nullopt;
}

} // namespace sonetto
