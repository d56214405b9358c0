/*
 * Checks the decibel controls by driving real widgets and looking at the result: text, reported
 * values, grabbed pixels and stored settings. The edit and the meter share one scale, -36 to 12
 * dB, so a width of 48 times n plus one pixels gives n whole pixels a dB, and the expected columns
 * follow from that. Mouse and key events go in through QTest, and drawn output comes back through
 * a grab that is read pixel by pixel. The last test follows the edit into a dialog and on to the
 * settings it writes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "dialogs/LRecordDlgAdvanced.h"
#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"
#include "views/LDBDisplay.h"
#include "views/LDBEdit.h"

namespace sonetto {
namespace {

// grab() renders the widget even when it was never shown, so the colour tests need no show(). The
// fixed format leaves no transparency in the pixels compared.
QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

class DBControls : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built, and a fixture's
    // constructor runs ahead of the test body.
    DBControls() { test::UiApp(); }
};

TEST_F(DBControls, EditTextForms) {
    EXPECT_EQ(LDBEdit::Text(-127), "--dB");
    EXPECT_EQ(LDBEdit::Text(-128), "--dB");
    EXPECT_EQ(LDBEdit::Text(-36), "-36dB");
    EXPECT_EQ(LDBEdit::Text(0), "0dB");
    EXPECT_EQ(LDBEdit::Text(12), "12dB");
    LDBEdit edit;
    edit.SetValue(-127);
    EXPECT_EQ(edit.findChild<QLineEdit*>("id100")->text(), "--dB");
    // With true as the second argument there is no text field, only the bar.
    EXPECT_EQ(LDBEdit(nullptr, true).findChild<QLineEdit*>("id100"), nullptr);
}

TEST_F(DBControls, EditMouseAndTypingSetTheValueAndReportIt) {
    LDBEdit edit;
    edit.resize(200, 20);
    edit.show();
    QSignalSpy changes(&edit, &LDBEdit::changed);
    const QRect bar = edit.BarRect();
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(bar.left(), 10));
    EXPECT_EQ(edit.Value(), -36);
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(bar.right(), 10));
    EXPECT_EQ(edit.Value(), 12);
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.PositionOf(0), 10));
    EXPECT_EQ(edit.Value(), 0);
    // One report for each click: -36, 12, 0.
    EXPECT_EQ(changes.count(), 3);
    // a narrower range for a threshold
    edit.SetRange(-40, -6);
    // The rectangle was read before the range changed; its right end now stands for -6 instead of
    // 12.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(bar.right(), 10));
    EXPECT_EQ(edit.Value(), -6);

    QLineEdit* field = edit.findChild<QLineEdit*>("id100");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "-20");
    // The value follows the typing before Return is pressed; Return only rewrites the text with
    // its unit.
    EXPECT_EQ(edit.Value(), -20);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "-20dB");
    // a typed value beyond the range is kept within it
    field->selectAll();
    QTest::keyClicks(field, "-99");
    EXPECT_EQ(edit.Value(), -40);
    // SetValue by the owner is not reported
    const auto reported = changes.count();
    edit.SetValue(-10);
    EXPECT_EQ(changes.count(), reported);
}

TEST_F(DBControls, EditBarColours) {
    LDBEdit edit(nullptr, true);
    edit.resize(97, 12); // 48 dB over 96 pixels: two pixels a dB
    const int y = 6;
    edit.SetValue(-12);
    QImage image = Picture(edit);
    // Left of the value is filled, right of it is the empty bar's grey.
    EXPECT_EQ(At(image, edit.PositionOf(-24), y), QColor(153, 204, 102));
    EXPECT_EQ(At(image, edit.PositionOf(-6), y), QColor(167, 174, 166));
    // A knob at the value: it reads as a slider, not as a level meter.
    EXPECT_EQ(At(image, edit.PositionOf(-12), y), edit.palette().button().color());
    edit.SetValue(6);
    image = Picture(edit);
    EXPECT_EQ(At(image, edit.PositionOf(-24), y), QColor(153, 204, 102));
    // Above 0 dB the fill turns red: 3 lies between 0 and the value 6, while 10 is past it and
    // stays empty.
    EXPECT_EQ(At(image, edit.PositionOf(3), y), QColor(192, 0, 85));
    EXPECT_EQ(At(image, edit.PositionOf(10), y), QColor(167, 174, 166));
    edit.SetValue(kDBOff);
    image = Picture(edit);
    EXPECT_EQ(At(image, 20, y), QColor(167, 174, 166));
    // At 6 these three places would be green, red and empty; disabled, they share one grey.
    edit.SetValue(6);
    edit.setEnabled(false);
    image = Picture(edit);
    for (int db : {-24, 3, 10})
        EXPECT_EQ(At(image, edit.PositionOf(db), y), QColor(128, 128, 128)) << db;
}

TEST_F(DBControls, MeterScaleMarksTheDecibelsAsFarAsTheyFit) {
    LDBDisplay meter;
    meter.SetScaleShown(true);
    meter.resize(193, 30); // 4 pixels a dB
    std::vector<int> shown;
    for (const LDBDisplay::ScaleMark& mark : meter.ScaleMarks()) {
        shown.push_back(mark.decibels);
        // The green part ends at 0 dB, so marks above it have to be placed by the red part's end.
        EXPECT_EQ(mark.x, mark.decibels <= 0 ? LDBDisplay::GreenEnd(mark.decibels, 193)
                                             : LDBDisplay::RedEnd(mark.decibels, 193));
    }
    EXPECT_EQ(shown, (std::vector<int>{-36, -24, -12, 0, 12}));
    meter.resize(30, 30); // too narrow for all: fewer marks, never on top of each other
    EXPECT_LT(meter.ScaleMarks().size(), 5u);
    EXPECT_FALSE(meter.ScaleMarks().empty());
    meter.SetScaleShown(false);
    EXPECT_TRUE(meter.ScaleMarks().empty());
}

TEST_F(DBControls, MeterFillsByLevel) {
    constexpr int w = 97; // (w - 1) / 48 = 2 pixels a dB
    // Levels at or below the bottom of the scale give no width: -127 is held at -36.
    EXPECT_EQ(LDBDisplay::GreenEnd(-36, w), 0);
    EXPECT_EQ(LDBDisplay::GreenEnd(-127, w), 0);
    EXPECT_EQ(LDBDisplay::GreenEnd(0, w), 72); // three quarters
    EXPECT_EQ(LDBDisplay::GreenEnd(6, w), 72);
    // (6 + 36) * 2 = 84; 40 dB is held at 12, which gives (12 + 36) * 2 = 96.
    EXPECT_EQ(LDBDisplay::RedEnd(6, w), 84);
    EXPECT_EQ(LDBDisplay::RedEnd(12, w), 96);
    EXPECT_EQ(LDBDisplay::RedEnd(40, w), 96);

    LDBDisplay meter;
    meter.resize(w, 21);
    const auto isBlack = [](QColor c) { return c == QColor(Qt::black); };
    // Judged by proportion, so shading within the bar does not matter; white and grey fail both
    // tests because their channels are equal.
    const auto isGreen = [](QColor c) { return c.green() > 2 * c.red() && c.green() > 40; };
    const auto isRed = [](QColor c) { return c.red() > 2 * c.green() && c.red() > 40; };

    meter.SetLevels({12});
    QImage image = Picture(meter);
    EXPECT_TRUE(isGreen(At(image, 1, 5)));
    EXPECT_TRUE(isGreen(At(image, 70, 5)));
    EXPECT_TRUE(isRed(At(image, 80, 5)));
    EXPECT_TRUE(isRed(At(image, 94, 5)));
    EXPECT_EQ(At(image, w - 1, 5), QColor(Qt::white)); // the frame line
    EXPECT_EQ(At(image, 5, 20), QColor(Qt::white));

    // The bands split the height, the first level on top. For -12 the fill ends at (-12 + 36) * 2
    // = 48, hence green at 46 and black at 50.
    meter.SetLevels({-36, -12}); // two bands: none, then up to 24 dB from the left
    image = Picture(meter);
    EXPECT_TRUE(isBlack(At(image, 0, 4)));
    EXPECT_TRUE(isGreen(At(image, 1, 15)));
    EXPECT_TRUE(isGreen(At(image, 46, 15)));
    EXPECT_TRUE(isBlack(At(image, 50, 15)));

    // No levels at all is not silence: the meter goes grey, where a level of -36 leaves it black.
    meter.SetLevels({});
    image = Picture(meter);
    EXPECT_EQ(At(image, 40, 10), QColor(128, 128, 128));
    meter.SetLevels({0});
    meter.setEnabled(false);
    image = Picture(meter);
    EXPECT_EQ(At(image, 10, 10), QColor(128, 128, 128));
}

TEST_F(DBControls, AdvancedRecordSettings) {
    test::LTempSettings settings;
    // Written before the dialog is built, because the boxes' first enabled state depends on it.
    SettingsWrite(keys::Recorder::kAutotrim, false);
    LRecordDlgAdvanced dialog;
    auto* autotrim = dialog.findChild<QCheckBox*>("id101");
    auto* vor = dialog.findChild<QCheckBox*>("id102");
    auto* threshold = dialog.findChild<LDBEdit*>("id104");
    EXPECT_EQ(threshold->Value(), -24);
    EXPECT_EQ(threshold->Minimum(), -40);
    EXPECT_EQ(threshold->Maximum(), -6);
    // Voice activation cannot be ticked while auto trim is off.
    EXPECT_FALSE(vor->isEnabled());
    EXPECT_FALSE(threshold->isEnabled());
    autotrim->setChecked(true);
    EXPECT_TRUE(vor->isEnabled());
    vor->setChecked(true);
    // SetValue sends no changed signal, so the -30 stored below cannot have arrived through one.
    threshold->SetValue(-30);
    dialog.accept();
    EXPECT_TRUE(SettingsRead(keys::Recorder::kAutotrim));
    EXPECT_TRUE(SettingsRead(keys::Recorder::kVor));
    EXPECT_EQ(SettingsRead(keys::Recorder::kThreshold), -30);
}

} // namespace
} // namespace sonetto
