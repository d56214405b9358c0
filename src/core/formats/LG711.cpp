/*
 * Converts between 8-bit G.711 codes and framework samples by splitting a magnitude into one of
 * eight segments and one of sixteen steps inside it. Expansion goes through two 256-entry tables
 * that the compiler fills from the value functions, so run time costs one lookup per sample.
 * Compression searches the segment thresholds, derives the step and applies the law's bit
 * inversion. The buffer forms repeat the per-sample work, and no state is kept between samples.
 */
#include "formats/LG711.h"

#include <array>

namespace sonetto {

namespace {

constexpr int32_t kMuBase[8] = {0, 2112, 6336, 14784, 31680, 65472, 133056, 268224};
// From segment 1 up, each threshold lies half a step below its base, so compression rounds to the
// nearest level: 2000 falls in segment 1, step 0, and expands to 2112.
constexpr int32_t kMuThreshold[8] = {0, 1984, 6080, 14272, 30656, 63424, 128960, 260032};
constexpr int32_t kALawBase[8] = {128, 4224, 8448, 16896, 33792, 67584, 135168, 270336};
// Segments 0 and 1 share a step of 256, so a plain shift by segment number would not fit. Each
// base is its threshold plus half a step: 300 gets step 1 and expands to 384.
constexpr int32_t kALawStep[8] = {256, 256, 512, 1024, 2048, 4096, 8192, 16384};
constexpr int32_t kALawThreshold[8] = {0, 4096, 8192, 16384, 32768, 65536, 131072, 262144};

constexpr LSample MuLawValue(uint8_t byte) {
    const int v = static_cast<uint8_t>(~byte);
    const int e = (v >> 4) & 7;
    const int m = v & 15;
    const int32_t magnitude = (m << (e + 7)) + kMuBase[e];
    return (v & 0x80) ? -magnitude : magnitude;
}

constexpr LSample ALawValue(uint8_t byte) {
    const int v = byte ^ 0x55;
    const int e = (v >> 4) & 7;
    const int m = v & 15;
    const int32_t magnitude = kALawBase[e] + kALawStep[e] * m;
    return (v & 0x80) ? magnitude : -magnitude;
}

template <LSample (*Value)(uint8_t)> constexpr std::array<LSample, 256> MakeTable() {
    std::array<LSample, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = Value(static_cast<uint8_t>(i));
    return table;
}

constexpr std::array<LSample, 256> kMuLaw = MakeTable<MuLawValue>();
constexpr std::array<LSample, 256> kALaw = MakeTable<ALawValue>();

// The largest segment whose threshold the magnitude reaches.
int Segment(int64_t magnitude, const int32_t (&thresholds)[8]) {
    int e = 7;
    while (e > 0 && magnitude < thresholds[e])
        --e;
    return e;
}

} // namespace

const LSample* LG711::MuLawTable() {
    return kMuLaw.data();
}
const LSample* LG711::ALawTable() {
    return kALaw.data();
}

uint8_t LG711::MuLawCompress(LSample x) {
    int sign = 0;
    // The 64-bit copy lets the most negative sample be negated without overflow.
    int64_t magnitude = x;
    if (magnitude < 0) {
        sign = 0x80;
        magnitude = -magnitude;
    }
    const int e = Segment(magnitude, kMuThreshold);
    int64_t m = (magnitude - kMuThreshold[e]) >> (e + 7);
    // Only the top segment can exceed step 15, as it has no upper threshold; louder input sticks
    // at the last level.
    if (m > 15)
        m = 15;
    return static_cast<uint8_t>(~(sign | (e << 4) | static_cast<int>(m)));
}

uint8_t LG711::ALawCompress(LSample x) {
    // The sign bit marks positive values here, the reverse of µ-law. Zero counts as positive,
    // gives 0xD5 and expands to 128, not 0.
    int sign = 0x80;
    int64_t magnitude = x;
    if (magnitude < 0) {
        sign = 0;
        magnitude = -magnitude;
    }
    const int e = Segment(magnitude, kALawThreshold);
    int64_t m = (magnitude - kALawThreshold[e]) / kALawStep[e];
    if (m > 15)
        m = 15;
    return static_cast<uint8_t>((sign | (e << 4) | static_cast<int>(m)) ^ 0x55);
}

void LG711::MuLawExpand(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = kMuLaw[in[i]];
}

void LG711::ALawExpand(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = kALaw[in[i]];
}

void LG711::MuLawCompress(const LSample* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = MuLawCompress(in[i]);
}

void LG711::ALawCompress(const LSample* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = ALawCompress(in[i]);
}

} // namespace sonetto
