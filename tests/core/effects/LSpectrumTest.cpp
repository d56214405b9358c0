// The spectrum view's levels from real documents, and the spectrum graph's mappings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "effects/LSpectrumGraph.h"
#include "effects/LSpectrumLevels.h"
#include "stream/LSampleFormat.h"
#include "support/LCutTankFolder.h"

namespace sonetto {
namespace {

using test::MakeDocument;

// `frames` frames of sines (one per channel) of `cycles` periods per 4096 frames; a channel with
// cycles 0 is silent.
std::vector<int32_t> Sines(int32_t frames, double amplitude, std::vector<double> cycles) {
    std::vector<int32_t> samples;
    // Frames run in the outer loop and channels in the inner one, so the samples come out
    // interleaved. Cycles are counted per 4096 frames, the block these tests measure, so a cycles
    // value of 100 lies exactly on bin 100.
    for (int32_t i = 0; i < frames; ++i)
        for (double c : cycles)
            samples.push_back(static_cast<int32_t>(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * c * i / 4096))));
    return samples;
}

// gtest builds a new fixture for each test, so reader counts start afresh. Within a test, `levels`
// is reused from case to case: Compute has to overwrite all of it, or the peak of a loud case
// would still show in the silent one after it.
class SpectrumLevels : public ::testing::Test {
protected:
    test::LCutTankFolder folder;
    LSpectrumAnalyzer analyzer;
    LSpectrumLevels levels;
};

// A full-scale sine reads 3.7 dB, shown as 4. Its neighbours are 0.115 / 0.27 as strong, which is
// 7.4 dB lower, so -3.7 is shown as -4. A tenth of the amplitude takes 20 dB off both: -16.3 and
// -23.7 become -16 and -24.
TEST_F(SpectrumLevels, SineOnABinReadsItsPeakAndTheWindowsTwoNeighbours) {
    // Periodic Hamming has three non-zero coefficients: 0.27 A on the bin, 0.115 A beside it.
    struct Case {
        const char* what;
        double amplitude;
        int32_t peak, side; // dB on bin 100, on 99 and 101; -127 everywhere else
    } cases[] = {
        {"full scale", FullScale, 4, -4},
        {"-20 dBFS", FullScale / 10.0, -16, -24},
        {"silence", 0, -127, -127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LCutListAudio audio = MakeDocument(Sines(4096, c.amplitude, {100}), 44100, 1);
        analyzer.Compute(audio, 0, levels);
        EXPECT_FALSE(levels.twoChannels);
        EXPECT_EQ(levels.sampleRate, 44100);
        for (int32_t k = 0; k < LSpectrumLevels::kBins; ++k) {
            const int32_t expected = k == 100 ? c.peak : (k == 99 || k == 101) ? c.side : -127;
            // ASSERT leaves the test at the first wrong bin, so one fault does not print a message
            // for every bin of the spectrum.
            ASSERT_EQ(levels.Level(0, k), expected) << "bin " << k;
            ASSERT_EQ(levels.Level(1, k), -127) << "a mono document has no channel 1";
        }
    }
}

// A tone at 100.5 is equally far from bins 100 and 101, so both read 3.7 - 1.75 = 1.95, shown as
// 2. The main lobe reaches two bins to either side, which is why 99 to 102 are left out of the
// side-lobe check. Its bound is 3.7 - 42.7 = -39 dB, plus 1 for rounding.
TEST_F(SpectrumLevels, SineBetweenBinsShowsHammingsScallopingAndSideLobes) {
    const LCutListAudio audio = MakeDocument(Sines(4096, FullScale, {100.5}), 44100, 1);
    analyzer.Compute(audio, 0, levels);
    // +3.7 dB less Hamming's 1.75 dB scalloping loss, in whole dB.
    EXPECT_EQ(levels.Level(0, 100), 2);
    EXPECT_EQ(levels.Level(0, 101), 2);
    // Hamming's highest side lobe is 42.7 dB down.
    for (int32_t k : {90, 91, 92, 93, 94, 95, 96, 97, 98, 103, 104, 105, 106, 107, 108, 109, 110})
        EXPECT_LE(levels.Level(0, k), -39 + 1) << "bin " << k;
}

TEST_F(SpectrumLevels, ChannelsZeroAndOneAreShownAndFurtherOnesNot) {
    struct Case {
        const char* what;
        std::vector<double> cycles;
        bool twoChannels;
        int32_t peak0, peak1; // the bin of each channel's peak; -1 for a silent channel
    } cases[] = {
        {"mono", {100}, false, 100, -1},
        {"stereo, channel 1 silent", {100, 0}, true, 100, -1},
        {"stereo", {100, 300}, true, 100, 300},
        {"three channels", {100, 200, 300}, true, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto channels = static_cast<uint8_t>(c.cycles.size());
        const LCutListAudio audio = MakeDocument(Sines(4096, FullScale, c.cycles), 48000, channels);
        analyzer.Compute(audio, 0, levels);
        EXPECT_EQ(levels.twoChannels, c.twoChannels);
        EXPECT_EQ(levels.sampleRate, 48000);
        for (int channel = 0; channel < 2; ++channel) {
            const int32_t peak = channel == 0 ? c.peak0 : c.peak1;
            for (int32_t k = 0; k < LSpectrumLevels::kBins; ++k) {
                // The bins beside a peak carry the window's leakage and are skipped. The test for
                // peak >= 0 matters for a silent channel: with peak -1, bin 0 would otherwise
                // count as near and go unchecked.
                const bool near = peak >= 0 && std::abs(k - peak) <= 1;
                if (!near) {
                    ASSERT_EQ(levels.Level(channel, k), -127)
                        << "channel " << channel << " bin " << k;
                }
            }
            if (peak >= 0) {
                EXPECT_EQ(levels.Level(channel, peak), 4) << "channel " << channel;
            }
        }
    }
}

TEST_F(SpectrumLevels, ReadsFromTheCursorWithZerosOutsideAndKeepsItsReader) {
    // A tone in the second half only: the cursor decides what is measured.
    std::vector<int32_t> samples(8192, 0);
    const std::vector<int32_t> tone = Sines(4096, FullScale, {100});
    std::copy(tone.begin(), tone.end(), samples.begin() + 4096);
    LCutListAudio audio = MakeDocument(samples, 44100, 1);
    struct Case {
        int32_t cursor;
        int32_t level100;
    } cases[] = {{4096, 4}, {0, -127}, {8192, -127}, {-100000, -127}, {INT32_MAX, -127}};
    // Cursor 4096 covers exactly the tone and cursor 0 exactly the zeros before it. The other
    // positions lie at or beyond the document's ends. At INT32_MAX the end of the block no longer
    // fits in 32 bits, so the position must not wrap round into the document.
    for (const Case& c : cases) {
        analyzer.Compute(audio, c.cursor, levels);
        EXPECT_EQ(levels.Level(0, 100), c.level100) << "cursor " << c.cursor;
    }
    EXPECT_EQ(analyzer.GetReadersOpened(), 1) << "the same audio is read by the same reader";
    // An edit makes the document another one: a new reader sees it.
    audio.EfSilence(4096, 8192);
    // The edit was made in the same object, so the analyzer has to notice the changed content and
    // cannot go by the object alone.
    analyzer.Compute(audio, 4096, levels);
    EXPECT_EQ(levels.Level(0, 100), -127);
    EXPECT_EQ(analyzer.GetReadersOpened(), 2);
    analyzer.Release();
}

// Zero, negative and NaN magnitudes have no usable logarithm and must end on the floor of -127.
// The factors 1.06 and 0.94 lie just past half a decibel, so cutting off the fraction would give 0
// for both and fail.
TEST(SpectrumLevel, WholeDecibelsRoundAwayFromZeroAndClamp) {
    struct Case {
        double magnitude;
        int32_t level;
    } cases[] = {
        {0, -127},
        {-1, -127},
        {92682.0, 0},         // a = 1
        {92682.0 * 1.06, 1},  // 0.506 dB
        {92682.0 * 0.94, -1}, // -0.537 dB
        {92682.0 * 1e9, 127}, // far beyond full scale
        {1e-300, -127},
        {std::nan(""), -127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LSpectrumLevelOf(c.magnitude), c.level) << c.magnitude;
}

// A 401 x 301 client: W = 400, H = 300.
LSpectrumGraph Graph(int hz, int vz, int hp, int vp) {
    // The zoom is set before the scroll because it decides the scroll's limit: 0, 51 and 76 at
    // zooms 0, 1 and 2. A scroll of 50 set while the zoom was 0 would be cut to 0.
    LSpectrumGraph graph;
    graph.SetClientSize(401, 301);
    graph.SetZoom(hz, vz);
    graph.SetScroll(hp, vp);
    return graph;
}

// The frequency axis is exponential. The expected bins follow bo + v * (16^((x + xo) / wv) - 1) /
// 15, with the product rounded down: at zoom 0, x = 200 gives 2048 * 3 / 15 = 409. Both offsets
// are the hidden part times scroll / limit, so at zoom 1 and scroll 50 xo is 400 * 50 / 51 = 392
// and bo is 1024 * 50 / 51 = 1003.
TEST(SpectrumGraph, BinsUnderPixelsAndPixelsOfFrequencies) {
    struct Case {
        int hz, hp;
        int32_t hpShown, v, wv, xo, bo;
        int32_t bins[5];             // at x = 0, 1, 100, 200, 399
        int32_t pixel100, pixel1000; // -1: outside the view
    } cases[] = {
        {0, 0, 0, 2048, 400, 0, 0, {0, 0, 136, 409, 2032}, 9, 74},
        {0, 50, 0, 2048, 400, 0, 0, {0, 0, 136, 409, 2032}, 9, 74},
        {0, 100, 0, 2048, 400, 0, 0, {0, 0, 136, 409, 2032}, 9, 74},
        {1, 0, 0, 1024, 800, 0, 0, {0, 0, 28, 68, 203}, 35, 246},
        {1, 50, 50, 1024, 800, 392, 1003, {1200, 1201, 1310, 1465, 1993}, -1, -1},
        {1, 100, 51, 1024, 800, 400, 1024, {1228, 1229, 1341, 1501, 2044}, -1, -1},
        {2, 0, 0, 512, 1600, 0, 0, {0, 0, 6, 14, 34}, 135, -1},
        {2, 50, 50, 512, 1600, 789, 1010, {1109, 1110, 1135, 1165, 1243}, -1, -1},
        {2, 100, 76, 512, 1600, 1200, 1536, {1774, 1775, 1826, 1888, 2047}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hz " << c.hz << " hp " << c.hp);
        const LSpectrumGraph g = Graph(c.hz, 0, c.hp, 0);
        EXPECT_EQ(g.GetHorizontalScroll(), c.hpShown);
        EXPECT_EQ(g.GetVisibleBins(), c.v);
        EXPECT_EQ(g.GetVirtualWidth(), c.wv);
        EXPECT_EQ(g.GetPixelOffset(), c.xo);
        EXPECT_EQ(g.GetBinOffset(), c.bo);
        const int64_t xs[5] = {0, 1, 100, 200, 399};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(g.BinAt(xs[i]), c.bins[i]) << "x " << xs[i];
        EXPECT_EQ(g.PixelOfFrequency(100, 44100).value_or(-1), c.pixel100);
        EXPECT_EQ(g.PixelOfFrequency(1000, 44100).value_or(-1), c.pixel1000);
    }
    // Far right and beyond: the last bin; a rate below 1 puts everything on bin 0.
    EXPECT_EQ(Graph(0, 0, 0, 0).BinAt(100000), 2047);
    EXPECT_EQ(Graph(0, 0, 0, 0).PixelOfFrequency(1000, 0).value_or(-1), 0);
    // The product is formed before the shift: 136 * 44100 / 4096 = 1464 Hz. Shifting first would
    // lose the fraction.
    EXPECT_EQ(Graph(0, 0, 0, 0).FrequencyAt(100, 44100), 136 * 44100 >> 12);
}

// A height is level / -128 of the zoomed height, less the scroll in percent of that height. At
// zoom 1 and scroll 10, -60 dB gives 600 * 60 / 128 - 60 = 221. Results round down for negative
// values too: +10 dB at zoom 0 is -23.4 and becomes -24.
TEST(SpectrumGraph, HeightsFollowTheVerticalZoomAndScroll) {
    struct Case {
        int vz, vp;
        int vpShown;
        int64_t heights[5]; // of 0, -6, -60, -127 and +10 dB
    } cases[] = {
        {0, 0, 0, {0, 14, 140, 297, -24}},
        {0, 51, 0, {0, 14, 140, 297, -24}}, // nothing scrolls at zoom 0
        {1, 0, 0, {0, 28, 281, 595, -47}},
        {1, 10, 10, {-60, -32, 221, 535, -107}},
        {1, 100, 51, {-306, -278, -25, 289, -353}},
        {2, 0, 0, {0, 56, 562, 1190, -94}},
        {2, 10, 10, {-120, -64, 442, 1070, -214}},
        {2, 100, 76, {-912, -856, -350, 278, -1006}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vz " << c.vz << " vp " << c.vp);
        const LSpectrumGraph g = Graph(0, c.vz, 0, c.vp);
        EXPECT_EQ(g.GetVerticalScroll(), c.vpShown);
        const int32_t levels[5] = {0, -6, -60, -127, 10};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(g.HeightOf(levels[i]), c.heights[i]) << "level " << levels[i];
        // The floor is a special case. HeightOf gives 297 for it at zoom 0 and 278 at zoom 2
        // scrolled to the end, yet CurveRow puts it at 300 in each case.
        EXPECT_EQ(g.CurveRow(-127), 300) << "the floor lies on the bottom edge";
    }
}

TEST(SpectrumGraph, ScrollLimitsAndPages) {
    // A page of 101 covers all positions from 0 to 100, so nothing is left to scroll at zoom 0.
    EXPECT_EQ(LSpectrumGraph::ScrollPage(0), 101);
    EXPECT_EQ(LSpectrumGraph::ScrollPage(1), 50);
    EXPECT_EQ(LSpectrumGraph::ScrollPage(2), 25);
    // The last position a bar of 0 ... 100 reaches with that page: 100 - page + 1.
    for (int zoom = 0; zoom <= 2; ++zoom)
        EXPECT_EQ(LSpectrumGraph::ScrollLimit(zoom),
                  std::max(0, 100 - LSpectrumGraph::ScrollPage(zoom) + 1));
    // Zooming out takes the scroll positions back into range.
    LSpectrumGraph g = Graph(2, 2, 76, 76);
    g.SetZoom(1, 1);
    EXPECT_EQ(g.GetHorizontalScroll(), 51);
    EXPECT_EQ(g.GetVerticalScroll(), 51);
    g.SetZoom(0, 0);
    EXPECT_EQ(g.GetHorizontalScroll(), 0);
    EXPECT_EQ(g.GetVerticalScroll(), 0);
    // Zooms outside 0 to 2 are limited to the nearer end.
    g.SetZoom(7, -3);
    EXPECT_EQ(g.GetHorizontalZoom(), 2);
    EXPECT_EQ(g.GetVerticalZoom(), 0);
}

// HoverValue leaves the scroll out and HoverText adds it. At zoom 1, y = 150 gives 2048 * 150 /
// 600 = 512; scroll 25 adds 25 % of 2048, and 1024 / 16 is the 64 dB shown. The division drops the
// fraction: 510 / 16 = 31.9 reads -31.
TEST(SpectrumGraph, HoverReadsFrequencyAndLevel) {
    struct Case {
        int vz, vp;
        int64_t x, y;
        int32_t value;
        const char* text;
    } cases[] = {
        {0, 0, 100, 0, 0, "1464 Hz, 0 dB"},
        {0, 0, 100, 150, 1024, "1464 Hz, -64 dB"},
        {0, 0, 0, 299, 2041, "0 Hz, -127 dB"},
        {0, 0, 0, 5000, 2047, "0 Hz, -127 dB"}, // below the graph: the last value
        {1, 0, 0, 150, 512, "0 Hz, -32 dB"},
        {1, 25, 0, 150, 512, "0 Hz, -64 dB"},
        {2, 76, 0, 10, 17, "0 Hz, -98 dB"},
        {2, 0, 0, 299, 510, "0 Hz, -31 dB"},
    };
    for (const Case& c : cases) {
        const LSpectrumGraph g = Graph(0, c.vz, 0, c.vp);
        EXPECT_EQ(g.HoverValue(c.y), c.value);
        EXPECT_EQ(g.HoverText(c.x, c.y, 44100), c.text);
    }
}

TEST(SpectrumGraph, OnePixelGraphHasDefinedMappings) {
    for (int64_t size : {0, 1, 2}) {
        LSpectrumGraph g;
        g.SetClientSize(size, size);
        g.SetZoom(2, 2);
        g.SetScroll(100, 100);
        EXPECT_EQ(g.GetWidth(), 1);
        EXPECT_EQ(g.GetHeight(), 1);
        EXPECT_GE(g.BinAt(0), 0);
        EXPECT_EQ(g.HoverValue(0), 0);
        // With W = 1 and zoom 2 the virtual width is 4 and the offset 3, so pixel 0 lies at 3/4 of
        // the axis: 512 * 7 / 15 = 238, plus bin offset 1536, is bin 1774, and 1774 * 6000 / 4096
        // = 2598 Hz. Scroll 76 adds 1556, which reads as -97 dB.
        EXPECT_EQ(g.HoverText(0, 0, 6000), "2598 Hz, -97 dB")
            << "zoomed in and scrolled to the end";
        EXPECT_EQ(g.CurveRow(-127), 1);
        for (int64_t f : {0, 100, 1000, 2900})
            EXPECT_LT(g.PixelOfFrequency(f, 6000).value_or(0), 1);
    }
}

} // namespace
} // namespace sonetto
