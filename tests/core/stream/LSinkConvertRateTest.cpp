#include "stream/LSinkConvertRateBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/LCollectSink.h"
#include "support/LSineFit.h"
#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

using test::LCollectSink;

// Writes `in` through a converter from `fromRate` into a collecting sink in writes of the given
// sizes (cycled), then releases the converter, which writes the tail.
std::vector<LSample> Convert(const std::vector<LSample>& in, int32_t fromRate, int32_t toRate,
                             uint8_t channels, const std::vector<int32_t>& writeSizes) {
    auto* target = new LCollectSink(toRate, channels);
    LSoundSink keep(target);
    {
        LSoundSink sink = LSinkConvertRateBase::OpenSink(fromRate, keep);
        const int32_t frames = static_cast<int32_t>(in.size() / channels);
        for (int32_t done = 0, i = 0; done < frames; ++i) {
            const int32_t n = std::min(writeSizes[size_t(i) % writeSizes.size()], frames - done);
            sink->Write(in.data() + static_cast<size_t>(done) * channels, n);
            done += n;
        }
        EXPECT_EQ(sink->GetPosition(), frames);
    }
    for (int32_t n : target->writeSizes)
        EXPECT_LE(n, kBlockFrames);
    return target->samples;
}

TEST(LSinkConvertRateBase, OpensAConverterOnlyWhereTheRatesDiffer) {
    test::LTraceCapture trace;
    LSoundSink target(new LCollectSink(22050, 2));
    EXPECT_EQ(LSinkConvertRateBase::OpenSink(22050, target).Get(), target.Get());
    LSoundSink converter = LSinkConvertRateBase::OpenSink(44100, target);
    ASSERT_TRUE(converter);
    EXPECT_NE(converter.Get(), target.Get());
    EXPECT_EQ(converter->GetSampleRate(), 44100);
    EXPECT_EQ(converter->GetChannels(), 2);
    EXPECT_TRUE(converter->IsOk());
    EXPECT_FALSE(LSinkConvertRateBase::OpenSink(44100, LSoundSink()));
    EXPECT_FALSE(LSinkConvertRateBase::OpenSink(0, target));
    EXPECT_TRUE(trace.Contains("LSinkConvertRateBase::OpenSink INVALID rate"));
}

TEST(LSinkConvertRateBase, KeepsLevelAndFrequencyAndWritesTheTail) {
    // CD import's case: 44100 -> 22050 (exactly 2 : 1), a 1 kHz sine at half scale.
    const double amplitude = FullScale / 2.0;
    const std::vector<LSample> in = test::SineSamples(44100, 44100, 1000, amplitude, 2);
    const std::vector<LSample> out = Convert(in, 44100, 22050, 2, {8192});
    // Every output frame whose window centre lies on an input frame or on the first of the 8
    // frames of silence after them: frames 0 ... 22050.
    EXPECT_EQ(out.size(), 2u * 22051);
    std::vector<LSample> middle(out.begin() + 2 * 1000, out.begin() + 2 * 21000);
    for (int c = 0; c < 2; ++c) {
        const test::LSineFitResult fit = test::FitSine(test::ChannelOf(middle, 2, c), 22050);
        EXPECT_NEAR(fit.frequency, 1000.0, 0.001);
        // The short filter's pass band is flat to well within 0.1 dB at 1 kHz.
        EXPECT_NEAR(20 * std::log10(fit.amplitude / amplitude), 0.0, 0.1);
    }
    // Write sizes do not change the result.
    EXPECT_EQ(Convert(in, 44100, 22050, 2, {1, 333, 9000, 17}), out);
}

TEST(LSinkConvertRateBase, UpSamplingKeepsDirectCurrent) {
    const std::vector<LSample> in(20000, 160000); // 10000 in 16-bit terms
    const std::vector<LSample> out = Convert(in, 22050, 44100, 1, {4000});
    // Two phases per input frame, for every window centre up to the first of the 8 frames of
    // silence: 2 * 20001 frames. The 7 frames at either end ramp in and out.
    ASSERT_EQ(out.size(), 40002u);
    // Each phase passes direct current at its row's gain (rows sum to about 65536 = 1.0, the
    // short window lets the half-frame phase run 1 % high); the scaling in and out is exact.
    const LPolyphaseFilter filter(22050, 44100, false, 15);
    for (size_t i = 20; i < 39980; ++i) {
        int64_t sum = 0;
        for (int k = 0; k < 15; ++k)
            sum += filter.Row(static_cast<int32_t>(i % 2))[k];
        ASSERT_NEAR(out[i], 160000.0 * static_cast<double>(sum) / 65536, 2.0) << i;
        ASSERT_NEAR(out[i], 160000, 160000 * 0.015) << i;
    }
}

TEST(LSinkConvertRateBase, SeekWritesTheTailAndMovesTheTargetToTheSameTime) {
    auto* target = new LCollectSink(22050, 1);
    LSoundSink keep(target);
    LSoundSink sink = LSinkConvertRateBase::OpenSink(44100, keep);
    const std::vector<LSample> in(1000, 16000);
    sink->Write(in.data(), 1000);
    EXPECT_TRUE(target->samples.empty()); // still buffered
    sink->Seek(44100);
    EXPECT_EQ(target->samples.size(), 501u);
    EXPECT_EQ(target->seeks, std::vector<int32_t>{22050});
    EXPECT_EQ(sink->GetPosition(), 44100);
}

TEST(LSinkConvertRateBase, ReportsAFailedWriteOfItsTarget) {
    auto* target = new LCollectSink(22050, 1);
    target->failAfterFrames = 100;
    LSoundSink keep(target);
    LSoundSink sink = LSinkConvertRateBase::OpenSink(44100, keep);
    const std::vector<LSample> in(40000, 1);
    sink->Write(in.data(), 40000);
    EXPECT_TRUE(sink->GetState() & kSinkWriteFailed);
}

} // namespace
} // namespace sonetto
