// "keys.dat" as bytes: what the writer makes of a list, what the reader makes of whole and of
// damaged files, and that a write replaces the old file only with a complete one.
#include "projects/LKeysFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/LFileSizeLimit.h"
#include "support/LTempDir.h"

namespace sonetto {
namespace {

using test::LTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::vector<uint8_t> Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A record's bytes: key code, count byte, ids.
std::vector<uint8_t> Record(uint32_t key, uint8_t count, const std::vector<uint32_t>& ids) {
    std::vector<uint8_t> bytes = Le32(key);
    bytes.push_back(count);
    for (uint32_t id : ids) {
        const auto b = Le32(id);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

LSEMacroKeys Macro(uint32_t key, std::vector<uint32_t> ids) {
    LSEMacroKeys entry{key, {}};
    for (uint32_t id : ids)
        entry.commands.push_back({id});
    return entry;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

TEST(KeysFile, AHandBuiltListIsWrittenAndReadBack) {
    std::vector<uint32_t> many(300);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = 4000 + uint32_t(i);
    const LSEMacroKeysList keys = {
        Macro(0x30046, {2007, 4001}), // Ctrl+Alt+F: Select All, Amplify
        Macro(0x78, {}),              // F9 without commands
        Macro(0x42, many),            // B with 300 commands
    };
    const std::vector<uint8_t> bytes = KeysFileBytes(keys);
    const std::vector<uint8_t> head =
        Join({{0}, Record(0x30046, 2, {2007, 4001}), Record(0x78, 0, {})});
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(head.size())), head);
    // The count byte is 255 and exactly 255 ids follow it, never 300 & 0xFF with 300 ids.
    EXPECT_EQ(bytes[head.size() + 4], 255);
    EXPECT_EQ(bytes.size(), head.size() + 5 + 4 * 255);

    LTempDir dir;
    const std::string path = dir.File("keys.dat");
    ASSERT_TRUE(WriteKeysFile(path, keys));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"keys.dat"})
        << "no temporary file is left behind";
    LSEMacroKeysList back;
    ASSERT_EQ(ReadKeysFile(path, back), LKeysFileState::kRead);
    LSEMacroKeysList expected = keys;
    expected[2].commands.resize(255);
    EXPECT_EQ(back, expected);
}

TEST(KeysFile, DamagedFilesGiveTheirListOrTheVersionState) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        LKeysFileState state;
        LSEMacroKeysList keys;
    };
    const std::vector<uint8_t> good = Record(0x30046, 1, {2007});
    std::vector<uint8_t> cutKey = Join({{0}, good, {0x41, 0x00, 0x02}});
    const Case cases[] = {
        {"empty", {}, LKeysFileState::kWrongVersion, {}},
        {"version 1", Join({{1}, good}), LKeysFileState::kWrongVersion, {}},
        {"no records", {0}, LKeysFileState::kRead, {}},
        {"a cut key code", cutKey, LKeysFileState::kRead, {Macro(0x30046, {2007})}},
        {"no count byte", Join({{0}, Le32(0x41)}), LKeysFileState::kRead, {Macro(0x41, {})}},
        {"cut ids",
         Join({{0}, Record(0x41, 3, {2007, 4001}), {0x02, 0x0F}}),
         LKeysFileState::kRead,
         {Macro(0x41, {2007, 4001})}},
        {"any ids",
         Join({{0}, Record(0x41, 2, {1010, 1048})}),
         LKeysFileState::kRead,
         {Macro(0x41, {1010, 1048})}},
    };
    for (const Case& c : cases) {
        LSEMacroKeysList keys = {Macro(1, {2})}; // replaced
        EXPECT_EQ(ParseKeysFile(c.bytes, keys), c.state) << c.what;
        EXPECT_EQ(keys, c.keys) << c.what;
    }

    // 2 MiB of records without commands: only the first MiB counts (1 MiB - 1 byte of
    // five-byte records after the version byte).
    std::vector<uint8_t> huge(2u << 20, 0);
    LTempDir dir;
    const std::string path = dir.File("keys.dat");
    WriteFileBytes(path, huge);
    LSEMacroKeysList keys;
    ASSERT_EQ(ReadKeysFile(path, keys), LKeysFileState::kRead);
    EXPECT_EQ(keys.size(), ((1u << 20) - 1) / 5);

    // Nothing there, a folder and a pipe: no file to read, and no wait for a writer.
    EXPECT_EQ(ReadKeysFile(dir.File("missing.dat"), keys), LKeysFileState::kCannotOpen);
    EXPECT_EQ(ReadKeysFile(dir.Path(), keys), LKeysFileState::kCannotOpen);
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_EQ(ReadKeysFile(dir.File("pipe"), keys), LKeysFileState::kCannotOpen);
    EXPECT_TRUE(keys.empty());
}

TEST(KeysFile, AFailedWriteKeepsTheOldFile) {
    LTempDir dir;
    const std::string path = dir.File("keys.dat");
    const LSEMacroKeysList old = {Macro(0x30046, {2007})};
    ASSERT_TRUE(WriteKeysFile(path, old));
    const std::vector<uint8_t> oldBytes = ReadFileBytes(path);

    const LSEMacroKeysList bigger = {Macro(0x41, std::vector<uint32_t>(200, 2007))};
    {
        test::LFileSizeLimit full(64); // the disk fills up while the new file is written
        EXPECT_FALSE(WriteKeysFile(path, bigger));
    }
    EXPECT_EQ(ReadFileBytes(path), oldBytes);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"keys.dat"});
    EXPECT_FALSE(WriteKeysFile(dir.File("no/such/folder/keys.dat"), old));
}

} // namespace
} // namespace sonetto
