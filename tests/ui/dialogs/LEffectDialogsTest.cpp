// The effect dialogs with their texts, presets and refusals, and the preview of the coming effect
// dialogs: Preview and OK use the processor of one factory.
#include "dialogs/LEffectDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "controller/LCommandIds.h"
#include "effects/LSPStereoPan.h"
#include "process/LHeadlessProgress.h"
#include "support/LCutTankFolder.h"
#include "support/LTempDir.h"
#include "support/LTempSettings.h"
#include "support/LTestAlsa.h"
#include "support/LVectorSource.h"
#include "ui/LUiTestApp.h"
#include "views/LBrainWaveWindow.h"
#include "views/LPreviewSoundPlayer.h"

namespace sonetto {
namespace {

// Drives the effect dialogs from code: it sets values in their child widgets, presses OK or
// Preview, and checks the resulting state, texts and sound. The dialog tests find most widgets by
// object name, and refusals are read from the message box that opens during accept(). The preview
// tests share a small pan dialog whose factory turns slider values into a processor. One of them
// keeps the source in a silent player and compares it with the effect applied to the document, the
// other plays through the ALSA test device. The fixture creates the application first, since Qt
// widgets cannot exist without it.
class EffectDialogs : public ::testing::Test {
protected:
    EffectDialogs() { test::UiApp(); }
};

// Presses OK and tells what the refusal said, if anything.
std::pair<QString, QString> PressOk(QDialog& dialog) {
    // Stays a pair of empty strings when accept() opens no box.
    std::pair<QString, QString> shown;
    // This has to be armed before accept(): a modal box runs its own event loop inside that call,
    // and the timer behind WhenModalShows fires in that loop. Closing the box is what lets
    // accept() return.
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        shown = {box->windowTitle(), box->text()};
        box->close();
    });
    dialog.accept();
    if (dialog.result() == QDialog::Accepted) {
        // No box came: stop waiting for one.
        test::WhenModalShows([](QWidget* modal) { modal->close(); });
        QTest::qWait(1);
    }
    return shown;
}

TEST_F(EffectDialogs, AmplifyAndNormalizeTakeAPercentageWithPresets) {
    struct Case {
        int command;
        const char* title;
        const char* edit;
        const char* label;
        QStringList presets;
        QString fromPreset; // the value of the second preset
        // One past the maximum: Amplify refuses 401 and takes 400, Normalize refuses 101 and takes
        // 100.
        int refused;
        const char* message;
    };
    const Case cases[] = {
        {cmd::kAmplify,
         "Amplify",
         "id101",
         "Amplify Gain (%):",
         {"Select Preset", "Quarter Volume", "Half Volume", "Double Volume", "Triple Volume"},
         "50",
         401,
         "Amplify Gain must be less than 400%. Please try again."},
        {cmd::kNormalize,
         "Normalize",
         "id102",
         "Normalize Peak Level (%):",
         {"Select Preset", "Very Soft Audio Level", "Soft Audio Level", "Normal Audio Level",
          "Maximum Audio Level"},
         "40",
         101,
         "Normailze Peak Level must be less than 100%. Please try again."},
    };
    for (const Case& c : cases) {
        // The start value 75 differs from both expected preset values, 50 and 40, so the later
        // check proves that the preset wrote into the edit.
        LEffectValueDlg dialog(nullptr, EffectOf(c.command), 75);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        auto* edit = dialog.findChild<QLineEdit*>(c.edit);
        ASSERT_NE(edit, nullptr) << c.title;
        EXPECT_EQ(edit->text(), "75");
        // The label is looked for by its text among all labels of the dialog, so its place and
        // object name do not matter.
        bool labelled = false;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labelled |= label->text() == c.label;
        EXPECT_TRUE(labelled) << c.title;
        auto* presets = dialog.findChild<QComboBox*>("id103");
        QStringList items;
        for (int i = 0; i < presets->count(); ++i)
            items << presets->itemText(i);
        EXPECT_EQ(items, c.presets);
        EXPECT_EQ(presets->currentIndex(), 0);
        // Index 0 is the "Select Preset" prompt, so index 2 is the second real preset, such as
        // "Half Volume" with 50.
        presets->setCurrentIndex(2);
        // Qt sends activated() for a user's choice and not for setCurrentIndex(), so the test
        // sends it itself.
        emit presets->activated(2);
        EXPECT_EQ(edit->text(), c.fromPreset);

        edit->setText(QString::number(c.refused));
        const auto [title, text] = PressOk(dialog);
        EXPECT_EQ(title, "Invalid value");
        EXPECT_EQ(text, c.message);
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays";
        edit->setText(QString::number(c.refused - 1));
        // Called directly and not through PressOk, as no box is expected for the maximum.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the maximum itself is taken";
        EXPECT_EQ(dialog.Value(), c.refused - 1);
    }
}

TEST_F(EffectDialogs, EnvelopeEditsACopyOfTheCurveAndSetsItFlat) {
    test::LTempDir dir;
    PointList curve;
    curve.LoadBlock(std::vector<uint8_t>{3, 0, 0, 128, 255, 255, 64});
    // The selection runs from sample 44100 to sample 88455 at 44100 Hz, that is from 1.00 s to
    // about 2.006 s.
    LEnvelopeValues values{curve, dir.File("envelope.dat"), 44100, 2 * 44100 + 255, 44100};
    LEnvelopeDlg dialog(nullptr, values);
    EXPECT_EQ(dialog.windowTitle(), "Envelope");
    auto* editor = dialog.findChild<LBrainWaveWindow*>("id101");
    ASSERT_EQ(editor, dialog.Editor());
    EXPECT_EQ(dialog.Curve(), curve);

    // The caption names the time of the selection under the mouse and the gain.
    emit editor->Hovered(255, 255);
    // The right edge, x 255, is the selection's end: 88455 / 44100 = 2.0058, shown as 2.01. The
    // top height 255 reads as 200 %.
    EXPECT_EQ(editor->Caption(), "(0:00:02.01, 200 %)");
    emit editor->Hovered(0, 128);
    // The left edge is the selection's start and not time zero. Height 128 is unchanged gain, the
    // height that the flat curve has at both ends.
    EXPECT_EQ(editor->Caption(), "(0:00:01.00, 100 %)");

    auto* flat = dialog.findChild<QPushButton*>("id102");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->text(), "Set Flat");
    flat->click();
    EXPECT_EQ(dialog.Curve(), PointList::Flat());
    // The file is read while the dialog is still open and OK was not pressed, so the click alone
    // must have stored the curve.
    EXPECT_EQ(test::ReadFileBytes(values.curvePath), (std::vector<uint8_t>{2, 0, 128, 255, 128}))
        << "written at once";
}

TEST_F(EffectDialogs, StereoPanIsATrackbarFromLeftToRight) {
    LStereoPanDlg dialog(nullptr, 30);
    EXPECT_EQ(dialog.windowTitle(), "Stereo Pan");
    auto* slider = dialog.findChild<QSlider*>("id101");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->tickInterval(), 50);
    EXPECT_EQ(slider->value(), 30);
    bool labelled = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labelled |= label->text() == "Stereo Pan (L - R)";
    EXPECT_TRUE(labelled);
    slider->setValue(85);
    // Pan() follows the slider without OK being pressed.
    EXPECT_EQ(dialog.Pan(), 85);
    EXPECT_EQ(LStereoPanDlg(nullptr, 900).Pan(), 100) << "a stored value out of range";
}

// A preview player that keeps the source it was given.
class KeepingPlayer : public LPreviewPlayer {
public:
    bool Play(LSoundSource source) override {
        // A restart replaces the earlier source, so the test reads what was started last.
        played = source;
        playing = true;
        return true;
    }
    // Leaves the source in place, so it can still be read after a stop.
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    LSoundSource played;
    bool playing = false;
};

// An effect dialog with a Preview button, as the coming effects make them: a pan slider.
class PanPreviewDlg : public LEffectPreviewDialog<LStereoPanValues> {
public:
    PanPreviewDlg(LPreviewPlayer* player, const LEffectPreview<LStereoPanValues>& preview)
        : LEffectPreviewDialog(nullptr, player, preview), slider(new QSlider(this)) {
        slider->setRange(0, 100);
        // Qt sends valueChanged only when the value really changes, so setting the same value
        // again restarts nothing.
        connect(slider, &QSlider::valueChanged, this, [this] { CmRestartIfPlaying(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(slider);
        layout->addWidget(PreviewButton());
    }
    QSlider* slider;

protected:
    // Reads the slider at the time of the call, so a restart gets the value just set.
    LStereoPanValues CurrentValues() const override { return {slider->value()}; }
};

TEST_F(EffectDialogs, PreviewAndOkUseTheProcessorOfOneFactory) {
    test::LCutTankFolder tank;
    std::vector<int32_t> samples;
    // 3000 stereo frames, left rising and right falling, so the channels differ and a wrong pan
    // shows in the samples.
    for (int i = 0; i < 3000; ++i)
        samples.push_back(i * 100 - 150000), samples.push_back(90000 - i * 70);
    LCutListAudio document = test::MakeDocument(samples, 44100, 2);
    int made = 0;
    const LEffectPreview<LStereoPanValues> preview = MakeEffectPreview<LStereoPanValues>(
        document, 1000, 2500, [&made](const LStereoPanValues& values) {
            ++made;
            return std::make_shared<LSPStereoPan>(values.pan);
        });
    // 2500 - 1000 = 1500: the preview holds the selection alone, counted from zero.
    ASSERT_EQ(preview.selection.GetEndSample(), 1500) << "the selection copy";

    KeepingPlayer player;
    PanPreviewDlg dialog(&player, preview);
    ASSERT_TRUE(dialog.PreviewButton()->isEnabled());
    // Nothing plays yet, so this change makes no processor.
    dialog.slider->setValue(20);
    QTest::mouseClick(dialog.PreviewButton(), Qt::LeftButton);
    ASSERT_TRUE(player.playing);
    dialog.slider->setValue(100); // the running preview restarts with the new value
    // One processor for the click at 20 and one for the restart at 100.
    EXPECT_EQ(made, 2);
    const std::vector<int32_t> heard = test::ReadAll(*player.played.Get());

    // OK: the command applies the processor the same factory makes of the chosen values.
    LHeadlessProgress progress("apply");
    // Starts as a failure, so the check below also catches an action that never ran.
    LProcessResult result = LProcessResult::kFailed;
    const auto processor = preview.processor({dialog.slider->value()});
    progress.Open(nullptr, [&](LProgressDialog& d) {
        // The larger bound comes first here, while EfCopy below reads the same stretch back with
        // 1000 first.
        result = ApplyEffect(d, {&document, 2500, 1000}, *processor, "Stereo Pan");
        return true;
    });
    ASSERT_EQ(result, LProcessResult::kDone);
    LCutListAudio applied;
    document.EfCopy(1000, 2500, applied);
    EXPECT_EQ(heard, test::ReadDocument(applied)) << "the preview sounded as the result does";

    LCutListAudio empty;
    // The factory is empty as well, so no processor could be made from this preview.
    const LEffectPreview<LStereoPanValues> nothing{empty, {}};
    PanPreviewDlg disabled(&player, nothing);
    EXPECT_FALSE(disabled.PreviewButton()->isEnabled()) << "an empty selection has no preview";
}

TEST_F(EffectDialogs, PreviewPlaysOnThePreviewPlayer) {
    test::LTempSettings settings;
    test::LCutTankFolder tank;
    test::LTestAlsa alsa;
    std::vector<int32_t> samples;
    for (int i = 0; i < 8000; ++i)
        samples.push_back((i * 7919) % 96000 - 48000), samples.push_back(20000 - (i * 31) % 40000);
    const LCutListAudio document = test::MakeDocument(samples, 8000, 2);
    // 3000 frames at 8000 Hz last 0.375 s, far below the ten seconds allowed for the end of
    // playback.
    const LEffectPreview<LStereoPanValues> preview = MakeEffectPreview<LStereoPanValues>(
        document, 2000, 5000,
        [](const LStereoPanValues& values) { return std::make_shared<LSPStereoPan>(values.pan); });
    LPreviewSoundPlayer player;
    PanPreviewDlg dialog(&player, preview);
    dialog.slider->setValue(50);
    QTest::mouseClick(dialog.PreviewButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.PreviewButton()->text(), "Stop");
    // Back to "Preview" when the selection has played.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.PreviewButton()->text() == "Preview"; }, 10000));
    const std::vector<int16_t> played = alsa.Played();
    // Must hold before the loop, which indexes up to 2 * 2999 + 1 = 5999.
    ASSERT_EQ(played.size(), 2u * 3000) << "the selection, in stereo";
    // Silence would pass the comparison of the channels too, so at least one sample must differ
    // from zero.
    bool sound = false;
    for (size_t f = 0; f < 3000; ++f) {
        ASSERT_EQ(played[2 * f], played[2 * f + 1]) << "at 50 both channels carry left + right";
        sound |= played[2 * f] != 0;
    }
    EXPECT_TRUE(sound);
}

} // namespace
} // namespace sonetto
