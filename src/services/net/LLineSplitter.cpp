/*
 * Consumes input byte by byte and stops just past the first line feed, so the caller can keep the
 * rest for the next line after Reset.
 */
#include "net/LLineSplitter.h"

namespace sonetto {

size_t LLineSplitter::Feed(std::string_view bytes) {
    if (m_complete || m_failed)
        return 0;
    size_t taken = 0;
    while (taken < bytes.size()) {
        const char c = bytes[taken++];
        if (c == '\n') {
            m_complete = true;
            return taken;
        }
        // Dropped bytes count too, so endless carriage returns still hit the limit.
        if (++m_consumed > kMaxLineBytes) {
            m_failed = true;
            return taken;
        }
        if (c != '\r' && m_line.size() < kMaxLineChars)
            m_line.push_back(c);
    }
    return taken;
}

void LLineSplitter::Reset() {
    m_line.clear();
    m_consumed = 0;
    m_complete = false;
    m_failed = false;
}

} // namespace sonetto
