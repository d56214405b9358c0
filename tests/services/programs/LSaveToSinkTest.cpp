// Saving by extension: round trips through the real encoders checked with ffprobe and ffmpeg,
// the options dialogs, names no shell could survive, and saves that fail half way.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "LOpenSaveSupport.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "formats/LWaveFileFormat.h"
#include "programs/LTempOutput.h"
#include "support/LFileSizeLimit.h"
#include "support/LOracle.h"

namespace sonetto::test {
namespace {

class SaveToSinkTest : public OpenSaveTest {
protected:
    void SetUp() override {
        for (const char* p : {"ffmpeg", "ffprobe", "lame", "oggenc", "flac"})
            SONETTO_REQUIRE_PROGRAM(p);
    }
    // A document of the test tone.
    LCutListAudio Document(int32_t rate, uint8_t channels, double seconds = 1.0) {
        const std::vector<int16_t> tone = TestTone(rate, channels, seconds);
        std::vector<int32_t> internal(tone.size());
        for (size_t i = 0; i < tone.size(); ++i)
            internal[i] = tone[i] * 16;
        return MakeDocument(internal, rate, channels);
    }
    // The files in the test's folder, by name.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(files.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Decoded by ffmpeg: the rate and channels the encoder was run with, the length within the
// frames the codec adds, and the document's audio rather than noise. The correlation threshold
// of 0.9 sits far above what byte-swapped or misaligned PCM gives (near 0) and below what these
// bit rates keep of two tones (0.97 and up).
TEST_F(SaveToSinkTest, RoundTripsThroughTheEncoders) {
    struct Case {
        const char* what;
        std::string name;
        std::function<void()> settingsUp;
        int32_t rate;
        uint8_t channels;
        int32_t fileRate;
        int fileChannels;
        long slackFrames;   // the length may grow by this much (encoder priming and padding)
        double correlation; // 0: the rate changed, not compared
    };
    const auto none = [] {};
    const std::vector<Case> cases = {
        {"MP3, stereo", "a.mp3", none, 44100, 2, 44100, 2, 1152, 0.9},
        {"MP3, 12000 Hz at 128 kbps runs at 11025 Hz", "b.mp3", none, 12000, 1, 11025, 1, 1152, 0},
        {"MP3, 12000 Hz at 192 kbps runs at 44100 Hz", "c.mp3",
         [] { SettingsWrite(keys::MP3Encoder::kCBRBitRate, 192); }, 12000, 2, 44100, 2, 1152, 0},
        {"Ogg, stereo kept", "a.ogg", [] { SettingsWrite(keys::OggEncoder::kChannels, 2); }, 44100,
         2, 44100, 2, 2048, 0.9},
        // Without the dialog the document's channels hold, whatever was stored last.
        {"Ogg without its dialog keeps stereo", "b.ogg",
         [] { SettingsWrite(keys::OggEncoder::kChannels, 1); }, 44100, 2, 44100, 2, 2048, 0.9},
        {"Ogg, bit-rate mode", "c.ogg",
         [] {
             SettingsWrite(keys::OggEncoder::kQuality, false);
             SettingsWrite(keys::OggEncoder::kChannels, 2);
         },
         44100, 2, 44100, 2, 2048, 0.9},
        // A lossless save without its dialog keeps the document's rate and channels: the stored
        // defaults (mono, 44100 Hz) would halve a stereo 96 kHz file twice over.
        {"FLAC without its dialog keeps 96000 Hz stereo", "a.flac", none, 96000, 2, 96000, 2, 0,
         0.9999},
        {"FLAC without its dialog keeps 22050 Hz", "c.flac",
         [] {
             SettingsWrite(keys::FlacEncoder::kChannels, 1);
             SettingsWrite(keys::FlacEncoder::kSampleRate, 44100);
         },
         22050, 2, 22050, 2, 0, 0.9999},
        {"FLAC, lossless", "b.flac", [] { SettingsWrite(keys::FlacEncoder::kChannels, 2); }, 44100,
         2, 44100, 2, 0, 0.9999},
        // ADTS carries no priming information: the decoder's 1024 frames stay.
        {"AAC", "a.aac", none, 44100, 2, 44100, 2, 2048, 0.9},
        {"AAC, average bit rate, MPEG-2, no TNS", "b.aac",
         [] {
             SettingsWrite(keys::AACEncoder::kAverageBitRate, true);
             SettingsWrite(keys::AACEncoder::kForceMPEG2, true);
             SettingsWrite(keys::AACEncoder::kDisableTNS, true);
         },
         32000, 1, 32000, 1, 2048, 0.9},
        {"M4A", "a.m4a", none, 44100, 2, 44100, 2, 1024, 0.9},
        {"WAV", "a.wav", none, 44100, 2, 44100, 2, 0, 0.9999},
        {"AIFF", "a.aiff", none, 22050, 1, 22050, 1, 0, 0.9999},
        {"AU", "a.au", none, 8000, 2, 8000, 2, 0, 0.9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.settingsUp();
        const LCutListAudio document = Document(c.rate, c.channels);
        const std::string path = files.File(c.name);
        ASSERT_EQ(Save(document, path), LProcessResult::kDone);
        const LDecoded decoded = FfmpegDecode16(path);
        EXPECT_EQ(decoded.rate, c.fileRate);
        EXPECT_EQ(decoded.channels, c.fileChannels);
        const long expected = c.fileRate; // one second
        EXPECT_GE(long(decoded.Frames()), expected - 1152 / 4);
        EXPECT_LE(long(decoded.Frames()), expected + c.slackFrames);
        if (c.correlation > 0) {
            const std::vector<int32_t> reference = Widened(TestTone(c.rate, c.channels, 1.0));
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_GT(BestCorrelation(reference, decoded.samples, c.channels, ch, 3000),
                          c.correlation)
                    << "channel " << ch;
        }
    }
    EXPECT_TRUE(ui.progressErrors.empty());
    // Only the saved files are left; no temporary file stays beside them.
    EXPECT_EQ(Names().size(), cases.size());
}

TEST_F(SaveToSinkTest, OptionsDialogsStartFromTheStoredValuesAndStoreTheChoice) {
    const LCutListAudio document = Document(22050, 2, 0.3);
    // MP3: the stored values, the chosen ones stored.
    LMP3EncoderSettings mp3;
    mp3.cbrBitRate = 64;
    mp3.channelMode = 0;
    ui.AnswerDialog(LMP3EncodeValues{mp3});
    ASSERT_EQ(Save(document, files.File("a.mp3"), true), LProcessResult::kDone);
    EXPECT_EQ(std::get<LMP3EncodeValues>(ui.dialogs.back()).settings, LMP3EncoderSettings{});
    EXPECT_EQ(SettingsRead(keys::MP3Encoder::kCBRBitRate), 64);
    EXPECT_EQ(SettingsRead(keys::MP3Encoder::kChannelMode), 0);

    // Ogg starts with the document's channels, FLAC with its rate and channels.
    ui.AnswerDialog(LOggEncodeValues{});
    ASSERT_EQ(Save(document, files.File("a.ogg"), true), LProcessResult::kDone);
    EXPECT_EQ(int(std::get<LOggEncodeValues>(ui.dialogs.back()).settings.channels), 2);
    LFlacEncoderSettings flac;
    flac.sampleRate = 32000;
    flac.channels = 1;
    ui.AnswerDialog(LFlacEncodeValues{flac});
    ASSERT_EQ(Save(document, files.File("a.flac"), true), LProcessResult::kDone);
    EXPECT_EQ(std::get<LFlacEncodeValues>(ui.dialogs.back()).settings.sampleRate, 22050);
    EXPECT_EQ(int(std::get<LFlacEncodeValues>(ui.dialogs.back()).settings.channels), 2);
    EXPECT_EQ(FfmpegDecode16(files.File("a.flac")).rate, 32000);

    // The raw dialog takes the document's format.
    ui.AnswerDialog(LRawSettingsValues{"RawAudio", {22050, 2, kRawPcm16BE}});
    ASSERT_EQ(Save(document, files.File("a.raw"), true), LProcessResult::kDone);
    EXPECT_EQ(std::get<LRawSettingsValues>(ui.dialogs.back()).settings,
              (LRawSettings{22050, 2, kRawPcm16LE}));
    EXPECT_EQ(SettingsRead(keys::VoxAudio::kChannels), 1);
    EXPECT_EQ(SettingsReadInteger("RawAudio", "Codec", 3), int(kRawPcm16BE));

    // The WAV chooser refuses a format the program cannot write and opens again.
    LWaveFormat mpeg = LWaveFormat::Pcm(22050, 2, 16);
    mpeg.formatTag = kWaveFormatMpegLayer3;
    ui.AnswerDialog(LWaveFormatValues{mpeg, 22050});
    ui.AnswerDialog(LWaveFormatValues{LWaveFormat::Pcm(22050, 2, 8), 22050});
    ASSERT_EQ(Save(document, files.File("a.wav"), true), LProcessResult::kDone);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Format Not Available");
    LWaveFormat stored;
    ASSERT_TRUE(LWaveFileFormat::ReadStoredFormat(LStoredWaveFormatPath(), stored));
    EXPECT_EQ(stored, LWaveFormat::Pcm(22050, 2, 8));
    EXPECT_EQ(ReadFileBytes(files.File("a.wav"))[34], 8); // bits per sample

    // Cancelling the options writes nothing and shows nothing.
    ui.CancelDialog(LDialogId::AACEncode);
    ui.progressErrors.clear();
    EXPECT_EQ(Save(document, files.File("a.m4a"), true), LProcessResult::kFailed);
    EXPECT_FALSE(std::filesystem::exists(files.File("a.m4a")));
    EXPECT_TRUE(ui.progressErrors.empty());

    // Every chooser entry is one the program writes.
    for (const LWaveFormatChoice& choice : LWaveFileFormat::ChooserFormats(12345))
        EXPECT_TRUE(LWaveFileFormat::TestSupportedRecord(choice.format)) << choice.attributes;
}

// Quotes, blanks, "$", a leading "-" and a newline in the names change nothing about what runs.
TEST_F(SaveToSinkTest, HostileNamesReachTheEncodersWhole) {
    const std::string folder = files.File("a b'\"$(touch x)\n");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const LCutListAudio document = Document(44100, 1, 0.3);
    for (const char* name : {"-o x.mp3", "$HOME \"q\" 'r'.ogg", "--help;ls.flac", "-.m4a"}) {
        const std::string path = folder + "/" + std::string(name);
        ASSERT_EQ(Save(document, path), LProcessResult::kDone) << name;
        LSoundSource opened;
        ASSERT_EQ(Open(path, opened), LProcessResult::kDone) << name;
        EXPECT_EQ(opened->GetSampleRate(), 44100) << name;
    }
    std::vector<std::string> inside;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        inside.push_back(entry.path().filename().string());
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"$HOME \"q\" 'r'.ogg", "--help;ls.flac", "-.m4a",
                                                "-o x.mp3"}));
    EXPECT_EQ(Names().size(), 1u); // nothing was made beside the folder
}

TEST(LTempOutput, TheTemporaryNameOfALongNameFitsAndStaysUtf8) {
    // 255 bytes of names: ASCII, and two-byte characters that a byte count would cut in half.
    std::string accented;
    while (accented.size() < 249)
        accented += "\xC3\xA9"; // é
    for (const std::string& name :
         {std::string(251, 'n') + ".wav", accented + ".ogg", std::string("a.mp3")}) {
        const std::string temporary = LTempOutput::TemporaryName(name);
        EXPECT_LE(temporary.size(), 255u) << name;
        EXPECT_EQ(temporary.substr(temporary.size() - LPathExtension(name).size()),
                  LPathExtension(name));
        EXPECT_NE(temporary.find(".sonetto-XXXXXX."), std::string::npos);
        // No character cut in half: the byte before the marker is not a lead byte.
        const size_t marker = temporary.find(".sonetto-");
        EXPECT_NE(static_cast<unsigned char>(temporary[marker - 1]), 0xC3u) << name;
    }
    EXPECT_EQ(LTempOutput::TemporaryName("a.mp3"), ".a.sonetto-XXXXXX.mp3");
}

// A script standing in for an encoder: reads its input and then does what `body` says (the
// output file is its last argument).
std::string FakeEncoder(const LTempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir.File(name);
    const std::string text = "#!/bin/sh\ncat >/dev/null\nfor out; do :; done\n" + body + "\n";
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST_F(SaveToSinkTest, AFailedSaveLeavesTheOldFileWholeAndSaysWhy) {
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const LCutListAudio document = Document(44100, 2, 1.0);
    LTempDir scripts;
    const auto withEncoder = [&](const std::string& component, const std::string& program) {
        return [&, component, program](const std::string& path) {
            SettingsWriteText("Components\\" + component, "Path", program);
            return Save(document, path);
        };
    };
    struct Case {
        const char* what;
        std::string name;
        std::function<LProcessResult(const std::string&)> save;
        std::string cause; // the message's second line
    };
    const std::vector<Case> cases = {
        {"an encoder that fails at once", "a.mp3", withEncoder("mp3el", "/bin/false"),
         "The encoder \"false\" failed with exit status 1."},
        {"an encoder that ends without reading", "b.mp3", withEncoder("mp3el", "/bin/true"),
         "The encoder \"true\" stopped taking its input."},
        {"an encoder that says why it failed", "c.mp3",
         withEncoder("mp3el", FakeEncoder(scripts, "complains",
                                          "echo first >&2; echo 'disk on fire' >&2; exit 3")),
         "The encoder \"complains\" failed with exit status 3: disk on fire."},
        // Exit code 0 is not enough: the output must exist and begin as its format does.
        {"an encoder that exits 0 and writes nothing", "d.mp3",
         withEncoder("mp3el", FakeEncoder(scripts, "silent", "exit 0")),
         "The encoder \"silent\" ended without writing the file."},
        {"an encoder that exits 0 and writes garbage", "e.flac",
         withEncoder("flacenc", FakeEncoder(scripts, "garbage", "echo garbage > \"$out\"")),
         "The encoder \"garbage\" wrote a file that is not a FLAC file."},
        {"an encoder killed by a full disk", "f.ogg",
         [&](const std::string& path) {
             LFileSizeLimit full(2000);
             return Save(document, path);
         },
         // (followed by what it said last, which depends on its version)
         "The encoder \"oggenc\" was ended by signal " + std::to_string(SIGXFSZ) + " (" +
             ::strsignal(SIGXFSZ) + ")"},
        {"a full disk under our own writer", "g.wav",
         [&](const std::string& path) {
             LFileSizeLimit full(64 * 1024);
             return Save(document, path);
         },
         "The disk may be full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = files.File(c.name);
        WriteFileBytes(path, old);
        ui.progressErrors.clear();
        EXPECT_EQ(c.save(path), LProcessResult::kFailed);
        EXPECT_EQ(ReadFileBytes(path), old);
        ASSERT_EQ(ui.progressErrors.size(), 1u);
        EXPECT_EQ(ui.progressErrors[0].rfind(
                      "Unable to create file \"" + path + "\" for saving.\n" + c.cause, 0),
                  0u)
            << ui.progressErrors[0];
    }
    SettingsDeleteValue("Components\\mp3el", "Path");
    SettingsDeleteValue("Components\\flacenc", "Path");

    // Cancelled in the pump: the old file stays, nothing is shown.
    const std::string cancelled = files.File("h.mp3");
    WriteFileBytes(cancelled, old);
    ui.CancelNextProgressAt(3);
    ui.progressErrors.clear();
    EXPECT_EQ(Save(document, cancelled), LProcessResult::kCancelled);
    EXPECT_EQ(ReadFileBytes(cancelled), old);
    EXPECT_TRUE(ui.progressErrors.empty());

    // An extension no writer has, a name too long to keep whole, a folder that is not there, one
    // that cannot be written, and a FIFO in the file's place.
    const std::string locked = files.File("locked");
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    const std::string fifo = files.File("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string tooLong = "/" + std::string(270, 'n') + ".wav";
    const std::vector<std::pair<std::string, std::string>> refused = {
        {files.File("f.xyz"), "No format is saved under the extension \".xyz\"."},
        {tooLong, "The path is longer than 259 characters."},
        {files.File("gone/a.wav"), "The folder \"" + files.File("gone") + "\" does not exist."},
        {locked + "/a.wav",
         "You do not have permission to write in the folder \"" + locked + "\"."},
        {fifo, "\"" + fifo + "\" is not a regular file."},
    };
    for (const auto& [path, cause] : refused) {
        if (path == locked + "/a.wav" && ::geteuid() == 0)
            continue; // the superuser writes anywhere
        ui.progressErrors.clear();
        EXPECT_EQ(Save(document, path), LProcessResult::kFailed) << path;
        ASSERT_EQ(ui.progressErrors.size(), 1u);
        EXPECT_EQ(ui.progressErrors[0],
                  "Unable to create file \"" + path + "\" for saving.\n" + cause);
    }
    ::chmod(locked.c_str(), 0755);
    // Only the old files; no temporary file was left behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.flac",
                                                 "f.ogg", "fifo.wav", "g.wav", "h.mp3", "locked"}));
}

TEST_F(SaveToSinkTest, CancelEndsASaveWhoseEncoderStopsReading) {
    // The encoder never reads: the pipe fills, and the save waits on it until Cancel.
    LTempDir scripts;
    const std::string pidFile = scripts.File("encoder.pid");
    const std::string stalled = scripts.File("stalled");
    const std::string text = "#!/bin/sh\necho $$ > \"" + pidFile + "\"\nexec sleep 1000\n";
    WriteFileBytes(stalled, std::vector<uint8_t>(text.begin(), text.end()));
    ::chmod(stalled.c_str(), 0755);
    SettingsWriteText("Components\\mp3el", "Path", stalled);
    const std::string path = files.File("a.mp3");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(path, old);
    // The window is asked often while the save waits: the tenth time it answers Cancel.
    ui.CancelNextProgressAt(10);
    EXPECT_EQ(Save(Document(44100, 2, 2.0), path), LProcessResult::kCancelled);
    // (An encoder killed before its shell got as far as writing its number is gone as well.)
    const std::vector<uint8_t> pid = ReadFileBytes(pidFile);
    if (!pid.empty()) {
        EXPECT_NE(::kill(std::atoi(std::string(pid.begin(), pid.end()).c_str()), 0), 0)
            << "the encoder was killed and reaped";
    }
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.mp3"});
    EXPECT_TRUE(ui.progressErrors.empty());
}

} // namespace
} // namespace sonetto::test
