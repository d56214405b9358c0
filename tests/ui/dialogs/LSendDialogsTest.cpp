/*
 * Checks the dialogs for sending a file, for e-mail settings and for speech input by building each
 * from a struct of values, changing or reading its widgets by object name, and reading the result
 * back through Settings() or Values(). The dialogs are not run modally, so no handler is needed
 * for them. The one modal window is the message box that a refused OK brings up, and its handler
 * is registered before accept() is called.
 */
#include "dialogs/LSendDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

TEST(LSendDialogsTest, SendFileShowsAndGivesBackItsFields) {
    test::UiApp();
    test::LTempSettings settings;
    // Method 1 selects the FTP route, so that radio button must be the one checked at the start.
    SendFileDlg dialog(nullptr, {1, "you@example.org", "ftp.example.com", "alice", "pw", "in"});
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("FTP")->isChecked());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("Password")->echoMode(), QLineEdit::Password);
    // The blanks around the directory are trimmed on the way back, while the inner text stays as
    // typed.
    dialog.findChild<QLineEdit*>("Directory")->setText(" up/here ");
    const LSendFileSettings chosen = dialog.Settings();
    EXPECT_EQ(chosen.method, 1);
    EXPECT_EQ(chosen.ftpServer, "ftp.example.com");
    EXPECT_EQ(chosen.ftpPassword, "pw");
    EXPECT_EQ(chosen.ftpDirectory, "up/here");

    // OK with the e-mail route and no address: the message, and the dialog stays.
    dialog.findChild<QRadioButton*>("Email")->setChecked(true);
    // The dialog started with an address, so it has to be cleared for OK to be refused.
    dialog.findChild<QLineEdit*>("Address")->clear();
    QString shown;
    test::WhenModalShows([&](QWidget* modal) {
        shown = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->accept();
    });
    dialog.accept();
    EXPECT_EQ(shown, "Please enter the email address of the recipient.");
    // Rejected is also the result of a dialog that has not ended, so this shows that accept()
    // stopped at the message.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(LSendDialogsTest, EmailSettingsAndSpeech) {
    test::UiApp();
    LEmailSettings mail;
    mail.useMailProgram = false;
    mail.mailHost = "smtp.example.com";
    mail.user = "alice";
    mail.password = "pw";
    LEmailSendSettingsDlg settings(nullptr, mail);
    EXPECT_TRUE(settings.findChild<QRadioButton*>("SMTP")->isChecked());
    EXPECT_EQ(settings.findChild<QLineEdit*>("Password")->echoMode(), QLineEdit::Password);
    const LEmailSettings back = settings.Settings();
    EXPECT_EQ(back.mailHost, "smtp.example.com");
    EXPECT_EQ(back.user, "alice");
    EXPECT_FALSE(back.allowUnencryptedPassword);

    // Voice index 1 picks the second name in the list; changing the text below must leave that
    // choice alone.
    LTTSInputDialog speech(nullptr, {"say this", {"Afrikaans", "German"}, 1});
    EXPECT_EQ(speech.windowTitle(), "Synthesize Speech");
    EXPECT_EQ(speech.findChild<QComboBox*>("Voice")->currentText(), "German");
    speech.findChild<QPlainTextEdit*>("Text")->setPlainText("other words");
    const LTTSInputValues values = speech.Values();
    EXPECT_EQ(values.text, "other words");
    EXPECT_EQ(values.voiceIndex, 1);
}

} // namespace
} // namespace sonetto
