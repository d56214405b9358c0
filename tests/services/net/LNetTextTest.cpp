// The texts of the network code that come from outside or go out: host texts, mail host forms,
// SMTP replies, the line splitter, Base64, the date header, the boundary, the message text and the
// field checks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/LIPAddress.h"
#include "net/LLineSplitter.h"
#include "net/LMailHost.h"
#include "net/LMimeMessage.h"
#include "net/LSMTPReply.h"

namespace sonetto {
namespace {

TEST(LIPAddressTest, HostTextForms) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        uint16_t port;
    };
    // The port must lie in 1 to 65535: both ends are tried with their neighbours 0 and 65536. The
    // eleven-digit number does not fit 32 bits and must not wrap round to a valid port.
    const Case cases[] = {
        {"example.com", true, "example.com", 25},
        {"example.com:2525", true, "example.com", 2525},
        {"192.0.2.7:1", true, "192.0.2.7", 1},
        {"host:65535", true, "host", 65535},
        {"[2001:db8::1]:587", true, "2001:db8::1", 587},
        {"[::1]", true, "::1", 25},
        {"::1", true, "::1", 25}, // a bare IPv6 address, no port
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:99999999999", false, "", 0},
        {"host:-1", false, "", 0},
        {"host:", false, "", 0},
        {":25", false, "", 0},
        {"", false, "", 0},
        {"[::1", false, "", 0},
        {"[::1]x", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(LSplitHostPort(c.text, 25, host, port), c.valid) << c.text;
        // Host and port are compared for valid texts only; their values in the other rows are
        // fillers.
        if (c.valid) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(LIPAddressTest, NumbersAreUsedWithoutALookup) {
    // No resolver can be reached for these in the tests; numbers never ask one.
    const LIPAddress v4("127.0.0.1:8880", 25);
    ASSERT_TRUE(v4.IsValid());
    EXPECT_TRUE(v4.IsNumeric());
    EXPECT_EQ(v4.Family(), AF_INET);
    EXPECT_EQ(v4.Port(), 8880);
    const LIPAddress v6("[::1]:25", 25);
    ASSERT_TRUE(v6.IsValid());
    EXPECT_EQ(v6.Family(), AF_INET6);
    // A numeric host does not help when the port is 0: the whole address is invalid.
    EXPECT_FALSE(LIPAddress("127.0.0.1:0", 25).IsValid());
    // Not a number, so this one may be looked up; the space and the reserved .invalid domain keep
    // it from resolving.
    EXPECT_FALSE(LIPAddress("no such host.invalid", 25).IsValid());
}

TEST(LMailHostTest, TheThreeForms) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        uint16_t port;
        const char* user;
        const char* password;
    };
    // Without an "@", the part after the host is a port in "smtp.example.com:587" but a user name
    // in "smtp.example.com:me:pw". With one, the last "@" starts the host and the first colon ends
    // the user name, so "me:p@ss@[2001:db8::5]:2525" gives "me" and "p@ss".
    const Case cases[] = {
        {"smtp.example.com", true, "smtp.example.com", 25, "", ""},
        {"smtp.example.com:587", true, "smtp.example.com", 587, "", ""},
        {"smtp.example.com:me:pw", true, "smtp.example.com", 25, "me", "pw"},
        {"smtp.example.com:me:pw:with:colons", true, "smtp.example.com", 25, "me",
         "pw:with:colons"},
        {"me:pw@smtp.example.com", true, "smtp.example.com", 25, "me", "pw"},
        {"me:pw@smtp.example.com:465", true, "smtp.example.com", 465, "me", "pw"},
        // No colon before the "@": the whole part is the user name, the password empty.
        {"me@smtp.example.com", true, "smtp.example.com", 25, "me", ""},
        // A user name that is an address: the host follows the last "@".
        {"me@example.com:pw@smtp.example.com", true, "smtp.example.com", 25, "me@example.com",
         "pw"},
        {"me:p@ss@[2001:db8::5]:2525", true, "2001:db8::5", 2525, "me", "p@ss"},
        {"me:pw@smtp.example.com:0", false, "", 0, "", ""},
        {"me:pw@smtp.example.com:70000", false, "", 0, "", ""},
        {"me:pw@", false, "", 0, "", ""},
        {"", false, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        const LMailHost host = LParseMailHost(c.text);
        EXPECT_EQ(host.valid, c.valid) << c.text;
        if (!c.valid)
            continue;
        EXPECT_EQ(host.host, c.host) << c.text;
        EXPECT_EQ(host.port, c.port) << c.text;
        EXPECT_EQ(host.user, c.user) << c.text;
        EXPECT_EQ(host.password, c.password) << c.text;
    }
    // HostText leaves out user and password. An IPv6 host gets its brackets back, so that its port
    // can be told from the address, and the default port 25 is not written.
    EXPECT_EQ(LParseMailHost("me:pw@[::1]:2525").HostText(), "[::1]:2525");
    EXPECT_EQ(LParseMailHost("smtp.example.com:me:pw").HostText(), "smtp.example.com");
}

// AddLine returns true once the reply is complete: "250-" announces more lines, "250 " is the
// last. Extension names match in either case, while their words keep the case they came in.
TEST(LSMTPReplyTest, CodesContinuationsAndExtensions) {
    LSMTPReplyParser parser;
    EXPECT_FALSE(parser.AddLine("250-test.invalid"));
    EXPECT_FALSE(parser.AddLine("250-STARTTLS"));
    EXPECT_FALSE(parser.AddLine("250-auth login PLAIN"));
    EXPECT_TRUE(parser.AddLine("250 HELP"));
    const LSMTPReply& reply = parser.Reply();
    EXPECT_EQ(reply.code, 250);
    EXPECT_TRUE(reply.HasExtension("starttls"));
    EXPECT_FALSE(reply.HasExtension("PIPELINING"));
    EXPECT_EQ(reply.ExtensionWords("AUTH"), (std::vector<std::string>{"login", "PLAIN"}));

    struct Case {
        const char* line;
        int code;
    };
    // Lines that end a reply, and the code each gives (0: none a step accepts).
    const Case cases[] = {{"220 ready", 220}, {"354", 354}, {"25", 0},      {"", 0},
                          {"abc def", 0},     {"250x", 0},  {"999 odd", 0}, {"235 ok", 235}};
    // Each line gets a parser of its own, as a parser gathers the lines of one reply.
    for (const Case& c : cases) {
        LSMTPReplyParser one;
        EXPECT_TRUE(one.AddLine(c.line)) << c.line;
        EXPECT_EQ(one.Reply().code, c.code) << c.line;
    }
}

TEST(LSMTPReplyTest, EndlessContinuationFails) {
    LSMTPReplyParser parser;
    size_t lines = 0;
    // Ends only because the parser gives up. The call that returns true is not counted in the
    // loop, hence the "+ 1" below. The code is then 0, although each line said 250.
    while (!parser.AddLine("250-more"))
        ++lines;
    EXPECT_EQ(lines + 1, LSMTPReplyParser::kMaxReplyLines);
    EXPECT_EQ(parser.Reply().code, 0);
}

TEST(LLineSplitterTest, KeepsTheStartOfALongLineAndConsumesTheRest) {
    LLineSplitter splitter;
    const std::string text = std::string(300, 'a') + "\r\nnext\n";
    // Feed stops after the first line feed and returns what it took: 300 letters, CR and LF make
    // 302, though only 259 letters are kept. The caller feeds the rest again from that offset.
    const size_t used = splitter.Feed(text);
    ASSERT_TRUE(splitter.IsComplete());
    EXPECT_EQ(used, 302u);
    EXPECT_EQ(splitter.Line(), std::string(259, 'a'));
    // The finished line has to be cleared before the next one is fed.
    splitter.Reset();
    splitter.Feed(std::string_view(text).substr(used));
    EXPECT_EQ(splitter.Line(), "next");

    // Carriage returns anywhere are dropped.
    LLineSplitter crs;
    crs.Feed("a\rb\r\r\n");
    EXPECT_EQ(crs.Line(), "ab");

    // 64 KiB without a line feed is no line at all.
    LLineSplitter endless;
    const std::string chunk(4096, 'x');
    size_t fed = 0;
    // The second condition ends the loop even if the splitter never fails, so a broken limit shows
    // as a failed test and not as a hang.
    while (!endless.HasFailed() && fed < 2 * LLineSplitter::kMaxLineBytes)
        fed += endless.Feed(chunk);
    EXPECT_TRUE(endless.HasFailed());
    EXPECT_FALSE(endless.IsComplete());
    // The failure may come up to one chunk past the limit, as the text is fed 4096 bytes at a
    // time.
    EXPECT_LE(fed, LLineSplitter::kMaxLineBytes + chunk.size());
}

TEST(LMimeMessageTest, Base64LinesOf76) {
    EXPECT_EQ(LBase64Encode(std::string_view("")), "");
    // One byte left over gives two characters and "==", two give three and "=", and three need no
    // padding.
    EXPECT_EQ(LBase64Encode(std::string_view("f")), "Zg==");
    EXPECT_EQ(LBase64Encode(std::string_view("fo")), "Zm8=");
    EXPECT_EQ(LBase64Encode(std::string_view("foo")), "Zm9v");
    EXPECT_EQ(LBase64Encode(std::string_view("foobar")), "Zm9vYmFy");
    std::vector<uint8_t> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    const std::string lines = LBase64Lines(bytes);
    // 200 bytes: three full lines of 57 bytes, then 29.
    ASSERT_EQ(lines.size(), 3 * 78 + 40 + 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines.substr(size_t(i) * 78 + 76, 2), "\r\n");
    EXPECT_EQ(lines.substr(lines.size() - 2), "\r\n");
    // No bytes give no line at all, not a lone CRLF.
    EXPECT_TRUE(LBase64Lines({}).empty());
}

TEST(LMimeMessageTest, DateInEnglishWithTheZoneOnOneSide) {
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 are March 2026; tm_wday 2 is
    // Tuesday.
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 2;
    time.tm_mday = 3;
    time.tm_wday = 2;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    // The offset is in seconds east of UTC. -12600 must give one sign before both parts, "-0330";
    // hours and minutes divided out of the negative number would each carry their own.
    EXPECT_EQ(LMailDate(time, -(3 * 3600 + 30 * 60)), "Tue, 03 Mar 2026 14:05:09 -0330");
    EXPECT_EQ(LMailDate(time, 5 * 3600 + 45 * 60), "Tue, 03 Mar 2026 14:05:09 +0545");
    EXPECT_EQ(LMailDate(time, 0), "Tue, 03 Mar 2026 14:05:09 +0000");
    // The zone of now: a half-hour zone behind UTC, whatever the locale says of names.
    setenv("TZ", "NST+3:30", 1);
    tzset();
    const std::string now = LMailDateNow();
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(now.substr(now.size() - 5), "-0330") << now;
}

TEST(LMimeMessageTest, BoundaryBodyAndHeaders) {
    EXPECT_EQ(LChooseBoundary("hello"), "gc0p4Jq0M2Yt08jU534c0");
    // The last digit counts up until the boundary does not occur in the text: 0 and 1 are taken,
    // so 2 is chosen.
    EXPECT_EQ(LChooseBoundary("gc0p4Jq0M2Yt08jU534c0 gc0p4Jq0M2Yt08jU534c1"),
              "gc0p4Jq0M2Yt08jU534c2");
    // Line ends become CRLF first, then every line's leading full stop is doubled, the first
    // line's too.
    EXPECT_EQ(LMailBodyText(".x\n.\r\nline\r.y\r\nz."), "..x\r\n..\r\nline\r\n..y\r\nz.");
    EXPECT_EQ(LAttachmentContentType("a.WAV"), "audio/wav");
    EXPECT_EQ(LAttachmentContentType("a.mp3"), "audio/mpeg");
    EXPECT_EQ(LAttachmentContentType("a.ogg"), "application/octet-stream");
    EXPECT_NE(LAttachmentHeaders("b", "take 1.wav").find("filename=\"take 1.wav\""),
              std::string::npos);
    // A name outside ASCII takes the extended form, its UTF-8 bytes C3 and A9 percent-encoded.
    EXPECT_NE(LAttachmentHeaders("b", "caf\xc3\xa9.wav").find("filename*=utf-8''caf%C3%A9.wav"),
              std::string::npos);
    EXPECT_EQ(LHeaderText("plain"), "plain");
    EXPECT_EQ(LHeaderText("\xc3\xa9"), "=?utf-8?B?w6k=?=");
    // Blanks around an address are trimmed and empty entries between commas dropped.
    EXPECT_EQ(LSplitRecipients(" a@x.org, ,b@y.org ,"),
              (std::vector<std::string>{"a@x.org", "b@y.org"}));
}

TEST(LMimeMessageTest, FieldChecksNameTheField) {
    // The checks return the message for the user, or nothing when the text is fine, so
    // EXPECT_FALSE means accepted.
    EXPECT_FALSE(LCheckFieldText("fine text", "subject"));
    EXPECT_EQ(LCheckFieldText("a\r\nRCPT TO:<b@x>", "subject").value_or(""),
              "The subject contains a line break or another control character.");
    // The length is given because a plain literal would end at the NUL and the check would see
    // just "a".
    EXPECT_TRUE(LCheckFieldText(std::string("a\0b", 3), "subject"));
    EXPECT_FALSE(LCheckMailAddress("me@example.com", "reply-to address"));
    // Spaces, angle brackets and line breaks could end the address early in an SMTP command, and a
    // leading "-" could pass for an option.
    for (const char* bad : {"", "-oProxyCommand=x@y", "a b@x", "<a@x>", "a@x>\r\nDATA", "a>@x"})
        EXPECT_TRUE(LCheckMailAddress(bad, "recipient address")) << bad;
}

} // namespace
} // namespace sonetto
