// File > Send... and Tool > Text To Speech through the controller, headless: the send routes end
// to end against the test servers (FTPS, SMTP with STARTTLS), and speech pasted into a document
// as one undo step.
#include <filesystem>
#include <fstream>

#include "ControllerFixture.h"
#include "app/LSettingKeys.h"
#include "controller/LCommandIds.h"
#include "speech/LTTS.h"
#include "support/LTestServers.h"

namespace sonetto {
namespace {

using test::ControllerTest;
using test::Internal;
using test::Ramp16;

// The fixture gives the send tests a server folder with its own certificate and settings that
// point at that certificate. A send test starts a scripted server, queues the dialog answers, runs
// the command, and then looks at what the server received and what the settings kept. The answers
// have to be queued first, in the order of the dialogs, because the dialogs open inside the
// command's call. The speech tests need no server and use the plain controller fixture.
class ControllerSendTest : public ControllerTest {
protected:
    ControllerSendTest() {
        // No Secret Service here: passwords are asked for each time.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        // Members are built before the constructor body runs, so the certificate exists here. The
        // servers present this same certificate, so naming it as the CA file lets the client
        // verify them.
        SettingsWrite(keys::Network::kCAFile, certificate.Certificate());
        SettingsWriteFlag("Settings", "PlayWhenOpen", false);
    }
    // The environment belongs to the whole process, so the unreachable bus address must not stay
    // for tests that run after this one.
    ~ControllerSendTest() override { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    // An open, saved document.
    std::string OpenTake(const std::string& name) {
        const std::string path = Wav(name, Ramp16(4410, 3));
        bool ask = true;
        EXPECT_TRUE(dialog.LoadFile(path, ask));
        return path;
    }
    // Reads the file as raw text, so a search finds a password under whatever key it might have
    // been stored.
    std::string SettingsText() const {
        std::ifstream in(settings.SettingsFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Must stay above the certificate, which takes this folder's path when it is built: members
    // are initialised in the order of their declaration.
    test::LTempDir serverDir;
    test::LTestCertificate certificate{serverDir.Path()};
};

TEST_F(ControllerSendTest, ByFTPS) {
    const std::string root = serverDir.File("root");
    std::filesystem::create_directories(root + "/in");
    test::LTestServer server(
        "ftp_server.py",
        {"--root", root, "--cert", certificate.Certificate(), "--key", certificate.Key()},
        serverDir.Path());
    ASSERT_TRUE(server.Ready());
    // The space and the '#' are deliberate: in a URL one must be escaped and the other would start
    // the fragment.
    const std::string path = OpenTake("take #2.wav");
    ui.AnswerDialog(LSendFileValues{{1, "", server.HostText(), "alice", "s3cret pass", "in"}});
    dialog.ExecuteCommand(cmd::kSend);
    // cmp exits with 0 only when both files exist and are equal byte for byte.
    EXPECT_EQ(test::RunProgram({"cmp", path, root + "/in/take #2.wav"}), 0);
    EXPECT_TRUE(MessageTexts().empty()) << testing::PrintToString(MessageTexts());
    EXPECT_EQ(ui.progressTitles.back(), "Process SendFile");
    // The choices are kept for next time, the password nowhere.
    EXPECT_EQ(SettingsRead(keys::Settings::kSendMethod), 1);
    EXPECT_EQ(SettingsRead(keys::SendFTP::kFtpServer), server.HostText());
    // Only the part before the space is searched for, so an escaped space could not hide a stored
    // password.
    EXPECT_EQ(SettingsText().find("s3cret"), std::string::npos);

    // A wrong password: the route's message, then the command's.
    ui.AnswerDialog(LSendFileValues{{1, "", server.HostText(), "alice", "wrong", "in"}});
    dialog.CmSend();
    // The route's message arrives as a progress error and the command's as a message box, so each
    // list is checked on its own.
    EXPECT_EQ(ui.progressErrors.back(), "Unable to log onto server \"" + server.HostText() + "\"");
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Cannot upload the file. Please try again."});
}

TEST_F(ControllerSendTest, BySMTPWithThePasswordAskedFor) {
    const std::string mailDir = serverDir.File("mail");
    std::filesystem::create_directories(mailDir);
    test::LTestServer server(
        "smtp_server.py",
        {"--mail-dir", mailDir, "--cert", certificate.Certificate(), "--key", certificate.Key()},
        serverDir.Path());
    ASSERT_TRUE(server.Ready());
    LEmailSettings mail;
    mail.useMailProgram = false;
    mail.mailHost = server.HostText();
    mail.replyTo = "me@example.com";
    mail.user = "alice";
    StoreEmailSettings(mail);
    const std::string path = OpenTake("take.wav");
    ui.AnswerDialog(LSendFileValues{{0, "you@example.org", "", "", "", ""}});
    // Queued second: the password is asked for after the send dialog has been answered.
    ui.AnswerDialog(LPasswordValues{"", "s3cret pass"});
    dialog.CmSend();
    EXPECT_TRUE(MessageTexts().empty()) << testing::PrintToString(ui.progressErrors);
    EXPECT_EQ(std::get<LPasswordValues>(ui.dialogs.back()).prompt,
              "Password for alice on 127.0.0.1");
    // The single line shows one login, made with TLS already on.
    EXPECT_EQ(server.LogLines("AUTH"),
              (std::vector<std::string>{"AUTH LOGIN tls=1 user=alice ok=1"}));
    const auto messages = server.LogLines("MESSAGE ");
    ASSERT_EQ(messages.size(), 1u);
    // "MESSAGE " is 8 characters long, so the rest of the line is the path of the stored mail.
    std::ifstream in(messages[0].substr(8));
    const std::string received((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    EXPECT_NE(received.find("filename=\"take.wav\""), std::string::npos);
    EXPECT_EQ(SettingsText().find("s3cret"), std::string::npos);
}

TEST_F(ControllerTest, TextToSpeechIsOneUndoStepInAStereoDocument) {
    NoAutoPlay();
    SettingsWrite(keys::Settings::kWorkingFolder, files.Path());
    const std::vector<int32_t> before = Internal(Ramp16(44100 * 2, 1));
    LSEFile& file = Document(before, 44100, 2);
    // An empty selection in the middle of the document, so the paste inserts there and replaces
    // nothing.
    file.SetSelection(22050, 22050, 22050);
    const std::vector<std::string> voices = LTTSVoices();
    const auto english = std::find(voices.begin(), voices.end(), "English (Great Britain)");
    ASSERT_NE(english, voices.end());
    const int index = static_cast<int>(english - voices.begin());
    ui.AnswerDialog(LTTSInputValues{"Hello there.", {}, index});
    dialog.ExecuteCommand(cmd::kTextToSpeech);
    EXPECT_EQ(std::get<LTTSInputValues>(ui.dialogs.back()).voices, voices);
    // 44100 + 11025 = 55125: the speech must add more than a quarter of a second to the one-second
    // document.
    EXPECT_GT(file.audio.GetEndSample(), 44100 + 22050 / 2);
    EXPECT_EQ(file.audio.GetChannels(), 2);
    EXPECT_EQ(file.audio.GetSampleRate(), 44100);
    EXPECT_EQ(dialog.GetMenuText(cmd::kUndo), "Undo Text To Speech\tCtrl+Z");
    EXPECT_EQ(SettingsRead(keys::Settings::kTextToSpeechVoice), index);
    // The titles show the path taken: speech is synthesized, loaded as an audio file and then
    // pasted.
    EXPECT_EQ(ui.progressTitles,
              (std::vector<std::string>{"Synthesize Voice", "Loading Audio File Source", "Paste"}));
    dialog.CmUndo();
    // One undo must bring back every sample, which it could not do if the command had recorded
    // several steps.
    EXPECT_EQ(Samples(file), before);
    // The text is offered again.
    ui.CancelDialog(LDialogId::TextToSpeech);
    dialog.CmTextToSpeech();
    EXPECT_EQ(std::get<LTTSInputValues>(ui.dialogs.back()).text, "Hello there.");
}

TEST_F(ControllerTest, TextToSpeechWithoutADocumentAsksForOneAndEmptyTextChangesNothing) {
    SettingsWrite(keys::Settings::kWorkingFolder, files.Path());
    // Cancelling the New File dialog ends the command, so no answer for the speech dialog is
    // queued.
    ui.CancelDialog(LDialogId::NewFile);
    dialog.CmTextToSpeech();
    EXPECT_EQ(dialog.GetActiveFile(), nullptr);
    ui.AnswerDialog(LNewFileValues{22050, 1});
    ui.AnswerDialog(LTTSInputValues{"", {}, 0});
    dialog.CmTextToSpeech();
    ASSERT_NE(dialog.GetActiveFile(), nullptr);
    // The new document stays open, but empty text adds neither samples nor an undo step.
    EXPECT_EQ(dialog.GetActiveFile()->audio.GetEndSample(), 0);
    EXPECT_FALSE(dialog.IsCommandEnabled(cmd::kUndo));
    EXPECT_FALSE(std::filesystem::exists(files.File("Synthesized.wav")));
}

} // namespace
} // namespace sonetto
