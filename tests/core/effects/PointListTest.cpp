// The curve record: whatever bytes a curve file or batch block holds, at most 64 points with x
// never decreasing come out, and what is saved reads back the same.
#include <gtest/gtest.h>

#include "effects/PointList.h"
#include "support/LTempDir.h"

namespace sonetto {
namespace {

using test::LTempDir;

// A count byte followed by `pairs` pairs (x = 2 i, y = i).
std::vector<uint8_t> CurveBytes(uint8_t count, size_t pairs) {
    // Braces make a vector holding the single byte `count`; parentheses would make `count` zero
    // bytes instead.
    std::vector<uint8_t> bytes{count};
    for (size_t i = 0; i < pairs; ++i) {
        // The x values rise without wrapping up to 127 pairs (2 * 127 = 254 for i = 127), so the
        // 70 pairs used here are already in order and must come back unaltered.
        bytes.push_back(static_cast<uint8_t>(2 * i));
        bytes.push_back(static_cast<uint8_t>(i));
    }
    return bytes;
}

// `points` is the count expected after loading, which may be lower than both the count byte and
// the pairs supplied.
struct LoadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t points;
};

TEST(PointList, FilesAndBlocksGiveAtMost64PointsAndOnlyThePairsPresent) {
    const LoadCase cases[] = {
        {"a 70-point file", CurveBytes(70, 70), 64},
        {"a block whose count is 255", CurveBytes(255, 64), 64},
        {"a count of 255 with only the count byte", CurveBytes(255, 0), 0},
        {"more points claimed than present", CurveBytes(10, 3), 3},
        {"a half pair at the end",
         [] {
             // Count 4 with three whole pairs and a lone 77: the fourth point would have an x but
             // no y, so only three points may come out.
             auto b = CurveBytes(4, 3);
             b.push_back(77);
             return b;
         }(),
         3},
        {"no points", CurveBytes(0, 5), 0},
        {"an empty file", {}, 0},
        {"two points", CurveBytes(2, 2), 2},
    };
    LTempDir dir;
    for (const LoadCase& c : cases) {
        test::WriteFileBytes(dir.File("curve.dat"), c.bytes);
        PointList fromFile;
        fromFile.Load(dir.File("curve.dat"));
        PointList fromBlock;
        fromBlock.LoadBlock(c.bytes);
        EXPECT_EQ(fromFile.nPoints, c.points) << c.what;
        EXPECT_EQ(fromBlock, fromFile) << c.what;
        for (size_t i = 0; i < fromFile.Used().size(); ++i)
            EXPECT_EQ(fromFile.points[i], (PointList::Point{uint8_t(2 * i), uint8_t(i)})) << c.what;
    }
}

TEST(PointList, ValidateRaisesEveryXBelowItsPredecessor) {
    PointList curve;
    // The pairs are (0,10), (200,20), (100,30), (255,40). No explicit Validate call follows, so
    // loading itself must raise the third x from 100 to 200.
    curve.LoadBlock(std::vector<uint8_t>{4, 0, 10, 200, 20, 100, 30, 255, 40});
    ASSERT_EQ(curve.nPoints, 4);
    EXPECT_EQ(curve.points[1].x, 200);
    EXPECT_EQ(curve.points[2].x, 200) << "100 follows 200";
    EXPECT_EQ(curve.points[2].y, 30) << "y is left alone";
    EXPECT_EQ(curve.points[3].x, 255);
    // A record set by hand beyond its room is held to it.
    curve.nPoints = 200;
    curve.Validate();
    EXPECT_EQ(curve.nPoints, 64);
}

TEST(PointList, SavedCurvesAndBlocksReadBackTheSame) {
    LTempDir dir;
    PointList curve = PointList::Flat();
    // Flat supplies the first point, saved below as 0, 128; the other two are filled in by hand,
    // already in x order.
    curve.nPoints = 3;
    curve.points[1] = {100, 30};
    curve.points[2] = {255, 255};
    ASSERT_TRUE(curve.Save(dir.File("envelope.dat")));
    EXPECT_EQ(test::ReadFileBytes(dir.File("envelope.dat")),
              (std::vector<uint8_t>{3, 0, 128, 100, 30, 255, 255}))
        << "the count and the points in use, nothing else";
    PointList back;
    back.Load(dir.File("envelope.dat"));
    EXPECT_EQ(back, curve);

    const auto block = curve.SaveBlock();
    // A block has a fixed size whatever the count: 1 + 64 * 2 = 129 bytes, whereas the file above
    // took 1 + 3 * 2 = 7.
    ASSERT_EQ(block.size(), 129u);
    EXPECT_EQ(block[0], 3);
    // Three points end at byte 6, so byte 7 is the x of the first unused pair.
    EXPECT_EQ(block[7], 0) << "the unused pairs are zeros";
    PointList fromBlock;
    fromBlock.LoadBlock(block);
    EXPECT_EQ(fromBlock, curve);

    // Starting from a copy with three points shows that a failed Load clears the record rather
    // than leaving the old curve in place.
    PointList missing = curve;
    missing.Load(dir.File("nothing.dat"));
    EXPECT_EQ(missing.nPoints, 0) << "a missing file gives no points";
    EXPECT_FALSE(curve.Save(dir.File("no/such/folder.dat")));
}

} // namespace
} // namespace sonetto
