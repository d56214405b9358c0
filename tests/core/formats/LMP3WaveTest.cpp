// MPEG Layer III inside a WAV file (format tag 0x55), as ffmpeg writes it: decoded through the
// codec table as the same frames decode in a plain MP3 file.
#include <gtest/gtest.h>

#include "LMP3TestSupport.h"
#include "formats/LWaveFile.h"
#include "support/LOracle.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

TEST(LMP3WaveCodec, MpegInWavDecodesLikeMpg123AndSeeks) {
    SONETTO_REQUIRE_PROGRAM("ffmpeg");
    SONETTO_REQUIRE_PROGRAM("mpg123");
    test::LTempDir dir;
    const std::string pcm = dir.File("in.wav"), wav = dir.File("mp3.wav"),
                      mp3 = dir.File("mp3.mp3");
    ASSERT_TRUE(test::MakeSignal(pcm, 44100, 2, 3.0));
    ASSERT_TRUE(test::Ffmpeg({"-i", pcm, "-c:a", "libmp3lame", "-b:a", "128k", wav}));
    // The same frames as a plain MP3 stream for the reference decoder.
    ASSERT_TRUE(test::Ffmpeg({"-i", wav, "-c:a", "copy", "-f", "mp3", "-write_xing", "0", mp3}));

    LSoundSource source = LWaveFile::OpenSource(wav);
    ASSERT_EQ(source->GetState(), kSourceOk);
    EXPECT_EQ(source->GetSampleRate(), 44100);
    EXPECT_EQ(source->GetChannels(), 2);
    EXPECT_EQ(source->GetPeakBound(), kWidePeakBound);
    const std::vector<LSample> ours = test::ReadToEnd(*source);
    EXPECT_TRUE(test::MeetsPassRule(test::CompareWithReference(ours, test::DecodeWithMpg123(mp3)),
                                    2 * 1152 * 2));

    // After a seek the frames from the target on match a read from the start, once the decoder
    // has warmed up over the frames before it.
    const int32_t target = 44100;
    source->Seek(target);
    std::vector<LSample> after(4096 * 2);
    source->Read(after.data(), 4096);
    size_t differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += after[i] != ours[static_cast<size_t>(target) * 2 + i];
    EXPECT_EQ(differing, 0u);
}

} // namespace
} // namespace sonetto
