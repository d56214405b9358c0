/*
 * Runs the wave format, raw audio, MP3 and FLAC dialogs as a user would and checks what comes
 * back. Each test prepares a values struct, registers a handler for the next modal window and then
 * calls RunFormatDialog, which blocks until the dialog ends and leaves the choices in the same
 * struct. The handler has to be registered first, since nothing after the call runs while the
 * dialog is open. What can be seen only inside the dialog is copied into locals or checked in the
 * handler itself.
 */
#include "dialogs/LFormatDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "formats/LImaAdpcmCodec.h"
#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

class FormatDialogs : public ::testing::Test {
protected:
    FormatDialogs() { test::UiApp(); }
};

// Presses OK of the next dialog after `adjust` has changed its controls.
void OkWith(std::function<void(QDialog*)> adjust) {
    // `adjust` is captured by value because OkWith returns before the dialog appears. The locals
    // that a test's own lambda captures by reference stay alive, as the test is still inside
    // RunFormatDialog then.
    test::WhenModalShows([adjust](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        adjust(dialog);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

TEST_F(FormatDialogs, WaveFormatChooserStartsAtTheGivenFormat) {
    LWaveFormatValues values{LWaveFormat::Pcm(22050, 2, 16), 22050};
    QString shown;
    OkWith([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select Wave File Format");
        shown = dialog->findChild<QListWidget*>()->currentItem()->text();
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, values));
    EXPECT_EQ(shown, "PCM, 22,050 Hz, 16 Bit, Stereo");
    EXPECT_EQ(values.format.samplesPerSec, 22050u);
    EXPECT_EQ(values.format.channels, 2);
}

TEST_F(FormatDialogs, WaveFormatListNarrowsDownAndStartsAtTheDocumentsRate) {
    // A stored IMA ADPCM choice at another rate: the list starts at that codec at the document's.
    LWaveFormatValues values{LImaAdpcmCodec::StandardFormat(22050, 2), 44100};
    QString start, narrowed;
    int shownRows = 0;
    bool allAt8000 = true;
    OkWith([&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("FormatList");
        start = list->currentItem()->text();
        auto* rates = dialog->findChild<QComboBox*>("RateFilter");
        // The filter hides rows instead of removing them, so count() still covers the whole list
        // and each row has to be asked whether it is hidden.
        rates->setCurrentText("8000");
        for (int i = 0; i < list->count(); ++i)
            if (!list->isRowHidden(i)) {
                ++shownRows;
                allAt8000 = allAt8000 && list->item(i)->text().contains("8,000 Hz");
            }
        // The start is not at 8000 Hz: the first row shown is chosen instead.
        narrowed = list->currentItem()->text();
        EXPECT_FALSE(list->isRowHidden(list->currentRow()));
        dialog->findChild<QComboBox*>("ChannelsFilter")->setCurrentIndex(1); // mono
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, values));
    EXPECT_EQ(start, "IMA ADPCM, 44,100 Hz, 4 Bit, Stereo");
    // The lower bound also keeps `allAt8000` honest, which would stay true with no row shown at
    // all. The upper bound shows that the filter took rows away.
    EXPECT_GT(shownRows, 5);
    EXPECT_LT(shownRows, 30);
    EXPECT_TRUE(allAt8000);
    EXPECT_TRUE(narrowed.contains("8,000 Hz")) << narrowed.toStdString();
    EXPECT_EQ(values.format.samplesPerSec, 8000u);
    EXPECT_EQ(values.format.channels, 1);
}

TEST_F(FormatDialogs, EnterMeansOkEvenAfterRestoreDefaults) {
    LMP3EncodeValues values;
    values.settings.cbrBitRate = 96;
    test::WhenModalShows([](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
        QPushButton* restore = nullptr;
        for (QAbstractButton* button : buttons->buttons())
            if (button->text() == "Restore Defaults")
                restore = qobject_cast<QPushButton*>(button);
        ASSERT_NE(restore, nullptr);
        // A push button with autoDefault takes over the default role when it has the focus, so
        // Enter after Restore Defaults would press that button again instead of OK.
        EXPECT_FALSE(restore->autoDefault());
        restore->click();
        const auto boxes = dialog->findChildren<QComboBox*>();
        // The boxes are addressed by their order among the dialog's children; a combo box added
        // before this one would shift the index.
        boxes[0]->setCurrentText("192");
        QTest::keyClick(boxes[0]->lineEdit(), Qt::Key_Return); // in the typed bit rate
        // Without the reject, a dialog that ignores Enter would keep RunFormatDialog from
        // returning, and the test would hang instead of failing.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter did not close the dialog";
            dialog->reject();
        }
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, values));
    EXPECT_EQ(values.settings.cbrBitRate, 192);
    EXPECT_EQ(values.settings.channelMode, 1) << "the defaults restored";
}

TEST_F(FormatDialogs, RawSettingsRefuseRatesOutOfRange) {
    LRawSettingsValues values{"RawAudio", LRawSettings::Defaults("RawAudio")};
    QString refused;
    OkWith([&](QDialog* dialog) {
        const auto boxes = dialog->findChildren<QComboBox*>();
        // 5000 lies below the lower limit of 6000. OkWith clicks OK once this lambda returns, so
        // the handler for the refusal must be in place before that.
        boxes[1]->setCurrentText("5000");
        // The refusal comes as a message box over the dialog; then a valid rate is typed.
        test::WhenModalShows([&, boxes, dialog](QWidget* box) {
            // The handler can be given the settings dialog itself, for which the cast to
            // QMessageBox below would yield null.
            if (box == dialog)
                return;
            refused = qobject_cast<QMessageBox*>(box)->text();
            box->close();
            boxes[1]->setCurrentText("12000");
            boxes[2]->setCurrentIndex(1);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, values));
    EXPECT_EQ(refused, "Please enter a sample rate between 6000 and 196000.");
    EXPECT_EQ(values.settings.sampleRate, 12000);
    EXPECT_EQ(values.settings.channels, 2);
}

TEST_F(FormatDialogs, EncoderModesEnableTheirControlsAndOkReadsTheBoxes) {
    LMP3EncodeValues values;
    OkWith([](QDialog* dialog) {
        const auto boxes = dialog->findChildren<QComboBox*>();
        const auto modes = dialog->findChildren<QRadioButton*>();
        EXPECT_TRUE(boxes[0]->isEnabled());  // constant bit rate
        EXPECT_FALSE(boxes[1]->isEnabled()); // variable minimum
        // Checking the second mode swaps which bit rate box is enabled, and OK then reports
        // constantBitRate as false.
        modes[1]->setChecked(true);
        EXPECT_FALSE(boxes[0]->isEnabled());
        EXPECT_TRUE(boxes[1]->isEnabled());
        boxes[2]->setCurrentText("256");
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, values));
    EXPECT_FALSE(values.settings.constantBitRate);
    EXPECT_EQ(values.settings.vbrMaxBitRate, 256);
    EXPECT_GE(values.settings.vbrMinBitRate, 32); // a high maximum raises a low minimum

    LFlacEncodeValues flac;
    flac.settings.sampleRate = 96000;
    OkWith([](QDialog* dialog) {
        // In the FLAC dialog the second box is the sample rate, while in the MP3 dialog above it
        // is the variable minimum.
        EXPECT_EQ(dialog->findChildren<QComboBox*>()[1]->currentText(), "96000");
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, flac));
    EXPECT_EQ(flac.settings.sampleRate, 96000);
}

} // namespace
} // namespace sonetto
