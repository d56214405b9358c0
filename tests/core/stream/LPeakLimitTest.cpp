#include "stream/LSRCPeakLimit.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::LVectorSource;

LSoundSource Vector(std::vector<LSample> samples, int32_t rate, uint8_t channels,
                    int32_t peakBound) {
    return LSoundSource(new LVectorSource(std::move(samples), rate, channels, peakBound));
}

// An alternating signal of `level` with block `loud` of `blocks` at `loudLevel`.
std::vector<LSample> Blocks(int32_t blockFrames, int blocks, LSample level, int loud,
                            LSample loudLevel) {
    std::vector<LSample> out;
    for (int b = 0; b < blocks; ++b)
        for (int32_t i = 0; i < blockFrames; ++i)
            out.push_back((i % 2 ? 1 : -1) * (b == loud ? loudLevel : level));
    return out;
}

TEST(LSPPeakLimit, WrapsOnlySourcesThatMayExceedTheLimit) {
    LSoundSource exact = Vector({}, 44100, 2, FullScale);
    EXPECT_EQ(LSPPeakLimit(FullScale).OpenSource(exact).Get(), exact.Get());
    LSoundSource document = Vector({}, 44100, 2, kWidePeakBound);
    LSoundSource limited = LSPPeakLimit(FullScale).OpenSource(document);
    ASSERT_NE(dynamic_cast<LSRCPeakLimit*>(limited.Get()), nullptr);
    EXPECT_EQ(limited->GetPeakBound(), FullScale);
    EXPECT_EQ(limited->GetSampleRate(), 44100);
    EXPECT_EQ(limited->GetChannels(), 2);
    EXPECT_EQ(limited->GetState(), kSourceOk);

    LSRCPeakLimit huge(Vector({}, 44100, 1, INT32_MAX), 0x400000);
    EXPECT_EQ(huge.GetPeakBound(), LSRCPeakLimit::kMaxLimit);
    LSRCPeakLimit failed{LSoundSource(), FullScale};
    EXPECT_EQ(failed.GetState(), kSourceInnerFailed);
}

TEST(LSRCPeakLimit, BlocksAreAThirtyFifthOfASecondWithinBounds) {
    const std::pair<int32_t, int32_t> cases[] = {
        {44100, 1260}, {48000, 1371}, {8000, 228}, {500, 20}, {400000, 8192}};
    for (auto [rate, frames] : cases) {
        LSRCPeakLimit limiter(Vector({}, rate, 1, kWidePeakBound), FullScale);
        EXPECT_EQ(limiter.BlockFrames(), frames) << rate;
    }
}

TEST(LSRCPeakLimit, LeavesQuietMaterialAlone) {
    const std::vector<LSample> in = Blocks(1260, 7, FullScale, -1, 0);
    LSRCPeakLimit limiter(Vector(in, 44100, 1, kWidePeakBound), FullScale);
    EXPECT_EQ(limiter.GetPositionSample(), 0);
    EXPECT_EQ(limiter.GetEndSample(), 7 * 1260);
    EXPECT_EQ(test::ReadAll(limiter, 1000), in);
    EXPECT_EQ(limiter.GetPositionSample(), 7 * 1260);
}

TEST(LSRCPeakLimit, LowersALoudBlockWithARampThatStartsOneBlockBefore) {
    const int32_t B = 1260;
    const LSample quiet = FullScale / 4, loud = 2 * FullScale;
    const std::vector<LSample> in = Blocks(B, 10, quiet, 5, loud);
    LSRCPeakLimit limiter(Vector(in, 44100, 1, kWidePeakBound), FullScale);
    const std::vector<LSample> out = test::ReadAll(limiter, 777);
    ASSERT_EQ(out.size(), in.size());
    // limit / peak in 8.24 with the 9-bit steps: (524272 << 9) / (1048608 >> 6) << 9.
    const int32_t g = ((FullScale << 9) / ((loud + 64) >> 6)) << 9;
    EXPECT_EQ(g, limiter.BlockGain(in.data() + 5 * B));
    // Blocks 0..2 pass unchanged. The average of the four gains in view already eases block 3
    // down to (3 + g) / 4; block 4, the block before the loud one, ramps the rest of the way to
    // g, which then holds for the whole of block 5, so its peak lands on the limit.
    for (size_t i = 0; i < size_t(3 * B); ++i)
        ASSERT_EQ(out[i], in[i]) << i;
    for (size_t i = 5 * B; i < size_t(6 * B); ++i)
        ASSERT_EQ(out[i], GainMultiply(in[i], g)) << i;
    LSample peak = 0;
    for (size_t i = 5 * B; i < size_t(6 * B); ++i)
        peak = std::max(peak, std::abs(out[i]));
    EXPECT_LE(peak, FullScale);
    EXPECT_GT(peak, FullScale - 64);
    auto gainAt = [&](size_t i) { return static_cast<double>(out[i]) / in[i]; };
    double previous = 1.0;
    for (size_t i = 3 * B; i < size_t(5 * B); ++i) {
        ASSERT_LE(gainAt(i), previous + 1e-5) << i; // falls steadily
        previous = gainAt(i);
    }
    const double unity = 1.0, lowered = static_cast<double>(g) / kGainUnity;
    EXPECT_NEAR(gainAt(3 * B), unity, 0.001);
    EXPECT_NEAR(gainAt(4 * B - 1), (3 * unity + lowered) / 4, 0.001);
    EXPECT_NEAR(gainAt(5 * B - 1), lowered, 0.001);
    // Afterwards it climbs back and the tail passes unchanged again.
    for (size_t i = 8 * B; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i]) << i;
}

TEST(LSRCPeakLimit, SeekStartsAfreshFromTheFrame) {
    const std::vector<LSample> in = Blocks(1260, 10, FullScale / 2, 5, 4 * FullScale);
    LSRCPeakLimit limiter(Vector(in, 44100, 1, kWidePeakBound), FullScale);
    limiter.Seek(8 * 1260);
    EXPECT_EQ(limiter.GetPositionSample(), 8 * 1260);
    std::vector<LSample> out(1260);
    limiter.Read(out.data(), 1260);
    // The loud block lies behind: nothing left to limit.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin() + 8 * 1260));
    EXPECT_EQ(limiter.GetPositionSample(), 9 * 1260);
}

} // namespace
} // namespace sonetto
