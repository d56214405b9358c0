#include "stream/LSoundTime.h"

#include <cinttypes>
#include <cstdio>

#include "base/LTrace.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

int32_t Saturate(int64_t v) {
    return ClampToRange(v, INT32_MIN, INT32_MAX);
}

// Writes sign, then the magnitude after `rounding` split into hours, minutes, seconds and the
// fraction `magnitude % 1000 / fractionDivisor` with `fractionDigits` digits (0: none). Wide
// arithmetic keeps the magnitude of the most negative time exact.
std::string FormatTime(int32_t ms, int64_t rounding, int fractionDigits, int64_t fractionDivisor) {
    int64_t t = ms < 0 ? -static_cast<int64_t>(ms) : ms;
    t += rounding;
    const int64_t hours = t / 3600000;
    const int64_t minutes = (t / 60000) % 60;
    const int64_t seconds = (t / 1000) % 60;
    char text[48];
    if (fractionDigits == 0)
        std::snprintf(text, sizeof text, "%s%" PRId64 ":%.2" PRId64 ":%.2" PRId64,
                      ms < 0 ? "-" : "", hours, minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%s%" PRId64 ":%.2" PRId64 ":%.2" PRId64 ".%.*" PRId64,
                      ms < 0 ? "-" : "", hours, minutes, seconds, fractionDigits,
                      (t % 1000) / fractionDivisor);
    return text;
}

} // namespace

void LSoundTime::SetSamples(int32_t frames, int32_t sampleRate) {
    if (sampleRate <= 0) {
        LTRACE("LSoundTime::SetSamples samplerate <= 0");
        return;
    }
    // The split into whole seconds and remainder mirrors the 32-bit form exactly; done wide it
    // cannot overflow.
    const int64_t f = frames, r = sampleRate;
    m_ms = Saturate((f / r) * 1000 + ((f % r) * 1000) / r);
}

int32_t LSoundTime::GetSamples(int32_t sampleRate) const {
    const int64_t ms = m_ms, r = sampleRate;
    return Saturate((ms / 1000) * r + ((ms % 1000) * r) / 1000);
}

std::string LSoundTime::GetText() const {
    return FormatTime(m_ms, 5, 2, 10);
}
std::string LSoundTime::GetTextMilliseconds() const {
    return FormatTime(m_ms, 0, 3, 1);
}
std::string LSoundTime::GetTextTenths() const {
    return FormatTime(m_ms, 0, 1, 100);
}
std::string LSoundTime::GetTextSeconds() const {
    return FormatTime(m_ms, 500, 0, 1);
}

void LSoundTime::SetText(std::string_view text) {
    // r: the result so far; f: the current colon field in ms; w: the weight of the next fraction
    // digit (1000 while in the integer part). Kept wide and saturated at the end, so a long run of
    // digits cannot overflow.
    constexpr int64_t kCap = int64_t{1} << 50;
    int64_t r = 0, f = 0, w = 1000;
    bool negative = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            const int64_t d = c - '0';
            if (w == 1000) {
                r += d * 1000 + 9 * f;
                f = f * 10 + d * 1000;
            } else {
                r += d * w;
                w /= 10;
            }
        } else if (c == ':') {
            r *= 60;
            f = 0;
        } else if (c == '.') {
            if (w == 1000)
                w = 100;
        } else if (c == '-') {
            negative = true;
        }
        if (r > kCap)
            r = kCap;
        if (f > kCap)
            f = kCap;
    }
    m_ms = Saturate(negative ? -r : r);
}

} // namespace sonetto
