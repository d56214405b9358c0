/*
 * Compares the results of the path helpers with fixed texts, mostly around dots, slashes and
 * backslashes.
 */
#include "base/LPath.h"

#include <gtest/gtest.h>

namespace sonetto {
namespace {

// A dot counts only after the last slash, so /a.b/song has no extension, while a.b\c gives .b\c
// because its backslash is an ordinary character.
TEST(LPath, ExtensionIsTextFromLastDotAfterLastSlash) {
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {
        {"song.mp3", ".mp3"}, {"/a/b/song.tar.gz", ".gz"},    {"/a.b/song", ""},
        {"x.y/track", ""},    {"AC\\DC.wav", ".wav"},         {"noext", ""},
        {"a.b\\c", ".b\\c"},  {"/folder/.hidden", ".hidden"}, {"trailing.", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LPathExtension(c.path), c.extension) << c.path;
    // The comparison ignores case but needs the whole extension, so .wave is not .wav.
    EXPECT_TRUE(LPathExtensionIs("A.Wav", ".wav"));
    EXPECT_FALSE(LPathExtensionIs("A.wave", ".wav"));
}

TEST(LPath, OnlyTheSlashSeparates) {
    // Joining adds a slash only when the folder lacks one, and an empty folder gives the bare
    // name.
    EXPECT_EQ(LPathJoin("/tmp", "1.aud"), "/tmp/1.aud");
    EXPECT_EQ(LPathJoin("/tmp/", "1.aud"), "/tmp/1.aud");
    // A backslash is part of a name here, never a separator.
    EXPECT_EQ(LPathJoin("w\\", "1.aud"), "w\\/1.aud");
    EXPECT_EQ(LPathFileName("t/AC\\DC.wav"), "AC\\DC.wav");
    EXPECT_EQ(LPathFolder("t/AC\\DC.wav"), "t");
    EXPECT_EQ(LPathFolder("a\\b.wav"), "");
    EXPECT_EQ(LPathJoin("", "1.aud"), "1.aud");
    EXPECT_EQ(LPathFileName("/a/b/c.wav"), "c.wav");
    EXPECT_EQ(LPathFolder("/a/b/c.wav"), "/a/b");
    EXPECT_EQ(LPathFolder("c.wav"), "");
}

} // namespace
} // namespace sonetto
