// The dialogs of tags, bookmarks and regions as a user fills them, and the list windows over the
// controller's lists.
#include "dialogs/LMarkDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "dialogs/LMarkListWindows.h"
#include "support/LCutTankFolder.h"
#include "support/LRecordingMainView.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

class MarkDialogs : public ::testing::Test {
protected:
    MarkDialogs() { test::UiApp(); }
};

TEST_F(MarkDialogs, TheTagEditorCutsLongValuesAndTakesTheGenreFromItsList) {
    using T = LAudioTagData;
    EXPECT_EQ(GenreRowFor(""), 0); // no tag: "Blues"
    // Case is ignored in the lookup. An unknown name gives row 0 just like an empty one, so row 0
    // alone does not tell that a genre was found.
    EXPECT_EQ(GenreRowFor("rOCK"), 17);
    EXPECT_EQ(GenreRowFor("something else"), 0);
    LAudioTagValues values;
    values.tags.SetTag(T::kArtist, "Old");
    values.tags.SetTag(T::kGenre, "jazz");
    test::WhenModalShows([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Edit Audio Tags");
        auto* genre = modal->findChild<QComboBox*>("id104");
        EXPECT_EQ(genre->currentText(), "Jazz");
        EXPECT_EQ(genre->count(), 148);
        EXPECT_EQ(modal->findChild<QLineEdit*>("id102")->text(), "Old");
        // Of the 300 characters set here 259 come back, so the last 41 are dropped without the
        // dialog refusing them.
        modal->findChild<QLineEdit*>("id101")->setText(QString(300, 't'));
        // With 148 entries the rows run from 0 to 147, so this is the last one.
        genre->setCurrentIndex(147);
        static_cast<QDialog*>(modal)->accept();
    });
    ASSERT_TRUE(RunMarkDialog(nullptr, values));
    EXPECT_EQ(values.tags.GetTag(T::kTitle), std::string(259, 't'));
    EXPECT_EQ(values.tags.GetTag(T::kGenre), "Synthpop");
    EXPECT_EQ(values.tags.GetTag(T::kArtist), "Old");
    EXPECT_EQ(values.tags.GetTag(T::kComment), "");
}

TEST_F(MarkDialogs, TheBookmarkListShowsTheControllersListAndGoesOnADoubleClick) {
    test::LTempSettings settings;
    test::LCutTankFolder tank;
    test::LRecordingMainView view;
    test::LScriptedUserInterface ui;
    test::LMemoryClipboard clipboard;
    MainDialog controller(view, ui, clipboard);
    bool ask = true;
    ASSERT_TRUE(controller.AddFileToList("", ask));
    LSEFile& file = *controller.GetActiveFile();
    // One second of mono sound, which puts frame 22050 at 0.50 seconds in the list's time column.
    file.audio = test::MakeDocument(test::RampSamples(44100), 44100, 1);
    for (int32_t at : {0, 22050}) {
        file.cursor = at;
        // The answer to the name question has to be queued before CmSetBookMark asks it; the
        // bookmark is set at the cursor placed just above.
        ui.AnswerDialog(LTextEditValues{"", "at " + std::to_string(at)});
        controller.CmSetBookMark();
    }
    controller.CmOpenBookMark();
    BookMarkDlg list(nullptr, controller);
    auto* tree = list.findChild<QTreeWidget*>("id101");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "at 22050");
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "0:00:00.50");
    // This column reads 1 before the jump and 2 after the double click, once Refill has taken over
    // the controller's list again.
    EXPECT_EQ(tree->topLevelItem(1)->text(2), "1");
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_TRUE(controller.IsCommandEnabled(cmd::kGoToBookmark));
    // The loop left the cursor at 22050, so without this reset the check after the double click
    // would pass even if nothing had jumped.
    file.cursor = 0;
    // The signal is emitted directly, since the window is not shown and there is no row on screen
    // to click.
    emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
    EXPECT_EQ(file.cursor, 22050);
    list.Refill();
    EXPECT_EQ(tree->topLevelItem(1)->text(2), "2");
    // Queued before CmClose, which asks about the unsaved changes.
    ui.AnswerMessage(LAnswer::No); // the changed document
    controller.CmClose();
}

} // namespace
} // namespace sonetto
