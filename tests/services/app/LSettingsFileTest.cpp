/*
 * Checks the in-memory form of the settings file: Parse reads INI text into sections of named
 * values, Find, Set and Remove work on them, and Serialize writes them out again. Parsing is all
 * or nothing, so one bad line leaves the object empty. Names compare without case, and arbitrary
 * text has to come through Serialize and Parse unchanged.
 */
#include "app/LSettingsFile.h"

#include <gtest/gtest.h>

#include <string>

namespace sonetto {
namespace {

TEST(LSettingsFile, ReadsHandEditedText) {
    LSettingsFile file;
    // Blanks around section names, value names and values are dropped, but the one inside "My
    // Music" stays. Both line endings may be mixed, and ";" or "#" starts a comment line.
    ASSERT_TRUE(file.Parse("; written by hand\r\n"
                           "\n"
                           "  [ Settings ]  \r\n"
                           "  PlayWhenOpen = 0 \r\n"
                           "# a comment\n"
                           "OpenFileDir=/home/me/My Music\n"
                           "[Components\\lame]\n"
                           "Path=/usr/bin/lame")); // no final line end
    ASSERT_NE(file.Find("settings", "playwhenopen"), nullptr);
    EXPECT_EQ(*file.Find("settings", "playwhenopen"), "0");
    EXPECT_EQ(*file.Find("Settings", "OpenFileDir"), "/home/me/My Music");
    ASSERT_NE(file.Find("Components\\lame", "Path"), nullptr);
    EXPECT_EQ(*file.Find("Components\\lame", "Path"), "/usr/bin/lame");
    // The name Path does exist, but in another section; a lookup stays within the one it is given.
    EXPECT_EQ(file.Find("Settings", "Path"), nullptr);
    EXPECT_EQ(file.Find("Player", "Device"), nullptr);
}

TEST(LSettingsFile, AByteOrderMarkIsNoPartOfTheFirstLine) {
    LSettingsFile file;
    ASSERT_TRUE(file.Parse("\xEF\xBB\xBF[Settings]\r\nPlayWhenOpen=0\r\n"));
    ASSERT_NE(file.Find("Settings", "PlayWhenOpen"), nullptr);
    EXPECT_EQ(*file.Find("Settings", "PlayWhenOpen"), "0");
    // Only at the start: elsewhere it is text of a line.
    EXPECT_FALSE(file.Parse("[Settings]\n\xEF\xBB\xBF[Other]\n"));
}

TEST(LSettingsFile, DamagedTextReadsAsNothing) {
    const char* damaged[] = {
        "[Settings]\nPlayWhenOpen\n",           // a line without "="
        "PlayWhenOpen=1\n[Settings]\n",         // a value before any section
        "[Settings]\n=1\n",                     // an empty name
        "[Settings\nA=1\n",                     // an unfinished section line
        "[]\nA=1\n",                            // an empty section name
        "[Settings]\nA=1\n\x01\x02\x03garbage", // binary rubbish after good lines
    };
    for (const char* text : damaged) {
        LSettingsFile file;
        EXPECT_FALSE(file.Parse(text)) << text;
        // The last case has a good A=1 before the rubbish and must still come out empty, so a
        // caller cannot mistake half a file for a whole one.
        EXPECT_TRUE(file.Empty()) << text;
    }
    LSettingsFile withNul;
    // The length of 12 is needed because a string built from the pointer alone would end at the
    // NUL.
    EXPECT_FALSE(withNul.Parse(std::string("[S]\nA=1\0B=2\n", 12)));
    EXPECT_TRUE(withNul.Empty());
}

TEST(LSettingsFile, AnyTextSurvivesARoundTrip) {
    const std::string texts[] = {
        "",
        "plain",
        " leading and trailing spaces ",
        "\ttabs\t",
        "a=b=c",
        "two\nlines\r\n",
        "back\\slash \\n not a newline \\x41",
        "[looks like a section]",
        "; looks like a comment",
        std::string("nul \0 inside", 12),
        "\x7f\x1b[2J",
        "Grüße, 日本語",
    };
    LSettingsFile file;
    // The counter keeps names apart and lets the second loop rebuild the same ones, so both loops
    // must walk the texts in the same order.
    int n = 0;
    for (const std::string& text : texts) {
        // The same texts as section names, value names and values.
        const std::string name = text.empty() ? "empty" : text;
        EXPECT_TRUE(file.Set(name, "v" + std::to_string(n), text));
        EXPECT_TRUE(file.Set("Values", name + std::to_string(n), text));
        ++n;
    }
    const std::string serialized = file.Serialize();
    LSettingsFile back;
    ASSERT_TRUE(back.Parse(serialized)) << serialized;
    EXPECT_EQ(back.ValueCount(), file.ValueCount());
    // Equal output after a second pass shows that escaping does not pile up and that the order of
    // sections and values is kept.
    EXPECT_EQ(back.Serialize(), serialized);
    n = 0;
    for (const std::string& text : texts) {
        const std::string name = text.empty() ? "empty" : text;
        const std::string* value = back.Find(name, "v" + std::to_string(n));
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(*value, text);
        value = back.Find("Values", name + std::to_string(n));
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(*value, text);
        ++n;
    }
}

TEST(LSettingsFile, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    LSettingsFile file;
    EXPECT_TRUE(file.Set("SendFTP", "FtpUserName", "anne"));
    // Set reports whether a value changed, so equal text under another spelling gives false.
    EXPECT_FALSE(file.Set("sendftp", "FTPUSERNAME", "anne")); // no change
    EXPECT_TRUE(file.Set("SENDFTP", "FTPUserName", "bob"));
    EXPECT_EQ(file.ValueCount(), 1u);
    EXPECT_EQ(file.Serialize(), "[SendFTP]\nFtpUserName=bob\n");
    EXPECT_TRUE(file.Remove("sendFtp", "ftpusername"));
    EXPECT_FALSE(file.Remove("sendFtp", "ftpusername"));
    // Removing the last value leaves its section behind.
    EXPECT_EQ(file.Serialize(), "[SendFTP]\n");
    EXPECT_FALSE(file.Set("", "A", "1"));
    EXPECT_FALSE(file.Set("S", "", "1"));
}

TEST(LSettingsFile, RepeatedNamesKeepTheLastValueAndSectionsMerge) {
    LSettingsFile file;
    ASSERT_TRUE(file.Parse("[A]\nx=1\n[B]\ny=2\n[a]\nX=3\nz=4\n"));
    EXPECT_EQ(*file.Find("A", "x"), "3");
    EXPECT_EQ(*file.Find("A", "z"), "4");
    // The later [a] joins [A], and X=3 replaces the value of x in its old place, under the
    // spelling seen first. Sections are parted by a blank line.
    EXPECT_EQ(file.Serialize(), "[A]\nx=3\nz=4\n\n[B]\ny=2\n");
}

} // namespace
} // namespace sonetto
