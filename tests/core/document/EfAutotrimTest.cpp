// Auto trim on the peak summaries, and the decibel tables it uses.
#include "document/EfAutotrim.h"

#include <gtest/gtest.h>

#include "document/LDBTablesClass.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "support/LCutTankFolder.h"

namespace sonetto {
namespace {

// Factors are fixed-point numbers with 1.0 at 2^24, amplitude by 10^(dB/20) and power by
// 10^(dB/10). So -20 dB of amplitude and -10 dB of power are both a tenth: 16777216 / 10 =
// 1677721.6, rounded to 1677722.
TEST(DBTables, AmplitudeAndPowerFactors) {
    const LDBTablesClass& db = LDBTablesClass::Get();
    EXPECT_EQ(db.Amplitude(0), 0x1000000);
    EXPECT_EQ(db.Power(0), 0x1000000);
    EXPECT_EQ(db.Amplitude(-20), 1677722);
    EXPECT_EQ(db.Power(-10), 1677722);
    EXPECT_EQ(db.Amplitude(6), 33474947); // 10^(6/20) * 2^24, rounded
    EXPECT_EQ(db.Power(10), 167772160);
    // The bottom of the amplitude range is a true zero: the formula would still give about 7.5 at
    // -127 dB, while -126 dB keeps its 8.
    EXPECT_EQ(db.Amplitude(-127), 0);
    EXPECT_EQ(db.Power(-128), 0);
    EXPECT_EQ(db.Amplitude(-126), 8);
    // Factors too large for an int32_t stop at its maximum, and decibels far outside the range act
    // as its nearest end.
    EXPECT_EQ(db.Amplitude(127), 0x7FFFFFFF);
    EXPECT_EQ(db.Power(40), 0x7FFFFFFF);
    EXPECT_EQ(db.Amplitude(-500), 0);
    EXPECT_EQ(db.Amplitude(500), 0x7FFFFFFF);
}

// A mono document whose block k has the peak byte peaks[k] (one sample in the block's middle).
LCutListAudio Blocks(const std::vector<int>& peaks, int32_t tail = 0) {
    std::vector<int32_t> samples(peaks.size() * 256 + size_t(tail), 0);
    // One sample per block carries the peak and the other 255 are 0. The shift makes a peak byte
    // of 200 the sample 409600.
    for (size_t k = 0; k < peaks.size(); ++k)
        samples[k * 256 + 128] = peaks[k] << 11;
    return test::MakeDocument(samples, 44100, 1);
}

TEST(AutoTrim, KeepsOneBlockOfMarginAroundTheLoudBlocks) {
    test::LCutTankFolder folder;
    struct Case {
        const char* what;
        std::vector<int> peaks;
        int32_t start, end;
    } cases[] = {
        // The loudest byte is 200: the level is 200 * 1677722 >> 24 = 20.
        {"threshold example", {0, 20, 21, 200, 0, 21, 20, 0, 0}, 1 * 256, 6 * 256},
        {"a level of 0 counts every sound as loud", {5, 5, 5, 5}, 0, 4 * 256},
        {"no sound at all changes nothing", {0, 0, 0}, 0, 3 * 256},
        {"the start scan begins at block 1", {200, 0, 0, 0, 150, 0, 0, 0}, 3 * 256, 5 * 256},
        {"loud to the very end keeps the end", {0, 0, 200, 200, 200}, 1 * 256, 5 * 256},
    };
    // A block is loud when its byte is above the level, not equal to it. In the first case the
    // loud blocks lie between 2 and 5, so the range opens one block earlier, at 256, and closes
    // right after block 5, at 1536.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LCutListAudio document = Blocks(c.peaks);
        const LAutoTrimRange range = FindAutoTrimRange(document, -20);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.end);
    }
}

TEST(AutoTrim, UsesSegmentGainsAndSilenceAndTrimsTheDocument) {
    test::LCutTankFolder folder;
    const LCutListAudio loud = Blocks({200, 200, 200, 200});
    LCutListAudio document;
    document.EfInsertSilence(0, 3 * 256);
    LCutListAudio quiet = loud;
    quiet.EfAmplifyAll(5); // 200 -> 9, below the level 20 of the loud part
    document.EfPaste(document.GetEndSample(), quiet);
    document.EfPaste(document.GetEndSample(), loud);
    document.EfInsertSilence(document.GetEndSample(), 4 * 256);
    // Blocks: 0-2 silent, 3-6 quiet, 7-10 loud, 11-14 silent, 15 the empty last block.
    const LAutoTrimRange range = FindAutoTrimRange(document, -20);
    // Block 7 is the first loud one, so block 6 is kept as the margin; blocks 6 to 10 make the
    // 1280 samples left after the trim.
    EXPECT_EQ(range.start, 6 * 256);
    EXPECT_EQ(range.end, 11 * 256);

    LHeadlessProgress progress("Auto Trim");
    EfAutotrim record{&document, -20};
    EXPECT_EQ(RunProcess(progress, record), LProcessResult::kDone);
    EXPECT_EQ(progress.Line(0), "AutoTrim");
    EXPECT_EQ(progress.Line(1), "Please wait...");
    EXPECT_EQ(document.GetEndSample(), 5 * 256);
}

} // namespace
} // namespace sonetto
