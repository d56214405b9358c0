// The compressed-WAV reader and writer driving real codecs: refills across odd read sizes,
// damaged blocks stepped over, the true end found, seeks that land on the frame asked for, and
// format blocks the codecs refuse.
#include <gtest/gtest.h>

#include "base/LByteOrder.h"
#include "formats/LGSMWaveCodec.h"
#include "formats/LImaAdpcmCodec.h"
#include "formats/LMsAdpcmCodec.h"
#include "formats/LWaveFile.h"
#include "formats/LWaveFileFormat.h"
#include "support/LSignalCompare.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"
#include "support/LWavBuilder.h"

namespace sonetto {
namespace {

// A ramp under loud noise. (A strictly periodic signal would let GSM's long-term predictor run at
// gain 1, where a decoder started mid-stream never forgets its different history.)
std::vector<LSample> Signal(size_t count) {
    std::vector<LSample> v(count);
    uint32_t noise = 7;
    for (size_t i = 0; i < count; ++i) {
        noise = noise * 1664525u + 1013904223u;
        v[i] = static_cast<LSample>(((i * 977) % 20000) * 4) - 40000 +
               static_cast<int32_t>(noise >> 14) - 131072;
    }
    return v;
}

// Everything up to the true end, which reading finds (the length is an estimate until then).
std::vector<LSample> ReadToEnd(LSoundSourceBase& source, int32_t block = 8192) {
    std::vector<LSample> samples = test::ReadAll(source, block);
    samples.resize(static_cast<size_t>(source.GetEndSample()) * source.GetChannels());
    return samples;
}

std::vector<LSample> ReadFrames(LSoundSourceBase& source, int32_t frames) {
    std::vector<LSample> out(static_cast<size_t>(frames) * source.GetChannels());
    source.Read(out.data(), frames);
    return out;
}

class ACMWaveTest : public ::testing::Test {
protected:
    // Writes `frames` frames of the test signal in `format` and returns the path.
    std::string Encode(const LWaveFormat& format, int32_t frames, const std::string& name) {
        const std::string path = dir.File(name);
        const std::vector<LSample> signal = Signal(static_cast<size_t>(frames) * format.channels);
        LSoundSink sink = LWaveFile::OpenSink(path, format);
        EXPECT_TRUE(sink->IsOk());
        sink->Write(signal.data(), frames);
        return path;
    }
    test::LTempDir dir;
};

TEST_F(ACMWaveTest, ReadsOfAnySizeGiveTheSameSamples) {
    const LWaveFormat formats[] = {LImaAdpcmCodec::StandardFormat(22050, 2),
                                   LMsAdpcmCodec::StandardFormat(8000, 1),
                                   LGSMWaveCodec::StandardFormat(8000)};
    for (const LWaveFormat& format : formats) {
        const std::string path = Encode(format, 30000, "t.wav");
        LSoundSource whole = LWaveFile::OpenSource(path);
        ASSERT_EQ(whole->GetState(), kSourceOk);
        const auto all = ReadToEnd(*whole);
        for (int32_t block : {1, 333, 4097}) {
            LSoundSource pieces = LWaveFile::OpenSource(path);
            EXPECT_EQ(ReadToEnd(*pieces, block), all) << format.formatTag << " " << block;
        }
        // Reading from a negative position: silence, then the start of the file.
        LSoundSource early = LWaveFile::OpenSource(path);
        early->Seek(-400);
        const auto lead = ReadFrames(*early, 1000);
        const size_t c = format.channels;
        EXPECT_EQ(std::vector<LSample>(lead.begin(), lead.begin() + 400 * c),
                  std::vector<LSample>(400 * c, 0));
        EXPECT_EQ(std::vector<LSample>(lead.begin() + 400 * c, lead.end()),
                  std::vector<LSample>(all.begin(), all.begin() + 600 * c));
    }
}

TEST_F(ACMWaveTest, TheTrueEndReplacesTheEstimate) {
    // A last block cut short: 8000 frames in 505-frame blocks leave a short 16th block, and
    // the data chunk is cut a few bytes further into a group that cannot be decoded.
    LWaveFormat format = LImaAdpcmCodec::StandardFormat(8000, 1);
    const std::string path = Encode(format, 8000, "short.wav");
    auto bytes = test::ReadFileBytes(path);
    bytes.push_back(0x12); // a stray byte: not a whole group, so no frames
    StoreLE32(&bytes[42 + 2], static_cast<uint32_t>(bytes.size() - 48));
    test::WriteFileBytes(path, bytes);
    LSoundSource source = LWaveFile::OpenSource(path);
    const int32_t estimate = source->GetEndSample();
    std::vector<LSample> block(8192);
    while (source->GetPositionSample() < source->GetEndSample())
        source->Read(block.data(), 1000);
    const int32_t end = source->GetEndSample();
    EXPECT_EQ(end, 8000 - 8000 % 505 + (8000 % 505 + 7 - 1) / 8 * 8 + 1);
    EXPECT_LE(end, estimate);
    EXPECT_EQ(source->GetPositionSample() % 1000, 0);
    // Past the end the position advances and the samples are silence.
    source->Read(block.data(), 10);
    EXPECT_EQ(std::vector<LSample>(block.begin(), block.begin() + 10), std::vector<LSample>(10, 0));
    EXPECT_EQ(source->GetEndSample(), end);
}

TEST_F(ACMWaveTest, DamagedBlocksAreSteppedOver) {
    const LWaveFormat format = LImaAdpcmCodec::StandardFormat(8000, 1); // 256-byte blocks
    const std::string path = Encode(format, 505 * 12, "damaged.wav");
    auto bytes = test::ReadFileBytes(path);
    const size_t data = bytes.size() - 12 * 256;
    // Block 3's header claims step index 200: the reader drops pending bytes a quarter at a time
    // until it finds blocks it can decode again.
    bytes[data + 3 * 256 + 2] = 200;
    test::WriteFileBytes(path, bytes);
    LSoundSource source = LWaveFile::OpenSource(path);
    ASSERT_EQ(source->GetState(), kSourceOk);
    const auto samples = ReadToEnd(*source, 700);
    LSoundSource clean = LWaveFile::OpenSource(Encode(format, 505 * 12, "clean.wav"));
    const auto reference = ReadToEnd(*clean, 700);
    // The blocks before the damage decode as they would have.
    ASSERT_GE(samples.size(), 3u * 505);
    EXPECT_EQ(std::vector<LSample>(samples.begin(), samples.begin() + 3 * 505),
              std::vector<LSample>(reference.begin(), reference.begin() + 3 * 505));
    EXPECT_LT(samples.size(), reference.size());
}

TEST_F(ACMWaveTest, SeeksLandOnTheFrameAskedFor) {
    struct Case {
        LWaveFormat format;
        double minSnr; // of the samples after a seek against the same stretch read through
    } cases[] = {
        // Every ADPCM block restarts its predictor: a seek is exact.
        {LImaAdpcmCodec::StandardFormat(44100, 2), 200},
        {LMsAdpcmCodec::StandardFormat(22050, 1), 200},
        {{kWaveFormatMuLaw, 1, 8000, 8000, 1, 8, {}}, 200},
        // GSM carries state across blocks; the blocks decoded before the frame bring it back.
        {LGSMWaveCodec::StandardFormat(8000), 40},
    };
    for (const Case& c : cases) {
        const std::string path = Encode(c.format, 40000, "seek.wav");
        LSoundSource through = LWaveFile::OpenSource(path);
        const auto all = ReadToEnd(*through);
        const size_t ch = c.format.channels;
        LSoundSource source = LWaveFile::OpenSource(path);
        for (int32_t frame : {1000, 33333, 7, 20001, 505 * 4}) {
            source->Seek(frame);
            ASSERT_EQ(source->GetPositionSample(), frame);
            const auto got = ReadFrames(*source, 600);
            const std::vector<int32_t> want(all.begin() + frame * static_cast<ptrdiff_t>(ch),
                                            all.begin() +
                                                (frame + 600) * static_cast<ptrdiff_t>(ch));
            const std::vector<int32_t> ours(got.begin(), got.end());
            EXPECT_GE(test::SnrDb(want, ours), c.minSnr) << c.format.formatTag << " at " << frame;
        }
        // Beyond the data: the end is known at once and reads give silence.
        source->Seek(100000);
        EXPECT_EQ(ReadFrames(*source, 4), std::vector<LSample>(4 * ch, 0));
        EXPECT_LE(source->GetEndSample(), 40000 + 1000);
    }
}

TEST_F(ACMWaveTest, FormatBlocksTheCodecsRefuse) {
    auto ima = LImaAdpcmCodec::StandardFormat(8000, 1);
    auto imaOddBlock = ima;
    imaOddBlock.blockAlign = 255;
    auto imaWrongCount = ima;
    StoreLE16(imaWrongCount.extra.data(), 100);
    auto ms = LMsAdpcmCodec::StandardFormat(8000, 1);
    auto msNoCoefficients = ms;
    StoreLE16(msNoCoefficients.extra.data() + 2, 40); // more pairs than the block holds
    auto gsmStereo = LGSMWaveCodec::StandardFormat(8000);
    gsmStereo.channels = 2;
    const LWaveFormat floatWrongAlign{kWaveFormatIeeeFloat, 2, 8000, 64000, 4, 32, {}};
    const LWaveFormat float16{kWaveFormatIeeeFloat, 1, 8000, 16000, 2, 16, {}};
    const LWaveFormat mp3Unknown{0x1234, 1, 8000, 1000, 1, 0, {}};
    for (const LWaveFormat& format : {imaOddBlock, imaWrongCount, msNoCoefficients, gsmStereo,
                                      floatWrongAlign, float16, mp3Unknown}) {
        EXPECT_FALSE(LWaveFileFormat::TestSupportedRecord(format)) << format.formatTag;
        const std::string path = dir.File("refused.wav");
        test::WriteFileBytes(path, test::LWavBuilder()
                                       .Chunk("fmt ", format.ToBytes())
                                       .Data(std::vector<uint8_t>(512, 0))
                                       .Build());
        // A block the program's own ADPCM and GSM codecs refuse is a damaged header; a float
        // layout or tag with no codec here is one that is not supported.
        const bool ownCodec = format.formatTag == kWaveFormatImaAdpcm ||
                              format.formatTag == kWaveFormatMsAdpcm ||
                              format.formatTag == kWaveFormatGsm610;
        EXPECT_EQ(LWaveFile::OpenSource(path)->GetState(),
                  format.formatTag == kWaveFormatImaAdpcm && format.blockAlign == 256
                      ? kSourceOk // a wrong stated count is only refused for writing
                  : ownCodec ? kSourceBadFormat
                             : kSourceCodecFailed)
            << format.formatTag;
        LSoundSink sink = LWaveFile::OpenSink(dir.File("out.wav"), format);
        EXPECT_FALSE(sink->IsUsable()) << format.formatTag;
    }
    for (const LWaveFormat& format : {ima, ms, LGSMWaveCodec::StandardFormat(8000),
                                      LWaveFormat{kWaveFormatALaw, 2, 8000, 16000, 2, 8, {}}})
        EXPECT_TRUE(LWaveFileFormat::TestSupportedRecord(format)) << format.formatTag;
}

} // namespace
} // namespace sonetto
