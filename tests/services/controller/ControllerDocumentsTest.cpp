// The controller's documents: New File, Open, loading, Close, Close All and Exit with the
// save-changes prompt, untitled numbering and the recent-file list.
#include <algorithm>
#include <filesystem>

#include "ControllerFixture.h"
#include "app/LSettingKeys.h"
#include "formats/LWaveFile.h"
#include "support/LFileSizeLimit.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::ControllerTest;
using test::Internal;
using test::Le16Bytes;
using test::LWavBuilder;
using test::Ramp16;

// Reads a saved file back through the wave reader, so a test checks what landed on disk and not
// what the document holds in memory. The samples come back in the scale documents use, which is
// why 16-bit expectations go through Internal first. A file that does not open is recorded as a
// failure with its path, but the read is still tried.
std::vector<int32_t> WavSamples(const std::string& path) {
    LSoundSource source = LWaveFile::OpenSource(path);
    EXPECT_TRUE(source->IsOk()) << path;
    return test::ReadAll(*source.Get());
}

TEST_F(ControllerTest, NewFileTakesTheDialogsRateAndChannels) {
    // Answers are queued before the command, since the dialog is asked and answered while the
    // command runs.
    ui.AnswerDialog(LNewFileValues{22050, 2});
    dialog.ExecuteCommand(1001);
    ASSERT_EQ(dialog.GetFiles().size(), 1u);
    const LSEFile& file = *dialog.GetActiveFile();
    EXPECT_EQ(file.audio.GetSampleRate(), 22050);
    EXPECT_EQ(file.audio.GetChannels(), 2);
    EXPECT_EQ(file.GetDisplayName(), "Untitled 1");
    EXPECT_FALSE(file.dirty);
    EXPECT_EQ(view.created.size(), 1u);
    // The dialog opened with the last choice (the defaults here) and stored the new one.
    const auto& shown = std::get<LNewFileValues>(ui.dialogs.at(0));
    EXPECT_EQ(shown.sampleRate, 44100);
    EXPECT_EQ(shown.channels, 1);
    EXPECT_EQ(SettingsRead(keys::Settings::kSelectedSampleRate), 22050);
    EXPECT_EQ(SettingsRead(keys::Settings::kSelectedChannels), 2);
    EXPECT_EQ(dialog.GetSampleRateStatusText(), "Sample Rate: 22050   Stereo");

    // Two ways to get no document: the dialog is cancelled, then it is answered with a rate of
    // 5999, which is refused. Only the refusal tells the user anything, so one message is expected
    // after both.
    ui.CancelDialog(LDialogId::NewFile);
    dialog.CmNew();
    ui.AnswerDialog(LNewFileValues{5999, 1});
    dialog.CmNew();
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSampleRateRangeMessage);

    // Without the prompt the default format is used, no dialog shown.
    SettingsWrite(keys::Settings::kPromptSampleAndChannels, false);
    // Only the rate is written. The last choice stored above was stereo, so the mono document
    // expected below shows that the default format is used here and not the remembered one.
    SettingsWrite(keys::Settings::kDefaultSampleRate, 8000);
    dialog.CmNew();
    EXPECT_EQ(dialog.GetActiveFile()->audio.GetSampleRate(), 8000);
    EXPECT_EQ(dialog.GetActiveFile()->audio.GetChannels(), 1);
    // The cancelled and the refused attempt used up no number, so the second document made is also
    // the second by name.
    EXPECT_EQ(dialog.GetActiveFile()->GetDisplayName(), "Untitled 2");
    // Three dialogs are the accepted, the cancelled and the refused one; the last CmNew added
    // none.
    EXPECT_EQ(ui.dialogs.size(), 3u);
}

TEST_F(ControllerTest, UntitledNumbersReuseTheSmallestFreeAndWrapAtTwenty) {
    SettingsWrite(keys::Settings::kPromptSampleAndChannels, false);
    for (int n = 1; n <= 19; ++n) {
        dialog.CmNew();
        EXPECT_EQ(dialog.GetActiveFile()->untitledNumber, n);
    }
    // The twentieth document finds no free number and starts again at 1, so two documents now
    // share that number.
    dialog.CmNew();
    EXPECT_EQ(dialog.GetActiveFile()->untitledNumber, 1) << "all of 1 ... 19 are taken";
    // Closing "Untitled 5" frees its number (the second "Untitled 1" is active).
    dialog.EvFileWindowActivated(*dialog.GetFiles()[4]);
    // CmClose acts on the active document, hence the activation first. Index 4 is the fifth
    // document made, the one numbered 5. The others still hold 1 to 4 and 6 to 19, which leaves 5
    // as the smallest free number for the next CmNew.
    dialog.CmClose();
    dialog.CmNew();
    EXPECT_EQ(dialog.GetActiveFile()->untitledNumber, 5);
}

TEST_F(ControllerTest, OpenLoadsEveryChosenFileAndAnOpenOneIsOnlyActivated) {
    const std::vector<int16_t> mono = Ramp16(1000, 3);
    // Interleaved samples: 1400 values in two channels make 700 frames, the number the view's end
    // is checked against below.
    const std::vector<int16_t> stereo = Ramp16(2 * 700, -5);
    const std::string first = Wav("first.wav", mono, 44100, 1);
    const std::string second = Wav("second.wav", stereo, 22050, 2);
    ui.AnswerOpen({first, second});
    dialog.ExecuteCommand(1002);

    ASSERT_EQ(ui.openDialogs.size(), 1u);
    const LFileDialogRequest& request = ui.openDialogs[0];
    EXPECT_EQ(request.title, "Open Audio File");
    EXPECT_EQ(request.defaultExtension, "wav");
    EXPECT_TRUE(request.multiSelect);
    EXPECT_TRUE(request.mustExist);
    ASSERT_EQ(request.filters.size(), 19u);
    EXPECT_EQ(request.filters[0].text, "All Files");
    EXPECT_EQ(request.filters[2].pattern, "*.wav");
    // The folder of the chosen files is remembered for the next Open.
    EXPECT_EQ(SettingsRead(keys::Settings::kOpenFileDir), files.Path());

    ASSERT_EQ(dialog.GetFiles().size(), 2u);
    const LSEFile& a = *dialog.GetFiles()[0];
    const LSEFile& b = *dialog.GetFiles()[1];
    EXPECT_EQ(Samples(a), Internal(mono));
    EXPECT_EQ(Samples(b), Internal(stereo));
    EXPECT_EQ(b.audio.GetSampleRate(), 22050);
    EXPECT_EQ(b.audio.GetChannels(), 2);
    EXPECT_EQ(b.viewEnd, 700) << "a loaded document is shown whole";
    EXPECT_EQ(dialog.GetActiveFile(), &b);
    EXPECT_EQ(b.GetDisplayName(), "second.wav");
    EXPECT_EQ(player.plays, 2) << "\"PlayWhenOpen\" plays each opened file";
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Loading Audio File Source", "Loading Audio File Source"}));

    bool ask = true;
    // Loading a path that is already open counts as success: no third document appears, and the
    // existing one becomes active in place of the second file.
    EXPECT_TRUE(dialog.LoadFile(first, ask));
    EXPECT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_EQ(dialog.GetActiveFile(), &a);
}

// The order of the four paths is the point. The first two fail before anything has opened and each
// gives a message; the third opens; the fourth is missing too, but its failure is silent because a
// file has opened by then.
TEST_F(ControllerTest, OpenErrorsShowUntilAFileHasOpened) {
    const std::string corrupt = files.File("corrupt.wav");
    // It begins as a RIFF file, but its form type is not WAVE, so it exists and can be read yet is
    // reported as corrupt, unlike the missing file.
    test::WriteFileBytes(corrupt, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'});
    const std::string missing = files.File("missing.wav");
    const std::string good = Wav("good.wav", Ramp16(10));
    const std::string later = files.File("later.wav");
    ui.AnswerOpen({corrupt, missing, good, later});
    dialog.CmOpen();
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                  "Cannot open the file \"" + corrupt + "\" because it is corrupt.",
                                  "Cannot open the file \"" + missing +
                                      "\". Check it exists and you have read access."}));
    EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Error);
    // Each path gets its window before its load is known to succeed, so four are created and the
    // three for the corrupt, missing and later files are destroyed again.
    EXPECT_EQ(view.created.size(), 4u);
    EXPECT_EQ(view.destroyed.size(), 3u) << "the windows of failed loads go again";
}

TEST_F(ControllerTest, AFullDiskDuringLoadLeavesNoDocumentAndSaysSo) {
    // Written before the limit applies. At four bytes a sample in the cut file, 100000 samples
    // need 400000 bytes, far beyond the 65536 allowed below, so the load fails partway through
    // writing.
    const std::string big = Wav("big.wav", Ramp16(100000));
    Document(test::RampSamples(50));
    // Counted after the small document is made, so that its own cut is part of the baseline and
    // only a leftover of the failed load could change the number.
    const size_t cutsBefore = LAudioCutTank::Global().CutsInUse();
    bool ask = true;
    {
        // The limit is confined to this block, so that the checks after it run without it.
        test::LFileSizeLimit full(64 * 1024);
        EXPECT_FALSE(dialog.LoadFile(big, ask));
    }
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    EXPECT_EQ(LAudioCutTank::Global().CutsInUse(), cutsBefore) << "the failed cut is gone";
    ASSERT_EQ(ui.progressErrors.size(), 1u);
    EXPECT_NE(ui.progressErrors[0].find("The disk may be full."), std::string::npos);

    // Inserting the same file into the open document changes nothing, not even its undo list.
    LSEFile& file = *dialog.GetActiveFile();
    ui.AnswerOpen({big});
    {
        test::LFileSizeLimit full(64 * 1024);
        dialog.CmInsertFile(2);
    }
    EXPECT_EQ(Samples(file), test::RampSamples(50));
    EXPECT_FALSE(file.CanUndo());
    EXPECT_FALSE(file.dirty);
}

TEST_F(ControllerTest, AWaveFileWhoseHeaderClaimsMoreOpensWithWhatIsThere) {
    // 4096 frames under data sizes that claim 2 GB and 4 GB: the document holds those 4096
    // frames, its cut file no more, and the user is told the file was cut short.
    for (uint32_t declared : {0x7FFFFFF0u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(declared);
        const std::string path = files.File("claims.wav");
        test::WriteFileBytes(path, LWavBuilder()
                                       .Fmt(1, 1, 8000, 16)
                                       .ChunkWithSize("data", declared, Le16Bytes(Ramp16(4096)))
                                       .Build());
        ui.messages.clear();
        // The old messages are cleared on each pass because the count below expects just the one
        // about this file.
        bool ask = true;
        ASSERT_TRUE(dialog.LoadFile(path, ask));
        LSEFile& file = *dialog.GetActiveFile();
        EXPECT_EQ(file.audio.GetEndSample(), 4096);
        EXPECT_EQ(Samples(file), Internal(Ramp16(4096)));
        // The cut file's size is checked as well as the document's length, since space could be
        // reserved from the header's claim. 4096 frames at 4 bytes are 16384 bytes, while the
        // first claim of 0x7FFFFFF0 bytes of 16-bit mono would mean 1073741816 frames.
        const uint16_t cut = file.audio.GetSegments().begin()->GetCut();
        EXPECT_EQ(std::filesystem::file_size(LAudioCutTank::Global().GetAudFilePath(cut)),
                  4096u * 4u);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "The file \"" + path +
                                           "\" is shorter than its header claims: only the audio "
                                           "it holds was read.");
        EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Exclamation);
        // Both passes use the same path, and a file that is already open is only activated.
        // Without this close the second header would not be read.
        dialog.CmClose();
    }
}

TEST_F(ControllerTest, CloseAsksAboutChangesAndCancelKeepsTheDocument) {
    LSEFile& file = Document(test::RampSamples(10));
    file.dirty = true;
    ui.AnswerMessage(LAnswer::Cancel);
    dialog.ExecuteCommand(1003);
    ASSERT_EQ(dialog.GetFiles().size(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Save changes to \"Untitled 1\"?");
    EXPECT_EQ(ui.messages[0].caption, "Sonetto");
    EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Question);
    EXPECT_EQ(ui.messages[0].buttons, LMessageButtons::YesNoCancel);
    ui.AnswerMessage(LAnswer::No);
    dialog.CmClose();
    EXPECT_TRUE(dialog.GetFiles().empty());
    EXPECT_EQ(dialog.GetActiveFile(), nullptr);
    EXPECT_EQ(view.destroyed.size(), 1u);
    EXPECT_TRUE(dialog.GetRecentMenuItems().empty()) << "a document never saved has no file";
}

TEST_F(ControllerTest, YesSavesAndAFailedSaveKeepsTheDocumentOpen) {
    // A document with a path is saved there.
    const std::string path = Wav("take.wav", Ramp16(20, 7));
    bool ask = true;
    ASSERT_TRUE(dialog.LoadFile(path, ask));
    LSEFile& file = *dialog.GetActiveFile();
    // Drops the first ten frames, so the saved file must hold values 10 to 19 of the ramp. This
    // tells a real save from the old file left untouched.
    file.audio.EfDelete(0, 10);
    file.dirty = true;
    ui.AnswerMessage(LAnswer::Yes);
    dialog.CmClose();
    EXPECT_TRUE(dialog.GetFiles().empty());
    const std::vector<int16_t> all = Ramp16(20, 7);
    EXPECT_EQ(WavSamples(path), Internal(std::vector<int16_t>(all.begin() + 10, all.end())));
    ASSERT_EQ(dialog.GetRecentMenuItems().size(), 1u);
    EXPECT_EQ(dialog.GetRecentMenuItems()[0].path, path);

    // A save that fails must not throw the changes away.
    ASSERT_TRUE(dialog.LoadFile(path, ask));
    LSEFile& again = *dialog.GetActiveFile();
    // The folder does not exist, so the save cannot create its file. The document must then stay
    // open and stay marked as changed.
    again.path = files.File("gone/take.wav");
    again.dirty = true;
    ui.AnswerMessage(LAnswer::Yes);
    dialog.CmClose();
    ASSERT_EQ(dialog.GetFiles().size(), 1u);
    EXPECT_TRUE(again.dirty);
    EXPECT_EQ(ui.progressErrors.back(), "Unable to create file \"" + files.File("gone/take.wav") +
                                            "\" for saving.\n" + "The folder \"" +
                                            files.File("gone") + "\" does not exist.");

    // An untitled document goes through Save As.
    LSEFile& untitled = Document(test::RampSamples(4, 16));
    untitled.dirty = true;
    const std::string target = files.File("new.wav");
    // The answers follow the order of the questions on this path: save the changes, where to, and
    // in which format.
    ui.AnswerMessage(LAnswer::Yes);
    ui.AnswerSave(target);
    // Save As asks for the format's options: 16-bit PCM as the document has it.
    ui.AnswerDialog(LWaveFormatValues{LWaveFormat::Pcm(44100, 1, 16)});
    dialog.CmClose();
    // The one document left is the one whose save failed above; the untitled one was saved and
    // closed.
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    // Compared without Internal, because the ramp was given to the document in its own sample
    // scale.
    EXPECT_EQ(WavSamples(target), test::RampSamples(4, 16));
    EXPECT_EQ(ui.saveDialogs.at(0).title, "Save Audio File As");
    EXPECT_EQ(ui.saveDialogs.at(0).defaultExtension, "mp3");
    EXPECT_EQ(ui.saveDialogs.at(0).filters.size(), 11u);
    EXPECT_EQ(SettingsRead(keys::Settings::kSaveAsDir), files.Path());
}

TEST_F(ControllerTest, CloseAllAndExitStopAtCancel) {
    std::vector<LSEFile*> docs;
    for (int i = 0; i < 3; ++i) {
        docs.push_back(&Document(test::RampSamples(5)));
        // The path matters: a document that was never saved leaves no entry in the recent list,
        // and the counts below rely on these entries.
        docs.back()->path = files.File("doc" + std::to_string(i) + ".wav");
        docs.back()->dirty = true;
    }
    // Exit: every document stays open, and the window does not close.
    ui.AnswerMessage(LAnswer::No);
    ui.AnswerMessage(LAnswer::Cancel);
    dialog.ExecuteCommand(1048);
    EXPECT_EQ(view.closeRequests, 0);
    EXPECT_EQ(dialog.GetFiles().size(), 3u);
    // The first document was listed as soon as it was answered with No, even though the exit was
    // then called off and it stays open.
    EXPECT_EQ(dialog.GetRecentMenuItems().size(), 1u);

    // Close All: the documents before the Cancel are closed, the rest stay.
    ui.AnswerMessage(LAnswer::No);
    ui.AnswerMessage(LAnswer::Cancel);
    dialog.ExecuteCommand(5040);
    ASSERT_EQ(dialog.GetFiles().size(), 2u);
    // The second document, where Cancel was answered, is now at the front. The first entry of docs
    // points to a closed document by this point and must not be used.
    EXPECT_EQ(dialog.GetFiles()[0].get(), docs[1]);
    EXPECT_NE(dialog.GetActiveFile(), nullptr);

    ui.AnswerMessage(LAnswer::No);
    ui.AnswerMessage(LAnswer::No);
    dialog.CmExit();
    EXPECT_EQ(view.closeRequests, 1);
    // The first document was answered with No twice, in the stopped exit and in Close All, but is
    // listed once.
    EXPECT_EQ(dialog.GetRecentMenuItems().size(), 3u);
}

TEST_F(ControllerTest, RecentFilesReplaceTheOldestAndListNewestFirst) {
    // Eleven slots, dated so that slot 5 is the oldest.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Slots count from 1, and the two key names differ: the path's has a space before the number,
    // the date's has none. Slot 5 is dated now - 150, the others from now - 99 for slot 1 to now -
    // 89 for slot 11.
    for (int slot = 1; slot <= 11; ++slot) {
        SettingsWriteText("Recent", "RecentFile " + std::to_string(slot),
                          "/m/" + std::to_string(slot) + ".wav");
        SettingsWriteText("Recent", "RecentFileDate" + std::to_string(slot),
                          std::to_string(now - 100 + (slot == 5 ? -50 : slot)));
    }
    dialog.AddRecentFile("/m/twelfth.wav");
    EXPECT_EQ(SettingsReadText("Recent", "RecentFile 5", ""), "/m/twelfth.wav");
    std::vector<LRecentMenuItem> items = dialog.GetRecentMenuItems();
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].path, "/m/twelfth.wav");
    // Ids and the number in the label follow the position in the menu, not the slot: this entry
    // sits in slot 5 but comes first as 1050, and the last of the eleven is 1060.
    EXPECT_EQ(items[0].id, 1050);
    EXPECT_EQ(items[0].label, "&1. twelfth.wav\t/m");
    EXPECT_EQ(items[1].path, "/m/11.wav");
    EXPECT_EQ(items[10].id, 1060);

    // Closing a listed file again moves it to the top without a new slot.
    dialog.AddRecentFile("/m/3.wav");
    items = dialog.GetRecentMenuItems();
    EXPECT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].slot, 3);
}

TEST_F(ControllerTest, RecentLabelsShowTheNameFirstAndOpenTheirFile) {
    // The name, then its folder (whole up to 40 characters, else its last folders that fit).
    const std::string forty = "/music/a folder of exactly forty chars/x"; // 40
    ASSERT_EQ(forty.size(), 40u);
    dialog.AddRecentFile(forty + "/song.wav");
    EXPECT_EQ(dialog.GetRecentMenuItems()[0].label, "&1. song.wav\t" + forty);
    // This folder has 47 characters. Its last four parts with the leading dots make 37, and adding
    // "/someone" would make 45, over the limit of 40, so the label starts at "/music".
    const std::string deep = "/home/someone/music/collection/albums 2024/live";
    dialog.AddRecentFile(deep + "/take.wav");
    // Looked up by path, so the check does not depend on the order of two entries added in quick
    // succession. The expected number comes from the id: 1050 gives 1.
    for (const LRecentMenuItem& item : dialog.GetRecentMenuItems())
        if (item.path == deep + "/take.wav") {
            EXPECT_EQ(item.label, "&" + std::to_string(item.id - 1049) +
                                      ". take.wav\t.../music/collection/albums 2024/live");
        }

    // Choosing an item opens its file.
    SettingsDeleteValue("Recent", "RecentFile 1");
    // With the paths of both earlier entries gone, the file added next is the only item. It
    // therefore gets id 1050, and 1051 has nothing to open and is disabled.
    SettingsDeleteValue("Recent", "RecentFile 2");
    const std::string path = Wav("recent.wav", Ramp16(30));
    dialog.AddRecentFile(path);
    player.open = true;
    dialog.ExecuteCommand(1050);
    ASSERT_EQ(dialog.GetFiles().size(), 1u);
    EXPECT_EQ(dialog.GetActiveFile()->path, path);
    EXPECT_GE(player.stops, 1);
    EXPECT_TRUE(dialog.IsCommandEnabled(1050));
    EXPECT_FALSE(dialog.IsCommandEnabled(1051));
}

TEST_F(ControllerTest, RecentLabelsShowAnAmpersandOfThePath) {
    // Doubled, in a whole path and in a shortened one, so that the menu shows it rather than
    // taking it for the mark of the item's key.
    dialog.AddRecentFile("/m/rock & roll.wav");
    dialog.AddRecentFile("/music/R&B/a.wav");
    std::vector<std::string> labels;
    // The first four characters, such as "&1. ", hold the key mark and the position. They are cut
    // off, and the labels are sorted, so that the order of the two entries does not matter. Four
    // is right only for positions of one digit.
    for (const LRecentMenuItem& item : dialog.GetRecentMenuItems())
        labels.push_back(item.label.substr(4));
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"a.wav\t/music/R&&B", "rock && roll.wav\t/m"}));
}

TEST_F(ControllerTest, DroppedFilesOpenAsFromTheRecentList) {
    const std::string a = Wav("a.wav", Ramp16(5));
    const std::string b = Wav("b.wav", Ramp16(6));
    player.open = true;
    // The first path comes twice. Its second turn activates the document already open, so there
    // are two documents and the active one is the first file, not the last one loaded.
    dialog.OpenFilesFromOutside({a, b, a});
    EXPECT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_EQ(dialog.GetActiveFile()->path, a);
    EXPECT_GE(player.stops, 1);
}

} // namespace
} // namespace sonetto
