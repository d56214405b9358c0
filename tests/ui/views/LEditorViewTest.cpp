// The file window over real documents (written through the cut tank, drawn from their samples and
// their peak files) and the main window as the controller's view: menu enabling after each change
// of state, keys reaching commands, zoom commands' view ranges.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <random>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/MainDialog.h"
#include "document/LSEFile.h"
#include "projects/LBookmarkListFile.h"
#include "support/LCutTankFolder.h"
#include "support/LTempSettings.h"
#include "support/LTestAlsa.h"
#include "support/LWavBuilder.h"
#include "ui/LUiTestApp.h"
#include "views/LAmplitudeScale.h"
#include "views/LSEFileWindow.h"
#include "views/LSEPlainWindow.h"
#include "views/LSEWaveWindow.h"
#include "windows/LMainWindow.h"
#include "windows/LQtMainView.h"

namespace sonetto {
namespace {

// The editor plays after edits: the test's own sound devices take what it plays.
class EditorView : public ::testing::Test {
protected:
    test::LUiAppFirst app;
    test::LTempSettings settings;
    test::LCutTankFolder tank;
    test::LTestAlsa alsa;
};

// Peaks that stay the same within each 256-frame block, in both channels.
std::vector<int32_t> BlockPeaks(size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> level(0, FullScale);
    std::vector<int32_t> samples(frames * 2);
    for (size_t block = 0; block * 256 < frames; ++block) {
        const int32_t hi = level(random), lo = -level(random);
        for (size_t f = block * 256; f < std::min(frames, block * 256 + 256); ++f)
            for (size_t ch = 0; ch < 2; ++ch)
                samples[f * 2 + ch] = ((f + ch) % 2) ? hi : lo;
    }
    return samples;
}

TEST_F(EditorView, ColumnsFromSamplesAndFromTheWritersPeakFilesAgree) {
    LSEFile file;
    file.audio = test::MakeDocument(BlockPeaks(256 * 800, 5), 44100, 2);
    file.ShowWhole();
    LSEFileWindow window(file);
    // Main view: 400 columns, right of the amplitude scale.
    window.resize(402 + window.Scale()->PreferredWidth(), 300);
    window.show();
    LSEWaveWindow& view = *window.MainView();
    for (int mode : {0, 1}) {
        file.displayMode = mode;
        window.WavApply();
        ASSERT_EQ(view.ColumnWidth(), 400);
        // The columns a view gets, computed here from the document's samples.
        const auto fromSamples = [&] {
            std::vector<uint8_t> upper(400), lower(400);
            LSoundSource reader = file.audio.OpenSource();
            LFillColumnsFromSamples(*reader, view.Mapping(), 0, 400, mode, false, upper.data(),
                                    lower.data());
            return std::pair{upper, lower};
        };
        // Far zoom: the whole document at 512 frames a column, drawn from the ".grf" files the
        // document writer made.
        window.SetViewRange(0, 256 * 800);
        ASSERT_TRUE(view.WaitIdle(5000));
        EXPECT_EQ(view.Mapping().viewLength, 256 * 800);
        auto [upper, lower] = fromSamples();
        EXPECT_EQ(view.Upper(), upper) << "far zoom, mode " << mode;
        EXPECT_EQ(view.Lower(), lower) << "far zoom, mode " << mode;
        // Close zoom: 100 frames a column, from the samples.
        window.SetViewRange(5000, 45000);
        ASSERT_TRUE(view.WaitIdle(5000));
        std::tie(upper, lower) = fromSamples();
        EXPECT_EQ(view.Upper(), upper) << "close zoom, mode " << mode;
        EXPECT_NE(upper, std::vector<uint8_t>(400, 0));
    }
    window.StopViews();
}

TEST_F(EditorView, ZoomCommandsAndTheScrollBar) {
    LSEFile file;
    file.audio = test::MakeDocument(test::RampSamples(44100, 7), 44100, 1);
    file.ShowWhole();
    file.cursor = 20000;
    LSEFileWindow window(file);
    window.resize(600, 300);
    window.show();
    window.WavApply();
    window.RunCommand(5001); // Zoom In, centred on the cursor
    EXPECT_EQ(file.viewStart, 20000 - 11025);
    EXPECT_EQ(file.viewEnd, 20000 + 11025);
    for (int i = 0; i < 20; ++i)
        window.RunCommand(5001);
    EXPECT_EQ(file.viewEnd - file.viewStart, 100); // stops at 100 frames
    window.RunCommand(5003);                       // Zoom To Selection without a selection: nothing
    EXPECT_EQ(file.viewEnd - file.viewStart, 100);
    file.SetSelection(1000, 3000, 1000);
    window.RunCommand(5003);
    EXPECT_EQ(file.viewStart, 1000);
    EXPECT_EQ(file.viewEnd, 3000);
    window.RunCommand(5004);
    EXPECT_EQ(file.viewStart, 0);
    EXPECT_EQ(file.viewEnd, 44100);
    // A mono document: the display-mode buttons are disabled.
    EXPECT_FALSE(window.findChild<QWidget*>("id88")->isEnabled());
    EXPECT_FALSE(window.findChild<QWidget*>("id89")->isEnabled());
    // The scroll bar's right arrow near the end takes the cursor to the length at most.
    file.cursor = 44000;
    std::vector<int32_t> targets;
    QObject::connect(&window, &LSEFileWindow::scrolled, [&](int32_t f) { targets.push_back(f); });
    window.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    window.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(targets, (std::vector<int32_t>{44100, 44000 - 88200 < 0 ? 0 : 44000 - 88200}));
    window.StopViews();
}

// A WAV file of `frames` mono 16-bit samples at 8 kHz.
std::string WriteWave(const std::string& path, size_t frames) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    test::WriteFileBytes(
        path, test::LWavBuilder().Fmt(1, 1, 8000, 16).Data(test::Le16Bytes(samples)).Build());
    return path;
}

TEST_F(EditorView, MenuEnablingFollowsEachChangeOfState) {
    SettingsWrite(keys::Settings::kPlayWhenOpen, false);
    LQtMainView view;
    LMainWindow& w = view.Window();
    MainDialog& c = view.Controller();
    const auto enabled = [&](int id) { return w.Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(cmd::kCut));
    EXPECT_FALSE(enabled(cmd::kZoomIn));
    EXPECT_TRUE(enabled(cmd::kExit));

    bool askOnce = true;
    ASSERT_TRUE(c.LoadFile(WriteWave(tank.File("a.wav"), 8000), askOnce));
    LSEFile& file = *c.GetActiveFile();
    ASSERT_NE(view.FileWindow(file), nullptr);
    EXPECT_EQ(w.MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(enabled(cmd::kZoomIn));
    EXPECT_FALSE(enabled(cmd::kCut));
    EXPECT_FALSE(enabled(cmd::kUndo));
    EXPECT_FALSE(enabled(cmd::kDisplayLeftRight)); // mono
    EXPECT_EQ(w.StatusText(1), "Sample Rate: 8000   Mono");

    c.EvSelectionFinal(file, 1000, 3000, 1000);
    EXPECT_TRUE(enabled(cmd::kCut));
    EXPECT_TRUE(enabled(cmd::kCopy));
    EXPECT_FALSE(enabled(cmd::kPaste));
    c.ExecuteCommand(cmd::kCut);
    EXPECT_EQ(file.audio.GetEndSample(), 6000);
    EXPECT_TRUE(enabled(cmd::kUndo));
    EXPECT_TRUE(enabled(cmd::kPaste));
    EXPECT_FALSE(enabled(cmd::kCut)); // the selection went with the audio
    EXPECT_TRUE(w.Action(cmd::kUndo)->text().startsWith("Undo "));
    c.ExecuteCommand(cmd::kUndo);
    EXPECT_EQ(file.audio.GetEndSample(), 8000);
    EXPECT_FALSE(enabled(cmd::kUndo));

    // The file window's close box asks the controller, which closes the unchanged document.
    w.MdiArea()->subWindowList().front()->close();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(c.GetFiles().empty());
    EXPECT_TRUE(w.MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(enabled(cmd::kZoomIn));
    EXPECT_EQ(w.StatusText(1), "");
    // The closed file is now a recent one.
    EXPECT_NE(w.findChild<QAction*>("id1050"), nullptr);
}

// Cut, paste, undo, undo, redo, redo through the main window's items, with the document's samples
// checked after each step, and the modified mark in the window titles.
TEST_F(EditorView, RedoBringsBackWhatUndoTookAndTheTitlesMarkChanges) {
    SettingsWrite(keys::Settings::kPlayWhenOpen, false);
    SettingsWrite(keys::Settings::kAutoPlaybackAfterEffects, false);
    LQtMainView view;
    LMainWindow& w = view.Window();
    w.show();
    MainDialog& c = view.Controller();
    bool askOnce = true;
    ASSERT_TRUE(c.LoadFile(WriteWave(tank.File("a.wav"), 8000), askOnce));
    LSEFile& file = *c.GetActiveFile();
    QMdiSubWindow* sub = w.MdiArea()->subWindowList().front();
    EXPECT_EQ(sub->windowTitle(), "a.wav");
    const std::vector<int32_t> original = test::ReadDocument(file.audio);
    const auto run = [&](int id) {
        ASSERT_TRUE(w.Action(id)->isEnabled()) << id;
        w.Action(id)->trigger();
    };

    c.EvSelectionFinal(file, 1000, 3000, 1000);
    run(cmd::kCut);
    std::vector<int32_t> cut = original;
    cut.erase(cut.begin() + 1000, cut.begin() + 3000);
    EXPECT_EQ(test::ReadDocument(file.audio), cut);
    EXPECT_EQ(sub->windowTitle(), "a.wav*");
    // The document's window is maximized: the main title shows its name, marked too.
    EXPECT_TRUE(w.windowTitle().contains("a.wav*")) << w.windowTitle().toStdString();
    EXPECT_FALSE(w.Action(cmd::kRedo)->isEnabled());

    c.EvSelectionFinal(file, 4000, 4000, 4000);
    run(cmd::kPaste);
    std::vector<int32_t> pasted = cut;
    pasted.insert(pasted.begin() + 4000, original.begin() + 1000, original.begin() + 3000);
    EXPECT_EQ(test::ReadDocument(file.audio), pasted);

    run(cmd::kUndo);
    EXPECT_EQ(test::ReadDocument(file.audio), cut);
    EXPECT_EQ(w.Action(cmd::kRedo)->text(), "Redo Paste\tCtrl+Y");
    run(cmd::kUndo);
    EXPECT_EQ(test::ReadDocument(file.audio), original);
    EXPECT_EQ(sub->windowTitle(), "a.wav") << "back as it was saved";
    EXPECT_FALSE(w.Action(cmd::kUndo)->isEnabled());
    EXPECT_EQ(w.Action(cmd::kRedo)->text(), "Redo Cut\tCtrl+Y");

    run(cmd::kRedo);
    EXPECT_EQ(test::ReadDocument(file.audio), cut);
    EXPECT_EQ(sub->windowTitle(), "a.wav*");
    EXPECT_EQ(w.Action(cmd::kUndo)->text(), "Undo Cut\tCtrl+Z");
    run(cmd::kRedo);
    EXPECT_EQ(test::ReadDocument(file.audio), pasted);
    EXPECT_FALSE(w.Action(cmd::kRedo)->isEnabled());
    EXPECT_EQ(file.selectionStart, 4000);
    EXPECT_EQ(file.selectionEnd, 6000) << "the selection the paste left";
}

TEST_F(EditorView, KeysReachTheRightCommands) {
    SettingsWrite(keys::Settings::kPlayWhenOpen, false);
    LQtMainView view;
    LMainWindow& w = view.Window();
    w.show();
    QApplication::setActiveWindow(&w);
    MainDialog& c = view.Controller();
    bool askOnce = true;
    ASSERT_TRUE(c.LoadFile(WriteWave(tank.File("k.wav"), 8000), askOnce));
    LSEFile& file = *c.GetActiveFile();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;

    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier); // Select All
    EXPECT_EQ(file.selectionStart, 0);
    EXPECT_EQ(file.selectionEnd, 8000);
    QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); // Zoom In
    EXPECT_EQ(file.viewEnd - file.viewStart, 4000);
    QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); // Zoom Full
    EXPECT_EQ(file.viewEnd - file.viewStart, 8000);
    c.EvSelectionFinal(file, 2000, 4000, 2000);
    QTest::keyClick(target, Qt::Key_Delete); // Delete the selection
    EXPECT_EQ(file.audio.GetEndSample(), 6000);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier); // Undo
    EXPECT_EQ(file.audio.GetEndSample(), 8000);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier); // Redo
    EXPECT_EQ(file.audio.GetEndSample(), 6000);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // Redo too
    EXPECT_EQ(file.audio.GetEndSample(), 6000);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    // Zoom with Ctrl and the main keys' "=" / "+" and "-", as with the numeric pad's.
    QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(file.viewEnd - file.viewStart, 4000);
    QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(file.viewEnd - file.viewStart, 2000);
    QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(file.viewEnd - file.viewStart, 4000);
    QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(file.viewEnd - file.viewStart, 8000);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); // Vertical Zoom
    EXPECT_TRUE(file.verticalZoom);
    EXPECT_TRUE(w.Action(cmd::kZoomVertical)->isChecked());
}

TEST_F(EditorView, EffectsRunFromTheMenuWithTheirDialogsAndUndo) {
    SettingsWrite(keys::Settings::kPlayWhenOpen, false);
    SettingsWrite(keys::Settings::kAutoPlaybackAfterEffects, false);
    LQtMainView view;
    LMainWindow& w = view.Window();
    MainDialog& c = view.Controller();
    bool askOnce = true;
    ASSERT_TRUE(c.LoadFile(WriteWave(tank.File("a.wav"), 8000), askOnce));
    LSEFile& file = *c.GetActiveFile();
    const std::vector<int32_t> original = test::ReadDocument(file.audio);

    // Amplify the whole file by 50 % in its dialog.
    QString title;
    test::WhenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->findChild<QLineEdit*>("id101")->setText("50");
        qobject_cast<QDialog*>(modal)->accept();
    });
    w.Action(cmd::kAmplify)->trigger();
    EXPECT_EQ(title, "Amplify");
    EXPECT_EQ(test::ReadDocument(file.audio)[1], GainMultiply(original[1], kGainUnity / 100 * 50));
    EXPECT_EQ(file.selectionEnd, 8000) << "nothing was selected: the whole file";

    // Reverse a selection under the progress window; Stereo Pan is refused for a mono file.
    c.EvSelectionFinal(file, 1000, 3000, 1000);
    w.Action(cmd::kReverse)->trigger();
    const std::vector<int32_t> reversed = test::ReadDocument(file.audio);
    EXPECT_EQ(reversed[1000], GainMultiply(original[2999], kGainUnity / 100 * 50));
    QString refusal;
    test::WhenModalShows([&](QWidget* modal) {
        refusal = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    w.Action(cmd::kStereoPan)->trigger();
    EXPECT_EQ(refusal, "Convert to Stereo Required");
    EXPECT_TRUE(w.Action(cmd::kUndo)->text().startsWith("Undo Reverse"));

    w.Action(cmd::kUndo)->trigger();
    w.Action(cmd::kUndo)->trigger();
    EXPECT_EQ(test::ReadDocument(file.audio), original);
    EXPECT_FALSE(file.dirty);
}

} // namespace
} // namespace sonetto

namespace sonetto {
namespace {

// A document's bookmark list file, read when it opens, shows on its marker strip, and a click on
// the marker goes there.
TEST_F(EditorView, TheStripDrawsBookmarksAndAClickGoesThere) {
    SettingsWrite(keys::Settings::kPlayWhenOpen, false);
    const std::string wav = WriteWave(tank.File("marked.wav"), 8000);
    LBookmark mark;
    mark.name = "middle";
    mark.documentName = "marked.wav";
    mark.positionMs = 500; // frame 4000 of 8000 at 8000 Hz
    ASSERT_TRUE(LSaveBookmarkList(tank.File("marked.sbm"), {&mark}));
    LQtMainView view;
    MainDialog& c = view.Controller();
    bool askOnce = true;
    ASSERT_TRUE(c.LoadFile(wav, askOnce));
    LSEFile& file = *c.GetActiveFile();
    ASSERT_EQ(c.GetFileBookmarks(file), std::vector<int32_t>{500});
    LSEFileWindow& window = *view.FileWindow(file);
    LSEPlainWindow& strip = *window.Markers();
    // The marker's column as the strip maps frames now; the window may still be laid out while
    // the test looks, so the picture is taken again until it is drawn for the mapping it shows.
    bool drawn = false;
    for (int attempt = 0; attempt < 100 && !drawn; ++attempt) {
        QApplication::processEvents();
        if (!strip.WaitIdle(100))
            continue;
        const int x = strip.Mapping().Column(4000) + 1;
        const QImage picture = strip.grab().toImage();
        drawn = x > 0 && x < picture.width() &&
                picture.pixelColor(x, picture.height() - 3) == QColor(102, 255, 102);
    }
    EXPECT_TRUE(drawn) << "the bookmark's marker at its frame";
    emit window.Markers()->bookmarkClicked(1);
    EXPECT_EQ(file.cursor, 4000);
    EXPECT_EQ(c.GetBookmarks()[0].visits, 2);
}

} // namespace
} // namespace sonetto
