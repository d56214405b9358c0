#pragma once
// Cuts a byte stream into text lines the way the line protocols (SMTP, CDDB) read them: the line
// feed ends a line and is not kept, carriage returns are dropped, and at most kMaxLineChars
// characters are kept (the rest of a longer line is read and dropped). A peer that sends more than
// kMaxLineBytes without a line feed is not sending lines at all: the splitter then fails instead of
// reading on for ever.

#include <cstddef>
#include <string>
#include <string_view>

namespace sonetto {

class LLineSplitter {
public:
    static constexpr size_t kMaxLineChars = 259;
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    // Takes bytes up to and including the first line feed, or all of them; returns how many were
    // taken. Nothing is taken once a line is complete or the splitter has failed.
    size_t Feed(std::string_view bytes);

    bool IsComplete() const { return m_complete; }
    // More than kMaxLineBytes came without a line feed.
    bool HasFailed() const { return m_failed; }
    // The line so far (the whole line once complete).
    const std::string& Line() const { return m_line; }
    // Starts the next line.
    void Reset();

private:
    std::string m_line;
    size_t m_consumed = 0;
    bool m_complete = false;
    bool m_failed = false;
};

} // namespace sonetto
