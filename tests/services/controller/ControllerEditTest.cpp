// The edit commands driven through the controller, on small documents whose samples are checked.
#include <sys/stat.h>

#include <functional>

#include "ControllerFixture.h"
#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "formats/LWaveFile.h"
#include "stream/LConvertSource.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::ControllerTest;
using test::RampSamples;
using test::ReadDocument;

// The ramp 0 ... n-1 without the frames [s, e).
std::vector<int32_t> Without(size_t n, size_t s, size_t e) {
    // The end is exclusive: Without(40, 10, 20) gives 30 values, 0 to 9 and 20 to 39. With s equal
    // to e nothing is dropped.
    std::vector<int32_t> out;
    for (size_t i = 0; i < n; ++i)
        if (i < s || i >= e)
            out.push_back(int32_t(i));
    return out;
}

std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t i = from; i < to; ++i)
        out.push_back(i);
    return out;
}

std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class EditTest : public ControllerTest {
protected:
    // The base class is built first, so the temporary settings exist when the flag is written.
    // Automatic playback after an effect moves the cursor to the playback start, which would hide
    // the positions the commands leave by themselves.
    EditTest() { NoAutoPlay(); }
};

// The steps build on one another: the length goes from 1000 to 800 by the cut, back to 1000 by the
// insertion, then to 300 when the clip of 200 frames replaces the first 900.
TEST_F(EditTest, CutCopyAndPasteGoThroughTheInternalClipboard) {
    LSEFile& file = Document(RampSamples(1000));
    EXPECT_FALSE(dialog.IsCommandEnabled(2004)) << "nothing to paste yet";
    // The third argument is the cursor. It starts at 700, outside the selection, so finding it at
    // 100 afterwards shows that the cut moved it to where the frames were removed.
    file.SetSelection(100, 300, 700);
    dialog.ExecuteCommand(2002);
    EXPECT_EQ(Samples(file), Without(1000, 100, 300));
    EXPECT_EQ(ReadDocument(dialog.GetClipboard()), Range(100, 300));
    EXPECT_EQ(file.selectionStart, 100);
    EXPECT_EQ(file.selectionEnd, 100);
    EXPECT_EQ(file.cursor, 100);
    EXPECT_TRUE(file.dirty);
    EXPECT_EQ(dialog.GetMenuText(2001), "Undo Cut\tCtrl+Z");
    EXPECT_TRUE(dialog.IsCommandEnabled(2004));
    EXPECT_GE(player.stops, 1) << "playback stops before the audio changes";

    // No selection: the clip is inserted at the selection start.
    file.SetSelection(50, 50, 0);
    dialog.ExecuteCommand(2004);
    EXPECT_EQ(Samples(file),
              Join(Join(Join(Range(0, 50), Range(100, 300)), Range(50, 100)), Range(300, 1000)));
    EXPECT_EQ(file.selectionStart, 50);
    EXPECT_EQ(file.selectionEnd, 250);
    EXPECT_EQ(dialog.GetMenuText(2001), "Undo Paste\tCtrl+Z");
    EXPECT_EQ(ui.progressTitles.back(), "Paste");

    // A selection is replaced by the clip.
    file.SetSelection(0, 900, 0);
    dialog.ExecuteCommand(2004);
    // After the previous paste the positions from 300 on hold their own numbers again, so taking
    // away the first 900 frames leaves the values 900 to 999 behind the clip.
    EXPECT_EQ(Samples(file), Join(Range(100, 300), Range(900, 1000)));
    EXPECT_EQ(file.selectionEnd, 200);

    // Copy leaves the document and its undo list alone and announces the data.
    const std::vector<int32_t> before = Samples(file);
    file.SetSelection(0, 10, 0);
    dialog.ExecuteCommand(2003);
    EXPECT_EQ(Samples(file), before);
    EXPECT_EQ(ReadDocument(dialog.GetClipboard()), Range(100, 110));
    EXPECT_EQ(clipboard.announced, 1);
    EXPECT_EQ(dialog.GetMenuText(2001), "Undo Paste\tCtrl+Z");
}

// A selection may reach past both ends of the document when the command starts. Here [-20, 5000)
// is limited to [0, 100), which empties the document and puts 100 frames on the clipboard, not
// 5020.
TEST_F(EditTest, CutFirstLimitsTheSelectionToTheDocument) {
    LSEFile& file = Document(RampSamples(100));
    file.SetSelection(-20, 5000, 0);
    dialog.CmCut();
    EXPECT_EQ(file.audio.GetEndSample(), 0);
    EXPECT_EQ(ReadDocument(dialog.GetClipboard()), Range(0, 100));
    EXPECT_EQ(dialog.GetClipboard().GetEndSample(), 100) << "no silence from outside the file";
}

TEST_F(EditTest, PasteConvertsAClipOfAnotherFormatFirst) {
    // A 22050 Hz mono clip of one second.
    std::vector<int32_t> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int32_t((i % 100) * 1000) - 50000;
    // A new document becomes the active one, so select all and copy act on this source. The
    // clipboard belongs to the dialog and keeps the clip when the next document takes over.
    LSEFile& source = Document(tone, 22050, 1);
    dialog.CmSelectAll();
    dialog.CmCopy();
    ASSERT_EQ(dialog.GetClipboard().GetSampleRate(), 22050);

    // The 2000 values are interleaved and make 1000 stereo frames, frame f holding 2f and 2f + 1.
    // Positions and lengths count frames, the vectors count samples, so frame 500 is sample 1000.
    LSEFile& file = Document(RampSamples(2 * 1000), 44100, 2);
    ASSERT_EQ(dialog.GetActiveFile(), &file);
    file.SetSelection(500, 500, 0);
    dialog.CmPaste(false);
    // The clip as the conversion makes it: 44100 Hz stereo.
    LSoundSource converted = ConvertSourceTo(source.audio.OpenSource(), 44100, 2);
    const std::vector<int32_t> clip = test::ReadAll(*converted.Get());
    ASSERT_EQ(clip.size(), 2u * 44100);
    EXPECT_EQ(file.audio.GetEndSample(), 1000 + 44100);
    EXPECT_EQ(file.selectionStart, 500);
    EXPECT_EQ(file.selectionEnd, 500 + 44100) << "the selection covers the converted length";
    const std::vector<int32_t> all = Samples(file);
    EXPECT_EQ(std::vector<int32_t>(all.begin(), all.begin() + 1000), RampSamples(1000));
    EXPECT_EQ(std::vector<int32_t>(all.begin() + 1000, all.begin() + 1000 + 2 * 44100), clip);
    EXPECT_EQ(std::vector<int32_t>(all.end() - 1000, all.end()), Range(1000, 2000));
    EXPECT_EQ(file.audio.GetSampleRate(), 44100);
    EXPECT_EQ(file.audio.GetChannels(), 2);
}

TEST_F(EditTest, CancelledConversionOfAPasteLeavesTheDocumentButKeepsItsUndoEntry) {
    LSEFile& source = Document(RampSamples(30000), 22050, 1);
    dialog.CmSelectAll();
    dialog.CmCopy();
    (void)source;
    LSEFile& file = Document(RampSamples(100), 44100, 1);
    // Armed after both documents and the copy are done, so that the cancel hits the conversion
    // inside the paste. That conversion is needed because the rates differ, 22050 against 44100.
    ui.CancelNextProgressAt(1);
    dialog.CmPaste(false);
    EXPECT_EQ(Samples(file), RampSamples(100));
    EXPECT_EQ(file.GetUndoName(), "Paste") << "Undo names the paste that did not complete";
    dialog.CmUndo();
    EXPECT_EQ(Samples(file), RampSamples(100));
    EXPECT_FALSE(file.dirty);
}

TEST_F(EditTest, PasteFromTheSystemClipboardLoadsItsWaveData) {
    LSEFile& file = Document(RampSamples(10));
    // The 16-bit values 1, 2 and 3 are 16 times larger in the internal scale, so the document
    // receives 16, 32 and 48.
    clipboard.wave =
        test::LWavBuilder().Fmt(1, 1, 44100, 16).Data(test::Le16Bytes({1, 2, 3})).Build();
    file.SetSelection(5, 5, 0);
    dialog.ExecuteCommand(2025);
    EXPECT_EQ(Samples(file), Join(Join(Range(0, 5), {16, 32, 48}), Range(5, 10)));
    EXPECT_EQ(file.selectionEnd, 8);
    struct stat info {};
    EXPECT_EQ(
        ::stat((InstallDialog::GetLocalDataFolder("Current") + "/clipboard.wav").c_str(), &info), 0)
        << "the exchange file stays";

    // An empty system clipboard leaves the audio, the selection included, as it was.
    clipboard.wave.reset();
    // All 13 frames are selected, the original 10 and the pasted 3. A paste normally replaces the
    // selection, so the empty clipboard has to be noticed before the selected audio is taken out.
    file.SetSelection(0, 13, 0);
    dialog.CmPaste(true);
    EXPECT_EQ(file.audio.GetEndSample(), 13);
    EXPECT_EQ(file.selectionEnd, 13);
}

TEST_F(EditTest, OtherProgramsGetTheClipboardAsItIsWhenTheyAsk) {
    // A step of 16 in the internal scale is one 16-bit level, so a 16-bit file can hold these
    // values exactly and the comparison needs no tolerance.
    LSEFile& file = Document(RampSamples(1000, 16));
    file.SetSelection(0, 100, 0);
    dialog.CmCopy();
    const std::string folder = files.Path();
    // LWaveFile opens a path, not bytes, so the answer goes through a file. It has its own name
    // and folder, apart from the clipboard.wav whose absence is checked at the end.
    auto decode = [&](const std::vector<uint8_t>& bytes) {
        const std::string path = folder + "/asked.wav";
        test::WriteFileBytes(path, bytes);
        LSoundSource source = LWaveFile::OpenSource(path);
        return test::ReadAll(*source.Get());
    };
    EXPECT_EQ(decode(dialog.RenderToWindowClipboard()), RampSamples(100, 16));
    file.SetSelection(500, 520, 0);
    dialog.CmCut();
    // The second request must deliver the new clip, 20 frames starting at 500 * 16 = 8000, not the
    // 100 frames rendered before.
    const std::vector<int32_t> cut = decode(dialog.RenderToWindowClipboard());
    ASSERT_EQ(cut.size(), 20u);
    EXPECT_EQ(cut.front(), 500 * 16);
    EXPECT_EQ(ui.progressTitles.back(), "Saving to clipboard");
    struct stat info {};
    EXPECT_NE(
        ::stat((InstallDialog::GetLocalDataFolder("Current") + "/clipboard.wav").c_str(), &info), 0)
        << "the file made for the request is deleted";
}

TEST_F(EditTest, DeleteTrimAndSilenceRewriteTheSelection) {
    // Trim moves the selection to 0, while Trim Start and Trim End leave the numbers 10 and 20
    // standing, although Trim Start has removed ten frames in front of them.
    struct Case {
        const char* what;
        // Equal values mean no selection. Trim then keeps all 40 frames and Silence changes none,
        // yet both still leave an undo entry with their name.
        int32_t s, e;
        int command;
        std::vector<int32_t> after;
        int32_t selectionStart, selectionEnd, cursor;
        const char* undo;
    } cases[] = {
        {"delete", 10, 20, 2006, Without(40, 10, 20), 10, 10, 10, "Delete"},
        {"trim", 10, 20, 2010, Range(10, 20), 0, 0, 0, "Trim"},
        {"trim without a selection keeps all", 7, 7, 2010, Range(0, 40), 0, 0, 0, "Trim"},
        {"trim start", 10, 20, 2011, Range(10, 40), 10, 20, 0, "Trim Start"},
        {"trim end", 10, 20, 2012, Range(0, 20), 10, 20, 0, "Trim End"},
        {"silence", 10, 20, 2014,
         Join(Join(Range(0, 10), std::vector<int32_t>(10, 0)), Range(20, 40)), 10, 20, 10,
         "Edit Silence"},
        {"silence without a selection", 7, 7, 2014, Range(0, 40), 7, 7, 7, "Edit Silence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LSEFile& file = Document(RampSamples(40));
        // The cursor starts at 33, a value that no row expects afterwards, so a command that left
        // it alone would be caught.
        file.SetSelection(c.s, c.e, 33);
        dialog.ExecuteCommand(c.command);
        EXPECT_EQ(Samples(file), c.after);
        EXPECT_EQ(file.selectionStart, c.selectionStart);
        EXPECT_EQ(file.selectionEnd, c.selectionEnd);
        EXPECT_EQ(file.cursor, c.cursor);
        EXPECT_EQ(file.GetUndoName(), c.undo);
        if (c.command == 2010 || c.command == 2011 || c.command == 2012) {
            EXPECT_EQ(file.viewStart, 0);
            EXPECT_EQ(file.viewEnd, file.audio.GetEndSample());
        }
        dialog.CmUndo();
        EXPECT_EQ(Samples(file), Range(0, 40));
    }
}

TEST_F(EditTest, InsertSilenceAtTheStartTheCursorOrTheEnd) {
    LSEFile& file = Document(RampSamples(44100));
    file.SetSelection(1000, 2000, 3000);
    ui.AnswerDialog(LInsertSilenceValues{1500});
    dialog.ExecuteCommand(2017);
    EXPECT_EQ(file.audio.GetEndSample(), 44100 + 66150);
    // The recorded values are those the dialog opened with. Nothing was stored yet, so it showed
    // 0; the answer of 1500 is then stored. At 44100 Hz those 1500 ms are 66150 frames.
    EXPECT_EQ(std::get<LInsertSilenceValues>(ui.dialogs.at(0)).milliseconds, 0);
    EXPECT_EQ(SettingsRead(keys::StoredValues::kSilenceTimes), 1500);
    EXPECT_EQ(file.GetUndoName(), "Insert Silence At The End");
    EXPECT_EQ(file.cursor, 1000);

    // At 1000 Hz one millisecond is one frame, so 3 ms add three zeros and the whole result can be
    // written out.
    LSEFile& small = Document(RampSamples(10, 1), 1000, 1);
    small.cursor = 4;
    ui.AnswerDialog(LInsertSilenceValues{3});
    dialog.CmInsertSilence(1);
    EXPECT_EQ(Samples(small), Join(Join(Range(0, 4), {0, 0, 0}), Range(4, 10)));
    EXPECT_EQ(small.GetUndoName(), "Insert Silence At Current Position");
    ui.AnswerDialog(LInsertSilenceValues{2});
    // The argument chooses the place: 0 is the start, 1 the cursor. The length went from 10 to 13
    // above and now reaches 15.
    dialog.CmInsertSilence(0);
    EXPECT_EQ(Samples(small).size(), 15u);
    EXPECT_EQ(Samples(small)[2], 0);
    EXPECT_EQ(small.GetUndoName(), "Insert Silence At The Start");
    ui.CancelDialog(LDialogId::InsertSilence);
    dialog.CmInsertSilence(2);
    EXPECT_EQ(Samples(small).size(), 15u);
}

TEST_F(EditTest, InsertFileLoadsAndInsertsAnotherFile) {
    LSEFile& file = Document(RampSamples(20, 16));
    const std::string path = Wav("insert.wav", {100, 200});
    file.cursor = 5;
    ui.AnswerOpen({path});
    dialog.CmInsertFile(1);
    const std::vector<int32_t> ramp = RampSamples(20, 16);
    EXPECT_EQ(Samples(file), Join(Join(RampSamples(5, 16), {1600, 3200}),
                                  std::vector<int32_t>(ramp.begin() + 5, ramp.end())));
    EXPECT_EQ(file.GetUndoName(), "Insert File At Current Position");
    EXPECT_EQ(ui.openDialogs.at(0).title, "Open Audio Files");
    ASSERT_EQ(ui.openDialogs.at(0).filters.size(), 2u);
    EXPECT_EQ(ui.openDialogs.at(0).filters[0].text, "Audio Files");
    EXPECT_EQ(ui.openDialogs.at(0).filters[1].text, "All Files");
    EXPECT_EQ(SettingsRead(keys::Settings::kInsertFileDir), files.Path());
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Loading Audio File Source", "Insert File"}));
}

TEST_F(EditTest, RepeatLoopPlaysTheSelectionAgainAndRefusesTooLongAResult) {
    LSEFile& file = Document(RampSamples(2000));
    file.SetSelection(100, 1100, 0);
    ui.AnswerDialog(LRepeatLoopValues{2});
    dialog.ExecuteCommand(2009);
    // The answer counts additional passes: two more copies of the 1000 selected frames make 2000 +
    // 2 * 1000 = 4000.
    EXPECT_EQ(file.audio.GetEndSample(), 4000);
    EXPECT_EQ(Samples(file), Join(Join(Join(Range(0, 1100), Range(100, 1100)), Range(100, 1100)),
                                  Range(1100, 2000)));
    EXPECT_EQ(SettingsRead(keys::StoredValues::kRepeatNumTimes), 2);
    EXPECT_EQ(file.GetUndoName(), "Repeat Loop");

    LSEFile& huge = Document({});
    // The silence goes straight into the audio, past the controller, so the document starts
    // without an undo entry. Its 2^30 frames doubled would be 2147483648, one more than an int32_t
    // position can hold.
    huge.audio.EfInsertSilence(0, 1 << 30);
    huge.SetSelection(0, 0, 0); // Repeat Loop selects all
    ui.AnswerDialog(LRepeatLoopValues{1});
    dialog.CmRepeatLoop();
    EXPECT_EQ(huge.audio.GetEndSample(), 1 << 30);
    EXPECT_FALSE(huge.CanUndo()) << "refused before anything changed";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, GrowthMessage(LGrowth::TooLong));

    // Pasting the same length in is refused too.
    dialog.CmCopy();
    // Without a selection the paste is an insertion and would double the length. Were everything
    // still selected, a clip of the same length would replace it and there would be nothing to
    // refuse.
    huge.SetSelection(0, 0, 0);
    dialog.CmPaste(false);
    EXPECT_EQ(huge.audio.GetEndSample(), 1 << 30);
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(EditTest, SplitAndCopyToNewMakeChangedDocumentsWithoutUndo) {
    LSEFile& file = Document(RampSamples(100));
    file.cursor = 0;
    dialog.ExecuteCommand(2029);
    ASSERT_EQ(dialog.GetFiles().size(), 2u);
    // The part from the cursor on moves into a new document, which goes to the end of the list and
    // becomes active. Both halves count as changed, but neither has an undo entry.
    LSEFile& made = *dialog.GetFiles()[1];
    EXPECT_EQ(dialog.GetActiveFile(), &made);
    EXPECT_EQ(file.audio.GetEndSample(), 0) << "split at 0 moves everything";
    EXPECT_EQ(Samples(made), Range(0, 100));
    EXPECT_TRUE(file.dirty);
    EXPECT_TRUE(made.dirty);
    EXPECT_FALSE(file.CanUndo());
    EXPECT_FALSE(made.CanUndo());
    EXPECT_EQ(made.GetDisplayName(), "Untitled 2");
    EXPECT_EQ(made.viewEnd, 100);

    made.cursor = 30;
    dialog.CmSplit();
    EXPECT_EQ(Samples(made), Range(0, 30));
    EXPECT_EQ(Samples(*dialog.GetActiveFile()), Range(30, 100));

    // The reference is taken before the next command, which makes its copy the active document.
    // This one begins at the value 30, so its frames 10 to 19 hold 40 to 49.
    LSEFile& third = *dialog.GetActiveFile();
    third.SetSelection(10, 20, 0);
    dialog.ExecuteCommand(2021);
    EXPECT_EQ(Samples(*dialog.GetActiveFile()), Range(40, 50));
    EXPECT_EQ(Samples(third), Range(30, 100));
    EXPECT_EQ(dialog.GetFiles().size(), 4u);
}

TEST_F(EditTest, MarksSelectBetweenThemAndRestartPlayback) {
    LSEFile& file = Document(RampSamples(1000));
    file.cursor = 500;
    dialog.ExecuteCommand(2030);
    // The second mark lies before the first, 200 against 500, yet the selection must come out in
    // order as [200, 500).
    file.cursor = 200;
    player.open = true;
    const int plays = player.plays;
    dialog.ExecuteCommand(2031);
    EXPECT_EQ(file.selectionStart, 200);
    EXPECT_EQ(file.selectionEnd, 500);
    EXPECT_EQ(file.cursor, 500) << "the cursor goes to the first mark";
    EXPECT_EQ(player.plays, plays + 1) << "it was playing, so it plays again";
    file.SetSelection(0, 0, 0);
    dialog.ExecuteCommand(2032);
    EXPECT_EQ(file.selectionEnd, 500);
}

TEST_F(EditTest, SelectionCommands) {
    LSEFile& file = Document(RampSamples(88200));
    file.cursor = 1000;
    dialog.ExecuteCommand(2007);
    EXPECT_EQ(file.selectionStart, 0);
    EXPECT_EQ(file.selectionEnd, 88200);
    EXPECT_EQ(file.cursor, 1000);
    dialog.ExecuteCommand(2022);
    EXPECT_EQ(file.selectionEnd, 1000);
    dialog.ExecuteCommand(2023);
    EXPECT_EQ(file.selectionStart, 1000);
    EXPECT_EQ(file.selectionEnd, 88200);

    // The start time is later than the end time, 1 s against 0.5 s; the selection still comes out
    // in order as [22050, 44100).
    ui.AnswerDialog(LSelectRegionValues{"0:00:01", "0:00:00.5", 44100, {}});
    dialog.ExecuteCommand(2027);
    const auto& shown = std::get<LSelectRegionValues>(ui.dialogs.at(0));
    // The dialog opens with the current selection, [1000, 88200): 1000 / 44100 is about 0.0227 s,
    // shown with two decimals, and 88200 frames are 2 s.
    EXPECT_EQ(shown.start, "0:00:00.02");
    EXPECT_EQ(shown.end, "0:00:02.00");
    // The preview's copy of the document.
    EXPECT_EQ(shown.document.GetEndSample(), 88200);
    EXPECT_EQ(file.selectionStart, 22050);
    EXPECT_EQ(file.selectionEnd, 44100);
    ui.CancelDialog(LDialogId::SelectRegion);
    dialog.CmSelectRegion();
    EXPECT_EQ(file.selectionStart, 22050);
}

TEST_F(EditTest, AutoTrimCutsTheQuietEndsOnThePeakSummaries) {
    // Block k has the peak byte peaks[k]; the loudest is 200, so the level at -20 dB is 20.
    const std::vector<int> peaks = {0, 20, 21, 200, 0, 21, 20, 0, 0};
    std::vector<int32_t> samples(peaks.size() * 256, 0);
    // One frame in each block of 256 is enough to set the block's peak; the shift by 11 scales the
    // wanted peak byte to a sample value.
    for (size_t k = 0; k < peaks.size(); ++k)
        samples[k * 256 + 9] = peaks[k] << 11;
    LSEFile& file = Document(samples);
    file.cursor = 700;
    dialog.ExecuteCommand(2013);
    // The level must be exceeded: blocks with 20 are quiet, those with 21 are not. The loud part
    // runs from block 2 to 5 and one block in front of it is kept, so blocks 1 to 5 remain.
    EXPECT_EQ(file.audio.GetEndSample(), 5 * 256);
    EXPECT_EQ(Samples(file)[256 + 9], 21 << 11) << "block 2 is the first frame kept after 1";
    EXPECT_EQ(file.cursor, 0);
    EXPECT_EQ(file.viewEnd, 5 * 256);
    EXPECT_EQ(file.GetUndoName(), "Auto Trim");
    EXPECT_EQ(ui.progressTitles.back(), "Auto Trim");

    // A stricter threshold setting keeps more.
    dialog.CmUndo();
    // 60 dB below 200 is 0.2, so the two blocks with 20 now count as loud. They are blocks 1 and
    // 6, and with the block in front, blocks 0 to 6 remain.
    SettingsWrite(keys::Settings::kAutoTrimThreshold, -60);
    dialog.CmAutoTrim();
    EXPECT_EQ(file.audio.GetEndSample(), 7 * 256);
}

TEST_F(EditTest, ConvertSampleRateKeepsTheSelectionInTime) {
    LSEFile& file = Document(std::vector<int32_t>(3 * 44100, 1000));
    // The selection runs from 1 s to 2 s. At half the rate the same times are the frames 22050 and
    // 44100, whereas the cursor is not converted but goes to 0.
    file.SetSelection(44100, 88200, 50000);
    ui.AnswerDialog(LConvertSampleRateValues{22050});
    dialog.ExecuteCommand(1006);
    EXPECT_EQ(std::get<LConvertSampleRateValues>(ui.dialogs.at(0)).sampleRate, 44100);
    EXPECT_EQ(file.audio.GetSampleRate(), 22050);
    EXPECT_EQ(file.audio.GetEndSample(), 3 * 22050);
    EXPECT_EQ(file.selectionStart, 22050);
    EXPECT_EQ(file.selectionEnd, 44100);
    EXPECT_EQ(file.cursor, 0);
    EXPECT_EQ(file.viewEnd, 3 * 22050);
    EXPECT_EQ(file.GetUndoName(), "Convert Sample Rate");
    EXPECT_EQ(dialog.GetSampleRateStatusText(), "Sample Rate: 22050   Mono");
    EXPECT_EQ(ui.progressTitles.back(), "Convert Sample Rate");

    // The same rate does nothing and leaves no undo entry.
    dialog.CmUndo();
    // The undo has used up the entry of the first conversion, so one found after this answer could
    // only come from the second command.
    ui.AnswerDialog(LConvertSampleRateValues{44100});
    dialog.CmConvertSampleRate();
    EXPECT_FALSE(file.CanUndo());
}

TEST_F(EditTest, ACancelledConversionLeavesTheDocumentExactlyAsItWas) {
    LSEFile& file = Document(RampSamples(50000));
    file.SetSelection(100, 200, 150);
    struct Case {
        const char* what;
        std::function<void()> command;
    } cases[] = {
        {"sample rate",
         [&] {
             ui.AnswerDialog(LConvertSampleRateValues{8000});
             dialog.CmConvertSampleRate();
         }},
        {"channels", [&] { dialog.ExecuteCommand(1008); }},
    };
    // The cases share one document, so the second also relies on the first having restored it.
    // Unlike a cancelled paste, a cancelled conversion leaves no undo entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.CancelNextProgressAt(2);
        c.command();
        EXPECT_EQ(Samples(file), RampSamples(50000));
        EXPECT_EQ(file.audio.GetSampleRate(), 44100);
        EXPECT_EQ(file.audio.GetChannels(), 1);
        EXPECT_EQ(file.selectionStart, 100);
        EXPECT_EQ(file.selectionEnd, 200);
        EXPECT_EQ(file.cursor, 150);
        EXPECT_FALSE(file.dirty);
        EXPECT_FALSE(file.CanUndo());
        EXPECT_EQ(dialog.GetMenuText(2001), "Undo \tCtrl+Z");
    }
}

TEST_F(EditTest, ConvertChannelsKeepsThePositionsAndDoesNotPlay) {
    LSEFile& file = Document(RampSamples(100));
    file.SetSelection(10, 20, 15);
    const int plays = player.plays;
    dialog.ExecuteCommand(1008);
    EXPECT_EQ(file.audio.GetChannels(), 2);
    const std::vector<int32_t> stereo = Samples(file);
    ASSERT_EQ(stereo.size(), 200u);
    // Samples are interleaved, so frame 37 sits at 74 and 75, and the mono value must appear in
    // both.
    EXPECT_EQ(stereo[2 * 37], 37);
    EXPECT_EQ(stereo[2 * 37 + 1], 37);
    EXPECT_EQ(file.selectionStart, 10);
    EXPECT_EQ(file.cursor, 15);
    EXPECT_EQ(player.plays, plays);
    EXPECT_TRUE(dialog.IsCommandChecked(1008));
    EXPECT_FALSE(dialog.IsCommandChecked(1007));
    EXPECT_EQ(file.GetUndoName(), "Convert Channels");
    dialog.ExecuteCommand(1008); // already stereo
    EXPECT_EQ(file.GetUndoName(), "Convert Channels");
    dialog.ExecuteCommand(1007);
    EXPECT_EQ(Samples(file), RampSamples(100)) << "mono keeps the left channel";
}

} // namespace
} // namespace sonetto
