#include "app/LRunArguments.h"

#include <gtest/gtest.h>

namespace sonetto {
namespace {

struct RunCase {
    std::vector<std::string> arguments; // without the program
    std::vector<std::string> opens;     // "P:" for a project, "A:" for audio
    bool batch;
    std::string batchFile;
    bool install;
    bool runEdit;
};

TEST(RunArguments, WalkOfTheCommandLine) {
    const RunCase cases[] = {
        {{}, {}, false, "", false, false},
        {{"a.wav", "b.mp3"}, {"A:a.wav", "A:b.mp3"}, false, "", false, false},
        // a project in capitals is still a project; no extension is skipped
        {{"Set.SNP", "README", "x.aiff"}, {"P:Set.SNP", "A:x.aiff"}, false, "", false, false},
        // "-batch" takes the next argument and ends the walk
        {{"a.wav", "-BATCH", "b.wav", "c.wav"}, {"A:a.wav"}, true, "b.wav", false, false},
        // "-batch" as the last argument starts nothing
        {{"-batch"}, {}, false, "", false, false},
        {{"/Install", "a.wav"}, {}, false, "", true, false},
        {{"a.wav", "-runedit"}, {"A:a.wav"}, false, "", false, true},
        // the extension follows the last separator only
        {{"/music.d/noext", "dir.x/song.wav"}, {"A:dir.x/song.wav"}, false, "", false, false},
    };
    for (const RunCase& c : cases) {
        std::vector<std::string> arguments{"sonetto"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const LRunArguments run = ParseRunArguments(arguments);
        std::vector<std::string> opens;
        for (const auto& open : run.opens)
            opens.push_back((open.project ? "P:" : "A:") + open.path);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(run.batch, c.batch);
        EXPECT_EQ(run.batchFile, c.batchFile);
        EXPECT_EQ(run.install, c.install);
        EXPECT_EQ(run.runEdit, c.runEdit);
    }
}

TEST(RunArguments, SplashOnlyWithoutADocumentToCover) {
    LRunArguments run;
    EXPECT_TRUE(run.ShowSplash(false));
    EXPECT_FALSE(run.ShowSplash(true));
    run.runEdit = true;
    EXPECT_TRUE(run.ShowSplash(false)); // "-runedit" alone still shows it
    EXPECT_FALSE(run.ShowSplash(true));
}

} // namespace
} // namespace sonetto
