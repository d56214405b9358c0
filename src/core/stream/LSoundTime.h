#pragma once
// A time in milliseconds, converted to frames only together with a sample rate, with the text
// forms every display uses and the parser for typed times.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonetto {

class LSoundTime {
public:
    LSoundTime() = default;
    explicit LSoundTime(int32_t milliseconds) : m_ms(milliseconds) {}

    int32_t GetMilliseconds() const { return m_ms; }
    void SetMilliseconds(int32_t milliseconds) { m_ms = milliseconds; }

    // frames -> ms, truncating toward zero. A rate <= 0 leaves the value unchanged. The result
    // saturates at the 32-bit range (about 596 hours).
    void SetSamples(int32_t frames, int32_t sampleRate);
    // ms -> frames at a rate, truncating toward zero, saturating at the 32-bit range.
    int32_t GetSamples(int32_t sampleRate) const;

    // "h:mm:ss.cc", rounded to the nearest 10 ms.
    std::string GetText() const;
    // "h:mm:ss.mmm", exact.
    std::string GetTextMilliseconds() const;
    // "h:mm:ss.t", truncated to tenths.
    std::string GetTextTenths() const;
    // "h:mm:ss", rounded to the nearest second.
    std::string GetTextSeconds() const;

    // Reads a typed time ("1:30", "90", "0:00:01.5", "-0:01"); any text is accepted and text
    // without digits gives 0.
    void SetText(std::string_view text);

    bool operator==(const LSoundTime&) const = default;

private:
    int32_t m_ms = 0;
};

} // namespace sonetto
