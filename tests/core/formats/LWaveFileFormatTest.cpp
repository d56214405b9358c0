/*
 * Pins down how a chosen WAV format is kept in a fixed-size file and turned into the format of the
 * next save. The first two tests cover that file, its layout when written and its refusal when
 * absent, short or inconsistent. The third stores a format and then derives a save format and a
 * starting choice for the chooser from the same path, so its calls must stay in order.
 */
#include "formats/LWaveFileFormat.h"

#include <gtest/gtest.h>

#include "support/LTempDir.h"

namespace sonetto {
namespace {

TEST(LWaveFileFormat, StoredFormatRoundTripsThroughItsFile) {
    test::LTempDir dir;
    const std::string path = dir.File(LWaveFileFormat::kStoredFormatFileName);
    // The two extra bytes are 0x03F9, that is 1017, low byte first. They follow the 18 fixed
    // bytes, so byte 20 is the first one of padding.
    LWaveFormat format{kWaveFormatImaAdpcm, 2, 22050, 22311, 1024, 4, {0xF9, 0x03}};
    ASSERT_TRUE(LWaveFileFormat::WriteStoredFormat(path, format));
    const auto bytes = test::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(bytes[16], 2); // cbSize
    EXPECT_EQ(bytes[20], 0); // zeros after the block
    LWaveFormat read;
    ASSERT_TRUE(LWaveFileFormat::ReadStoredFormat(path, read));
    EXPECT_EQ(read, format);
}

TEST(LWaveFileFormat, MissingShortOrDamagedFileLeavesTheFormatAlone) {
    test::LTempDir dir;
    const LWaveFormat original = LWaveFormat::Pcm(8000, 1, 16);
    LWaveFormat format = original;
    EXPECT_FALSE(LWaveFileFormat::ReadStoredFormat(dir.File("none.wff"), format));
    // One byte less than the full 1024, so a partial read must count as failure.
    test::WriteFileBytes(dir.File("short.wff"), std::vector<uint8_t>(1023, 0));
    EXPECT_FALSE(LWaveFileFormat::ReadStoredFormat(dir.File("short.wff"), format));
    std::vector<uint8_t> damaged(1024, 0);
    damaged[16] = 0xFF; // cbSize 0x3FF: 18 + 1023 bytes do not fit in 1024
    damaged[17] = 0x03;
    test::WriteFileBytes(dir.File("damaged.wff"), damaged);
    EXPECT_FALSE(LWaveFileFormat::ReadStoredFormat(dir.File("damaged.wff"), format));
    // All three failed reads were given the same variable, so this one check covers each of them.
    EXPECT_EQ(format, original);
}

TEST(LWaveFileFormat, SaveFormatsStartFromTheDocument) {
    test::LTempDir dir;
    const std::string path = dir.File("WavCodec.wff");
    // Nothing stored: 16-bit PCM of the document.
    EXPECT_EQ(LWaveFileFormat::SaveFormat(path, 32000, 1), LWaveFormat::Pcm(32000, 1, 16));
    // A stored PCM choice keeps its width but takes the document's rate and channels in the
    // chooser; the save itself uses the stored block unchanged.
    ASSERT_TRUE(LWaveFileFormat::WriteStoredFormat(path, LWaveFormat::Pcm(8000, 2, 24)));
    EXPECT_EQ(LWaveFileFormat::ChooserStartFormat(path, 44100, 1), LWaveFormat::Pcm(44100, 1, 24));
    // Zero for rate and channels means there is no document to follow, and the stored 8000 Hz
    // stereo stays.
    EXPECT_EQ(LWaveFileFormat::ChooserStartFormat(path, 0, 0), LWaveFormat::Pcm(8000, 2, 24));
    EXPECT_EQ(LWaveFileFormat::SaveFormat(path, 44100, 1), LWaveFormat::Pcm(8000, 2, 24));
}

TEST(LWaveFileFormat, SupportedRecordFormats) {
    EXPECT_TRUE(LWaveFileFormat::TestSupportedRecord(LWaveFormat::Pcm(44100, 2, 16)));
    EXPECT_TRUE(LWaveFileFormat::TestSupportedRecord(LWaveFormat::Pcm(8000, 1, 8)));
    EXPECT_FALSE(LWaveFileFormat::TestSupportedRecord(LWaveFormat::Pcm(8000, 3, 16)));
    EXPECT_FALSE(
        LWaveFileFormat::TestSupportedRecord(LWaveFormat{0x1234, 1, 8000, 4000, 256, 4, {}}));
}

} // namespace
} // namespace sonetto
