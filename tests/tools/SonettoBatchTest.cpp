// sonetto-batch as a user runs it: a folder of mixed files converted, files replaced in place,
// a failure that stops the run and replaces nothing, an output extension no writer has, and a
// table of damaged inputs, hostile names and failing encoders checked by the exit status,
// standard error and the checksum of every file in the folder; then kills and signals.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "LOpenSaveSupport.h"
#include "app/InstallDialog.h"
#include "app/LTextProgress.h"
#include "base/LByteOrder.h"
#include "base/LOwnerLock.h"
#include "programs/LChildProgram.h"
#include "support/LOracle.h"
#include "support/LWavBuilder.h"
#include "tools/LTerminalUserInterface.h"

namespace sonetto::test {
namespace {

// A status of -1 means that the program did not start or did not end in time, which no expected
// exit status equals.
struct BatchResult {
    int status = -1;
    std::string errors; // standard error
};

// Runs the program with only standard error piped. The pipe is read to its end before the exit
// status is collected, so a run with many messages can't block on a full pipe.
BatchResult RunBatch(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{SONETTO_BATCH_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    LChildProgram child;
    BatchResult result;
    if (!child.Start(argv, LChildProgram::Stream::Null, LChildProgram::Stream::Null,
                     LChildProgram::Stream::Pipe))
        return result;
    // A run that hangs (a FIFO it waits on, an encoder it waits for) fails the case after two
    // minutes instead of holding the test: the child is killed when it goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    char buffer[4096];
    for (;;) {
        // Worked out anew in each round, so the limit holds for the whole run and not for each
        // message. A run that keeps printing is stopped as well.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{child.ErrorFd(), POLLIN, 0};
        // A poll that times out or fails leaves the status at -1, and the added text shows up in
        // the failure message of the test.
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) {
            result.errors += "\n(sonetto-batch did not end)";
            return result;
        }
        const ssize_t n = ::read(child.ErrorFd(), buffer, sizeof buffer);
        // Zero is the end of the pipe: no process holds its writing end any more.
        if (n <= 0)
            break;
        result.errors.append(buffer, size_t(n));
    }
    child.CloseError();
    // Standard error can close before the process is gone, so the exit gets a wait of its own.
    if (child.WaitForExit(120000))
        result.status = child.ExitCode();
    return result;
}

// Tells a replaced file from a rewritten one: a new file moved over the old name has another
// inode, while writing into the old file keeps it. A file that can't be examined gives 0.
ino_t Inode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The common ground of the program tests: settings and a temporary folder of their own, and a tone
// as known content to compare the results with.
class SonettoBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"ffmpeg", "lame", "oggenc", "flac", "faad"})
            SONETTO_REQUIRE_PROGRAM(p);
        UseBuiltAdapters();
        // One second of stereo at 44100 Hz, so 44100 frames or 88200 samples.
        tone = TestTone(44100, 2, 1.0);
    }
    std::string Folder(const std::string& name) {
        const std::string path = files.File(name);
        std::filesystem::create_directories(path);
        return path;
    }
    // Returns the path it was given, so a file can be made in the middle of an argument list.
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
    // The contents are kept from before the run, to show at the end that converting into another
    // folder leaves the inputs alone.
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
        // Lossy formats pad the sound at its ends, so the length may differ by 2200 frames, about
        // 50 ms.
        EXPECT_NEAR(double(decoded.Frames()), 44100.0, 2200.0) << name;
        // MP3 changes the sample values and shifts them in time, so the sound is compared by
        // correlation instead of sample by sample.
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
    // Sets the FLAC channel count outright, since the result is compared below with a stereo tone.
    SettingsWriteInteger("FlacEncoder", "Channels", 2);
    // Both inodes must be read before the run, because the names lead to other files afterwards.
    const ino_t wavInode = Inode(wav), flacInode = Inode(flac);
    const BatchResult run = RunBatch({wav, flac});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Each file was written anew and put in place of the old one.
    EXPECT_NE(Inode(wav), wavInode);
    EXPECT_NE(Inode(flac), flacInode);
    // WAV and FLAC are lossless, so here every sample must come back exactly.
    EXPECT_EQ(FfmpegDecode16(wav).samples, Widened(tone));
    EXPECT_EQ(FfmpegDecode16(flac).samples, Widened(tone));
    // Two entries means that no temporary file stayed beside the results.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(SonettoBatchTest, AFailureStopsTheRunAndReplacesNothing) {
    const std::string in = Folder("in");
    const std::string good = Wav(in + "/1good.wav");
    const std::string bad = in + "/2bad.ogg";
    // 5000 equal bytes hold no Ogg page, so the file fails to open in spite of its extension.
    WriteFileBytes(bad, std::vector<uint8_t>(5000, 0x33));
    const std::string later = Wav(in + "/3later.wav");
    const std::string out = Folder("out");
    // An output that exists already under the name the damaged input would get; it must survive
    // the failure.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(out + "/2bad.wav", old);

    const BatchResult run = RunBatch({"--format", "wav", "--output-folder", out, good, bad, later});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("Cannot open the file \"" + bad + "\" because it is corrupt."),
              std::string::npos)
        << run.errors;
    // The failure does not undo work already finished: the file before it stays, and the one after
    // it is never begun.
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
    // The failed run must not leave a partial or temporary file in the output folder either.
    EXPECT_TRUE(std::filesystem::is_empty(out));
    // No file at all is a usage error.
    EXPECT_EQ(RunBatch({}).status, 2);
}

// FNV-1a of a file's bytes.
uint64_t Checksum(const std::string& path) {
    uint64_t hash = 1469598103934665603ull;
    // The byte is mixed in before the multiplication, and the product wraps modulo 2^64, as
    // unsigned arithmetic does. An empty file gives the starting value.
    for (uint8_t b : ReadFileBytes(path))
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Every file under a folder (links not followed), by its path relative to it, with its checksum.
std::map<std::string, uint64_t> Checksums(const std::string& folder) {
    std::map<std::string, uint64_t> sums;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // is_regular_file follows links, so links are ruled out first. FIFOs are left out too;
        // reading one without a writer would block the test.
        if (entry.is_symlink() || !entry.is_regular_file())
            continue;
        // Relative keys let the table name its files without knowing the folder of the case.
        sums[entry.path().lexically_relative(folder).string()] = Checksum(entry.path().string());
    }
    return sums;
}

// A script that stands in for an encoder: reads its input, then runs `body` ($out is the output
// file, its last argument).
std::string FakeEncoder(const std::string& path, const std::string& body) {
    // Draining the input first keeps the sender from writing into a closed pipe. The empty loop
    // steps through the arguments and leaves the last one in $out.
    const std::string text = "#!/bin/sh\ncat >/dev/null\nfor out; do :; done\n" + body + "\n";
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    ::chmod(path.c_str(), 0755);
    return path;
}

// The sample rate and channel count of a FLAC file (its STREAMINFO) or an Ogg Vorbis file (its
// identification header); 0, 0 when the file is neither.
std::pair<uint32_t, int> EncodedFormat(const std::string& path) {
    // Reads the fields straight from the bytes, so the check does not rest on a decoder that might
    // convert the rate or the channels.
    const std::vector<uint8_t> b = ReadFileBytes(path);
    // 42 bytes are the 4-byte marker, the 4-byte block header and the 34 bytes of STREAMINFO.
    if (b.size() >= 42 && std::equal(b.begin(), b.begin() + 4, "fLaC")) {
        const uint8_t* info = b.data() + 8 + 10; // after the block header and the sizes
        // The rate takes 20 bits across three bytes: 0A, C4 and a high half of 4 give 0xA000 +
        // 0xC40 + 4 = 0xAC44, which is 44100.
        const uint32_t rate = (uint32_t(info[0]) << 12) | (uint32_t(info[1]) << 4) | (info[2] >> 4);
        // Three bits hold the channel count less one, so stereo is stored as 1.
        return {rate, ((info[2] >> 1) & 7) + 1};
    }
    // A page header of 27 bytes and a segment table of one entry put the packet at byte 28. Its
    // type is 1; the channel count follows at offset 11 and the rate at 12.
    if (b.size() >= 28 + 16 && std::equal(b.begin(), b.begin() + 4, "OggS") && b[28] == 1)
        return {LoadLE32(&b[28 + 12]), b[28 + 11]};
    return {0, 0};
}

// The table: each case builds its files in a folder of its own, runs sonetto-batch on them, and
// then every file of the folder must have its old checksum except the ones the case writes.
struct BatchCase {
    // Shown by SCOPED_TRACE with each failure, so it should tell the cases apart.
    const char* what;
    // Builds the inputs in `dir` and returns the arguments.
    std::function<std::vector<std::string>(const std::string& dir)> build;
    // The exit status expected; in this table it is 2 when an input was refused or failed, even if
    // others were converted.
    int status;
    std::vector<std::string> errors;  // texts standard error holds ("@" stands for the folder)
    // Each of these must exist after the run. Whether its content changed is left to check.
    std::vector<std::string> written; // files (relative) that may change or appear
    // Looks at the results after the common checks; when empty, it is not called.
    std::function<void(const std::string& dir)> check = {};
};

// Adds the file makers for the table and a search for working files that a run left behind.
class SonettoBatchTableTest : public SonettoBatchTest {
protected:
    std::string WavOf(const std::string& path, const std::vector<uint8_t>& bytes) {
        WriteFileBytes(path, bytes);
        return path;
    }
    std::vector<uint8_t> PlainWav() const {
        return LWavBuilder().Fmt(1, 2, 44100, 16).Data(Le16Bytes(tone)).Build();
    }
    // The WAV made on the way has a name of its own, so it can't overwrite an a.wav of the case,
    // and it is removed so that the folder holds only the MP3.
    std::string Mp3(const std::string& path) {
        const std::string wav = Wav(path + ".source.wav");
        EXPECT_EQ(RunProgram({"lame", "--quiet", wav, path}), 0);
        std::filesystem::remove(wav);
        return path;
    }
    // Returns the paths in one string, so a failed comparison with "" prints which files stayed. A
    // working folder that was never made counts as nothing left.
    std::string CutFilesLeft() const {
        std::string left;
        const std::string current = settings.DataHome() + "/Halvorn Sonics/Sonetto/Current";
        if (!std::filesystem::exists(current))
            return left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(current)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".aud" || ext == ".grf")
                left += entry.path().string() + " ";
        }
        return left;
    }
};

TEST_F(SonettoBatchTableTest, NothingTheUserHadIsLostAndEveryMessageNamesTheCause) {
    // The scripts lie outside the case folders, so they don't enter the checksums.
    const std::string scripts = Folder("scripts");
    const std::string silent = FakeEncoder(scripts + "/silent", "exit 0");
    const std::string garbage = FakeEncoder(scripts + "/garbage", "echo garbage > \"$out\"");
    // 4096 mono frames under a data size that claims 2 GB.
    const auto oversized = LWavBuilder()
                               .Fmt(1, 1, 8000, 16)
                               .ChunkWithSize("data", 0x7FFFFFF0u, std::vector<uint8_t>(8192, 1))
                               .Build();
    // 1000 frames in which each channel holds a constant of its own: 0, 100, 200, 300, 400 and
    // 500.
    std::vector<int16_t> six(6 * 1000);
    for (size_t i = 0; i < six.size(); ++i)
        six[i] = int16_t(100 * (i % 6));
    // A name of 255 bytes, given relative to the folder so the path stays within 259 characters.
    const std::string longName = std::string(251, 'n') + ".wav";
    // The cases run in this order and share one settings store, so an encoder path set by one
    // stays in force until another changes or deletes it. Keep this in mind when moving or adding
    // cases.
    const std::vector<BatchCase> cases = {
        {"a backslash is part of a name: only that file is replaced",
         [&](const std::string& d) {
             // AC/DC.wav is the trap: if the backslash were taken as a separator, this file would
             // be replaced, and its checksum would give it away.
             std::filesystem::create_directories(d + "/AC");
             Wav(d + "/AC/DC.wav");
             return std::vector<std::string>{Wav(d + "/AC\\DC.wav")};
         },
         0,
         {"1 file converted"},
         {"AC\\DC.wav"}},
        {"names with a backslash get outputs of their own",
         [&](const std::string& d) {
             // With the backslash read as a separator, both inputs would have the base name "b"
             // and collide in the output folder.
             std::filesystem::create_directories(d + "/out");
             return std::vector<std::string>{"--format",           "wav",
                                             "--output-folder",    d + "/out",
                                             Wav(d + "/a\\b.wav"), Wav(d + "/b.wav")};
         },
         0,
         {"2 files converted"},
         {"out/a\\b.wav", "out/b.wav"}},
        {"an encoder that exits 0 and writes nothing replaces nothing",
         [&](const std::string& d) {
             // The path stays set after this case; the next one overwrites it.
             SettingsWriteText("Components\\mp3el", "Path", silent);
             return std::vector<std::string>{Mp3(d + "/a.mp3")};
         },
         2,
         {"Unable to create file \"@/a.mp3\" for saving.",
          "The encoder \"silent\" ended without writing the file."},
         {}},
        {"an encoder that exits 0 and writes garbage replaces nothing",
         [&](const std::string& d) {
             // Exit status 0 and a file that exists are not enough here: the content has to be
             // recognized as MP3 before the old file is replaced.
             SettingsWriteText("Components\\mp3el", "Path", garbage);
             return std::vector<std::string>{Mp3(d + "/a.mp3")};
         },
         2,
         {"The encoder \"garbage\" wrote a file that is not an MP3 file."},
         {}},
        {"FLAC without its dialog keeps 96 kHz stereo",
         [&](const std::string& d) {
             // Ends the use of the fake encoders for all the cases that follow.
             SettingsDeleteValue("Components\\mp3el", "Path");
             // A rate and channel count that differ from a plain 44100 Hz mono file, so a fallback
             // to lower values would show.
             const auto hiRes = TestTone(96000, 2, 0.2);
             return std::vector<std::string>{
                 "--format", "flac",
                 WavOf(d + "/hi.wav",
                       LWavBuilder().Fmt(1, 2, 96000, 16).Data(Le16Bytes(hiRes)).Build())};
         },
         0,
         {},
         {"hi.flac"},
         [](const std::string& d) {
             EXPECT_EQ(EncodedFormat(d + "/hi.flac"), std::make_pair(96000u, 2));
         }},
        {"Ogg without its dialog keeps stereo",
         [&](const std::string& d) {
             return std::vector<std::string>{"--format", "ogg", Wav(d + "/s.wav")};
         },
         0,
         {},
         {"s.ogg"},
         [](const std::string& d) {
             EXPECT_EQ(EncodedFormat(d + "/s.ogg"), std::make_pair(44100u, 2));
         }},
        {"one base name from two folders: the second is refused, the run goes on",
         [&](const std::string& d) {
             for (const char* f : {"/one", "/two", "/out"})
                 std::filesystem::create_directories(d + f);
             // The input c.wav comes after the refused one, so its output shows that the run went
             // on. The exit status is still 2.
             return std::vector<std::string>{"--format",
                                             "wav",
                                             "--output-folder",
                                             d + "/out",
                                             Wav(d + "/one/a.wav"),
                                             Wav(d + "/two/a.wav"),
                                             Wav(d + "/c.wav")};
         },
         2,
         {"\"@/two/a.wav\" is not converted: its output \"@/out/a.wav\" is the output of "
          "\"@/one/a.wav\" as well.",
          "2 files converted"},
         {"out/a.wav", "out/c.wav"}},
        {"a.mp3 and a.wav to WAV: a.wav keeps its name, a.mp3 is refused",
         [&](const std::string& d) {
             // The MP3 comes first on the command line, yet the WAV wins the name, because a.wav
             // is its own output. Order alone does not decide.
             return std::vector<std::string>{"--format", "wav", Mp3(d + "/a.mp3"),
                                             Wav(d + "/a.wav")};
         },
         2,
         {"\"@/a.mp3\" is not converted: its output \"@/a.wav\" is the output of "
          "\"@/a.wav\" as well."},
         {"a.wav"}},
        {"a data size beyond the file: read to its end, said so, exit 0",
         [&](const std::string& d) {
             // The header promises about 2 GB, but only 8192 bytes follow. The run succeeds with a
             // warning.
             return std::vector<std::string>{WavOf(d + "/big.wav", oversized)};
         },
         0,
         {"Warning: The file \"@/big.wav\" is shorter than its header claims"},
         {"big.wav"},
         [](const std::string& d) {
             // 4096 frames of 16-bit mono: no gigabytes of silence.
             EXPECT_EQ(std::filesystem::file_size(d + "/big.wav"), 46u + 8192u);
         }},
        {"a FIFO is refused before it is opened",
         [&](const std::string& d) {
             // Nobody writes to this FIFO, so a program that opened it for reading would hang
             // until RunBatch gave up.
             EXPECT_EQ(::mkfifo((d + "/pipe.wav").c_str(), 0600), 0);
             return std::vector<std::string>{"--format", "mp3", d + "/pipe.wav"};
         },
         2,
         {"Cannot open the file \"@/pipe.wav\" because it is not a regular file."},
         {}},
        {"a name of 255 bytes is replaced in place",
         [&](const std::string& d) {
             // 100 frames of 8 bits come back as 16-bit samples, so the data grows from 100 to 200
             // bytes behind a header of 46.
             WavOf(d + "/" + longName,
                   LWavBuilder().Fmt(1, 1, 8000, 8).Data(std::vector<uint8_t>(100, 7)).Build());
             // Works only because the loop below makes the case folder the current one before the
             // run.
             return std::vector<std::string>{longName};
         },
         0,
         {"1 file converted"},
         {longName},
         [&](const std::string& d) {
             EXPECT_EQ(std::filesystem::file_size(d + "/" + longName), 46u + 200u);
         }},
        {"a path over 259 characters says so",
         [&](const std::string& d) {
             // The folder name, the file name, the extension and two slashes make 200 + 60 + 4 + 2
             // = 266 characters, too many whatever the temporary folder is called. Each name alone
             // stays within the 255 bytes a file system takes.
             const std::string deep = d + "/" + std::string(200, 'd');
             std::filesystem::create_directories(deep);
             return std::vector<std::string>{Wav(deep + "/" + std::string(60, 'f') + ".wav")};
         },
         2,
         {"because its path is longer than 259 characters."},
         {}},
        {"six channels are mixed down to stereo with a notice",
         [&](const std::string& d) {
             // AU is the output here because its header gives the channel count at a fixed place.
             return std::vector<std::string>{
                 "--format", "au",
                 WavOf(d + "/six.wav",
                       LWavBuilder().Fmt(1, 6, 8000, 16).Data(Le16Bytes(six)).Build())};
         },
         0,
         {"The file \"@/six.wav\" has 6 channels; they were mixed down to stereo."},
         {"six.au"},
         [](const std::string& d) {
             // The AU header has 24 bytes of big-endian fields, and the last one, at byte 20, is
             // the channel count.
             const auto au = ReadFileBytes(d + "/six.au");
             ASSERT_GE(au.size(), 24u);
             EXPECT_EQ(LoadBE32(&au[20]), 2u);
         }},
        {"AIFF-C is not supported",
         [&](const std::string& d) {
             // Just the 12-byte FORM header: the type AIFC alone has to decide the message, as no
             // chunk follows.
             WriteFileBytes(d + "/s.aiff", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'C'});
             return std::vector<std::string>{"--format", "wav", d + "/s.aiff"};
         },
         2,
         {"Cannot open the file \"@/s.aiff\" because its sample format is not supported."},
         {}},
        {"a damaged ADPCM header is corrupt",
         [&](const std::string& d) {
             // The block alignment is given as 255 instead of being derived, and no extra format
             // bytes follow the zero cbSize.
             return std::vector<std::string>{
                 "--format", "au",
                 WavOf(d + "/adpcm.wav", LWavBuilder()
                                             .Fmt(0x11, 1, 8000, 4, 255)
                                             .Data(std::vector<uint8_t>(512, 0))
                                             .Build())};
         },
         2,
         {"Cannot open the file \"@/adpcm.wav\" because it is corrupt."},
         {}},
    };
    // Saved because the current folder belongs to the whole test process.
    const std::string cwd = std::filesystem::current_path().string();
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The index comes from the address of the element, so the loop variable must stay a
        // reference; the first case gets "case0".
        const std::string dir = Folder(std::string("case") + std::to_string(&c - cases.data()));
        // The inputs have to be built before the first checksums, or they would count as files
        // that the run added.
        const std::vector<std::string> arguments = c.build(dir);
        const std::map<std::string, uint64_t> before = Checksums(dir);
        // Relative names are the case folder's.
        std::filesystem::current_path(dir);
        const BatchResult run = RunBatch(arguments);
        // Put back at once, before any check, so that nothing later depends on the case folder.
        // The child took over the folder when it started.
        std::filesystem::current_path(cwd);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // A copy, because the placeholders are replaced in it while the table stays as it is.
        for (std::string text : c.errors) {
            // Searches from the start each time, so the folder path must not hold an "@" itself.
            for (size_t at; (at = text.find('@')) != std::string::npos;)
                text.replace(at, 1, dir);
            EXPECT_NE(run.errors.find(text), std::string::npos) << text << "\n" << run.errors;
        }
        std::map<std::string, uint64_t> after = Checksums(dir);
        // The expected outputs are taken out of both lists. What remains must be equal, so one
        // comparison finds a changed, a lost and an unexpected file. With a.wav and b.wav before
        // and b.wav written, both lists must come down to a.wav with its old checksum.
        for (const std::string& name : c.written) {
            EXPECT_TRUE(after.count(name)) << name << " was not written";
            after.erase(name);
        }
        std::map<std::string, uint64_t> kept = before;
        for (const std::string& name : c.written)
            kept.erase(name);
        EXPECT_EQ(after, kept) << "a file that was not the output changed, came or went";
        if (c.check)
            c.check(dir);
        // Checked after every case, failed runs included: these must clear their working files as
        // well.
        EXPECT_EQ(CutFilesLeft(), "");
    }
}

TEST_F(SonettoBatchTableTest, ReplacingInPlaceKeepsTheFileWhatItWas) {
    const std::string dir = Folder("keep");
    // 8-bit files, written back as 16-bit ones: every output differs from its input.
    const auto wav8 = [&](const std::string& path) {
        // 800 samples of one byte each become 1600 bytes in the output, which the size check below
        // counts on.
        return WavOf(path,
                     LWavBuilder().Fmt(1, 1, 8000, 8).Data(std::vector<uint8_t>(800, 9)).Build());
    };
    // Owner, group and mode; a link to another folder's file; two names of one file.
    const std::string owned = wav8(dir + "/owned.wav");
    ::chmod(owned.c_str(), 0640);
    // Only root may give a file away. For other users the owner and group are compared all the
    // same, but they are simply the user's own.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    }
    std::filesystem::create_directories(dir + "/real");
    const std::string target = wav8(dir + "/real/target.wav");
    // The target of the link is relative, so it is resolved from the folder of the link and not
    // from the current one.
    std::filesystem::create_symlink("real/target.wav", dir + "/link.wav");
    const std::string first = wav8(dir + "/first.wav");
    std::filesystem::create_hard_link(first, dir + "/second.wav");
    // Both sums are needed from before the run, to prove later that the contents really were
    // rewritten.
    const uint64_t linkedBefore = Checksum(first), targetBefore = Checksum(target);
    struct stat ownedBefore {};
    ::stat(owned.c_str(), &ownedBefore);

    // second.wav is left out on purpose: it must receive the new content through its link with
    // first.wav.
    const BatchResult run = RunBatch({owned, dir + "/link.wav", first});
    ASSERT_EQ(run.status, 0) << run.errors;
    // An exit status of 0 could still hide a warning, for instance about an owner or mode that was
    // not kept.
    EXPECT_EQ(run.errors.find("Warning"), std::string::npos) << run.errors;
    struct stat ownedAfter {};
    ASSERT_EQ(::stat(owned.c_str(), &ownedAfter), 0);
    EXPECT_EQ(std::filesystem::file_size(owned), 46u + 1600u);
    // The mask removes the file type from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(ownedAfter.st_mode & 07777, 0640u);
    EXPECT_EQ(ownedAfter.st_uid, ownedBefore.st_uid);
    EXPECT_EQ(ownedAfter.st_gid, ownedBefore.st_gid);
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.wav"));
    EXPECT_NE(Checksum(target), targetBefore) << "the link's target was replaced";
    // Both names must still lead to one file. Moving a new file over first.wav would part them and
    // leave the old sound under second.wav.
    EXPECT_TRUE(std::filesystem::equivalent(first, dir + "/second.wav"));
    EXPECT_NE(Checksum(first), linkedBefore);
    EXPECT_EQ(std::filesystem::hard_link_count(first), 2u);
    // Nothing else came: no temporary file, no copy of the link's target beside the link.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.push_back(entry.path().lexically_relative(dir).string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first.wav", "link.wav", "owned.wav", "real",
                                               "real/target.wav", "second.wav"}));
}

// Waits (up to 20 s) until a file exists; its first line, or "" when it never came.
std::string WaitForFile(const std::string& path) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        const std::string text(bytes.begin(), bytes.end());
        // Waits for the line end and not just for the file, so a line still being written is not
        // taken for a whole one.
        if (text.find('\n') != std::string::npos)
            return text.substr(0, text.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

// Signal 0 sends nothing and only asks whether the process exists. A zombie still exists, so false
// for a child also means that it was reaped. The test for pid > 0 matters, because kill takes 0
// and negative numbers as process groups.
bool Running(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Holds a run at a known point: its encoder has started but never reads or ends, so a signal meets
// a run with temporary files and a live child.
class SonettoBatchSignalTest : public SonettoBatchTest {
protected:
    void SetUp() override {
        // The base part comes first: it sets up the adapters and makes the tone that Wav writes
        // below.
        SonettoBatchTest::SetUp();
        // The runs' private temporary folders go where the test sees them.
        temp = Folder("tmp");
        // The value is copied before setenv can invalidate it, and hadTmp tells an empty variable
        // from a missing one for TearDown.
        const char* old = std::getenv("TMPDIR");
        oldTmp = old ? old : "";
        hadTmp = old != nullptr;
        setenv("TMPDIR", temp.c_str(), 1);
        // An encoder that never reads: the pipe fills and the run waits on it.
        stalled = FakeEncoderStalled(Folder("scripts") + "/stalled");
        SettingsWriteText("Components\\mp3el", "Path", stalled);
        // Decoded first (by oggdec, through the private temporary folder), then encoded.
        const std::string wav = Wav(files.File("a.wav"));
        // The input sits in a folder of its own, away from the WAV it is made from, so that
        // Leftovers looks only at what a run put beside it.
        input = Folder("in") + "/a.ogg";
        EXPECT_EQ(RunProgram({"oggenc", "-Q", "-o", input, wav}), 0);
        original = ReadFileBytes(input);
    }
    void TearDown() override {
        // Covers a test that failed before its run could end the encoder, which would otherwise
        // sleep on after the test.
        if (Running(encoderPid))
            ::kill(encoderPid, SIGKILL);
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string FakeEncoderStalled(const std::string& path) {
        // The process id goes to a temporary name first and is then moved, so the file appears
        // complete. exec keeps the process id, so the recorded number is that of the sleeping
        // program and not of a shell that started it.
        const std::string text = "#!/bin/sh\necho $$ > \"" + files.File("encoder.pid") +
                                 ".tmp\"\nmv \"" + files.File("encoder.pid") + ".tmp\" \"" +
                                 files.File("encoder.pid") + "\"\nexec sleep 1000\n";
        WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // Starts a run converting the input to MP3 beside it (so the stalled encoder gets it) and
    // waits until the encoder has started.
    bool StartStalledRun(LChildProgram& run) {
        // Without this, the wait below could return the process id of the previous run's encoder.
        std::filesystem::remove(files.File("encoder.pid"));
        if (!run.Start({SONETTO_BATCH_PROGRAM, "--format", "mp3", input},
                       LChildProgram::Stream::Null, LChildProgram::Stream::Null,
                       LChildProgram::Stream::Pipe))
            return false;
        // If the file never comes, atoi gets an empty text and gives 0, so the caller is told that
        // the run is not ready.
        encoderPid = std::atoi(WaitForFile(files.File("encoder.pid")).c_str());
        return encoderPid > 0;
    }
    // What the runs left: hidden temporary outputs beside the input, private folders.
    std::vector<std::string> Leftovers() const {
        // Gathers the names instead of counting them, so a failed comparison shows what stayed.
        std::vector<std::string> left;
        for (const std::string& folder : {files.File("in"), temp}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                // The input and its folder don't contain this word, so they don't count as
                // leftovers.
                if (name.find("sonetto") != std::string::npos)
                    left.push_back(name);
            }
        }
        const std::string current = settings.DataHome() + "/Halvorn Sonics/Sonetto/Current";
        // Searched with its subfolders, because a run may work in a private one.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(current)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".aud" || name.rfind("sonetto-", 0) == 0 ||
                name.rfind("save-", 0) == 0)
                left.push_back(entry.path().string());
        }
        return left;
    }

    std::string temp, oldTmp, stalled, input;
    bool hadTmp = false;
    // 0 until a run has started its encoder; Running treats that as no process.
    pid_t encoderPid = 0;
    std::vector<uint8_t> original;
};

TEST_F(SonettoBatchSignalTest, TermAndHangUpEndAStalledRunLikeCtrlC) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        LChildProgram run;
        ASSERT_TRUE(StartStalledRun(run));
        // Only the run gets the signal. The encoder is not signalled from here, so its end below
        // is the work of the run.
        ASSERT_EQ(::kill(run.Pid(), sig), 0);
        // A run that ignored the signal would wait on the encoder for ever; this one ends.
        ASSERT_TRUE(run.WaitForExit(20000));
        // Ended by a handled signal, the run exits with 1, unlike the 2 of a failed conversion.
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_FALSE(Running(encoderPid)) << "the encoder was killed and reaped";
        EXPECT_EQ(ReadFileBytes(input), original);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(SonettoBatchSignalTest, WhatAKilledRunLeftIsSweptByTheNext) {
    // This process holds the working folder, so the run works in a private subfolder of it.
    const std::string current = InstallDialog::GetLocalDataFolder("Current");
    LOwnerLock working;
    // The lock object lives until the end of the test, so the second run meets a held folder too.
    ASSERT_TRUE(working.TryTake(current + "/.sonetto-cuts.lock", true));
    {
        LChildProgram run;
        // The run must have reached its encoder before it is killed, or there would be little left
        // to sweep.
        ASSERT_TRUE(StartStalledRun(run));
        ::kill(run.Pid(), SIGKILL);
        // SIGKILL can't be caught, so the run has no chance to clean up or to stop its encoder;
        // the test ends that one itself.
        ASSERT_TRUE(run.WaitForExit(20000));
        ::kill(encoderPid, SIGKILL);
    }
    // The hidden output beside the input, its record, the private temporary folder and the
    // private working subfolder with its cut files.
    const std::vector<std::string> left = Leftovers();
    // A lower bound: without any leftovers here, the sweep below would prove nothing.
    EXPECT_GE(left.size(), 5u) << ::testing::PrintToString(left);
    // A file of that form that no run recorded is not the program's to remove.
    WriteFileBytes(files.File("in") + "/.b.sonetto-Abc123.wav", {1});

    // Takes the stalled encoder out of the settings before the next run.
    SettingsDeleteValue("Components\\mp3el", "Path");
    const BatchResult next = RunBatch({"--format", "au", input});
    ASSERT_EQ(next.status, 0) << next.errors;
    std::filesystem::remove(files.File("in") + "/a.au");
    // The recorded leftovers are gone, and the one file that no run had recorded is still there.
    EXPECT_EQ(Leftovers(), std::vector<std::string>{".b.sonetto-Abc123.wav"});
    EXPECT_EQ(ReadFileBytes(input), original);
}

TEST(LTerminalUserInterface, CtrlCEndsAQuestionOnTheTerminal) {
    // A question waiting for its answer on a terminal (a pseudo-terminal nobody types on).
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other side of a pseudo-terminal can be opened only after grantpt and unlockpt.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // O_NOCTTY keeps it from becoming the controlling terminal, so no key could send the signal
    // here; the test raises it itself.
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    // The terminal is where the answer would come from, and the output goes to /dev/null.
    LTerminalUserInterface ui(nowhere, terminal);
    LTextProgress progress("Batch", nowhere, LTextProgress::Mode::kLog);
    // Starts as the opposite of the expected answer, so the check can't pass unless the question
    // was asked and answered.
    LAnswer answer = LAnswer::Yes;
    // The signal is raised inside the callback and before the question, so it has arrived when the
    // wait begins and no second thread is needed. If the question ignored it, the test would wait
    // for ever.
    progress.Open(nullptr, [&](LProgressDialog&) {
        ::raise(SIGINT);
        answer = ui.ShowMessage("Install it?", "", LMessageIcon::Question, LMessageButtons::YesNo);
        return true;
    });
    // An interrupted question counts as refused, so nothing is agreed to by pressing Ctrl+C.
    EXPECT_EQ(answer, LAnswer::No);
    ::close(nowhere);
    ::close(terminal);
    ::close(master);
}

} // namespace
} // namespace sonetto::test
