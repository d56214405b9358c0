// The curve editor: where points are drawn and what the mouse does to them, as a table of gestures
// on a widget whose pixels map simply onto the curve (512 x 256: two pixels per x unit).
#include "views/LBrainWaveWindow.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

// Builds the widget's own curve type from plain pairs. Both values are cut to eight bits, so they
// have to lie in 0 to 255.
PointList Curve(std::vector<std::pair<int, int>> points) {
    PointList curve;
    curve.nPoints = static_cast<uint8_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        curve.points[i] = {uint8_t(points[i].first), uint8_t(points[i].second)};
    return curve;
}

// The way back for comparing. It walks Used() and not the whole array, so entries past nPoints do
// not count.
std::vector<std::pair<int, int>> Points(const PointList& curve) {
    std::vector<std::pair<int, int>> points;
    for (const PointList::Point& p : curve.Used())
        points.emplace_back(p.x, p.y);
    return points;
}

class BrainWave : public ::testing::Test {
protected:
    BrainWave() {
        window.resize(512, 256);
        window.show();
    }
    // The pixel of a curve position on the 512 x 256 widget.
    static QPoint At(int x, int y) { return {2 * x + 1, 255 - y}; }

    // Declared before the window, as the widget needs a running application when it is built and
    // until it is destroyed.
    test::LUiAppFirst app;
    LBrainWaveWindow window;
};

TEST_F(BrainWave, MapsTheCurveOntoTheArea) {
    struct Case {
        QSize size;
        bool sunken;
        int areaWidth, areaHeight;
    };
    // A sunken frame takes one pixel from each direction, 101 x 51 leaving 100 x 50. The width
    // stops at 2048 however wide the widget is, and neither side falls below 1, even for a sunken
    // 1 x 1.
    for (const Case c : {Case{{512, 256}, false, 512, 256}, Case{{101, 51}, true, 100, 50},
                         Case{{4000, 1}, false, 2048, 1}, Case{{1, 1}, true, 1, 1}}) {
        LBrainWaveWindow w;
        w.resize(c.size);
        w.SetSunken(c.sunken);
        EXPECT_EQ(w.AreaWidth(), c.areaWidth);
        EXPECT_EQ(w.AreaHeight(), c.areaHeight);
    }
    // The curve's y grows upwards while pixel rows grow downwards, so y = 255 is row 0. With two
    // pixels per unit x = 255 starts at pixel 510, and y = 128 lies on row 255 - 128 = 127.
    EXPECT_EQ(window.PixelOf(0, 255), QPoint(0, 0));
    EXPECT_EQ(window.PixelOf(255, 0), QPoint(510, 255));
    EXPECT_EQ(window.PixelOf(128, 128), QPoint(256, 127));
    EXPECT_EQ(window.PositionAt({256, 127}), (PointList::Point{128, 128}));
    EXPECT_EQ(window.PositionAt({-40, 900}), (PointList::Point{0, 0})) << "outside: the edges";
    EXPECT_EQ(window.PositionAt({9000, -5}), (PointList::Point{255, 255}));
}

TEST_F(BrainWave, GesturesAddMoveAndDeletePoints) {
    enum Kind { Press, Drag, Release, RightPress, RightRelease };
    struct Step {
        Kind kind;
        int x, y; // curve position (of the gesture's end for a drag)
    };
    // The curve before, the gestures and the curve after, with the number of DragEnded signals
    // they must cause. A lastHover of -1 means that the reported position is not checked.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> before;
        std::vector<Step> steps;
        std::vector<std::pair<int, int>> after;
        int dragEnds;
        std::pair<int, int> lastHover = {-1, -1}; // what the last drag reported, when checked
    };
    // 63 points at x = 0, 4, ... 248, all on the bottom. A press at y = 200 is far from each of
    // them, so it could only add a point.
    std::vector<std::pair<int, int>> full;
    for (int i = 0; i < 63; ++i)
        full.emplace_back(i * 4, 0);
    // In the third case the press at (103, 46) is 3 and 4 units away from (100, 50) and takes that
    // point. The drag to y = 300 leaves the widget and is held at 255, and x may reach 255 because
    // a point may share the x of its neighbour. In the right-press case the two releases give two
    // DragEnded signals, although the first press deleted nothing.
    const Case cases[] = {
        {"a press away from the points adds one in x order",
         {{0, 128}, {255, 128}},
         {{Press, 100, 50}, {Release, 100, 50}},
         {{0, 128}, {100, 50}, {255, 128}},
         1},
        {"a new point is dragged at once",
         {{0, 128}, {200, 128}, {255, 128}},
         {{Press, 100, 50}, {Drag, 120, 70}, {Release, 120, 70}},
         {{0, 128}, {120, 70}, {200, 128}, {255, 128}},
         1,
         {120, 70}},
        {"a press within 4 units takes the point; its x stays between its neighbours",
         {{0, 128}, {100, 50}, {255, 128}},
         {{Press, 103, 46}, {Drag, 250, 255}, {Drag, 255, 300}, {Release, 255, 255}},
         {{0, 128}, {255, 255}, {255, 128}},
         1,
         {255, 255}},
        {"the first point keeps x = 0 and the last x = 255",
         {{0, 128}, {255, 128}},
         {{Press, 0, 128},
          {Drag, 60, 10},
          {Release, 60, 10},
          {Press, 255, 130},
          {Drag, 100, 200},
          {Release, 100, 200}},
         {{0, 10}, {255, 200}},
         2,
         {255, 200}},
        {"a right press deletes a middle point but not the ends",
         {{0, 128}, {100, 50}, {255, 128}},
         {{RightPress, 0, 128},
          {RightRelease, 0, 128},
          {RightPress, 255, 128},
          {RightPress, 101, 52},
          {RightRelease, 101, 52}},
         {{0, 128}, {255, 128}},
         2},
        {"no point is added to a curve of 63",
         full,
         {{Press, 130, 200}, {Release, 130, 200}},
         full,
         1},
        {"a new point before the first goes after it",
         {{10, 128}, {255, 128}},
         {{Press, 2, 20}, {Release, 2, 20}},
         {{10, 128}, {2, 20}, {255, 128}},
         1},
    };
    // One window serves all the cases: SetCurve() replaces the curve left by the previous case,
    // and new spies start counting from zero.
    for (const Case& c : cases) {
        window.SetCurve(Curve(c.before));
        QSignalSpy ended(&window, &LBrainWaveWindow::DragEnded);
        QSignalSpy hovered(&window, &LBrainWaveWindow::Hovered);
        for (const Step& s : c.steps) {
            const QPoint p = At(s.x, s.y);
            switch (s.kind) {
            case Press:
                QTest::mousePress(&window, Qt::LeftButton, {}, p);
                break;
            case Drag: {
                // The event is made by hand to look like a move during a drag: no button changes
                // with it, but the left one is held down.
                QMouseEvent move(QEvent::MouseMove, p, window.mapToGlobal(p), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                // sendEvent() returns after the widget has handled the move, so the next step
                // meets the updated curve.
                QApplication::sendEvent(&window, &move);
                break;
            }
            case Release:
                QTest::mouseRelease(&window, Qt::LeftButton, {}, p);
                break;
            case RightPress:
                QTest::mousePress(&window, Qt::RightButton, {}, p);
                break;
            case RightRelease:
                QTest::mouseRelease(&window, Qt::RightButton, {}, p);
                break;
            }
        }
        EXPECT_EQ(Points(window.Curve()), c.after) << c.what;
        EXPECT_EQ(ended.count(), c.dragEnds) << c.what;
        // Only the last signal is compared, as a drag may report several positions on its way.
        if (c.lastHover.first >= 0) {
            ASSERT_FALSE(hovered.isEmpty()) << c.what;
            EXPECT_EQ(hovered.last().at(0).toInt(), c.lastHover.first) << c.what;
            EXPECT_EQ(hovered.last().at(1).toInt(), c.lastHover.second) << c.what;
        }
    }
}

TEST_F(BrainWave, HoveringReportsThePositionAndShowsTheHandOverAPoint) {
    window.SetCurve(Curve({{0, 128}, {100, 50}, {255, 128}}));
    QSignalSpy hovered(&window, &LBrainWaveWindow::Hovered);
    // Two units above the point at (100, 50), near enough for the hand cursor. The position
    // reported is still that of the mouse, 52, and not the point's 50.
    QTest::mouseMove(&window, At(100, 52));
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.last().at(0).toInt(), 100);
    EXPECT_EQ(hovered.last().at(1).toInt(), 52);
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    // Far from all three points, so the arrow has to come back.
    QTest::mouseMove(&window, At(180, 200));
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Points(window.Curve()),
              (std::vector<std::pair<int, int>>{{0, 128}, {100, 50}, {255, 128}}))
        << "hovering changes nothing";
    window.SetCaption("(0:00:01.00, 100 %)");
    // grab() renders the widget at once, so the drawing code runs here with a caption set.
    EXPECT_EQ(window.grab().size(), QSize(512, 256)) << "it paints";
}

} // namespace
} // namespace sonetto
