// The pieces of bookmarks, regions and their files that stand alone: export file names, ms and
// frames at the limits, text fields cut at character boundaries, paths made absolute, and a file
// replaced only once complete.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/LPath.h"
#include "base/LReplacingFile.h"
#include "base/LText.h"
#include "projects/LBookmarkListFile.h"
#include "projects/LMarks.h"
#include "projects/LProjectRecords.h"
#include "support/LTempDir.h"

namespace sonetto {
namespace {

// Unwanted characters are dropped, not replaced, so a name can come out empty and different names
// can become the same. Both UTF-8 bytes of the "é" go, and the result ends at 259 bytes.
TEST(Marks, ExportFileNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c", "abc"},
        {"...", ""},
        {"<>:\"/\\|?*", ""},
        {"Intro v1.2", "Intro v12"},
        {"tab\there", "tabhere"},
        {"Café", "Caf"},
        {std::string(300, 'x'), std::string(259, 'x')},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(LRegionFileName(name), file) << name;
    EXPECT_EQ(LRegionExportExtensions().size(), 11u);
    // Pins the order of the list as well as its content.
    EXPECT_EQ(LRegionExportExtensions()[3], ".aiff");
}

TEST(Marks, MillisecondsAndFramesAtTheLimits) {
    // 1500 ms * 44100 / 1000 = 66150 frames, and the next line goes back.
    EXPECT_EQ(LFramesOfMs(1500, 44100), 66150);
    EXPECT_EQ(LMsOfFrames(66150, 44100), 1500);
    // 2^31 - 1 ms at 196000 Hz is far past 32 bits: computed in 64 and kept within range.
    EXPECT_EQ(LFramesOfMs(0x7FFFFFFF, 196000), 0x7FFFFFFF);
    EXPECT_EQ(LMsOfFrames(int64_t{1} << 40, 1), 0x7FFFFFFF);
    // Negative times become frame 0, and a rate of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(LFramesOfMs(-5, 44100), 0);
    EXPECT_EQ(LMsOfFrames(100, 0), 0);
}

TEST(Marks, TextFieldsEndInsideThemAndCutWholeCharacters) {
    std::string long_name;
    for (int i = 0; i < 200; ++i)
        long_name += "é";
    LBookmark bookmark;
    bookmark.name = long_name;
    bookmark.documentName = "song.wav";
    bookmark.positionMs = -7;
    // 200 does not fit a signed byte and 0xFFFFFFF0 does not fit a signed 32-bit number, so a
    // wrong signedness in the record would show.
    bookmark.visits = 200;
    bookmark.lastVisit = 0xFFFFFFF0u;
    uint8_t record[kBookmarkRecordBytes];
    LEncodeBookmark(bookmark, record);
    LBookmark back;
    LDecodeBookmark(record, back);
    // The name has 400 bytes and its field room for 259. A cut there would split the 130th letter,
    // so 258 remain.
    EXPECT_EQ(back.name, long_name.substr(0, 258)); // 129 letters of two bytes
    EXPECT_EQ(back.documentName, "song.wav");
    EXPECT_EQ(back.positionMs, -7);
    EXPECT_EQ(back.visits, 200);
    EXPECT_EQ(back.lastVisit, 0xFFFFFFF0u);
    // Fills the whole name field without a terminating zero; the decoder must stop at 259 and not
    // run on into the next field.
    std::fill(record, record + 260, 'x');
    LDecodeBookmark(record, back);
    EXPECT_EQ(back.name, std::string(259, 'x'));

    // One "?" stands for the whole snowman, although it takes three bytes in UTF-8.
    EXPECT_EQ(LUtf8ToLatin1("Café ☃"), "Caf\xE9 ?");
    EXPECT_EQ(LLatin1ToUtf8("Caf\xE9"), "Café");
    // Two bytes would end in the middle of the "é", so the prefix gets shorter.
    EXPECT_EQ(LUtf8Prefix("aé", 2), "a");
}

TEST(Marks, PathsAndBookmarkListNames) {
    EXPECT_EQ(LPathNormalised("sub/../song.wav", "/home/u/p"), "/home/u/p/song.wav");
    EXPECT_EQ(LPathNormalised("/a//b/./c", "/x"), "/a/b/c");
    // The first ".." reaches the root and the other three stay there.
    EXPECT_EQ(LPathNormalised("../../../../etc", "/a"), "/etc");
    EXPECT_EQ(LBookmarkListPath("/m/song.wav"), "/m/song.sbm");
    EXPECT_EQ(LBookmarkListPath("/m/song"), "/m/song.sbm");
    // A path that already names a list, like an empty one, yields no list path.
    EXPECT_EQ(LBookmarkListPath("/m/list.sbm"), "");
    EXPECT_EQ(LBookmarkListPath(""), "");
}

TEST(Marks, AReplacingFileChangesNothingUntilCommitted) {
    test::LTempDir dir;
    const std::string path = dir.File("p.snp");
    test::WriteFileBytes(path, {1, 2, 3});
    {
        // Leaves the scope without Commit, so the written bytes must be discarded and the old ones
        // stay.
        LReplacingFile file(path);
        ASSERT_TRUE(file.IsOpen());
        file.File().WriteAt(0, "new", 3);
    }
    EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    {
        LReplacingFile file(path);
        file.File().WriteAt(0, "new", 3);
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{'n', 'e', 'w'}));
    // One entry in the folder: neither the abandoned nor the committed write left a second file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(LReplacingFile(dir.File("no/such/folder.snp")).IsOpen());
}

} // namespace
} // namespace sonetto
