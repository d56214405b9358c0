// sonetto-batch as a user runs it: a folder of mixed files converted, files replaced in place,
// a failure that stops the run and replaces nothing, and an output extension no writer has.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "LOpenSaveSupport.h"
#include "programs/LChildProgram.h"
#include "support/LOracle.h"
#include "support/LWavBuilder.h"

namespace sonetto::test {
namespace {

struct BatchResult {
    int status = -1;
    std::string errors; // standard error
};

BatchResult RunBatch(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{SONETTO_BATCH_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    LChildProgram child;
    BatchResult result;
    if (!child.Start(argv, LChildProgram::Stream::Null, LChildProgram::Stream::Null,
                     LChildProgram::Stream::Pipe))
        return result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(child.ErrorFd(), buffer, sizeof buffer)) > 0)
        result.errors.append(buffer, size_t(n));
    child.CloseError();
    if (child.WaitForExit(120000))
        result.status = child.ExitCode();
    return result;
}

ino_t Inode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SonettoBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"ffmpeg", "lame", "oggenc", "flac", "faad"})
            SONETTO_REQUIRE_PROGRAM(p);
        UseBuiltAdapters();
        tone = TestTone(44100, 2, 1.0);
    }
    std::string Folder(const std::string& name) {
        const std::string path = files.File(name);
        std::filesystem::create_directories(path);
        return path;
    }
    std::string Wav(const std::string& path) {
        WriteFileBytes(path, LWavBuilder().Fmt(1, 2, 44100, 16).Data(Le16Bytes(tone)).Build());
        return path;
    }

    LTempSettings settings; // the program reads the same settings and data folders
    LTempDir files;
    std::vector<int16_t> tone;
};

TEST_F(SonettoBatchTest, ConvertsAFolderOfMixedFiles) {
    const std::string in = Folder("in");
    const std::string wav = Wav(in + "/a.wav");
    ASSERT_TRUE(Ffmpeg({"-i", wav, in + "/b.ogg"}));
    ASSERT_EQ(RunProgram({"lame", "--quiet", wav, in + "/c.mp3"}), 0);
    ASSERT_TRUE(Ffmpeg({"-i", wav, in + "/d.flac"}));
    ASSERT_TRUE(Ffmpeg({"-i", wav, "-c:a", "aac", in + "/e.m4a"}));
    ASSERT_TRUE(Ffmpeg({"-i", wav, "-c:a", "wmav2", in + "/f.wma"}));
    std::vector<std::string> inputs;
    for (const char* name : {"a.wav", "b.ogg", "c.mp3", "d.flac", "e.m4a", "f.wma"})
        inputs.push_back(in + "/" + name);
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& input : inputs)
        before.push_back(ReadFileBytes(input));

    const std::string out = Folder("out");
    std::vector<std::string> arguments{"--format", "mp3", "--output-folder", out};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const BatchResult run = RunBatch(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("6 files converted"), std::string::npos) << run.errors;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        const LDecoded decoded = FfmpegDecode16(out + "/" + name + ".mp3");
        EXPECT_EQ(decoded.rate, 44100) << name;
        EXPECT_NEAR(double(decoded.Frames()), 44100.0, 2200.0) << name;
        EXPECT_GT(BestCorrelation(Widened(tone), decoded.samples, 2, 1, 3000), 0.9) << name;
    }
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(ReadFileBytes(inputs[i]), before[i]) << inputs[i];
}

TEST_F(SonettoBatchTest, TheSameFormatAndFolderReplaceEachFile) {
    const std::string folder = Folder("same");
    const std::string wav = Wav(folder + "/a.wav");
    const std::string flac = folder + "/b.flac";
    ASSERT_TRUE(Ffmpeg({"-i", wav, flac}));
    SettingsWriteInteger("FlacEncoder", "Channels", 2);
    const ino_t wavInode = Inode(wav), flacInode = Inode(flac);
    const BatchResult run = RunBatch({wav, flac});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Each file was written anew and put in place of the old one.
    EXPECT_NE(Inode(wav), wavInode);
    EXPECT_NE(Inode(flac), flacInode);
    EXPECT_EQ(FfmpegDecode16(wav).samples, Widened(tone));
    EXPECT_EQ(FfmpegDecode16(flac).samples, Widened(tone));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(SonettoBatchTest, AFailureStopsTheRunAndReplacesNothing) {
    const std::string in = Folder("in");
    const std::string good = Wav(in + "/1good.wav");
    const std::string bad = in + "/2bad.ogg";
    WriteFileBytes(bad, std::vector<uint8_t>(5000, 0x33));
    const std::string later = Wav(in + "/3later.wav");
    const std::string out = Folder("out");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(out + "/2bad.wav", old);

    const BatchResult run = RunBatch({"--format", "wav", "--output-folder", out, good, bad, later});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("Cannot open the file \"" + bad + "\" because it is corrupt."),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(std::filesystem::exists(out + "/1good.wav"));
    EXPECT_EQ(ReadFileBytes(out + "/2bad.wav"), old);
    EXPECT_FALSE(std::filesystem::exists(out + "/3later.wav"));
}

TEST_F(SonettoBatchTest, AnOutputExtensionWithoutAWriterFails) {
    const std::string wav = Wav(Folder("in") + "/a.wav");
    const std::string out = Folder("out");
    const BatchResult run = RunBatch({"--format", "xyz", "--output-folder", out, wav});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("Unable to create file \"" + out + "/a.xyz\" for saving."),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(std::filesystem::is_empty(out));
    // No file at all is a usage error.
    EXPECT_EQ(RunBatch({}).status, 2);
}

} // namespace
} // namespace sonetto::test
