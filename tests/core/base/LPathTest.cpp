#include "base/LPath.h"

#include <gtest/gtest.h>

namespace sonetto {
namespace {

TEST(LPath, ExtensionIsTextFromLastDotAfterLastSeparator) {
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {
        {"song.mp3", ".mp3"},           {"/a/b/song.tar.gz", ".gz"},  {"/a.b/song", ""},
        {"C:\\x.y\\track", ""},         {"C:\\x\\track.WAV", ".WAV"}, {"noext", ""},
        {"/folder/.hidden", ".hidden"}, {"trailing.", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LPathExtension(c.path), c.extension) << c.path;
    EXPECT_TRUE(LPathExtensionIs("A.Wav", ".wav"));
    EXPECT_FALSE(LPathExtensionIs("A.wave", ".wav"));
}

TEST(LPath, JoinAddsOneSeparator) {
    EXPECT_EQ(LPathJoin("/tmp", "1.aud"), "/tmp/1.aud");
    EXPECT_EQ(LPathJoin("/tmp/", "1.aud"), "/tmp/1.aud");
    EXPECT_EQ(LPathJoin("C:\\w\\", "1.aud"), "C:\\w\\1.aud");
    EXPECT_EQ(LPathJoin("", "1.aud"), "1.aud");
    EXPECT_EQ(LPathFileName("/a/b/c.wav"), "c.wav");
    EXPECT_EQ(LPathFolder("/a/b/c.wav"), "/a/b");
    EXPECT_EQ(LPathFolder("c.wav"), "");
}

} // namespace
} // namespace sonetto
