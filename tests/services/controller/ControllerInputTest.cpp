// The controller's lifecycle and undo through its commands, the menu-enabling queries, the
// command registry, the key table and the file windows' events.
#include <set>

#include "ControllerFixture.h"
#include "app/LSettingKeys.h"
#include "controller/LCommandTable.h"
#include "controller/LKeyTable.h"

namespace sonetto {
namespace {

using test::ControllerTest;
using test::RampSamples;

// Nine one-frame cuts take the 100 samples to 91, and eight undos bring back eight of them, 91 + 8
// = 99. The oldest cut has dropped out of the history and stays in effect.
TEST_F(ControllerTest, UndoWalksBackEightChangesAndRestoresTheSavedState) {
    NoAutoPlay();
    LSEFile& file = Document(RampSamples(100));
    EXPECT_FALSE(dialog.IsCommandEnabled(2001));
    EXPECT_EQ(dialog.GetMenuText(2001), "Undo \tCtrl+Z");
    for (int i = 0; i < 9; ++i) {
        file.SetSelection(0, 1, 0);
        dialog.CmCut();
    }
    EXPECT_EQ(file.audio.GetEndSample(), 91);
    for (int i = 0; i < 8; ++i) {
        // The menu text carries the name of the change that would be undone next. With an empty
        // history the name is missing, but the space before the tab stays.
        EXPECT_EQ(dialog.GetMenuText(2001), "Undo Cut\tCtrl+Z");
        dialog.ExecuteCommand(2001);
    }
    EXPECT_EQ(file.audio.GetEndSample(), 99);
    EXPECT_EQ(dialog.GetMenuText(2001), "Undo \tCtrl+Z");
    EXPECT_FALSE(dialog.IsCommandEnabled(2001));
    // Calling the handler directly goes past the menu state, so the handler itself has to cope
    // with an empty history.
    dialog.CmUndo();
    EXPECT_EQ(file.audio.GetEndSample(), 99) << "the ninth undo does nothing";

    // A change to a freshly saved document, undone, makes it clean again and disables Save.
    file.dirty = false;
    // The saved state is made by clearing the flag by hand, without writing a file. Save (1004) is
    // expected to follow that flag.
    EXPECT_FALSE(dialog.IsCommandEnabled(1004));
    file.SetSelection(0, 10, 0);
    dialog.CmClear();
    EXPECT_TRUE(dialog.IsCommandEnabled(1004));
    // Dropping the refreshes recorded so far proves that the two checks below see what the undo
    // asked for, not leftovers of the clear.
    view.Clear();
    dialog.CmUndo();
    EXPECT_FALSE(file.dirty);
    EXPECT_FALSE(dialog.IsCommandEnabled(1004));
    EXPECT_TRUE(view.Refreshed(kRefreshMenus));
    EXPECT_TRUE(view.Refreshed(kRefreshDisplays));
}

// With automatic playback an edit stops the player, moves the cursor back by the pre-roll and
// plays from there. Deleting at 88200 gives 88200 - 44100 = 44100, deleting at 100 would give a
// negative position and stops at 0, and pasting at 30000 gives 30000 - 22050 = 7950.
TEST_F(ControllerTest, EditsPlayFromThePreRollUnlessTurnedOff) {
    LSEFile& file = Document(RampSamples(5 * 44100));
    struct Case {
        int command;
        int32_t s, e;
        int32_t cursor; // after the change, with automatic playback
    } cases[] = {
        {2006, 2 * 44100, 2 * 44100 + 10, 44100}, // pre-roll 1 s
        {2006, 100, 200, 0},                      // not below 0
        {2004, 30000, 30000, 30000 - 22050},      // Paste: half a second
    };
    for (const Case& c : cases) {
        // Paste needs something on the clipboard first. Ten frames are less than the 1 ms that
        // enables the Paste menu item, yet the expected cursor and playback hold, so
        // ExecuteCommand has to run the handler without asking for the menu state.
        if (c.command == 2004) {
            file.SetSelection(0, 10, 0);
            dialog.CmCopy();
        }
        file.SetSelection(c.s, c.e, 0);
        // The player's counters keep growing through the cases, so each case compares with its own
        // starting values. Exactly one start is required, while the number of stops may be more
        // than one.
        const int plays = player.plays;
        const int stops = player.stops;
        dialog.ExecuteCommand(c.command);
        EXPECT_EQ(file.cursor, c.cursor) << c.command;
        EXPECT_EQ(player.plays, plays + 1);
        EXPECT_GT(player.stops, stops);
    }
    // Without automatic playback there is no pre-roll either: the cursor stays at the start of the
    // deleted range, 88200, and the player is not started.
    NoAutoPlay();
    file.SetSelection(2 * 44100, 2 * 44100 + 10, 0);
    const int plays = player.plays;
    dialog.CmClear();
    EXPECT_EQ(file.cursor, 2 * 44100);
    EXPECT_EQ(player.plays, plays);
}

TEST_F(ControllerTest, MenuStateFollowsTheActiveDocument) {
    EXPECT_TRUE(dialog.IsCommandEnabled(1001));
    EXPECT_FALSE(dialog.IsCommandEnabled(2002)) << "no document, no selection";
    EXPECT_FALSE(dialog.IsCommandEnabled(1011)) << "a feature not built yet";
    EXPECT_FALSE(dialog.IsCommandEnabled(1004));
    EXPECT_FALSE(dialog.IsCommandEnabled(4242));
    // The commands of a document are disabled without one: Save As, Convert Sample Rate, ...
    for (int id : {1005, 1006, 1007, 2007, 2011, 2015, 2018, 2030})
        EXPECT_FALSE(dialog.IsCommandEnabled(id)) << id;
    // Without a document the displays are empty strings, not times of zero.
    EXPECT_EQ(dialog.GetDisplayTexts().cursor, "");
    EXPECT_EQ(dialog.GetSampleRateStatusText(), "");
    EXPECT_EQ(dialog.GetCaption(), "Sonetto");

    LSEFile& file = Document(RampSamples(100));
    for (int id : {1005, 1006, 1007, 2007, 2011, 2015, 2018, 2030})
        EXPECT_TRUE(dialog.IsCommandEnabled(id)) << id;
    // These commands need a selection as well as a document. A new document has none, so they stay
    // disabled until the SetSelection below.
    for (int id : {2002, 2003, 2006, 2009, 2010, 2014, 2021})
        EXPECT_FALSE(dialog.IsCommandEnabled(id)) << id;
    file.SetSelection(10, 20, 0);
    for (int id : {2002, 2003, 2006, 2009, 2010, 2014, 2021})
        EXPECT_TRUE(dialog.IsCommandEnabled(id)) << id;
    EXPECT_TRUE(dialog.IsCommandEnabled(2028));
    EXPECT_TRUE(dialog.IsCommandChecked(1007));
    EXPECT_FALSE(dialog.IsCommandChecked(1008));

    // Paste needs a clipboard of at least 1 ms: 44 frames at 44100 Hz are 0 ms, 45 are 1 ms.
    file.SetSelection(0, 44, 0);
    dialog.CmCopy();
    EXPECT_FALSE(dialog.IsCommandEnabled(2004));
    file.SetSelection(0, 45, 0);
    dialog.CmCopy();
    EXPECT_TRUE(dialog.IsCommandEnabled(2004));

    // The texts are compared whole, including the space that Cut has before its tab and Trim has
    // not. Close File has no shortcut, so its text has no tab.
    EXPECT_EQ(dialog.GetMenuText(2002), "Cut \tCtrl+X");
    EXPECT_EQ(dialog.GetMenuText(2010), "Trim\tCtrl+T");
    EXPECT_EQ(dialog.GetMenuText(1003), "Close File");

    // The selection is set beyond the 100 samples first and the silence is then inserted straight
    // into the audio, past the controller, so nothing moves the positions. The length becomes 100
    // + 132300 = 132400 frames, or 3.002 s, and the end 88641 / 44100 = 2.010 s.
    file.SetSelection(44100, 88200 + 441, 66150);
    file.audio.EfInsertSilence(100, 3 * 44100);
    // All five in one form, to the millisecond.
    const LDisplayTexts texts = dialog.GetDisplayTexts();
    EXPECT_EQ(texts.selectionStart, "0:00:01.000");
    EXPECT_EQ(texts.selectionEnd, "0:00:02.010");
    EXPECT_EQ(texts.selectionLength, "0:00:01.010");
    EXPECT_EQ(texts.cursor, "0:00:01.500");
    EXPECT_EQ(texts.fileLength, "0:00:03.002");
}

TEST(CommandTable, EveryIdOnceAndEveryKeyAndControlOnACommand) {
    std::set<int> ids;
    for (const LCommand& command : AllCommands())
        EXPECT_TRUE(ids.insert(command.id).second) << "id " << command.id << " twice";
    // The size of the registry is pinned, so adding or removing a command means changing this
    // number too.
    EXPECT_EQ(ids.size(), 122u);
    // The commands of the document engine and the controller all have their handler.
    for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1048, 2001, 2002, 2003, 2004,
                   2025, 2006, 2007, 2022, 2023, 2027, 2009, 2010, 2011, 2012, 2013, 2029, 2014,
                   2015, 2016, 2017, 2018, 2019, 2020, 2021, 2030, 2031, 2032, 2033, 5040})
        EXPECT_NE(FindCommand(id)->handler, nullptr) << id;
    std::set<uint32_t> codes;
    for (const LKeyBinding& binding : AllKeyBindings()) {
        EXPECT_TRUE(codes.insert(binding.keyCode).second) << std::hex << binding.keyCode;
        // A binding may have command 0, which means it names no entry of the registry. A nonzero
        // id has to be found there, or the key would lead nowhere.
        if (binding.command) {
            EXPECT_NE(FindCommand(binding.command), nullptr) << binding.command;
        }
    }
    for (const LControlAction& action : AllControlActions())
        if (action.command) {
            EXPECT_NE(FindCommand(action.command), nullptr) << action.control;
        }
}

// A key code is the virtual key combined with modifier bits. OnKeyDown returns true when the
// controller has used the key and false when it should go on to its usual handling, as Ctrl+Q does
// here.
TEST_F(ControllerTest, KeysRunTheirCommands) {
    NoAutoPlay();
    LSEFile& file = Document(RampSamples(100));
    file.SetSelection(10, 20, 0);
    EXPECT_TRUE(dialog.OnKeyDown(kKeyCtrl | 'X', false));
    EXPECT_EQ(file.audio.GetEndSample(), 90);
    file.SetSelection(0, 5, 0);
    EXPECT_FALSE(dialog.OnKeyDown(vk::kDelete, true)) << "a repeated key takes the usual path";
    EXPECT_EQ(file.audio.GetEndSample(), 90);
    EXPECT_TRUE(dialog.OnKeyDown(vk::kDelete, false));
    EXPECT_EQ(file.audio.GetEndSample(), 85);
    // Undo through its key gives back the five samples that Delete took, 85 + 5 = 90.
    EXPECT_TRUE(dialog.OnKeyDown(kKeyCtrl | 'Z', false));
    EXPECT_EQ(file.audio.GetEndSample(), 90);
    EXPECT_FALSE(dialog.OnKeyDown(kKeyCtrl | 'Q', false));
    // Transport keys are the main window's even before the transport exists. F5 records (the
    // record dialog closes without a recording here), then plays.
    ui.recordDialog = [](LRecordTarget&) { return 0; };
    EXPECT_TRUE(dialog.OnKeyDown(vk::kF5, false));
    EXPECT_EQ(ui.recordDialogs, 1);
    EXPECT_TRUE(dialog.OnKeyDown(vk::kSpace, false));
    EXPECT_TRUE(dialog.OnKeyDown(vk::kLeft, false));
    EXPECT_TRUE(dialog.OnKeyUp(vk::kLeft));
    EXPECT_FALSE(dialog.OnKeyUp('A'));

    // Shift down takes the anchor; Shift+Home enters the selection mode, in which the cursor
    // drags the selection; releasing Home leaves it.
    file.cursor = 40;
    EXPECT_TRUE(dialog.OnKeyDown(kKeyShift | vk::kShift, false));
    EXPECT_TRUE(dialog.OnKeyDown(kKeyShift | vk::kHome, false));
    EXPECT_TRUE(dialog.IsSelectionMode());
    // The anchor is 40, where the cursor stood when Shift went down. Moving to 12 puts the cursor
    // before the anchor, and the two are stored in order as 12 to 40.
    dialog.SetCursorPosition(12);
    EXPECT_EQ(file.selectionStart, 12);
    EXPECT_EQ(file.selectionEnd, 40);
    EXPECT_TRUE(dialog.OnKeyUp(vk::kHome));
    EXPECT_FALSE(dialog.IsSelectionMode());
    // With the mode left, moving the cursor to 70 must not drag the selection, so its start is
    // still 12.
    dialog.SetCursorPosition(70);
    EXPECT_EQ(file.selectionStart, 12);
    // The mode can be entered again without another Shift key-down. This time releasing Shift ends
    // it, where above it was the release of Home.
    EXPECT_TRUE(dialog.OnKeyDown(kKeyShift | vk::kLeft, false));
    EXPECT_TRUE(dialog.IsSelectionMode());
    EXPECT_TRUE(dialog.OnKeyUp(vk::kShift));
    EXPECT_FALSE(dialog.IsSelectionMode());
}

TEST_F(ControllerTest, SelectionFromTheViewsIsClampedAndDrivesThePlayer) {
    LSEFile& file = Document(RampSamples(1000));
    // Each position is limited to the 1000 samples of the document on its own: -10 becomes 0, and
    // both 5000 and 7000 become 1000.
    dialog.EvSelectionFinal(file, -10, 5000, 7000);
    EXPECT_EQ(file.selectionStart, 0);
    EXPECT_EQ(file.selectionEnd, 1000);
    EXPECT_EQ(file.cursor, 1000);
    EXPECT_TRUE(view.Refreshed(kRefreshDisplays));

    // An empty selection makes an open player seek to the cursor, and a selection with a length
    // starts playback. The single seek also shows that the event above, sent before the player was
    // open, caused none.
    player.open = true;
    dialog.EvSelectionFinal(file, 300, 300, 300);
    ASSERT_EQ(player.seeks.size(), 1u);
    EXPECT_EQ(player.seeks[0], 300);
    const int plays = player.plays;
    dialog.EvSelectionFinal(file, 300, 400, 300);
    EXPECT_EQ(player.plays, plays + 1);

    // Scrolling moves the cursor as well. 2000 is limited to the end, and the player is sent the
    // limited value, not the raw one.
    dialog.EvFileWindowScrolled(file, 2000);
    EXPECT_EQ(file.cursor, 1000);
    EXPECT_EQ(player.seeks.back(), 1000);

    // A drag can run backwards: 600 to 500 is stored as 500 to 600. A marker pulled across the
    // other one, 900 to 100, is put in order in the same way.
    dialog.EvSelectionChanging(file, 600, 500);
    EXPECT_EQ(file.selectionStart, 500);
    EXPECT_EQ(file.selectionEnd, 600);
    dialog.EvSelectionMarkerMoved(file, 900, 100);
    EXPECT_EQ(file.selectionStart, 100);
    EXPECT_EQ(file.selectionEnd, 900);
}

TEST_F(ControllerTest, FileWindowEventsActivateAndClose) {
    LSEFile& first = Document(RampSamples(10));
    LSEFile& second = Document(RampSamples(10));
    EXPECT_EQ(dialog.GetActiveFile(), &second);
    player.open = true;
    dialog.EvFileWindowActivated(first);
    EXPECT_EQ(dialog.GetActiveFile(), &first);
    EXPECT_FALSE(player.open) << "activating a file window stops the player";

    second.dirty = true;
    ui.AnswerMessage(LAnswer::Cancel);
    // False tells the window to stay open, since the prompt for the changed document was
    // cancelled. The unchanged one closes without a prompt, and the remaining document becomes the
    // active one.
    EXPECT_FALSE(dialog.EvFileWindowClose(second));
    EXPECT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_TRUE(dialog.EvFileWindowClose(first));
    EXPECT_EQ(dialog.GetActiveFile(), &second);

    dialog.ExecuteCommand(5010);
    dialog.ExecuteCommand(5009);
    EXPECT_EQ(view.arranged, (std::vector<LArrange>{LArrange::TileHorizontal, LArrange::Cascade}));
}

// The command line opens its audio files in order; the splash shows unless a file was opened by
// the edit action ("-runedit").
TEST_F(ControllerTest, RunArgumentsOpenTheCommandLinesFiles) {
    const std::string a = Wav("a.wav", std::vector<int16_t>(100, 1));
    const std::string b = Wav("b.WAV", std::vector<int16_t>(200, 2));
    // The result says whether to show the splash. README is passed over because it is no audio
    // file, while the upper-case extension and the mixed-case option are both recognised, so case
    // does not matter here.
    EXPECT_FALSE(dialog.EvRunArguments({"sonetto", a, "README", b, "-RunEdit"}));
    ASSERT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_EQ(dialog.GetFiles()[0]->path, a);
    EXPECT_EQ(dialog.GetActiveFile()->path, b);
    // The option alone does not hide the splash, because no file was opened with it.
    EXPECT_TRUE(dialog.EvRunArguments({"sonetto", "-runedit"}));
    EXPECT_TRUE(dialog.EvRunArguments({"sonetto", "-batch", a, b}));
    EXPECT_EQ(dialog.GetFiles().size(), 2u); // "-batch" opens nothing here
}

// The zoom and display commands reach the active file window through the view.
TEST_F(ControllerTest, FileWindowCommandsNeedADocument) {
    EXPECT_FALSE(dialog.IsCommandEnabled(5001));
    dialog.ExecuteCommand(5001); // nothing without a document
    // The last argument is the channel count. One channel leaves 5008 disabled while the other two
    // commands are enabled.
    Document(RampSamples(1000), 44100, 1);
    EXPECT_TRUE(dialog.IsCommandEnabled(5001));
    EXPECT_TRUE(dialog.IsCommandEnabled(5005));
    EXPECT_FALSE(dialog.IsCommandEnabled(5008)); // mono
}

} // namespace
} // namespace sonetto
