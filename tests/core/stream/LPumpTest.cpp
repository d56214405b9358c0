#include "stream/LPRSourceToSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "stream/LPolyphaseFilter.h"
#include "stream/LSRCPeakLimit.h"
#include "support/LCollectSink.h"
#include "support/LRateList.h"
#include "support/LSineFit.h"
#include "support/LTempDir.h"
#include "support/LTraceCapture.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::LCollectSink;
using test::LVectorSource;

LSoundSource Vector(std::vector<LSample> samples, int32_t rate, uint8_t channels,
                    int32_t peakBound = FullScale) {
    return LSoundSource(new LVectorSource(std::move(samples), rate, channels, peakBound));
}

std::vector<LSample> Counting(int32_t frames, uint8_t channels) {
    std::vector<LSample> out;
    for (int32_t i = 0; i < frames * channels; ++i)
        out.push_back(i % 1000 * 16);
    return out;
}

struct Pumped {
    LProcessResult result;
    LCollectSink* sink;
};

// Pumps `source` into a new collecting sink of the given format.
Pumped Pump(LSoundSource source, int32_t rate, uint8_t channels, LHeadlessProgress& progress,
            LSoundSink* keep) {
    auto* sink = new LCollectSink(rate, channels);
    *keep = LSoundSink(sink);
    LPRSourceToSink record{"Converting", std::move(source), *keep};
    return {RunProcess(progress, record), sink};
}

TEST(LPRSourceToSink, WritesWholeBlocksAndTheValidPartOfTheLast) {
    struct Case {
        int32_t frames;
        std::vector<int32_t> writes;
    };
    const Case cases[] = {{0, {}},
                          {1, {1}},
                          {8192, {8192}},
                          {8193, {8192, 1}},
                          {3 * 8192 + 100, {8192, 8192, 8192, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<LSample> in = Counting(c.frames, 2);
        LHeadlessProgress progress;
        LSoundSink keep;
        const Pumped p = Pump(Vector(in, 44100, 2), 44100, 2, progress, &keep);
        EXPECT_EQ(p.result, LProcessResult::kDone);
        EXPECT_EQ(p.sink->writeSizes, c.writes);
        EXPECT_EQ(p.sink->samples, in); // 16-bit full scale at most: not limited, not changed
        EXPECT_EQ(progress.Line(0), "Converting");
        EXPECT_EQ(progress.Line(1), "Please wait...");
    }
}

TEST(LPRSourceToSink, CancelKeepsWhatWasWritten) {
    LHeadlessProgress progress;
    progress.CancelAtCheck(3);
    LSoundSink keep;
    const Pumped p = Pump(Vector(Counting(10 * 8192, 1), 8000, 1), 8000, 1, progress, &keep);
    EXPECT_EQ(p.result, LProcessResult::kCancelled);
    EXPECT_EQ(p.sink->writeSizes, (std::vector<int32_t>{8192, 8192}));
}

TEST(LPRSourceToSink, RefusesBeforeWritingAnything) {
    test::LTraceCapture trace;
    LHeadlessProgress progress;
    LSoundSink keep;
    // The empty source handle.
    Pumped p = Pump(LSoundSource(), 11025, 1, progress, &keep);
    EXPECT_EQ(p.result, LProcessResult::kFailed);
    EXPECT_TRUE(p.sink->writeSizes.empty());
    EXPECT_TRUE(trace.Contains("LPRSourceToSink::Process Source Error"));
    // No sink, and an unusable one.
    LPRSourceToSink noSink{"Converting", Vector(Counting(10, 1), 8000, 1), LSoundSink()};
    EXPECT_EQ(RunProcess(progress, noSink), LProcessResult::kFailed);
    EXPECT_TRUE(trace.Contains("LPRSourceToSink::Process Sink Error"));
    LPRSourceToSink unusable{"Converting", Vector(Counting(10, 1), 8000, 1),
                             LSoundSink(new LCollectSink(8000, 0))};
    EXPECT_EQ(RunProcess(progress, unusable), LProcessResult::kFailed);
    // Six channels cannot be brought to two: no block of the wrong layout reaches the sink.
    p = Pump(Vector(Counting(100, 6), 48000, 6), 44100, 2, progress, &keep);
    EXPECT_EQ(p.result, LProcessResult::kFailed);
    EXPECT_TRUE(p.sink->writeSizes.empty());
    EXPECT_TRUE(trace.Contains("LPRSourceToSink::Process Format Error"));
}

TEST(LPRSourceToSink, AFailedWriteIsAFailure) {
    test::LTraceCapture trace;
    LHeadlessProgress progress;
    auto* sink = new LCollectSink(8000, 1);
    sink->failAfterFrames = 10000;
    LPRSourceToSink record{"Saving", Vector(Counting(100000, 1), 8000, 1), LSoundSink(sink)};
    EXPECT_EQ(RunProcess(progress, record), LProcessResult::kFailed);
    EXPECT_TRUE(trace.Contains("LPRSourceToSink::Process Sink Write Error"));
    // It stops at the failed block rather than reading the rest for nothing.
    EXPECT_EQ(sink->writeSizes.size(), 2u);
}

TEST(LPRSourceToSink, ConvertsMono22050IntoStereo44100) {
    const std::vector<LSample> in = test::SineSamples(22050, 22050, 440, FullScale / 2);
    LHeadlessProgress progress;
    LSoundSink keep;
    const Pumped p = Pump(Vector(in, 22050, 1), 44100, 2, progress, &keep);
    EXPECT_EQ(p.result, LProcessResult::kDone);
    const std::vector<LSample>& out = p.sink->samples;
    ASSERT_EQ(out.size(), 2u * 44100);
    for (size_t i = 0; i < out.size(); i += 2)
        ASSERT_EQ(out[i], out[i + 1]);
    const test::LSineFitResult fit = test::FitSine(
        test::ChannelOf(std::vector<LSample>(out.begin() + 2000, out.end() - 2000), 2, 0), 44100);
    EXPECT_NEAR(fit.frequency, 440.0, 0.01);
    // Progress counts output frames: 0 when the window opens and when the pump starts, then 8192
    // of 44100 after the first block, and so on.
    EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 0, 18, 37, 55, 74, 92}));
}

TEST(LPRSourceToSink, LimitsOnlySourcesThatMayExceedFullScale) {
    // Samples beyond full scale: a source that says they cannot be there is passed as it is;
    // one with the documents' peak bound goes through the limiter.
    std::vector<LSample> loud(20000);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i % 2 ? 1 : -1) * 2 * FullScale;
    for (int32_t bound : {FullScale, kWidePeakBound}) {
        LHeadlessProgress progress;
        LSoundSink keep;
        const Pumped p = Pump(Vector(loud, 44100, 1, bound), 44100, 1, progress, &keep);
        EXPECT_EQ(p.result, LProcessResult::kDone);
        LSample peak = 0;
        for (LSample v : p.sink->samples)
            peak = std::max(peak, std::abs(v));
        if (bound == FullScale) {
            EXPECT_EQ(peak, 2 * FullScale);
        } else {
            EXPECT_LE(peak, FullScale);
            EXPECT_GT(peak, FullScale - 64);
        }
    }
}

TEST(LPRSourceToSink, EveryPairOfRatesKeepsDurationAndPitch) {
    // A 997 Hz tone from every rate to every other: the result lasts as long, to the nearest
    // frame, and the tone keeps its pitch to 0.0005 % (a step M / L only near the rate ratio
    // would be off by its error: 0.018 % for 34 / 37 in place of 147 / 160).
    for (auto [from, to] : test::ConversionRatePairs()) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        const std::vector<LSample> tone = test::ConversionTone(from);
        LHeadlessProgress progress;
        LSoundSink keep;
        const Pumped p = Pump(Vector(tone, from, 1), to, 1, progress, &keep);
        ASSERT_EQ(p.result, LProcessResult::kDone);
        EXPECT_EQ(static_cast<int64_t>(p.sink->samples.size()),
                  FramesAtRate(static_cast<int64_t>(tone.size()), from, to));
        EXPECT_NEAR(test::ConvertedToneFrequency(p.sink->samples, to), 997.0, 997.0 * 0.000005);
    }
}

TEST(LPRSourceToSink, AnyWavFormatIntoAnyOther) {
    // Every pair of rates and channel counts, WAV file to WAV file: a 440 Hz tone arrives at the
    // other rate with its length and pitch.
    const int32_t rates[] = {6000, 8000, 11025, 22050, 44100, 48000, 96000, 192000};
    test::LTempDir dir;
    for (int32_t from : rates) {
        for (uint8_t fromChannels : {1, 2}) {
            const std::string in = dir.File("in.wav");
            const int32_t frames = from / 10;
            {
                LHeadlessProgress progress;
                LPRSourceToSink write{
                    "Writing",
                    Vector(test::SineSamples(frames, from, 440, FullScale / 2, fromChannels), from,
                           fromChannels),
                    LWaveFile::OpenSink(in, from, 0, 16, fromChannels)};
                ASSERT_EQ(RunProcess(progress, write), LProcessResult::kDone);
            }
            for (int32_t to : rates) {
                for (uint8_t toChannels : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << from << "/" << int(fromChannels) << " -> "
                                                    << to << "/" << int(toChannels));
                    const std::string out = dir.File("out.wav");
                    {
                        LHeadlessProgress progress;
                        LPRSourceToSink convert{"Converting", LWaveFile::OpenSource(in),
                                                LWaveFile::OpenSink(out, to, 0, 16, toChannels)};
                        ASSERT_EQ(RunProcess(progress, convert), LProcessResult::kDone);
                    }
                    LSoundSource result = LWaveFile::OpenSource(out);
                    ASSERT_TRUE(result->IsOk());
                    EXPECT_EQ(result->GetSampleRate(), to);
                    EXPECT_EQ(result->GetChannels(), toChannels);
                    EXPECT_EQ(result->GetEndSample(), FramesAtRate(frames, from, to));
                    const std::vector<LSample> samples = test::ReadAll(*result);
                    const std::vector<double> left = test::ChannelOf(samples, toChannels, 0);
                    EXPECT_NEAR(test::ZeroCrossingFrequency(left, to), 440.0, 440.0 * 0.001);
                }
            }
        }
    }
}

} // namespace
} // namespace sonetto
