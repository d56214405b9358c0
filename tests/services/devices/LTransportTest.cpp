#include "controller/LTransport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "LDeviceTestSupport.h"
#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/LCommandIds.h"
#include "controller/LKeyTable.h"
#include "controller/MainDialog.h"
#include "devices/LRecordTarget.h"
#include "devices/alsa/LWaveOut.h"
#include "support/LCutTankFolder.h"
#include "support/LPump.h"
#include "support/LRecordingMainView.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempDir.h"
#include "support/LTempSettings.h"
#include "support/LTestAlsa.h"
#include "support/LWavBuilder.h"

namespace sonetto {
namespace {

using test::LTestAlsa;
using test::PumpPending;
using test::PumpUntil;

constexpr int32_t kRate = 8000;
// The volume the transport finds on a fresh device, +10 dB (65504 of 65535), as it applies it.
constexpr int32_t kStartVolume = 65504;

int16_t AtStartVolume(int16_t v) {
    return static_cast<int16_t>(v * kStartVolume / 0xFFFF);
}

// The main window's controller with its transport, on the test sound system: the default device
// (which takes sound as fast as it comes) or the clock devices (setting 3), which keep time.
class TransportTest : public ::testing::Test {
protected:
    explicit TransportTest(test::LTestAlsaPlugins plugins = test::Clocks()) : alsa(plugins) {}
    ~TransportTest() override { EXPECT_TRUE(ui.ScriptUsed()) << "scripted answers left over"; }

    // A new active document of frames 0, 1, 2, ... (mono, 16-bit values).
    LSEFile& Document(int32_t frames) {
        pcm = test::Pattern(frames, 1);
        bool ask = true;
        EXPECT_TRUE(dialog.AddFileToList("", ask));
        LSEFile& file = *dialog.GetActiveFile();
        file.audio = test::MakeDocument(test::ToSamples(pcm), kRate, 1);
        return file;
    }
    // The document's frames as the default device plays them (at the volume the transport
    // applied to it), or as another device does (untouched).
    std::vector<int16_t> Expected(int32_t from, int32_t to, bool defaultDevice = true) const {
        std::vector<int16_t> out;
        for (int32_t i = from; i < to; ++i) {
            const int16_t v = pcm[static_cast<size_t>(i)];
            out.push_back(defaultDevice ? AtStartVolume(v) : v);
        }
        return out;
    }
    void UseClock() { SettingsWrite(keys::Settings::kSoundOutDevice, test::kClockDevice); }
    bool Stopped() {
        return PumpUntil([&] { return !transport.IsOpen(); });
    }
    int Starts() const {
        return static_cast<int>(
            std::count(view.playerActive.begin(), view.playerActive.end(), true));
    }

    test::LCutTankFolder tank;
    test::LTempSettings settings;
    LTestAlsa alsa;
    test::LRecordingMainView view;
    test::LScriptedUserInterface ui;
    test::LMemoryClipboard clipboard;
    MainDialog dialog{view, ui, clipboard};
    LTransport transport{dialog, view, ui};
    std::vector<int16_t> pcm;
};

TEST_F(TransportTest, PlayPlaysTheDocumentFromTheCursorAndTheCursorFollows) {
    UseClock();
    LSEFile& file = Document(12000);
    file.cursor = 2000;
    dialog.ExecuteCommand(3002); // Play
    EXPECT_TRUE(transport.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return file.cursor > 2000 || !transport.IsOpen(); }));
    EXPECT_TRUE(dialog.IsPlayerOpen());
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(alsa.Played(test::kClockFile), Expected(2000, 12000, false));
    EXPECT_EQ(file.cursor, 12000);
    EXPECT_EQ(view.playerActive, (std::vector<bool>{true, false}));
    EXPECT_EQ(view.lastLevelChannels, 1);
    EXPECT_EQ(view.lastLevel, -127); // the meter goes quiet at the stop
    EXPECT_GT(view.levelCount, 1);
}

TEST_F(TransportTest, TheLastSecondPlaysFromTheStartAndASelectionFromItsStartToItsEnd) {
    LSEFile& file = Document(12000);
    file.cursor = 11000; // within the last second
    dialog.CmPlay(false);
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(alsa.Played(), Expected(0, 12000));

    file.SetSelection(3000, 5000, 9000);
    dialog.CmPlay(false);
    EXPECT_TRUE(transport.IsPlayingSelection());
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(alsa.Played(), Expected(3000, 5000));
    // The cursor went along; the selection stayed.
    EXPECT_EQ(file.cursor, 5000);
    EXPECT_EQ(file.selectionStart, 3000);
    EXPECT_EQ(file.selectionEnd, 5000);
}

TEST_F(TransportTest, EndWhilePlayingJumpsToTheLastSecond) {
    UseClock();
    LSEFile& file = Document(24000); // 3 s
    dialog.CmPlay(false);
    ASSERT_TRUE(PumpUntil([&] { return file.cursor >= 800 || !transport.IsOpen(); }));
    dialog.ExecuteCommand(3010); // Go To End
    ASSERT_TRUE(Stopped());
    // What came before the jump, then the last second.
    const std::vector<int16_t> played = alsa.Played(test::kClockFile);
    const std::vector<int16_t> tail = Expected(16000, 24000, false);
    ASSERT_GE(played.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), played.end() - 8000));
    EXPECT_EQ(file.cursor, 24000);

    // Closed, Start and End move the cursor.
    dialog.CmStart();
    EXPECT_EQ(file.cursor, 0);
    dialog.CmEnd();
    EXPECT_EQ(file.cursor, 24000);
}

TEST_F(TransportTest, RepeatPlaysTheSelectionAgainUntilStop) {
    LSEFile& file = Document(4000);
    file.SetSelection(1000, 1400, 1000);
    dialog.ExecuteCommand(3011); // Play Repeat
    EXPECT_TRUE(dialog.IsCommandChecked(3011));
    EXPECT_FALSE(dialog.IsCommandChecked(3004));
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 8);
    ASSERT_TRUE(PumpUntil([&] { return Starts() >= 3; }));
    EXPECT_TRUE(transport.IsRepeating());
    dialog.CmStop();
    EXPECT_FALSE(transport.IsRepeating());
    EXPECT_FALSE(transport.IsPlayingSelection());
    const int starts = Starts();
    PumpPending();
    EXPECT_EQ(Starts(), starts); // the stop does not start playing again
    EXPECT_FALSE(transport.IsOpen());
}

TEST_F(TransportTest, SlowAndFastPlayStretchTheSound) {
    Document(4000);
    // Slow: half the speed, about twice as long (a scan chases the end a few blocks further).
    dialog.ExecuteCommand(3003);
    EXPECT_TRUE(dialog.IsCommandChecked(3003));
    ASSERT_TRUE(Stopped());
    EXPECT_NEAR(static_cast<double>(alsa.Played().size()), 8000, 800);
    dialog.ExecuteCommand(3005); // fast
    ASSERT_TRUE(Stopped());
    EXPECT_NEAR(static_cast<double>(alsa.Played().size()), 4000 / 1.5, 400);
    dialog.ExecuteCommand(3004); // normal again
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(alsa.Played().size(), 4000u);
}

TEST_F(TransportTest, ScrubCuesAndSpaceTogglesBetweenPlayingAndCued) {
    UseClock();
    LSEFile& file = Document(24000);
    file.cursor = 4000;
    dialog.OnControl(112, 0); // Scrub
    EXPECT_TRUE(transport.IsCued());
    dialog.OnKeyDown(vk::kSpace, false); // cued: play on
    EXPECT_TRUE(transport.IsOpen());
    EXPECT_FALSE(transport.IsCued());
    dialog.OnKeyDown(vk::kSpace, false); // playing: cue
    EXPECT_TRUE(transport.IsCued());
    dialog.CmStop();
}

TEST_F(TransportTest, RewindScansBackAndResumesWhatWasGoingOn) {
    UseClock();
    SettingsWriteFlag("Settings", "ReduceVolWhenRewind", true);
    LSEFile& file = Document(24000);
    file.cursor = 16000;
    dialog.CmPlay(false);
    ASSERT_TRUE(transport.IsOpen());
    dialog.OnControl(115, 16); // the Rewind button goes down
    EXPECT_TRUE(transport.IsRewinding());
    EXPECT_EQ(view.volumes.back(), -8);
    // The scan reports positions going backwards, and the cursor follows.
    ASSERT_TRUE(PumpUntil([&] { return file.cursor < 12000; }));
    dialog.OnControl(115, 17); // released: playing goes on from there
    EXPECT_FALSE(transport.IsRewinding());
    EXPECT_EQ(view.volumes.back(), 0); // "PlayVolume"
    EXPECT_TRUE(transport.IsOpen());
    EXPECT_FALSE(transport.IsCued());
    EXPECT_LT(file.cursor, 14000);

    // Fast forward from cued resumes cued.
    dialog.CmScrub();
    ASSERT_TRUE(transport.IsCued());
    const int32_t from = file.cursor;
    dialog.OnControl(116, 16);
    EXPECT_TRUE(transport.IsFastForwarding());
    ASSERT_TRUE(PumpUntil([&] { return file.cursor > from + 800; }));
    dialog.OnControl(116, 17);
    EXPECT_TRUE(transport.IsCued());
    // A release without a scan leaves the player alone.
    dialog.OnControl(116, 17);
    EXPECT_TRUE(transport.IsCued());
    dialog.CmStop();
}

TEST_F(TransportTest, VolumeFollowsTheDecibelRuleOnTheDevice) {
    const struct {
        int decibels, shown;
        uint32_t volume;
    } cases[] = {{-36, -36, 0},   {-50, -50, 0},    {0, 0, 51264},
                 {10, 10, 65504}, {11, 11, 0xFFFF}, {200, 127, 0xFFFF}};
    for (const auto& c : cases) {
        dialog.AdjustPlayVolume(c.decibels);
        EXPECT_EQ(view.volumes.back(), c.shown) << c.decibels;
        EXPECT_EQ(LWaveOut::GetVolume(-1), c.volume * 0x10001u) << c.decibels;
    }
}

// A machine without a sound device: the first failure says why in a box, once; from then on
// playback is off, the playback after edits and opens stays quiet (the status bar says so), and
// only Play and Scrub try again, with the box each time.
TEST(Transport, WithoutADeviceTheBoxShowsOnceAndPlaybackAfterEditsStaysQuiet) {
    test::LCutTankFolder tank;
    test::LTempSettings settings;
    test::LTempDir files;
    LTestAlsa none{LTestAlsa::EmptyTag{}};
    test::LRecordingMainView view;
    test::LScriptedUserInterface ui;
    test::LMemoryClipboard clipboard;
    MainDialog dialog{view, ui, clipboard};
    LTransport transport{dialog, view, ui};
    bool ask = true;
    ASSERT_TRUE(dialog.AddFileToList("", ask));
    LSEFile& file = *dialog.GetActiveFile();
    file.audio = test::MakeDocument(std::vector<LSample>(8000, 16), kRate, 1);
    file.SetSelection(100, 200, 100);
    dialog.ExecuteCommand(cmd::kSilence); // plays the result by itself
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    EXPECT_EQ(text.substr(0, newline), kPlayerDeviceMessage);
    // The device and ALSA's words for why it did not open.
    const std::string device = "Sound device \"default\": ";
    EXPECT_EQ(text.substr(newline + 1, device.size()), device) << text;
    EXPECT_GT(text.size(), newline + 1 + device.size()) << text;
    EXPECT_EQ(ui.messages[0].caption, "Sonetto");
    EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Information);
    EXPECT_EQ(view.statusText, kPlaybackOffStatus);
    EXPECT_TRUE(transport.IsPlaybackOff());

    // More edits, an undo and an open: quiet, and still editing.
    dialog.ExecuteCommand(cmd::kSilence);
    dialog.ExecuteCommand(cmd::kUndo);
    const std::string wav = files.File("tone.wav");
    test::WriteFileBytes(wav, test::LWavBuilder()
                                  .Fmt(1, 1, kRate, 16)
                                  .Data(test::Le16Bytes(std::vector<int16_t>(800, 5)))
                                  .Build());
    dialog.OpenFilesFromOutside({wav});
    EXPECT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_EQ(ui.messages.size(), 1u);

    dialog.ExecuteCommand(cmd::kPlay);
    EXPECT_EQ(ui.messages.size(), 2u);
    dialog.CmBack();
    dialog.CmBackFwdStop();
    EXPECT_EQ(ui.messages.size(), 2u); // the scans stay silent
    dialog.CmScrub();                  // tries to play
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_FALSE(transport.IsOpen());
    EXPECT_EQ(view.statusText, kPlaybackOffStatus);
}

// The record command with the record dialog scripted: it records into the target it is given.
class RecordTest : public TransportTest {};

TEST_F(RecordTest, ARecordingReplacesTheSelectionAsOneUndoStep) {
    LSEFile& file = Document(4000);
    file.SetSelection(1000, 3000, 1000);
    const std::vector<LSample> take(1500, 7 * 16);
    ui.recordDialog = [&](LRecordTarget& target) {
        EXPECT_EQ(target.GetSampleRate(), kRate);
        EXPECT_EQ(target.GetStartFrame(), 1000);
        EXPECT_EQ(target.GetStartPosition(), 125);
        EXPECT_EQ(target.GetName(), "Untitled 1");
        LSoundSink sink = target.GetSink(target.GetStartPosition());
        sink->Write(take.data(), 1500);
        return 1;
    };
    dialog.ExecuteCommand(3001);
    EXPECT_EQ(ui.recordDialogs, 1);
    ASSERT_EQ(file.audio.GetEndSample(), 4000 - 2000 + 1500);
    const std::vector<LSample> samples = test::ReadDocument(file.audio);
    EXPECT_EQ(samples[999], pcm[999] * 16);
    EXPECT_EQ(samples[1000], 7 * 16);
    EXPECT_EQ(samples[2499], 7 * 16);
    EXPECT_EQ(samples[2500], pcm[3000] * 16);
    EXPECT_EQ(file.selectionStart, 1000);
    EXPECT_EQ(file.selectionEnd, 2500);
    EXPECT_EQ(file.cursor, 1000);
    EXPECT_EQ(file.viewEnd, file.audio.GetEndSample());
    EXPECT_TRUE(file.dirty);
    EXPECT_EQ(file.GetUndoName(), "Record");
    dialog.CmUndo();
    EXPECT_EQ(test::ReadDocument(file.audio), test::ToSamples(pcm));
}

// What the document becomes for what the dialog did: only a take changes it, and only from where
// the earliest take began; the dialog's own copy of the document before that is never pasted.
TEST_F(RecordTest, OnlyWhatWasRecordedGoesIntoTheDocument) {
    using Dialog = std::function<int(LRecordTarget&)>;
    const auto write = [](LRecordTarget& target, int32_t ms, int32_t frames, LSample value) {
        const std::vector<LSample> take(static_cast<size_t>(frames), value * 16);
        target.GetSink(ms)->Write(take.data(), frames);
    };
    struct Case {
        const char* what;
        bool selection; // [1000, 3000), else the cursor at 1000
        Dialog run;
        // The expected document as pieces: (-1, from, to) the document's frames, (v, n, 0) n
        // frames of the value v.
        std::vector<std::array<int32_t, 3>> pieces;
    } cases[] = {
        {"closed with a recording that never began", true, [](LRecordTarget&) { return 1; }, {}},
        {"only played, then Record Next",
         true,
         [](LRecordTarget& t) {
             t.GetSource();
             return 2;
         },
         {}},
        {"a take that got no frames",
         true,
         [](LRecordTarget& t) {
             t.GetSink(t.GetStartPosition());
             return 1;
         },
         {}},
        {"a take, then played back",
         true,
         [&](LRecordTarget& t) {
             write(t, t.GetStartPosition(), 1500, 7);
             t.GetSource();
             return 1;
         },
         {{-1, 0, 1000}, {7, 1500, 0}, {-1, 3000, 4000}}},
        {"a take at the cursor, then played back",
         false,
         [&](LRecordTarget& t) {
             write(t, t.GetStartPosition(), 600, 7);
             t.GetSource();
             return 1;
         },
         {{-1, 0, 1000}, {7, 600, 0}, {-1, 1000, 4000}}},
        {"restarted from the start",
         true,
         [&](LRecordTarget& t) {
             write(t, t.GetStartPosition(), 1500, 7);
             write(t, 0, 500, 9);
             return 1;
         },
         {{9, 500, 0}, {-1, 3000, 4000}}},
        {"recorded on from within the take",
         true,
         [&](LRecordTarget& t) {
             write(t, t.GetStartPosition(), 1500, 7);
             write(t, t.GetStartPosition() + 100, 300, 9);
             return 2;
         },
         {{-1, 0, 1000}, {7, 800, 0}, {9, 300, 0}, {-1, 3000, 4000}}},
    };
    for (const Case& c : cases) {
        LSEFile& file = Document(4000);
        if (c.selection)
            file.SetSelection(1000, 3000, 1000);
        else
            file.SetSelection(0, 0, 1000);
        ui.recordDialog = c.run;
        dialog.CmRecord();
        std::vector<LSample> expected;
        for (const auto& [value, a, b] : c.pieces) {
            if (value < 0)
                for (int32_t i = a; i < b; ++i)
                    expected.push_back(pcm[static_cast<size_t>(i)] * 16);
            else
                expected.insert(expected.end(), static_cast<size_t>(a), value * 16);
        }
        if (c.pieces.empty()) {
            EXPECT_FALSE(file.CanUndo()) << c.what;
            expected = test::ToSamples(pcm);
        } else {
            EXPECT_EQ(file.GetUndoName(), "Record") << c.what;
        }
        EXPECT_EQ(test::ReadDocument(file.audio), expected) << c.what;
    }
}

TEST_F(RecordTest, WithoutADocumentANewOneIsRecordedInto) {
    SettingsWriteFlag("Settings", "PromptSampleAndChannels", true);
    ui.AnswerDialog(LNewFileValues{kRate, 1});
    // A real recording: the recorder on the input that keeps time, until the input's tone has
    // come and 500 ms of silence after it.
    std::vector<int16_t> input(2400, 0);
    const std::vector<int16_t> tone = test::Tone(4000, kRate, 3000, 1000);
    input.insert(input.end(), tone.begin(), tone.end());
    input.resize(input.size() + 4000, 0);
    alsa.SetRecordInput(input, test::kClockFile);
    ui.recordDialog = [&](LRecordTarget& target) {
        LSoundRecorder recorder;
        recorder.SetDevice(test::kClockDevice);
        EXPECT_TRUE(recorder.Start(target.GetSink(0), LSoundRecorder::kNoStopDelay, -24, 0, 0));
        EXPECT_TRUE(PumpUntil([&] {
            return recorder.GetState() == LSoundRecorder::kRecording &&
                   recorder.GetPosition() >= 500;
        }));
        recorder.Stop();
        return 1;
    };
    dialog.CmRecord();
    ASSERT_NE(dialog.GetActiveFile(), nullptr);
    const LSEFile& file = *dialog.GetActiveFile();
    // The tone with its pre-roll, and up to 50 ms after its last loud buffer (the stop compares
    // whole milliseconds, so a few frames of a millisecond more may stay).
    EXPECT_GE(file.audio.GetEndSample(), 400 + 4000);
    EXPECT_LE(file.audio.GetEndSample(), 400 + 4000 + 400 + 8);
    EXPECT_EQ(file.selectionEnd, file.audio.GetEndSample());
}

} // namespace
} // namespace sonetto
