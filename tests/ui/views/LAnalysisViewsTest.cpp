// The analysis views on the offscreen platform: the temporal picture against a painter of one
// segment per column and row, what painting adds to it and what a moved position line repaints,
// the spectrum curves at their heights, the spectrum view's controls, and both views as child
// windows of the main window driven through the controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>
#include <random>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "document/LSEFile.h"
#include "effects/LSpectrumGraph.h"
#include "support/LCutTankFolder.h"
#include "support/LTempSettings.h"
#include "support/LTestAlsa.h"
#include "support/LWavBuilder.h"
#include "ui/LUiTestApp.h"
#include "views/LFrequencyWindow.h"
#include "views/LSEFFTDlg.h"
#include "views/LSETFFTDlg.h"
#include "views/LTFFTWindow.h"
#include "windows/LMainWindow.h"
#include "windows/LQtMainView.h"

namespace sonetto {
namespace {

// Members are built in the order declared and destroyed in reverse, so the application exists
// before the settings and the folder and outlives them.
class AnalysisViews : public ::testing::Test {
protected:
    test::LUiAppFirst app;
    test::LTempSettings settings;
    test::LCutTankFolder tank;
};

// Lets queued events run. Handling one batch can post another, as closing a window or asking for a
// repaint does, hence several passes and not one.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Temporal data of `length` frames (at 44.1 kHz, B = 1024) with values that change from column to
// column and bin to bin.
LTFFTData RandomData(int32_t length, unsigned seed, int32_t rate = 44100) {
    LTFFTData data;
    // Prepare() sets the number of columns and bins, which the loops below rely on.
    EXPECT_TRUE(data.Prepare(0, length, rate));
    // A fixed seed gives the same data on every run, so a mismatch can be repeated. The values
    // span the whole range of uint16_t.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 65535);
    for (int32_t c = 0; c < data.columns; ++c)
        for (int32_t b = 0; b < data.bins; ++b)
            data.Column(c)[b] = static_cast<uint16_t>(value(random));
    return data;
}

// The picture as one horizontal segment per column and row, from the pixel of the column's first
// frame up to (not including) the pixel of the next column's, in the colour of its value there.
QImage SegmentsPainter(const LTFFTData& data, const LTFFTGraph& g, int32_t brightness) {
    QImage image(g.GetWidth(), g.GetHeight(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Pixels that no segment reaches must be black, or the
    // comparison would depend on leftover memory.
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int64_t c = 0; c < data.columns; ++c) {
        const int32_t x0 = g.PixelOfFrame(g.FirstFrameOf(c));
        // For the last column this asks for the first frame of the column after it, which closes
        // the last segment.
        const int32_t x1 = g.PixelOfFrame(g.FirstFrameOf(c + 1));
        // When there are more columns than pixels, several columns start in the same pixel and
        // have no width. If columns 5, 6 and 7 start in pixel 3 and column 8 in pixel 4, only
        // column 7 is drawn there, so the last one wins.
        if (x1 <= x0)
            continue;
        for (int32_t y = 0; y < g.GetHeight(); ++y) {
            const uint16_t u = data.Column(static_cast<int32_t>(c))[g.ReadBinAtRow(y)];
            painter.setPen(QColor::fromRgb(LTFFTColour(LTFFTColourIndex(u, brightness))));
            // drawLine() paints both of its end points, so the segment stops at x1 - 1 and leaves
            // x1 to the next column.
            painter.drawLine(x0, y, x1 - 1, y);
        }
    }
    return image;
}

TEST_F(AnalysisViews, TemporalPictureEqualsTheSegmentsPixelForPixel) {
    // The rows cover both ways of scaling, columns squeezed into pixels and columns stretched over
    // several, together with the smallest sizes and with low and high sample rates, where the zoom
    // shows a different share of the bins.
    struct Case {
        const char* what;
        int32_t length;
        int32_t rate;
        int width, height;
        bool zoomed;
        int brightness;
    } cases[] = {
        {"more columns than pixels", 44100 * 2, 44100, 121, 81, false, 25},
        {"fewer columns than pixels", 8192, 44100, 301, 97, true, 0},
        {"one column", 1000, 44100, 64, 40, false, 99},
        {"1 x 1", 44100, 44100, 1, 1, true, 50},
        {"a tall narrow window", 44100, 44100, 7, 333, false, 10},
        {"6000 Hz, zoomed", 6000 * 3, 6000, 150, 90, true, 25},
        {"196000 Hz, zoomed", 196000, 196000, 150, 300, true, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LTFFTData data = RandomData(c.length, 7, c.rate);
        LTFFTWindow window(data);
        window.resize(c.width, c.height);
        window.VZoom(c.zoomed);
        window.SetBrightness(c.brightness);
        // Taken after the size and the zoom are set, so the reference uses the same mapping of
        // rows and frames as the window. What is compared is the filling of the pixels, not the
        // mapping. LTFFTBrightness turns the control's value into the one the colour index needs.
        const QImage expected =
            SegmentsPainter(data, window.Graph(), LTFFTBrightness(c.brightness));
        EXPECT_TRUE(window.Picture() == expected);
    }
}

TEST_F(AnalysisViews, TemporalPaintAddsGridPositionAndBorderOverTheKeptPicture) {
    const LTFFTData data = RandomData(3 * 44100 + 500, 3); // three whole seconds and a bit
    LTFFTWindow window(data);
    window.resize(301, 201);
    window.SetPosition(44100 + 22050);
    // The cache key changes when an image is made anew or altered, so an equal key later on proves
    // that the picture was kept.
    const qint64 made = window.Picture().cacheKey();
    const QImage shown = window.grab().toImage();
    const LTFFTGraph g = window.Graph();
    // The data has 132800 frames. On 300 pixels one second is 99.6, two are 199.2 and three are
    // 298.9, and each is cut down to the whole pixel. The position at 66150 frames gives 149.4,
    // hence 149 below.
    ASSERT_EQ(g.SecondColumns(), (std::vector<int32_t>{0, 99, 199, 298}));
    const int positionX = window.PositionPixel();
    EXPECT_EQ(positionX, 149);
    const int rowY = g.ThousandHertzRows().front();
    EXPECT_EQ(QColor(shown.pixel(99, 5)), QColor(184, 134, 11)) << "a second";
    EXPECT_EQ(QColor(shown.pixel(50, rowY)), QColor(112, 128, 144)) << "1000 Hz";
    // The pixels where lines cross fix the order of drawing: the second columns first, then the
    // rows at each 1000 Hz, then the position line. Swapping two of these steps changes the colour
    // at a crossing.
    EXPECT_EQ(QColor(shown.pixel(99, rowY)), QColor(112, 128, 144)) << "rows over columns";
    EXPECT_EQ(QColor(shown.pixel(positionX, rowY)), QColor(0, 255, 0)) << "the line over the grid";
    EXPECT_EQ(QColor(shown.pixel(40, 200)), QColor(Qt::white)) << "bottom edge";
    EXPECT_EQ(QColor(shown.pixel(300, 40)), QColor(Qt::white)) << "right edge";
    EXPECT_EQ(QColor(shown.pixel(40, 0)), QColor(Qt::black)) << "top edge";
    EXPECT_EQ(QColor(shown.pixel(0, 40)), QColor(Qt::black)) << "left edge";
    EXPECT_EQ(shown.pixel(120, 60), window.Picture().pixel(120, 60)) << "the picture elsewhere";

    // The grid and the line are drawn over the picture; only the data, the size, the zoom and
    // the brightness make it again.
    window.SetGrid(false);
    // Moves the line as well, so both kinds of overlay change before the key is compared.
    window.SetPosition(100);
    window.grab();
    EXPECT_EQ(window.Picture().cacheKey(), made);
    const QImage plain = window.grab().toImage();
    EXPECT_EQ(plain.pixel(99, 5), window.Picture().pixel(99, 5)) << "no grid";
    // Brightness goes into the colours of the picture itself, so unlike the grid and the line it
    // has to produce a new image.
    window.SetBrightness(0);
    EXPECT_NE(window.Picture().cacheKey(), made);
}

// Collects the rectangles of the paint events a widget gets.
class PaintRecorder : public QObject {
public:
    // Returns false so that the widget still gets its paint events; the recorder only watches. The
    // type is checked first, because the cast is valid for paint events only.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    // The union of the regions painted since the filter was installed, however many events they
    // came in.
    QRegion painted;
};

TEST_F(AnalysisViews, MovingThePositionRepaintsOnlyTheStripsAroundTheLine) {
    const LTFFTData data = RandomData(44100, 9);
    LTFFTWindow window(data);
    window.resize(401, 151);
    window.SetPosition(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first showing paints the whole window. That has to be over before the recorder is
    // installed, or its full area would count as a repaint caused by the move.
    Settle();
    const qint64 made = window.Picture().cacheKey();
    PaintRecorder recorder;
    window.installEventFilter(&recorder);
    const int before = window.PositionPixel();
    window.SetPosition(22050);
    Settle();
    const int after = window.PositionPixel();
    ASSERT_EQ(after, 200);
    // Each strip is the column of the line with one more on either side. For the new position,
    // 200, that is pixels 199 to 201.
    const QRegion strips = QRegion(before - 1, 0, 3, 151) + QRegion(after - 1, 0, 3, 151);
    // Without this check a window that repainted nothing at all would pass the next one.
    EXPECT_FALSE(recorder.painted.isEmpty());
    // Subtracting the strips leaves whatever was painted outside them, which must be nothing.
    EXPECT_TRUE((recorder.painted - strips).isEmpty())
        << "painted " << recorder.painted.boundingRect().width() << " pixels wide";
    EXPECT_EQ(window.Picture().cacheKey(), made);
    window.removeEventFilter(&recorder);
}

TEST_F(AnalysisViews, SpectrumCurvesLieAtTheirLevelsHeights) {
    LSpectrumLevels levels;
    levels.sampleRate = 44100;
    levels.twoChannels = true;
    for (int32_t k = 0; k < 2048; ++k) {
        levels.levels[size_t(k)] = -30;
        // The array holds 2048 levels of channel 0 followed by 2048 of channel 1.
        levels.levels[size_t(2048 + k)] = k < 1024 ? -127 : -60; // channel 1: the upper half
    }
    // The horizontal zoom, the vertical zoom and the vertical scroll position.
    struct Case {
        int hz, vz, vp;
    } cases[] = {{0, 0, 0}, {1, 1, 10}, {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.hz << " / " << c.vz);
        LFrequencyWindow window;
        window.resize(401, 301);
        window.SetLevels(levels);
        window.SetZoom(c.hz, c.vz);
        window.SetScroll(0, c.vp);
        const QImage shown = window.grab().toImage();
        const LSpectrumGraph& g = window.Graph();
        // Channel 0 has one level throughout, so its curve is a flat line and a single row serves
        // for every x. The two checks that follow make sure the row is inside the view at this
        // zoom and scroll.
        const int y0 = int(g.HeightOf(-30));
        ASSERT_GT(y0, 0);
        ASSERT_LT(y0, 300);
        for (int x : {3, 150, 398})
            EXPECT_EQ(QColor(shown.pixel(x, y0)), QColor(0, 192, 255)) << "x " << x;
        // Channel 1 where its own level is -60; on the bottom edge (under the border) elsewhere.
        for (int x = 0; x < 400; x += 7) {
            // Follows the graph's own path from pixel to bin to level to row, so the check holds
            // at each zoom without fixed coordinates.
            const int y1 = int(g.CurveRow(levels.Level(1, g.BinAt(x))));
            // Rows 0 and 300 are the edges, and where both curves fall on the same row only one
            // colour can show.
            if (y1 > 0 && y1 < 300 && y1 != y0) {
                EXPECT_EQ(QColor(shown.pixel(x, y1)), QColor(255, 64, 64)) << "x " << x;
            }
        }
        EXPECT_EQ(QColor(shown.pixel(200, 300)), QColor(Qt::white)) << "the border is last";
    }
    // The grid under the curves, in its order: a 1000 Hz line crossing a 6 dB line shows.
    LFrequencyWindow window;
    window.resize(401, 301);
    // At -127 both curves lie on the bottom edge and leave the grid free to be sampled.
    levels.levels.fill(-127);
    window.SetLevels(levels);
    const QImage grid = window.grab().toImage();
    const int x1000 = *window.Graph().PixelOfFrequency(1000, 44100);
    const int x100 = *window.Graph().PixelOfFrequency(100, 44100);
    const int y6 = int(window.Graph().HeightOf(-6));
    // Four samples tell the layers apart: the crossing has the colour of the 1000 Hz line, so that
    // line is drawn after the 6 dB line. The next three are the fainter 100 Hz line, the 6 dB line
    // by itself and the background, the last two taken 3 pixels to the side to miss the 100 Hz
    // line.
    EXPECT_EQ(QColor(grid.pixel(x1000, y6)), QColor(186, 186, 186));
    EXPECT_EQ(QColor(grid.pixel(x100, y6 + 3)), QColor(105, 105, 105));
    EXPECT_EQ(QColor(grid.pixel(x100 + 3, y6)), QColor(112, 128, 144));
    EXPECT_EQ(QColor(grid.pixel(x100 + 3, y6 + 3)), QColor(64, 64, 64));
}

TEST_F(AnalysisViews, SpectrumViewControlsLayoutAndZoom) {
    LSEFFTDlg dialog;
    dialog.resize(400, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Frequency Analysis");
    // The buttons are 26 pixels square along the right and bottom edges, so the graph gets 400 -
    // 26 = 374 by 300 - 26 = 274. Each scroll bar gives up two more buttons: 274 - 52 = 222 and
    // 374 - 52 = 322.
    struct Control {
        const char* name;
        QRect geometry;
        const char* tooltip;
    } controls[] = {
        {"id101", {0, 0, 374, 274}, ""},
        {"id104", {374, 0, 26, 222}, "Click to scroll the frequency window vertically"},
        {"id103", {374, 222, 26, 26}, "Vertical Zoom In"},
        {"id105", {374, 248, 26, 26}, "Vertical Zoom Out"},
        {"id107", {0, 274, 322, 26}, "Click to scroll the frequency window horizontally"},
        {"id108", {322, 274, 26, 26}, "Horizontal Zoom In"},
        {"id106", {348, 274, 26, 26}, "Horizontal Zoom Out"},
        {"id109", {374, 274, 26, 26}, "Zoom to Default"},
    };
    for (const Control& c : controls) {
        auto* widget = dialog.findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        EXPECT_EQ(widget->toolTip(), c.tooltip) << c.name;
    }
    const auto button = [&](const char* name) { return dialog.findChild<QToolButton*>(name); };
    auto* horizontal = dialog.findChild<QScrollBar*>("id107");
    auto* vertical = dialog.findChild<QScrollBar*>("id104");
    // A reference to the graph's state, not a copy, so each check below sees the effect of the
    // click before it.
    const LSpectrumGraph& g = dialog.Graph()->Graph();
    EXPECT_FALSE(button("id105")->isEnabled());
    EXPECT_FALSE(button("id106")->isEnabled());
    EXPECT_EQ(horizontal->maximum(), 0) << "nothing scrolls at zoom 0";

    button("id108")->click();
    button("id103")->click();
    button("id103")->click();
    EXPECT_EQ(g.GetHorizontalZoom(), 1);
    EXPECT_EQ(g.GetVerticalZoom(), 2);
    // Two is the highest vertical zoom, so zooming in is switched off there just as zooming out is
    // at 0.
    EXPECT_FALSE(button("id103")->isEnabled());
    EXPECT_TRUE(button("id105")->isEnabled());
    // The full range is 101 steps, and each zoom level halves the page: 101 / 2 gives 50 and 101 /
    // 4 gives 25. The maximum is what the page leaves over, 101 - 50 = 51.
    EXPECT_EQ(horizontal->pageStep(), 50);
    EXPECT_EQ(horizontal->maximum(), 51);
    EXPECT_EQ(vertical->pageStep(), 25);
    // A page is the page and one more; a line is one.
    horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // From 0 a page moves 50 + 1 = 51, and the single step back makes it 50. Vertically a page is
    // 25 + 1 = 26, and a page back returns to 0.
    EXPECT_EQ(horizontal->value(), 51);
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g.GetHorizontalScroll(), 50);
    EXPECT_EQ(g.GetVerticalScroll(), 26);
    vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(g.GetVerticalScroll(), 0);

    // Hovering: the caption at the top right tells the frequency and level under the mouse.
    QTest::mouseMove(dialog.Graph(), QPoint(100, 137));
    // No levels have been set on this dialog, and the caption is still expected to count in 44100
    // Hz. The text is built from the graph's own conversions for the same pixel.
    const QString expected = QString("%1 Hz, %2 dB")
                                 .arg(g.FrequencyAt(100, 44100))
                                 .arg(g.LevelAtValue(g.HoverValue(137)));
    EXPECT_EQ(dialog.Graph()->Caption(), expected);

    // Resets the scroll positions along with both zooms, which brings the page back to the full
    // 101 steps.
    button("id109")->click();
    EXPECT_EQ(g.GetHorizontalZoom(), 0);
    EXPECT_EQ(g.GetVerticalZoom(), 0);
    EXPECT_EQ(g.GetHorizontalScroll(), 0);
    EXPECT_EQ(horizontal->pageStep(), 101);
}

// Writes a 1000 Hz sine as a 16-bit mono file at 44100 Hz and returns the path, so the call can
// stand directly inside LoadFile().
std::string WriteTone(const std::string& path, int seconds) {
    std::vector<int16_t> samples(size_t(seconds) * 44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            8000 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100));
    test::WriteFileBytes(
        path, test::LWavBuilder().Fmt(1, 1, 44100, 16).Data(test::Le16Bytes(samples)).Build());
    return path;
}

TEST_F(AnalysisViews, BothViewsAsChildWindowsOfTheMainWindow) {
    test::LTestAlsa alsa;
    // Written before the views are opened, since the temporal view takes its zoom, brightness and
    // grid from them. The controls below change all three, so the values stored at closing can be
    // told from these.
    SettingsWrite(keys::Settings::kPlayWhenOpen, false);
    SettingsWrite(keys::Settings::kTFFTFullZoomOn, true);
    SettingsWrite(keys::Settings::kTFFTVScroll, 80);
    SettingsWrite(keys::Settings::kGridToggle, false);
    LQtMainView view;
    LMainWindow& w = view.Window();
    w.resize(900, 700);
    w.show();
    MainDialog& c = view.Controller();
    bool askOnce = true;
    ASSERT_TRUE(c.LoadFile(WriteTone(tank.File("tone.wav"), 2), askOnce));
    LSEFile& file = *c.GetActiveFile();

    c.ExecuteCommand(cmd::kFrequencyAnalysis);
    LSEFFTDlg* spectrum = view.SpectrumView();
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->parentWidget()->windowTitle(), "Frequency Analysis");
    // 1 kHz is bin 92.9 of 4096 frames.
    EXPECT_GE(spectrum->Graph()->Levels().Level(0, 93), -10);
    // Moving the cursor makes the open spectrum view analyse again from the new place. The file
    // has 2 x 44100 = 88200 frames, so no sound is left there.
    c.SetCursorPosition(88200); // the end: nothing but zeros
    EXPECT_EQ(spectrum->Graph()->Levels().Level(0, 93), -127);

    // The temporal analysis covers the selection, here the first second, and Reselect must bring
    // back exactly this range later.
    file.SetSelection(0, 44100, 0);
    c.ExecuteCommand(cmd::kTemporalAnalysis);
    LSETFFTDlg* temporal = view.TemporalView();
    ASSERT_NE(temporal, nullptr);
    EXPECT_EQ(temporal->parentWidget()->windowTitle(), "Temporal Frequency Analysis");
    // The window of the file itself and the two analysis views.
    EXPECT_EQ(w.MdiArea()->subWindowList().size(), 3);
    const auto button = [&](const char* name) { return temporal->findChild<QToolButton*>(name); };
    auto* slider = temporal->findChild<QSlider*>("id105");
    ASSERT_NE(slider, nullptr);
    struct Tooltip {
        const char* name;
        const char* text;
    } tooltips[] = {
        {"id102", "Reselect this analysis region in the audio waveform"},
        {"id103", "Zoom In to the 0 - 4000Hz range"},
        {"id104", "Zoom Out to see the full graph"},
        {"id105", "Change the brightness level of the graph"},
        {"id107", "Toggle the gridlines on or off"},
    };
    for (const Tooltip& t : tooltips)
        EXPECT_EQ(temporal->findChild<QWidget*>(t.name)->toolTip(), t.text) << t.name;
    ASSERT_NE(temporal->findChild<QStatusBar*>("id106"), nullptr);
    // The stored settings.
    EXPECT_TRUE(button("id103")->isChecked());
    EXPECT_TRUE(temporal->Graph()->IsZoomed());
    EXPECT_EQ(slider->value(), 80);
    EXPECT_FALSE(button("id107")->isChecked());

    // The controls change the controller's view state, which the view shows.
    button("id104")->click();
    EXPECT_FALSE(c.GetTemporalState().zoomed);
    EXPECT_FALSE(temporal->Graph()->IsZoomed());
    EXPECT_TRUE(button("id104")->isChecked());
    // A page of the slider is 15, so 80 goes down to 65.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(c.GetTemporalState().brightness, 65);
    button("id107")->click();
    EXPECT_TRUE(c.GetTemporalState().grid);

    // The read-out, a click and Reselect.
    LTFFTWindow* graph = temporal->Graph();
    QTest::mouseMove(graph, QPoint(40, 30));
    // The status bar carries the text that the graph gives for the pixel under the mouse.
    EXPECT_EQ(temporal->StatusBar()->currentMessage().toStdString(),
              graph->Graph().HoverText(40, 30));
    QTest::mouseClick(graph, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(file.cursor, graph->Graph().FrameAtClick(40));
    // Frames to pixels truncate both ways: the line stands on the clicked column or just left.
    EXPECT_EQ(graph->PositionPixel(), 39);
    // Replaces the selection with a single frame, so that Reselect has something to restore; the
    // cursor is passed through unchanged.
    file.SetSelection(5, 6, file.cursor);
    button("id102")->click();
    EXPECT_EQ(file.selectionStart, 0);
    EXPECT_EQ(file.selectionEnd, 44100);

    // Closed by the user: the settings keep the state.
    temporal->parentWidget()->close();
    // The view is gone only once the events have run. The pointers temporal and graph must not be
    // used after this.
    Settle();
    EXPECT_EQ(view.TemporalView(), nullptr);
    EXPECT_EQ(c.GetTemporalFile(), nullptr);
    // These are the values the controls left behind, each different from the one written at the
    // start.
    EXPECT_FALSE(SettingsRead(keys::Settings::kTFFTFullZoomOn));
    EXPECT_EQ(SettingsRead(keys::Settings::kTFFTVScroll), 65);
    EXPECT_TRUE(SettingsRead(keys::Settings::kGridToggle));

    // Closing the file with both views open closes them, and nothing else is left.
    c.ExecuteCommand(cmd::kTemporalAnalysis);
    // The spectrum view has stayed open since the beginning, so with this one both are open when
    // the file is closed.
    ASSERT_NE(view.TemporalView(), nullptr);
    c.ExecuteCommand(cmd::kClose);
    Settle();
    EXPECT_EQ(view.SpectrumView(), nullptr);
    EXPECT_EQ(view.TemporalView(), nullptr);
    EXPECT_FALSE(c.IsSpectrumViewOpen());
    EXPECT_TRUE(w.MdiArea()->subWindowList().isEmpty());
}

} // namespace
} // namespace sonetto
