#include "views/LFileWindowZoom.h"

#include <gtest/gtest.h>

namespace sonetto {
namespace {

TEST(FileWindowZoom, ZoomCommands) {
    const int32_t length = 100000;
    // Zoom in halves the view around the cursor, down to 100 frames.
    EXPECT_EQ(LZoomIn({0, 100000}, 50000, length), (LViewRange{25000, 75000}));
    EXPECT_EQ(LZoomIn({0, 150}, 10, length), (LViewRange{0, 100}));
    LViewRange view{0, length};
    for (int i = 0; i < 20; ++i)
        view = LZoomIn(view, 60000, length);
    EXPECT_EQ(view.end - view.start, 100);
    // Near the end the view stops at the length.
    EXPECT_EQ(LZoomIn({0, 100000}, 99000, length), (LViewRange{74000, 100000}));
    // Zoom out from a view wider than half the document shows it all from the clamped start.
    EXPECT_EQ(LZoomOut({30000, 90000}, length), (LViewRange{5000, 100000}));
    EXPECT_EQ(LZoomOut({10000, 20000}, length), (LViewRange{5000, 25000}));
    // Zoom to selection needs a selection; both ends 0 is none.
    EXPECT_EQ(LZoomToSelection({1, 2}, 0, 0, length), (LViewRange{1, 2}));
    EXPECT_EQ(LZoomToSelection({1, 2}, 500, 400, length), (LViewRange{1, 2}));
    EXPECT_EQ(LZoomToSelection({1, 2}, 400, 500, length), (LViewRange{400, 500}));
    EXPECT_EQ(LZoomFull(length), (LViewRange{0, length}));
    EXPECT_EQ(LClampViewRange(-5, 200000, length), (LViewRange{0, length}));
}

TEST(FileWindowZoom, WheelScrollsAndZoomsAroundTheFrameUnderThePointer) {
    const int32_t length = 100000;
    EXPECT_EQ(LScrollView({10000, 20000}, 5000, length), (LViewRange{15000, 25000}));
    EXPECT_EQ(LScrollView({10000, 20000}, -50000, length), (LViewRange{0, 10000}));
    EXPECT_EQ(LScrollView({10000, 20000}, 500000, length), (LViewRange{90000, 100000}));
    // Frame 30000 at a quarter of the width stays there: in to half, out to double.
    EXPECT_EQ(LZoomAround({20000, 60000}, 30000, 0.25, 0.5, length), (LViewRange{25000, 45000}));
    EXPECT_EQ(LZoomAround({20000, 60000}, 30000, 0.25, 2.0, length), (LViewRange{10000, 90000}));
    // Never below 100 frames nor beyond the document, and kept inside it.
    EXPECT_EQ(LZoomAround({1000, 1150}, 1075, 0.5, 0.5, length), (LViewRange{1025, 1125}));
    EXPECT_EQ(LZoomAround({0, 80000}, 70000, 0.9, 4.0, length), (LViewRange{0, length}));
    EXPECT_EQ(LZoomAround({90000, 100000}, 99000, 0.9, 1.5, length), (LViewRange{85000, 100000}));
}

TEST(FileWindowZoom, ScrollBarOnLongDocuments) {
    // 10 hours at 48 kHz: the bar counts in units that keep its numbers small.
    const int32_t length = 10 * 3600 * 48000;
    const LViewRange view{length / 2, length / 2 + length / 10};
    const LScrollBarView bar = LScrollBarFor(view, length);
    EXPECT_EQ(bar.unit, length / 100000);
    EXPECT_LE(bar.maximum + bar.pageStep, 100001);
    EXPECT_NEAR(double(bar.pageStep) / (bar.maximum + bar.pageStep), 0.1, 1e-4);
    EXPECT_NEAR(double(bar.value) / bar.maximum, 0.5 / 0.9, 1e-4);
    EXPECT_EQ(LViewAtThumb(bar, 0, view, length), (LViewRange{0, length / 10}));
    EXPECT_EQ(LViewAtThumb(bar, bar.maximum, view, length),
              (LViewRange{length - length / 10, length}));
    // The whole document in view: nothing to move.
    EXPECT_EQ(LScrollBarFor({0, 1000}, 1000), (LScrollBarView{1, 0, 1000, 0}));
    EXPECT_EQ(LScrollTarget(LScrollStep::kThumb, 0, 48000, 50, 100, length), length / 2);
    EXPECT_EQ(LScrollTarget(LScrollStep::kThumb, 7, 48000, 0, 0, length), 7);
    EXPECT_EQ(LScrollTarget(LScrollStep::kOn, length - 1000, 48000, 0, 0, length), length);
    EXPECT_EQ(LScrollTarget(LScrollStep::kBack, 1000, 48000, 0, 0, length), 0);
    EXPECT_EQ(LScrollTarget(LScrollStep::kOn, 1000, 48000, 0, 0, length), 97000);
    // A cursor near the top of the 32-bit range does not wrap around.
    EXPECT_EQ(LScrollTarget(LScrollStep::kOn, INT32_MAX - 10, 96000, 0, 0, INT32_MAX), INT32_MAX);
}

} // namespace
} // namespace sonetto
