/*
 * Runs LQtProgressDialog against real Qt widgets, checking it from inside the callback given to
 * Open, since the dialog's window is there to inspect only while that callback runs. The callback
 * gets the abstract LProgressDialog and casts it to reach Window(), then finds child widgets by
 * object names such as "id100" and "id2". Results needed later are copied to locals outside the
 * callback and checked once Open has returned. User input is simulated by QTest calls, directly or
 * from a timer that fires while the dialog waits.
 */
#include "windows/LQtProgressDialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "process/LProcess.h"
#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

class QtProgress : public ::testing::Test {
protected:
    // Must stay the first member: members are constructed in order, and a QWidget cannot be
    // created before the application object exists.
    test::LUiAppFirst app;
    QWidget owner;
    LQtProgressOwner progressOwner{&owner};
};

TEST_F(QtProgress, ShowsTextsAndBarWhileTheOwnerIsDisabled) {
    owner.show();
    LQtProgressDialog dialog("Loading Audio File Source");
    bool ran = dialog.Open(&progressOwner, [&](LProgressDialog& opened) {
        QDialog* window = static_cast<LQtProgressDialog&>(opened).Window();
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Loading Audio File Source");
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(window->isEnabled());
        opened.SetText(0, "Reading");
        opened.SetText(1, "song.wav");
        // Index 2 must leave both labels as they were, which the text checks below confirm.
        opened.SetText(2, "ignored");
        // The percentage is cut off, not rounded: 0.999 gives 99, so the bar shows 100 only at
        // 1.0.
        opened.SetProgress(0.999);
        EXPECT_EQ(window->findChild<QLabel*>("id100")->text(), "Reading");
        EXPECT_EQ(window->findChild<QLabel*>("id101")->text(), "song.wav");
        EXPECT_EQ(window->findChild<QProgressBar*>("id102")->value(), 99);
        opened.SetProgress(1.0);
        EXPECT_EQ(window->findChild<QProgressBar*>("id102")->value(), 100);
        EXPECT_FALSE(opened.IsCancelled());
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(dialog.Window(), nullptr);
}

// A progress window started from a dialog comes over that dialog, not behind it over the owner.
TEST_F(QtProgress, ComesOverTheDialogThatStartedIt) {
    owner.show();
    QDialog started(&owner);
    started.setWindowTitle("Started it");
    QWindow* transient = nullptr;
    // Fires once exec() below runs its event loop, so the progress window opens while this dialog
    // is showing.
    QTimer::singleShot(0, &started, [&] {
        LQtProgressDialog dialog("Saving...");
        const bool ran = dialog.Open(&progressOwner, [&](LProgressDialog& opened) {
            QDialog* window = static_cast<LQtProgressDialog&>(opened).Window();
            transient = window->windowHandle()->transientParent();
            return true;
        });
        EXPECT_TRUE(ran);
        // Ends exec(); without it the test would hang.
        started.accept();
    });
    started.exec();
    ASSERT_NE(transient, nullptr);
    EXPECT_EQ(transient, started.windowHandle());
}

// Cancel, Esc and the close box all cancel; the operation sees it at its next test.
TEST_F(QtProgress, CancelByButtonEscOrClose) {
    enum class How { kButton, kEsc, kClose };
    for (How how : {How::kButton, How::kEsc, How::kClose}) {
        LQtProgressDialog dialog("Saving...");
        struct Record {
            How how;
            int checks = 0;
        } record{how};
        const LProcessResult result = [&] {
            // Stays kFailed if the callback never runs, so the check below fails in that case too.
            LProcessResult r = LProcessResult::kFailed;
            dialog.Open(&progressOwner, [&](LProgressDialog& opened) {
                QDialog* window = static_cast<LQtProgressDialog&>(opened).Window();
                switch (record.how) {
                case How::kButton:
                    QTest::mouseClick(window->findChild<QPushButton*>("id2"), Qt::LeftButton);
                    break;
                case How::kEsc:
                    QTest::keyClick(window, Qt::Key_Escape);
                    break;
                case How::kClose:
                    window->close();
                    break;
                }
                // The bound stops a lost cancel from looping forever: checks then reaches 1000 and
                // the result is kDone. A cancel seen at the first poll leaves checks at 0.
                while (!opened.IsCancelled() && ++record.checks < 1000) {
                }
                r = record.checks < 1000 ? LProcessResult::kCancelled : LProcessResult::kDone;
                opened.SetText(0, "after cancel"); // no effect, no crash
                return true;
            });
            return r;
        }();
        EXPECT_EQ(result, LProcessResult::kCancelled);
        EXPECT_TRUE(dialog.WasCancelled());
        EXPECT_TRUE(owner.isEnabled());
    }
}

TEST_F(QtProgress, WaitTimeEndsEarlyOnCancel) {
    LQtProgressDialog dialog("Waiting");
    std::optional<LWaitResult> waited;
    dialog.Open(nullptr, [&](LProgressDialog& opened) {
        QDialog* window = static_cast<LQtProgressDialog&>(opened).Window();
        // The click arrives during WaitTime, so it is seen only if the wait keeps processing
        // events. With window as context, the timer is dropped if the window goes first.
        QTimer::singleShot(30, window, [window] {
            QTest::mouseClick(window->findChild<QPushButton*>("id2"), Qt::LeftButton);
        });
        waited = opened.WaitTime(10000);
        return true;
    });
    EXPECT_EQ(waited, LWaitResult::kCancelled);
}

TEST_F(QtProgress, ShowErrorIsAnErrorBoxOverTheWindow) {
    LQtProgressDialog dialog("Saving...");
    QString title, text;
    dialog.Open(&progressOwner, [&](LProgressDialog& opened) {
        // Set up before ShowError so that the handler can read the box and close it.
        test::WhenModalShows([&](QWidget* modal) {
            title = modal->windowTitle();
            // If the modal is not a message box, the cast gives null and the fallbacks make the
            // checks fail instead of crashing.
            auto* box = qobject_cast<QMessageBox*>(modal);
            text = box ? box->text() : QString();
            EXPECT_EQ(box ? box->icon() : QMessageBox::NoIcon, QMessageBox::Warning);
            modal->close();
        });
        opened.ShowError("Unable to write the file.");
        return true;
    });
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Unable to write the file.");
}

} // namespace
} // namespace sonetto
