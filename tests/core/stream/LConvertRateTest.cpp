#include "stream/LSRCConvertRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "stream/LPolyphaseKernel.h"
#include "stream/LSinkConvertRateBase.h"
#include "support/LCollectSink.h"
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
    int32_t phases, step, rows;
    double cutOff, beta;
};

TEST(LPolyphaseFilter, DesignsTheDocumentedStages) {
    // The step is the rate ratio in lowest terms (44100 -> 48000: 160 output frames for 147 input
    // frames), one row of taps per phase; past 4096 phases the phases share 4097 rows.
    const DesignCase cases[] = {
        {44100, 22050, false, 1, 2, 1, 0.453125, 4.538},
        {44100, 16000, true, 160, 441, 160, 16000.0 / 44100 - 0.09375, 4.538},
        {16000, 8000, false, 1, 2, 1, 0.453125, 4.538},
        {22050, 44100, false, 2, 1, 2, 0.975, 2.12},
        {44100, 48000, false, 160, 147, 160, 0.975, 2.12},
        {48000, 44100, false, 147, 160, 147, 44100.0 / 48000 - 0.046875, 4.538},
        {8000, 44100, false, 441, 80, 441, 0.975, 2.12},
        {11025, 192000, false, 2560, 147, 2560, 0.975, 2.12},
        {44100, 44101, false, 44101, 44100, 4097, 0.975, 2.12},
    };
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const LPolyphaseFilter f(c.from, c.to, c.preStage, 63);
        EXPECT_EQ(f.Phases(), c.phases);
        EXPECT_EQ(f.Step(), c.step);
        EXPECT_EQ(f.RowCount(), c.rows);
        EXPECT_DOUBLE_EQ(f.CutOff(), c.cutOff);
        EXPECT_DOUBLE_EQ(f.Beta(), c.beta);
        // The centre tap of phase 0 is the cut-off itself, in 16 fraction bits.
        EXPECT_EQ(f.Row(0)[31], static_cast<int32_t>(std::floor(65536 * c.cutOff + 0.5)));
        // Row r lies r / spacing of a frame after the centre tap.
        const int32_t spacing = f.Stepping().rows;
        for (int32_t r = 0; r < f.RowCount(); ++r) {
            const int32_t* row = f.RowAt(r);
            int64_t sum = 0;
            for (int k = 0; k < 63; ++k)
                sum += row[k];
            // Unity gain at DC to within 0.3 %, for every row.
            EXPECT_NEAR(static_cast<double>(sum), 65536.0, 200.0) << "row " << r;
            // Rows r and spacing - r are mirror images about the output point.
            const int32_t* mirror = f.RowAt(r == 0 ? 0 : spacing - r);
            for (int k = 1; k < 63; ++k)
                ASSERT_EQ(row[k], mirror[r == 0 ? 62 - k : 63 - k]) << "row " << r;
        }
    }
    // Shared rows: each phase takes the row nearest to it.
    const LPolyphaseFilter shared(44100, 44101, false, 63);
    EXPECT_EQ(shared.Stepping().RowOf(0), 0);
    EXPECT_EQ(shared.Stepping().RowOf(44100), 4096); // 0.99998 of a frame: the next frame's row
    EXPECT_EQ(shared.Stepping().RowOf(22055), 2048); // 22055 * 4096 / 44101 = 2048.42
    EXPECT_EQ(shared.Stepping().RowOf(22056), 2049); // 2048.51
    // The sink side's 15-tap design: the same rules over a shorter window.
    const LPolyphaseFilter sink(44100, 22050, false, 15);
    EXPECT_EQ(sink.Phases(), 1);
    EXPECT_EQ(sink.Row(0)[7], 29696);
}

TEST(LPolyphaseFilter, StepsThroughTheInputByTheExactRatio) {
    // After n output frames the cursor stands at n * M / L input frames, for every n.
    for (auto [from, to] : {std::pair{44100, 48000}, {48000, 44100}, {192000, 11025}, {1, 3}}) {
        const LPolyphaseFilter f(from, to, false, 63);
        const int64_t L = f.Phases(), M = f.Step();
        LPolyphaseCursor cursor;
        for (int64_t n = 1; n <= 3 * L; ++n) {
            f.Stepping().Advance(cursor);
            ASSERT_EQ(cursor.index, n * M / L) << from << " -> " << to << ", " << n;
            ASSERT_EQ(cursor.phase, n * M % L) << from << " -> " << to << ", " << n;
        }
    }
}

TEST(FramesAtRate, RoundsTheExactDurationToTheNearestFrameHalvesUp) {
    struct Case {
        int64_t frames, from, to, nearest, first;
    };
    const Case cases[] = {
        {44100, 44100, 22050, 22050, 22050},
        {1, 44100, 22050, 1, 1}, // 0.5: up, as sox
        {3, 44100, 22050, 2, 2},
        {44101, 44100, 48000, 48001, 48002},
        {7, 44100, 8000, 1, 2},
        {0, 8000, 44100, 0, 0},
        {-1, 44100, 48000, -1, -1},
        {-3, 2, 1, -1, -1},
        // 10 minutes at 48000 Hz: 26,460,000 frames at 44100 Hz, and the largest counts exactly.
        {28800000, 48000, 44100, 26460000, 26460000},
        {INT32_MAX, 44100, 192000, 9349588667, 9349588668},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " at " << c.from << " -> " << c.to);
        EXPECT_EQ(FramesAtRate(c.frames, c.from, c.to), c.nearest);
        EXPECT_EQ(FirstFrameAtRate(c.frames, c.from, c.to), c.first);
    }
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
        int32_t inputFrames = 40000;
    };
    const Case cases[] = {{44100, 48000, 2, false},         {48000, 44100, 1, false},
                          {22050, 44100, 2, false},         {44100, 22050, 1, false},
                          {8000, 44100, 1, false},          {44100, 16000, 2, true},
                          {11025, 192000, 2, false, 12000}, {44100, 44101, 1, false}};
    const int32_t blockSizes[] = {1, 7, 333, 4096, 8191, 8192, 8193};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ", " << c.channels);
        const std::vector<LSample> in = MixedMaterial(c.inputFrames, c.channels, 7);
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

// Noise in blocks of different loudness from a fixed integer generator, the same on every build.
std::vector<LSample> LevelledNoise(int32_t frames, int channels) {
    uint32_t state = 12345;
    const int32_t levels[] = {0, 1000, 524272, 65535, 2097152, 30000};
    std::vector<LSample> out;
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t level = levels[(f / 3000) % 6];
        for (int c = 0; c < channels; ++c) {
            state = state * 1664525u + 1013904223u;
            out.push_back(level == 0 ? 0
                                     : static_cast<LSample>((state >> 8) %
                                                            static_cast<uint32_t>(2 * level + 1)) -
                                           level);
        }
    }
    return out;
}

uint64_t HashOf(const std::vector<LSample>& samples, size_t count) {
    uint64_t h = 1469598103934665603ull; // FNV-1a over the samples' little-endian bytes
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) {
            h ^= (static_cast<uint32_t>(samples[i]) >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// Pairs whose ratio the first design's search (the smallest L within 0.001 of the ratio) already
// found exactly: their filters, and so their samples, are the ones it made. The hashes are of its
// output, frame for frame, on both sides.
struct KeptCase {
    int32_t from, to;
    int channels;
    int32_t frames; // compared
    uint64_t source, sink;
};

TEST(LSPConvertRate, RatiosTheFirstSearchFoundExactlyKeepTheirSamples) {
    const KeptCase cases[] = {
        {44100, 22050, 2, 9998, 0xa58452987bd86a8bull, 0x8fa1094f70a0c6caull},
        {48000, 8000, 1, 3331, 0x153cb34258e572a9ull, 0x6ebdcf2fd7228a19ull}, // with a pre-stage
        {22050, 44100, 1, 39998, 0x40032408b555bfecull, 0x6f937852f73ee3d2ull},
        {8000, 6000, 2, 14998, 0xa23cbd8a69cc1455ull, 0x9167f34a94b2b8cbull},
        {88200, 6000, 1, 1358, 0x456c57d16657971dull, 0xa68c98fd55d8ad6aull}, // 20 / 147 first
        {6000, 192000, 1, 639998, 0xaa1e36bd20be96a3ull, 0x02b80d4d0dd3ceb1ull},
        {32000, 48000, 2, 29998, 0x0ff92892f7e981bcull, 0xcd1b05a43e0ee610ull},
    };
    const int32_t inputFrames = 20000;
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const uint8_t channels = static_cast<uint8_t>(c.channels);
        const std::vector<LSample> in = LevelledNoise(inputFrames, c.channels);
        const size_t words = static_cast<size_t>(c.frames) * channels;
        LSoundSource source = LSPConvertRate(c.to).OpenSource(Vector(in, c.from, channels));
        EXPECT_EQ(HashOf(ReadFrames(*source, c.frames, 8192), words), c.source);
        auto* target = new test::LCollectSink(c.to, channels);
        LSoundSink keep(target);
        LSinkConvertRateBase::OpenSink(c.from, keep)->Write(in.data(), inputFrames);
        ASSERT_GE(target->samples.size(), words);
        EXPECT_EQ(HashOf(target->samples, words), c.sink);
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
    // The tables of the exact ratios up to the largest (2560 rows), and phases sharing rows.
    struct Case {
        int32_t from, to;
        bool spans; // whether the vector path takes spans of 8 L frames
    };
    const Case cases[] = {{44100, 48000, true},  {48000, 44100, true},  {8000, 44100, true},
                          {11025, 192000, true}, {192000, 44100, true}, {44100, 44101, false}};
    for (const Case& pair : cases) {
        SCOPED_TRACE(testing::Message() << pair.from << " -> " << pair.to);
        const LPolyphaseFilter filter(pair.from, pair.to, false, 63);
        const LPolyphaseKernel kernel(filter);
        EXPECT_EQ(kernel.SpanFrames() > 0, pair.spans);
        // Enough output frames for a few spans, and the frame-by-frame ends of the runs.
        const int32_t request = std::max(20000, 3 * kernel.SpanFrames() + 100);
        for (int channels : {1, 2}) {
            const size_t frames = 8192 + 63;
            for (int trial = 0; trial < 6; ++trial) {
                // Uniform noise, the extremes only, and tap-sign patterns at full 16 bits.
                std::vector<LSample> block(frames * static_cast<size_t>(channels));
                std::uniform_int_distribution<int32_t> any(-32768, 32767), coin(0, 1);
                for (size_t i = 0; i < block.size(); ++i) {
                    const size_t k = (i / static_cast<size_t>(channels)) % 63;
                    block[i] =
                        trial < 2 ? any(random)
                        : trial < 4
                            ? (coin(random) ? 32767 : -32768)
                            : (filter.Row((trial * 997) % filter.Phases())[k] < 0 ? -32768 : 32767);
                }
                // Planes with the padding that lets spans run to the block's end; what lies in it
                // must not matter.
                const size_t stride = frames + LPolyphaseKernel::kPlanePadding;
                std::vector<int16_t> planes(stride * size_t(channels));
                for (int16_t& v : planes)
                    v = static_cast<int16_t>(any(random));
                for (size_t f = 0; f < frames; ++f)
                    for (size_t c = 0; c < size_t(channels); ++c)
                        planes[c * stride + f] =
                            static_cast<int16_t>(block[f * size_t(channels) + c]);
                LPolyphaseBlock b;
                b.samples = block.data();
                b.planes = planes.data();
                b.planeStride = stride;
                b.channels = channels;
                b.outShift = 15 - trial;
                b.limit = 8192;
                LPolyphaseCursor vectorCursor{static_cast<int32_t>(random() % 40),
                                              static_cast<int32_t>(random() % filter.Phases())};
                LPolyphaseCursor referenceCursor = vectorCursor;
                std::vector<LSample> a(size_t(request) * size_t(channels)), r(a.size());
                const int32_t madeA = kernel.Run(b, vectorCursor, a.data(), request);
                const int32_t madeR = kernel.RunReference(b, referenceCursor, r.data(), request);
                ASSERT_EQ(madeA, madeR);
                EXPECT_EQ(vectorCursor.index, referenceCursor.index);
                EXPECT_EQ(vectorCursor.phase, referenceCursor.phase);
                EXPECT_TRUE(a == r) << "trial " << trial << ", channels " << channels;
            }
        }
    }
}

TEST(LSRCConvertRate, LengthIsTheDurationAtTheNewRate) {
    struct Case {
        int32_t from, to, inner, end;
    };
    const Case cases[] = {
        {44100, 22050, 44100, 22050},
        {44100, 48000, 44100, 48000},
        {48000, 44100, 48000, 44100},
        {22050, 44100, 1, 2},
        {44100, 22050, 1, 1}, // half a frame counts, as in sox
        {44100, 48000, 0, 0},
        {44100, 48000, 1000, 1088}, // 1088.4
        // Through a pre-stage (44100 -> 16000 -> 8000) the length is rounded once: 7 frames last
        // 1.27 frames at 8000 Hz, where rounding stage by stage would give 3 and then 2.
        {44100, 8000, 7, 1},
    };
    for (const Case& c : cases) {
        LSoundSource converted = LSPConvertRate(c.to).OpenSource(
            Vector(std::vector<LSample>(size_t(c.inner)), c.from, 1));
        EXPECT_EQ(converted->GetEndSample(), c.end) << c.from << " -> " << c.to << ", " << c.inner;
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
    for (int32_t p : {0, 1, 159, 160, 161, 1000, 8191, 8192, 30001, end - 10}) {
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
    // 1 kHz at half scale, 44100 -> 48000: at 48000 Hz the tone is still 1 kHz.
    const double amplitude = FullScale / 2.0;
    const std::vector<LSample> in = test::SineSamples(30000, 44100, 1000, amplitude, 2);
    LSRCConvertRate converter(Vector(in, 44100, 2), 48000, false);
    converter.Seek(4800); // past the start-up ramp of the filter
    const std::vector<LSample> out = ReadFrames(converter, 24000, 8192);
    const double expected = 1000.0;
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
