// The MP3 source around the decoder core: header search and validation, VBR headers, the length
// estimate, reading, seeking, and the frame decoder fed frame by frame.

#include "formats/LMP3Source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LMP3TestSupport.h"
#include "formats/LMP3FrameDecoder.h"
#include "formats/MP3Header.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

// One constant-bit-rate file (44.1 kHz stereo, 128 kbps, no VBR header, no tag) shared by the
// tests, with its whole decode.
class LMP3SourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new test::LTempDir;
        s_cbr = s_dir->File("cbr.mp3");
        const std::string wav = s_dir->File("cbr.wav");
        if (test::MakeSignal(wav, 44100, 2, 3.0))
            test::RunOrFail({"lame", "--quiet", "-b", "128", "-t", wav, s_cbr});
        s_full = new std::vector<LSample>(test::DecodeWithSource(s_cbr));
    }
    static void TearDownTestSuite() {
        delete s_full;
        delete s_dir;
    }
    static std::vector<LSample> Frames(int64_t from, int64_t count) {
        return std::vector<LSample>(s_full->begin() + from * 2,
                                    s_full->begin() + (from + count) * 2);
    }

    static test::LTempDir* s_dir;
    static std::string s_cbr;
    static std::vector<LSample>* s_full;
};
test::LTempDir* LMP3SourceTest::s_dir = nullptr;
std::string LMP3SourceTest::s_cbr;
std::vector<LSample>* LMP3SourceTest::s_full = nullptr;

TEST_F(LMP3SourceTest, ConstantBitRateLengthIsEstimatedFromTheAverageFrameSize) {
    LMP3Source source(s_cbr);
    ASSERT_EQ(source.GetState(), kSourceOk);
    EXPECT_EQ(source.GetVbrFrameCount(), 0);
    EXPECT_NEAR(source.GetAverageFrameBytes(), 417.96, 0.005);
    const double bytes = static_cast<double>(test::ReadFileBytes(s_cbr).size());
    EXPECT_EQ(source.GetEndSample(),
              static_cast<int32_t>(std::trunc(bytes / (144.0 * 128000 / 44100) + 0.9)) * 1152);
    // Reading to the end makes the length exact: whole frames, as mpg123 gives them.
    const std::vector<LSample> all = test::ReadToEnd(source);
    EXPECT_EQ(static_cast<size_t>(source.GetEndSample()) * 2, all.size());
    EXPECT_EQ(all.size(), test::DecodeWithMpg123(s_cbr).size());
}

TEST_F(LMP3SourceTest, OddBlockSizesGiveWhatWholeBlocksGive) {
    LMP3Source source(s_cbr);
    std::vector<LSample> pieces;
    const int32_t sizes[] = {1, 7, 575, 1153, 4096, 333, 1152, 8192};
    std::vector<LSample> block(8192 * 2);
    for (int i = 0; source.GetPositionSample() < source.GetEndSample(); ++i) {
        const int32_t n =
            std::min(sizes[i % 8], source.GetEndSample() - source.GetPositionSample());
        source.Read(block.data(), n);
        pieces.insert(pieces.end(), block.begin(), block.begin() + n * 2);
    }
    EXPECT_EQ(pieces, *s_full);
}

TEST_F(LMP3SourceTest, SeekServesTheFramesAFullDecodeHasThere) {
    // Seeking to 100000 decodes from frame 82 (86 - 4) and serves from offset 928 of frame 86.
    const int32_t targets[] = {100000, 0, 1, 1151, 1152, 5000, 50000, 120000, 100000};
    LMP3Source source(s_cbr);
    std::vector<LSample> block(2000 * 2);
    for (int32_t target : targets) {
        source.Seek(target);
        EXPECT_EQ(source.GetPositionSample(), target);
        source.Read(block.data(), 2000);
        EXPECT_EQ(block, Frames(target, 2000)) << "after a seek to " << target;
        EXPECT_EQ(source.GetPositionSample(), target + 2000);
    }
}

// A file with lame's tag is the signal itself: seeks count from its first frame, and the
// encoder's padding at the end is never served.
TEST_F(LMP3SourceTest, ATrimmedFileSeeksAndEndsOnTheSignal) {
    const std::string wav = s_dir->File("tagged.wav"), tagged = s_dir->File("tagged.mp3");
    ASSERT_TRUE(test::MakeSignal(wav, 44100, 2, 2.0));
    ASSERT_TRUE(test::RunOrFail({"lame", "--quiet", "-b", "128", wav, tagged}));
    const std::vector<LSample> full = test::DecodeWithSource(tagged);
    ASSERT_EQ(full.size(), 88200u * 2);
    LMP3Source source(tagged);
    ASSERT_GT(source.GetTrimStart(), 0);
    std::vector<LSample> block(1000 * 2);
    for (int32_t target : {50000, 0, 1, 20000, 87200}) {
        source.Seek(target);
        source.Read(block.data(), 1000);
        EXPECT_EQ(block, std::vector<LSample>(full.begin() + target * 2,
                                              full.begin() + (target + 1000) * 2))
            << "after a seek to " << target;
    }
    // Across the end: the last frames of the signal, then silence where the padding lies.
    source.Seek(87700);
    source.Read(block.data(), 1000);
    std::vector<LSample> expected(full.begin() + 87700 * 2, full.end());
    expected.resize(1000 * 2, 0);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(source.GetEndSample(), 88200);
}

TEST_F(LMP3SourceTest, ReadingBeforeTheStartGivesSilenceFirst) {
    LMP3Source source(s_cbr);
    source.Seek(-400);
    std::vector<LSample> block(1000 * 2, 99);
    source.Read(block.data(), 1000);
    std::vector<LSample> expected(400 * 2, 0);
    const std::vector<LSample> start = Frames(0, 600);
    expected.insert(expected.end(), start.begin(), start.end());
    EXPECT_EQ(block, expected);
    EXPECT_EQ(source.GetPositionSample(), 600);
}

TEST_F(LMP3SourceTest, MeetingTheTrueEndShortensTheLengthAndReadsGoOnInSilence) {
    // Bytes after the last frame that are no ID3v1 block make the estimate too long.
    const std::string padded = s_dir->File("padded.mp3");
    std::vector<uint8_t> bytes = test::ReadFileBytes(s_cbr);
    bytes.insert(bytes.end(), 5000, 0x55);
    test::WriteFileBytes(padded, bytes);
    LMP3Source source(padded);
    ASSERT_EQ(source.GetState(), kSourceOk);
    const int32_t realEnd = static_cast<int32_t>(s_full->size() / 2);
    EXPECT_GT(source.GetEndSample(), realEnd);
    EXPECT_EQ(test::ReadToEnd(source), *s_full);
    EXPECT_EQ(source.GetEndSample(), realEnd);
    const int32_t position = source.GetPositionSample();
    std::vector<LSample> block(1000 * 2, 99);
    source.Read(block.data(), 1000);
    EXPECT_EQ(block, std::vector<LSample>(1000 * 2, 0));
    EXPECT_EQ(source.GetPositionSample(), position + 1000);
}

TEST_F(LMP3SourceTest, LastBytesAreAudioUnlessTheyHoldAnId3v1Block) {
    // The file has no ID3v1 block: its last frame ends with the file, and it is decoded.
    const std::vector<uint8_t> bytes = test::ReadFileBytes(s_cbr);
    ASSERT_NE(std::string(bytes.end() - 128, bytes.end() - 125), "TAG");
    const size_t frames = s_full->size() / 2;
    EXPECT_EQ(frames % 1152, 0u);
    EXPECT_EQ(frames, test::DecodeWithMpg123(s_cbr).size() / 2);
}

TEST_F(LMP3SourceTest, AFrameCountTheDataCannotHoldIsIgnored) {
    const std::string wav = s_dir->File("vbr.wav"), vbr = s_dir->File("vbr.mp3");
    ASSERT_TRUE(test::MakeSignal(wav, 44100, 2, 1.0));
    ASSERT_TRUE(test::RunOrFail({"lame", "--quiet", "-V", "4", wav, vbr}));
    std::vector<uint8_t> bytes = test::ReadFileBytes(vbr);
    // The "Xing" header of MPEG-1 stereo sits behind the 4-byte header and 32 bytes of side
    // information; its frame count follows the flags.
    ASSERT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "Xing");
    bytes[44] = 0x00, bytes[45] = 0xFF, bytes[46] = 0xFF, bytes[47] = 0xFF;
    const std::string patched = s_dir->File("patched.mp3");
    test::WriteFileBytes(patched, bytes);

    LMP3Source honest(vbr), lying(patched);
    ASSERT_EQ(lying.GetState(), kSourceOk);
    EXPECT_GT(honest.GetVbrFrameCount(), 0);
    EXPECT_EQ(lying.GetVbrFrameCount(), 0);
    EXPECT_LT(lying.GetEndSample(), 0x00FFFFFF);
    // Nor is the encoder tag behind it: the file decodes as whole frames, which hold the signal
    // the honest file gives with its delay and padding trimmed.
    EXPECT_EQ(lying.GetTrimStart(), 0);
    const int64_t trim = honest.GetTrimStart();
    ASSERT_GT(trim, 0);
    const std::vector<LSample> whole = test::ReadToEnd(lying);
    const std::vector<LSample> trimmed = test::ReadToEnd(honest);
    ASSERT_GE(whole.size(), trimmed.size() + size_t(trim) * 2);
    EXPECT_EQ(std::vector<LSample>(whole.begin() + trim * 2,
                                   whole.begin() + trim * 2 + ptrdiff_t(trimmed.size())),
              trimmed);
}

TEST_F(LMP3SourceTest, FilesWithoutALayerIIIFrameNearTheStartFailToOpen) {
    const std::vector<uint8_t> audio = test::ReadFileBytes(s_cbr);
    const std::string layer2 = s_dir->File("layer2.mp3");
    ASSERT_TRUE(test::RunOrFail({"ffmpeg", "-v", "quiet", "-y", "-f", "lavfi", "-i",
                                 "sine=duration=0.5", "-c:a", "mp2", "-f", "mp2", layer2}));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t state;
    };
    std::vector<Case> cases = {
        {"empty", {}, kSourceBadFormat},
        {"zeros", std::vector<uint8_t>(10000, 0), kSourceBadFormat},
        {"layer2", test::ReadFileBytes(layer2), kSourceBadFormat},
        {"tag70000", test::MakeId3v2Tag(70000), kSourceBadFormat},
        {"tag2000", test::MakeId3v2Tag(2000), kSourceOk},
    };
    for (Case& c : cases) {
        if (c.name == std::string("tag70000") || c.name == std::string("tag2000"))
            c.bytes.insert(c.bytes.end(), audio.begin(), audio.end());
        const std::string path = s_dir->File(std::string(c.name) + ".mp3");
        test::WriteFileBytes(path, c.bytes);
        LMP3Source source(path);
        EXPECT_EQ(source.GetState(), c.state) << c.name;
        std::vector<LSample> block(100 * source.GetChannels(), 99);
        source.Read(block.data(), 100);
        if (c.state != kSourceOk) {
            EXPECT_EQ(block, std::vector<LSample>(block.size(), 0)) << c.name;
        }
    }
    LMP3Source missing(s_dir->File("no such file.mp3"));
    EXPECT_EQ(missing.GetState(), kSourceOpenFailed);
}

TEST_F(LMP3SourceTest, FrameDecoderFedFrameByFrameGivesTheSourcesOutput) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(s_cbr);
    LMP3FrameDecoder decoder;
    std::vector<LSample> out(1152 * 2), all;
    size_t at = 0;
    MP3Header header;
    while (at + 4 <= bytes.size() && header.Decode(&bytes[at]) &&
           at + static_cast<size_t>(header.FrameBytes()) <= bytes.size()) {
        const auto size = static_cast<int32_t>(header.FrameBytes());
        // A frame cut short is refused without touching the output.
        EXPECT_FALSE(decoder.DecodeFrame(&bytes[at], size - 1, out.data()));
        ASSERT_TRUE(decoder.DecodeFrame(&bytes[at], size, out.data()));
        all.insert(all.end(), out.begin(), out.end());
        at += static_cast<size_t>(size);
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(all, *s_full);

    // After a reset, a frame that refers back into the reservoir cannot be decoded; once three
    // frames have been fed, which hold more main data than a frame can refer back to, all can.
    decoder.Reset();
    size_t frameStart = 0;
    for (int i = 0; i < 40; ++i) {
        header.Decode(&bytes[frameStart]);
        const int32_t size = header.FrameBytes();
        if (i >= 20) {
            const bool decoded = decoder.DecodeFrame(&bytes[frameStart], size, out.data());
            const bool needsReservoir = (bytes[frameStart + 4] | (bytes[frameStart + 5] >> 7)) != 0;
            if (i == 20) {
                EXPECT_EQ(decoded, !needsReservoir);
            }
            if (i >= 23) {
                EXPECT_TRUE(decoded) << "frame " << i;
            }
        }
        frameStart += static_cast<size_t>(size);
    }
}

TEST(MP3Header, DecodesAndValidatesTheFourBytes) {
    struct Case {
        uint8_t bytes[4];
        bool valid;
        int version, rate, bitRate, frameBytes, channels;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, true, 0, 44100, 128000, 417, 2}, // MPEG-1, joint stereo
        {{0xFF, 0xFB, 0x92, 0xC4}, true, 0, 44100, 128000, 418, 1}, // padded, single channel
        {{0xFF, 0xFA, 0xE4, 0x00}, true, 0, 48000, 320000, 960, 2}, // with CRC
        {{0xFF, 0xF3, 0x80, 0x44}, true, 1, 22050, 64000, 208, 2},  // MPEG-2
        {{0xFF, 0xE3, 0x28, 0xC4}, true, 2, 8000, 16000, 144, 1},   // MPEG-2.5
        {{0xFF, 0xFD, 0x90, 0x44}, false, 0, 0, 0, 0, 0},           // Layer II
        {{0xFF, 0xEB, 0x90, 0x44}, false, 0, 0, 0, 0, 0},           // reserved version
        {{0xFF, 0xFB, 0x00, 0x44}, false, 0, 0, 0, 0, 0},           // free format
        {{0xFF, 0xFB, 0xF0, 0x44}, false, 0, 0, 0, 0, 0},           // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x44}, false, 0, 0, 0, 0, 0},           // sampling index 3
        {{0xFE, 0xFB, 0x90, 0x44}, false, 0, 0, 0, 0, 0},           // no sync
    };
    for (const Case& c : cases) {
        MP3Header header;
        ASSERT_EQ(header.Decode(c.bytes), c.valid)
            << std::hex << int(c.bytes[1]) << int(c.bytes[2]);
        if (!c.valid)
            continue;
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.SampleRate(), c.rate);
        EXPECT_EQ(header.bitRate, c.bitRate);
        EXPECT_EQ(header.FrameBytes(), c.frameBytes);
        EXPECT_EQ(header.Channels(), c.channels);
        EXPECT_EQ(header.SamplesPerFrame(), c.version == 0 ? 1152 : 576);
    }
}

} // namespace
} // namespace sonetto
