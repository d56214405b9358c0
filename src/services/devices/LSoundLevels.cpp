#include "devices/LSoundLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/LVectorClones.h"

namespace sonetto {

namespace {

// A sample's contribution to the mean square: (s >> 5) squared. The meter stops at twice full
// scale, which keeps every square within 32 bits.
inline uint32_t Square(LSample s) {
    const int32_t a = std::clamp(s >> 5, -32768, 32767);
    return static_cast<uint32_t>(a * a);
}

// 10 log10 of the mean square, so that 0 dB lies at a quarter of full scale.
int8_t MeanSquareLevel(uint64_t hi, uint64_t lo, int32_t frames) {
    const uint64_t total = hi + (lo >> 13);
    const auto n = static_cast<uint64_t>(frames);
    const uint64_t mean = (total / n) * 8192 + ((total % n) * 8192) / n;
    if (mean == 0)
        return kLevelSilent;
    return RoundLevel(10.0 * std::log10(static_cast<double>(mean) * 1.1920903375594525e-07));
}

// The squares of one or two interleaved channels, each as two 32-bit sums: of the squares' bits
// above bit 12 and of their low 13 bits (hi + (lo >> 13) is the sum shifted down by 13). A buffer
// holds at most 8192 frames, so neither sum leaves 32 bits.
struct LSquareSums {
    uint32_t hi[2];
    uint32_t lo[2];
};

SONETTO_VECTOR_CLONES LSquareSums SumSquares(const LSample* samples, size_t count) {
    // Sixteen lanes of even and odd samples alike, which the compiler keeps in vector registers.
    constexpr size_t kLanes = 16;
    uint32_t hi[kLanes] = {}, lo[kLanes] = {};
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        for (size_t k = 0; k < kLanes; ++k) {
            const uint32_t sq = Square(samples[i + k]);
            hi[k] += sq >> 13;
            lo[k] += sq & 0x1FFF;
        }
    }
    LSquareSums sums = {{0, 0}, {0, 0}};
    for (size_t k = 0; k < kLanes; ++k) {
        sums.hi[k & 1] += hi[k];
        sums.lo[k & 1] += lo[k];
    }
    for (; i < count; ++i) {
        const uint32_t sq = Square(samples[i]);
        sums.hi[i & 1] += sq >> 13;
        sums.lo[i & 1] += sq & 0x1FFF;
    }
    return sums;
}

} // namespace

int8_t RoundLevel(double decibels) {
    const double rounded = std::round(decibels); // halves away from zero
    return static_cast<int8_t>(std::clamp(rounded, -127.0, 127.0));
}

void MeasureMeanSquareLevels(const LSample* samples, int32_t frames, uint8_t channels,
                             LSoundLevels& levels) {
    levels.count = channels;
    if (frames <= 0) {
        std::fill(levels.level, levels.level + channels, kLevelSilent);
        return;
    }
    const size_t count = static_cast<size_t>(frames) * channels;
    if ((channels == 1 || channels == 2) && frames <= 8192) {
        const LSquareSums sums = SumSquares(samples, count);
        if (channels == 2) {
            levels.level[0] = MeanSquareLevel(sums.hi[0], sums.lo[0], frames);
            levels.level[1] = MeanSquareLevel(sums.hi[1], sums.lo[1], frames);
        } else {
            levels.level[0] = MeanSquareLevel(uint64_t{sums.hi[0]} + sums.hi[1],
                                              uint64_t{sums.lo[0]} + sums.lo[1], frames);
        }
        return;
    }
    for (uint8_t c = 0; c < channels; ++c) {
        uint64_t hi = 0, lo = 0;
        for (size_t i = c; i < count; i += channels) {
            const uint32_t sq = Square(samples[i]);
            hi += sq >> 13;
            lo += sq & 0x1FFF;
        }
        levels.level[c] = MeanSquareLevel(hi, lo, frames);
    }
}

int8_t MeasurePeakLevel(const LSample* samples, int32_t frames, uint8_t stride) {
    int64_t peak = 0;
    for (int32_t f = 0; f < frames; ++f)
        peak = std::max(peak,
                        std::abs(static_cast<int64_t>(samples[static_cast<size_t>(f) * stride])));
    if (peak == 0)
        return kLevelSilent;
    return RoundLevel(20.0 * std::log10(static_cast<double>(peak) / 131072.0));
}

} // namespace sonetto
