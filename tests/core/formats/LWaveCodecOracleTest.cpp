// The codec table against sox and ffmpeg: compressed WAV files they write decode here exactly as
// they decode them (GSM within a stated signal-to-noise ratio, since its post-processing is this
// program's own), and every file our encoders write decodes there.
#include <gtest/gtest.h>

#include "formats/LGSMWaveCodec.h"
#include "formats/LImaAdpcmCodec.h"
#include "formats/LMsAdpcmCodec.h"
#include "formats/LWaveFile.h"
#include "support/LOracle.h"
#include "support/LSignalCompare.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

// The whole file, up to the true end that reading it has found (the length is an estimate until
// decoding meets the end).
std::vector<LSample> ReadWave(const std::string& path, int32_t block = 1000) {
    LSoundSource source = LWaveFile::OpenSource(path);
    EXPECT_EQ(source->GetState(), kSourceOk) << path;
    std::vector<LSample> samples = test::ReadAll(*source, block);
    samples.resize(static_cast<size_t>(source->GetEndSample()) * source->GetChannels());
    return samples;
}

// sox's 32-bit output reduced to the framework's 20 bits, rounded as the 32-bit reader rounds.
std::vector<int32_t> SoxFramework(const std::string& path) {
    std::vector<int32_t> samples = test::SoxDecode32(path);
    for (int32_t& s : samples)
        s = static_cast<int32_t>((int64_t{s} + 2048) >> 12);
    return samples;
}

std::vector<int32_t> ToVector(const std::vector<LSample>& v) {
    return {v.begin(), v.end()};
}

class WaveCodecOracleTest : public ::testing::Test {
protected:
    void SetUp() override { SONETTO_REQUIRE_PROGRAM("sox"); }

    // A test signal: a sweep and noise, loud enough to use every code.
    std::string SoxFile(const std::string& name, int rate, int channels,
                        const std::vector<std::string>& encoding, double seconds = 0.6) {
        const std::string path = dir.File(name);
        std::vector<std::string> args = {"-n", "-r", std::to_string(rate), "-c",
                                         std::to_string(channels)};
        args.insert(args.end(), encoding.begin(), encoding.end());
        args.insert(args.end(), {path, "synth", std::to_string(seconds), "sine", "200-3000",
                                 "whitenoise", "vol", "0.7"});
        EXPECT_TRUE(test::Sox(args)) << name;
        return path;
    }

    test::LTempDir dir;
};

TEST_F(WaveCodecOracleTest, FilesWrittenBySoxDecodeExactly) {
    struct Case {
        const char* name;
        int rate, channels;
        std::vector<std::string> encoding;
    } cases[] = {
        {"ima_mono.wav", 8000, 1, {"-e", "ima-adpcm"}},
        {"ima_stereo.wav", 44100, 2, {"-e", "ima-adpcm"}},
        {"ms_mono.wav", 11025, 1, {"-e", "ms-adpcm"}},
        {"ms_stereo.wav", 22050, 2, {"-e", "ms-adpcm"}},
        {"alaw.wav", 8000, 2, {"-e", "a-law"}},
        {"ulaw.wav", 8000, 1, {"-e", "u-law"}},
        {"float32.wav", 48000, 2, {"-e", "floating-point", "-b", "32"}},
    };
    for (const Case& c : cases) {
        const std::string path = SoxFile(c.name, c.rate, c.channels, c.encoding);
        const std::vector<int32_t> sox = SoxFramework(path);
        ASSERT_FALSE(sox.empty()) << c.name;
        const std::vector<LSample> ours = ReadWave(path);
        ASSERT_EQ(ours.size(), sox.size()) << c.name;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], sox[i]) << c.name << " sample " << i;
    }
}

TEST_F(WaveCodecOracleTest, ExtensibleFilesWrittenByFfmpegDecodeExactly) {
    SONETTO_REQUIRE_PROGRAM("ffmpeg");
    // ffmpeg tags samples wider than 16 bits with the extensible format; 24-bit keeps 20 bits here.
    for (const char* codec : {"pcm_s24le", "pcm_s32le", "pcm_f32le", "pcm_f64le"}) {
        const std::string path = dir.File(std::string(codec) + ".wav");
        ASSERT_TRUE(test::Ffmpeg({"-f", "lavfi", "-i",
                                  "aevalsrc=0.9*sin(2*PI*440*t)+0.05*random(0)|0.5*sin(2*PI*97*t):"
                                  "s=44100:d=0.4",
                                  "-c:a", codec, path}));
        const auto bytes = test::ReadFileBytes(path);
        ASSERT_GT(bytes.size(), 22u);
        ASSERT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE) << codec;
        // The 24-bit reader keeps the top 20 bits; wider samples and float are rounded.
        std::vector<int32_t> sox = test::SoxDecode32(path);
        for (int32_t& s : sox)
            s = codec == std::string("pcm_s24le") ? s >> 12
                                                  : static_cast<int32_t>((int64_t{s} + 2048) >> 12);
        const std::vector<LSample> ours = ReadWave(path);
        ASSERT_EQ(ours.size(), sox.size()) << codec;
        // sox rounds 64-bit floats to 32 bits first, so its reduction may be one step off ours.
        const int32_t tolerance = codec == std::string("pcm_f64le") ? 1 : 0;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_LE(std::abs(ours[i] - sox[i]), tolerance) << codec << " sample " << i;
    }
}

TEST_F(WaveCodecOracleTest, GsmFilesWrittenBySoxDecodeCloseToLibgsm) {
    const std::string path = SoxFile("gsm.wav", 8000, 1, {"-e", "gsm-full-rate"}, 1.0);
    const std::vector<int32_t> sox = test::SoxDecode16(path);
    std::vector<int32_t> ours = ToVector(ReadWave(path));
    ASSERT_EQ(ours.size(), sox.size());
    for (int32_t& s : ours)
        s >>= 4;
    // The same parameters through this program's de-emphasis, which is not cut to 13 bits.
    EXPECT_GT(test::SnrDb(sox, ours), 25.0);
}

// A file written through our sink in each encodable format: sox decodes it as we do.
TEST_F(WaveCodecOracleTest, FilesWeWriteDecodeInSox) {
    const std::string input = SoxFile("input.wav", 8000, 2, {"-b", "16"}, 0.7);
    const std::vector<LSample> stereo = ReadWave(input);
    std::vector<LSample> mono;
    for (size_t i = 0; i < stereo.size(); i += 2)
        mono.push_back(stereo[i]);
    struct Case {
        const char* name;
        LWaveFormat format;
        double minSnr; // of sox's decoding against ours; 200 means identical
    } cases[] = {
        {"ima1.wav", LImaAdpcmCodec::StandardFormat(8000, 1), 200},
        {"ima2.wav", LImaAdpcmCodec::StandardFormat(8000, 2), 200},
        {"ms1.wav", LMsAdpcmCodec::StandardFormat(8000, 1), 200},
        {"ms2.wav", LMsAdpcmCodec::StandardFormat(8000, 2), 200},
        {"alaw.wav", {kWaveFormatALaw, 2, 8000, 16000, 2, 8, {}}, 200},
        {"ulaw.wav", {kWaveFormatMuLaw, 1, 8000, 8000, 1, 8, {}}, 200},
        {"gsm.wav", LGSMWaveCodec::StandardFormat(8000), 25},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        const std::vector<LSample>& samples = c.format.channels == 2 ? stereo : mono;
        {
            LSoundSink sink = LWaveFile::OpenSink(path, c.format);
            ASSERT_TRUE(sink->IsOk()) << c.name;
            // Odd write sizes cross block boundaries.
            const int32_t frames = static_cast<int32_t>(samples.size() / c.format.channels);
            for (int32_t at = 0; at < frames; at += 777)
                sink->Write(samples.data() + static_cast<size_t>(at) * c.format.channels,
                            std::min(777, frames - at));
            ASSERT_TRUE(sink->IsOk()) << c.name;
        }
        const std::vector<int32_t> sox = SoxFramework(path);
        const std::vector<LSample> ours = ReadWave(path);
        ASSERT_FALSE(sox.empty()) << c.name;
        ASSERT_GE(ours.size(), samples.size()) << c.name;
        // sox may stop at the last whole block, where we also decode a short one.
        ASSERT_GE(sox.size() + 2 * LGSMWaveCodec::kBlockSamples, ours.size()) << c.name;
        std::vector<int32_t> ours32 = ToVector(ours);
        ours32.resize(std::min(ours32.size(), sox.size()));
        if (c.minSnr >= 200) {
            for (size_t i = 0; i < ours32.size(); ++i)
                ASSERT_EQ(ours32[i], sox[i]) << c.name << " sample " << i;
        } else {
            EXPECT_GT(test::SnrDb(sox, ours32), c.minSnr) << c.name;
        }
        // And the coding itself is faithful to the input.
        EXPECT_GT(test::SnrDb(ToVector(samples), ToVector(ours)), c.minSnr >= 200 ? 12 : 8)
            << c.name;
    }
}

} // namespace
} // namespace sonetto
