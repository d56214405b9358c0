/*
 * Drives the small dialogs and the Qt message and file boxes without a user. Widgets are found by
 * object name, given text or clicks, and then asked for their values. Whatever opens a modal box
 * is preceded by test::WhenModalShows, because the call that opens the box does not return until
 * the box is closed, so the handler has to be waiting by then. The region dialog talks to a fake
 * player that counts starts and reports stops through onPlayingChanged, so the Preview button can
 * be followed without any sound.
 */
#include "dialogs/LSmallDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "stream/LSoundTime.h"
#include "support/LTempDir.h"
#include "ui/LUiTestApp.h"
#include "windows/LQtUserInterface.h"

namespace sonetto {
namespace {

using test::LTempDir;

// A preview player that only records what it was asked.
class FakePlayer : public LPreviewPlayer {
public:
    // Counts a start even when already playing, so a preview that restarts shows as a second play.
    // The source is ignored, which lets the tests hand over an empty LSoundSource.
    bool Play(LSoundSource) override {
        ++plays;
        playing = true;
        return true;
    }
    void Stop() override {
        // Only a change from playing to stopped is reported; a second Stop() says nothing. The
        // flag is cleared before the callback, so a callback that asks IsPlaying() or calls Stop()
        // again already sees the player stopped.
        if (playing && onPlayingChanged) {
            playing = false;
            onPlayingChanged(false);
        }
        playing = false;
    }
    bool IsPlaying() const override { return playing; }
    // The end of the source reached.
    void Finish() { Stop(); }
    int plays = 0;
    bool playing = false;
};

class SmallDialogs : public ::testing::Test {
protected:
    // Runs before each test body, since no QWidget may be built before the application object
    // exists.
    SmallDialogs() { test::UiApp(); }
};

TEST_F(SmallDialogs, NewFileTakesListedOrTypedRatesInTheUserRange) {
    LNewFileDlg dialog(nullptr, 22050, 1);
    EXPECT_EQ(dialog.windowTitle(), "New File");
    auto* rate = dialog.findChild<QComboBox*>("id101");
    EXPECT_EQ(rate->currentText(), "22050");
    EXPECT_EQ(rate->count(), 11);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("id102")->isChecked());

    // 5000 is under the lower limit of 6000, so accept() raises the message box that the handler
    // reads and closes.
    rate->setCurrentText("5000");
    QString refused;
    test::WhenModalShows([&](QWidget* box) {
        refused = qobject_cast<QMessageBox*>(box)->text();
        box->close();
    });
    dialog.accept();
    EXPECT_EQ(refused, "Sample rates must be between 6000 and 96000 samples per second.");
    // The refused accept() leaves the dialog undecided, so the same object can be corrected and
    // accepted below.
    EXPECT_EQ(dialog.result(), 0);

    rate->setCurrentText("12345");
    dialog.findChild<QRadioButton*>("id103")->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SampleRate(), 12345);
    EXPECT_EQ(dialog.Channels(), 2);
}

TEST_F(SmallDialogs, NumberFieldsTakeDigitsOnly) {
    LNumberDlg silence(nullptr, LNumberDlg::Kind::kInsertSilence, 250);
    EXPECT_EQ(silence.windowTitle(), "Insert Silence");
    auto* field = silence.findChild<QLineEdit*>("id101");
    EXPECT_EQ(field->text(), "250");
    // Typed keys are inserted into the text already there, so the 250 has to go first. Of
    // "-1x5a00" the field drops the sign and the letters and keeps 1, 5, 0 and 0.
    field->clear();
    QTest::keyClicks(field, "-1x5a00");
    EXPECT_EQ(field->text(), "1500");
    silence.accept();
    EXPECT_EQ(silence.Value(), 1500);

    LNumberDlg repeat(nullptr, LNumberDlg::Kind::kRepeatLoop, 1);
    EXPECT_EQ(repeat.windowTitle(), "Repeat Loop");
    repeat.findChild<QLineEdit*>("id101")->clear();
    repeat.accept();
    EXPECT_EQ(repeat.Value(), 0); // an empty field is 0: nothing repeats
}

TEST_F(SmallDialogs, ConvertSampleRateRefusesRatesOutOfRange) {
    LConvertSampleRateDlg dialog(nullptr, 44100);
    auto* rate = dialog.findChild<QComboBox*>("id101");
    // One above the upper limit of 96000; the box is closed unread, as only the refusal matters
    // here.
    rate->setCurrentText("96001");
    test::WhenModalShows([](QWidget* box) { box->close(); });
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The first entry of the list is the lowest rate allowed, 6000, so the lower limit itself is
    // accepted.
    rate->setCurrentIndex(0);
    dialog.accept();
    EXPECT_EQ(dialog.SampleRate(), 6000);
}

TEST_F(SmallDialogs, SelectRegionParsesTimesAndPreviewsTheRange) {
    FakePlayer player;
    std::vector<std::pair<int32_t, int32_t>> opened;
    // The rate is 8000 frames per second and the region runs from frame 8000 to 16000, which is
    // second 1 to second 2. The callback is asked for a source each time a preview starts, and
    // notes the range it was given.
    LSelectRegionDlg dialog(nullptr, 8000, 8000, 16000, &player, [&](int32_t start, int32_t end) {
        opened.emplace_back(start, end);
        return LSoundSource();
    });
    auto* start = dialog.findChild<QLineEdit*>("id101");
    auto* end = dialog.findChild<QLineEdit*>("id102");
    auto* preview = dialog.findChild<QPushButton*>("id140");
    // Frame 8000 at 8000 frames per second is 1000 ms. The expected text comes from LSoundTime
    // itself, so the test does not fix the time format.
    EXPECT_EQ(start->text(), QString::fromStdString([] {
                  LSoundTime t(1000);
                  return t.GetText();
              }()));
    EXPECT_TRUE(preview->isEnabled());

    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_EQ(preview->text(), "Stop");
    end->setText("3"); // 3 s: the running preview restarts on the new range
    // One play from the click and one from the edit; 3 s times 8000 gives the end frame 24000.
    EXPECT_EQ(player.plays, 2);
    EXPECT_EQ(opened.back(), (std::pair<int32_t, int32_t>{8000, 24000}));
    // The dialog did not ask for this stop, so the button can return to "Preview" only through
    // onPlayingChanged.
    player.Finish();
    EXPECT_EQ(preview->text(), "Preview");
    QTest::mouseClick(preview, Qt::LeftButton);
    QTest::mouseClick(preview, Qt::LeftButton); // twice stops
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(preview->text(), "Preview");

    // 1 s is frame 8000, the same as the start, so the range holds no frames.
    end->setText("0:00:01"); // an empty range cannot be previewed
    EXPECT_FALSE(preview->isEnabled());
    // A plain number is read as seconds, fractions included: 2.5 times 8000 is the end frame 20000
    // checked below.
    end->setText("2.5");
    QTest::mouseClick(preview, Qt::LeftButton);
    dialog.accept(); // closing stops the preview
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(dialog.StartFrame(), 8000);
    EXPECT_EQ(dialog.EndFrame(), 20000);
}

TEST_F(SmallDialogs, MessageBoxesAnswerAndFiltersRead) {
    using UI = LQtUserInterface;
    UI ui(nullptr);
    // One row for each button pressed: the set of buttons offered, the one clicked and the answer
    // ShowMessage must return for it.
    struct Case {
        UI::Buttons buttons;
        QMessageBox::StandardButton press;
        UI::Answer answer;
    };
    const Case cases[] = {
        {UI::Buttons::YesNoCancel, QMessageBox::Yes, UI::Answer::Yes},
        {UI::Buttons::YesNoCancel, QMessageBox::No, UI::Answer::No},
        {UI::Buttons::YesNoCancel, QMessageBox::Cancel, UI::Answer::Cancel},
        {UI::Buttons::Ok, QMessageBox::Ok, UI::Answer::Ok},
    };
    for (const Case& c : cases) {
        QString title, text;
        test::WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            title = box->windowTitle();
            text = box->text();
            // The click ends the modal loop inside ShowMessage. The title and text are copied out
            // before it, while the box is still open.
            box->button(c.press)->click();
        });
        EXPECT_EQ(
            ui.ShowMessage("Save changes to \"a.wav\"?", "Sonetto", UI::Icon::Question, c.buttons),
            c.answer);
        EXPECT_EQ(title, "Sonetto");
        EXPECT_EQ(text, "Save changes to \"a.wav\"?");
    }
    // The semicolons between patterns become spaces inside one pair of parentheses, the form Qt
    // reads. The description stays whole, even though it has a parenthesis of its own.
    EXPECT_EQ(UI::QtFilter({"MPEG Layer-3 Files (*.mp3, *.mp2, *.mpga)", "*.mp3;*.mp2;*.mpga"}),
              "MPEG Layer-3 Files (*.mp3, *.mp2, *.mpga) (*.mp3 *.mp2 *.mpga)");

    // The open dialog starts with the request's filter and reports the files chosen.
    LTempDir folder;
    // The file has to exist, since an open dialog returns only files it can find. Its content does
    // not matter here.
    test::WriteFileBytes(folder.File("a.wav"), {1});
    // The filter index counts from 1, so 2 picks the Wave entry and not "All Files".
    UI::FileRequest request{"Open Audio File",
                            folder.Path(),
                            "wav",
                            {{"All Files", "*.*"}, {"Wave Files (*.wav)", "*.wav"}},
                            2,
                            true,
                            true,
                            {}};
    QString shownTitle;
    test::WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        shownTitle = dialog->windowTitle();
        EXPECT_EQ(dialog->selectedNameFilter(), "Wave Files (*.wav)"); // shown as written
        test::ChooseFile(dialog, "a.wav");
    });
    std::vector<std::string> paths;
    EXPECT_TRUE(ui.AskOpenFiles(request, paths));
    EXPECT_EQ(shownTitle, "Open Audio File");
    EXPECT_EQ(paths, std::vector<std::string>{folder.File("a.wav")});

    // The save dialog starts with the document's name; choosing another type gives the name its
    // extension, and the dialog reports the type chosen.
    UI::FileRequest save{"Save Audio File As",
                         folder.Path(),
                         "mp3",
                         {{"Wave (*.wav)", "*.wav"}, {"MPEG Layer-3 (*.mp3)", "*.mp3"}},
                         1,
                         false,
                         false,
                         "take 1.wav"};
    QString before, after;
    test::WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(name && types);
        before = name->text();
        types->setCurrentIndex(1);
        // setCurrentIndex() called from code does not emit activated(), which Qt keeps for a
        // choice made by the user, so the signal is sent by hand.
        emit types->activated(1); // as a user's choice
        after = name->text();
        // QFileDialog declares accept() protected while QDialog has it public and virtual. The
        // cast makes the call compile, and it still lands in the QFileDialog override.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept(), which reads the box
    });
    std::string saved;
    EXPECT_TRUE(ui.AskSaveFile(save, saved));
    EXPECT_EQ(before, "take 1.wav");
    EXPECT_EQ(after, "take 1.mp3");
    EXPECT_EQ(saved, folder.File("take 1.mp3"));
    // The index is written back into the request, again counted from 1: it went in as 1, and row 1
    // of the combo box comes back as 2.
    EXPECT_EQ(save.filterIndex, 2);
}

} // namespace
} // namespace sonetto
