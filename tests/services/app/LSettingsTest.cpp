/*
 * Checks the settings functions against a real file in a temporary home. Writes go through the
 * settings calls and are compared with the raw bytes on disk, or the file is changed behind their
 * back and read again, since reads must follow the file as it stands. Missing, damaged and
 * unreadable files are told apart: all three read as defaults, but a write creates the first, sets
 * the second aside and refuses the third. The last tests cover the raw audio store and records
 * read through a field table.
 */
#include "app/LSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>

#include "app/LSettingKeys.h"
#include "app/LSettingsFile.h"
#include "app/LSettingsRawStore.h"
#include "app/LSettingsRecord.h"
#include "support/LTempSettings.h"

namespace sonetto {
namespace {

using test::LTempSettings;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Reads the file without the settings code, so expectations about its exact text do not depend on
// the parser under test.
std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Plays the part of another program changing the file. The folder is created first, because it
// does not exist before the first settings write.
void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, {text.begin(), text.end()});
}

// A set is returned because directory_iterator gives entries in no fixed order.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Google Test builds a new fixture object for each test, so no test sees settings left by another.
class SettingsTest : public ::testing::Test {
protected:
    LTempSettings home;
};

TEST_F(SettingsTest, StoreLivesInTheConfigFolder) {
    EXPECT_EQ(SettingsFilePath(), home.SettingsFile());
    ASSERT_TRUE(SettingsWriteText("Settings", "OpenFileDir", "/music"));
    // The file is the documented INI form, one section per key.
    EXPECT_EQ(ReadText(home.SettingsFile()), "[Settings]\nOpenFileDir=/music\n");
    // Only the file and the writers' lock stay behind, no temporary files.
    EXPECT_EQ(FilesIn(home.SettingsFolder()),
              (std::set<std::string>{"settings.ini", "settings.ini.lock"}));
}

TEST_F(SettingsTest, FallsBackToHomeWhenTheVariableIsUnsetOrRelative) {
    const char* oldHome = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // replaced the variable.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.Root().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), home.Root() + "/.config/Halvorn Sonics/Sonetto/settings.ini");
    // A relative path is treated like an unset variable, so the location does not depend on the
    // current folder.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(SettingsFilePath(), home.Root() + "/.config/Halvorn Sonics/Sonetto/settings.ini");
    // The environment belongs to the whole process, so the later tests need HOME back.
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SettingsTest, MissingFileAndSectionGiveDefaults) {
    EXPECT_EQ(SettingsRead(keys::Settings::kFilterName), "HighPass");
    EXPECT_EQ(SettingsRead(keys::Recorder::kThreshold), -24);
    EXPECT_TRUE(SettingsRead(keys::Settings::kPlayWhenOpen));
    EXPECT_FALSE(SettingsRead(keys::Recorder::kVor));
    // A default given in the call takes precedence over the one declared with the key.
    EXPECT_EQ(SettingsRead(keys::Settings::kWorkingFolder, "/work/current"), "/work/current");
    // Reading creates nothing.
    EXPECT_FALSE(std::filesystem::exists(home.ConfigHome()));

    // Now the file exists, which leaves two other ways to miss a value: the Settings section is
    // absent, and Player is there without its volume.
    ASSERT_TRUE(SettingsWriteInteger("Player", "Device", 2));
    EXPECT_EQ(SettingsRead(keys::Settings::kFilterName), "HighPass");
    EXPECT_EQ(SettingsRead(keys::Player::kVolumeDB), 0);
    EXPECT_EQ(SettingsRead(keys::Player::kDevice), 2);
}

// The reader skips leading blanks, takes one sign and then digits up to the first other character.
// So "12abc" gives 12, "0x10" stops at the x and gives 0, and "- 5" gives 0 because no digit
// follows the sign. Numbers out of range are clamped to the nearest end of int32_t.
TEST_F(SettingsTest, IntegersParseAsTheStoreAlwaysHas) {
    const struct {
        const char* stored;
        int32_t read;
    } cases[] = {
        {"42", 42},
        {"-20", -20},
        {"+7", 7},
        {"  \t 15", 15},
        {"12abc", 12},
        {"abc", 0},
        {"- 5", 0},
        {"0x10", 0},
        {" ", 0},
        {"2147483647", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SettingsWriteText("StoredValues", "EchoGain", c.stored));
        // The default of 77 is none of the expected numbers, so a reader that fell back to it
        // would be noticed. Even a single blank counts as a stored value and gives 0.
        EXPECT_EQ(SettingsReadInteger("StoredValues", "EchoGain", 77), c.read) << c.stored;
    }
    // Only a missing or empty value gives the default.
    ASSERT_TRUE(SettingsWriteText("StoredValues", "EchoGain", ""));
    EXPECT_EQ(SettingsRead(keys::StoredValues::kEchoGain), 50);
    ASSERT_TRUE(SettingsDeleteValue("StoredValues", "EchoGain"));
    EXPECT_EQ(SettingsRead(keys::StoredValues::kEchoGain), 50);

    ASSERT_TRUE(SettingsWrite(keys::Settings::kAutoTrimThreshold, -20));
    EXPECT_EQ(SettingsReadText("Settings", "AutoTrimThreshold", ""), "-20");
    // The default of 5 is ignored because a value is stored.
    EXPECT_EQ(SettingsRead(keys::Settings::kAutoTrimThreshold, 5), -20);
}

// The cases fit one rule: a text that begins with the character 0 is false and other text is true.
// Words carry no meaning, so "no" and "false" are true, and so is " 0", whose first character is a
// blank.
TEST_F(SettingsTest, FlagsParseAsTheStoreAlwaysHas) {
    const struct {
        const char* stored;
        bool read;
    } cases[] = {
        {"0", false},  {"00", false}, {"0 yes", false}, {"1", true},
        {"yes", true}, {"no", true},  {" 0", true},     {"false", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SettingsWriteText("Settings", "PlayWhenOpen", c.stored));
        // The opposite of the expected result is passed as the default, so falling back to it
        // fails the test.
        EXPECT_EQ(SettingsReadFlag("Settings", "PlayWhenOpen", !c.read), c.read) << c.stored;
    }
    ASSERT_TRUE(SettingsWriteText("Settings", "PlayWhenOpen", ""));
    EXPECT_TRUE(SettingsReadFlag("Settings", "PlayWhenOpen", true));
    EXPECT_FALSE(SettingsReadFlag("Settings", "PlayWhenOpen", false));

    ASSERT_TRUE(SettingsWrite(keys::Settings::kPlayWhenOpen, false));
    EXPECT_EQ(SettingsReadText("Settings", "PlayWhenOpen", ""), "0");
    ASSERT_TRUE(SettingsWrite(keys::Settings::kPlayWhenOpen, true));
    EXPECT_EQ(SettingsReadText("Settings", "PlayWhenOpen", ""), "1");
}

TEST_F(SettingsTest, TextsLongerThan259CharactersReadAsTheDefault) {
    // One text is exactly at the limit and the other is one character above it; different letters
    // keep them from being confused.
    const std::string longest(kMaxSettingTextChars, 'a');
    const std::string tooLong(kMaxSettingTextChars + 1, 'b');
    ASSERT_TRUE(SettingsWriteText("Settings", "SaveAsDir", longest));
    EXPECT_EQ(SettingsReadText("Settings", "SaveAsDir", "default"), longest);
    ASSERT_TRUE(SettingsWriteText("Settings", "SaveAsDir", tooLong));
    EXPECT_EQ(SettingsReadText("Settings", "SaveAsDir", "default"), "default");
    // A number or flag read through such a text gets its default, too.
    EXPECT_EQ(SettingsReadInteger("Settings", "SaveAsDir", 9), 9);
    // The long text is kept as written; a later write replaces it.
    EXPECT_NE(ReadText(home.SettingsFile()).find(tooLong), std::string::npos);
}

TEST_F(SettingsTest, NamesCompareWithoutCase) {
    ASSERT_TRUE(SettingsWrite(keys::SendFTP::kFtpUserName, "anne"));
    EXPECT_EQ(SettingsReadText("SENDFTP", "FTPUserName", ""), "anne");
    ASSERT_TRUE(SettingsWriteText("sendftp", "FTPUSERNAME", "bob"));
    EXPECT_EQ(SettingsRead(keys::SendFTP::kFtpUserName), "bob");
    // The second write used other capitals, yet the file keeps the spelling of the first.
    EXPECT_EQ(ReadText(home.SettingsFile()), "[SendFTP]\nFtpUserName=bob\n");
}

// The two section names differ by one letter and share value names, so a mix-up would be easy to
// overlook. Each write is checked by reading the same name from the other section, which must
// still give its own default.
TEST_F(SettingsTest, StoreValuesAndStoredValuesAreDifferentSections) {
    ASSERT_TRUE(SettingsWrite(keys::StoreValues::kConvertSampleRate, 8000));
    EXPECT_EQ(SettingsRead(keys::StoredValues::kConvertSampleRate), 44100);
    ASSERT_TRUE(SettingsWrite(keys::StoredValues::kConvertChannel, 2));
    EXPECT_EQ(SettingsRead(keys::StoreValues::kConvertChannel), 1);
    EXPECT_EQ(SettingsRead(keys::StoreValues::kConvertSampleRate), 8000);
}

TEST_F(SettingsTest, EveryReadSeesTheFileAsItIsNow) {
    ASSERT_TRUE(SettingsWrite(keys::Settings::kPlaySpeed, 3));
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 3);
    // Another program (or a user with an editor) changes the file.
    WriteText(home.SettingsFile(), "[settings]\r\n  playspeed = 5\r\n");
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 5);
    std::filesystem::remove(home.SettingsFile());
    // With the file gone the default of 1 returns, so the 5 read before was not kept in memory.
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 1);
}

TEST_F(SettingsTest, TextsOfEveryKindRoundTrip) {
    // Line breaks and backslashes are the hard ones here, as the file holds one value per line and
    // needs them escaped.
    const std::string texts[] = {" spaced ", "a=b", "line\nbreak", "C:\\old\\path", "[x]", "日本"};
    for (const std::string& text : texts) {
        ASSERT_TRUE(SettingsWriteText("Email", "MailSMTPHost", text));
        EXPECT_EQ(SettingsRead(keys::Email::kMailSMTPHost), text);
    }
    // A text ends at a NUL byte, as a stored string value always has.
    ASSERT_TRUE(SettingsWriteText("Email", "MailSMTPHost", std::string("host\0rest", 9)));
    EXPECT_EQ(SettingsRead(keys::Email::kMailSMTPHost), "host");
}

TEST_F(SettingsTest, LowerLevelKeysAndDeletion) {
    EXPECT_EQ(SettingsReadKeyText("Components\\lame", "Path", "lame"), "lame");
    ASSERT_TRUE(SettingsWriteText("Components\\lame", "Path", "/opt/lame/bin/lame"));
    EXPECT_EQ(SettingsReadKeyText("components\\LAME", "path", "lame"), "/opt/lame/bin/lame");
    ASSERT_TRUE(SettingsDeleteValue("Components\\lame", "PATH"));
    EXPECT_EQ(SettingsReadKeyText("Components\\lame", "Path", "lame"), "lame");
    // Deleting succeeds when the value is absent afterwards, whether or not it was there before.
    EXPECT_TRUE(SettingsDeleteValue("Components\\lame", "Path")); // already gone
    EXPECT_TRUE(SettingsDeleteValue("NoSuchKey", "Path"));
    // An empty section or value name has no place in the file format, so the write is refused.
    EXPECT_FALSE(SettingsWriteText("", "Path", "x"));
    EXPECT_FALSE(SettingsWriteText("Components\\lame", "", "x"));
}

TEST_F(SettingsTest, DamagedFileReadsAsDefaultsAndIsKept) {
    const std::string damaged = "[Settings]\nPlaySpeed=4\n\x01\x02 not a settings line\n";
    WriteText(home.SettingsFile(), damaged);
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 1);

    // Deleting from a damaged file changes nothing, so the file stays where it is.
    ASSERT_TRUE(SettingsDeleteValue("Settings", "PlaySpeed"));
    EXPECT_EQ(ReadText(home.SettingsFile()), damaged);

    // The first write starts a new file and keeps the damaged one beside it, whole.
    ASSERT_TRUE(SettingsWrite(keys::Settings::kSoundOutDevice, 2));
    EXPECT_EQ(SettingsRead(keys::Settings::kSoundOutDevice), 2);
    // The readable PlaySpeed=4 is not carried over to the new file, so the default of 1 still
    // applies; the old value survives only in the copy.
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 1);
    EXPECT_EQ(ReadText(home.SettingsFile() + ".damaged"), damaged);

    // A second damage does not overwrite the first copy.
    WriteText(home.SettingsFile(), "garbage\n");
    ASSERT_TRUE(SettingsWrite(keys::Settings::kSoundOutDevice, 3));
    EXPECT_EQ(ReadText(home.SettingsFile() + ".damaged"), damaged);
    EXPECT_EQ(ReadText(home.SettingsFile() + ".damaged.1"), "garbage\n");
    EXPECT_EQ(ReadText(home.SettingsFile()), "[Settings]\nSoundOutDevice=3\n");
}

TEST_F(SettingsTest, FilesOtherEditorsMadeStillRead) {
    // A byte-order mark in front, and a file of many megabytes (a long hand-kept list).
    WriteText(home.SettingsFile(), "\xEF\xBB\xBF[Settings]\nPlaySpeed=3\n");
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 3);
    std::string large = "[Settings]\nPlaySpeed=2\n[Presets]\n";
    // Each line is a little over 110 bytes, so the loop adds about 55 thousand values before the
    // text passes 6 MiB.
    for (int i = 0; large.size() < 6 * 1024 * 1024; ++i)
        large += "Preset" + std::to_string(i) + "=" + std::string(100, 'p') + "\n";
    WriteText(home.SettingsFile(), large);
    EXPECT_EQ(SettingsRead(keys::Settings::kPlaySpeed), 2);
    ASSERT_TRUE(SettingsWrite(keys::Settings::kSoundOutDevice, 1));
    // Size alone must not count as damage. The write also has to carry the untouched Presets
    // section over in full.
    EXPECT_FALSE(std::filesystem::exists(home.SettingsFile() + ".damaged"));
    EXPECT_EQ(SettingsReadText("Presets", "Preset0", ""), std::string(100, 'p'));
}

TEST_F(SettingsTest, AFifoOrADeviceInThePlaceOfTheFileIsRefusedAtOnce) {
    // Neither blocks: no writer ever comes to the FIFO, and /dev/zero never ends.
    std::filesystem::create_directories(std::filesystem::path(home.SettingsFile()).parent_path());
    // Opening a FIFO for reading normally waits for a writer, so a plain open would hang the test
    // here.
    ASSERT_EQ(::mkfifo(home.SettingsFile().c_str(), 0600), 0);
    EXPECT_EQ(SettingsRead(keys::MainWindow::kWidth), 740);
    EXPECT_FALSE(SettingsWrite(keys::MainWindow::kWidth, 800));
    std::filesystem::remove(home.SettingsFile());
    std::filesystem::create_symlink("/dev/zero", home.SettingsFile());
    EXPECT_EQ(SettingsRead(keys::MainWindow::kWidth), 740);
    EXPECT_FALSE(SettingsWrite(keys::MainWindow::kWidth, 800));
    // The link itself must survive, which shows that the refused write did not replace it with a
    // new file.
    EXPECT_TRUE(std::filesystem::is_symlink(home.SettingsFile()));
}

// Unlike a damaged file, whose bytes can be read and copied aside, this one yields nothing to
// keep, so the write has to fail instead of starting afresh.
TEST_F(SettingsTest, UnreadableFileIsNeverWritten) {
    // A folder where the file should be cannot be read as settings, nor replaced by a write.
    std::filesystem::create_directories(home.SettingsFile());
    EXPECT_EQ(SettingsRead(keys::MainWindow::kWidth), 740);
    EXPECT_FALSE(SettingsWrite(keys::MainWindow::kWidth, 800));
    EXPECT_TRUE(std::filesystem::is_directory(home.SettingsFile()));
    EXPECT_EQ(SettingsRead(keys::MainWindow::kWidth), 740);
}

TEST_F(SettingsTest, WriteKeepsTheFilesPermissions) {
    ASSERT_TRUE(SettingsWriteText("SendFTP", "FtpServer", "ftp.example.org"));
    struct stat info {};
    ASSERT_EQ(stat(home.SettingsFile().c_str(), &info), 0);
    // The mask strips the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u); // a new file is private to the user
    // Mode 0640 differs from the 0600 of a new file, so a write that merely created a fresh file
    // would be caught.
    ASSERT_EQ(chmod(home.SettingsFile().c_str(), 0640), 0);
    ASSERT_TRUE(SettingsWriteText("SendFTP", "FtpServer", "ftp.example.com"));
    ASSERT_EQ(stat(home.SettingsFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace
} // namespace sonetto

namespace sonetto {
namespace {

// LSettingsRawStore links LRawSettings to the same settings file. Loading from a section that was
// not stored gives the defaults of that section, and stored values can be read back by the general
// functions under the section's name.
TEST(LSettingsRawStore, RawAndVoxSettingsLiveInTheirSections) {
    test::LTempSettings settings;
    LSettingsRawStore store;
    EXPECT_EQ(LRawSettings::Load(store, LRawSettings::kVoxSection),
              LRawSettings::Defaults("VoxAudio"));
    LRawSettings raw = LRawSettings::Defaults(LRawSettings::kRawSection);
    raw.sampleRate = 22050;
    raw.channels = 2;
    raw.Store(store, LRawSettings::kRawSection);
    EXPECT_EQ(SettingsReadInteger("RawAudio", "SampleRate", 0), 22050);
    EXPECT_EQ(SettingsReadInteger("rawaudio", "channels", 0), 2);
    // Comparing the whole record also covers the fields that were stored with their default
    // values.
    EXPECT_EQ(LRawSettings::Load(store, LRawSettings::kRawSection), raw);
}

// A record read through its field table: every width, the defaults of missing values, stored
// numbers narrowed to the member as the readers always did, and the store written back whole.
TEST_F(SettingsTest, RecordsReadAndStoreEveryFieldOfTheirTable) {
    struct Record {
        bool flag = false;
        uint8_t small = 0;
        uint16_t medium = 0;
        int32_t large = 0;
        int32_t unnamed = 7; // not in the table: keeps the record's default
    };
    constexpr std::string_view kSection = "RecordTest";
    constexpr LSettingFlag kFlag{kSection, "Flag", true};
    constexpr LSettingInteger kSmall{kSection, "Small", 5};
    constexpr LSettingInteger kMedium{kSection, "Medium", 6};
    constexpr LSettingInteger kLarge{kSection, "Large", -8};
    // Each entry pairs a key, which brings the name and the default, with the member it fills. A
    // member without an entry is neither read nor written.
    constexpr LSettingField<Record> kFields[] = {{kFlag, &Record::flag},
                                                 {kSmall, &Record::small},
                                                 {kMedium, &Record::medium},
                                                 {kLarge, &Record::large}};

    Record defaults = SettingsReadRecord<Record>(kFields);
    EXPECT_TRUE(defaults.flag);
    EXPECT_EQ(defaults.small, 5);
    EXPECT_EQ(defaults.medium, 6);
    EXPECT_EQ(defaults.large, -8);
    EXPECT_EQ(defaults.unnamed, 7);

    SettingsWriteInteger(kSection, "Small", 300); // a hand-edited value wider than its member
    // Only the low 8 bits fit the uint8_t member: 300 - 256 = 44.
    EXPECT_EQ(SettingsReadRecord<Record>(kFields).small, 44);

    // The flag is the opposite of its default, so a lost write would show, and 200 and 60000 would
    // turn negative if they passed through signed types of the same width.
    const Record stored{false, 200, 60000, -123456, 1};
    SettingsStoreRecord<Record>(stored, kFields);
    const Record back = SettingsReadRecord<Record>(kFields);
    EXPECT_FALSE(back.flag);
    EXPECT_EQ(back.small, 200);
    EXPECT_EQ(back.medium, 60000);
    EXPECT_EQ(back.large, -123456);
    // The 1 in the stored record was not written, so the new record keeps the 7 from its own
    // initializer.
    EXPECT_EQ(back.unnamed, 7);
    EXPECT_EQ(SettingsReadText(kSection, "Flag", ""), "0");
}

} // namespace
} // namespace sonetto
