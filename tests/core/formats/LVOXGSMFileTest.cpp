// VOX and GSM files: the edge cases of their readers and writers, VOX against sox, and GSM
// against libgsm's toast and untoast on speech rendered at test time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "formats/LGSMFile.h"
#include "formats/LRawFile.h"
#include "formats/LVOXFile.h"
#include "support/LOracle.h"
#include "support/LSignalCompare.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

std::vector<LSample> ReadFrames(LSoundSourceBase& source, int32_t frames) {
    std::vector<LSample> out(static_cast<size_t>(frames) * source.GetChannels());
    source.Read(out.data(), frames);
    return out;
}

std::vector<int32_t> Wide(const std::vector<LSample>& v) {
    return {v.begin(), v.end()};
}

// A sweep with some noise in the framework scale.
std::vector<LSample> Signal(size_t count) {
    std::vector<LSample> v(count);
    uint32_t noise = 1;
    for (size_t i = 0; i < count; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / 8000;
        v[i] = static_cast<LSample>(200000 * std::sin(2 * std::numbers::pi * (200 + 400 * t) * t) +
                                    static_cast<int32_t>(noise >> 20) - 2048);
    }
    return v;
}

class VOXGSMFileTest : public ::testing::Test {
protected:
    test::LTempDir dir;
};

TEST_F(VOXGSMFileTest, VoxCoderAndLengths) {
    // Silence from a new coder: codes 0, 8, 0, 8, ... and the step index stays at 0.
    LVOXCoder coder;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(coder.Encode(0), i % 2 ? 8 : 0) << i;
    EXPECT_EQ(coder.Index(), 0);

    const std::string path = dir.File("t.vox");
    {
        LSoundSink sink = LRawFile::OpenSink(path, {8000, 2, kRawDialogicAdpcm});
        EXPECT_EQ(sink->GetChannels(), 1); // a stereo setting still writes mono
        const std::vector<LSample> zeros(3, 0);
        sink->Write(zeros.data(), 3);
        sink->Write(zeros.data(), 1);
    }
    EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{0x08, 0x08}));
    {
        LSoundSink sink = LRawFile::OpenSink(path, {8000, 1, kRawDialogicAdpcm});
        const std::vector<LSample> zeros(3, 0);
        sink->Write(zeros.data(), 3);
    }
    EXPECT_EQ(test::ReadFileBytes(path).size(), 1u); // the half byte left at closing is dropped

    test::WriteFileBytes(path, std::vector<uint8_t>(4000, 0x17));
    LSoundSource source = LRawFile::OpenSource(path, {8000, 2, kRawDialogicAdpcm});
    ASSERT_EQ(source->GetState(), kSourceOk);
    EXPECT_EQ(source->GetEndSample(), 8000);
    EXPECT_EQ(source->GetChannels(), 1);
    EXPECT_EQ(source->GetPeakBound(), kWidePeakBound);
    EXPECT_EQ(LRawFile::OpenSource(dir.File("none.vox"), {8000, 1, 0})->GetState(),
              kSourceOpenFailed);
}

TEST_F(VOXGSMFileTest, VoxReadsContinueAcrossNibblesAndSeeksLandExactly) {
    const std::string path = dir.File("t.vox");
    const std::vector<LSample> signal = Signal(2001);
    {
        LSoundSink sink = LRawFile::OpenSink(path, {8000, 1, kRawDialogicAdpcm});
        sink->Write(signal.data(), 2001);
    }
    const LRawSettings vox{8000, 1, kRawDialogicAdpcm};
    LSoundSource whole = LRawFile::OpenSource(path, vox);
    const std::vector<LSample> all = ReadFrames(*whole, 2000);
    EXPECT_GT(test::SnrDb(Wide(signal), Wide(all)), 10);
    // 3 and then 3 more are the 6 read at once; odd read sizes all through the file.
    LSoundSource pieces = LRawFile::OpenSource(path, vox);
    std::vector<LSample> joined;
    for (int32_t n : {3, 3, 1, 7, 1000, 986}) {
        const auto part = ReadFrames(*pieces, n);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, all);

    // A seek drops a held nibble and, to an odd sample, holds the one it lands on: the samples
    // read after it are the file's samples from exactly there, through a coder that (like any
    // ADPCM decoder starting mid-stream) carries the state it had. A coder re-synchronised the
    // same way (the state after sample 9, then decoding on) gives the same values.
    LSoundSource seeking = LRawFile::OpenSource(path, vox);
    ReadFrames(*seeking, 5); // ends after a high nibble: one is held
    seeking->Seek(10);
    const auto afterEven = ReadFrames(*seeking, 4);
    seeking->Seek(10);
    EXPECT_EQ(ReadFrames(*seeking, 0), std::vector<LSample>());
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    auto expectFrom = [&](LVOXCoder coder, int32_t from, const std::vector<LSample>& got) {
        for (size_t i = 0; i < got.size(); ++i) {
            const int32_t s = from + static_cast<int32_t>(i);
            const int code = s % 2 ? bytes[static_cast<size_t>(s / 2)] & 15
                                   : bytes[static_cast<size_t>(s / 2)] >> 4;
            EXPECT_EQ(got[i], coder.Decode(code)) << "sample " << s;
        }
    };
    {
        LVOXCoder coder; // the state after decoding samples 0..4
        for (int s = 0; s < 5; ++s)
            coder.Decode(s % 2 ? bytes[static_cast<size_t>(s / 2)] & 15
                               : bytes[static_cast<size_t>(s / 2)] >> 4);
        expectFrom(coder, 10, afterEven);
    }
    LSoundSource odd = LRawFile::OpenSource(path, vox);
    odd->Seek(7);
    EXPECT_EQ(odd->GetPositionSample(), 7);
    expectFrom(LVOXCoder(), 7, ReadFrames(*odd, 6));
    // Past the end: silence, and the position still advances.
    odd->Seek(4000);
    EXPECT_EQ(ReadFrames(*odd, 3), std::vector<LSample>(3, 0));
    EXPECT_EQ(odd->GetPositionSample(), 4003);
}

TEST_F(VOXGSMFileTest, VoxFilesOfSoxDecodeClose) {
    SONETTO_REQUIRE_PROGRAM("sox");
    const std::string path = dir.File("sox.vox");
    ASSERT_TRUE(test::Sox(
        {"-n", "-r", "8000", "-c", "1", path, "synth", "1", "sine", "300-2000", "vol", "0.5"}));
    const std::vector<int32_t> sox = test::SoxDecode32(path);
    LSoundSource source = LRawFile::OpenSource(path, {8000, 1, kRawDialogicAdpcm});
    const std::vector<LSample> ours = test::ReadAll(*source);
    ASSERT_EQ(ours.size(), sox.size());
    // sox's coder has no leak and keeps 12 bits; ours leaks 1/64 per sample and decodes at half
    // the framework scale, so compare the shapes at the best gain.
    std::vector<int32_t> scaled(ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        scaled[i] = ours[i] * 2;
    std::vector<int32_t> soxScaled(sox.size());
    for (size_t i = 0; i < sox.size(); ++i)
        soxScaled[i] = sox[i] >> 12;
    EXPECT_GT(test::SnrDb(soxScaled, scaled), 10);

    // And sox reads what we write.
    const std::string ourPath = dir.File("ours.vox");
    {
        LSoundSink sink = LRawFile::OpenSink(ourPath, {8000, 1, kRawDialogicAdpcm});
        sink->Write(ours.data(), static_cast<int32_t>(ours.size()));
    }
    std::vector<int32_t> back = test::SoxDecode32(ourPath);
    for (int32_t& s : back)
        s >>= 12;
    EXPECT_GT(test::SnrDb(soxScaled, back), 5);
}

TEST_F(VOXGSMFileTest, GsmLengthsPartialFramesAndSignature) {
    const std::string path = dir.File("t.gsm");
    const std::vector<LSample> signal = Signal(16100);
    {
        LGSMFileSink sink(dir.File("short.gsm"));
        sink.Write(signal.data(), 100);
    }
    const auto shortBytes = test::ReadFileBytes(dir.File("short.gsm"));
    ASSERT_EQ(shortBytes.size(), 33u);
    {
        LGSMFileSource source(dir.File("short.gsm"));
        const auto samples = ReadFrames(source, 160);
        // The padding is silence going in; the decoder's tail dies away after the speech stops.
        EXPECT_EQ(source.GetEndSample(), 160);
        EXPECT_NE(samples[10], 0);
    }
    {
        LGSMFileSink sink(path);
        for (size_t at = 0; at < 16000; at += 999)
            sink.Write(signal.data() + at, static_cast<int32_t>(std::min<size_t>(999, 16000 - at)));
    }
    auto bytes = test::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 3300u);
    for (size_t f = 0; f < bytes.size(); f += 33)
        ASSERT_EQ(bytes[f] >> 4, 0xD) << f;
    {
        LGSMFileSource source(path);
        EXPECT_EQ(source.GetEndSample(), 16000);
        EXPECT_EQ(source.GetPeakBound(), 0xFFFE0);
        EXPECT_GT(test::SnrDb(Wide(signal), Wide(ReadFrames(source, 16000))), 5);
    }
    bytes.resize(3310, 0x55);
    test::WriteFileBytes(path, bytes);
    LGSMFileSource longer(path);
    EXPECT_EQ(longer.GetEndSample(), 16000);
    EXPECT_EQ(LGSMFileSource(dir.File("none.gsm")).GetState(), kSourceOpenFailed);
}

TEST_F(VOXGSMFileTest, GsmReadsInPiecesAndSeeks) {
    const std::string path = dir.File("t.gsm");
    const std::vector<LSample> signal = Signal(8000);
    {
        LGSMFileSink sink(path);
        sink.Write(signal.data(), 8000);
    }
    LGSMFileSource whole(path);
    const auto all = ReadFrames(whole, 8000);
    LGSMFileSource pieces(path);
    std::vector<LSample> joined;
    for (int32_t n : {50, 50, 50, 7000, 850}) {
        const auto part = ReadFrames(pieces, n);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, all);

    // Sample 1000 is sample 40 of frame 6, decoded by a fresh decoder.
    LGSMFileSource seeking(path);
    seeking.Seek(1000);
    EXPECT_EQ(seeking.GetPositionSample(), 1000);
    const auto after = ReadFrames(seeking, 300);
    LGSMFrame fresh;
    const auto bytes = test::ReadFileBytes(path);
    std::vector<LSample> expected(480);
    for (size_t f = 0; f < 3; ++f)
        fresh.DecodeNormal(bytes.data() + (6 + f) * 33, expected.data() + 160 * f);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], expected[40 + i]) << i;
    // Before the start: silence until sample 0, then the file from its start.
    seeking.Seek(-10);
    const auto lead = ReadFrames(seeking, 20);
    EXPECT_EQ(std::vector<LSample>(lead.begin(), lead.begin() + 10), std::vector<LSample>(10, 0));
    EXPECT_EQ(std::vector<LSample>(lead.begin() + 10, lead.end()),
              std::vector<LSample>(all.begin(), all.begin() + 10));
    seeking.Seek(9000);
    EXPECT_EQ(ReadFrames(seeking, 5), std::vector<LSample>(5, 0));
}

// Speech through toast and untoast: each half of the chain may be ours, and the result stays
// within 1 dB of libgsm's own round trip.
TEST_F(VOXGSMFileTest, GsmInteroperatesWithToastAndUntoast) {
    SONETTO_REQUIRE_PROGRAM("sox");
    SONETTO_REQUIRE_PROGRAM("espeak-ng");
    SONETTO_REQUIRE_PROGRAM("toast");
    SONETTO_REQUIRE_PROGRAM("untoast");
    const std::string speech = dir.File("speech.wav");
    ASSERT_TRUE(test::RenderSpeech8k("The quick brown fox jumps over the lazy dog. Sonetto "
                                     "encodes speech at thirteen kilobits per second.",
                                     speech));
    const std::string raw = dir.File("speech.raw");
    ASSERT_TRUE(test::Sox({speech, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw}));
    const std::vector<int32_t> original = test::SoxDecode16(speech);
    ASSERT_GT(original.size(), 8000u);

    // libgsm both ways: toast -l reads 16-bit host-order samples, untoast -l writes them.
    ASSERT_EQ(test::RunProgram({"toast", "-l", "-F", raw}), 0);
    const std::string toasted = raw + ".gsm";
    const std::string libgsmRaw = dir.File("libgsm.raw");
    std::string decoded;
    ASSERT_EQ(test::RunProgram({"untoast", "-l", "-c", toasted}, &decoded), 0);
    std::vector<int32_t> libgsm(decoded.size() / 2);
    for (size_t i = 0; i < libgsm.size(); ++i)
        libgsm[i] = static_cast<int16_t>(static_cast<uint8_t>(decoded[2 * i]) |
                                         static_cast<uint8_t>(decoded[2 * i + 1]) << 8);
    const double reference = test::SnrDb(original, libgsm);

    // toast, then our decoder.
    LGSMFileSource ourDecoder(toasted);
    std::vector<int32_t> ours = Wide(test::ReadAll(ourDecoder));
    for (int32_t& s : ours)
        s >>= 4;
    const double oursDecoding = test::SnrDb(original, ours);

    // Our encoder, then untoast.
    std::vector<LSample> framework(original.begin(), original.end());
    for (LSample& s : framework)
        s *= 16;
    const std::string ourFile = dir.File("ours.gsm");
    {
        LGSMFileSink sink(ourFile);
        sink.Write(framework.data(), static_cast<int32_t>(framework.size()));
    }
    decoded.clear();
    ASSERT_EQ(test::RunProgram({"untoast", "-l", "-c", ourFile}, &decoded), 0);
    std::vector<int32_t> untoasted(decoded.size() / 2);
    for (size_t i = 0; i < untoasted.size(); ++i)
        untoasted[i] = static_cast<int16_t>(static_cast<uint8_t>(decoded[2 * i]) |
                                            static_cast<uint8_t>(decoded[2 * i + 1]) << 8);
    const double oursEncoding = test::SnrDb(original, untoasted);

    RecordProperty("libgsm_snr_db", std::to_string(reference));
    RecordProperty("our_decoder_snr_db", std::to_string(oursDecoding));
    RecordProperty("our_encoder_snr_db", std::to_string(oursEncoding));
    EXPECT_GT(reference, 5.0);
    EXPECT_NEAR(oursDecoding, reference, 1.0);
    EXPECT_NEAR(oursEncoding, reference, 1.0);
}

} // namespace
} // namespace sonetto
