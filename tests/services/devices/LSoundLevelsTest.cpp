/*
 * Checks the two level meters on synthetic samples whose decibel values can be worked out by hand.
 * Both put 0 dB at a quarter of full scale and bottom out at -127, but the mean-square meter takes
 * a sine as its reference, so a square wave of equal peak reads 3 dB higher there. The peak meter
 * sees only the largest magnitude.
 */
#include "devices/LSoundLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace sonetto {
namespace {

std::vector<LSample> Sine(int32_t frames, double amplitude) {
    std::vector<LSample> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<LSample>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * i * 441.0 / 44100)));
    return samples;
}

std::vector<LSample> Square(int32_t frames, LSample amplitude) {
    std::vector<LSample> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = (i / 50) % 2 ? -amplitude : amplitude;
    return samples;
}

// Full scale is four times the reference, 20 log10(4) = 12 dB; a square adds 3 dB for 15, and the
// cap at twice full scale adds 6 more for 21.
TEST(LSoundLevels, ThePlayerMeasuresTheMeanSquareAgainstAQuarterOfFullScale) {
    const struct {
        const char* what;
        std::vector<LSample> samples;
        int level;
    } cases[] = {
        {"digital silence", std::vector<LSample>(4410, 0), -127},
        {"full-scale sine", Sine(4410, FullScale), 12},
        {"full-scale square", Square(4400, FullScale), 15},
        {"quarter-scale sine", Sine(4410, FullScale / 4.0), 0},
        {"a square far beyond full scale (the meter stops at twice full scale)",
         Square(4400, 1 << 28), 21},
        {"a signal below the meter's resolution", Square(4400, 32), -127},
    };
    for (const auto& c : cases) {
        LSoundLevels levels;
        MeasureMeanSquareLevels(c.samples.data(), static_cast<int32_t>(c.samples.size()), 1,
                                levels);
        EXPECT_EQ(levels.count, 1) << c.what;
        EXPECT_EQ(int{levels.level[0]}, c.level) << c.what;
    }
}

TEST(LSoundLevels, ChannelsAreMeasuredApart) {
    // Left a full-scale square, right silent, three channels: a quiet third.
    std::vector<LSample> stereo;
    for (LSample s : Square(4400, FullScale)) {
        stereo.push_back(s);
        stereo.push_back(0);
    }
    LSoundLevels levels;
    // The length is in frames per channel, not samples: 4400 frames here cover 8800 values.
    MeasureMeanSquareLevels(stereo.data(), 4400, 2, levels);
    EXPECT_EQ(levels.count, 2);
    EXPECT_EQ(levels.level[0], 15);
    EXPECT_EQ(levels.level[1], -127);
    std::vector<LSample> three(300, 0);
    for (size_t i = 2; i < three.size(); i += 3)
        three[i] = FullScale / 4;
    // Reuses the same levels, so the left reading of 15 must be overwritten.
    MeasureMeanSquareLevels(three.data(), 100, 3, levels);
    EXPECT_EQ(levels.count, 3);
    EXPECT_EQ(levels.level[0], -127);
    EXPECT_EQ(levels.level[2], 3);
}

TEST(LSoundLevels, TheRecorderMeasuresThePeak) {
    // INT32_MIN has no positive 32-bit counterpart, yet must read as 2^31 / 2^17, or 84 dB.
    const struct {
        LSample peak;
        int level;
    } cases[] = {{0, -127}, {131072, 0}, {FullScale, 12}, {-524288, 12},
                 {16, -78}, {1, -102},   {1 << 30, 78},   {INT32_MIN, 84}};
    for (const auto& c : cases) {
        const LSample samples[] = {0, c.peak / 2, c.peak, 0};
        EXPECT_EQ(int{MeasurePeakLevel(samples, 4, 1)}, c.level) << c.peak;
    }
    // Every second sample: one channel of a stereo buffer.
    const LSample stereo[] = {100, FullScale, -50, 0};
    // Only 100 and -50 are visited; reading the full-scale neighbour would give 12.
    EXPECT_EQ(MeasurePeakLevel(stereo, 2, 2), -62);
    // Halves round away from zero.
    EXPECT_EQ(RoundLevel(-0.5), -1);
    EXPECT_EQ(RoundLevel(0.5), 1);
    EXPECT_EQ(RoundLevel(-300), -127);
}

} // namespace
} // namespace sonetto
