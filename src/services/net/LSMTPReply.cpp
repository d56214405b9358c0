/*
 * Reads SMTP replies, which may span several lines, and looks up the extensions a server lists in
 * them. ProcessSMTPReply fetches lines from the socket and feeds them to an LSMTPReplyParser until
 * it reports the reply complete; the finished reply then answers HasExtension and ExtensionWords
 * from its stored lines.
 */
#include "net/LSMTPReply.h"

#include <chrono>

namespace sonetto {

namespace {

// Folds only ASCII letters, so the result does not depend on the locale.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

} // namespace

bool LSMTPReply::HasExtension(std::string_view keyword) const {
    // The first line holds the server's greeting, not an extension, so the search starts at the
    // second.
    for (size_t i = 1; i < lines.size(); ++i) {
        // Skips the code and its separator, "250-" or "250 ". The min keeps substr from throwing
        // on a shorter line.
        const std::vector<std::string> words =
            Words(std::string_view(lines[i]).substr(std::min<size_t>(4, lines[i].size())));
        if (!words.empty() && SameWord(words.front(), keyword))
            return true;
    }
    return false;
}

// For a line "250-AUTH PLAIN LOGIN" the keyword "auth" gives "PLAIN" and "LOGIN". An extension
// without parameters and one not listed both give an empty list; HasExtension tells them apart.
std::vector<std::string> LSMTPReply::ExtensionWords(std::string_view keyword) const {
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> words =
            Words(std::string_view(lines[i]).substr(std::min<size_t>(4, lines[i].size())));
        if (!words.empty() && SameWord(words.front(), keyword)) {
            words.erase(words.begin());
            return words;
        }
    }
    return {};
}

bool LSMTPReplyParser::AddLine(std::string_view line) {
    if (m_complete)
        return true;
    m_reply.lines.emplace_back(line);
    // A hyphen after the code means more lines follow. The line limit ends a reply that never
    // stops, with code 0.
    if (line.size() >= 4 && line[3] == '-') {
        if (m_reply.lines.size() >= kMaxReplyLines) {
            m_reply.code = 0;
            m_complete = true;
        }
        return m_complete;
    }
    m_complete = true;
    // The last line alone decides the code, and it stays 0 unless the line starts with three
    // digits in range, followed by a blank or nothing.
    m_reply.code = 0;
    if (line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' && line[1] <= '9' &&
        line[2] >= '0' && line[2] <= '9' && (line.size() == 3 || line[3] == ' '))
        m_reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    return true;
}

LProcessResult ProcessSMTPReply(LProgressDialog& dialog, LIPSocketTCP& socket, LSMTPReply& reply,
                                int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole reply, so a server sending line after line cannot extend the
    // wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    LSMTPReplyParser parser;
    std::string line;
    while (!parser.IsComplete()) {
        // Rounded up, so that a remaining fraction of a millisecond still counts as 1 and not as
        // time run out.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const LProcessResult got =
            left > 0 ? ProcessRecvLine(dialog, line, static_cast<int>(left), socket)
                     : LProcessResult::kFailed;
        if (got != LProcessResult::kDone) {
            // Lines already read are discarded. A time-out or closed connection still returns
            // done, with an empty reply, so the caller must look at the reply itself; only a
            // cancel is passed on.
            reply = LSMTPReply{};
            return got == LProcessResult::kCancelled ? got : LProcessResult::kDone;
        }
        parser.AddLine(line);
    }
    reply = parser.Reply();
    return LProcessResult::kDone;
}

} // namespace sonetto
