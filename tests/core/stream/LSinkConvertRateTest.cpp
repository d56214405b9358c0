#include "stream/LSinkConvertRateBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/LCollectSink.h"
#include "support/LRateList.h"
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
    // One second in, one second out.
    EXPECT_EQ(out.size(), 2u * 22050);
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

TEST(LSinkConvertRateBase, EveryPairOfRatesKeepsDurationAndCdImportKeepsPitch) {
    // A 997 Hz tone lasts as long at the target's rate, to the nearest frame, from every rate to
    // every other. From CD audio's 44100 Hz the tone keeps its pitch to 0.0005 % (the short
    // filter's band is too narrow for the tone past large down-samplings from the highest rates,
    // which CD import never makes).
    for (auto [from, to] : test::ConversionRatePairs()) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        const std::vector<LSample> tone = test::ConversionTone(from);
        const std::vector<LSample> out = Convert(tone, from, to, 1, {8192});
        EXPECT_EQ(static_cast<int64_t>(out.size()),
                  FramesAtRate(static_cast<int64_t>(tone.size()), from, to));
        if (from == 44100) {
            EXPECT_NEAR(test::ConvertedToneFrequency(out, to), 997.0, 997.0 * 0.000005);
        }
    }
}

TEST(LSinkConvertRateBase, UpSamplingKeepsDirectCurrent) {
    const std::vector<LSample> in(20000, 160000); // 10000 in 16-bit terms
    const std::vector<LSample> out = Convert(in, 22050, 44100, 1, {4000});
    // Two phases per input frame. The 7 frames at either end ramp in and out.
    ASSERT_EQ(out.size(), 40000u);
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
    const std::vector<LSample> in(1001, 16000);
    sink->Write(in.data(), 1001);
    EXPECT_TRUE(target->samples.empty()); // still buffered
    sink->Seek(44100);
    EXPECT_EQ(target->samples.size(), 501u); // 500.5 frames, to the nearest
    EXPECT_EQ(target->seeks, std::vector<int32_t>{22050});
    EXPECT_EQ(sink->GetPosition(), 44100);
}

TEST(LSinkConvertRateBase, AfterASeekEveryOutputFrameLiesAtItsExactTime) {
    // 44100 -> 48000 from input frame 1000 on: the target moves to frame 1089, the first at or
    // after 1000 / 44100 s (1088.4), and its samples are those of the tone at their own times,
    // 0.6 of an output frame after the input frame the writes resumed at.
    auto* target = new LCollectSink(48000, 1);
    LSoundSink keep(target);
    {
        LSoundSink sink = LSinkConvertRateBase::OpenSink(44100, keep);
        const std::vector<LSample> before(500, 0);
        sink->Write(before.data(), 500);
        sink->Seek(1000);
        std::vector<LSample> tone;
        const double w = 2 * std::numbers::pi * 500 / 44100, amplitude = FullScale / 2.0;
        for (int32_t n = 1000; n < 3000; ++n)
            tone.push_back(static_cast<LSample>(std::lround(amplitude * std::sin(w * n))));
        sink->Write(tone.data(), 2000);
    }
    ASSERT_EQ(target->seeks, std::vector<int32_t>{1089});
    const size_t first = 544; // the frames before the seek: 500 * 48000 / 44100 = 544.2
    ASSERT_EQ(target->samples.size(), first + 2176); // to 3000 / 44100 s: 3265.3 frames
    const double w = 2 * std::numbers::pi * 500 / 48000, amplitude = FullScale / 2.0;
    for (int64_t t = 1089 + 20; t < 1089 + 2000; ++t) {
        const double expected = amplitude * std::sin(w * static_cast<double>(t));
        // Within 0.5 % of full scale; a frame off would be 6.5 % at 500 Hz.
        ASSERT_NEAR(target->samples[first + size_t(t - 1089)], expected, amplitude * 0.01) << t;
    }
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
