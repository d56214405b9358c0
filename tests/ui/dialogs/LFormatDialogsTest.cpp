#include "dialogs/LFormatDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

class FormatDialogs : public ::testing::Test {
protected:
    FormatDialogs() { test::UiApp(); }
};

// Presses OK of the next dialog after `adjust` has changed its controls.
void OkWith(std::function<void(QDialog*)> adjust) {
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

TEST_F(FormatDialogs, RawSettingsRefuseRatesOutOfRange) {
    LRawSettingsValues values{"RawAudio", LRawSettings::Defaults("RawAudio")};
    QString refused;
    OkWith([&](QDialog* dialog) {
        const auto boxes = dialog->findChildren<QComboBox*>();
        boxes[1]->setCurrentText("5000");
        // The refusal comes as a message box over the dialog; then a valid rate is typed.
        test::WhenModalShows([&, boxes, dialog](QWidget* box) {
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
        EXPECT_EQ(dialog->findChildren<QComboBox*>()[1]->currentText(), "96000");
    });
    ASSERT_TRUE(RunFormatDialog(nullptr, flac));
    EXPECT_EQ(flac.settings.sampleRate, 96000);
}

} // namespace
} // namespace sonetto
