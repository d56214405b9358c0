// The undo ring of a document: eight entries, undo after undo, the dirty flag and the positions
// restored, an overwritten entry gone for good; redo of what undo took, within the same ring.
#include "document/LSEFile.h"

#include <gtest/gtest.h>

#include "support/LCutTankFolder.h"
#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

TEST(SEFileUndo, EightOfNineChangesCanBeUndoneInOrder) {
    test::LCutTankFolder folder;
    LSEFile file;
    file.audio = test::MakeDocument(test::RampSamples(100), 44100, 1);
    const uint16_t cut = file.audio.GetSegments().begin()->GetCut();
    EXPECT_FALSE(file.dirty);
    EXPECT_FALSE(file.CanUndo());

    // Change k deletes frame 0 and leaves the cursor at k.
    for (int k = 1; k <= 9; ++k) {
        file.RecordUndo("Change " + std::to_string(k));
        EXPECT_TRUE(file.dirty);
        file.audio.EfDelete(0, 1);
        file.cursor = k;
        file.selectionStart = k;
        file.selectionEnd = 2 * k;
        file.viewEnd = 3 * k;
    }
    EXPECT_EQ(file.audio.GetEndSample(), 91);
    for (int k = 9; k >= 2; --k) {
        EXPECT_EQ(file.GetUndoName(), "Change " + std::to_string(k));
        ASSERT_TRUE(file.Undo());
        EXPECT_EQ(file.audio.GetEndSample(), 100 - (k - 1));
        EXPECT_EQ(file.cursor, k - 1);
        EXPECT_EQ(file.selectionStart, k - 1);
        EXPECT_EQ(file.selectionEnd, 2 * (k - 1));
        EXPECT_EQ(file.viewEnd, 3 * (k - 1));
        EXPECT_TRUE(file.dirty);
    }
    // The first change was overwritten by the ninth.
    test::LTraceCapture trace;
    EXPECT_FALSE(file.CanUndo());
    EXPECT_FALSE(file.Undo());
    EXPECT_TRUE(trace.Contains("LSEFile::Undo() Undo called when not available"));
    EXPECT_EQ(file.audio.GetEndSample(), 99);
    // The eight undone states wait to be redone; a new change lets them go, so that the cut is
    // held by the document and the new entry only.
    EXPECT_EQ(file.GetRedoName(), "Change 2");
    EXPECT_EQ(LAudioCutTank::Global().GetRefCount(cut), 9);
    file.RecordUndo("Change 10");
    EXPECT_FALSE(file.CanRedo());
    EXPECT_EQ(LAudioCutTank::Global().GetRefCount(cut), 2);
}

// The state a change left: its length, positions and dirty flag.
struct AfterChange {
    int32_t length, cursor, selectionEnd;
    bool dirty;
};
AfterChange StateOf(const LSEFile& file) {
    return {file.audio.GetEndSample(), file.cursor, file.selectionEnd, file.dirty};
}
bool operator==(const AfterChange& a, const AfterChange& b) {
    return a.length == b.length && a.cursor == b.cursor && a.selectionEnd == b.selectionEnd &&
           a.dirty == b.dirty;
}

TEST(SEFileUndo, RedoBringsBackWhatEachUndoTookAcrossTheRing) {
    test::LCutTankFolder folder;
    LSEFile file;
    file.audio = test::MakeDocument(test::RampSamples(100), 44100, 1);
    EXPECT_FALSE(file.Redo());
    // Eleven changes: the ring holds the last eight, wrapped round.
    std::vector<AfterChange> after;
    for (int k = 1; k <= 11; ++k) {
        file.RecordUndo("Change " + std::to_string(k));
        file.audio.EfDelete(0, 1);
        file.cursor = k;
        file.selectionEnd = 2 * k;
        if (k == 6)
            file.dirty = false; // saved after the sixth change
        after.push_back(StateOf(file));
    }
    for (int k = 11; k >= 4; --k)
        ASSERT_TRUE(file.Undo()) << k;
    EXPECT_FALSE(file.CanUndo());
    EXPECT_EQ(file.audio.GetEndSample(), 97);
    // Redo walks forward again through all eight, named after their changes.
    for (int k = 4; k <= 11; ++k) {
        EXPECT_EQ(file.GetRedoName(), "Change " + std::to_string(k));
        ASSERT_TRUE(file.Redo()) << k;
        EXPECT_TRUE(StateOf(file) == after[size_t(k - 1)]) << k;
        EXPECT_EQ(file.GetUndoName(), "Change " + std::to_string(k));
    }
    EXPECT_FALSE(file.CanRedo());
    EXPECT_FALSE(file.Redo());
    // Undo twice, redo once, and a new change: the one left undone is gone for good.
    ASSERT_TRUE(file.Undo());
    ASSERT_TRUE(file.Undo());
    ASSERT_TRUE(file.Redo());
    EXPECT_EQ(file.GetRedoName(), "Change 11");
    file.RecordUndo("Paste");
    EXPECT_FALSE(file.CanRedo());
    EXPECT_EQ(file.GetUndoName(), "Paste");
    ASSERT_TRUE(file.Undo());
    EXPECT_TRUE(StateOf(file) == after[9]);
    EXPECT_EQ(file.GetRedoName(), "Paste");
}

TEST(SEFileUndo, AChangeThatDidNotCompleteLeavesNothingToRedo) {
    test::LCutTankFolder folder;
    LSEFile file;
    file.audio = test::MakeDocument(test::RampSamples(10), 8000, 1);
    file.RecordUndo("Convert Sample Rate");
    file.audio.EfDelete(0, 5);
    ASSERT_TRUE(file.DropLastChange());
    EXPECT_EQ(file.audio.GetEndSample(), 10);
    EXPECT_FALSE(file.CanUndo());
    EXPECT_FALSE(file.CanRedo());
    EXPECT_FALSE(file.dirty);
}

TEST(SEFileUndo, UndoRestoresTheDirtyFlagAndANewChangeDropsTheUndoneOne) {
    test::LCutTankFolder folder;
    LSEFile file;
    file.audio = test::MakeDocument(test::RampSamples(10), 22050, 2);
    file.RecordUndo("Cut");
    file.audio.EfDelete(0, 2);
    file.audio.SetFormat(8000, 1); // as a conversion would
    file.dirty = false;            // saved after the change
    file.RecordUndo("Delete");
    file.audio.EfDelete(0, 1);

    ASSERT_TRUE(file.Undo());
    EXPECT_FALSE(file.dirty) << "undo of a change to a saved document makes it clean again";
    EXPECT_EQ(file.GetUndoName(), "Cut");
    file.RecordUndo("Paste"); // takes the ring position "Delete" had
    EXPECT_EQ(file.GetUndoName(), "Paste");
    ASSERT_TRUE(file.Undo());
    EXPECT_EQ(file.GetUndoName(), "Cut");
    ASSERT_TRUE(file.Undo());
    EXPECT_EQ(file.audio.GetSampleRate(), 22050);
    EXPECT_EQ(file.audio.GetChannels(), 2);
    EXPECT_EQ(file.audio.GetEndSample(), 5);
    EXPECT_FALSE(file.dirty);
    EXPECT_FALSE(file.CanUndo());
}

TEST(SEFileNames, DisplayNameAndSelection) {
    LSEFile file;
    file.untitledNumber = 3;
    EXPECT_EQ(file.GetDisplayName(), "Untitled 3");
    file.path = "/music/take 1.wav";
    EXPECT_EQ(file.GetDisplayName(), "take 1.wav");
    file.SetSelection(50, 10, 7);
    EXPECT_EQ(file.selectionStart, 10);
    EXPECT_EQ(file.selectionEnd, 50);
    EXPECT_TRUE(file.HasSelection());
    file.ClampPositions(); // an empty document
    EXPECT_EQ(file.selectionEnd, 0);
    EXPECT_EQ(file.cursor, 0);
    EXPECT_FALSE(file.HasSelection());
}

TEST(SEFileView, TheViewFollowsACursorThatLeavesIt) {
    struct Case {
        int32_t viewStart, viewEnd, cursor, start, end;
    } cases[] = {
        {1000, 2000, 1500, 1000, 2000}, // inside: the view stays
        {1000, 2000, 2000, 1000, 2000}, // at the end is still shown
        {1000, 2000, 2600, 1600, 2600}, // past the end: the cursor becomes the end
        {1000, 2000, 400, 400, 1400},   // before the start: it becomes the start
        {0, 0, 300, 0, 0},              // an empty view stays empty
    };
    for (const Case& c : cases) {
        LSEFile file;
        file.viewStart = c.viewStart;
        file.viewEnd = c.viewEnd;
        file.cursor = c.cursor;
        file.ShowCursor();
        EXPECT_EQ(file.viewStart, c.start) << c.cursor;
        EXPECT_EQ(file.viewEnd, c.end) << c.cursor;
    }
}

} // namespace
} // namespace sonetto
