// The user's key macros and the options sheet through the controller: macros run before the key
// table, the Keys page and its dialogs edit the main window's list, "keys.dat" keeps it across a
// restart, and the General and Audio Processing pages store their values on OK only.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "ControllerFixture.h"
#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "controller/LCommandIds.h"
#include "controller/LFileAssociations.h"
#include "controller/LKeyTable.h"
#include "controller/LKeyText.h"
#include "controller/LKeysPage.h"
#include "controller/LMacroCommands.h"
#include "controller/LSettingsSheet.h"
#include "support/LTestAlsa.h"

namespace sonetto {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Queued answers play the user: a step function receives the open sheet or form, acts on it and
// returns whether OK was pressed. Changes to key macros reach the main window's list at once,
// while the key file and the settings are written by the sheet's OK, and the tests read all of
// these back directly. Answers must be queued in the order in which their dialogs will open. The
// macro fixture holds the helpers for this, and the options fixture builds on it.
constexpr uint32_t kF9 = 0x78;
// The low bits, 0x46, are the letter F; the 0x30000 above them are the Ctrl and Alt flags.
constexpr uint32_t kCtrlAltF = 0x30046;

// The ids keep their order, which is the order the commands run in. An empty list is valid and
// gives a macro that runs nothing.
LSEMacroKeys Macro(uint32_t key, std::vector<uint32_t> ids) {
    LSEMacroKeys entry{key, {}};
    for (uint32_t id : ids)
        entry.commands.push_back({id});
    return entry;
}

// The options sheet's step in a script: the sheet's forms, and whether the step presses OK.
using SheetStep = std::function<bool(LSettingsSheet&)>;

class MacroTest : public test::ControllerTest {
protected:
    // With automatic playing off, player.plays counts only what a key press started.
    MacroTest() { NoAutoPlay(); }

    // "keys.dat" as another session left it, read as at start-up.
    void StartWith(const LSEMacroKeysList& keys) {
        // The list goes through the file and back, so a test that starts here also covers writing
        // and reading the format.
        ASSERT_TRUE(WriteKeysFile(KeysFilePath(), keys));
        dialog.LoadMacroKeys();
    }
    // File > Settings... with the user acting through `step`; `script` adds the answers of the
    // dialogs the step opens, in the order they open.
    void Settings(SheetStep step, const std::function<void()>& script = {}) {
        // The sheet's own answer is queued before those from the script because the sheet opens
        // first and the other dialogs open from within it.
        ui.AnswerDialogWith(LDialogId::Settings, [step](LDialogValues& values) {
            return step(*std::get<LSettingsValues>(values).sheet);
        });
        // The default is an empty std::function, and calling one throws, hence the test.
        if (script)
            script();
        dialog.ExecuteCommand(cmd::kSettings);
    }
    // "Select Keys/Macros" acting through `step`; OK unless the step says otherwise.
    void SelectKeysMacro(std::function<bool(LSelectKeysMacroForm&)> step) {
        // The step is captured by value because it runs when the dialog opens, after this function
        // has returned.
        ui.AnswerDialogWith(LDialogId::SelectKeysMacro, [step](LDialogValues& values) {
            return step(*std::get<LSelectKeysMacroValues>(values).form);
        });
    }
    void AddCommands(std::vector<size_t> rows) { ui.AnswerDialog(LAddKeysCommandValues{rows}); }
    // The ids of the dialogs recorded so far, in the order they opened, so a test can compare the
    // whole sequence.
    std::vector<LDialogId> DialogIds() const {
        std::vector<LDialogId> ids;
        for (const LDialogValues& values : ui.dialogs)
            ids.push_back(DialogIdOf(values));
        return ids;
    }

    // The sheet lists the playback devices of the tests' own sound system.
    test::LTestAlsa alsa;
};

// Row numbers of the "Add Command" list.
constexpr size_t kRowSelectAll = 0;
constexpr size_t kRowRepeatLoop = 1;
// The table test ties this row to command 2014, so a reordered command table shows up there.
constexpr size_t kRowSilence = 3;
constexpr size_t kRowInsertSilenceCurrent = 5;
constexpr size_t kRowPlay = 27;

TEST_F(MacroTest, AKeyBoundInTheSheetReplacesF9AtOnceAndAfterARestart) {
    Settings(
        [](LSettingsSheet& sheet) {
            EXPECT_TRUE(sheet.keysPage.Rows().empty());
            // One call runs the whole chain: the key prompt, then "Select Keys/Macros", and from
            // that form the "Add Command" list. The script below queues the answers in that order.
            EXPECT_TRUE(sheet.keysPage.CmAddKeysMacros());
            const std::vector<LKeysRow> rows = sheet.keysPage.Rows();
            EXPECT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows.at(0).keys, "F9");
            EXPECT_EQ(rows.at(0).macros, "Select All");
            return sheet.CmOk();
        },
        [this] {
            ui.AnswerKey(kF9);
            SelectKeysMacro([](LSelectKeysMacroForm& form) {
                EXPECT_EQ(form.KeyText(), "F9");
                form.CmAddCommand();
                EXPECT_EQ(form.CommandTexts(), std::vector<std::string>{"Select All"});
                return true;
            });
            AddCommands({kRowSelectAll});
        });
    EXPECT_EQ(ui.keyDialogs, 1);
    // OK alone must not end the program; the close request belongs to a changed working folder.
    EXPECT_EQ(view.closeRequests, 0);

    LSEFile& file = Document(test::RampSamples(1000));
    EXPECT_TRUE(dialog.OnKeyDown(kF9, false));
    // Select All over 1000 samples ends at 1000, which proves that the macro ran and not merely
    // that the key was consumed.
    EXPECT_EQ(file.selectionEnd, 1000);
    EXPECT_EQ(player.plays, 0) << "F9 no longer plays";

    // The next start reads the file without the sheet being opened.
    test::LRecordingPlayer player2;
    // A second main window stands for the restarted program. It shares the view, the ui and the
    // clipboard but has its own player, so its plays are counted from zero.
    MainDialog restarted(view, ui, clipboard);
    restarted.SetPlayerControl(&player2);
    restarted.LoadMacroKeys();
    // A fatal check, because without the loaded macro the key presses below would test the
    // ordinary F9.
    ASSERT_EQ(restarted.GetMacroKeys().size(), 1u);
    bool ask = true;
    // The empty path adds a document without a file; its audio is put in on the next line.
    ASSERT_TRUE(restarted.AddFileToList("", ask));
    restarted.GetActiveFile()->audio = test::MakeDocument(test::RampSamples(500), 44100, 1);
    EXPECT_TRUE(restarted.OnKeyDown(kF9, false));
    EXPECT_EQ(restarted.GetActiveFile()->selectionEnd, 500);
    EXPECT_EQ(player2.plays, 0);
    // A repeat of the held key takes the ordinary path.
    EXPECT_FALSE(restarted.OnKeyDown(kF9, true));
}

TEST_F(MacroTest, CommandsRunInOrderEachWithItsDialogOverACopyOfTheList) {
    // Both commands open a dialog, so the recorded dialog ids show which commands ran and in what
    // order.
    StartWith({Macro(kCtrlAltF, {cmd::kAmplify, cmd::kNormalize})});
    // The selection ends at 10 so that the Select All at the end of the test, which moves it to
    // 1000, can be told apart.
    Document(test::RampSamples(1000)).SetSelection(0, 10, 0);
    ui.AnswerDialogWith(LDialogId::Amplify, [this](LDialogValues&) {
        // Inside the first command's dialog: the same key starts nothing, and the file changing
        // (as a reload of the list would change it) does not change what the walk runs.
        EXPECT_TRUE(dialog.OnKeyDown(kCtrlAltF, false));
        // 2007 is Select All. The walk in progress must still go on to Normalize, although the
        // list it came from is replaced here.
        EXPECT_TRUE(WriteKeysFile(KeysFilePath(), {Macro(kCtrlAltF, {2007})}));
        dialog.LoadMacroKeys();
        return false;
    });
    ui.CancelDialog(LDialogId::Normalize);
    EXPECT_TRUE(dialog.OnKeyDown(kCtrlAltF, false));
    // Exactly two dialogs: the first walk finished from its copy, and the nested key press added
    // none.
    EXPECT_EQ(DialogIds(), (std::vector{LDialogId::Amplify, LDialogId::Normalize}));
    // The reloaded list runs from the next key-down on.
    EXPECT_TRUE(dialog.OnKeyDown(kCtrlAltF, false));
    EXPECT_EQ(dialog.GetActiveFile()->selectionEnd, 1000);
}

TEST_F(MacroTest, TheFirstOfTwoEqualKeysWinsAndAnEmptyMacroConsumesItsKey) {
    // 'K' is bound twice, and F9 is bound to a macro without commands.
    StartWith({Macro('K', {2007}), Macro('K', {3002}), Macro(kF9, {})});
    LSEFile& file = Document(test::RampSamples(100));
    EXPECT_TRUE(dialog.OnKeyDown('K', false));
    EXPECT_EQ(file.selectionEnd, 100);
    EXPECT_TRUE(dialog.OnKeyDown(kF9, false));
    // The empty macro hides the window's own F9: the key counts as handled and nothing plays.
    EXPECT_EQ(player.plays, 0);
    EXPECT_FALSE(dialog.OnKeyDown('L', false)) << "not a macro's, not the window's";
}

TEST_F(MacroTest, ReleasesAreConsumedOnlyForMacrosWithoutModifiers) {
    StartWith({Macro('J', {}), Macro(kKeyCtrl | 'K', {}), Macro(0x25 /* Left */, {})});
    EXPECT_TRUE(dialog.OnKeyUp('J'));
    // The binding is Ctrl+K, while the release is looked up as plain K, so the two do not match
    // and the release is passed on.
    EXPECT_FALSE(dialog.OnKeyUp('K'));
    EXPECT_FALSE(dialog.OnKeyUp('L'));
    // Releasing Left goes no further: the keyboard selection it would end stays on.
    Document(test::RampSamples(100));
    // Turns on the keyboard selection, which the assertion confirms before the release of Left is
    // tried.
    dialog.EvDragScan(4);
    ASSERT_TRUE(dialog.IsSelectionMode());
    EXPECT_TRUE(dialog.OnKeyUp(0x25));
    EXPECT_TRUE(dialog.IsSelectionMode());
}

TEST_F(MacroTest, IdsOutsideTheMacroTableAreKeptAndShownButNeverRun) {
    // Settings would reload the very list being walked, Exit would end the program mid-walk.
    const LSEMacroKeysList stored = {Macro('K', {1010, 2007, 1048, 99999})};
    StartWith(stored);
    LSEFile& file = Document(test::RampSamples(100));
    EXPECT_TRUE(dialog.OnKeyDown('K', false));
    EXPECT_EQ(file.selectionEnd, 100);
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_EQ(view.closeRequests, 0);

    Settings([](LSettingsSheet& sheet) {
        // An id without a name is shown by its number, so the user still sees every entry of the
        // macro.
        EXPECT_EQ(sheet.keysPage.Rows().at(0).macros,
                  "(command 1010)->Select All->(command 1048)->(command 99999)");
        return sheet.CmOk();
    });
    LSEMacroKeysList back;
    ASSERT_EQ(ReadKeysFile(KeysFilePath(), back), LKeysFileState::kRead);
    // OK writes the list back with the foreign ids in their places, so opening and confirming the
    // sheet loses nothing.
    EXPECT_EQ(back, stored);
}

TEST_F(MacroTest, TheKeysPageEditsTheListAtOnceAndOnlyOkWritesTheFile) {
    StartWith({Macro('A', {2007}), Macro('B', {2013}), Macro('C', {2014, 3006})});
    const std::vector<uint8_t> before = ReadFileBytes(KeysFilePath());

    Settings(
        [](LSettingsSheet& sheet) {
            LKeysPage& page = sheet.keysPage;
            // The first Add ends at the cancelled key prompt and the second at the cancelled macro
            // form. Both return false and leave the list with its three rows.
            EXPECT_FALSE(page.CmAddKeysMacros());
            EXPECT_FALSE(page.CmAddKeysMacros());
            // The third Add puts its macro at the end, which makes four rows: A, B, C and
            // Ctrl+Alt+F.
            EXPECT_TRUE(page.CmAddKeysMacros());
            page.CmRemoveKeysMacros({0, 1});
            // The rows may come in any order, and 7, past the end, is ignored. Rows 0 and 1 (A and
            // B) go, leaving C as row 0 and Ctrl+Alt+F as row 1.
            page.CmRemoveKeysMacros({1, 0, 7});
            // Of the rows 1 and 0 the topmost is changed, not the one named first, so the form
            // opens for C.
            page.CmChangeKeysMacros({1, 0});
            const std::vector<LKeysRow> rows = page.Rows();
            EXPECT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows.at(0).keys, "C");
            EXPECT_EQ(rows.at(0).macros,
                      "Silence Selected Region->Stop->Insert Silence At Current Position");
            EXPECT_EQ(rows.at(1).keys, "Ctrl+Alt+F");
            // The key began as E and was changed in the form. Of its two commands the first was
            // removed, which leaves Play.
            EXPECT_EQ(rows.at(1).macros, "Play");
            return false; // Cancel
        },
        [this] {
            ui.CancelKey();    // Add: no key pressed
            ui.AnswerKey('D'); // Add: a key, then Cancel drops the macro
            SelectKeysMacro([](LSelectKeysMacroForm&) { return false; });
            ui.AnswerKey('E');
            SelectKeysMacro([](LSelectKeysMacroForm& form) {
                form.CmChangeKey();
                form.CmAddCommand();
                // The list reads Repeat Loop (row 1), then Play (row 27), although they were
                // chosen the other way round, so index 0 removes the repeat command.
                form.CmRemoveCommand({0});
                return true;
            });
            ui.AnswerKey(kCtrlAltF);                 // its Change: another key
            AddCommands({kRowPlay, kRowRepeatLoop}); // its Add: listed in row order
            ui.AnswerMessage(LAnswer::No);           // Remove: "No" keeps them
            ui.AnswerMessage(LAnswer::Yes);          // Remove: "Yes"
            // Change on the first selected row; Cancel keeps what its buttons did.
            SelectKeysMacro([](LSelectKeysMacroForm& form) {
                EXPECT_EQ(form.KeyText(), "C");
                EXPECT_EQ(form.CommandTexts(),
                          (std::vector<std::string>{"Silence Selected Region", "Stop"}));
                form.CmAddCommand();
                return false;
            });
            AddCommands({kRowInsertSilenceCurrent});
        });
    EXPECT_EQ(ui.messages.at(0).text, "Remove selected key(s)?");
    EXPECT_EQ(ui.messages.at(0).caption, "Confirm Remove");
    // The edits act at once, but the file is as it was.
    EXPECT_EQ(dialog.GetMacroKeys().size(), 2u);
    EXPECT_EQ(ReadFileBytes(KeysFilePath()), before);
    // The next opening reads the file again.
    Settings([](LSettingsSheet& sheet) {
        // Three rows again, A, B and C from the untouched file, because opening the sheet replaces
        // the edited list with the stored one.
        EXPECT_EQ(sheet.keysPage.Rows().size(), 3u);
        return false;
    });
}

TEST_F(MacroTest, ADamagedOrUnwritableKeyFileIsReportedByTheKeysPage) {
    // Bytes that the reader rejects, which gives the version message checked below.
    WriteFileBytes(KeysFilePath(), {1, 0x41, 0, 0, 0, 0});
    dialog.LoadMacroKeys();
    EXPECT_TRUE(dialog.GetMacroKeys().empty());
    EXPECT_TRUE(ui.messages.empty()) << "start-up stays quiet";
    Settings([](LSettingsSheet& sheet) {
        EXPECT_TRUE(sheet.keysPage.Rows().empty());
        return false;
    });
    // Only the sheet reported the file; the load before it gave the same empty list without a
    // word.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kFileVersionMessage);
    EXPECT_EQ(ui.messages[0].caption, "File Error");
    EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Error);

    // A folder where the file should be: nothing to read, and OK cannot write.
    ASSERT_EQ(unlink(KeysFilePath().c_str()), 0);
    // A folder cannot be opened for writing by any user, so this fails for the superuser too,
    // where permission bits would not.
    ASSERT_EQ(mkdir(KeysFilePath().c_str(), 0700), 0);
    ui.messages.clear();
    Settings([](LSettingsSheet& sheet) {
        // The sheet refuses to close and remembers which page was the cause. Opening it gave no
        // message, so the single one below comes from OK.
        EXPECT_FALSE(sheet.CmOk());
        EXPECT_EQ(sheet.RefusedPage(), LSettingsSheet::kKeys);
        return false;
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kFileOpenMessage);
    EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Information);
}

TEST(MacroKeys, KeyTextsNamesAndTheMacroCommandTable) {
    // The modifiers are flags above the key code and are written in the fixed order Ctrl, Alt,
    // Shift. A code without a name falls back to its number, as 7 does in the last row.
    const std::map<uint32_t, std::string> texts = {
        {kCtrlAltF, "Ctrl+Alt+F"},
        {'A', "A"},
        {'7', "7"},
        {0x70, "F1"},
        {kF9, "F9"},
        {0x87, "F24"},
        {0x60, "Num 0"},
        {0x69, "Num 9"},
        {kKeyCtrl | 0x6B, "Ctrl+Num +"},
        {0x6D, "Num -"},
        {0x25, "Left"},
        {0x26, "Up"},
        {0x27, "Right"},
        {0x28, "Down"},
        {0x21, "Page Up"},
        {kKeyShift | 'B', "Shift+B"},
        {kKeyAlt | 'B', "Alt+B"},
        {kKeyCtrl | kKeyShift | 'B', "Ctrl+Shift+B"},
        {kKeyAlt | kKeyShift | 'B', "Alt+Shift+B"},
        {kKeyCtrl | kKeyAlt | kKeyShift | 'B', "Ctrl+Alt+Shift+B"},
        {0x07, "(key 7)"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(KeyText(code), text) << code;

    EXPECT_EQ(AllMacroCommands().size(), 29u);
    // Looking up both ways for each entry also rules out duplicates: if two entries shared an id
    // or a name, one of them would get the other's back.
    for (const LMacroCommand& command : AllMacroCommands()) {
        EXPECT_EQ(MacroCommandName(command.id), command.name);
        EXPECT_EQ(MacroCommandId(command.name), command.id);
    }
    // Names are matched without regard to case, and 0 is the answer for a name that is not in the
    // table.
    EXPECT_EQ(MacroCommandId("silence SELECTED region"), 2014u);
    EXPECT_EQ(MacroCommandId("Silence Select Region"), 0u) << "the menu's text is not a name";
    // The name of an unknown id is empty; the number in brackets comes only from the function that
    // makes text for display.
    EXPECT_EQ(MacroCommandName(1010), "");
    EXPECT_EQ(MacroCommandText(1010), "(command 1010)");
    EXPECT_EQ(AllMacroCommands()[kRowSilence].id, 2014u);

    struct Step {
        uint32_t code;
        bool repeat;
        LPressKeyStep step;
    };
    // A modifier pressed alone arrives with its own flag set, as Shift does in the first row that
    // is passed on. It must not be chosen, or a combination such as Ctrl+Alt+F could never be
    // completed.
    const Step steps[] = {
        {0x0D, false, LPressKeyStep::kIgnore},            // Enter cannot be bound
        {kKeyCtrl | 0x0D, false, LPressKeyStep::kIgnore}, // nor with a modifier
        {'A', true, LPressKeyStep::kIgnore},              // a held key repeating
        {kKeyShift | 0x10, false, LPressKeyStep::kPassOn},
        {kKeyCtrl | 0x11, false, LPressKeyStep::kPassOn},
        {kKeyAlt | 0x12, false, LPressKeyStep::kPassOn},
        {0x1B, false, LPressKeyStep::kPassOn}, // Esc cancels
        {0, false, LPressKeyStep::kPassOn},
        {kCtrlAltF, false, LPressKeyStep::kChosen},
        {kF9, false, LPressKeyStep::kChosen},
    };
    for (const Step& s : steps)
        EXPECT_EQ(PressKeyStep(s.code, s.repeat), s.step) << s.code;
}

// --- the options pages -------------------------------------------------------------------------

class OptionsTest : public MacroTest {
protected:
    OptionsTest() {
        // The start-up has made the data folder and remembered it.
        current = InstallDialog::GetLocalDataFolder("Current");
    }
    // Raw bytes rather than single values, so a comparison notices a write to any setting.
    std::vector<uint8_t> SettingsBytes() const { return ReadFileBytes(SettingsFilePath()); }
    std::string current;
};

TEST_F(OptionsTest, NothingIsWrittenBeforeOkAndOkStoresEveryValue) {
    SettingsWriteInteger("Settings", "SoundOutDevice", 9); // past the three devices
    SettingsWriteInteger("Settings", "AutoTrimThreshold", -200);
    SettingsWriteInteger("Settings", "DefaultSampleRate", 500000);
    // Taken after the out-of-range values were stored, so any difference later was written by the
    // sheet.
    const std::vector<uint8_t> before = SettingsBytes();

    // Used twice, first with Cancel and then with OK. Its expectations about the opening values
    // therefore also show, on the second run, that the cancelled changes were dropped.
    const auto change = [this](LSettingsSheet& sheet) {
        LAudioProcessPage& audio = sheet.audioPage;
        EXPECT_EQ(audio.devices.size(), 3u);
        // The stored 9 becomes 2, the last index of three devices.
        EXPECT_EQ(audio.soundOutDevice, 2) << "the nearest device";
        EXPECT_EQ(audio.autoTrimThreshold, LAudioProcessPage::kThresholdMinimum);
        EXPECT_EQ(audio.workingFolder, current);
        EXPECT_TRUE(audio.playWhenOpen);
        audio.playWhenOpen = false;
        audio.playRegion = true;
        audio.autoTrimThreshold = -30;
        LGeneralPage& general = sheet.generalPage;
        // No association object has been set on the main window in this test, so the page has
        // nothing to work with.
        EXPECT_FALSE(general.AssociationsAvailable());
        general.promptSampleAndChannels = false;
        ui.AnswerDialog(LNewFileValues{22050, 2});
        general.CmSetDefaults();
    };
    Settings([&](LSettingsSheet& sheet) {
        change(sheet);
        return false;
    });
    // Dialog 0 is the sheet itself; dialog 1 is the one opened by the defaults button.
    const auto& opened = std::get<LNewFileValues>(ui.dialogs.at(1));
    EXPECT_TRUE(opened.setDefaults) << "shown as \"Set Defaults\"";
    // The stored 500000 is brought down to the highest rate on offer instead of being refused.
    EXPECT_EQ(opened.sampleRate, 96000) << "the nearest rate the dialog takes";
    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_EQ(access(KeysFilePath().c_str(), F_OK), -1) << "no key file either";

    Settings([&](LSettingsSheet& sheet) {
        change(sheet);
        return sheet.CmOk();
    });
    // The step never touched the device, so OK stores the corrected value shown on the page, not
    // the 9 that was there.
    EXPECT_EQ(SettingsRead(keys::Settings::kSoundOutDevice), 2);
    EXPECT_EQ(SettingsRead(keys::Settings::kAutoTrimThreshold), -30);
    EXPECT_FALSE(SettingsRead(keys::Settings::kPlayWhenOpen));
    EXPECT_TRUE(SettingsRead(keys::Settings::kPlayRegion));
    EXPECT_FALSE(SettingsRead(keys::Settings::kPromptSampleAndChannels));
    EXPECT_EQ(SettingsRead(keys::Settings::kDefaultSampleRate), 22050);
    EXPECT_EQ(SettingsRead(keys::Settings::kDefaultChannels), 2);
    // Getting the fallback text back means that the key is absent from the file, not that it holds
    // an old value.
    EXPECT_EQ(SettingsReadText("Settings", "WorkingFolder", "unset"), "unset")
        << "the folder did not change";
    EXPECT_EQ(SettingsReadText("Settings", "AddToWEContext", "unset"), "unset")
        << "a disabled box is not stored";
    EXPECT_EQ(view.closeRequests, 0);
}

TEST_F(OptionsTest, TheWorkingFolderMustBeWritableAndIsComparedNormalised) {
    test::LTempDir other;
    const std::string link = files.File("link");
    // The link leads to the current folder, so only a comparison of resolved paths can see that
    // they are the same.
    ASSERT_EQ(symlink(current.c_str(), link.c_str()), 0);
    const std::string readOnly = files.File("read-only");
    ASSERT_EQ(mkdir(readOnly.c_str(), 0500), 0);
    struct Case {
        std::string what;
        std::string typed;
        bool accepted;
        bool restart;
    };
    // The order matters: the last case stores a new folder, while the cases before it expect the
    // setting to be still unset.
    const std::vector<Case> cases = {
        {"the same with a trailing slash", current + "/", true, false},
        {"the same through a link", link, true, false},
        {"the same, relative",
         std::filesystem::relative(current, std::filesystem::current_path()).string(), true, false},
        {"a missing folder", files.File("missing"), false, false},
        {"a file", SettingsFilePath(), false, false},
        // The superuser may write anywhere the permission bits say not: this one refuses it too.
        {"a folder that cannot be written", geteuid() == 0 ? "/proc/self" : readOnly, false, false},
        {"another folder", other.Path() + "/./", true, true},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        Settings([&](LSettingsSheet& sheet) {
            sheet.audioPage.workingFolder = c.typed;
            const bool ok = sheet.CmOk();
            EXPECT_EQ(ok, c.accepted) << c.what;
            if (!ok) {
                EXPECT_EQ(sheet.RefusedPage(), LSettingsSheet::kAudioProcessing);
            }
            // A refused OK leaves the sheet open, so the step then ends it as Cancel would.
            return ok;
        });
        if (!c.accepted) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.what;
            // A missing folder, a plain file and a folder without write access all give this same
            // message.
            EXPECT_EQ(ui.messages[0].text,
                      "The working folder that you entered does not exist. Please try again.");
            EXPECT_EQ(ui.messages[0].caption, "Invalid Folder");
        } else if (!c.restart) {
            EXPECT_TRUE(ui.messages.empty()) << c.what;
            EXPECT_EQ(SettingsReadText("Settings", "WorkingFolder", "unset"), "unset") << c.what;
        } else {
            ASSERT_EQ(ui.messages.size(), 1u) << c.what;
            EXPECT_EQ(ui.messages[0].caption, "Shut Down Required");
            // The folder is stored in its resolved form, so the "/./" typed at the end is gone.
            EXPECT_EQ(SettingsRead(keys::Settings::kWorkingFolder),
                      std::filesystem::canonical(other.Path()).string())
                << c.what;
            // The count runs over the whole loop, so 1 also shows that none of the earlier cases
            // asked the window to close.
            EXPECT_EQ(view.closeRequests, 1) << c.what;
        }
    }
}

TEST_F(OptionsTest, AChangedFolderAsksAboutChangedDocumentsBeforeTheProgramEnds) {
    test::LTempDir other;
    LSEFile& file = Document(test::RampSamples(100));
    file.dirty = true;
    const auto changeFolder = [&](LSettingsSheet& sheet) {
        sheet.audioPage.workingFolder = other.Path();
        return sheet.CmOk();
    };
    // Answers are used in the order they are queued: first the shutdown notice, then the question
    // about the changed document.
    ui.AnswerMessage(LAnswer::Ok);     // "Shut Down Required"
    ui.AnswerMessage(LAnswer::Cancel); // "Save changes to ...?"
    Settings(changeFolder);
    // The third message follows from the Cancel: it tells the user that the new folder waits for
    // the next start.
    ASSERT_EQ(MessageTexts().size(), 3u);
    EXPECT_EQ(MessageTexts()[0], "Sonetto will now close because you changed the audio working "
                                 "folder.\n\nPlease re-run Sonetto to start with the new folders.");
    EXPECT_EQ(MessageTexts()[1], "Save changes to \"Untitled 1\"?");
    EXPECT_EQ(ui.messages[2].caption, "Shut Down Required");
    EXPECT_NE(MessageTexts()[2].find("next time Sonetto starts"), std::string::npos);
    EXPECT_EQ(view.closeRequests, 0) << "the program keeps running";
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    // The folder is stored even though the shutdown was cancelled, which is why entering it again
    // below counts as no change.
    EXPECT_EQ(SettingsRead(keys::Settings::kWorkingFolder),
              std::filesystem::canonical(other.Path()).string())
        << "stored for the next start";

    // Entering it again (it is the stored one now) asks for nothing; choosing another one and
    // answering No closes.
    ui.messages.clear();
    Settings(changeFolder);
    EXPECT_TRUE(ui.messages.empty());
    test::LTempDir third;
    ui.AnswerMessage(LAnswer::Ok);
    // The document is still changed, because the Cancel above saved nothing, so the question comes
    // a second time.
    ui.AnswerMessage(LAnswer::No);
    Settings([&](LSettingsSheet& sheet) {
        sheet.audioPage.workingFolder = third.Path();
        return sheet.CmOk();
    });
    // The first request of the whole test: No lets the program end without saving, whereas Cancel
    // stopped it.
    EXPECT_EQ(view.closeRequests, 1);
}

// The desktop's associations as the shell layer would keep them: which extensions Sonetto opens
// and which have the context action.
class RecordingAssociations : public LFileAssociations {
public:
    bool IsRegistered(std::string_view extension) override {
        return ours.contains(std::string(extension));
    }
    // Every call is logged, but the result is true only if the extension was not registered
    // before.
    bool Register(std::string_view extension, std::string_view description) override {
        registered.emplace_back(extension);
        EXPECT_EQ(description, "Sonetto File");
        return ours.insert(std::string(extension)).second;
    }
    bool Restore(std::string_view extension) override {
        restored.emplace_back(extension);
        // erase returns how many elements it removed, so restoring an extension that is not
        // registered gives false.
        return ours.erase(std::string(extension)) == 1;
    }
    bool AddContextVerb(std::string_view extension, std::string_view verb) override {
        EXPECT_EQ(verb, "Edit with Sonetto");
        return verbs.insert(std::string(extension)).second;
    }
    bool RemoveContextVerb(std::string_view extension, std::string_view) override {
        return verbs.erase(std::string(extension)) == 1;
    }
    // These sets hold the present state, while the two lists below log the calls in order, so a
    // needless repeated call would show there.
    std::set<std::string> ours, verbs;
    std::vector<std::string> registered, restored;
};

TEST_F(OptionsTest, TheGeneralPageChangesOnlyTheAssociationsTheUserChanged) {
    RecordingAssociations associations;
    // Set before the sheet opens, because the page takes its ticks from what is registered at that
    // time.
    associations.ours = {".wav", ".mp3"};
    dialog.SetFileAssociations(&associations);
    Settings([](LSettingsSheet& sheet) {
        LGeneralPage& page = sheet.generalPage;
        EXPECT_TRUE(page.AssociationsAvailable());
        EXPECT_TRUE(page.ticked[0]);  // .wav
        EXPECT_TRUE(page.ticked[1]);  // .mp3
        EXPECT_FALSE(page.ticked[2]); // .ogg, another program's
        page.ticked[1] = false;
        page.ticked[9] = true; // .flac
        page.addToContextMenu = false;
        return sheet.CmOk();
    });
    // .wav was ticked before and after, so it is not registered again; only the box that went from
    // clear to ticked leads to a call.
    EXPECT_EQ(associations.registered, std::vector<std::string>{".flac"});
    EXPECT_EQ(associations.restored, std::vector<std::string>{".mp3"});
    EXPECT_EQ(associations.ours, (std::set<std::string>{".wav", ".flac"}));
    EXPECT_TRUE(associations.verbs.empty());
    EXPECT_FALSE(SettingsRead(keys::Settings::kAddToWEContext));

    Settings([](LSettingsSheet& sheet) {
        sheet.generalPage.addToContextMenu = true;
        return sheet.CmOk();
    });
    // The context action is added for every extension the page knows, including those that other
    // programs open.
    EXPECT_EQ(associations.verbs.size(), LGeneralPage::kExtensions.size());
    EXPECT_EQ(associations.registered.size(), 1u) << "nothing else changed";
    // The object is local to this test while the dialog belongs to the fixture and outlives it, so
    // the pointer must be cleared before the test returns.
    dialog.SetFileAssociations(nullptr);
}

} // namespace
} // namespace sonetto
