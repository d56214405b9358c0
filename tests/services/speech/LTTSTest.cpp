// Speech on eSpeak NG against its own command-line program as the oracle: the same voices, and
// the same samples for the same text and voice (the program adds a pause of silence at the end,
// which synthesis into a document leaves out). The WAV writer's header, the empty text, a voice
// that is not there, Cancel, and an engine without its data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "process/LHeadlessProgress.h"
#include "speech/LTTS.h"
#include "speech/LTTSAudioDest.h"
#include "support/LTempDir.h"
#include "support/LTempSettings.h"

namespace sonetto {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// The samples of a 16-bit WAV file's data chunk, whatever chunks come before it.
std::vector<int16_t> WavSamples(const std::vector<uint8_t>& bytes) {
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Le32(bytes, at + 4);
        if (std::equal(bytes.begin() + long(at), bytes.begin() + long(at) + 4, "data")) {
            std::vector<int16_t> samples;
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                samples.push_back(static_cast<int16_t>(Le16(bytes, i)));
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

int VoiceIndex(const std::string& name) {
    const std::vector<std::string> voices = LTTSVoices();
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i] == name)
            return static_cast<int>(i);
    return -1;
}

TEST(LTTSTest, VoicesAreTheEnginesOwn) {
    std::string listing;
    ASSERT_EQ(test::RunProgram({"espeak-ng", "--voices"}, &listing), 0);
    std::vector<std::string> expected;
    std::istringstream in(listing);
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string priority, language, gender, name;
        // The program writes the names' blanks as "_".
        if (fields >> priority >> language >> gender >> name)
            expected.push_back(name);
    }
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> ours = LTTSVoices();
    for (std::string& name : ours)
        std::replace(name.begin(), name.end(), ' ', '_');
    EXPECT_EQ(ours, expected);
}

// The engine's pitch flutter goes on from one text to the next within a process, so the samples
// equal a fresh program's only for the first text a process speaks: each voice is compared in a
// process of its own. The checks fail the test through the child's exit code.
void CompareWithTheProgram(const char* voice) {
    test::LTempDir dir;
    test::LTempSettings settings;
    const std::string text = "Hello world. Sonetto speaks: 42 words, more or less!";
    const int index = VoiceIndex(voice);
    LTTS speech{text, dir.File("ours.wav"), index};
    LHeadlessProgress progress("Synthesize Voice");
    if (index < 0 || RunProcess(progress, speech) != LProcessResult::kDone)
        std::exit(2);
    const std::vector<uint8_t> ours = test::ReadFileBytes(speech.outputPath);
    if (test::RunProgram({"espeak-ng", "-v", voice, "-w", dir.File("cli.wav"), text}) != 0)
        std::exit(3);
    const std::vector<int16_t> cli = WavSamples(test::ReadFileBytes(dir.File("cli.wav")));
    const std::vector<int16_t> mine = WavSamples(ours);
    if (mine.size() < 22050 / 2 || mine.size() > cli.size() ||
        !std::equal(mine.begin(), mine.end(), cli.begin()))
        std::exit(4);
    // What the program has beyond ours is its end pause: silence.
    if (!std::all_of(cli.begin() + long(mine.size()), cli.end(), [](int16_t s) { return s == 0; }))
        std::exit(5);
    // The header: 18-byte PCM format, mono 16-bit at the engine's rate, byte rate = rate x block
    // align, block align = channels x bits / 8.
    const bool header = ours.size() >= 46 && Le32(ours, 4) == 38 + mine.size() * 2 &&
                        Le32(ours, 16) == 18 && Le16(ours, 22) == 1 && Le32(ours, 24) == 22050 &&
                        Le32(ours, 28) == 44100 && Le16(ours, 32) == 2 &&
                        Le32(ours, 42) == mine.size() * 2;
    std::fprintf(stderr, "%s: %zu samples, the program's end pause %zu\n", voice, mine.size(),
                 cli.size() - mine.size());
    std::exit(header ? 0 : 6);
}

TEST(LTTSTest, SamplesEqualTheCommandLineProgramsLessItsEndPause) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* voice : {"English (Great Britain)", "German"})
        EXPECT_EXIT(CompareWithTheProgram(voice), ::testing::ExitedWithCode(0), "") << voice;
}

TEST(LTTSTest, EmptyTextMissingVoiceAndCancelLeaveNoFile) {
    test::LTempDir dir;
    test::LTempSettings settings;
    const std::string output = dir.File("Synthesized.wav");
    const auto made = [&] { return std::filesystem::exists(output); };

    test::WriteFileBytes(output, {1, 2, 3}); // the rest of an earlier run
    LTTS empty{"", output, 0};
    LHeadlessProgress progress;
    EXPECT_EQ(RunProcess(progress, empty), LProcessResult::kDone);
    EXPECT_FALSE(made());

    LTTS missing{"hello", output, static_cast<int>(LTTSVoices().size())};
    LHeadlessProgress failing;
    EXPECT_EQ(RunProcess(failing, missing), LProcessResult::kFailed);
    ASSERT_EQ(failing.Errors().size(), 1u);
    EXPECT_EQ(failing.Errors()[0].rfind("No Speech Engine Installed.\r\n\r\n", 0), 0u);
    EXPECT_NE(failing.Errors()[0].find("espeak-ng"), std::string::npos);
    EXPECT_FALSE(made());

    LTTS cancelled{"A sentence long enough to take more than one of the engine's buffers, and "
                   "then some more words to be sure of it.",
                   output, 0};
    LHeadlessProgress cancelling;
    cancelling.CancelAtCheck(2);
    EXPECT_EQ(RunProcess(cancelling, cancelled), LProcessResult::kCancelled);
    EXPECT_FALSE(made());
}

// Markup is text like any other: read as SSML, "<speak>one</speak>" would say "one"; as plain
// text the tags are spoken too, which takes far longer.
TEST(LTTSTest, TextIsPlainText) {
    test::LTempDir dir;
    test::LTempSettings settings;
    const int english = VoiceIndex("English (Great Britain)");
    const auto spoken = [&](const std::string& text) {
        LTTS speech{text, dir.File("out.wav"), english};
        LHeadlessProgress progress;
        EXPECT_EQ(RunProcess(progress, speech), LProcessResult::kDone);
        return WavSamples(test::ReadFileBytes(speech.outputPath)).size();
    };
    EXPECT_GT(spoken("<speak>one</speak>"), 2 * spoken("one"));
}

// In a process of its own (the engine starts once per process): an engine whose data folder is
// empty cannot start; the voices are none and synthesis shows the message. Exits 0 when so.
void SynthesizeWithoutData() {
    test::LTempDir empty;
    std::filesystem::create_directories(empty.File("espeak-ng-data"));
    setenv("ESPEAK_DATA_PATH", empty.Path().c_str(), 1);
    test::LTempSettings settings;
    LTTS speech{"hello", empty.File("out.wav"), 0};
    LHeadlessProgress progress;
    const bool noVoices = LTTSVoices().empty();
    const bool failed = RunProcess(progress, speech) == LProcessResult::kFailed;
    const bool told = progress.Errors().size() == 1 &&
                      progress.Errors()[0].find("espeak-ng-data") != std::string::npos;
    std::exit(noVoices && failed && told && !std::filesystem::exists(speech.outputPath) ? 0 : 1);
}

TEST(LTTSTest, AnEngineWithoutItsDataIsTheMissingEngine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SynthesizeWithoutData(), ::testing::ExitedWithCode(0), "");
}

TEST(LTTSAudioDestTest, FormatRulesAndHeader) {
    EXPECT_EQ(LTTSAudioDest::PcmFormat(48000, 2, 24),
              (std::vector<uint8_t>{1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0x65, 0x04, 0, 6, 0, 24, 0,
                                    0, 0}));
    test::LTempDir dir;
    LTTSAudioDest dest;
    ASSERT_TRUE(dest.Create(dir.File("x.wav")));
    const int16_t samples[] = {1, -1, 300};
    EXPECT_FALSE(dest.DataSet(samples, sizeof samples)); // before a format
    EXPECT_FALSE(dest.WaveFormatSet(std::vector<uint8_t>(1025, 0)));
    std::vector<uint8_t> format = LTTSAudioDest::PcmFormat(8000, 1, 16);
    format.insert(format.end(), {9, 9});
    format[16] = 2; // two extra bytes
    ASSERT_TRUE(dest.WaveFormatSet(format));
    ASSERT_TRUE(dest.DataSet(samples, sizeof samples));
    ASSERT_TRUE(dest.Finish());
    const std::vector<uint8_t> bytes = test::ReadFileBytes(dir.File("x.wav"));
    ASSERT_EQ(bytes.size(), 48u + sizeof samples);
    EXPECT_EQ(Le32(bytes, 4), 38u + 2 + sizeof samples);
    EXPECT_EQ(Le32(bytes, 16), 20u);
    EXPECT_EQ(bytes[38], 9);
    EXPECT_EQ(Le32(bytes, 44), sizeof samples);
    EXPECT_EQ(WavSamples(bytes), (std::vector<int16_t>{1, -1, 300}));
}

} // namespace
} // namespace sonetto
