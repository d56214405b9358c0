// Playing and recording from the editor's windows on the tests' own ALSA devices: the main
// window's transport plays a document to the end into the output file, and the record dialog
// records a prepared capture input into a document that is then saved and read back by sox.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/MainDialog.h"
#include "devices/LSoundRecorder.h"
#include "devices/alsa/LWaveOut.h"
#include "dialogs/LRecordDlg.h"
#include "document/LSEFile.h"
#include "support/LCutTankFolder.h"
#include "support/LOracle.h"
#include "support/LTempSettings.h"
#include "support/LTestAlsa.h"
#include "support/LWavBuilder.h"
#include "ui/LUiTestApp.h"
#include "views/LDBDisplay.h"
#include "views/LDBEdit.h"
#include "windows/LMainMenu.h"
#include "windows/LMainWindow.h"
#include "windows/LQtMainView.h"

#include <cmath>
#include <numbers>

namespace sonetto {
namespace {

constexpr int32_t kRate = 8000;

// 16-bit mono samples that differ from frame to frame.
std::vector<int16_t> Pattern(size_t frames) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>((i * 7919) % 24000 - 12000);
    return samples;
}

// What an output device plays of `samples` at a device volume (of 0xFFFF).
std::vector<int16_t> AtVolume(const std::vector<int16_t>& samples, int volume) {
    std::vector<int16_t> out;
    for (int16_t v : samples)
        out.push_back(static_cast<int16_t>(v * volume / 0xFFFF));
    return out;
}

bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 10000);
}

class PlayRecord : public ::testing::Test {
protected:
    PlayRecord() { SettingsWrite(keys::Settings::kPlayWhenOpen, false); }

    // The editor with a WAV file of `samples` open and shown.
    LSEFile& Open(const std::vector<int16_t>& samples) {
        const std::string path = tank.File("in.wav");
        test::WriteFileBytes(
            path, test::LWavBuilder().Fmt(1, 1, kRate, 16).Data(test::Le16Bytes(samples)).Build());
        view.Window().show();
        bool askOnce = true;
        EXPECT_TRUE(view.Controller().LoadFile(path, askOnce));
        return *view.Controller().GetActiveFile();
    }
    QToolButton* Button(int id) { return view.Window().Button(id); }

    test::LUiAppFirst app;
    test::LTempSettings settings;
    test::LCutTankFolder tank;
    test::LTestAlsa alsa;
    // The layer keeps a device's volume for the whole process, as a sound card keeps its own;
    // every test's window starts on a fresh device's.
    bool freshVolume = LWaveOut::SetVolume(-1, 0xFFFFFFFFu);
    LQtMainView view;
};

TEST_F(PlayRecord, PlayRunsToTheEndIntoTheDeviceAtTheVolumeShown) {
    const std::vector<int16_t> samples = Pattern(6000);
    LSEFile& file = Open(samples);
    MainDialog& c = view.Controller();
    LMainWindow& w = view.Window();
    // A fresh device stands at +10 dB, which the volume control shows.
    EXPECT_EQ(w.Volume()->Value(), 10);
    EXPECT_FALSE(Button(113)->isChecked()) << "Stop is at rest while stopped";

    QTest::mouseClick(Button(111), Qt::LeftButton);
    EXPECT_TRUE(c.IsPlayerOpen());
    EXPECT_TRUE(Button(111)->isChecked());
    EXPECT_FALSE(Button(113)->isChecked());
    ASSERT_TRUE(WaitFor([&] { return !c.IsPlayerOpen(); }));
    EXPECT_EQ(alsa.Played(), AtVolume(samples, 65504));
    EXPECT_EQ(file.cursor, 6000);
    EXPECT_FALSE(Button(111)->isChecked());
    EXPECT_FALSE(Button(113)->isChecked());
    EXPECT_EQ(w.LevelMeter()->Levels(), std::vector<int8_t>{-127}); // quiet after the stop

    // A volume typed into the control sets the device's volume: 0 dB is 51264.
    auto* edit = w.Volume()->findChild<QLineEdit*>("id100");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "0");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(w.Volume()->Value(), 0);
    c.ExecuteCommand(cmd::kPlay); // from the start: the cursor is within the last second
    ASSERT_TRUE(WaitFor([&] { return !c.IsPlayerOpen(); }));
    EXPECT_EQ(alsa.Played(), AtVolume(samples, 51264));
}

TEST_F(PlayRecord, SelectRegionPreviewPlaysTheTypedRange) {
    const std::vector<int16_t> samples = Pattern(8000);
    LSEFile& file = Open(samples);
    view.Controller().EvSelectionFinal(file, 2000, 4000, 2000);
    bool played = false;
    test::WhenModalShows([&](QWidget* modal) {
        auto* preview = modal->findChild<QPushButton*>("id140");
        ASSERT_NE(preview, nullptr);
        QTest::mouseClick(preview, Qt::LeftButton);
        EXPECT_EQ(preview->text(), "Stop");
        // Back to "Preview" when the range has played.
        played = WaitFor([&] { return preview->text() == "Preview"; });
        static_cast<QDialog*>(modal)->reject();
    });
    view.Controller().ExecuteCommand(2027); // Select Region
    ASSERT_TRUE(played);
    const std::vector<int16_t> range(samples.begin() + 2000, samples.begin() + 4000);
    EXPECT_EQ(alsa.Played(), AtVolume(range, 65504));
    EXPECT_EQ(file.selectionStart, 2000);
    EXPECT_EQ(file.selectionEnd, 4000);
}

// A tone peaking at -10 dB (a quarter of full scale is 0 dB), loud enough for the recorder to
// start on its first buffer.
std::vector<int16_t> Tone(size_t frames) {
    std::vector<int16_t> tone(frames);
    for (size_t i = 0; i < frames; ++i)
        tone[i] = static_cast<int16_t>(
            std::lround(8192 * 0.3162 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate)));
    return tone;
}

TEST_F(PlayRecord, ARecordingAtTheCursorIsSavedWithTheDocument) {
    SONETTO_REQUIRE_PROGRAM("sox");
    const std::vector<int16_t> original = Pattern(8000);
    LSEFile& file = Open(original);
    MainDialog& c = view.Controller();
    c.SetCursorPosition(4000);
    const std::vector<int16_t> tone = Tone(4800);
    alsa.SetRecordInput(tone);

    // The dialog records at once; once the tone is in, OK keeps it. The stop keeps 50 ms past
    // the last loud buffer.
    bool recorded = false, mixerShown = false;
    test::WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<LRecordDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The default input has no lines of its own: its volume is the system mixer's.
        mixerShown = dialog->findChild<QWidget*>("id119")->isVisible() &&
                     !dialog->findChild<QWidget*>("id102")->isVisible();
        recorded = WaitFor([&] {
            return dialog->Recorder().GetState() == LSoundRecorder::kRecording &&
                   dialog->Recorder().GetPosition() >= 600;
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>("id1"), Qt::LeftButton);
    });
    QTest::mouseClick(Button(118), Qt::LeftButton);
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(mixerShown);
    // Inserted at the cursor, and selected.
    ASSERT_EQ(file.audio.GetEndSample(), 8000 + 5200);
    EXPECT_EQ(file.selectionStart, 4000);
    EXPECT_EQ(file.selectionEnd, 9200);
    EXPECT_TRUE(file.dirty);

    // Save As a WAV file: the file dialog, then the format the save offers.
    const std::string saved = tank.File("recorded.wav");
    bool formatAsked = false;
    test::WhenModalShows([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        test::WhenModalShows([&](QWidget* format) {
            formatAsked = true;
            static_cast<QDialog*>(format)->accept();
        });
        test::ChooseFile(files, QString::fromStdString(saved));
    });
    c.ExecuteCommand(cmd::kSaveAs);
    EXPECT_TRUE(formatAsked);
    const std::vector<int32_t> decoded = test::SoxDecode32(saved);
    ASSERT_EQ(decoded.size(), 13200u);
    const auto at = [&](size_t i) { return decoded[i] >> 16; };
    for (size_t i = 0; i < 4000; ++i)
        ASSERT_EQ(at(i), original[i]) << "frame " << i;
    // The take, apart from what the recorder's DC filter takes out while it settles.
    for (size_t i = 0; i < 4800; ++i)
        ASSERT_NEAR(at(4000 + i), tone[i], 140) << "take frame " << i;
    for (size_t i = 8800; i < 9200; ++i)
        ASSERT_NEAR(at(i), 0, 140) << "frame " << i;
    for (size_t i = 9200; i < 13200; ++i)
        ASSERT_EQ(at(i), original[i - 5200]) << "frame " << i;
}

TEST_F(PlayRecord, RecordModeRenamesTheButtonsAndCancelKeepsTheDocument) {
    const std::vector<int16_t> original = Pattern(8000);
    LSEFile& file = Open(original);
    alsa.SetRecordInput(Tone(4800));
    int result = -1;
    QString restart, next, played;
    test::WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<LRecordDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dialog->Recorder().GetPosition() >= 600; }));
        restart = dialog->Button(114)->toolTip();
        next = dialog->Button(117)->toolTip();
        // Any transport command ends the take first; the buttons mean what they always do again.
        QTest::mouseClick(dialog->Button(113), Qt::LeftButton);
        EXPECT_FALSE(dialog->IsRecordMode());
        played = dialog->Button(117)->toolTip();
        EXPECT_EQ(dialog->Length(), 5200); // the timeline from the cursor is the take
        QTest::mouseClick(dialog->findChild<QPushButton*>("id2"), Qt::LeftButton);
        result = dialog->result();
    });
    view.Controller().ExecuteCommand(cmd::kRecord);
    EXPECT_EQ(restart, "Restart (F6)");
    EXPECT_EQ(next, "Record Next (F5)");
    EXPECT_EQ(played, "Go to End (End)");
    EXPECT_EQ(result, LRecordDlg::kClosedWithoutRecording);
    EXPECT_EQ(file.audio.GetEndSample(), 8000);
    EXPECT_FALSE(file.dirty);
}

} // namespace
} // namespace sonetto
