// Projects through the controller: a round trip of documents, positions, the active document,
// bookmarks and regions; the count limits; a cancelled save keeping the old project; the close
// prompt; projects from the command line; and crafted project files loaded by the process.
#include <filesystem>

#include "ControllerFixture.h"
#include "base/LByteOrder.h"
#include "base/LPath.h"
#include "process/LHeadlessProgress.h"
#include "projects/LProjectFile.h"
#include "projects/LProjectRecords.h"

namespace sonetto::test {
namespace {

namespace fs = std::filesystem;

// A project is closed through prompts, so both helpers queue their answers before they call the
// command. Playback on opening is off, as it plays no part here.
class ProjectTest : public ControllerTest {
protected:
    ProjectTest() { SettingsWriteFlag("Settings", "PlayWhenOpen", false); }
    void SaveAs(const std::string& path) {
        ui.AnswerSave(path);
        dialog.CmSaveProjectAs();
    }
    // Closes the project, answering its prompt and those of changed documents No.
    void Close() {
        // The project's question comes first and then one for each changed document, so the
        // answers are queued in that order and number.
        ui.AnswerMessage(LAnswer::No);
        for (const auto& file : dialog.GetFiles())
            if (file->dirty)
                ui.AnswerMessage(LAnswer::No);
        dialog.CmCloseProject();
        ASSERT_TRUE(dialog.GetFiles().empty());
    }
};

TEST_F(ProjectTest, RoundTripAfterARestart) {
    // The two documents differ on purpose: one has a file and the other is untitled, with another
    // rate and two channels. The untitled one can come back only from the samples stored in the
    // project.
    const std::string wav = Wav("song.wav", Ramp16(3000, 5));
    bool ask = true;
    ASSERT_TRUE(dialog.LoadFile(wav, ask));
    LSEFile& song = *dialog.GetActiveFile();
    song.SetSelection(100, 2000, 150);
    song.firstMark = 7;
    ui.AnswerDialog(LTextEditValues{"", "mark"});
    dialog.CmSetBookMark();
    ui.AnswerDialog(LTextEditValues{"", "region"});
    dialog.CmSetRegion();
    // 2 * 500 samples in stereo are 500 frames, so the selection and the view range below lie
    // inside the document.
    LSEFile& untitled = Document(RampSamples(2 * 500, 3), 22050, 2);
    untitled.SetSelection(10, 20, 15);
    untitled.viewStart = 5;
    untitled.viewEnd = 400;
    const std::string project = files.File("work.snp");
    SaveAs(project);
    EXPECT_EQ(dialog.GetCaption(), "Sonetto - work.snp");
    EXPECT_EQ(ui.progressTitles.back(), "Saving Project");

    // A new controller, as after a restart.
    LRecordingMainView view2;
    // The second controller starts with no documents and shares just the user interface and the
    // clipboard with the first. What it shows after loading has to come from the files.
    MainDialog restarted{view2, ui, clipboard};
    ASSERT_TRUE(restarted.LoadProject(project));
    ASSERT_EQ(restarted.GetFiles().size(), 2u);
    const LSEFile& a = *restarted.GetFiles()[0];
    const LSEFile& b = *restarted.GetFiles()[1];
    EXPECT_EQ(a.path, wav);
    EXPECT_EQ(Samples(a), Internal(Ramp16(3000, 5)));
    EXPECT_EQ(a.selectionStart, 100);
    EXPECT_EQ(a.selectionEnd, 2000);
    EXPECT_EQ(a.cursor, 150);
    EXPECT_EQ(b.path, "");
    EXPECT_EQ(b.GetDisplayName(), "Untitled 1");
    EXPECT_EQ(b.audio.GetSampleRate(), 22050);
    EXPECT_EQ(b.audio.GetChannels(), 2);
    EXPECT_EQ(Samples(b), RampSamples(2 * 500, 3));
    EXPECT_EQ(b.viewStart, 5);
    EXPECT_EQ(b.viewEnd, 400);
    // The untitled document was the last one made and so the active one when the project was
    // saved. The project has to remember that.
    EXPECT_EQ(restarted.GetActiveFile(), &b);
    ASSERT_EQ(restarted.GetBookmarks().size(), 1u);
    EXPECT_EQ(restarted.GetFileBookmarks(a).size(), 1u);
    ASSERT_EQ(restarted.GetRegions().size(), 1u);
    EXPECT_EQ(restarted.GetRegions()[0].documentPath, wav);
    const std::vector<int32_t> samples = Internal(Ramp16(3000, 5));
    // The region covers 100 to 2000, so 1900 samples are compared.
    EXPECT_EQ(ReadDocument(restarted.GetRegions()[0].audio),
              std::vector<int32_t>(samples.begin() + 100, samples.begin() + 2000));
    EXPECT_EQ(restarted.GetCaption(), "Sonetto - work.snp");
    // Opening it again does nothing.
    EXPECT_TRUE(restarted.LoadProject(project));
    EXPECT_EQ(restarted.GetFiles().size(), 2u);
    // One answer is enough: loading has changed none of the documents, so the project's question
    // is the only one.
    ui.AnswerMessage(LAnswer::No);
    restarted.CmCloseProject();
    EXPECT_TRUE(restarted.GetFiles().empty());
    Close();
}

// The project stores each count in one byte, so 255 is the largest it can hold. Of 256 bookmarks
// one is left out, and the save has to say so.
TEST_F(ProjectTest, CountsStopAt255AndSayWhatWasLeftOut) {
    Document(RampSamples(10));
    for (int i = 0; i < 256; ++i) {
        // Each name is different, since a repeated one would bring up the question about replacing
        // and disturb the message count below.
        ui.AnswerDialog(LTextEditValues{"", "b" + std::to_string(i)});
        dialog.CmSetBookMark();
    }
    const std::string project = files.File("many.snp");
    SaveAs(project);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("0 file(s), 1 bookmark(s) and 0 region(s)"),
              std::string::npos)
        << ui.messages[0].text;
    Close();
    ASSERT_TRUE(dialog.LoadProject(project));
    EXPECT_EQ(dialog.GetBookmarks().size(), 255u);
    Close();
}

TEST_F(ProjectTest, EachBookmarkIsStoredOnceWithItsOwnDocument) {
    // Two files of one name: grouping by name alone would store each bookmark twice.
    fs::create_directories(files.File("one"));
    fs::create_directories(files.File("two"));
    for (const std::string folder : {"one", "two"}) {
        bool ask = true;
        ASSERT_TRUE(dialog.LoadFile(Wav(folder + "/song.wav", Ramp16(100)), ask));
        ui.AnswerDialog(LTextEditValues{"", folder});
        dialog.CmSetBookMark();
    }
    const std::string project = files.File("two.snp");
    SaveAs(project);
    // A message here would mean that the save had left something out.
    EXPECT_TRUE(ui.messages.empty());
    Close();
    ASSERT_TRUE(dialog.LoadProject(project));
    ASSERT_EQ(dialog.GetBookmarks().size(), 2u);
    EXPECT_EQ(dialog.GetFiles()[1]->path, files.File("two/song.wav"));
    Close();
}

TEST_F(ProjectTest, CancelKeepsTheOldProject) {
    Document(RampSamples(50000));
    const std::string project = files.File("keep.snp");
    SaveAs(project);
    const auto before = ReadFileBytes(project);
    // The silence makes the second save differ from the first, so the comparison below would
    // notice if the old file had been overwritten even in part.
    dialog.GetActiveFile()->audio.EfInsertSilence(0, 100000);
    // The save is stopped at its second progress step, when it is already under way, not before it
    // has begun.
    ui.CancelNextProgressAt(2);
    dialog.CmSaveProject();
    EXPECT_EQ(ReadFileBytes(project), before);
    // The folder must hold the project alone. Whatever the save has written beside it has to be
    // gone after the cancel.
    EXPECT_EQ(std::distance(fs::directory_iterator(files.Path()), fs::directory_iterator()), 1)
        << "no temporary file left";
    Close();
}

TEST_F(ProjectTest, ThePromptCoversEveryClosePath) {
    Document(RampSamples(10));
    const std::string project = files.File("p.snp");
    SaveAs(project);
    // Exit: the documents' prompts (none changed), then the project's; Cancel keeps all.
    ui.AnswerMessage(LAnswer::Cancel);
    EXPECT_FALSE(dialog.CanClose());
    EXPECT_EQ(ui.messages.back().text, "Save changes to current project?");
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    // Yes saves it and closes everything.
    ui.AnswerMessage(LAnswer::Yes);
    // CanClose does more than answer: on Yes it saves the project and closes the documents and the
    // project, so the caption is back to the bare name.
    EXPECT_TRUE(dialog.CanClose());
    EXPECT_TRUE(dialog.GetFiles().empty());
    EXPECT_EQ(dialog.GetCaption(), "Sonetto");

    // From the command line; a changed document is asked about when the project is not saved.
    dialog.EvRunArguments({"sonetto", project});
    ASSERT_EQ(dialog.GetFiles().size(), 1u);
    EXPECT_EQ(dialog.GetCaption(), "Sonetto - p.snp");
    dialog.GetActiveFile()->dirty = true;
    // The project is asked about first. Cancel at the document's question must still keep
    // everything open, although the project's question has been answered.
    ui.AnswerMessage(LAnswer::No);     // the project
    ui.AnswerMessage(LAnswer::Cancel); // the document
    dialog.CmCloseProject();
    EXPECT_EQ(dialog.GetFiles().size(), 1u);
    // The earlier No is not remembered. A new attempt asks both questions again and needs two
    // answers.
    ui.AnswerMessage(LAnswer::No);
    ui.AnswerMessage(LAnswer::No);
    dialog.CmCloseProject();
    EXPECT_TRUE(dialog.GetFiles().empty());
}

// --- crafted files, through the load process itself --------------------------------------------

struct Crafted {
    // This is the label in failure messages, but the test also compares it with "version 2" and
    // "as made", so renaming a case changes what is checked.
    std::string what;
    std::function<void(std::vector<uint8_t>&)> change;
    LProcessResult result;
};

// Builds a project with one document: two leading bytes, the first of them the version, then the
// document record, nine bytes of audio header, four bytes for each sample, and three closing
// bytes. With 20 mono frames that is 2 + 540 + 9 + 80 + 3 = 634 bytes.
std::vector<uint8_t> OneDocumentProject(const std::string& path, uint32_t rate, uint8_t channels,
                                        uint32_t frames) {
    std::vector<uint8_t> bytes = {1, 1};
    std::vector<uint8_t> record(kDocumentRecordBytes, 0);
    LDocumentRecord document;
    document.path = path;
    document.cursor = 5;
    document.selectionStart = 1;
    // The end of the selection lies far past the audio and the view ends below zero. Loading has
    // to bring both into range instead of refusing the file.
    document.selectionEnd = 1 << 30;
    document.viewEnd = -9;
    LEncodeDocument(document, record.data());
    bytes.insert(bytes.end(), record.begin(), record.end());
    // The rate is at offset 0, the channel count at 4 and the frame count at 5. The cases below
    // change these fields at 2 + 540, 2 + 544 and 2 + 545.
    uint8_t head[9];
    StoreLE32(head, rate);
    head[4] = channels;
    StoreLE32(head + 5, frames);
    bytes.insert(bytes.end(), head, head + 9);
    for (uint32_t i = 0; i < frames * channels; ++i) {
        uint8_t sample[4];
        // The first sample is the largest 32-bit value, above what the audio may hold, so loading
        // has to limit it.
        StoreLE32(sample, i == 0 ? 0x7FFFFFFFu : i * 16);
        bytes.insert(bytes.end(), sample, sample + 4);
    }
    bytes.insert(bytes.end(), {0, 0, 0}); // active, no bookmarks, no regions
    return bytes;
}

TEST_F(ProjectTest, CraftedFilesAreCheckedBeforeAnythingIsWritten) {
    const std::string path = files.File("crafted.snp");
    // Runs the load process without the controller, so its result and record can be checked
    // directly. The record is passed by reference for the caller to look into afterwards.
    const auto load = [&](const std::vector<uint8_t>& bytes, LSELoadProject& record) {
        WriteFileBytes(path, bytes);
        record.path = path;
        LHeadlessProgress progress("Loading Project");
        return RunProcess(progress, record);
    };
    // Each case spoils one thing in an otherwise good file. The length of 1000 frames would need
    // 4000 bytes of samples where 80 follow, and the last three bytes are the active document, the
    // bookmark count and the region count, so the count at size - 2 promises a record that is not
    // there.
    const std::vector<Crafted> cases = {
        {"as made", [](auto&) {}, LProcessResult::kDone},
        {"version 2", [](auto& b) { b[0] = 2; }, LProcessResult::kFailed},
        {"rate 0", [](auto& b) { StoreLE32(&b[2 + 540], 0); }, LProcessResult::kFailed},
        {"rate 196001", [](auto& b) { StoreLE32(&b[2 + 540], 196001); }, LProcessResult::kFailed},
        {"3 channels", [](auto& b) { b[2 + 544] = 3; }, LProcessResult::kFailed},
        {"longer than the file", [](auto& b) { StoreLE32(&b[2 + 545], 1000); },
         LProcessResult::kFailed},
        {"length past 2^31", [](auto& b) { StoreLE32(&b[2 + 545], 0x80000000u); },
         LProcessResult::kFailed},
        {"a bookmark count without records", [](auto& b) { b[b.size() - 2] = 1; },
         LProcessResult::kFailed},
        {"cut short", [](auto& b) { b.resize(b.size() - 1); }, LProcessResult::kFailed},
        {"a path without its 0",
         [](auto& b) { std::fill(b.begin() + 2, b.begin() + 2 + 260, 'x'); },
         LProcessResult::kDone},
    };
    for (const Crafted& c : cases) {
        std::vector<uint8_t> bytes = OneDocumentProject("sub/../song.wav", 8000, 1, 20);
        c.change(bytes);
        LSELoadProject record;
        EXPECT_EQ(load(bytes, record), c.result) << c.what;
        EXPECT_EQ(record.versionMismatch, c.what == "version 2") << c.what;
        if (c.result != LProcessResult::kDone) {
            // A refused file must leave no half-loaded document behind, however far the reading
            // had come.
            EXPECT_TRUE(record.documents.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(record.documents.size(), 1u) << c.what;
        const LSEFile& file = *record.documents[0];
        // The out-of-range values come back limited: 1 << 30 becomes the 20 frames of the audio,
        // -9 becomes 0, and the first sample is held at the bound.
        EXPECT_EQ(file.selectionEnd, 20) << c.what;
        EXPECT_EQ(file.viewEnd, 0) << c.what;
        EXPECT_EQ(ReadDocument(file.audio)[0], kWidePeakBound) << c.what;
        // A relative path is taken from the project's own folder and normalised, so
        // sub/../song.wav becomes song.wav beside the project.
        if (c.what == "as made")
            EXPECT_EQ(file.path, LPathJoin(files.Path(), "song.wav"));
        else
            EXPECT_EQ(file.path, "") << "no writer for the extension it names";
    }
    // Paths whose extension has no writer come back untitled.
    for (const std::string named : {"/etc/passwd", "song.dss", "../../x"}) {
        LSELoadProject record;
        // Such a path does not make the load fail. The document arrives and just its path is
        // dropped.
        ASSERT_EQ(load(OneDocumentProject(named, 8000, 1, 2), record), LProcessResult::kDone);
        EXPECT_EQ(record.documents[0]->path, "") << named;
    }

    // The controller shows the version message and the load message.
    WriteFileBytes(path, {3});
    EXPECT_FALSE(dialog.LoadProject(path));
    EXPECT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, "File Error");
    EXPECT_EQ(ui.messages[1].text,
              "Sonetto cannot load the project. The project may be corrupted or damaged. Please "
              "try again.");
    EXPECT_TRUE(dialog.GetFiles().empty());
}

} // namespace
} // namespace sonetto::test
