// Bookmarks and regions through the controller: naming and replacing, which document an entry
// belongs to (same-named files, untitled documents, closed ones), visits, the list windows'
// commands, export names, assembling regions of different formats, the bookmark list file and
// Edit ID3 Tags.
#include <filesystem>

#include "ControllerFixture.h"
#include "app/LSettingKeys.h"
#include "controller/LCommandIds.h"
#include "formats/LAudioTagData.h"
#include "projects/LBookmarkListFile.h"
#include "support/LOracle.h"

namespace sonetto::test {
namespace {

namespace fs = std::filesystem;

// The dialogs open and return inside the command that shows them, so a test queues its answers
// before it calls the command. Playback on opening is turned off to keep the player out of these
// tests.
class MarksTest : public ControllerTest {
protected:
    MarksTest() { SettingsWriteFlag("Settings", "PlayWhenOpen", false); }
    void SetBookmark(const std::string& name) {
        ui.AnswerDialog(LTextEditValues{"", name});
        dialog.CmSetBookMark();
    }
    void AddRegion(const std::string& name) {
        ui.AnswerDialog(LTextEditValues{"", name});
        dialog.CmSetRegion();
    }
    // Opening a file makes its document the active one, and this also holds for a file that is
    // open already, so the active document is the one to return.
    LSEFile& Open(const std::string& path) {
        bool ask = true;
        EXPECT_TRUE(dialog.LoadFile(path, ask));
        return *dialog.GetActiveFile();
    }
    // The names come in list order, which lets a test see that a replaced entry has moved to the
    // end.
    std::vector<std::string> BookmarkNames() const {
        std::vector<std::string> names;
        for (const LBookmark& bookmark : dialog.GetBookmarks())
            names.push_back(bookmark.name);
        return names;
    }
};

TEST_F(MarksTest, NamesDefaultsAndReplacing) {
    LSEFile& file = Document(RampSamples(44100 * 3));
    file.cursor = 44100 + 22050;
    // Cancelling still records the values the dialog was opened with, so the suggested name can be
    // read although no bookmark is made. The cursor at 66150 frames is 1.5 s, shown in hundredths.
    ui.CancelDialog(LDialogId::TextEdit);
    dialog.CmSetBookMark();
    EXPECT_EQ(std::get<LTextEditValues>(ui.dialogs.back()).text, "Untitled 1@0:00:01.50");
    EXPECT_EQ(std::get<LTextEditValues>(ui.dialogs.back()).prompt, "Enter Bookmark Name");
    EXPECT_TRUE(dialog.GetBookmarks().empty());

    SetBookmark("A");
    EXPECT_TRUE(file.dirty);
    // A taken name: No asks again, Yes replaces.
    ui.AnswerDialog(LTextEditValues{"", "a"});
    // The answers are used up in the order of the questions: the name "a" is taken because case is
    // ignored, No leads back to the name dialog, and "B" is accepted there.
    ui.AnswerMessage(LAnswer::No);
    ui.AnswerDialog(LTextEditValues{"", "B"});
    dialog.CmSetBookMark();
    EXPECT_EQ(ui.messages.back().caption, "BookMark Exist");
    EXPECT_EQ(BookmarkNames(), (std::vector<std::string>{"A", "B"}));
    // Replacing removes the old entry and appends the new one, hence B before A. Positions are
    // kept in whole milliseconds: 100 frames at 44100 Hz are 2.27 ms, stored as 2.
    file.cursor = 100;
    ui.AnswerDialog(LTextEditValues{"", "A"});
    ui.AnswerMessage(LAnswer::Yes);
    dialog.CmSetBookMark();
    EXPECT_EQ(BookmarkNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(dialog.GetBookmarks().back().positionMs, 2);

    file.SetSelection(44100, 88200, 0);
    ui.CancelDialog(LDialogId::TextEdit);
    dialog.CmSetRegion();
    EXPECT_EQ(std::get<LTextEditValues>(ui.dialogs.back()).text,
              "Untitled 1@0:00:01.00-0:00:02.00");
    AddRegion("R");
    ASSERT_EQ(dialog.GetRegions().size(), 1u);
    // The region's audio must equal the selected frames, 44100 up to but not including 88200,
    // which are the second half of this ramp.
    const std::vector<int32_t> ramp = RampSamples(88200);
    EXPECT_EQ(ReadDocument(dialog.GetRegions()[0].audio),
              std::vector<int32_t>(ramp.begin() + 44100, ramp.end()));
    ui.AnswerDialog(LTextEditValues{"", "r"});
    // Cancel at the question about a taken name ends the command, so there is still one region.
    ui.AnswerMessage(LAnswer::Cancel);
    dialog.CmSetRegion();
    EXPECT_EQ(dialog.GetRegions().size(), 1u);
}

TEST_F(MarksTest, EntriesBelongToTheirOwnDocumentOnly) {
    fs::create_directories(files.File("one"));
    fs::create_directories(files.File("two"));
    LSEFile& first = Open(Wav("one/song.wav", Ramp16(4410)));
    SetBookmark("first");
    LSEFile& second = Open(Wav("two/song.wav", Ramp16(4410)));
    second.cursor = 441;
    SetBookmark("second");
    // The two files share their name, so the full path has to tell them apart. The positions are
    // milliseconds: 441 frames at 44100 Hz are 10.
    EXPECT_EQ(dialog.GetFileBookmarks(first), (std::vector<int32_t>{0}));
    EXPECT_EQ(dialog.GetFileBookmarks(second), (std::vector<int32_t>{10}));

    // Untitled documents: an entry of one is never another's.
    LSEFile& untitled1 = Document(RampSamples(100));
    untitled1.SetSelection(0, 50, 0);
    AddRegion("u1");
    LSEFile& untitled2 = Document(RampSamples(100));
    EXPECT_EQ(dialog.GetFileRegions(untitled1).size(), 1u);
    EXPECT_TRUE(dialog.GetFileRegions(untitled2).empty());

    // Closing the first song removes its bookmark, not the other song's; its regions stay. (A
    // new bookmark counts as a change of its document.)
    dialog.EvFileWindowActivated(first);
    ui.AnswerMessage(LAnswer::No);
    dialog.CmClose();
    EXPECT_EQ(BookmarkNames(), (std::vector<std::string>{"second"}));
    EXPECT_EQ(dialog.GetRegions().size(), 1u);

    // The strip's click goes to the file's own first bookmark.
    second.cursor = 0;
    dialog.EvBookmarkMarkerClicked(second, 1);
    EXPECT_EQ(dialog.GetActiveFile(), &second);
    EXPECT_EQ(second.cursor, 441);
    // The count is 2 after a single click, so a new bookmark starts with one visit.
    EXPECT_EQ(dialog.GetBookmarks()[0].visits, 2);
    dialog.EvGoToBookMark(0);
    EXPECT_EQ(dialog.GetBookmarks()[0].visits, 3);
    dialog.EvGoToBookMark(7); // out of range: nothing
    // Three visits and 300 more would make 303. The count has to stop at 255 and not wrap round to
    // a small number.
    for (int i = 0; i < 300; ++i)
        dialog.EvGoToBookMark(0);
    EXPECT_EQ(dialog.GetBookmarks()[0].visits, 255);

    // A region of a closed file opens it when it is there; of an untitled one, nothing.
    LSEFile& song = Open(files.File("two/song.wav"));
    song.SetSelection(441, 882, 0);
    AddRegion("part");
    ui.AnswerMessage(LAnswer::No);
    dialog.CmClose();
    const size_t open = dialog.GetFiles().size();
    // Index 1 is "part", since the untitled document's region is still at 0. Selecting it reopens
    // the file by its stored path and sets the region's range as the selection.
    dialog.EvSelectRegion(1);
    ASSERT_EQ(dialog.GetFiles().size(), open + 1);
    EXPECT_EQ(dialog.GetActiveFile()->path, files.File("two/song.wav"));
    EXPECT_EQ(dialog.GetActiveFile()->selectionStart, 441);
    EXPECT_EQ(dialog.GetActiveFile()->selectionEnd, 882);
    dialog.EvFileWindowActivated(untitled1);
    ui.AnswerMessage(LAnswer::No);
    // Setting the flag makes sure that closing asks, so that the queued No is used here.
    untitled1.dirty = true;
    dialog.CmClose();
    LSEFile* before = dialog.GetActiveFile();
    // A region of an untitled document has no path to reopen, so the active document must stay as
    // it is.
    dialog.EvSelectRegion(0);
    EXPECT_EQ(dialog.GetActiveFile(), before);
}

TEST_F(MarksTest, AnOpenFileIsFoundByItsNormalisedPath) {
    fs::create_directories(files.File("d"));
    LSEFile& file = Open(Wav("d/a.wav", Ramp16(10)));
    // The detour through ".." and "." leads to the same file. Without normalising, the file would
    // be opened twice, and two documents would claim the same bookmarks and regions.
    LSEFile& again = Open(files.File("d/../d/./a.wav"));
    EXPECT_EQ(&again, &file);
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
}

TEST_F(MarksTest, ListWindowCommands) {
    LSEFile& file = Document(RampSamples(44100));
    SetBookmark("a");
    // 4410 frames are exactly 100 ms, so storing the position in milliseconds loses nothing and
    // the selection below can end at 4410 again.
    file.cursor = 4410;
    SetBookmark("b");
    // Having bookmarks is not enough: going to one needs the list window open and an entry
    // selected. Deleting all of them needs no selection.
    EXPECT_FALSE(dialog.IsCommandEnabled(cmd::kGoToBookmark));
    dialog.CmOpenBookMark();
    EXPECT_TRUE(dialog.IsBookmarkListOpen());
    EXPECT_FALSE(dialog.IsCommandEnabled(cmd::kGoToBookmark));
    EXPECT_TRUE(dialog.IsCommandEnabled(cmd::kDeleteAllBookmarks));
    // Index 9 lies past the two entries. It must neither disable the commands nor disturb the
    // deletion below, which removes entry 0 and leaves "b".
    dialog.SetBookmarkListSelection({0, 9});
    EXPECT_TRUE(dialog.IsCommandEnabled(cmd::kGoToBookmark));
    // Select To Bookmark: from the selected one to the chosen one.
    ui.AnswerDialog(LSelectToBookmarkValues{{}, 1});
    dialog.ExecuteCommand(cmd::kSelectToBookmark);
    EXPECT_EQ(file.selectionStart, 0);
    EXPECT_EQ(file.selectionEnd, 4410);
    ui.AnswerMessage(LAnswer::Yes);
    dialog.ExecuteCommand(cmd::kDeleteBookmark);
    EXPECT_EQ(ui.messages.back().text, "Delete the selected bookmark(s)?");
    EXPECT_EQ(BookmarkNames(), (std::vector<std::string>{"b"}));
    dialog.RenameBookMark(0, "renamed");
    EXPECT_EQ(BookmarkNames(), (std::vector<std::string>{"renamed"}));

    file.SetSelection(0, 100, 0);
    AddRegion("r1");
    file.SetSelection(100, 300, 0);
    AddRegion("r2");
    dialog.CmOpenRegionLibrary();
    // The region at index 1 moves to index 0. The copy below therefore takes r2, whose range of
    // 100 to 300 gives a new document of 200 samples.
    dialog.MoveRegion(1, 0);
    EXPECT_EQ(dialog.GetRegions()[0].name, "r2");
    dialog.SetRegionListSelection({0});
    const size_t documents = dialog.GetFiles().size();
    dialog.ExecuteCommand(cmd::kCopyRegionToNew);
    ASSERT_EQ(dialog.GetFiles().size(), documents + 1);
    EXPECT_EQ(dialog.GetActiveFile()->audio.GetEndSample(), 200);
    EXPECT_FALSE(dialog.IsCommandEnabled(cmd::kCopyRegionsToCD)) << "the CD writer comes later";
    ui.AnswerMessage(LAnswer::Yes);
    dialog.ExecuteCommand(cmd::kDeleteAllRegions);
    EXPECT_EQ(ui.messages.back().caption, "Confirm Delete All");
    EXPECT_TRUE(dialog.GetRegions().empty());
    dialog.EvRegionListClosed();
    EXPECT_FALSE(dialog.IsCommandEnabled(cmd::kDeleteAllRegions));
}

TEST_F(MarksTest, ExportNamesAndLengths) {
    LSEFile& file = Document(RampSamples(1000));
    file.SetSelection(0, 500, 0);
    // The three names cover the ways a name can fail as a file name: characters that are dropped
    // ("a/b:c" is written as abc.wav), nothing usable left, and too long for a path.
    AddRegion("a/b:c");
    AddRegion("...");
    AddRegion(std::string(250, 'n'));
    dialog.CmOpenRegionLibrary();
    const std::string folder = files.File("out");
    fs::create_directories(folder);

    // A folder that is not there is refused and the dialog shows again.
    dialog.SetRegionListSelection({0, 1});
    // Two answers are queued because the refused folder brings the dialog back. The second folder
    // is the one that ends up in the settings.
    ui.AnswerDialog(LExportRegionsValues{files.File("nowhere"), 0, {}});
    ui.AnswerDialog(LExportRegionsValues{folder, 0, {}});
    dialog.ExecuteCommand(cmd::kExportRegions);
    EXPECT_EQ(ui.messages[0].text, "The export folder is invalid. Please select a valid folder.");
    EXPECT_TRUE(fs::exists(folder + "/abc.wav"));
    EXPECT_EQ(ui.messages.back().caption, "Invalid File Name");
    EXPECT_NE(ui.messages.back().text.find("\"...\""), std::string::npos);
    EXPECT_EQ(SettingsRead(keys::Settings::kExportRegionFolder), folder);

    // A name that makes the path too long is refused by name; nothing shortened is written.
    dialog.SetRegionListSelection({2});
    ui.AnswerDialog(LExportRegionsValues{folder, 0, {}});
    dialog.ExecuteCommand(cmd::kExportRegions);
    EXPECT_NE(ui.messages.back().text.find(std::string(250, 'n')), std::string::npos);
    // The folder still holds the one file from the first export, so the refused name has left
    // nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // An existing file is replaced only on Yes.
    dialog.SetRegionListSelection({0});
    ui.AnswerDialog(LExportRegionsValues{folder, 0, {}});
    ui.AnswerMessage(LAnswer::No);
    dialog.ExecuteCommand(cmd::kExportRegions);
    // The question shows the region's own name, not the shortened file name, so the user can find
    // it in the list.
    EXPECT_EQ(ui.messages.back().text,
              "The region \"a/b:c\" already exists in the output folder. Do you want to replace "
              "it?");
}

TEST_F(MarksTest, AssemblingConvertsOtherFormats) {
    SONETTO_REQUIRE_PROGRAM("soxi");
    LSEFile& a = Document(RampSamples(44100), 44100, 1);
    a.SetSelection(0, 44100, 0);
    AddRegion("a");
    // The sample count covers both channels: 2 * 22050 samples in stereo are 22050 frames, which
    // is one second at this rate.
    LSEFile& b = Document(RampSamples(2 * 22050), 22050, 2);
    b.SetSelection(0, 22050, 0);
    AddRegion("b");
    // The regions are joined in the order 0, 1 with a gap of 500 ms, and the result takes the
    // format of the first. The expected length is 1 + 0.5 + 1 = 2.5 s, as there is one gap between
    // two regions.
    ui.AnswerDialog(LAssembleRegionsValues{{}, {0, 1}, true, 500, {}});
    dialog.CmAssembleRegions();
    LSEFile& joined = *dialog.GetActiveFile();
    EXPECT_EQ(joined.audio.GetSampleRate(), 44100);
    EXPECT_EQ(joined.audio.GetChannels(), 1);
    EXPECT_EQ(SettingsRead(keys::Settings::kAutoGapTime), 500);
    const std::string path = files.File("joined.wav");
    ui.AnswerSave(path);
    ui.AnswerDialog(LWaveFormatValues{LWaveFormat::Pcm(44100, 1, 16), 44100});
    dialog.CmSaveAs();
    std::string rate, seconds;
    // Another program reads the saved file, so an error shared by the writer and the reader here
    // cannot hide.
    ASSERT_EQ(RunProgram({"soxi", "-r", path}, &rate), 0);
    ASSERT_EQ(RunProgram({"soxi", "-D", path}, &seconds), 0);
    EXPECT_EQ(rate, "44100\n");
    EXPECT_NEAR(std::stod(seconds), 2.5, 0.001);
}

TEST_F(MarksTest, BookmarkListFileBesideTheDocument) {
    const std::string wav = Wav("song.wav", Ramp16(4410));
    LSEFile& file = Open(wav);
    const std::string list = files.File("song.sbm");
    file.dirty = true;
    dialog.CmSave(false);
    EXPECT_FALSE(fs::exists(list)) << "no bookmarks, no list";
    SetBookmark("mark");
    dialog.CmSave(false);
    ASSERT_TRUE(fs::exists(list));
    // One bookmark makes a file of 2 bytes of header and one record of 529. A change to either
    // size would break reading of existing lists.
    EXPECT_EQ(fs::file_size(list), 2u + 529u);
    EXPECT_FALSE(file.dirty);
    dialog.CmClose();
    EXPECT_TRUE(dialog.GetBookmarks().empty());
    LSEFile& again = Open(wav);
    ASSERT_EQ(BookmarkNames(), (std::vector<std::string>{"mark"}));
    EXPECT_EQ(dialog.GetFileBookmarks(again).size(), 1u);
    // A document that already has the extension of the list gets no list path, since the list
    // would otherwise be written over the document.
    EXPECT_EQ(LBookmarkListPath(files.File("x.sbm")), "");

    // Another version is refused with the version message.
    dialog.CmClose();
    auto bytes = ReadFileBytes(list);
    // The first byte is the version. The audio must still open when its list is refused, which
    // Open checks, but no bookmark is taken from the list.
    bytes[0] = 1;
    WriteFileBytes(list, bytes);
    Open(wav);
    EXPECT_EQ(ui.messages.back().caption, "File Error");
    EXPECT_TRUE(dialog.GetBookmarks().empty());
}

TEST_F(MarksTest, EditTags) {
    LSEFile& ogg = Document(RampSamples(10));
    // The path is set by hand and no such file is made. The extension alone decides, before the
    // tag dialog is shown.
    ogg.path = files.File("song.ogg");
    dialog.CmEditTags();
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Only wav and mp3 files can have tags edited."}));
    EXPECT_TRUE(ui.dialogs.empty());

    Open(Wav("tagged.wav", Ramp16(100)));
    LAudioTagData tags;
    tags.SetTag(LAudioTagData::kArtist, "Someone");
    ui.AnswerDialog(LAudioTagValues{tags});
    dialog.CmEditTags();
    // The dialog records the tags it was opened with, which were read from a file without any. The
    // answer then goes into the file at once, without a Save, as reading it back shows.
    EXPECT_TRUE(std::get<LAudioTagValues>(ui.dialogs.back()).tags.Entries().empty());
    LAudioTagData read;
    read.ReadTags(files.File("tagged.wav"));
    EXPECT_EQ(read.GetTag(LAudioTagData::kArtist), "Someone");
}

} // namespace
} // namespace sonetto::test
