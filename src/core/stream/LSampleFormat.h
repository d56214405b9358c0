#pragma once
// The sample word and the fixed-point gains that every source, sink and effect shares.
//
// Samples are signed 32-bit integers; a 16-bit PCM value v travels as v * 16, so 16-bit full scale
// is 0x7FFF0. Values beyond full scale are legal inside the stream and are limited before they
// reach a writer or a device. Gains are 8.24 fixed point (0x1000000 = 1.0).

#include <array>
#include <cstdint>
#include <string_view>

namespace sonetto {

using LSample = int32_t;

inline constexpr LSample FullScale = 524272; // 0x7FFF0
// Peak bound of sources whose samples may exceed 16-bit full scale (documents, decoders).
inline constexpr LSample kWidePeakBound = 2097152; // 0x200000
inline constexpr int32_t kGainUnity = 0x1000000;
// Frames moved per read or write by the pump, and the most any caller asks for at once.
inline constexpr int32_t kBlockFrames = 8192;

// s * g / 2^24 without the product of the two low 12-bit parts, which keeps it within one unit
// of the exact value. The three partial products are summed wide and the result saturates, so a
// loud sample under a large gain clips instead of wrapping round to the other sign.
inline LSample GainMultiply(LSample s, int32_t g) {
    const int64_t sHigh = s >> 12, sLow = s & 0xFFF;
    const int64_t gHigh = g >> 12, gLow = g & 0xFFF;
    const int64_t r = sHigh * gHigh + ((sLow * gHigh) >> 12) + ((sHigh * gLow) >> 12);
    if (r > INT32_MAX)
        return INT32_MAX;
    if (r < INT32_MIN)
        return INT32_MIN;
    return static_cast<LSample>(r);
}

// Saturating narrowing used by the writers: the value limited to [lo, hi].
inline int32_t ClampToRange(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

// The rates offered in every rate box, in the order shown. Any typed value inside the user range
// is accepted as well.
inline constexpr std::array<std::string_view, 11> kSampleRateChoices = {
    "6000",  "8000",  "11025", "16000", "22050", "32000",
    "44100", "48000", "64000", "88200", "96000"};
inline constexpr int32_t kMinUserSampleRate = 6000;
inline constexpr int32_t kMaxUserSampleRate = 96000;
inline constexpr std::string_view kSampleRateRangeMessage =
    "Sample rates must be between 6000 and 96000 samples per second.";

// True when a rate the user typed may be used; otherwise the dialog shows kSampleRateRangeMessage.
inline constexpr bool IsUserSampleRateValid(int64_t rate) {
    return rate >= kMinUserSampleRate && rate <= kMaxUserSampleRate;
}

// The rate of an empty document, and what stands for a rate that is missing or not positive (a
// settings value, a format not yet known), so that no time is ever divided by 0.
inline constexpr int32_t kDefaultSampleRate = 44100;
inline constexpr int32_t UsableSampleRate(int32_t rate) {
    return rate > 0 ? rate : kDefaultSampleRate;
}

} // namespace sonetto
