// The plug-in dialogs on their forms with the tests' own VST plug-in: the list and its notes, OK
// only with an entry, the parameter list and the plug-in's own editor (the dialog's buttons
// disabled, the editor idled while open and closed before its window goes).
#include "dialogs/LPluginDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "LPluginTestSupport.h"
#include "plugins/LPluginForms.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

class PluginDialogs : public ::testing::Test {
protected:
    // Members are built before a constructor's body runs, so `settings` and `ui` already exist
    // when these calls are made.
    PluginDialogs() {
        test::UiApp();
        test::UseTestScanProgram();
    }
    test::LTempSettings settings;
    test::LScriptedUserInterface ui;
};

TEST_F(PluginDialogs, TheVSTDialogListsTheFolderAndAcceptsOnlyAnEntry) {
    // One plug-in that loads and one that crashes while it is being scanned. Only the first may
    // reach the list; the second is named in the notes.
    test::LVSTFolder folder({"gain", "crash_entry"});
    // Written before the form is opened, because the folder in the edit box and the plug-ins
    // listed come from this setting.
    ASSERT_TRUE(SettingsWriteText("Settings", "VSTFolder", folder.Folder()));
    LVSTPluginForm form(ui);
    form.Open();
    LSEVSTPluginDlg dialog(nullptr, form);
    EXPECT_EQ(dialog.windowTitle(), "VST Plugin");
    auto* list = dialog.findChild<QComboBox*>("id101");
    auto* edit = dialog.findChild<QLineEdit*>("id103");
    ASSERT_TRUE(list && edit);
    EXPECT_EQ(edit->text().toStdString(), folder.Folder());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "Sonetto Test Gain");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("id102")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("notes")->text(),
              "crash_entry.so: skipped, it crashed in its test run.");

    // Another folder, without plug-ins: nothing to choose, and OK stays.
    test::LTempDir empty;
    edit->setText(QString::fromStdString(empty.Path()));
    // QLineEdit does not emit editingFinished for setText, so the signal that makes the dialog
    // list the new folder is sent by hand.
    emit edit->editingFinished();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("id102")->isEnabled());
    // Calling accept() goes past the disabled button, which shows that the dialog itself refuses
    // to end without an entry.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(PluginDialogs, TheConfigurationShowsParametersOrThePlugInsOwnEditor) {
    test::LVSTCallLog log;
    {
        // The lambda is called on the spot; it gives `problem` a place to live while the instance
        // is created and passed straight to the form.
        LVSTEditorForm form(test::TestVST("gain"), [] {
            std::string problem;
            return LVSTInstance::Create(FindOrAddVSTModule(test::TestVST("gain"), problem)->entry,
                                        problem);
        }());
        LVSTEditor dialog(nullptr, form);
        EXPECT_EQ(dialog.windowTitle(), "VST Configuration");
        auto* list = dialog.findChild<QTreeWidget*>("id101");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->headerItem()->text(0), "Parameter Name");
        EXPECT_EQ(list->headerItem()->text(1), "Value");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "Gain");
        EXPECT_EQ(list->topLevelItem(0)->text(1), "0.500000");
    }
    // The first dialog and its form are gone by now, so the counts below concern only the second
    // plug-in.
    log.Clear();
    {
        LVSTEditorForm form(test::TestVST("editor"), [] {
            std::string problem;
            return LVSTInstance::Create(FindOrAddVSTModule(test::TestVST("editor"), problem)->entry,
                                        problem);
        }());
        LVSTEditor dialog(nullptr, form);
        // A plug-in with its own editor gets no parameter list; the editor's widget takes its
        // place, at 200 by 120 here.
        EXPECT_FALSE(dialog.findChild<QTreeWidget*>("id101"));
        EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>()->isEnabled());
        EXPECT_EQ(dialog.findChild<QWidget*>("editor")->size(), QSize(200, 120));
        dialog.show();
        // Idling needs a running event loop, which the wait provides. How many calls fit into 120
        // ms depends on timing, so the check below asks only for at least one.
        QTest::qWait(120);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << "OK is no way out of the plug-in's editor";
        // The counts are read while the dialog still exists, so they show that reject() ends the
        // editor without waiting for the destructor.
        dialog.reject(); // the close box
        EXPECT_EQ(log.Count("dispatch 14 0 0"), 1u);
        EXPECT_GE(log.Count("dispatch 19 0 0"), 1u) << "idled while open";
        EXPECT_EQ(log.Count("dispatch 15 0 0"), 1u);
    }
    // Checked outside the block, after the dialog and then the form have been destroyed, in the
    // reverse of their declaration order.
    EXPECT_EQ(log.Lines().back(), "dispatch 1 0 0") << "closed after its editor";
}

} // namespace
} // namespace sonetto
