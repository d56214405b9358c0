// Signals encoded by lame at test time, decoded by us and by mpg123 and compared under the
// conformance streams' pass rule. A file with lame's tag (its "Xing"/"Info" frame) is the source
// signal to the sample, as mpg123 decodes it by default (gapless); one without decodes as whole
// frames, as mpg123 --no-gapless does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LMP3TestSupport.h"
#include "formats/LMP3Source.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

enum class Tag { None, Id3v2, Id3v1 };

struct OracleCase {
    const char* name;
    int rate;
    int channels;
    std::vector<std::string> lameOptions;
    bool vbrHeader; // the first frame carries a frame count and lame's tag with its delay and
                    // padding, so the length is known at once and the file is trimmed
    Tag tag = Tag::None;
    bool bursts = false; // attacks, so that short blocks are coded
};

const OracleCase kCases[] = {
    {"Mpeg1_44k_Joint128", 44100, 2, {"-b", "128", "-m", "j"}, true},
    {"Mpeg1_44k_Stereo128", 44100, 2, {"-b", "128", "-m", "s"}, true},
    {"Mpeg1_44k_Joint320", 44100, 2, {"-b", "320", "-m", "j"}, true},
    {"Mpeg1_44k_Stereo320", 44100, 2, {"-b", "320", "-m", "s"}, true},
    {"Mpeg1_48k_Joint128", 48000, 2, {"-b", "128", "-m", "j"}, true},
    {"Mpeg1_48k_Stereo128", 48000, 2, {"-b", "128", "-m", "s"}, true},
    {"Mpeg1_48k_Joint320", 48000, 2, {"-b", "320", "-m", "j"}, true},
    {"Mpeg1_48k_Stereo320", 48000, 2, {"-b", "320", "-m", "s"}, true},
    {"Mpeg1_32k_MonoNoTag", 32000, 1, {"-b", "64", "-t"}, false},
    {"Mpeg2_22k_Joint64", 22050, 2, {"-b", "64", "-m", "j", "--resample", "22.05"}, true},
    {"Mpeg2_24k_Mono32", 24000, 1, {"-b", "32", "--resample", "24"}, false},
    {"Mpeg25_8k_Mono16", 8000, 1, {"-b", "16", "--resample", "8"}, false},
    {"Mpeg25_11k_Stereo32", 11025, 2, {"-b", "32", "--resample", "11.025"}, true},
    {"VbrXing_44k", 44100, 2, {"-V", "2"}, true},
    {"ShortBlocks_44k_Joint128", 44100, 2, {"-b", "128", "-m", "j"}, true, Tag::None, true},
    {"ShortBlocks_22k_Mono", 22050, 1, {"-b", "48", "--resample", "22.05"}, false, Tag::None, true},
    {"Id3v2Tag2000", 44100, 2, {"-b", "128"}, true, Tag::Id3v2},
    {"Id3v1Tag", 44100, 2, {"-b", "128", "--id3v1-only", "--tt", "Sonetto"}, true, Tag::Id3v1},
};

class LMP3Oracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(LMP3Oracle, MatchesMpg123) {
    const OracleCase& c = GetParam();
    test::LTempDir dir;
    const std::string wav = dir.File("in.wav"), mp3 = dir.File("out.mp3");
    ASSERT_TRUE(test::MakeSignal(wav, c.rate, c.channels, 1.5, c.bursts));
    std::vector<std::string> lame = {"lame", "--quiet"};
    lame.insert(lame.end(), c.lameOptions.begin(), c.lameOptions.end());
    lame.insert(lame.end(), {wav, mp3});
    ASSERT_TRUE(test::RunOrFail(lame));
    if (c.tag == Tag::Id3v2) { // a 2000-byte ID3v2 tag in front of the first frame
        std::vector<uint8_t> bytes = test::MakeId3v2Tag(2000);
        const std::vector<uint8_t> audio = test::ReadFileBytes(mp3);
        bytes.insert(bytes.end(), audio.begin(), audio.end());
        test::WriteFileBytes(mp3, bytes);
    }
    if (c.tag == Tag::Id3v1) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(mp3);
        ASSERT_GE(bytes.size(), 128u);
        ASSERT_EQ(std::string(bytes.end() - 128, bytes.end() - 125), "TAG");
    }

    LMP3Source source(mp3);
    ASSERT_EQ(source.GetState(), kSourceOk);
    EXPECT_EQ(source.GetSampleRate(), c.rate);
    EXPECT_EQ(source.GetChannels(), c.channels);
    EXPECT_EQ(source.GetSamplesPerFrame(), c.rate >= 32000 ? 1152 : 576); // MPEG-1 or not
    if (c.tag == Tag::Id3v2) {
        EXPECT_GE(source.GetAudioStart(), 2000);
    }
    const int32_t lengthAtOpen = source.GetEndSample();
    const std::vector<LSample> ours = test::ReadToEnd(source);
    const std::vector<int16_t> reference = test::DecodeWithMpg123(mp3, c.vbrHeader);
    // Without the tag some reference decoders drop the last frame; with it, the lengths agree.
    const size_t extra =
        c.vbrHeader ? 0 : 2u * static_cast<size_t>(source.GetSamplesPerFrame()) * c.channels;
    EXPECT_TRUE(test::MeetsPassRule(test::CompareWithReference(ours, reference), extra));
    if (c.vbrHeader) { // exact at once, the header frame is no audio: the source's length
        EXPECT_GT(source.GetVbrFrameCount(), 0);
        EXPECT_GT(source.GetTrimStart(), LMP3Source::kDecoderDelay);
        std::string frames;
        ASSERT_EQ(test::RunProgram({"sox", "--i", "-s", wav}, &frames), 0);
        EXPECT_EQ(lengthAtOpen, std::stoi(frames)) << "the source signal's length";
        EXPECT_EQ(static_cast<size_t>(lengthAtOpen) * c.channels, reference.size());
    } else {
        EXPECT_EQ(source.GetTrimStart(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lame, LMP3Oracle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OracleCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace sonetto
