#include "devices/LSoundLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonetto {

namespace {

// 10 log10 of the mean square of (s >> 5), scaled so that 0 dB lies at a quarter of full scale.
int8_t MeanSquareLevel(uint64_t sumOfSquares, int32_t frames) {
    // The sum is kept in 64 bits, which equals summing the squares' parts above and below bit 13
    // apart, as a 32-bit sum would have to; the result is the same to the last bit.
    const uint64_t total = sumOfSquares >> 13;
    const uint64_t n = static_cast<uint64_t>(frames);
    const uint64_t mean = (total / n) * 8192 + ((total % n) * 8192) / n;
    if (mean == 0)
        return kLevelSilent;
    return RoundLevel(10.0 * std::log10(static_cast<double>(mean) * 1.1920903375594525e-07));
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
    if (channels == 2) {
        // The common case in one pass, which the compiler turns into vector code.
        uint64_t left = 0, right = 0;
        for (int32_t f = 0; f < frames; ++f) {
            const int64_t a = samples[2 * f] >> 5;
            const int64_t b = samples[2 * f + 1] >> 5;
            left += static_cast<uint64_t>(a * a);
            right += static_cast<uint64_t>(b * b);
        }
        levels.level[0] = MeanSquareLevel(left, frames);
        levels.level[1] = MeanSquareLevel(right, frames);
        return;
    }
    for (uint8_t c = 0; c < channels; ++c) {
        uint64_t sum = 0;
        for (int32_t f = 0; f < frames; ++f) {
            const int64_t a = samples[static_cast<size_t>(f) * channels + c] >> 5;
            sum += static_cast<uint64_t>(a * a);
        }
        levels.level[c] = MeanSquareLevel(sum, frames);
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
