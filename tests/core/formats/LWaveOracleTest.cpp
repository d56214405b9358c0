// The WAV reader and writers against sox and ffmpeg: files they write are read by us sample for
// sample as sox decodes them, and files we write are read back by sox exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "base/LByteOrder.h"
#include "formats/LWaveFile.h"
#include "support/LOracle.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

// What our reader must deliver for a sample that sox widened to 32 bits: the top 20 bits, with the
// 32-bit reader rounding.
LSample Expected(int32_t wide, int bits) {
    return bits > 24 ? static_cast<LSample>((int64_t{wide} + 2048) >> 12) : wide >> 12;
}

// A test signal with content in every bit: two sines and noise, near full scale.
std::vector<std::string> Signal(double seconds) {
    return {"synth", std::to_string(seconds), "sine", "441", "whitenoise", "vol", "0.9"};
}

// sox writes samples wider than 16 bits with the extensible format tag; its sub-format is plain
// PCM, so retagging the block as PCM leaves a file with the same samples for the PCM reader.
void PlainPcmTag(const std::string& path) {
    auto bytes = test::ReadFileBytes(path);
    const char* id = "fmt ";
    const auto fmt = std::search(bytes.begin(), bytes.end(), id, id + 4);
    ASSERT_NE(fmt, bytes.end());
    StoreLE16(&*(fmt + 8), 1);
    test::WriteFileBytes(path, bytes);
}

class WaveOracleTest : public ::testing::Test {
protected:
    void SetUp() override { SONETTO_REQUIRE_PROGRAM("sox"); }

    void ExpectSameAsSox(const std::string& path, int bits, const std::string& what) {
        const std::vector<int32_t> sox = test::SoxDecode32(path);
        ASSERT_FALSE(sox.empty()) << what;
        LSoundSource source = LWaveFile::OpenSource(path);
        ASSERT_EQ(source->GetState(), kSourceOk) << what;
        const std::vector<LSample> ours = test::ReadAll(*source, 1001);
        ASSERT_EQ(ours.size(), sox.size()) << what;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], Expected(sox[i], bits)) << what << " sample " << i;
    }
    test::LTempDir dir;
};

TEST_F(WaveOracleTest, FilesWrittenBySoxReadSampleForSample) {
    for (int bits : {8, 16, 24, 32})
        for (int channels : {1, 2}) {
            const std::string what =
                std::to_string(bits) + " bits, " + std::to_string(channels) + " ch";
            const std::string path =
                dir.File("sox" + std::to_string(bits) + "_" + std::to_string(channels) + ".wav");
            std::vector<std::string> args = {"-n",
                                             "-r",
                                             "22050",
                                             "-c",
                                             std::to_string(channels),
                                             "-b",
                                             std::to_string(bits),
                                             "-e",
                                             bits == 8 ? "unsigned-integer" : "signed-integer",
                                             path};
            const auto signal = Signal(0.37);
            args.insert(args.end(), signal.begin(), signal.end());
            ASSERT_TRUE(test::Sox(args)) << what;
            PlainPcmTag(path);
            ExpectSameAsSox(path, bits, what);
        }
}

TEST_F(WaveOracleTest, FilesWrittenByFfmpegWithInfoChunksRead) {
    SONETTO_REQUIRE_PROGRAM("ffmpeg");
    // ffmpeg puts a LIST/INFO chunk between fmt and data.
    const std::string path = dir.File("ffmpeg.wav");
    ASSERT_TRUE(
        test::Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=0.3",
                      "-ac", "2", "-metadata", "title=odd title!", "-c:a", "pcm_s16le", path}));
    const auto bytes = test::ReadFileBytes(path);
    const std::string list = "LIST";
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), list.begin(), list.end()), bytes.end());
    ExpectSameAsSox(path, 16, "ffmpeg");
}

// Chunks inserted around fmt (odd sizes with their pad byte), a top-level chunk in front of the
// form, and sizes left at 0xFFFFFFFF must not change a single sample.
TEST_F(WaveOracleTest, RewrittenHeadersReadTheSameSamples) {
    const std::string original = dir.File("orig.wav");
    std::vector<std::string> args = {"-n", "-r", "44100", "-c", "2", "-b", "16", original};
    const auto signal = Signal(0.25);
    args.insert(args.end(), signal.begin(), signal.end());
    ASSERT_TRUE(test::Sox(args));
    const std::vector<int32_t> sox = test::SoxDecode32(original);
    const auto bytes = test::ReadFileBytes(original);
    // sox writes RIFF, WAVE, then fmt at 12; find the chunks.
    auto find = [&](const char* id) {
        return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), id, id + 4) -
                                   bytes.begin());
    };
    const size_t fmt = find("fmt "), data = find("data");
    ASSERT_LT(data, bytes.size());
    const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 3, 0, 0, 0, 9, 9, 9, 0};
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'z', 0};

    std::vector<uint8_t> rewritten(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(fmt));
    rewritten.insert(rewritten.end(), junk.begin(), junk.end());
    rewritten.insert(rewritten.end(), bytes.begin() + static_cast<ptrdiff_t>(fmt),
                     bytes.begin() + static_cast<ptrdiff_t>(data));
    rewritten.insert(rewritten.end(), list.begin(), list.end());
    const size_t newData = rewritten.size();
    rewritten.insert(rewritten.end(), bytes.begin() + static_cast<ptrdiff_t>(data), bytes.end());
    StoreLE32(&rewritten[4], 0xFFFFFFFF);
    StoreLE32(&rewritten[newData + 4], 0xFFFFFFFF);
    // A chunk in front of the form is skipped by its size (at least 5).
    std::vector<uint8_t> withLead = {'A', 'B', 'C', 'D', 6, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    withLead.insert(withLead.end(), rewritten.begin(), rewritten.end());
    const std::string path = dir.File("rewritten.wav");
    test::WriteFileBytes(path, withLead);

    LSoundSource source = LWaveFile::OpenSource(path);
    ASSERT_EQ(source->GetState(), kSourceOk);
    const std::vector<LSample> ours = test::ReadAll(*source);
    ASSERT_EQ(ours.size(), sox.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ASSERT_EQ(ours[i], sox[i] >> 12) << i;
}

TEST_F(WaveOracleTest, FilesWeWriteReadBackBySoxExactly) {
    // Every value a width can hold appears: a ramp over the framework range in steps that are not
    // multiples of the width's step, so rounding is exercised too.
    std::vector<LSample> samples;
    for (int64_t v = -524288; v <= 524287; v += 37)
        samples.push_back(static_cast<LSample>(v));
    for (int bits : {8, 16, 24, 32})
        for (uint8_t channels : {uint8_t{1}, uint8_t{2}}) {
            const std::string what =
                std::to_string(bits) + " bits, " + std::to_string(channels) + " ch";
            const std::string path =
                dir.File("ours" + std::to_string(bits) + "_" + std::to_string(channels) + ".wav");
            const int32_t frames = static_cast<int32_t>(samples.size() / channels);
            {
                LSoundSink sink = LWaveFile::OpenSink(path, 44100, 0, bits, channels);
                sink->Write(samples.data(), frames);
            }
            const std::vector<int32_t> sox = test::SoxDecode32(path);
            ASSERT_EQ(sox.size(), static_cast<size_t>(frames) * channels) << what;
            for (size_t i = 0; i < sox.size(); ++i) {
                const int64_t x = samples[i];
                // The sink saturates to its width; sox widens by shifting to the top.
                int64_t expected = 0;
                if (bits == 8)
                    expected = std::clamp<int64_t>((x + 2048) >> 12, -128, 127) << 24;
                else if (bits == 16)
                    expected = std::clamp<int64_t>((x + 8) >> 4, -32768, 32767) << 16;
                else
                    expected = std::clamp<int64_t>(x, -524288, 524287) << 12;
                ASSERT_EQ(sox[i], expected) << what << " sample " << i;
            }
        }
}

} // namespace
} // namespace sonetto
