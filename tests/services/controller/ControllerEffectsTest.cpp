// The Effects menu through the controller: every effect command on the whole file and on a
// selection, its undo, a cancel, a full disk and the playback afterwards, in one table; then the
// dialogs' stored values and the curve file.
#include <functional>

#include "ControllerFixture.h"
#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "controller/LCommandIds.h"
#include "effects/LDCOffsetCorrection.h"
#include "effects/LEfAmplify.h"
#include "effects/LEfEnvelope.h"
#include "effects/LEfReverse.h"
#include "effects/LEffectTable.h"
#include "effects/LSPStereoPan.h"
#include "process/LHeadlessProgress.h"
#include "support/LFileSizeLimit.h"

namespace sonetto {
namespace {

using test::ControllerTest;
using test::ReadDocument;

// About 1.36 s at 44100 Hz. The selections in the tests reach up to frame 59000, so the signal
// must not become shorter than that.
constexpr int32_t kFrames = 60000;

// A stereo signal with a DC offset in each channel, below full scale.
std::vector<int32_t> Signal() {
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < kFrames; ++i) {
        // The left channel rises in a sawtooth between -85000 and 114999, the right one falls from
        // 70000 to no lower than -89999. Their centres lie near 15000 and -10000, and the
        // different steps keep the channels from being mistaken for each other.
        samples.push_back((i * 37) % 200000 - 90000 + 5000);
        samples.push_back(70000 - (i * 53) % 160000);
    }
    return samples;
}

PointList ChosenCurve() {
    PointList curve;
    // The block is a count followed by two bytes for each point, so three points take seven bytes.
    curve.LoadBlock(std::vector<uint8_t>{3, 0, 200, 100, 20, 255, 128});
    return curve;
}

// The expected result: the effect's own operation on a bare copy of the document.
template <class Record> void Apply(Record record) {
    LHeadlessProgress progress("expected");
    // A failed assertion returns from this function alone, which is why it must be void. The
    // calling test goes on with the failure recorded and compares whatever audio is there.
    ASSERT_EQ(RunProcess(progress, record), LProcessResult::kDone);
}

// Ties a menu command to the operation it should amount to. The parameters appear twice, in the
// scripted answer and in the expected operation, and must agree: a gain of 250 in one needs 250 in
// the other.
struct CommandCase {
    const char* name;
    int command;
    // Answers the command's dialog, if it has one.
    std::function<void(test::LScriptedUserInterface&)> answer;
    // What the command does to [s, e) of a document.
    std::function<void(LCutListAudio&, int32_t s, int32_t e)> expected;
};

std::vector<CommandCase> Commands() {
    return {
        {"Amplify", cmd::kAmplify, [](auto& ui) { ui.AnswerDialog(LAmplifyValues{250}); },
         [](LCutListAudio& a, int32_t s, int32_t e) {
             // The record takes the end of the range before its start, while the function receives
             // s before e. Swapping them would still compile, as both are int32_t.
             Apply(LEfAmplify{{&a, e, s}, 250});
         }},
        {"Normalize", cmd::kNormalize, [](auto& ui) { ui.AnswerDialog(LNormalizeValues{80}); },
         [](LCutListAudio& a, int32_t s, int32_t e) {
             Apply(EfNormalize{{&a, e, s}, 80});
         }},
        {"Fade In", cmd::kFadeIn, nullptr,
         [](LCutListAudio& a, int32_t s, int32_t e) {
             Apply(EfFadeIn{{&a, e, s}});
         }},
        {"Fade Out", cmd::kFadeOut, nullptr,
         [](LCutListAudio& a, int32_t s, int32_t e) {
             Apply(EfFadeOut{{&a, e, s}});
         }},
        {"Fade Out and Trim", cmd::kFadeOutAndTrim, nullptr,
         [](LCutListAudio& a, int32_t s, int32_t e) {
             Apply(LEfFadeOutAndTrim{{&a, e, s}});
         }},
        {"Envelope", cmd::kEnvelope,
         [](auto& ui) {
             ui.AnswerDialog(LEnvelopeValues{ChosenCurve(), "", 0, 0, 0});
         },
         [](LCutListAudio& a, int32_t s, int32_t e) {
             // The record holds just a pointer to the curve, so the curve must live until Apply
             // returns, by which time the process has run.
             const PointList curve = ChosenCurve();
             Apply(LEfEnvelope{{&a, e, s}, &curve});
         }},
        {"Stereo Pan", cmd::kStereoPan, [](auto& ui) { ui.AnswerDialog(LStereoPanValues{0}); },
         [](LCutListAudio& a, int32_t s, int32_t e) {
             // Zero is the low limit of the pan values, not a neutral middle, so the audio does
             // change, as the test's comparison with the untouched signal requires.
             Apply(LEfStereoPan{{&a, e, s}, 0});
         }},
        {"Reverse", cmd::kReverse, nullptr,
         [](LCutListAudio& a, int32_t s, int32_t e) {
             Apply(LEfReverse{{&a, e, s}});
         }},
        {"DC Offset Correction", cmd::kDCOffset, nullptr,
         [](LCutListAudio& a, int32_t s, int32_t e) {
             Apply(LEfDCOffsetCorrection{{&a, e, s}});
         }},
    };
}

// Automatic playback stays on here, unlike in EditTest, because the playback after an effect is
// part of what is checked. Tests that don't want it call NoAutoPlay themselves.
class EffectCommands : public ControllerTest {
protected:
    // Runs the command on the document as it is, answering its dialog.
    void Execute(const CommandCase& c) {
        // Commands without a dialog have an empty function, and calling that would throw. The
        // answer must be queued before the command runs, and one left unused fails the test in the
        // fixture's destructor.
        if (c.answer)
            c.answer(ui);
        dialog.ExecuteCommand(c.command);
    }
    std::vector<int32_t> Expected(const CommandCase& c, const LCutListAudio& from, int32_t s,
                                  int32_t e) {
        LCutListAudio copy = from;
        c.expected(copy, s, e);
        return ReadDocument(copy);
    }
};

TEST_F(EffectCommands, EachRunsOnTheSelectionOrTheWholeFileWithUndo) {
    const std::vector<int32_t> signal = Signal();
    for (const CommandCase& c : Commands()) {
        SCOPED_TRACE(c.name);
        const LEffect& effect = EffectOf(c.command);
        EXPECT_TRUE(dialog.IsCommandEnabled(c.command));
        LSEFile& file = Document(signal, 44100, 2);
        // Equal samples alone would not show that undo brings back the same cut list, so the
        // number of segments is compared too.
        const size_t segments = file.audio.GetSegmentCount();

        // Nothing selected: the whole file, which stays selected.
        file.SetSelection(0, 0, 1234);
        // Worked out before the command runs, because Expected starts from the document's present
        // audio and the command changes it.
        const std::vector<int32_t> whole = Expected(c, file.audio, 0, kFrames);
        const int plays = player.plays;
        Execute(c);
        EXPECT_EQ(Samples(file), whole);
        // Guards against a case in which both the command and the expected operation do nothing
        // and so agree.
        EXPECT_NE(Samples(file), signal);
        EXPECT_EQ(file.selectionStart, 0);
        EXPECT_EQ(file.selectionEnd, kFrames);
        EXPECT_EQ(file.viewEnd, kFrames);
        EXPECT_EQ(file.cursor, 0) << "played from the start";
        EXPECT_EQ(player.plays, plays + 1);
        EXPECT_EQ(dialog.GetMenuText(cmd::kUndo),
                  "Undo " + std::string(effect.undoName) + "\tCtrl+Z");
        if (!effect.progressTitle.empty()) {
            EXPECT_EQ(ui.progressTitles.back(), effect.progressTitle);
        }
        dialog.CmUndo();
        EXPECT_EQ(Samples(file), signal) << "undo restores the audio exactly";
        EXPECT_EQ(file.audio.GetSegmentCount(), segments);
        EXPECT_EQ(file.selectionEnd, kFrames) << "the whole file was selected before the change";

        // A selection: only it changes, and the file keeps its length (Fade Out and Trim ends
        // it at the selection's end). Playback starts half a second before it.
        file.SetSelection(30000, 50000, 40000);
        const std::vector<int32_t> part = Expected(c, file.audio, 30000, 50000);
        Execute(c);
        EXPECT_EQ(Samples(file), part);
        EXPECT_EQ(file.audio.GetEndSample(), c.command == cmd::kFadeOutAndTrim ? 50000 : kFrames);
        EXPECT_EQ(file.selectionStart, 30000);
        EXPECT_EQ(file.selectionEnd, 50000);
        // Half a second is 22050 frames, so playback starts at 30000 - 22050 = 7950. For the whole
        // file above there is nothing before frame 0 to start from.
        EXPECT_EQ(file.cursor, 30000 - 44100 / 2);
        dialog.CmUndo();
        EXPECT_EQ(Samples(file), signal);
        dialog.CmClose();
    }
}

TEST_F(EffectCommands, ACancelOrAFullDiskLeavesTheAudioWithTheUndoEntry) {
    const std::vector<int32_t> signal = Signal();
    for (const CommandCase& c : Commands()) {
        const LEffect& effect = EffectOf(c.command);
        if (effect.progressTitle.empty())
            continue; // Amplify changes gains at once: there is nothing to cancel
        SCOPED_TRACE(c.name);
        LSEFile& file = Document(signal, 44100, 2);
        // Gives the undo loop at the end a known clean state to return to.
        file.dirty = false;
        for (int check : {1, 3}) {
            ui.CancelNextProgressAt(check);
            file.SetSelection(1000, 59000, 0);
            const int plays = player.plays;
            Execute(c);
            EXPECT_EQ(Samples(file), signal) << "cancelled at check " << check;
            EXPECT_EQ(file.audio.GetEndSample(), kFrames);
            EXPECT_EQ(file.cursor, 0) << "no completion";
            EXPECT_EQ(player.plays, plays) << "nothing plays";
            EXPECT_EQ(file.GetUndoName(), effect.undoName) << "the undo entry stays";
        }
        if (c.command != cmd::kNormalize) { // Normalize writes nothing
            ui.progressErrors.clear();
            {
                // The limit is meant for this one command, hence the inner scope: the undos and
                // the documents that follow have to work normally again.
                test::LFileSizeLimit full(8 * 1024);
                Execute(c);
            }
            EXPECT_EQ(Samples(file), signal) << "a full disk changes nothing";
            ASSERT_EQ(ui.progressErrors.size(), 1u);
            EXPECT_NE(ui.progressErrors[0].find("The disk may be full."), std::string::npos);
        }
        // The attempts have piled up their entries, two from the cancels and, except for
        // Normalize, one from the full disk, so a single undo would not reach the clean state.
        while (file.CanUndo())
            dialog.CmUndo();
        EXPECT_FALSE(file.dirty)
            << "undoing the effects that did not happen restores the clean state";
        dialog.CmClose();
    }
}

TEST_F(EffectCommands, ACancelledDialogChangesNothingAndAddsNoUndoEntry) {
    NoAutoPlay();
    struct Case {
        int command;
        LDialogId dialogId;
    };
    for (const Case c :
         {Case{cmd::kAmplify, LDialogId::Amplify}, Case{cmd::kNormalize, LDialogId::Normalize},
          Case{cmd::kEnvelope, LDialogId::Envelope}, Case{cmd::kStereoPan, LDialogId::StereoPan}}) {
        LSEFile& file = Document(Signal(), 44100, 2);
        ui.CancelDialog(c.dialogId);
        dialog.ExecuteCommand(c.command);
        EXPECT_EQ(Samples(file), Signal()) << c.command;
        EXPECT_FALSE(file.CanUndo()) << c.command;
        dialog.CmClose();
    }
    // No document: nothing at all.
    for (const CommandCase& c : Commands())
        dialog.ExecuteCommand(c.command);
    // The four come from the loop over the cancelled dialogs. With all documents closed the
    // commands open none, which is also why no answers are queued for them.
    EXPECT_EQ(ui.dialogs.size(), 4u);
}

TEST_F(EffectCommands, DialogsShowAndStoreTheValuesWithinTheirRanges) {
    NoAutoPlay();
    LSEFile& file = Document(std::vector<int32_t>(2 * 1000, 100000), 44100, 2);
    // Out of range in the settings: the dialog opens at the limit.
    SettingsWriteInteger("StoredValues", "AmplifyGain", 9999);
    ui.AnswerDialog(LAmplifyValues{1000}); // a script may say anything
    dialog.CmAmplify();
    // Both directions are limited: the stored 9999 is shown as 400, and the answer of 1000 is
    // stored and applied as 400.
    EXPECT_EQ(std::get<LAmplifyValues>(ui.dialogs.back()).gain, 400);
    EXPECT_EQ(SettingsRead(keys::StoredValues::kAmplifyGain), 400);
    EXPECT_EQ(Samples(file)[0], GainMultiply(100000, kGainUnity / 100 * 400));

    ui.AnswerDialog(LNormalizeValues{40});
    dialog.CmNormalize();
    EXPECT_EQ(std::get<LNormalizeValues>(ui.dialogs.back()).peakLevel, 100) << "the default";
    EXPECT_EQ(SettingsRead(keys::StoredValues::kNormalizePeakLevel), 40);
    ui.AnswerDialog(LNormalizeValues{75});
    dialog.CmNormalize();
    EXPECT_EQ(std::get<LNormalizeValues>(ui.dialogs.back()).peakLevel, 40) << "the last one used";

    SettingsWriteInteger("StoredValues", "StereoPan", -40);
    ui.AnswerDialog(LStereoPanValues{150});
    dialog.CmStereoPan();
    // The pan is limited at both ends, the stored -40 to 0 for the dialog and the answer of 150 to
    // 100 for the settings.
    EXPECT_EQ(std::get<LStereoPanValues>(ui.dialogs.back()).pan, 0);
    EXPECT_EQ(SettingsRead(keys::StoredValues::kStereoPan), 100);
    EXPECT_EQ(file.GetUndoName(), "Stereo Pan");
}

TEST_F(EffectCommands, StereoPanAsksForAStereoFile) {
    LSEFile& file = Document(std::vector<int32_t>(1000, 5000), 44100, 1);
    // Either answer ends the command on a mono file: the pan dialog does not open and no undo
    // entry is made.
    for (LAnswer answer : {LAnswer::Ok, LAnswer::Cancel}) {
        ui.AnswerMessage(answer);
        dialog.CmStereoPan();
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, kStereoRequiredMessage);
    EXPECT_EQ(ui.messages[0].caption, "Convert to Stereo Required");
    EXPECT_EQ(ui.messages[0].buttons, LMessageButtons::OkCancel);
    EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Question);
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_FALSE(file.CanUndo());
}

TEST_F(EffectCommands, EnvelopeKeepsItsCurveInTheCurrentFolder) {
    NoAutoPlay();
    const std::string path =
        LPathJoin(InstallDialog::GetLocalDataFolder("Current"), "envelope.dat");
    LSEFile& file = Document(std::vector<int32_t>(44100, 100000), 44100, 1);
    file.SetSelection(4410, 44100, 0);

    // No file: the flat curve, written at once (also when the dialog is then cancelled).
    ui.CancelDialog(LDialogId::Envelope);
    dialog.CmEnvelope();
    EXPECT_EQ(std::get<LEnvelopeValues>(ui.dialogs.back()).curve, PointList::Flat());
    EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{2, 0, 128, 255, 128}));
    const auto& shown = std::get<LEnvelopeValues>(ui.dialogs.back());
    EXPECT_EQ(shown.curvePath, path);
    EXPECT_EQ(shown.selectionStart, 4410);
    EXPECT_EQ(shown.selectionEnd, 44100);
    EXPECT_EQ(shown.sampleRate, 44100);

    // A file of 70 points shows as 64; OK writes the chosen curve.
    std::vector<uint8_t> seventy{70};
    // The x values rise to 69 * 3 = 207, so they still fit a byte and stay in order. The file is 1
    // + 2 * 70 = 141 bytes long.
    for (int i = 0; i < 70; ++i)
        seventy.push_back(uint8_t(i * 3)), seventy.push_back(128);
    test::WriteFileBytes(path, seventy);
    ui.AnswerDialog(LEnvelopeValues{ChosenCurve(), "", 0, 0, 0});
    dialog.CmEnvelope();
    EXPECT_EQ(std::get<LEnvelopeValues>(ui.dialogs.back()).curve.nPoints, 64);
    PointList saved;
    saved.Load(path);
    EXPECT_EQ(saved, ChosenCurve());
    EXPECT_EQ(file.GetUndoName(), "Envelope");

    // A curve of fewer than two points from a script is the flat one.
    PointList one;
    one.nPoints = 1;
    const std::vector<int32_t> before = Samples(file);
    ui.AnswerDialog(LEnvelopeValues{one, "", 0, 0, 0});
    dialog.CmEnvelope();
    EXPECT_EQ(Samples(file), before);
    saved.Load(path);
    EXPECT_EQ(saved, PointList::Flat());
}

TEST_F(EffectCommands, AnEffectOnAnEmptyDocumentMakesNoFrame) {
    NoAutoPlay();
    LSEFile& file = Document({}, 44100, 2);
    for (const CommandCase& c : Commands()) {
        // Answers left over would fail the fixture, so the dialogs do open for an empty document.
        // All commands share it, so a single frame made by one would show up in the checks after
        // it.
        Execute(c);
        EXPECT_EQ(file.audio.GetEndSample(), 0) << c.name;
    }
}

} // namespace
} // namespace sonetto
