#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <random>

#include "support/LTempDir.h"
#include "support/LVectorSource.h"
#include "ui/LUiTestApp.h"
#include "views/LSEPlainWindow.h"
#include "views/LSEWaveWindow.h"
#include "views/LWaveColumns.h"
#include "views/LWaveWindow.h"

namespace sonetto {
namespace {

using test::LTempDir;
using test::LVectorSource;

// A document made of cuts held in memory, with their peak files written to a folder as the
// document writer makes them.
struct TestDocument {
    LTempDir folder;
    int channels = 1;
    int32_t rate = 8000;
    std::vector<std::vector<LSample>> cuts;
    std::vector<LWaveSegment> segments;

    uint16_t AddCut(std::vector<LSample> samples) {
        const auto cut = static_cast<uint16_t>(cuts.size());
        test::WriteFileBytes(folder.File(std::to_string(cut) + ".grf"),
                             LMakeGraphBytes(samples, channels));
        cuts.push_back(std::move(samples));
        return cut;
    }

    // The document's samples, segment by segment, at gain 1.0 (the tests that compare with
    // samples use unit gains).
    std::vector<LSample> Samples() const {
        std::vector<LSample> all;
        for (const LWaveSegment& s : segments) {
            if (s.cut == kSilenceCut || s.cut >= cuts.size()) {
                all.insert(all.end(), size_t(s.length * channels), 0);
                continue;
            }
            const auto& cut = cuts[s.cut];
            all.insert(all.end(), cut.begin() + s.offset * channels,
                       cut.begin() + (s.offset + s.length) * channels);
        }
        return all;
    }

    std::shared_ptr<LWaveData> Data() const {
        auto data = std::make_shared<LWaveData>();
        data->sampleRate = rate;
        data->channels = static_cast<uint8_t>(channels);
        data->segments = segments;
        const std::vector<LSample> samples = Samples();
        const int ch = channels;
        const int32_t r = rate;
        data->openReader = [samples, ch, r] {
            return LSoundSource(new LVectorSource(samples, r, static_cast<uint8_t>(ch)));
        };
        const std::string path = folder.Path();
        data->graphPath = [path](uint16_t cut) {
            return path + "/" + std::to_string(cut) + ".grf";
        };
        return data;
    }
};

// Random peaks that stay the same within each 256-frame block, so whole-block columns give the
// same peaks from samples and from the peak files.
std::vector<LSample> BlockPeaks(size_t frames, int channels, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<LSample> level(0, FullScale);
    std::vector<LSample> samples(frames * size_t(channels));
    for (size_t block = 0; block * 256 < frames; ++block)
        for (int ch = 0; ch < channels; ++ch) {
            const LSample hi = level(random), lo = -level(random);
            for (size_t f = block * 256; f < std::min(frames, block * 256 + 256); ++f)
                samples[f * size_t(channels) + size_t(ch)] = (f % 2) ? hi : lo;
        }
    return samples;
}

TEST(WaveColumns, PixelMapping) {
    LWaveMapping map;
    map.width = 100;
    EXPECT_EQ(map.Column(5), -1); // no view yet
    map.SetView(1000, 10000);     // 100 columns over 10000 frames
    EXPECT_EQ(map.origin, 10);
    EXPECT_EQ(map.Column(1000), 0);
    EXPECT_EQ(map.Column(1099), 0);
    EXPECT_EQ(map.Column(1100), 1);
    EXPECT_EQ(map.Column(999), -1);
    EXPECT_EQ(map.Column(1000000), 100);
    EXPECT_EQ(map.Frame(0), 1000);
    EXPECT_EQ(map.Frame(100), 11000);
    map.width = 4; // a width of 8 or less counts as 8
    map.SetView(0, 80);
    EXPECT_DOUBLE_EQ(map.scale, 0.1);
    // Long documents: frame x scale stays exact in 64 bits (10 hours at 96 kHz).
    map.width = 2000;
    map.SetView(0, int64_t(10) * 3600 * 96000);
    EXPECT_EQ(map.Column(int64_t(10) * 3600 * 96000 - 1), 1999);
    EXPECT_EQ(map.Frame(1000), int64_t(5) * 3600 * 96000);
}

TEST(WaveColumns, CloseZoomFromSamples) {
    // 10 columns of 10 frames; column c peaks at c * 50000 up and c * 20000 down.
    std::vector<LSample> samples;
    for (int c = 0; c < 10; ++c)
        for (int f = 0; f < 10; ++f)
            samples.push_back(f == 3 ? c * 50000 : (f == 7 ? -c * 20000 : 0));
    LWaveMapping map;
    map.width = 10;
    map.SetView(0, 100);
    uint8_t upper[10], lower[10];
    LVectorSource source(samples, 8000, 1);
    LFillColumnsFromSamples(source, map, 0, 10, kWavePosNeg, false, upper, lower);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(upper[c], std::min(255, (c * 50000) >> 11)) << c;
        EXPECT_EQ(lower[c], std::min(255, (c * 20000) >> 11)) << c;
    }
    // Vertical zoom: eight times higher, saturating above one eighth of full scale.
    LFillColumnsFromSamples(source, map, 0, 10, kWavePosNeg, true, upper, lower);
    EXPECT_EQ(upper[1], 50000 >> 8);
    EXPECT_EQ(upper[9], 255);
    EXPECT_EQ(lower[9], 255);
    EXPECT_EQ(lower[1], 20000 >> 8);

    // Left/right: channel magnitudes; with a mono source it is drawn as +/-.
    std::vector<LSample> stereo = {100000, -300000, -200000, 4000};
    LVectorSource two(stereo, 8000, 2);
    map.width = 8;
    map.SetView(0, 8); // one frame a column
    LFillColumnsFromSamples(two, map, 0, 2, kWaveLeftRight, false, upper, lower);
    EXPECT_EQ(upper[0], 100000 >> 11);
    EXPECT_EQ(lower[0], 300000 >> 11);
    EXPECT_EQ(upper[1], 200000 >> 11);
    EXPECT_EQ(lower[1], 4000 >> 11);
    LVectorSource one(std::vector<LSample>{-100000, 50000}, 8000, 1);
    LFillColumnsFromSamples(one, map, 0, 2, kWaveLeftRight, false, upper, lower);
    EXPECT_EQ(upper[0], 0);
    EXPECT_EQ(lower[0], 100000 >> 11);
}

// The same audio gives the same columns from its samples and from its peak files.
TEST(WaveColumns, FarZoomFromPeakFilesAgreesWithSamples) {
    for (int channels : {1, 2}) {
        for (int mode : {kWavePosNeg, kWaveLeftRight}) {
            TestDocument doc;
            doc.channels = channels;
            const uint16_t a = doc.AddCut(BlockPeaks(256 * 40, channels, 1));
            const uint16_t b = doc.AddCut(BlockPeaks(256 * 64, channels, 2));
            doc.segments = {{a, 256 * 40, 0x1000000, 0},
                            {kSilenceCut, 256 * 8, 0x1000000, 0},
                            {b, 256 * 30, 0x1000000, 256 * 10}};
            const auto data = doc.Data();
            LWaveMapping map;
            map.width = 39;
            map.SetView(0, 256 * 2 * 39); // two blocks a column
            std::vector<uint8_t> u1(39), l1(39), u2(39), l2(39);
            LSoundSource reader = data->openReader();
            LFillColumnsFromSamples(*reader, map, 0, 39, mode, false, u1.data(), l1.data());
            LFillColumnsFromGraphs(*data, map, 0, 39, mode, false, u2.data(), l2.data());
            EXPECT_EQ(u1, u2) << channels << " " << mode;
            EXPECT_EQ(l1, l2) << channels << " " << mode;
            EXPECT_EQ(u2[21], 0); // the silent segment
            // Starting in the middle of the document as a scroll would.
            LFillColumnsFromGraphs(*data, map, 30, 39, mode, false, u2.data(), l2.data());
            EXPECT_EQ(std::vector<uint8_t>(u1.begin() + 30, u1.end()),
                      std::vector<uint8_t>(u2.begin() + 30, u2.end()));
        }
    }
}

TEST(WaveColumns, FarZoomGainsAndMissingFiles) {
    TestDocument doc;
    const uint16_t cut = doc.AddCut(std::vector<LSample>(256 * 4, 400000)); // peak byte 195
    LWaveMapping map;
    map.width = 8;
    map.SetView(0, 512 * 8); // 512 frames a column
    uint8_t upper[8], lower[8];
    // Half gain halves the bytes; a gain below 1/256 draws as silence (no division by zero), and
    // the next segment in the same column still counts.
    doc.segments = {{cut, 512, 0x800000, 0}, {cut, 256, 0xFFFF, 0}, {cut, 768, 0x1000000, 256}};
    LFillColumnsFromGraphs(*doc.Data(), map, 0, 8, kWavePosNeg, false, upper, lower);
    EXPECT_EQ(upper[0], 195 / 2);
    EXPECT_EQ(upper[1], 195); // the tiny-gain block next to one at full gain
    EXPECT_EQ(upper[2], 195);
    EXPECT_EQ(upper[3], 0); // beyond the data
    doc.segments = {{cut, 1024, 0xFFFF, 0}};
    LFillColumnsFromGraphs(*doc.Data(), map, 0, 8, kWavePosNeg, false, upper, lower);
    EXPECT_EQ(upper[0], 0);
    // Vertical zoom scales by eight and saturates.
    doc.segments = {{cut, 1024, 0x1000000, 0}};
    LFillColumnsFromGraphs(*doc.Data(), map, 0, 8, kWavePosNeg, true, upper, lower);
    EXPECT_EQ(upper[0], 255);
    // A cut without its peak file reads as silence.
    doc.segments = {{7, 1024, 0x1000000, 0}};
    LFillColumnsFromGraphs(*doc.Data(), map, 0, 8, kWavePosNeg, false, upper, lower);
    EXPECT_EQ(upper[0], 0);
}

TEST(WaveColumns, SmallViewMagnitudes) {
    LVectorSource source(std::vector<LSample>{1024 * 7, -1024 * 9, 260000, -261121}, 8000, 1);
    LWaveMapping map;
    map.width = 8;
    map.SetView(0, 8);
    uint8_t magnitude[4];
    LFillMagnitudes(source, map, 0, 4, magnitude);
    EXPECT_EQ(std::vector<uint8_t>(magnitude, magnitude + 4),
              (std::vector<uint8_t>{7, 9, 253, 255}));
}

class WaveWindow : public ::testing::Test {
protected:
    test::LUiAppFirst app;
};

TEST_F(WaveWindow, ThreadFillsFromSamplesUpToWidthTimes256ThenFromPeakFiles) {
    TestDocument doc;
    std::vector<LSample> samples = BlockPeaks(256 * 120, 1, 3);
    const uint16_t cut = doc.AddCut(samples);
    doc.segments = {{cut, 256 * 120, 0x1000000, 0}};
    // Peak files that differ from the samples tell which path drew.
    test::WriteFileBytes(doc.folder.File("0.grf"), std::vector<uint8_t>(120 * 2, 255));
    LSEWaveWindow window;
    window.resize(102, 50); // 100 columns
    window.show();
    window.Start(doc.Data(), kWavePosNeg, false);
    window.RequestView(0, 100 * 256);
    ASSERT_TRUE(window.WaitIdle(5000));
    EXPECT_NE(window.Upper(), std::vector<uint8_t>(100, 255)); // samples
    window.RequestView(0, 100 * 256 + 1);
    ASSERT_TRUE(window.WaitIdle(5000));
    EXPECT_EQ(window.Upper(), std::vector<uint8_t>(100, 255)); // peak files
}

TEST_F(WaveWindow, ScrollRecomputesOnlyUncoveredColumns) {
    TestDocument doc;
    const uint16_t cut = doc.AddCut(BlockPeaks(20000, 1, 4));
    doc.segments = {{cut, 20000, 0x1000000, 0}};
    const auto data = doc.Data();
    LSEWaveWindow window;
    window.resize(102, 50);
    window.show();
    window.Start(data, kWavePosNeg, false);
    window.RequestView(0, 5000); // 50 frames a column
    ASSERT_TRUE(window.WaitIdle(5000));
    window.TakeComputedColumns();
    for (int64_t start : {500, 300, 5000, 4900}) { // right 10, left 4, far, left 2
        window.RequestView(start, 5000);
        ASSERT_TRUE(window.WaitIdle(5000));
        const int computed = window.TakeComputedColumns();
        std::vector<uint8_t> upper(100), lower(100);
        LSoundSource reader = data->openReader();
        LFillColumnsFromSamples(*reader, window.Mapping(), 0, 100, kWavePosNeg, false, upper.data(),
                                lower.data());
        EXPECT_EQ(window.Upper(), upper) << start;
        EXPECT_EQ(window.Lower(), lower) << start;
        const int expectedAtMost = start == 500 ? 11 : start == 300 ? 5 : start == 5000 ? 100 : 3;
        EXPECT_LE(computed, expectedAtMost) << start;
        EXPECT_GT(computed, 0) << start;
    }
}

struct Drag {
    LSEWaveWindow& window;
    std::vector<int> codes;
    explicit Drag(LSEWaveWindow& w) : window(w) {
        QObject::connect(&window, &LSEWaveWindow::notify,
                         [this](int code) { codes.push_back(code); });
    }
    void Press(int x, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(&window, Qt::LeftButton, m, {x, 20});
    }
    void Move(int x, Qt::KeyboardModifiers m = {}) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 20), window.mapToGlobal(QPointF(x, 20)),
                      Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(&window, &e);
    }
    void Hover(int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 20), window.mapToGlobal(QPointF(x, 20)),
                      Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&window, &e);
    }
    void Release(int x, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(&window, Qt::LeftButton, m, {x, 20});
    }
};

TEST_F(WaveWindow, MouseSelectionWithShiftEdgesAndDragScroll) {
    TestDocument doc;
    const uint16_t cut = doc.AddCut(std::vector<LSample>(10000, 1000));
    doc.segments = {{cut, 10000, 0x1000000, 0}};
    LSEWaveWindow window;
    window.resize(102, 50); // column c at x = c + 1, 100 frames a column
    window.show();
    window.Start(doc.Data(), kWavePosNeg, false);
    window.SetDataLength(10000);
    window.RequestView(0, 10000);
    ASSERT_TRUE(window.WaitIdle(5000));
    Drag drag(window);

    // A plain drag from column 20 to 60 selects, and the cursor goes where the button came up.
    drag.Press(21);
    drag.Move(41);
    drag.Move(61);
    drag.Release(61);
    EXPECT_EQ(window.SelectionStart(), 2000);
    EXPECT_EQ(window.SelectionEnd(), 6000);
    EXPECT_EQ(window.CursorStart(), 6000);
    EXPECT_EQ(drag.codes, (std::vector<int>{8, 8, 2}));

    // Shift+click extends from the anchor (the plain press at 2000) without moving the cursor.
    drag.codes.clear();
    drag.Press(11, Qt::ShiftModifier);
    drag.Release(11, Qt::ShiftModifier);
    EXPECT_EQ(window.SelectionStart(), 1000);
    EXPECT_EQ(window.SelectionEnd(), 2000);
    EXPECT_EQ(window.CursorStart(), 6000);
    EXPECT_EQ(drag.codes, (std::vector<int>{2}));

    // Grab the end edge and drag it past the start: start > end until the button comes up.
    window.SetSelectionStart(3000);
    window.SetSelectionEnd(5000);
    drag.Hover(51);
    drag.Press(51);
    EXPECT_EQ(window.CursorStart(), 5000);
    drag.Move(21);
    EXPECT_EQ(window.SelectionStart(), 3000);
    EXPECT_EQ(window.SelectionEnd(), 2000);
    drag.Release(21);
    EXPECT_EQ(window.SelectionStart(), 2000);
    EXPECT_EQ(window.SelectionEnd(), 3000);

    // Beyond the right edge while dragging: 4 once, then 5 when back inside.
    drag.codes.clear();
    drag.Press(81);
    drag.Move(100);
    drag.Move(120);
    drag.Move(90);
    drag.Move(-5);
    drag.Release(-5);
    EXPECT_EQ(drag.codes, (std::vector<int>{4, 8, 8, 5, 8, 6, 8, 7, 2}));
    EXPECT_EQ(window.SelectionStart(), 0);
    EXPECT_EQ(window.SelectionEnd(), 8000);
}

TEST_F(WaveWindow, PaintsWithTheViewColours) {
    TestDocument doc;
    const uint16_t cut = doc.AddCut(std::vector<LSample>(5000, 0));
    doc.segments = {{cut, 5000, 0x1000000, 0}};
    LSEWaveWindow window;
    window.resize(102, 41);
    window.show();
    window.Start(doc.Data(), kWavePosNeg, false);
    window.SetDataLength(5000);
    window.SetSelectionStart(2000);
    window.SetSelectionEnd(3000);
    window.SetCursorRange(1000, 0);
    window.RequestView(0, 10000); // half the view lies beyond the data
    ASSERT_TRUE(window.WaitIdle(5000));
    QApplication::processEvents();
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto at = [&](int column, int y) { return QColor(image.pixel(column + 1, y)); };
    EXPECT_EQ(at(5, 5), QColor(0, 0, 0));         // plain background
    EXPECT_EQ(at(5, 20), QColor(102, 255, 102));  // the (silent) wave line in the middle
    EXPECT_EQ(at(25, 5), QColor(5, 95, 167));     // selected background
    EXPECT_EQ(at(25, 20), QColor(255, 255, 255)); // selected wave
    EXPECT_EQ(at(10, 5), QColor(255, 255, 17));   // cursor line
    EXPECT_EQ(at(75, 5), window.palette().color(QPalette::Button)); // no data
    window.Stop();
    const QImage stopped = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(QColor(stopped.pixel(6, 5)), QColor(0, 0, 0)); // disabled: gray
}

TEST_F(WaveWindow, SmallViewFillsAndClicksSetTheCursor) {
    std::vector<LSample> samples(4000, 0);
    for (size_t i = 2000; i < 4000; ++i)
        samples[i] = 1024 * 100;
    LWaveWindow window;
    window.resize(42, 30); // 40 columns of 100 frames
    window.show();
    window.Start(LSoundSource(new LVectorSource(samples, 8000, 1)));
    window.SetDataLength(4000);
    window.RequestView(0, 4000);
    ASSERT_TRUE(window.WaitIdle(5000));
    const auto magnitudes = window.Magnitudes();
    ASSERT_EQ(magnitudes.size(), 40u);
    EXPECT_EQ(magnitudes[5], 0);
    EXPECT_EQ(magnitudes[30], 100);
    QSignalSpy clicks(&window, &LWaveWindow::notify);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(11, 10));
    EXPECT_EQ(window.CursorStart(), 1000);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.front().front().toInt(), 2);
}

TEST_F(WaveWindow, MarkerStripHoverClickAndSelectionDrag) {
    LSEPlainWindow strip;
    strip.resize(102, 12); // 100 columns over 10 s at 1000 Hz: 100 frames a column
    strip.show();
    strip.Start(1000);
    strip.SetBookmarks({2000});       // column 20, x 21
    strip.SetRegions({{5000, 7000}}); // x 51 and x 71
    strip.SetSelection(3000, 4000);   // x 31 and x 41
    strip.SetCursor(9000);            // x 91
    strip.RequestView(0, 10000);
    ASSERT_TRUE(strip.WaitIdle(5000));
    QApplication::processEvents();

    std::vector<std::pair<int, int>> over; // (marker, number); (-1, 0) for nothing
    QObject::connect(
        &strip, &LSEPlainWindow::overMarker,
        [&](LSEPlainWindow::Marker m, int n, QPoint) { over.emplace_back(int(m), n); });
    QObject::connect(&strip, &LSEPlainWindow::overNothing, [&] { over.emplace_back(-1, 0); });
    std::vector<int> clicked;
    QObject::connect(&strip, &LSEPlainWindow::bookmarkClicked,
                     [&](int n) { clicked.push_back(n); });
    std::vector<std::pair<int64_t, int64_t>> dragged;
    QObject::connect(&strip, &LSEPlainWindow::selectionDragged,
                     [&](int64_t f, int64_t fixed) { dragged.emplace_back(f, fixed); });

    const auto move = [&](int x, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 5), strip.mapToGlobal(QPointF(x, 5)),
                      Qt::NoButton, buttons, {});
        QApplication::sendEvent(&strip, &e);
    };
    for (int x : {23, 50, 74, 10})
        move(x);
    EXPECT_EQ(over, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {-1, 0}}));
    move(21);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(21, 5));
    EXPECT_EQ(clicked, std::vector<int>{1});

    // Drag the selection's end marker: the start stays fixed.
    move(40);
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(40, 5));
    move(61, Qt::LeftButton);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(61, 5));
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], (std::pair<int64_t, int64_t>{6000, 3000}));

    const QImage image = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(image.pixel(21, 9)), QColor(102, 255, 102)); // bookmark
    EXPECT_EQ(QColor(image.pixel(91, 9)), QColor(250, 255, 5));   // cursor
    EXPECT_EQ(QColor(image.pixel(32, 9)), QColor(255, 255, 255)); // selection start
    EXPECT_EQ(
        LSEPlainWindow::TooltipText(LSEPlainWindow::Marker::kRegionEnd, "0:00:07.00", "Intro"),
        "<0:00:07.00\nIntro");
}

} // namespace
} // namespace sonetto
