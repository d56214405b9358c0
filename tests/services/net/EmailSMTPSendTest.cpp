// The SMTP exchange against a real server (aiosmtpd on 127.0.0.1) with STARTTLS before AUTH and a
// certificate made for the run; Python's email package takes the received mails apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/EmailSMTPSendProcess.h"
#include "process/LHeadlessProgress.h"
#include "services/net/LRawServer.h"
#include "support/LTestServers.h"

namespace sonetto {
namespace {

using test::LTestServer;

// Each test has its own directory, certificate and server. Server starts the peer, Mail builds a
// valid message for it, a test changes the fields it is about, and Send runs the process and keeps
// its progress so that Errors can be read afterwards.
class EmailSMTPSendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no server is started
        // without its certificate.
        ASSERT_TRUE(certificate.Made());
        std::filesystem::create_directories(mailDir);
    }
    // A server with STARTTLS (or without, `tls` false); `fail` makes that step answer 5xx.
    std::unique_ptr<LTestServer> Server(bool tls = true, const std::string& fail = "") {
        std::vector<std::string> arguments = {"--mail-dir", mailDir};
        if (tls)
            arguments.insert(arguments.end(),
                             {"--cert", certificate.Certificate(), "--key", certificate.Key()});
        if (!fail.empty())
            arguments.insert(arguments.end(), {"--fail", fail});
        auto server = std::make_unique<LTestServer>("smtp_server.py", arguments, dir.Path());
        // An ASSERT cannot be used in a function that returns a value, so a server that is not
        // ready is recorded as a failure and the test goes on.
        EXPECT_TRUE(server->Ready());
        return server;
    }
    // No user is set, so the mail goes out without authentication unless a test adds one. The
    // test's own certificate is given as the authority, which lets the STARTTLS check succeed.
    EmailSMTPSendProcess Mail(const LTestServer& server) {
        EmailSMTPSendProcess mail;
        mail.from = "me@example.com";
        mail.recipients = "you@example.org";
        mail.subject = "take one";
        mail.text = "Here it is.\n.x stays\n";
        mail.mailHost = server.HostText();
        mail.caFile = certificate.Certificate();
        mail.localName = "client.invalid";
        return mail;
    }
    LProcessResult Send(EmailSMTPSendProcess& mail) {
        // A new progress for every run means that Errors holds the messages of the latest Send
        // only, which the tests that send in a loop rely on.
        progress = std::make_unique<LHeadlessProgress>("Process SendFile");
        return RunProcess(*progress, mail);
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The received mail taken apart by Python's email package: one line per part.
    std::vector<std::string> Parts(const std::string& mailPath, const std::string& out) {
        std::filesystem::create_directories(out);
        std::string listing;
        EXPECT_EQ(
            test::RunProgram({test::kPython, test::SupportScript("mail_parts.py"), mailPath, out},
                             &listing),
            0);
        std::vector<std::string> lines;
        std::istringstream in(listing);
        // Line breaks inside a text part are printed escaped, so splitting the listing at line
        // ends still gives one entry per part.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Needs an earlier Send, or a progress set by the test itself, because the pointer is null
    // until then.
    std::vector<std::string> Errors() const { return progress->Errors(); }

    // The order of these members matters: mailDir and certificate are initialised from dir, and
    // dir is destroyed after both.
    test::LTempDir dir;
    std::string mailDir = dir.File("mail");
    test::LTestCertificate certificate{dir.Path()};
    std::unique_ptr<LHeadlessProgress> progress;
};

// Without a user the client greets with HELO and never tries AUTH, and the recipient list is split
// at its comma into one RCPT each, in order and without the blank.
TEST_F(EmailSMTPSendTest, HeloWithoutUserAndTheTextIntact) {
    auto server = Server();
    EmailSMTPSendProcess mail = Mail(*server);
    mail.recipients = "you@example.org, other@example.net";
    ASSERT_EQ(Send(mail), LProcessResult::kDone) << testing::PrintToString(Errors());
    EXPECT_EQ(server->LogLines("HELO").size(), 1u);
    EXPECT_TRUE(server->LogLines("EHLO").empty());
    EXPECT_TRUE(server->LogLines("AUTH").empty());
    EXPECT_EQ(server->LogLines("RCPT"),
              (std::vector<std::string>{"RCPT <you@example.org>", "RCPT <other@example.net>"}));
    const auto messages = server->LogLines("MESSAGE ");
    ASSERT_EQ(messages.size(), 1u);
    // The log line is "MESSAGE " followed by the path of the stored mail, and substr(8) cuts off
    // those eight characters.
    const auto parts = Parts(messages[0].substr(8), dir.File("parts"));
    ASSERT_EQ(parts.size(), 1u);
    // The full stop that starts a line arrives as sent (doubled on the wire, undone by the server).
    EXPECT_EQ(parts[0], "TEXT 'Here it is.\\n.x stays\\n'");
}

TEST_F(EmailSMTPSendTest, StartTLSThenAuthAndAttachmentsComeBackExactly) {
    auto server = Server();
    EmailSMTPSendProcess mail = Mail(*server);
    mail.user = "alice";
    mail.password = "s3cret pass";
    // i * 31 alone would repeat every 256 bytes and hide a lost or swapped block; i / 7 shifts the
    // pattern along.
    std::string wave(100000, '\0');
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<char>(i * 31 + i / 7);
    // The names cover a blank, an empty file, and quotes with a UTF-8 letter. The extension picks
    // the type, and .bin falls back to application/octet-stream.
    mail.attachments = {File("take 1.wav", wave), File("empty.mp3", ""),
                        File("caf\xc3\xa9 \"quoted\".bin", "abc")};
    ASSERT_EQ(Send(mail), LProcessResult::kDone) << testing::PrintToString(Errors());
    EXPECT_EQ(server->LogLines("STARTTLS").size(), 1u);
    // tls=1 in the AUTH and MAIL entries shows that both commands came after the switch to
    // encryption, not merely that STARTTLS was sent at some point.
    EXPECT_EQ(server->LogLines("AUTH"),
              (std::vector<std::string>{"AUTH LOGIN tls=1 user=alice ok=1"}));
    EXPECT_EQ(server->LogLines("MAIL"), (std::vector<std::string>{"MAIL <me@example.com> tls=1"}));
    const auto messages = server->LogLines("MESSAGE ");
    ASSERT_EQ(messages.size(), 1u);
    const std::string out = dir.File("parts");
    const auto parts = Parts(messages[0].substr(8), out);
    // The text comes first and the three attachments follow, numbered from 0; each is saved under
    // its number in `out`.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1], "0 audio/wav take 1.wav");
    EXPECT_EQ(parts[2], "1 audio/mpeg empty.mp3");
    EXPECT_EQ(parts[3], "2 application/octet-stream caf\xc3\xa9 \"quoted\".bin");
    EXPECT_EQ(test::ReadFileBytes(out + "/0"), std::vector<uint8_t>(wave.begin(), wave.end()));
    EXPECT_TRUE(test::ReadFileBytes(out + "/1").empty());
    EXPECT_EQ(test::ReadFileBytes(out + "/2"), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(EmailSMTPSendTest, NoPasswordWithoutTLS) {
    auto server = Server(false);
    EmailSMTPSendProcess mail = Mail(*server);
    mail.user = "alice";
    mail.password = "s3cret pass";
    EXPECT_EQ(Send(mail), LProcessResult::kFailed);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("does not offer an encrypted connection"), std::string::npos);
    // The one EHLO shows that the client did reach the server and gave up on learning that
    // STARTTLS is missing, before AUTH and MAIL.
    EXPECT_EQ(server->LogLines("EHLO").size(), 1u);
    EXPECT_TRUE(server->LogLines("AUTH").empty());
    EXPECT_TRUE(server->LogLines("MAIL").empty());
}

TEST_F(EmailSMTPSendTest, AnUntrustedCertificateStopsBeforeThePassword) {
    // This server does offer STARTTLS, so the failure below comes from checking the certificate
    // and not from a missing offer.
    auto server = Server();
    EmailSMTPSendProcess mail = Mail(*server);
    mail.user = "alice";
    mail.password = "s3cret pass";
    mail.caFile.clear(); // the test's certificate is trusted by nobody then
    EXPECT_EQ(Send(mail), LProcessResult::kFailed);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Unable to make a secure connection to mail server"),
              std::string::npos)
        << Errors()[0];
    EXPECT_TRUE(server->LogLines("AUTH").empty());
}

TEST_F(EmailSMTPSendTest, EachStepsRefusalGivesItsMessage) {
    // `fail` names the step the server refuses, `user` says whether the mail carries a log-on, and
    // `message` is the complete error text expected.
    struct Case {
        const char* fail;
        bool user;
        const char* message;
    };
    const Case cases[] = {
        {"helo", false, "Mail host server error (HELO not accepted)"},
        {"auth", true, "Email authentication username or password not accepted"},
        {"mail", false, "Mail host server error (MAIL FROM not accepted)"},
        {"rcpt", false,
         "Mail send error (RCPT TO not accepted). Your server may required "
         "authenticated email. Append :username:password to the SMTP server name "
         "for authentication."},
        {"data", false, "Mail host server error (DATA not accepted)"},
        {"dot", false, "Mail host server error (data terminator not accepted)"},
    };
    for (const Case& c : cases) {
        // The refused step is fixed when the server starts, so every row needs its own server.
        auto server = Server(true, c.fail);
        EmailSMTPSendProcess mail = Mail(*server);
        // AUTH is sent only for a mail with a user, so the "auth" row needs one. The "helo" row
        // must not have one, because a mail with a user greets with EHLO.
        if (c.user) {
            mail.user = "alice";
            mail.password = "s3cret pass";
        }
        EXPECT_EQ(Send(mail), LProcessResult::kFailed) << c.fail;
        // Comparing with a list of one also checks that no second message follows the first.
        EXPECT_EQ(Errors(), std::vector<std::string>{c.message}) << c.fail;
    }
}

TEST_F(EmailSMTPSendTest, InjectionsSendNothing) {
    auto server = Server();
    // `change` spoils one field of an otherwise valid mail, so that field alone can be the reason
    // for the failure.
    struct Case {
        const char* name;
        std::function<void(EmailSMTPSendProcess&)> change;
    };
    // Placed in a command such as RCPT TO:<...>, the first value would close the bracket, end the
    // line and start a second command. A bare \n counts as a line break too, and " , " yields no
    // recipient once the blanks are dropped.
    const Case cases[] = {
        {"recipient", [](auto& m) { m.recipients = "you@example.org>\r\nRCPT TO:<spy@evil.test"; }},
        {"recipient with blank", [](auto& m) { m.recipients = "you @example.org"; }},
        {"reply-to", [](auto& m) { m.from = "me@example.com>\r\nRCPT TO:<spy@evil.test"; }},
        {"subject", [](auto& m) { m.subject = "hi\r\nBcc: spy@evil.test"; }},
        {"user", [](auto& m) { m.user = "alice\r\nQUIT"; }},
        {"host", [](auto& m) { m.mailHost = "127.0.0.1\n:25"; }},
        {"attachment name", [this](auto& m) { m.attachments = {File("a\nb.wav", "x")}; }},
        {"no recipient", [](auto& m) { m.recipients = " , "; }},
    };
    // All rows share one server, so a single look at its log after the loop covers every one of
    // them.
    for (const Case& c : cases) {
        EmailSMTPSendProcess mail = Mail(*server);
        c.change(mail);
        EXPECT_EQ(Send(mail), LProcessResult::kFailed) << c.name;
        EXPECT_EQ(Errors().size(), 1u) << c.name;
    }
    // Nothing of it reached the server: not even a greeting was read.
    EXPECT_TRUE(server->Log().empty()) << testing::PrintToString(server->Log());
}

TEST_F(EmailSMTPSendTest, NoHostAndNoServer) {
    EmailSMTPSendProcess mail;
    mail.from = "me@example.com";
    mail.recipients = "you@example.org";
    EXPECT_EQ(Send(mail), LProcessResult::kFailed);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Unable to send email because you have not "
                                                 "entered your SMTP host using Email Settings."});
    // A port nobody listens on.
    std::string host;
    {
        // The server lives only in this block: its address is copied out, and its end frees the
        // port before the mail is sent there.
        test::LRawServer gone(nullptr, 1, false);
        host = gone.HostText();
    }
    mail.mailHost = host;
    EXPECT_EQ(Send(mail), LProcessResult::kFailed);
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Unable to connect to mail server \"" + host + "\"."});
}

// Peers that are no mail servers at all get the greeting's message (silence too, but only after
// the reply's 40 s, which LIPSocketTCPTest shows with a shorter deadline).
TEST_F(EmailSMTPSendTest, HostileGreetingsGetTheMessage) {
    // None of these greetings ever completes: 524,288 bytes without a line end, 1000 continuation
    // lines with no final "220 " line, and a final line cut off before its line break. The client
    // must stop reading in each case instead of waiting or collecting without limit.
    const std::function<void(int)> peers[] = {
        [](int fd) {
            const std::string chunk(8192, 'a');
            for (int i = 0; i < 64; ++i)
                test::LRawServer::Send(fd, chunk);
        },
        [](int fd) {
            std::string lines;
            for (int i = 0; i < 1000; ++i)
                lines += "220-more\r\n";
            test::LRawServer::Send(fd, lines);
        },
        [](int fd) { test::LRawServer::Send(fd, "220-first\r\n220 sec"); },
    };
    for (const auto& serve : peers) {
        test::LRawServer peer(serve);
        EmailSMTPSendProcess mail;
        mail.from = "me@example.com";
        mail.recipients = "you@example.org";
        mail.mailHost = peer.HostText();
        EXPECT_EQ(Send(mail), LProcessResult::kFailed);
        EXPECT_EQ(Errors(), std::vector<std::string>{"Mail server not responding"});
    }
}

TEST_F(EmailSMTPSendTest, CancelShowsNothing) {
    auto server = Server();
    EmailSMTPSendProcess mail = Mail(*server);
    // Send would replace the progress and lose the cancel request, so this test makes its own and
    // calls RunProcess directly.
    progress = std::make_unique<LHeadlessProgress>("Process SendFile");
    progress->CancelAtCheck(3);
    // A cancelled run has a result of its own, distinct from kFailed, and leaves no error to show.
    EXPECT_EQ(RunProcess(*progress, mail), LProcessResult::kCancelled);
    EXPECT_TRUE(progress->Errors().empty());
}

} // namespace
} // namespace sonetto
