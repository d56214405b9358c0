#include "stream/LSRCConvertRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "stream/LPolyphaseKernel.h"
#include "support/LSineFit.h"
#include "support/LTraceCapture.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::LVectorSource;

LSoundSource Vector(std::vector<LSample> samples, int32_t rate, uint8_t channels,
                    int32_t peakBound = FullScale) {
    return LSoundSource(new LVectorSource(std::move(samples), rate, channels, peakBound));
}

std::vector<LSample> ReadFrames(LSoundSourceBase& source, int32_t frames, int32_t blockFrames) {
    std::vector<LSample> out(static_cast<size_t>(frames) * source.GetChannels());
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(blockFrames, frames - done);
        source.Read(out.data() + static_cast<size_t>(done) * source.GetChannels(), n);
        done += n;
    }
    return out;
}

// The converter's arithmetic written out step by step, as plainly as it can be: the phase folded
// into the index with a division at every output frame, the refill of 8192 frames with its block
// scaling, and the two 64-bit partial sums.
std::vector<LSample> ModelConvert(const std::vector<LSample>& in, int channels, int32_t fromRate,
                                  int32_t toRate, bool preStage, int32_t outFrames) {
    const LPolyphaseFilter filter(fromRate, toRate, preStage, 63);
    const int32_t L = filter.Phases(), M = filter.Step();
    const size_t ch = static_cast<size_t>(channels);
    std::vector<int64_t> buf((8192 + 63) * ch, 0);
    const int64_t inFrames = static_cast<int64_t>(in.size() / ch);
    int64_t inPos = 0;
    int32_t index = 8224, phase = 0, shift = 0;
    std::vector<LSample> out;
    for (int32_t j = 0; j < outFrames; ++j) {
        index += phase / L;
        phase %= L;
        while (index >= 8192) {
            for (size_t i = 0; i < 63 * ch; ++i)
                buf[i] = buf[8192 * ch + i] * (int64_t{1} << shift);
            for (size_t f = 0; f < 8192; ++f, ++inPos)
                for (size_t c = 0; c < ch; ++c)
                    buf[(63 + f) * ch + c] = inPos < inFrames ? in[size_t(inPos) * ch + c] : 0;
            int64_t peak = 0;
            for (int64_t v : buf)
                peak = std::max(peak, std::abs(v));
            shift = 0;
            while ((peak >> shift) >= 32768)
                ++shift;
            if (shift > 0)
                for (int64_t& v : buf)
                    v = (v + (int64_t{1} << (shift - 1))) >> shift;
            index -= 8192;
        }
        const int32_t* h = filter.Row(phase);
        for (size_t c = 0; c < ch; ++c) {
            int64_t s1 = 0, s2 = 0;
            for (int k = 0; k < 32; ++k)
                s1 += h[k] * buf[(size_t(index) + size_t(k)) * ch + c];
            for (int k = 32; k < 63; ++k)
                s2 += h[k] * buf[(size_t(index) + size_t(k)) * ch + c];
            const int outShift = 15 - shift;
            out.push_back(static_cast<LSample>(
                ((s1 >> 1) + (s2 >> 1) + (int64_t{1} << (outShift - 1))) >> outShift));
        }
        phase += M;
    }
    return out;
}

// Blocks of very different loudness, so consecutive refills scale by different shifts: silence,
// quiet and loud noise, material beyond 16-bit full scale, and peaks of 65535 that round up to
// +32768 (which the vector path leaves to the reference).
std::vector<LSample> MixedMaterial(int32_t frames, int channels, unsigned seed) {
    std::mt19937 random(seed);
    const int32_t levels[] = {0, 1000, 524272, 65535, 2097152, 30000, 524272};
    std::vector<LSample> out;
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t level = levels[(f / 5000) % 7];
        std::uniform_int_distribution<int32_t> value(-level, level);
        for (int c = 0; c < channels; ++c)
            out.push_back(level == 65535 ? (f % 2 ? 65535 : -65535) : value(random));
    }
    return out;
}

struct DesignCase {
    int32_t from, to;
    bool preStage;
    int32_t phases, step;
    double cutOff, beta;
};

TEST(LPolyphaseFilter, DesignsTheDocumentedStages) {
    const DesignCase cases[] = {
        {44100, 22050, false, 1, 2, 0.453125, 4.538},
        {44100, 16000, true, 37, 102, 16000.0 / 44100 - 0.09375, 4.538},
        {16000, 8000, false, 1, 2, 0.453125, 4.538},
        {22050, 44100, false, 2, 1, 0.975, 2.12},
        {44100, 48000, false, 37, 34, 0.975, 2.12},
        {48000, 44100, false, 34, 37, 44100.0 / 48000 - 0.046875, 4.538},
        {8000, 44100, false, 11, 2, 0.975, 2.12},
    };
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const LPolyphaseFilter f(c.from, c.to, c.preStage, 63);
        EXPECT_EQ(f.Phases(), c.phases);
        EXPECT_EQ(f.Step(), c.step);
        EXPECT_DOUBLE_EQ(f.CutOff(), c.cutOff);
        EXPECT_DOUBLE_EQ(f.Beta(), c.beta);
        // The centre tap of phase 0 is the cut-off itself, in 16 fraction bits.
        EXPECT_EQ(f.Row(0)[31], static_cast<int32_t>(std::floor(65536 * c.cutOff + 0.5)));
        for (int32_t p = 0; p < f.Phases(); ++p) {
            const int32_t* row = f.Row(p);
            int64_t sum = 0;
            for (int k = 0; k < 63; ++k)
                sum += row[k];
            // Unity gain at DC to within 0.3 %, for every phase.
            EXPECT_NEAR(static_cast<double>(sum), 65536.0, 200.0) << "phase " << p;
            // Phase p and phase L - p are mirror images about the output point.
            const int32_t* mirror = f.Row(p == 0 ? 0 : f.Phases() - p);
            for (int k = 1; k < 63; ++k)
                EXPECT_EQ(row[k], mirror[p == 0 ? 62 - k : 63 - k]) << "phase " << p;
        }
    }
    // The sink side's 15-tap design: the same rules over a shorter window.
    const LPolyphaseFilter sink(44100, 22050, false, 15);
    EXPECT_EQ(sink.Phases(), 1);
    EXPECT_EQ(sink.Row(0)[7], 29696);
}

TEST(LPolyphaseFilter, BesselSeriesStopsAfterSevenTerms) {
    EXPECT_DOUBLE_EQ(LPolyphaseFilter::BesselI0(0), 1.0);
    // Close to the true function over the range the windows use, and below it, since the terms
    // left out are all positive.
    for (double x : {1.0, 2.12, 4.538}) {
        EXPECT_LT(LPolyphaseFilter::BesselI0(x), std::cyl_bessel_i(0.0, x));
        EXPECT_NEAR(LPolyphaseFilter::BesselI0(x) / std::cyl_bessel_i(0.0, x), 1.0, 1e-3);
    }
}

// The stages a rate change is built from, outermost last: (from, to, pre-stage).
std::vector<std::tuple<int32_t, int32_t, bool>> Stages(const LSoundSource& source) {
    std::vector<std::tuple<int32_t, int32_t, bool>> stages;
    const LSoundSourceBase* s = source.Get();
    while (auto* c = dynamic_cast<const LSRCConvertRate*>(s)) {
        const int32_t from = c->Inner()->GetSampleRate();
        const bool pre =
            c->Filter().CutOff() == LPolyphaseFilter::CutOffFor(from, c->GetSampleRate(), true) &&
            from > c->GetSampleRate();
        stages.insert(stages.begin(), {from, c->GetSampleRate(), pre});
        s = c->Inner().Get();
    }
    return stages;
}

TEST(LSPConvertRate, BuildsOneStageOrAPreStageForLargeDownSampling) {
    using Stage = std::tuple<int32_t, int32_t, bool>;
    struct Case {
        int32_t from, to;
        std::vector<Stage> stages;
    };
    const Case cases[] = {
        {44100, 22050, {{44100, 22050, false}}},
        {44100, 11025, {{44100, 11025, false}}}, // exactly a quarter: one stage
        {44100, 8000, {{44100, 16000, true}, {16000, 8000, false}}},
        {96000, 6000, {{96000, 12000, true}, {12000, 6000, false}}},
        {22050, 44100, {{22050, 44100, false}}},
        // Past a ratio of 16 halving stages go first: 192000 -> 8000 directly would need a
        // pre-stage with a negative cut-off.
        {192000, 8000, {{192000, 96000, false}, {96000, 16000, true}, {16000, 8000, false}}},
        {50, 48000, {{50, 3200, false}, {3200, 48000, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        LSoundSource converted = LSPConvertRate(c.to).OpenSource(Vector({}, c.from, 1));
        EXPECT_EQ(converted->GetSampleRate(), c.to);
        EXPECT_EQ(Stages(converted), c.stages);
        for (const LSoundSourceBase* s = converted.Get();
             auto* stage = dynamic_cast<const LSRCConvertRate*>(s); s = stage->Inner().Get())
            EXPECT_GT(stage->Filter().CutOff(), 0);
    }

    LSoundSource same = Vector({}, 44100, 1);
    EXPECT_EQ(LSPConvertRate(44100).OpenSource(same).Get(), same.Get());
    LSoundSource failed; // the empty source, state 1
    EXPECT_EQ(LSPConvertRate(22050).OpenSource(failed).Get(), failed.Get());
}

TEST(LSRCConvertRate, AnnouncesFormatAndState) {
    LSRCConvertRate a(Vector({}, 44100, 2), 48000, false);
    EXPECT_EQ(a.GetSampleRate(), 48000);
    EXPECT_EQ(a.GetChannels(), 2);
    EXPECT_EQ(a.GetPeakBound(), 2 * FullScale); // room for overshoot
    EXPECT_EQ(a.GetState(), kSourceOk);
    LSRCConvertRate wide(Vector({}, 44100, 1, kWidePeakBound), 48000, false);
    EXPECT_EQ(wide.GetPeakBound(), kWidePeakBound);
    LSRCConvertRate badRate(Vector({}, 44100, 1), 0, false);
    EXPECT_EQ(badRate.GetSampleRate(), 44100);
    EXPECT_EQ(badRate.GetState(), kSourceBadFormat);
    LSRCConvertRate failedInner(LSoundSource(), 48000, false);
    EXPECT_EQ(failedInner.GetState(), kSourceInnerFailed);
}

TEST(LSRCConvertRate, FollowsTheArithmeticExactly) {
    struct Case {
        int32_t from, to;
        int channels;
        bool preStage;
    };
    const Case cases[] = {{44100, 48000, 2, false}, {48000, 44100, 1, false},
                          {22050, 44100, 2, false}, {44100, 22050, 1, false},
                          {8000, 44100, 1, false},  {44100, 16000, 2, true}};
    const int32_t blockSizes[] = {1, 7, 333, 4096, 8191, 8192, 8193};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ", " << c.channels);
        const std::vector<LSample> in = MixedMaterial(40000, c.channels, 7);
        LSRCConvertRate converter(Vector(in, c.from, static_cast<uint8_t>(c.channels)), c.to,
                                  c.preStage);
        const int32_t frames = converter.GetEndSample();
        const std::vector<LSample> expected =
            ModelConvert(in, c.channels, c.from, c.to, c.preStage, frames);
        // Read sizes vary through the run, crossing refills at every kind of offset.
        std::vector<LSample> got;
        for (int32_t done = 0, i = 0; done < frames; ++i) {
            const int32_t n = std::min(blockSizes[i % 7], frames - done);
            const std::vector<LSample> part = ReadFrames(converter, n, n);
            got.insert(got.end(), part.begin(), part.end());
            done += n;
        }
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(converter.GetPositionSample(), frames);
    }
}

TEST(LSRCConvertRate, WideSumsDoNotWrapNearFullScale) {
    // A window whose first 32 samples are full scale with the signs of the taps: the 32-bit sum
    // of those products would pass 2^31 and wrap to a large negative value.
    const LPolyphaseFilter filter(48000, 44100, false, 63);
    const int32_t L = filter.Phases(), M = filter.Step();
    int32_t phase = 0;
    int64_t best = 0;
    for (int32_t p = 0; p < L; ++p) {
        int64_t sum = 0;
        for (int k = 0; k < 32; ++k)
            sum += std::abs(filter.Row(p)[k]);
        if (sum > best)
            best = sum, phase = p;
    }
    ASSERT_GT(best * 32767, int64_t{INT32_MAX});
    int32_t j = 1000;
    while ((int64_t{j} * M) % L != phase)
        ++j;
    const int64_t first = int64_t{j} * M / L - 31;
    std::vector<LSample> in(static_cast<size_t>(first + 200), 0);
    for (int k = 0; k < 32; ++k)
        in[static_cast<size_t>(first + k)] = filter.Row(phase)[k] < 0 ? -FullScale : FullScale;
    LSRCConvertRate converter(Vector(in, 48000, 1), 44100, false);
    const std::vector<LSample> out = ReadFrames(converter, j + 1, 8192);
    const std::vector<LSample> expected = ModelConvert(in, 1, 48000, 44100, false, j + 1);
    EXPECT_EQ(out, expected);
    // Positive, and about the full-scale sum of those tap magnitudes.
    EXPECT_NEAR(static_cast<double>(out.back()), static_cast<double>(best) * 32767 / 65536 * 16,
                64);
}

TEST(LPolyphaseKernel, VectorPathGivesTheReferenceSamples) {
    if (!LPolyphaseKernel::HasVectorPath())
        GTEST_SKIP() << "no vector unit on this processor";
    std::mt19937 random(11);
    for (auto [from, to] : {std::pair{44100, 48000}, {48000, 44100}, {8000, 44100}}) {
        const LPolyphaseFilter filter(from, to, false, 63);
        const LPolyphaseKernel kernel(filter);
        for (int channels : {1, 2}) {
            const size_t frames = 8192 + 63;
            for (int trial = 0; trial < 6; ++trial) {
                // Uniform noise, the extremes only, and tap-sign patterns at full 16 bits.
                std::vector<LSample> block(frames * static_cast<size_t>(channels));
                std::uniform_int_distribution<int32_t> any(-32768, 32767), coin(0, 1);
                for (size_t i = 0; i < block.size(); ++i) {
                    const size_t k = (i / static_cast<size_t>(channels)) % 63;
                    block[i] = trial < 2 ? any(random)
                               : trial < 4
                                   ? (coin(random) ? 32767 : -32768)
                                   : (filter.Row(trial % filter.Phases())[k] < 0 ? -32768 : 32767);
                }
                std::vector<int16_t> planes(block.size());
                for (size_t f = 0; f < frames; ++f)
                    for (size_t c = 0; c < size_t(channels); ++c)
                        planes[c * frames + f] =
                            static_cast<int16_t>(block[f * size_t(channels) + c]);
                LPolyphaseBlock b;
                b.samples = block.data();
                b.planes = planes.data();
                b.planeStride = frames;
                b.channels = channels;
                b.outShift = 15 - trial;
                b.limit = 8192;
                LPolyphaseCursor vectorCursor{static_cast<int32_t>(random() % 40),
                                              static_cast<int32_t>(random() % filter.Phases())};
                LPolyphaseCursor referenceCursor = vectorCursor;
                std::vector<LSample> a(20000 * size_t(channels)), r(a.size());
                const int32_t madeA = kernel.Run(b, vectorCursor, a.data(), 20000);
                const int32_t madeR = kernel.RunReference(b, referenceCursor, r.data(), 20000);
                ASSERT_EQ(madeA, madeR);
                EXPECT_EQ(vectorCursor.index, referenceCursor.index);
                EXPECT_EQ(vectorCursor.phase, referenceCursor.phase);
                EXPECT_TRUE(a == r) << "trial " << trial << ", channels " << channels;
            }
        }
    }
}

TEST(LSRCConvertRate, LengthsMapThroughTheStep) {
    struct Case {
        int32_t from, to, inner, end;
    };
    const Case cases[] = {
        {44100, 22050, 44100, 22050}, {44100, 48000, 44100, 47991}, // 44100 * 37 / 34, truncated
        {48000, 44100, 48000, 44108},                               // 48000 * 34 / 37
        {22050, 44100, 1, 2},         {44100, 22050, 1, 0},         {44100, 48000, 0, 0},
    };
    for (const Case& c : cases) {
        LSRCConvertRate converter(Vector(std::vector<LSample>(size_t(c.inner)), c.from, 1), c.to,
                                  false);
        EXPECT_EQ(converter.GetEndSample(), c.end) << c.from << " -> " << c.to << ", " << c.inner;
    }
}

TEST(LSRCConvertRate, SeekGivesTheSamplesOfAReadFromTheStart) {
    // A loud sine keeps every block at the same scaling, so the samples after a seek are those of
    // a read from the start, to the last bit.
    const std::vector<LSample> in = test::SineSamples(60000, 44100, 3000, 300000, 2);
    LSRCConvertRate whole(Vector(in, 44100, 2), 48000, false);
    const int32_t end = whole.GetEndSample();
    const std::vector<LSample> all = ReadFrames(whole, end, 8192);
    LSRCConvertRate converter(Vector(in, 44100, 2), 48000, false);
    for (int32_t p : {0, 1, 36, 37, 1000, 8191, 8192, 30001, end - 10}) {
        SCOPED_TRACE(p);
        converter.Seek(p);
        EXPECT_EQ(converter.GetPositionSample(), p);
        const int32_t n = std::min(3000, end - p);
        const std::vector<LSample> got = ReadFrames(converter, n, 777);
        EXPECT_EQ(converter.GetPositionSample(), p + n);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + 2 * p));
    }
    // Before the start: the frames from 0 on are still the same.
    converter.Seek(-5);
    const std::vector<LSample> early = ReadFrames(converter, 100, 100);
    EXPECT_TRUE(std::equal(early.begin() + 10, early.end(), all.begin()));
}

TEST(LSRCConvertRate, SineKeepsFrequencyAndLevel) {
    // 1 kHz at half scale, 44100 -> 48000. The step 34 / 37 runs 0.018 % off the exact ratio, so
    // at 48000 Hz the tone reads as 1000 * 34 / 37 * 48000 / 44100 = 1000.184 Hz.
    const double amplitude = FullScale / 2.0;
    const std::vector<LSample> in = test::SineSamples(30000, 44100, 1000, amplitude, 2);
    LSRCConvertRate converter(Vector(in, 44100, 2), 48000, false);
    converter.Seek(4800); // past the start-up ramp of the filter
    const std::vector<LSample> out = ReadFrames(converter, 24000, 8192);
    const double expected = 1000.0 * 34 / 37 * 48000 / 44100;
    for (int c = 0; c < 2; ++c) {
        const test::LSineFitResult fit = test::FitSine(test::ChannelOf(out, 2, c), 48000);
        EXPECT_NEAR(fit.frequency, expected, 0.001);
        // The rows' gains at DC spread over 65363 ... 65708 (within 0.3 %); the level at 1 kHz
        // is within the same 0.03 dB, so 0.05 dB is a bound with some room.
        EXPECT_NEAR(20 * std::log10(fit.amplitude / amplitude), 0.0, 0.05);
    }
}

TEST(LSRCConvertRate, AttenuatesWhatLiesAboveTheNewBand) {
    struct Case {
        int32_t from, to;
        double pass, stop;
    };
    const Case cases[] = {{44100, 22050, 5000, 15000},
                          {48000, 44100, 10000, 23000},
                          {44100, 8000, 1000, 6000},
                          {192000, 8000, 1000, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto level = [&](double frequency) {
            const double amplitude = FullScale / 2.0;
            LSoundSource source = LSPConvertRate(c.to).OpenSource(
                Vector(test::SineSamples(c.from, c.from, frequency, amplitude), c.from, 1));
            source->Seek(c.to / 10);
            const std::vector<LSample> out = ReadFrames(*source, c.to / 2, 8192);
            return 20 *
                   std::log10(test::Rms(test::ChannelOf(out, 1, 0)) * std::sqrt(2.0) / amplitude);
        };
        const double pass = level(c.pass), stop = level(c.stop);
        EXPECT_NEAR(pass, 0.0, 0.2);
        EXPECT_LT(stop, -40.0);
    }
}

} // namespace
} // namespace sonetto
