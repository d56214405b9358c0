#include "stream/LSampleFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace sonetto {
namespace {

// Each of the two cross terms is floored and the low-by-low product dropped, so the result lies
// at most two units below the exact product and never above it.
TEST(GainMultiply, IsWithinTwoUnitsBelowTheExactProduct) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> sample(-(1 << 23), 1 << 23);
    std::uniform_int_distribution<int32_t> gain(0, 0x7FFFFFFF >> 3);
    for (int i = 0; i < 100000; ++i) {
        const int32_t s = sample(rng), g = gain(rng);
        const double exact = std::floor(static_cast<double>(s) * g / 16777216.0);
        const double diff = exact - GainMultiply(s, g);
        EXPECT_TRUE(diff >= 0.0 && diff <= 2.0) << s << " * " << g << " off by " << diff;
    }
}

TEST(GainMultiply, KnownValues) {
    EXPECT_EQ(GainMultiply(FullScale, kGainUnity), FullScale);
    EXPECT_EQ(GainMultiply(-524288, kGainUnity), -524288);
    // Half gain rounds toward minus infinity, as arithmetic shifts do.
    EXPECT_EQ(GainMultiply(3, 0x800000), 1);
    EXPECT_EQ(GainMultiply(-3, 0x800000), -2);
    EXPECT_EQ(GainMultiply(12345, 0), 0);
}

TEST(GainMultiply, SaturatesInsteadOfWrapping) {
    EXPECT_EQ(GainMultiply(INT32_MAX, 0x7FFFFFFF), INT32_MAX);
    EXPECT_EQ(GainMultiply(INT32_MIN, 0x7FFFFFFF), INT32_MIN);
    EXPECT_EQ(GainMultiply(1 << 28, 0x40000000), INT32_MAX);
}

TEST(SampleRates, UserRangeAndChoices) {
    EXPECT_TRUE(IsUserSampleRateValid(95999));
    EXPECT_TRUE(IsUserSampleRateValid(6000));
    EXPECT_TRUE(IsUserSampleRateValid(96000));
    EXPECT_FALSE(IsUserSampleRateValid(96001));
    EXPECT_FALSE(IsUserSampleRateValid(5999));
    EXPECT_EQ(kSampleRateChoices.front(), "6000");
    EXPECT_EQ(kSampleRateChoices[6], "44100");
    EXPECT_EQ(kSampleRateRangeMessage,
              "Sample rates must be between 6000 and 96000 samples per second.");
}

} // namespace
} // namespace sonetto
