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

TEST(FileWindowZoom, ScrollBarOnLongDocuments) {
    // 10 hours at 48 kHz: frame x 201 needs more than 32 bits.
    const int32_t length = 10 * 3600 * 48000;
    EXPECT_EQ(LScrollBarPosition(length / 2, length), 100);
    EXPECT_EQ(LScrollBarPosition(length, length), 200);
    EXPECT_EQ(LScrollBarPosition(0, length), 0);
    EXPECT_EQ(LScrollBarPosition(5, 0), 0);
    EXPECT_EQ(LScrollTarget(LScrollStep::kThumb, 0, 48000, 100, length), length / 2);
    EXPECT_EQ(LScrollTarget(LScrollStep::kOn, length - 1000, 48000, 0, length), length);
    EXPECT_EQ(LScrollTarget(LScrollStep::kBack, 1000, 48000, 0, length), 0);
    EXPECT_EQ(LScrollTarget(LScrollStep::kOn, 1000, 48000, 0, length), 97000);
    // A cursor near the top of the 32-bit range does not wrap around.
    EXPECT_EQ(LScrollTarget(LScrollStep::kOn, INT32_MAX - 10, 96000, 0, INT32_MAX), INT32_MAX);
}

} // namespace
} // namespace sonetto
