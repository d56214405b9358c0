// The WAV reader and writers on files built byte by byte.
#include "formats/LWaveFile.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/LByteOrder.h"
#include "formats/LSNKPCMFile.h"
#include "formats/LWaveFormat.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"
#include "support/LWavBuilder.h"

namespace sonetto {
namespace {

using test::LWavBuilder;

// A ramp of 16-bit samples: 0, 1, 2, ... (per channel sample).
std::vector<int16_t> Ramp(size_t count) {
    // The cast bounds the useful length: from index 32768 on the values turn negative. The longest
    // ramp used here has 4096 entries.
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<int16_t>(i);
    return v;
}

// Builds a file in memory, writes it to a temporary folder and opens it through the real reader.
// Sources and sinks are closed by leaving their scope, which the tests rely on wherever a file is
// rewritten, reopened or inspected.
class WaveFileTest : public ::testing::Test {
protected:
    // The default name is shared, so a second call within one test replaces the first file. Pass a
    // name of its own to a file that must outlive the next call.
    std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "t.wav") {
        const std::string path = dir.File(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }
    LSoundSource Open(const std::vector<uint8_t>& bytes) {
        return LWaveFile::OpenSource(Write(bytes));
    }
    test::LTempDir dir;
};

TEST_F(WaveFileTest, HeaderVariantsOpen) {
    // Eight 16-bit values make four stereo frames. Every variant must give the same four, whatever
    // surrounds the data.
    const auto data = test::Le16Bytes(Ramp(8));
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"plain", LWavBuilder().Fmt(1, 2, 8000, 16).Data(data).Build()},
        {"16-byte fmt without cbSize",
         LWavBuilder().Fmt(1, 2, 8000, 16, -1, false).Data(data).Build()},
        {"odd-sized chunks before and after fmt", LWavBuilder()
                                                      .Chunk("JUNK", {1, 2, 3})
                                                      .Fmt(1, 2, 8000, 16)
                                                      .Chunk("LIST", {'I', 'N', 'F', 'O', 'x'})
                                                      .Chunk("fact", {0, 0, 0, 0})
                                                      .Data(data)
                                                      .Build()},
        {"data size 0xFFFFFFFF (still being written)",
         LWavBuilder().Fmt(1, 2, 8000, 16).ChunkWithSize("data", 0xFFFFFFFF, data).Build(~0u)},
    };
    // The source lives for one pass of the loop, so the last one is gone before the next Open
    // overwrites the same file. Expected samples are the 16-bit values times 16, since the
    // internal scale has 20 bits.
    for (const Case& c : cases) {
        LSoundSource source = Open(c.file);
        ASSERT_EQ(source->GetState(), kSourceOk) << c.what;
        EXPECT_EQ(source->GetSampleRate(), 8000) << c.what;
        EXPECT_EQ(source->GetChannels(), 2) << c.what;
        EXPECT_EQ(source->GetEndSample(), 4) << c.what;
        EXPECT_EQ(source->GetPeakBound(), FullScale) << c.what;
        const auto samples = test::ReadAll(*source);
        ASSERT_EQ(samples.size(), 8u) << c.what;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(samples[i], static_cast<int32_t>(i) * 16) << c.what;
    }
}

TEST_F(WaveFileTest, ChunksInFrontOfTheRiffFormAreSkipped) {
    // A chunk header of 8 bytes, 7 bytes of content and one pad byte. The RIFF tag therefore
    // starts at offset 16, and a reader that skipped by the bare size of 7 would look for it one
    // byte early.
    std::vector<uint8_t> file = {'J', 'U', 'N', 'K', 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0};
    const auto wav = LWavBuilder().Fmt(1, 1, 8000, 16).Data(test::Le16Bytes({5, -5})).Build();
    file.insert(file.end(), wav.begin(), wav.end());
    LSoundSource source = Open(file);
    ASSERT_EQ(source->GetState(), kSourceOk);
    EXPECT_EQ(test::ReadAll(*source), (std::vector<LSample>{80, -80}));
}

// Two kinds of refusal are told apart here: kSourceBadFormat for a header or chunk structure that
// cannot be used, and kSourceCodecFailed for a format no decoder takes, such as an unknown tag or
// 24-bit float. A file that cannot be opened at all has a third state, checked after the table.
TEST_F(WaveFileTest, DamagedAndUnsupportedFilesAreRefused) {
    const auto data = test::Le16Bytes(Ramp(4));
    std::vector<uint8_t> fmt15(15, 0), fmt8193(8193, 0);
    StoreLE16(&fmt8193[0], 1);
    StoreLE16(&fmt8193[2], 1);
    StoreLE32(&fmt8193[4], 8000);
    // A fmt chunk whose cbSize claims two bytes more than the chunk holds.
    auto cbBeyond = LWavBuilder().Fmt(0x11, 1, 8000, 4, 256).Data(data).Build();
    // The offset is 12 bytes of RIFF header, 8 of chunk header and 16 into the fmt body, where
    // cbSize lies. The chunk ends right after that field, so a cbSize of 2 points past it.
    StoreLE16(&cbBeyond[12 + 8 + 16], 2);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint8_t state;
    } cases[] = {
        {"empty file", {}, kSourceBadFormat},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), kSourceBadFormat},
        {"no fmt", LWavBuilder().Data(data).Build(), kSourceBadFormat},
        {"data before fmt", LWavBuilder().Data(data).Fmt(1, 1, 8000, 16).Build(), kSourceBadFormat},
        {"no data", LWavBuilder().Fmt(1, 1, 8000, 16).Build(), kSourceBadFormat},
        {"fmt of 15 bytes", LWavBuilder().Chunk("fmt ", fmt15).Data(data).Build(),
         kSourceBadFormat},
        {"fmt of 8193 bytes", LWavBuilder().Chunk("fmt ", fmt8193).Data(data).Build(),
         kSourceBadFormat},
        {"196001 Hz", LWavBuilder().Fmt(1, 1, 196001, 16).Data(data).Build(), kSourceBadFormat},
        {"0 Hz", LWavBuilder().Fmt(1, 1, 0, 16).Data(data).Build(), kSourceBadFormat},
        {"0 channels", LWavBuilder().Fmt(1, 0, 8000, 16).Data(data).Build(), kSourceBadFormat},
        {"256 channels", LWavBuilder().Fmt(1, 256, 8000, 8).Data(data).Build(), kSourceBadFormat},
        {"cbSize beyond the chunk", cbBeyond, kSourceBadFormat},
        {"compressed with block alignment 0",
         LWavBuilder().Fmt(0x11, 1, 8000, 4, 0).Data(data).Build(), kSourceBadFormat},
        {"chunk size that cannot be skipped",
         LWavBuilder()
             .ChunkWithSize("JUNK", 0xFFFFFFF0u, {})
             .Fmt(1, 1, 8000, 16)
             .Data(data)
             .Build(),
         kSourceBadFormat},
        {"unknown codec", LWavBuilder().Fmt(0x1234, 1, 8000, 4, 256).Data(data).Build(),
         kSourceCodecFailed},
        // The codecs are here: a block they refuse is a damaged header, not a missing codec.
        {"IMA ADPCM block not a multiple of 4",
         LWavBuilder().Fmt(0x11, 1, 8000, 4, 255).Data(data).Build(), kSourceBadFormat},
        {"MS ADPCM of 3 bits", LWavBuilder().Fmt(0x02, 1, 8000, 3, 256).Data(data).Build(),
         kSourceBadFormat},
        {"GSM block of 64 bytes", LWavBuilder().Fmt(0x31, 1, 8000, 0, 64).Data(data).Build(),
         kSourceBadFormat},
        {"float of 24 bits", LWavBuilder().Fmt(0x03, 1, 8000, 24).Data(data).Build(),
         kSourceCodecFailed},
    };
    // The temporary source is destroyed at the end of each statement, before the next case
    // rewrites the file.
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.file)->GetState(), c.state) << c.what;
    EXPECT_EQ(LWaveFile::OpenSource(dir.File("missing.wav"))->GetState(), kSourceOpenFailed);
    // The path of a folder must fail like a missing file, not be read as an empty one, which would
    // give kSourceBadFormat.
    EXPECT_EQ(LWaveFile::OpenSource(dir.Path())->GetState(), kSourceOpenFailed);
}

// The other side of the limit from the 196001 Hz case above: 196000 is still accepted.
TEST_F(WaveFileTest, HighestRateOpens) {
    EXPECT_EQ(Open(LWavBuilder().Fmt(1, 1, 196000, 16).Data({0, 0}).Build())->GetState(),
              kSourceOk);
}

// Every width ends up on the 20-bit scale. 8-bit samples are unsigned around 128, so 0xFF gives
// (255 - 128) * 4096. 12-bit and 20-bit samples sit in the high bits of 2 and 3 bytes, so the
// 20-bit 0x7FFFF0 becomes 0x7FFFF. 24-bit samples drop their low 4 bits, so 0x00000F gives 0,
// while 32-bit ones are rounded: (2048 + 2048) >> 12 is 1. Rounding can also reach 0x80000, one
// above the 20-bit maximum, and the reader does not clamp it.
TEST_F(WaveFileTest, SampleWidthsUseTheirConversions) {
    struct Case {
        uint16_t bits;
        std::vector<uint8_t> bytes;
        std::vector<LSample> expected;
    } cases[] = {
        {8, {0x00, 0x80, 0xFF}, {-524288, 0, 127 * 4096}},
        {12, {0xF0, 0x7F, 0x00, 0x80}, {0x7FF0 * 16, -32768 * 16}},
        {16, {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF}, {FullScale, -524288, -16}},
        {20, {0xF0, 0xFF, 0x7F, 0x00, 0x00, 0x80}, {0x7FFFF, -524288}},
        {24, {0xFF, 0xFF, 0x7F, 0x0F, 0x00, 0x00, 0xFF, 0xFF, 0xFF}, {0x7FFFF, 0, -1}},
        // 0x7FFFFFFF + 2048 would overflow in 32 bits; it is formed wide.
        {32,
         {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x08, 0x00, 0x00},
         {0x80000, -524288, 1}},
    };
    for (const Case& c : cases) {
        LSoundSource source = Open(LWavBuilder().Fmt(1, 1, 8000, c.bits).Data(c.bytes).Build());
        ASSERT_EQ(source->GetState(), kSourceOk) << c.bits;
        EXPECT_EQ(test::ReadAll(*source), c.expected) << c.bits << " bits";
    }
}

TEST_F(WaveFileTest, ReadsBeforeTheStartAndPastTheEndGiveSilence) {
    LSoundSource source =
        Open(LWavBuilder().Fmt(1, 1, 8000, 16).Data(test::Le16Bytes(Ramp(1000))).Build());
    // Filled with 99 so that a zero found later must have been written by Read and was not simply
    // left there.
    std::vector<LSample> out(1000, 99);
    // A negative position is kept, not clamped to 0. Of the 1000 frames read, 400 lie before the
    // start, so file frame 0 lands at out[400] and the position ends at 600.
    source->Seek(-400);
    source->Read(out.data(), 1000);
    EXPECT_EQ(source->GetPositionSample(), 600);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], 0) << i;
    for (int i = 400; i < 1000; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], (i - 400) * 16) << i;

    // Only frames 900 to 999 exist. They fill out[0] to out[99], and the other 200 are silence,
    // yet the position moves by the full 300.
    source->Seek(900);
    source->Read(out.data(), 300);
    EXPECT_EQ(source->GetPositionSample(), 1200);
    EXPECT_EQ(out[99], 999 * 16);
    EXPECT_EQ(out[100], 0);
    EXPECT_EQ(out[299], 0);
    // This read starts at 1200, wholly past the end. It still has to overwrite the buffer and
    // advance, so callers can go on counting frames.
    source->Read(out.data(), 50);
    EXPECT_EQ(source->GetPositionSample(), 1250);
    EXPECT_EQ(out[0], 0);

    // Reads in odd block sizes give exactly what one large read gives.
    source->Seek(0);
    std::vector<LSample> whole(1000);
    source->Read(whole.data(), 1000);
    source->Seek(0);
    std::vector<LSample> pieces;
    // The pieces add up to 1000, so the joined result must match the single read in length as well
    // as in content.
    for (int32_t n : {1, 7, 333, 8, 651}) {
        std::vector<LSample> part(static_cast<size_t>(n));
        source->Read(part.data(), n);
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, whole);
}

TEST_F(WaveFileTest, DeclaredSizeLargerThanTheFileReadsOnlyWhatIsThere) {
    // 8 kB of audio under sizes that claim far more: the length is what the file holds, and the
    // notices say it was cut short. One flipped bit of an ordinary size does the same.
    const auto data = test::Le16Bytes(Ramp(4096));
    // The last two sizes are near misses: 8192 with one high bit set, and 8194, a single sample
    // too many. 0xFFFFFFFE is next to the marker for an unknown size but must be handled as an
    // ordinary, wrong size.
    for (uint32_t declared : {0x7FFFFFF0u, 0xFFFFFFFEu, 8192u | 0x10000000u, 8194u}) {
        LSoundSource source =
            Open(LWavBuilder().Fmt(1, 1, 8000, 16).ChunkWithSize("data", declared, data).Build());
        ASSERT_EQ(source->GetState(), kSourceOk) << declared;
        EXPECT_EQ(source->GetEndSample(), 4096) << declared;
        EXPECT_TRUE(source->GetNotices().shorterThanHeader) << declared;
        const auto samples = test::ReadAll(*source);
        ASSERT_EQ(samples.size(), 4096u);
        EXPECT_EQ(samples[4095], 4095 * 16);
    }
    // A size that fits says nothing; nor does one of a file still being written.
    for (uint32_t declared : {8192u, 0xFFFFFFFFu, 0u}) {
        // Both 0xFFFFFFFF and 0 stand for a size not yet known. The length then comes from the
        // 8192 bytes present, at 2 bytes a frame, and this is not reported as a shortened file.
        LSoundSource source =
            Open(LWavBuilder().Fmt(1, 1, 8000, 16).ChunkWithSize("data", declared, data).Build());
        EXPECT_EQ(source->GetEndSample(), 4096) << declared;
        EXPECT_FALSE(source->GetNotices().shorterThanHeader) << declared;
    }
}

TEST_F(WaveFileTest, ACompressedFileCutShortEndsWhereItsDataDoes) {
    // IMA ADPCM, 256-byte blocks of 505 frames: two blocks under a size that claims 2 GB.
    std::vector<uint8_t> blocks(512, 0x11);
    // The extra bytes 0x01F9 give the 505 frames per block. A mono block holds one sample in its
    // 4-byte header and two in each of the other 252 bytes, 1 + 504. Two blocks make 1010 frames,
    // however much the header claims.
    LSoundSource source = Open(LWavBuilder()
                                   .Fmt(0x11, 1, 8000, 4, 256, true, {0xF9, 0x01})
                                   .ChunkWithSize("data", 0x7FFFFFF0u, blocks)
                                   .Build());
    ASSERT_EQ(source->GetState(), kSourceOk);
    EXPECT_TRUE(source->GetNotices().shorterThanHeader);
    EXPECT_EQ(source->GetEndSample(), 1010);
    EXPECT_EQ(test::ReadAll(*source).size(), 1010u);
}

TEST_F(WaveFileTest, AFileOfMoreThanTwoChannelsIsMixedDownToStereo) {
    // Frame values per channel: channel c (from 0) holds 100 * (c + 1).
    auto frame = [](size_t channels) {
        // Each channel has its own value, so a channel sent to the wrong side or given the wrong
        // weight changes the result.
        std::vector<int16_t> v(channels);
        for (size_t c = 0; c < channels; ++c)
            v[c] = static_cast<int16_t>(100 * (c + 1));
        return v;
    };
    // Extensible PCM: valid bits, channel mask, the PCM subformat GUID.
    auto extensible = [](uint32_t mask) {
        // The 22 extra bytes are 2 for the valid bits, 4 for the channel mask and 16 for the GUID,
        // whose first two bytes hold the ordinary format tag, here 1 for PCM.
        std::vector<uint8_t> extra = {16, 0,    0, 0,    0, 0, 1,    0, 0,    0,    0,
                                      0,  0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        // The mask lies at offset 2, after the valid bits. 0x3F sets the six lowest speaker bits,
        // and channels are stored in the order of those bits.
        StoreLE32(&extra[2], mask);
        return extra;
    };
    struct Case {
        const char* what;
        size_t channels;
        std::vector<uint8_t> file;
        // For the 5.1 case the left side is (100 + 212.1 + 353.6) / 2.41421, about 275.7, or some
        // 4412 after scaling by 16. The divisor is the sum of the weights, 1 + 0.707 + 0.707, so
        // that channels all at full scale cannot exceed it.
        LSample left, right; // the mixed frame, internal scale
    } cases[] = {
        // Left: the mean of channels 1 and 3; right: channel 2.
        {"3 channels", 3, LWavBuilder().Fmt(1, 3, 8000, 16).Data(test::Le16Bytes(frame(3))).Build(),
         200 * 16, 200 * 16},
        // Left: 1, 3, 5 (100, 300, 500); right: 2, 4, 6 (200, 400, 600).
        {"6 channels without a mask", 6,
         LWavBuilder().Fmt(1, 6, 8000, 16).Data(test::Le16Bytes(frame(6))).Build(), 300 * 16,
         400 * 16},
        // FL FR FC LFE BL BR: (L + 0.707 C + 0.707 BL) / 2.414, the LFE left out.
        {"5.1 by its mask", 6,
         LWavBuilder()
             .Fmt(0xFFFE, 6, 8000, 16, -1, true, extensible(0x3F))
             .Data(test::Le16Bytes(frame(6)))
             .Build(),
         static_cast<LSample>((100 + 0.70711 * 300 + 0.70711 * 500) / 2.41421 * 16),
         static_cast<LSample>((200 + 0.70711 * 300 + 0.70711 * 600) / 2.41421 * 16)},
        {"255 channels", 255,
         LWavBuilder().Fmt(1, 255, 8000, 8).Data(std::vector<uint8_t>(255, 128)).Build(), 0, 0},
    };
    for (const Case& c : cases) {
        LSoundSource source = Open(c.file);
        ASSERT_EQ(source->GetState(), kSourceOk) << c.what;
        EXPECT_EQ(source->GetChannels(), 2) << c.what;
        // The source reports two channels, so the notice is where the file's own channel count can
        // still be learned.
        EXPECT_EQ(source->GetNotices().mixedFromChannels, c.channels) << c.what;
        EXPECT_EQ(source->GetEndSample(), 1) << c.what;
        const auto samples = test::ReadAll(*source);
        ASSERT_EQ(samples.size(), 2u) << c.what;
        // The margin of 16 is one step of a 16-bit sample, which leaves room for how the mix is
        // rounded.
        EXPECT_NEAR(samples[0], c.left, 16) << c.what;
        EXPECT_NEAR(samples[1], c.right, 16) << c.what;
    }
}

TEST_F(WaveFileTest, AGrowingFileIsReadToItsCurrentEnd) {
    const std::string path = dir.File("growing.wav");
    {
        // The arguments after the path are rate, start frame, bits and channels. The sink has to
        // stay open until the inner reads are done, because closing it settles the header.
        LSoundSink sink = LWaveFile::OpenSink(path, 8000, 0, 16, 1);
        // 160 is 10 * 16, a value 16 bits hold exactly, so the block read back can be compared for
        // equality.
        std::vector<LSample> block(100, 160);
        sink->Write(block.data(), 100);
        // Flush brings the written samples into the file, where a second handle can see them. The
        // cast is unchecked and holds only because a PCM width was asked for above.
        static_cast<LSNKPCMFileBase*>(sink.Get())->Flush();
        // While the sink is open the header says the sizes are unknown.
        LSoundSource reading = LWaveFile::OpenSource(path);
        ASSERT_EQ(reading->GetState(), kSourceOk);
        EXPECT_EQ(reading->GetEndSample(), 100);
        EXPECT_EQ(test::ReadAll(*reading), block);
    }
    // The sink is closed by now, and the sizes it settled must give the same length as the
    // estimate did.
    EXPECT_EQ(LWaveFile::OpenSource(path)->GetEndSample(), 100);
}

// ---- writers ----

TEST_F(WaveFileTest, SinkWritesTheHeaderAndSaturatesEachWidth) {
    // Narrow widths round to the nearest step and then clamp. At 8 bits, 2047 stays at 128 while
    // 2048 reaches 129. At 16 bits, 7 gives 0 and 8 gives 1, but -8 gives 0 and -9 gives -1. The
    // wide formats shift up instead, so at 32 bits 1 becomes 0x1000. The INT32 limits would
    // overflow if the rounding term were added to them in 32 bits.
    struct Case {
        int bits;
        std::vector<LSample> in;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // 8-bit full scale must stay at the top, not wrap to 0.
        {8,
         {FullScale, -524288, 0, 2047, 2048, INT32_MAX, INT32_MIN},
         {255, 0, 128, 128, 129, 255, 0}},
        {16,
         {FullScale, -524288, 7, 8, -8, -9, INT32_MAX, INT32_MIN},
         {0xFF, 0x7F, 0x00, 0x80, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}},
        {24,
         {0x7FFFF, -524288, INT32_MAX, INT32_MIN},
         {0xF0, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xF0, 0xFF, 0x7F, 0x00, 0x00, 0x80}},
        {32,
         {1, INT32_MAX, INT32_MIN},
         {0x00, 0x10, 0x00, 0x00, 0x00, 0xF0, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("w" + std::to_string(c.bits) + ".wav");
        {
            // The inner scope closes the sink before the file is examined, as the sizes and the
            // pad byte are final only then.
            LSoundSink sink = LWaveFile::OpenSink(path, 22050, 0, c.bits, 1);
            ASSERT_TRUE(sink->IsOk());
            sink->Write(c.in.data(), static_cast<int32_t>(c.in.size()));
            EXPECT_EQ(sink->GetPosition(), static_cast<int32_t>(c.in.size()));
        }
        const auto file = test::ReadFileBytes(path);
        const uint32_t dataBytes = static_cast<uint32_t>(c.bytes.size());
        // The header takes 46 bytes: 12 for RIFF, 8 + 18 for fmt and 8 for the data chunk's own
        // header. The 7 bytes of the 8-bit case get one more to make the count even.
        ASSERT_EQ(file.size(), 46 + dataBytes + dataBytes % 2) << c.bits;
        const auto header = LWavBuilder().Fmt(1, 1, 22050, static_cast<uint16_t>(c.bits)).Build();
        // The comparison starts at byte 8 to leave out the RIFF size, which differs because the
        // built header has no data. It ends with the fmt chunk.
        EXPECT_TRUE(std::equal(header.begin() + 8, header.end(), file.begin() + 8)) << c.bits;
        // The RIFF size leaves out its own first 8 bytes, hence 38 and not 46, but counts the pad
        // byte. The data size below does not.
        EXPECT_EQ(LoadLE32(&file[4]), 38 + dataBytes + dataBytes % 2) << c.bits;
        EXPECT_EQ(LoadLE32(&file[42]), dataBytes) << c.bits;
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 46, file.begin() + 46 + dataBytes), c.bytes)
            << c.bits << " bits";
    }
}

TEST_F(WaveFileTest, OddDataGetsItsPadByte) {
    const std::string path = dir.File("odd.wav");
    {
        LSoundSink sink = LWaveFile::OpenSink(path, 8000, 0, 8, 1);
        std::vector<LSample> three(3, 0);
        sink->Write(three.data(), 3);
    }
    const auto file = test::ReadFileBytes(path);
    // 46 bytes of header, 3 of data and 1 of padding. If the data size counted the padding too,
    // the reader would find a fourth frame.
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(LoadLE32(&file[42]), 3u);
    EXPECT_EQ(LoadLE32(&file[4]), 42u);
    EXPECT_EQ(file[49], 0);
    EXPECT_EQ(LWaveFile::OpenSource(path)->GetEndSample(), 3);
}

TEST_F(WaveFileTest, SinkSeekBackCutsTheFile) {
    const std::string path = dir.File("seek.wav");
    {
        LSoundSink sink = LWaveFile::OpenSink(path, 8000, 0, 16, 2);
        std::vector<LSample> block(1000, 16);
        sink->Write(block.data(), 500);
        // Going back discards frames 100 to 499 at once. That is why 300, though written earlier,
        // is beyond the end for the next Seek.
        sink->Seek(100);
        EXPECT_EQ(sink->GetPosition(), 100);
        sink->Seek(300); // beyond what was written: ignored
        EXPECT_EQ(sink->GetPosition(), 100);
    }
    const auto file = test::ReadFileBytes(path);
    // A stereo frame of 16-bit samples takes 4 bytes, so the 100 frames kept make 400. The old
    // tail must be gone from the file itself, not just left out of the header.
    EXPECT_EQ(file.size(), 46u + 100 * 4);
    EXPECT_EQ(LoadLE32(&file[42]), 400u);
    EXPECT_EQ(LWaveFile::OpenSource(path)->GetEndSample(), 100);
}

TEST_F(WaveFileTest, SinkResumesAtAStartFrameKeepingWhatCameBefore) {
    const std::string path = dir.File("resume.wav");
    std::vector<LSample> minute(44100 * 60 * 1);
    for (size_t i = 0; i < minute.size(); ++i)
        minute[i] = static_cast<LSample>((i % 1000) * 16);
    {
        LSoundSink sink = LWaveFile::OpenSink(path, 44100, 0, 16, 1);
        sink->Write(minute.data(), static_cast<int32_t>(minute.size()));
    }
    {
        // A start frame other than 0 continues the existing file instead of beginning a new one.
        // Here the first second stays, the remaining 59 are cut off, and the ten new frames bring
        // the length to 44110.
        LSoundSink sink = LWaveFile::OpenSink(path, 44100, 44100, 16, 1);
        EXPECT_EQ(sink->GetPosition(), 44100);
        std::vector<LSample> tail(10, -160);
        sink->Write(tail.data(), 10);
    }
    LSoundSource source = LWaveFile::OpenSource(path);
    ASSERT_EQ(source->GetEndSample(), 44110);
    const auto samples = test::ReadAll(*source);
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 44100, minute.begin()));
    EXPECT_EQ(samples[44100], -160);
    EXPECT_EQ(samples[44109], -160);

    // A start frame beyond the file resumes at its end, and the header counts what is there.
    {
        // Nothing is written through this sink, so merely opening and closing it must leave the
        // length as it was.
        LSoundSink sink = LWaveFile::OpenSink(path, 44100, 1000000, 16, 1);
        EXPECT_EQ(sink->GetPosition(), 44110);
    }
    EXPECT_EQ(LWaveFile::OpenSource(path)->GetEndSample(), 44110);
}

TEST_F(WaveFileTest, SinkThatCannotCreateItsFileIsUnusable) {
    // A failed open still returns an object that can be called, so the caller has to ask IsUsable.
    // Writing to it must be harmless, which the next lines try out.
    LSoundSink sink = LWaveFile::OpenSink(dir.File("no/such/folder.wav"), 8000, 0, 16, 1);
    EXPECT_FALSE(sink->IsUsable());
    std::vector<LSample> block(10, 0);
    sink->Write(block.data(), 10);
    LSoundSink compressed =
        LWaveFile::OpenSink(dir.File("c.wav"), LWaveFormat{0x1234, 1, 8000, 4000, 256, 4, {}});
    EXPECT_FALSE(compressed->IsUsable());
}

TEST_F(WaveFileTest, FormatBlockSelectsThePcmWidth) {
    const std::string path = dir.File("fmt.wav");
    {
        // This overload takes rate, channels and width from the format block, where the other one
        // gets them as separate numbers.
        LSoundSink sink = LWaveFile::OpenSink(path, LWaveFormat::Pcm(32000, 2, 24));
        ASSERT_TRUE(sink->IsOk());
        EXPECT_EQ(sink->GetSampleRate(), 32000);
        EXPECT_EQ(sink->GetChannels(), 2);
    }
    const auto file = test::ReadFileBytes(path);
    // Offset 34 is 12 + 8 + 14, the bits per sample, and 32 is the block alignment: two channels
    // of 3 bytes make 6.
    EXPECT_EQ(LoadLE16(&file[34]), 24);
    EXPECT_EQ(LoadLE16(&file[32]), 6);
}

} // namespace
} // namespace sonetto
