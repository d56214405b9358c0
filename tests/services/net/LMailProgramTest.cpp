// Handing a mail to the desktop's mail program: xdg-email with a mailto: handler of the test's own
// (a desktop entry in temporary XDG folders that records what it is given), and the arguments
// that must never reach xdg-email.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "net/LMailProgram.h"
#include "process/LHeadlessProgress.h"
#include "support/LTempSettings.h"
#include "support/LTestServers.h"

namespace sonetto {
namespace {

// Undoes percent-encoding: a "%" takes the next two characters as one hex byte, so "a%20b" gives
// "a b". A "+" stays a "+". Non-hex digits make std::stoi throw, which fails the calling test.
std::string Decoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%"; one nearer the end of the text is copied as it
        // stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

class LMailProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string applications = settings.DataHome() + "/applications";
        std::filesystem::create_directories(applications);
        std::filesystem::create_directories(settings.ConfigHome());
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything looks for it. The launcher puts the URL in place of %u, after
        // the path of the record.
        std::ofstream(applications + "/recorder.desktop")
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << test::kPython << " "
            << test::SupportScript("argv_recorder.py") << " " << record << " %u\n"
            << "MimeType=x-scheme-handler/mailto;\n";
        // The name must match that of the entry written above, or the default points at nothing.
        std::ofstream(settings.ConfigHome() + "/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/mailto=recorder.desktop\n";
        // xdg-email hands the mail over only where a display is named; none is used here.
        setenv("DISPLAY", ":99", 1);
        // Cleared so that the environment the tests are run from does not pick another way to send
        // than the recorder.
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("MAILER");
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    test::LTempSettings settings;
    test::LTempDir dir;
    // Built from dir, so it must stay declared after it.
    std::string record = dir.File("record.txt");
};

TEST_F(LMailProgramTest, RecipientsAndAttachmentArriveExactly) {
    ASSERT_TRUE(LMailProgram::IsConfigured());
    // The spaces and the apostrophe would be split or mangled by a missing quote or encoding on
    // the way.
    const std::string attachment = dir.File("my song's take 1.wav");
    std::ofstream(attachment) << "RIFF";
    LMailProgram mail{"first@example.org, second@example.net", "", "", {attachment}};
    LHeadlessProgress progress;
    // The record is read straight after this, so kDone must mean that the handler has already run.
    ASSERT_EQ(RunProcess(progress, mail), LProcessResult::kDone)
        << testing::PrintToString(progress.Errors());
    std::ifstream in(record);
    std::string url;
    ASSERT_TRUE(std::getline(in, url));
    ASSERT_EQ(url.rfind("mailto:", 0), 0u) << url;
    // mailto:FIRST?to=SECOND&attach=PATH, each part percent-encoded.
    const size_t query = url.find('?');
    ASSERT_NE(query, std::string::npos) << url;
    // 7 is the length of "mailto:"; the first recipient lies between it and the "?".
    EXPECT_EQ(Decoded(url.substr(7, query - 7)), "first@example.org");
    std::vector<std::string> to, attach;
    std::string rest = url.substr(query + 1);
    // Splits at each "&" before decoding, so an encoded "&" inside a value does not cut it. Items
    // with other keys are passed over.
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string item = rest.substr(0, amp);
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
        if (item.rfind("to=", 0) == 0)
            to.push_back(Decoded(item.substr(3)));
        else if (item.rfind("attach=", 0) == 0)
            attach.push_back(Decoded(item.substr(7)));
    }
    EXPECT_EQ(to, std::vector<std::string>{"second@example.net"});
    EXPECT_EQ(attach, std::vector<std::string>{attachment});
}

TEST_F(LMailProgramTest, ArgumentsThatMustNotReachIt) {
    // In turn: a text that reads as an option, a line break followed by one, no "@", and
    // separators with no address between them.
    const char* refused[] = {"-oProxyCommand=x@y.org", "a@x.org\n--attach /etc/shadow",
                             "not-an-address", " , "};
    for (const char* recipients : refused) {
        LMailProgram mail{recipients, "", "", {dir.File("a.wav")}};
        std::string why;
        EXPECT_FALSE(mail.Arguments(why)) << recipients;
        EXPECT_FALSE(why.empty());
        LHeadlessProgress progress;
        EXPECT_EQ(RunProcess(progress, mail), LProcessResult::kFailed);
    }
    // Only a launched recorder writes this file, and dir is new for each test, so its absence
    // covers every run of the loop.
    EXPECT_FALSE(std::filesystem::exists(record));
    // Without a mailto: handler the mail program does not count as set up.
    std::filesystem::remove(settings.ConfigHome() + "/mimeapps.list");
    // The entry claims the scheme in its own MimeType line too, so it goes along with the default.
    std::filesystem::remove(settings.DataHome() + "/applications/recorder.desktop");
    EXPECT_FALSE(LMailProgram::IsConfigured());
}

} // namespace
} // namespace sonetto
