// Finding one's way in a file window: the time ruler at three zooms, on the main view's own
// mapping; the mouse wheel's scrolling and zooming around the pointer; the scroll bar's thumb as
// long as the visible part; the overview's frame around it; the amplitude scale's marks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "document/LSEFile.h"
#include "stream/LSoundTime.h"
#include "support/LCutTankFolder.h"
#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"
#include "views/LAmplitudeScale.h"
#include "views/LSEFileWindow.h"
#include "views/LSEWaveWindow.h"
#include "views/LTimeRuler.h"

namespace sonetto {
namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kLength = 20 * kRate; // 20 s

class FileWindowNavigation : public ::testing::Test {
protected:
    FileWindowNavigation() {
        file.audio = test::MakeDocument(std::vector<int32_t>(size_t(kLength), 0x10000), kRate, 1);
        file.ShowWhole();
        window.resize(800, 400);
        window.show();
        window.WavApply();
    }
    ~FileWindowNavigation() override { window.StopViews(); }

    // The main view has taken the file window's view.
    void Settle() { ASSERT_TRUE(window.MainView()->WaitIdle(5000)); }
    void Wheel(int x, int delta, Qt::KeyboardModifiers modifiers) {
        QWidget* view = window.MainView();
        const QPointF at(x, view->height() / 2);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }
    int64_t Length() const { return int64_t(file.viewEnd) - file.viewStart; }

    test::LUiAppFirst app;
    test::LTempSettings settings;
    test::LCutTankFolder tank;
    LSEFile file;
    LSEFileWindow window{file};
};

// Digits after the point of a label ("0:00:12.5" has one).
int Decimals(const std::string& label) {
    const size_t point = label.find('.');
    return point == std::string::npos ? 0 : int(label.size() - point - 1);
}

TEST_F(FileWindowNavigation, RulerLabelsFollowTheZoomOnTheMainViewsMapping) {
    struct Zoom {
        int32_t start, end;
    };
    // The whole 20 s, one second, and ten milliseconds; the decimals of every label there.
    const Zoom zooms[] = {{0, kLength}, {10 * kRate, 11 * kRate}, {441000, 441441}};
    const int expected[] = {0, 1, 3};
    const QFontMetrics metrics = window.Ruler()->fontMetrics();
    int64_t lastStep = INT64_MAX;
    for (size_t z = 0; z < std::size(zooms); ++z) {
        window.SetViewRange(zooms[z].start, zooms[z].end);
        Settle();
        const LWaveMapping map = window.MainView()->Mapping();
        std::vector<LRulerTick> labels;
        for (const LRulerTick& tick : window.Ruler()->Ticks())
            if (tick.major)
                labels.push_back(tick);
        ASSERT_GE(labels.size(), 3u) << z;
        int64_t step = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(Decimals(labels[i].label), expected[z]) << labels[i].label;
            LSoundTime time;
            time.SetText(labels[i].label);
            const int64_t frame = int64_t(time.GetMilliseconds()) * kRate / 1000;
            EXPECT_GE(frame, zooms[z].start);
            EXPECT_LE(frame, zooms[z].end);
            // Where the main view draws that frame (the time may lie inside it, when a frame is
            // wider than a pixel).
            EXPECT_NEAR(labels[i].x, map.Column(frame) + 1, map.scale + 1) << labels[i].label;
            if (i > 0) {
                LSoundTime before;
                before.SetText(labels[i - 1].label);
                const int64_t gap = time.GetMilliseconds() - before.GetMilliseconds();
                if (step == 0)
                    step = gap;
                EXPECT_EQ(gap, step) << "evenly spaced";
                // The labels do not run into each other.
                EXPECT_GE(labels[i].x - labels[i - 1].x,
                          metrics.horizontalAdvance(QString::fromStdString(labels[i - 1].label)));
            }
        }
        EXPECT_LT(step, lastStep) << "closer zoom, shorter steps";
        lastStep = step;
    }
}

TEST_F(FileWindowNavigation, WheelScrollsInTimeAndCtrlWheelZoomsAroundThePointer) {
    window.SetViewRange(4 * kRate, 8 * kRate);
    Settle();
    Wheel(100, -120, Qt::NoModifier); // one notch down: on by an eighth of the view
    EXPECT_EQ(file.viewStart, 4 * kRate + kRate / 2);
    EXPECT_EQ(Length(), 4 * kRate);
    Wheel(100, 240, Qt::ShiftModifier); // two notches up with Shift: back a quarter
    EXPECT_EQ(file.viewStart, 3 * kRate + kRate / 2);
    EXPECT_EQ(Length(), 4 * kRate);

    // Ctrl: the frame under the pointer stays under it, at half or twice the length.
    Settle();
    const int x = window.MainView()->width() / 3;
    const int64_t under = window.MainView()->Mapping().Frame(x - 1);
    Wheel(x, 120, Qt::ControlModifier);
    EXPECT_EQ(Length(), 2 * kRate);
    Settle();
    EXPECT_NEAR(double(window.MainView()->Mapping().Frame(x - 1)), double(under), kRate / 100.0);
    Wheel(x, -240, Qt::ControlModifier);
    EXPECT_EQ(Length(), 8 * kRate);
    Settle();
    EXPECT_NEAR(double(window.MainView()->Mapping().Frame(x - 1)), double(under), kRate / 100.0);
    // Zooming out stops at the whole document.
    Wheel(x, -1200, Qt::ControlModifier);
    EXPECT_EQ(file.viewStart, 0);
    EXPECT_EQ(file.viewEnd, kLength);
    EXPECT_EQ(file.cursor, 0) << "the wheel moves the view, not the cursor";
}

TEST_F(FileWindowNavigation, TheThumbIsTheVisiblePartAndTheOverviewFramesIt) {
    QScrollBar& bar = *window.ScrollBar();
    const auto thumbShare = [&] {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        option.subControls = QStyle::SC_All;
        QStyle* style = bar.style();
        const QRect groove =
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        const QRect thumb =
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        return std::pair{double(thumb.width()) / groove.width(),
                         double(thumb.left() - groove.left()) / groove.width()};
    };
    for (const auto& [start, end] :
         {std::pair{0, kLength / 4}, {kLength / 2, kLength / 2 + kLength / 10}}) {
        window.SetViewRange(start, end);
        const auto [share, place] = thumbShare();
        EXPECT_NEAR(share, double(end - start) / kLength, 0.02) << start;
        EXPECT_NEAR(place, double(start) / kLength, 0.02) << start;
    }

    // Dragging the thumb to the start moves the view there, and the cursor into it.
    std::vector<int32_t> targets;
    QObject::connect(&window, &LSEFileWindow::scrolled, [&](int32_t f) { targets.push_back(f); });
    bar.setSliderPosition(0);
    EXPECT_EQ(file.viewStart, 0);
    EXPECT_EQ(Length(), kLength / 10);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], 0);

    // The overview frames the main view's part of the document in its own colour.
    window.SetViewRange(kLength / 2, kLength / 2 + kLength / 10);
    LSEWaveWindow& overview = *window.Overview();
    ASSERT_TRUE(overview.WaitIdle(5000));
    QApplication::processEvents();
    const QImage picture = overview.grab().toImage();
    const LWaveMapping map = overview.Mapping();
    const QColor frame(255, 160, 0);
    const int left = map.Column(kLength / 2) + 1,
              right = map.Column(kLength / 2 + kLength / 10) + 1;
    EXPECT_EQ(picture.pixelColor(left, picture.height() / 2), frame);
    EXPECT_EQ(picture.pixelColor(right, picture.height() / 2), frame);
    EXPECT_NE(picture.pixelColor((left + right) / 2, picture.height() / 2), frame);
    EXPECT_NE(picture.pixelColor(left / 2, picture.height() / 2), frame);
}

TEST(AmplitudeScale, MarksInPercentOrDecibelsOnTheViewsMapping) {
    // 401 pixels: the middle is row 200, full scale (a column byte of 255) reaches 199 rows up.
    const auto marks = LAmplitudeMarks(401, false, false, false, 14);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].y, 200);
    EXPECT_EQ(marks[0].label, "0%");
    const auto find = [](const std::vector<LScaleMark>& all, const std::string& label) {
        for (const LScaleMark& mark : all)
            if (mark.label == label)
                return mark.y;
        return -1;
    };
    EXPECT_EQ(find(marks, "100%"), 200 - 255 * 401 / 512);
    EXPECT_EQ(find(marks, "-100%"), 200 + 255 * 401 / 512 + 1);
    EXPECT_EQ(find(marks, "50%"), 200 - 128 * 401 / 512);
    // Vertical zoom: the edge is an eighth of full scale.
    EXPECT_EQ(find(LAmplitudeMarks(401, true, false, false, 14), "12.5%"), 200 - 255 * 401 / 512);
    // dB: half of full scale is -6 dB; left/right counts upwards in both halves.
    const auto db = LAmplitudeMarks(401, false, true, true, 14);
    EXPECT_EQ(find(db, "-inf dB"), 200);
    EXPECT_EQ(find(db, "0 dB"), 200 - 255 * 401 / 512);
    EXPECT_EQ(find(db, "-6 dB"), 200 - 128 * 401 / 512);
    // Labels never touch: a small view keeps fewer.
    const auto small = LAmplitudeMarks(61, false, true, false, 14);
    for (size_t i = 1; i < small.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(std::abs(small[i].y - small[j].y), 14) << small[i].label;
}

} // namespace
} // namespace sonetto
