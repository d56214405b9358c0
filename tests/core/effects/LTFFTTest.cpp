// The temporal view's data and graph: sizes and the memory cap, the computation against an
// independent DFT, the mappings, colours and brightness, and the mouse read-out.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "effects/LTFFTData.h"
#include "effects/LTFFTGraph.h"
#include "process/LHeadlessProgress.h"
#include "stream/LSampleFormat.h"
#include "support/LCutTankFolder.h"
#include "support/LTraceCapture.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::LVectorSource;

// The record only points to `data`, which must outlive the run, while the reader is taken over by
// the record. The columns are filled in place, so callers read the results from the object they
// passed.
LProcessResult Compute(LTFFTData& data, LSoundSource reader, LHeadlessProgress& progress) {
    ProcessTFFTCalculate record{&data, std::move(reader)};
    return RunProcess(progress, record);
}

TEST(TFFTData, SizesFollowTheRateAndTheLength) {
    struct Case {
        int32_t rate;
        int32_t size;
    } cases[] = {{6000, 256},   {8000, 512},   {11025, 512},   {22050, 1024}, {44100, 2048},
                 {48000, 2048}, {96000, 4096}, {196000, 8192}, {0, 32},       {INT32_MAX, 65536}};
    for (const Case& c : cases) {
        const int m = LTFFTData::OrderFor(c.rate);
        EXPECT_EQ(int32_t{1} << m, c.size) << c.rate;
    }
    // There are four columns for each full run of `bins` frames: 44100 / 1024 is 43, giving 172.
    // Less than one run still gives one column. The cap is on columns times bins, 2^24, so 16 bins
    // allow 2^20 columns where 1024 bins allow 16384.
    struct Columns {
        int32_t length, bins, columns;
    } columns[] = {
        {44100, 1024, 172}, // one second at 44.1 kHz
        {1023, 1024, 1},    // less than B frames
        {1, 16, 1},
        {4096, 1024, 16},
        {10 * 3600 * 44100, 1024, 16384}, // ten hours: 2^24 values at most
        {INT32_MAX, 16, 1 << 20},
    };
    for (const Columns& c : columns)
        EXPECT_EQ(LTFFTData::ColumnsFor(c.length, c.bins), c.columns) << c.length;

    LTFFTData data;
    // Start and end are absolute frames: 88200 - 44000 = 44200 frames remain, and the seconds are
    // start and end divided by the rate, rounded down.
    ASSERT_TRUE(data.Prepare(44100, 88200 + 100, 44100));
    EXPECT_EQ(data.length, 44200);
    EXPECT_EQ(data.startSecond, 1);
    EXPECT_EQ(data.endSecond, 2);
    EXPECT_EQ(data.bins, 1024);
    EXPECT_EQ(data.columns, 172);
    EXPECT_EQ(data.Column(171)[1023], 0) << "new columns are zero";
    EXPECT_FALSE(data.Prepare(10, 10, 44100)) << "an empty range";
    EXPECT_EQ(data.columns, 172) << "a refused range leaves the data alone";
}

// A source of `length` zero frames that records where it is sought.
class SeekRecorder : public LSoundSourceBase {
public:
    explicit SeekRecorder(int32_t length) : LSoundSourceBase(44100, 1, FullScale), m_end(length) {}
    // One channel is assumed, so a frame is one sample. Reads beyond the end also give zeros,
    // which the last columns need because their transform reaches past the range.
    void Read(LSample* buffer, int32_t frames) override {
        std::fill(buffer, buffer + frames, 0);
        m_position += frames;
    }
    int32_t GetPositionSample() override { return m_position; }
    int32_t GetEndSample() override { return m_end; }
    // The calculation seeks once per column, so this list holds the first frame of each column in
    // order.
    void Seek(int32_t frame) override {
        m_position = frame;
        seeks.push_back(frame);
    }
    std::vector<int32_t> seeks;

private:
    int32_t m_end;
    int32_t m_position = 0;
};

TEST(TFFTData, LongSelectionStaysBoundedAndSpreadsOverTheRange) {
    // Two hours at 44.1 kHz would be 1.24 million columns (2.5 GB); capped they take 32 MB.
    const int32_t start = 1000, end = 1000 + 2 * 3600 * 44100;
    LTFFTData data;
    ASSERT_TRUE(data.Prepare(start, end, 44100));
    // 16384 columns of 1024 two-byte values take 32 MiB, which leaves some room below this bound.
    EXPECT_LE(data.ValueBytes(), size_t{40} << 20);
    EXPECT_EQ(data.columns, 16384);
    // The raw pointer is kept to read the seeks after the run. `reader` stays in scope and is
    // passed as a copy, so the recorder is still alive then.
    auto* recorder = new SeekRecorder(end);
    LSoundSource reader(recorder);
    LHeadlessProgress progress;
    ASSERT_EQ(Compute(data, reader, progress), LProcessResult::kDone);
    ASSERT_EQ(recorder->seeks.size(), 16384u);
    EXPECT_EQ(recorder->seeks.front(), start);
    // 317520000 frames over 16384 columns is 19379.9 per column. Starts are rounded down to whole
    // frames, so the gaps alternate between 19379 and 19380, and the last column begins 19380
    // frames before the end, just inside the bound below.
    const int64_t step = (end - start) / data.columns;
    for (size_t i = 1; i < recorder->seeks.size(); ++i) {
        const int64_t gap = int64_t{recorder->seeks[i]} - recorder->seeks[i - 1];
        ASSERT_TRUE(gap == step || gap == step + 1) << i << ": " << gap;
    }
    EXPECT_LT(recorder->seeks.back(), end);
    EXPECT_GT(recorder->seeks.back(), end - step - 2);
    // Silence: every value 0, read out as -128 dB.
    const LTFFTGraph graph(data, 801, 401, false);
    EXPECT_EQ(graph.LevelAt(400, 200), -128);
    EXPECT_EQ(data.Column(8000)[100], 0);
}

// Stereo, interleaved: a sine in each channel (cycles per second), of `amplitude`.
std::vector<int32_t> TwoTones(int32_t frames, int32_t rate, double left, double right,
                              double amplitude) {
    // Unlike a tone given in periods per transform, these frequencies need not fall on a bin, so
    // each tone spreads over neighbouring bins.
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < frames; ++i)
        for (double f : {left, right})
            samples.push_back(static_cast<int32_t>(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * f * i / rate))));
    return samples;
}

TEST(TFFTData, EveryColumnPeaksAtBothTones) {
    // 1 kHz on the left, 5 kHz on the right at 44.1 kHz, N = 2048: bins 46.4 and 232.2. The range
    // lies inside the tones, so that no column reads past them.
    const int32_t rate = 44100;
    auto* source = new LVectorSource(TwoTones(3 * rate, rate, 1000, 5000, FullScale / 4), rate, 2);
    LTFFTData data;
    ASSERT_TRUE(data.Prepare(rate / 2, rate / 2 + rate, rate));
    ASSERT_EQ(data.columns, 172);
    LHeadlessProgress progress;
    ASSERT_EQ(Compute(data, LSoundSource(source), progress), LProcessResult::kDone);
    for (int32_t c = 0; c < data.columns; ++c) {
        const uint16_t* column = data.Column(c);
        // The two highest bins.
        int32_t first = 0, second = -1;
        // A new maximum hands the old one down to second place. The check for second < 0 comes
        // first because it keeps column[-1] from being read while no second bin is known.
        for (int32_t b = 1; b < data.bins; ++b) {
            if (column[b] > column[first]) {
                second = first;
                first = b;
            } else if (second < 0 || column[b] > column[second]) {
                second = b;
            }
        }
        // Both channels are merged into one column, so the tones show up side by side. Bin 46 is
        // 0.44 from the left tone and 47 is 0.56 away, so 46 is the higher. Either tone may be the
        // louder, hence min and max.
        ASSERT_EQ(std::min(first, second), 46) << "column " << c;
        ASSERT_EQ(std::max(first, second), 232) << "column " << c;
    }
    EXPECT_EQ(progress.Percents().front(), 0);
    // Progress is reported by columns begun: the last is 171 * 100 / 172, rounded down to 99.
    EXPECT_EQ(progress.Percents().back(), 99);
}

// Column i of the range [s, s + l) in c columns, computed term by term from the samples.
std::vector<double> DirectColumn(const std::vector<int32_t>& samples, int channels, int64_t s,
                                 int64_t l, int64_t c, int64_t i, int32_t n) {
    // This is s + i * l / c rounded down, split so that the products stay small. With s = 300, l =
    // 7600, c = 116 and i = 115 it gives 300 + 115 * 60 / 116 + 115 * 65 = 300 + 59 + 7475 = 7834.
    const int64_t first = s + (i * (l % c)) / c + i * (l / c);
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    std::vector<double> out(static_cast<size_t>(n / 2));
    const int used = std::min(channels, 2);
    for (int channel = 0; channel < used; ++channel) {
        for (int32_t k = 0; k < n / 2; ++k) {
            std::complex<double> sum = 0;
            for (int32_t j = 0; j < n; ++j) {
                const int64_t frame = first + j;
                // Frames past the document count as zero. A column starting at 7834 with n = 512
                // finds only 166 of its frames in a document of 8000.
                const double x =
                    frame < frames ? samples[static_cast<size_t>(frame * channels + channel)] : 0.0;
                // The window is the periodic form, divided by n; the symmetric form with n - 1
                // would give slightly different values in each bin.
                const double w = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * j / n);
                // Whole turns are removed while k * j is still an integer, which keeps the angle
                // small and the sine and cosine accurate.
                const double angle =
                    -2 * std::numbers::pi * static_cast<double>((int64_t{k} * j) % n) / n;
                sum += x * w * std::complex<double>(std::cos(angle), std::sin(angle));
            }
            // The magnitudes of the channels are averaged, not the samples, so tones of opposite
            // phase do not cancel out.
            out[static_cast<size_t>(k)] += std::abs(sum) / n / used;
        }
    }
    // The limit is applied to the finished average, since the columns hold 16-bit values. Limiting
    // each channel first would give a different result for loud stereo.
    for (double& v : out)
        v = std::min(65535.0, v);
    return out;
}

TEST(TFFTData, ColumnsEqualAnIndependentTransform) {
    struct Case {
        const char* what;
        int channels;
        double amplitude;
    } cases[] = {
        {"mono", 1, FullScale / 3.0},
        {"stereo", 2, FullScale / 3.0},
        {"three channels, 0 and 1 used", 3, FullScale / 3.0},
        {"loud enough to clamp", 2, FullScale * 4.0},
    };
    // The fixed seed repeats the same sequence from run to run. The expected values come from the
    // same samples, so they do not depend on the exact noise.
    std::mt19937 random(5);
    const int32_t rate = 8000; // N = 512
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Noise gives the other bins something to compare besides the tones. These lie at 700,
        // 1600 and 2500 Hz for channels 0, 1 and 2, so a third channel wrongly mixed in would
        // stand out near bin 160.
        std::normal_distribution<double> noise(0, c.amplitude / 8);
        std::vector<int32_t> samples;
        for (int32_t i = 0; i < rate; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                samples.push_back(static_cast<int32_t>(
                    noise(random) +
                    c.amplitude * std::sin(2 * std::numbers::pi * (700 + 900 * ch) * i / rate)));
        LTFFTData data;
        ASSERT_TRUE(data.Prepare(300, rate - 100, rate));
        LHeadlessProgress progress;
        ASSERT_EQ(Compute(data, LSoundSource(new LVectorSource(samples, rate, uint8_t(c.channels))),
                          progress),
                  LProcessResult::kDone);
        ASSERT_EQ(data.size, 512);
        // The direct sum costs 256 * 512 terms per channel and column, so only the first two, the
        // middle and the last column are checked. The last one also covers the zeros past the
        // document's end.
        for (int64_t i :
             {int64_t{0}, int64_t{1}, int64_t{data.columns / 2}, int64_t{data.columns - 1}}) {
            const std::vector<double> expected = DirectColumn(
                samples, c.channels, data.start, data.length, data.columns, i, data.size);
            const uint16_t* column = data.Column(static_cast<int32_t>(i));
            for (int32_t b = 0; b < data.bins; ++b)
                ASSERT_NEAR(column[b], expected[static_cast<size_t>(b)], 1.0)
                    << "column " << i << " bin " << b;
        }
    }
}

TEST(TFFTData, CancelKeepsTheColumnsDoneAndNoColumnsFail) {
    // A constant signal puts its energy into bin 0, so a computed column is above zero there and
    // an untouched one still holds the zero from Prepare.
    std::vector<int32_t> samples(44100, FullScale / 2);
    LTFFTData data;
    ASSERT_TRUE(data.Prepare(0, 44100, 44100));
    LHeadlessProgress progress;
    // The third check comes before column 2, so exactly columns 0 and 1 are finished when the run
    // stops.
    progress.CancelAtCheck(3);
    EXPECT_EQ(Compute(data, LSoundSource(new LVectorSource(samples, 44100, 1)), progress),
              LProcessResult::kCancelled);
    EXPECT_GT(data.Column(1)[0], 0) << "columns 0 and 1 were computed";
    EXPECT_EQ(data.Column(2)[0], 0);

    // Without a Prepare there are no columns, and the run has to fail with a trace message instead
    // of reporting success. The capture is created before the run so that it catches the message.
    LTFFTData empty;
    test::LTraceCapture trace;
    LHeadlessProgress again;
    EXPECT_EQ(Compute(empty, LSoundSource(new LVectorSource(samples, 44100, 1)), again),
              LProcessResult::kFailed);
    EXPECT_TRUE(trace.Contains("Process(ProcessTFFTCalculate) nBuffers is zero!"));
}

// One second at 44.1 kHz from frame 1000 (m 11, B 1024, C 172) on a 201 x 101 client.
class TFFTGraphTest : public ::testing::Test {
protected:
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    TFFTGraphTest() { EXPECT_TRUE(data.Prepare(1000, 45100, 44100)); }
    LTFFTData data;
};

TEST_F(TFFTGraphTest, FramesColumnsPixelsBinsAndRows) {
    const LTFFTGraph g(data, 201, 101, false);
    EXPECT_EQ(g.GetWidth(), 200);
    EXPECT_EQ(g.GetHeight(), 100);
    EXPECT_EQ(g.GetVisibleBins(), 1024);
    struct Frames {
        int64_t x, frames, column, pixel;
    } frames[] = {{0, 0, 0, 0},
                  {1, 220, 0, 0},
                  {100, 22050, 86, 100},
                  {200, 44100, 171, 200},
                  {250, 44100, 171, 200}};
    // Frames here count from the start of the range. Going to a frame and back may lose a pixel: x
    // = 1 gives 220.5, cut to 220, and 220 * 200 / 44100 is just below 1. The end frame 44100
    // would be column 172, so it is held to the last one, 171.
    for (const Frames& f : frames) {
        EXPECT_EQ(g.FramesAt(f.x), f.frames) << f.x;
        EXPECT_EQ(g.ColumnOfFrame(f.frames), f.column) << f.x;
        EXPECT_EQ(g.PixelOfFrame(f.frames), f.pixel) << f.x;
    }
    EXPECT_EQ(g.FirstFrameOf(86), 22050);
    // Column 172 is one past the last and gives the end of the range, so a column's frames always
    // run up to the next one's first.
    EXPECT_EQ(g.FirstFrameOf(172), 44100);
    struct Rows {
        int64_t y;
        int32_t bin, read;
    } rows[] = {{0, 1024, 1023}, {1, 1013, 1013}, {50, 512, 512}, {99, 10, 10}, {100, 0, 0}};
    // Row 0 is the upper edge, bin 1024, which has no data; reading is therefore limited to 1023.
    // Row 1 is 1024 * 99 / 100 = 1013.
    for (const Rows& r : rows) {
        EXPECT_EQ(g.BinAtRow(r.y), r.bin) << r.y;
        EXPECT_EQ(g.ReadBinAtRow(r.y), r.read) << r.y;
    }
    EXPECT_EQ(g.RowOfBin(512), 50);
    EXPECT_EQ(g.RowOfBin(0), 100);
    EXPECT_EQ(g.RowOfBin(1024), 0);
    EXPECT_EQ(g.BinOfFrequency(1000), 46);
    EXPECT_EQ(g.BinOfFrequency(30000), 1023);
    // The way back is not exact: 1000 Hz is bin 46.4, cut to 46, and 46 * 44100 / 2048 is 990 Hz.
    EXPECT_EQ(g.FrequencyOfBin(46), 990);
}

TEST_F(TFFTGraphTest, ZoomPositionClicksAndGrid) {
    const LTFFTGraph full(data, 201, 101, false);
    const LTFFTGraph zoomed(data, 201, 101, true);
    EXPECT_EQ(zoomed.GetVisibleBins(), 185) << "the bin of 4000 Hz";
    struct Position {
        int64_t frame;
        int32_t pixel;
    } positions[] = {{1000, 0},    {23050, 100}, {45100, 200},    {999, 200},
                     {45101, 200}, {-5, 200},    {INT32_MAX, 200}};
    // Positions are document frames, and the range's end still belongs to it. A frame outside,
    // whether before or after, gives the right edge, so 200 alone does not tell the end from a
    // position outside.
    for (const Position& p : positions)
        EXPECT_EQ(full.PositionPixel(p.frame), p.pixel) << p.frame;
    // A click gives a document frame, so the start is added: 1000 + 22050. Clicks beside the graph
    // are held to its edges.
    EXPECT_EQ(full.FrameAtClick(100), 23050);
    EXPECT_EQ(full.FrameAtClick(500), 45100);
    EXPECT_EQ(full.FrameAtClick(-5), 1000);
    // Seconds 0 (before the range) and 1 (offset 43100).
    EXPECT_EQ(full.SecondColumns(), (std::vector<int32_t>{195}));
    // Rows come from whole bins: 1000 Hz is bin 46, and 100 - 46 * 100 / 1024 = 95.5 is cut to 95.
    // Zoomed, the same bin is divided by 185 and lands on 75.
    EXPECT_EQ(full.ThousandHertzRows(),
              (std::vector<int32_t>{95, 91, 86, 81, 77, 72, 68, 63, 59, 54, 50,
                                    45, 41, 36, 32, 27, 22, 18, 13, 9,  4,  0}));
    EXPECT_EQ(zoomed.ThousandHertzRows(), (std::vector<int32_t>{75, 50, 24, 0}))
        << "lines above 4000 Hz lie outside the zoomed view";
}

TEST_F(TFFTGraphTest, HoverReadsTimeFrequencyAndLevel) {
    // Column 86 lies under x = 100 and bin 512 under row 50. Level 0 dB stands at 92682, so 9268
    // is a tenth of it, and a value of 1 is -99 dB. Zero has no logarithm and reads -128, below
    // any stored value.
    data.Column(86)[512] = 9268; // -20 dB
    data.Column(86)[1013] = 1;   // the smallest non-zero value
    const LTFFTGraph g(data, 201, 101, false);
    EXPECT_EQ(g.HoverText(100, 50), "Time: 0:00:00.5    Frequency: 11025 Hz    Volume: -20 dB");
    EXPECT_EQ(g.LevelAt(100, 1), -99);
    EXPECT_EQ(g.HoverText(0, 0), "Time: 0:00:00.0    Frequency: 22050 Hz    Volume: -128 dB");
    EXPECT_EQ(g.HoverText(200, 100), "Time: 0:00:01.0    Frequency: 0 Hz    Volume: -128 dB");
}

TEST(TFFTGraph, ColoursAndBrightness) {
    struct Colour {
        int32_t index;
        uint32_t rgb;
    } colours[] = {{0, 0x000000},   {64, 0x000080},  {65, 0x000280},  {127, 0x007E80},
                   {128, 0x008080}, {191, 0x7E8080}, {192, 0x808080}, {255, 0xFEFEFE}};
    // The scale has four parts of 64 steps, rising by 2 per step: blue first, then green, then
    // red, then the three together. Index 191 thus has red 63 * 2 = 0x7E.
    for (const Colour& c : colours)
        EXPECT_EQ(LTFFTColour(c.index), c.rgb) << c.index;
    struct Brightness {
        int position;
        int32_t factor;
    } brightness[] = {{0, 255}, {25, 191}, {99, 2}, {100, 2}, {-40, 255}, {1000, 2}};
    // The factor is 255 * (100 - position) / 100, rounded down, with the position held to 0 ...
    // 99. Position 100 therefore still gives 2, and the picture does not go fully black.
    for (const Brightness& b : brightness)
        EXPECT_EQ(LTFFTBrightness(b.position), b.factor) << b.position;
    // 191 is the factor of position 25. A linear scale would give 100 * 191 / 65535, which is
    // index 0; the curve used lifts quiet values to visible colours.
    EXPECT_EQ(LTFFTColourIndex(100, 191), 27);
    EXPECT_EQ(LTFFTColourIndex(65535, 255), 255);
    EXPECT_EQ(LTFFTColourIndex(65535, 100000), 255) << "a factor out of range is limited";
    EXPECT_EQ(LTFFTColourIndex(0, 255), 0);
}

TEST(TFFTGraph, TinyDocumentsAndWindowsAreDefined) {
    LTFFTData one;
    ASSERT_TRUE(one.Prepare(0, 1, 44100));
    EXPECT_EQ(one.columns, 1);
    for (int64_t size : {0, 1, 2}) {
        const LTFFTGraph g(one, size, size, true);
        EXPECT_EQ(g.GetWidth(), 1);
        EXPECT_EQ(g.GetHeight(), 1);
        // The pixel starts at 0, so the opaque black expected below shows that Render has written
        // it, alpha included.
        uint32_t pixel = 0;
        g.Render(255, &pixel, 1);
        EXPECT_EQ(pixel, 0xFF000000u);
        EXPECT_EQ(g.LevelAt(0, 0), -128);
        EXPECT_EQ(g.PositionPixel(0), 0);
    }
    // A rate below 1: every frequency is bin 0 and the zoomed view still has one bin.
    LTFFTData slow;
    // Prepare accepts a rate of 0 and works with the smallest transform size. The single visible
    // bin keeps the row calculation from dividing by zero.
    ASSERT_TRUE(slow.Prepare(0, 1000, 0));
    const LTFFTGraph g(slow, 50, 50, true);
    EXPECT_EQ(g.GetVisibleBins(), 1);
    EXPECT_EQ(g.BinOfFrequency(4000), 0);
    EXPECT_EQ(g.RowOfBin(0), 49);
    EXPECT_TRUE(g.ThousandHertzRows().empty());
}

} // namespace
} // namespace sonetto
