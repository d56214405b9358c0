#include "stream/LSRCScanPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "stream/LSRCNull.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::LVectorSource;

// Each frame carries its own index (times 16, and negated on the right channel), so that the
// frame a stream reads is visible in the output.
LSoundSource Ramp(int32_t frames, int32_t rate, uint8_t channels) {
    std::vector<LSample> samples;
    for (int32_t f = 0; f < frames; ++f) {
        for (uint8_t c = 0; c < channels; ++c)
            samples.push_back(c == 0 ? f * 16 : -f * 16);
    }
    return LSoundSource(new LVectorSource(samples, rate, channels));
}

std::vector<LSample> ReadFrames(LSoundSourceBase& source, int32_t frames) {
    std::vector<LSample> out(static_cast<size_t>(frames) * source.GetChannels());
    source.Read(out.data(), frames);
    return out;
}

TEST(LSRCScanPlay, BlocksAreANinetiethOfASecondPerChannelWithinTheirLimits) {
    const struct {
        int32_t rate;
        uint8_t channels;
        int32_t block;
    } cases[] = {{44100, 1, 490}, {44100, 2, 980},   {8000, 1, 88},
                 {1000, 1, 20},   {300000, 2, 5460}, {22050, 2, 490}};
    for (const auto& c : cases) {
        LSRCScanPlay scan(Ramp(10, c.rate, c.channels), 1.0, 1.0, 0);
        EXPECT_EQ(scan.BlockSamples(), c.block) << c.rate << " Hz, " << int{c.channels};
    }
}

TEST(LSRCScanPlay, TheWindowHoldsTheFirstHalfThenFallsAlongARaisedCosine) {
    LSRCScanPlay scan(Ramp(10, 44100, 1), 1.0, 1.0, 0);
    const std::vector<int32_t>& w = scan.Window();
    ASSERT_EQ(w.size(), 490u);
    for (size_t k = 0; k <= 245; ++k)
        ASSERT_EQ(w[k], 0x1000000) << k;
    // Halfway down the fall the old stream has half the share; the fall is steady, and the old and
    // new shares at mirrored places add up to the whole.
    EXPECT_EQ(w[245 + 122],
              static_cast<int32_t>(
                  (0.5 * std::cos(std::numbers::pi * 122 / 245) + 0.5) * 0x1000000 + 0.5));
    EXPECT_NEAR(w[245 + 245 / 2], 0x800000, 0x20000);
    EXPECT_LT(w[489], 0x1000);
    for (size_t k = 246; k < 490; ++k)
        ASSERT_LT(w[k], w[k - 1]) << k;
    for (size_t j = 1; j < 245; ++j)
        EXPECT_NEAR(w[245 + j] + w[490 - j], 0x1000000, 1) << j;
}

TEST(LSRCScanPlay, AtNormalSpeedTheInputPassesThrough) {
    LSRCScanPlay scan(Ramp(5000, 44100, 2), 1.0, 1.0, 0);
    EXPECT_EQ(scan.GetEndSample(), 5000);
    // Both streams read the same input, so the fades change nothing.
    const std::vector<LSample> out = ReadFrames(scan, 3000);
    for (int32_t f = 0; f < 3000; ++f) {
        ASSERT_EQ(out[2 * static_cast<size_t>(f)], f * 16) << f;
        ASSERT_EQ(out[2 * static_cast<size_t>(f) + 1], -f * 16) << f;
    }
    EXPECT_EQ(scan.GetPositionSample(), 3000);
}

TEST(LSRCScanPlay, FastPlayMovesEachBlockOnByTheStep) {
    // 1.5 times speed at 44100 Hz, mono: blocks of 490, a step of 735.
    LSRCScanPlay scan(Ramp(40000, 44100, 1), 1.5, 1.0, 0);
    EXPECT_EQ(scan.Step(), 735);
    ReadFrames(scan, 490);
    EXPECT_EQ(scan.GetPositionSample(), 490);
    for (int32_t m = 1; m < 20; ++m) {
        const std::vector<LSample> block = ReadFrames(scan, 490);
        // The first half carries on from the end of the block before's new stream ...
        for (int32_t k = 0; k < 245; ++k)
            ASSERT_EQ(block[static_cast<size_t>(k)], ((m - 1) * 735 + 490 + k) * 16) << m;
        // ... and the last frame is nearly all the new stream, which began at m x 735.
        EXPECT_NEAR(block[489], (m * 735 + 489) * 16, 16 * 490 / 100) << m;
        EXPECT_EQ(scan.GetPositionSample(), m * 735 + 490);
    }
    EXPECT_EQ(scan.GetEndSample(), 40000);
}

TEST(LSRCScanPlay, StepsStayOnFrameBoundaries) {
    // Half speed at 22050 Hz stereo: blocks of 490 samples, a step of 245 samples, which the
    // target keeps on whole frames: 244 samples (122 frames) a block.
    LSRCScanPlay scan(Ramp(20000, 22050, 2), 0.5, 1.0, 0);
    ReadFrames(scan, 245);
    for (int32_t m = 1; m < 10; ++m) {
        const std::vector<LSample> block = ReadFrames(scan, 245);
        EXPECT_EQ(scan.GetPositionSample(), m * 122 + 245);
        // Both channels of a frame come from the same input frame.
        EXPECT_EQ(block[0], -block[1]);
    }
}

TEST(LSRCScanPlay, ARampTakesTheStepToItsFinalValue) {
    // Fast forward from 1.5 to 7 times over 100 ms at 44100 Hz (4410 samples, 9 blocks).
    LSRCScanPlay scan(Ramp(100000, 44100, 1), 1.5, 7.0, 100);
    EXPECT_EQ(scan.Step(), 735);
    ReadFrames(scan, 491);
    EXPECT_EQ(scan.Step(), 735 + (3430 - 735) * 490 / 4410);
    int32_t last = scan.Step();
    for (int m = 0; m < 10; ++m) {
        ReadFrames(scan, 490);
        EXPECT_GE(scan.Step(), last);
        last = scan.Step();
    }
    EXPECT_EQ(scan.Step(), 3430);
}

TEST(LSRCScanPlay, ABackwardScanEndsWhenItReachesTheStart) {
    // Rewind at half speed from frame 10000 (8000 Hz mono: blocks of 88, a step of -44).
    LSoundSource input = Ramp(20000, 8000, 1);
    input->Seek(10000);
    LSRCScanPlay scan(input, -0.5, -0.5, 0);
    // The first block is the one before the frame, played as it is.
    EXPECT_EQ(scan.GetPositionSample(), 10000 - 88);
    EXPECT_EQ(scan.GetEndSample(), 2 * (10000 - 88));
    const std::vector<LSample> first = ReadFrames(scan, 88);
    for (int32_t k = 0; k < 88; ++k)
        ASSERT_EQ(first[static_cast<size_t>(k)], (10000 - 88 + k) * 16);
    // The next block begins where the first left off and fades to 44 frames before it.
    const std::vector<LSample> second = ReadFrames(scan, 88);
    EXPECT_EQ(second[0], 10000 * 16);
    EXPECT_EQ(scan.GetPositionSample(), 10000 - 88 - 44 + 88);

    // Read as a player does, until the length less the position is used up.
    int32_t frames = 176;
    for (;;) {
        const int32_t remaining = scan.GetEndSample() - scan.GetPositionSample();
        if (remaining <= 0)
            break;
        ReadFrames(scan, std::min(remaining, 800));
        frames += std::min(remaining, 800);
        ASSERT_LT(frames, 40000) << "the scan does not end";
    }
    EXPECT_LE(scan.GetPositionSample(), 0);
    EXPECT_GT(scan.GetPositionSample(), -2 * 88);
    // 10000 frames of input crossed at half speed.
    EXPECT_NEAR(frames, 20000, 300);
}

TEST(LSRCScanPlay, SeekRestartsTheBlocksAtTheFrame) {
    LSRCScanPlay scan(Ramp(40000, 44100, 1), 1.5, 1.0, 0);
    ReadFrames(scan, 3000);
    scan.Seek(20000);
    EXPECT_EQ(scan.GetPositionSample(), 20000);
    const std::vector<LSample> block = ReadFrames(scan, 490);
    for (int32_t k = 0; k < 490; ++k)
        ASSERT_EQ(block[static_cast<size_t>(k)], (20000 + k) * 16);
    // Backwards the first block starts a block before the frame.
    LSRCScanPlay back(Ramp(40000, 44100, 1), -3.0, -3.0, 0);
    back.Seek(30000);
    EXPECT_EQ(back.GetPositionSample(), 30000 - 490);
    EXPECT_EQ(ReadFrames(back, 1)[0], (30000 - 490) * 16);
}

TEST(LSRCScanPlay, TakesItsFormatFromTheInputAndFailsWithIt) {
    LSRCScanPlay scan(Ramp(10, 22050, 2), 1.0, 1.0, 0);
    EXPECT_EQ(scan.GetSampleRate(), 22050);
    EXPECT_EQ(scan.GetChannels(), 2);
    EXPECT_EQ(scan.GetPeakBound(), FullScale);
    EXPECT_TRUE(scan.IsOk());
    LSPScanPlay factory(0.5, 1.0, 0);
    LSoundSource wrapped = factory.OpenSource(LSoundSource(new LSRCNull));
    EXPECT_EQ(wrapped->GetState(), kSourceInnerFailed);
}

} // namespace
} // namespace sonetto
