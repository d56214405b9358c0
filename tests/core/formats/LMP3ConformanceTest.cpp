// The Layer III conformance streams of ISO/IEC 11172-4 and 13818-4 against the reference
// decoder's output, under the pass rule of their README.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LMP3TestSupport.h"
#include "formats/LMP3Source.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

#ifndef SONETTO_TESTDATA_DIR
#error "SONETTO_TESTDATA_DIR must name the shared test data folder"
#endif

namespace sonetto {
namespace {

// `name` is the shared stem of the .bit input and its .pcm reference; `rate` and `channels` are
// what the source must report for the stream.
struct Stream {
    const char* name;
    int32_t rate;
    uint8_t channels;
};

const Stream kStreams[] = {
    {"l3-compl", 48000, 1},
    {"l3-he_32khz", 32000, 1},
    {"l3-he_44khz", 44100, 1},
    {"l3-si", 44100, 1},
    {"l3-si_huff", 44100, 1},
    {"l3-hecommon", 44100, 2},
    {"M2L3_compl24", 24000, 1},
    {"M2L3_bitrate_16_all", 16000, 1},
    {"M2L3_bitrate_22_all", 22050, 1},
};

class LMP3Conformance : public ::testing::TestWithParam<Stream> {};

TEST_P(LMP3Conformance, MatchesTheReferenceDecoder) {
    const Stream& stream = GetParam();
    const std::string base = std::string(SONETTO_TESTDATA_DIR) + "/mp3/" + stream.name;
    // Absent data fails the test instead of skipping it, so a misplaced folder can't pass for
    // conformance.
    ASSERT_TRUE(std::filesystem::exists(base + ".bit") && std::filesystem::exists(base + ".pcm"))
        << "conformance stream " << base << ".bit/.pcm not found: the shared test data must sit "
        << "beside the source tree (../shared/testdata)";

    LMP3Source source(base + ".bit");
    // An assertion rather than an expectation, since the samples and frame size read below mean
    // nothing if the stream didn't open.
    ASSERT_EQ(source.GetState(), kSourceOk);
    EXPECT_EQ(source.GetSampleRate(), stream.rate);
    EXPECT_EQ(source.GetChannels(), stream.channels);
    const std::vector<LSample> ours = test::ReadToEnd(source);
    const std::vector<int16_t> reference = test::Int16FromBytes(test::ReadFileBytes(base + ".pcm"));
    // Counted in single samples over all channels: with 1152 samples per frame, a stereo MPEG-1
    // stream gives 2 * 1152 * 2 = 4608 and a mono one 2304.
    const size_t twoFrames =
        2u * static_cast<size_t>(source.GetSamplesPerFrame()) * stream.channels;
    EXPECT_TRUE(test::MeetsPassRule(test::CompareWithReference(ours, reference), twoFrames));
}

INSTANTIATE_TEST_SUITE_P(Streams, LMP3Conformance, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& param) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so "l3-he_32khz" becomes "l3_he_32khz". Names must also stay
                             // distinct after this change, so don't add streams that differ only
                             // in '-' against '_'.
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace sonetto
