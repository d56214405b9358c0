#pragma once
// The sample rates conversions are checked over (every rate the rate boxes offer, and the two high
// rates files and devices bring: 176400 and 192000), and the tone the checks convert.

#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "stream/LSampleFormat.h"
#include "support/LSineFit.h"

namespace sonetto::test {

inline std::vector<int32_t> ConversionRates() {
    std::vector<int32_t> rates;
    for (std::string_view text : kSampleRateChoices) {
        int32_t rate = 0;
        std::from_chars(text.data(), text.data() + text.size(), rate);
        rates.push_back(rate);
    }
    rates.push_back(176400);
    rates.push_back(192000);
    return rates;
}

// Every pair of two different rates of ConversionRates, as (from, to).
inline std::vector<std::pair<int32_t, int32_t>> ConversionRatePairs() {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t from : ConversionRates())
        for (int32_t to : ConversionRates())
            if (from != to)
                pairs.emplace_back(from, to);
    return pairs;
}

// A fifth of a second and 7 frames of a 997 Hz tone at half scale (mono): an odd length, so the
// length at another rate needs rounding.
inline std::vector<int32_t> ConversionTone(int32_t rate) {
    return SineSamples(rate / 5 + 7, rate, 997, 524272 / 2.0);
}

// The tone's frequency in a conversion of ConversionTone to `rate`, measured over the tenth of a
// second in the middle, clear of the filters' ramps at the ends.
inline double ConvertedToneFrequency(const std::vector<int32_t>& converted, int32_t rate) {
    const auto middle = converted.begin() + rate / 20;
    return FitSine(ChannelOf({middle, middle + rate / 10}, 1, 0), rate).frequency;
}

} // namespace sonetto::test
