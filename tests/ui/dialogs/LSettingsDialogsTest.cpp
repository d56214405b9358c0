// The options sheet's widgets over the controller's forms: "Press Key" takes the keys the rule
// chooses, the Keys page shows the list and enables its buttons with the selection, the General
// page shows the associations disabled without the desktop's, and OK stays on a refusing page.
#include "dialogs/LSettingsDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/InstallDialog.h"
#include "app/LSettings.h"
#include "controller/LSettingsSheet.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempDir.h"
#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"
#include "views/LDBEdit.h"

namespace sonetto {
namespace {

class SettingsDialogs : public ::testing::Test {
protected:
    // Declared first so that the application exists before the other members and outlives them, as
    // members are built in order of declaration and destroyed in reverse.
    test::LUiAppFirst app;
    test::LTempSettings settings;
    test::LScriptedUserInterface ui;
};

TEST_F(SettingsDialogs, PressKeyEndsOnTheFirstKeyThatCanBeBound) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        bool closes;
        // Empty both when the dialog stays open and when Esc cancels it. Otherwise it is the key's
        // code plus bits for the modifiers: 0x30046 is 0x46 for F with 0x20000 for Ctrl and
        // 0x10000 for Alt.
        std::optional<uint32_t> code; // the key chosen
    };
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {"Enter", Qt::Key_Return, none, false, false, std::nullopt},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, false, std::nullopt},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, false, false, std::nullopt},
        {"Ctrl and Alt alone", Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, false, false,
         std::nullopt},
        {"a held key", Qt::Key_A, none, true, false, std::nullopt},
        {"Esc", Qt::Key_Escape, none, false, true, std::nullopt},
        {"Ctrl+Alt+F", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, false, true, 0x30046},
        {"Tab", Qt::Key_Tab, none, false, true, 0x09},
    };
    for (const Case& c : cases) {
        LKeyChangeDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Press Key");
        dialog.show();
        // Building the event by hand allows the auto-repeat flag to be set. sendEvent delivers it
        // before returning, so the dialog's state can be checked at once.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.repeat);
        QApplication::sendEvent(&dialog, &press);
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.what;
        // The result means something only once the dialog has closed: with a key it is accepted,
        // and without one, as after Esc, it is rejected.
        if (c.closes) {
            EXPECT_EQ(dialog.result(), c.code ? QDialog::Accepted : QDialog::Rejected) << c.what;
        }
        EXPECT_EQ(dialog.Key(), c.code) << c.what;
    }
}

TEST_F(SettingsDialogs, TheSheetShowsItsFormsAndStaysOnARefusingPage) {
    InstallDialog::GetLocalDataFolder("Current");
    // Device 5 does not exist in the three entries given to InitDialog below, so the audio page
    // has to fall back to index 2, the last one.
    SettingsWriteInteger("Settings", "SoundOutDevice", 5);
    // One macro with two commands and one with none. On the Keys page they appear as Ctrl+Alt+F
    // with both command names joined by an arrow, and as F9 with an empty text.
    LSEMacroKeysList keys = {{0x30046, {{2007}, {2014}}}, {0x78, {}}};
    ASSERT_TRUE(WriteKeysFile(KeysFilePath(), keys));
    // The sheet works on `keys` itself and not on a copy, so a removal on the Keys page shows in
    // this list before OK is pressed.
    LSettingsSheet sheet(keys, ui, nullptr);
    sheet.InitDialog({"[Default Sound Out]", "One", "Two"});
    LSettingsSheetDlg dialog(nullptr, sheet);
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    QTabWidget* tabs = dialog.Tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Audio Processing");
    EXPECT_EQ(tabs->tabText(2), "Keys");

    QWidget* general = tabs->widget(0);
    auto* context = general->findChild<QCheckBox*>("id105");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->text(), "Add Sonetto to the file manager's context menu");
    EXPECT_FALSE(context->isEnabled()) << "no file associations here";
    EXPECT_FALSE(general->findChild<QListWidget*>("id104")->isEnabled());
    EXPECT_EQ(general->findChild<QListWidget*>("id104")->count(), 30);

    QWidget* audio = tabs->widget(1);
    EXPECT_EQ(audio->findChild<QComboBox*>("id101")->currentIndex(), 2) << "the nearest device";
    EXPECT_EQ(audio->findChild<LDBEdit*>("id102")->Value(), -20);

    QWidget* page = tabs->widget(2);
    auto* list = page->findChild<QTreeWidget*>("id101");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Ctrl+Alt+F");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Select All->Silence Selected Region");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "F9");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "");
    auto* remove = page->findChild<QPushButton*>("id103");
    auto* change = page->findChild<QPushButton*>("id104");
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(change->isEnabled());
    // Remove and Change depend on a selected row, so both must be enabled by this alone.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(change->isEnabled());
    // Removing asks first, so the answer is queued before the click. This question is also the
    // first of the two messages counted further down.
    ui.AnswerMessage(LAnswer::Yes);
    remove->click();
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(keys.size(), 1u) << "the list itself changed";

    // A missing folder: the sheet stays open on its page; a good one closes it.
    test::LTempDir folder;
    auto* folderBox = audio->findChild<QLineEdit*>("id103");
    folderBox->setText(QString::fromStdString(folder.File("missing")));
    dialog.show();
    // The audio page refuses the missing folder, so the sheet stays open and shows that page. The
    // test selects no tab itself.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The first message is the question about the removal, the second the refusal of the folder.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, "Invalid Folder");
    folderBox->setText(QString::fromStdString(folder.Path()));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sheet.RestartRequired());
    // OK stores the index the box showed, so the 5 written at the start is replaced. The -1 would
    // appear only if the setting were missing.
    EXPECT_EQ(SettingsReadInteger("Settings", "SoundOutDevice", -1), 2);
}

TEST_F(SettingsDialogs, SelectKeysMacroAndAddCommandActOnTheForm) {
    LSEMacroKeys entry{0x4A, {}};
    LSelectKeysMacroForm form(entry, ui);
    SelectKeysMacroDlg dialog(nullptr, form);
    EXPECT_EQ(dialog.windowTitle(), "Select Keys/Macros");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("id101")->text(), "J");
    // Rows 0 and 3 of the command list, queued before the click that asks for them. Row 3 becomes
    // the second entry of the macro, \"Silence Selected Region\".
    ui.AnswerDialog(LAddKeysCommandValues{{0, 3}});
    dialog.findChild<QPushButton*>("id104")->click();
    auto* list = dialog.findChild<QListWidget*>("id103");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Silence Selected Region");
    // 0x20000 is the Ctrl bit and 0x4B the letter K, which together make the 0x2004B expected in
    // the entry.
    ui.AnswerKey(0x20000 | 0x4B);
    dialog.findChild<QPushButton*>("id102")->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("id101")->text(), "Ctrl+K");
    // The form changes the caller's entry as soon as the key is chosen; the dialog has not been
    // accepted here.
    EXPECT_EQ(entry.keyCode, 0x2004Bu);

    AddKeysCommandDlg add(nullptr);
    EXPECT_EQ(add.windowTitle(), "Add Command");
    auto* commands = add.findChild<QListWidget*>("id101");
    ASSERT_EQ(commands->count(), 29);
    EXPECT_EQ(commands->item(28)->text(), "Stop");
    // Selected in the order 5, 2, yet Rows() must return them ascending, so the order of selection
    // does not decide the order of the commands.
    commands->item(5)->setSelected(true);
    commands->item(2)->setSelected(true);
    EXPECT_EQ(add.Rows(), (std::vector<size_t>{2, 5}));
}

} // namespace
} // namespace sonetto
