/*
 * Checks that changing the channel count keeps exact sample values, both when audio is read
 * through a source and when it is written through a sink. The two directions reduce stereo
 * differently: sources keep the left channel, while sinks average the pair. Inputs are built in
 * memory, pulled or pushed through a converter and compared sample by sample. A dynamic_cast shows
 * which stage ended up outermost, and equal raw pointers show that no converter was put in
 * between.
 */
#include "stream/LSPConvChannels.h"

#include <gtest/gtest.h>

#include <vector>

#include "stream/LConvertSource.h"
#include "stream/LSRCConvertRate.h"
#include "stream/LSinkConvertChannels.h"
#include "support/LCollectSink.h"
#include "support/LSineFit.h"
#include "support/LTraceCapture.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::LCollectSink;
using test::LVectorSource;

// The peak bound is set wide, so a converter that reports kWidePeakBound must have taken it from
// its input.
LSoundSource Vector(std::vector<LSample> samples, int32_t rate, uint8_t channels) {
    return LSoundSource(new LVectorSource(std::move(samples), rate, channels, kWidePeakBound));
}

// Counts samples, not frames, so stereo input needs twice the frame count. Neighbouring values
// differ by the step, so a swapped channel or a slip by one frame shows up as a mismatch: step 3
// gives -5000000, -4999997, -4999994.
std::vector<LSample> Ramp(int32_t count, LSample step) {
    std::vector<LSample> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(i * step - 5000000);
    return out;
}

TEST(LSPConvChannels, StereoToMonoKeepsTheLeftChannel) {
    // More than one work buffer in a single read.
    const std::vector<LSample> in = Ramp(2 * 20000, 3);
    LSoundSource mono = LSPConvChannels(1).OpenSource(Vector(in, 22050, 2));
    ASSERT_NE(dynamic_cast<LSRCStereoToMono*>(mono.Get()), nullptr);
    EXPECT_EQ(mono->GetChannels(), 1);
    EXPECT_EQ(mono->GetSampleRate(), 22050);
    EXPECT_EQ(mono->GetPeakBound(), kWidePeakBound);
    EXPECT_EQ(mono->GetEndSample(), 20000);
    std::vector<LSample> out(20000);
    mono->Read(out.data(), 20000);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[2 * i]) << i;
    EXPECT_EQ(mono->GetPositionSample(), 20000);
    // Positions are in output frames: mono frame 7 is the left half of stereo frame 7, which is
    // in[14].
    mono->Seek(7);
    mono->Read(out.data(), 1);
    EXPECT_EQ(out[0], in[14]);
}

TEST(LSPConvChannels, MonoToStereoDuplicates) {
    const std::vector<LSample> in = Ramp(10000, -7);
    LSoundSource stereo = LSPConvChannels(2).OpenSource(Vector(in, 8000, 1));
    ASSERT_NE(dynamic_cast<LSRCMonoToStereo*>(stereo.Get()), nullptr);
    EXPECT_EQ(stereo->GetChannels(), 2);
    // Read counts frames, so 10000 stereo frames need room for 20000 samples.
    std::vector<LSample> out(2 * 10000);
    stereo->Read(out.data(), 10000);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out[2 * i], in[i]);
        ASSERT_EQ(out[2 * i + 1], in[i]);
    }
}

TEST(LSPConvChannels, PassesUnsupportedPairsAndFailedSourcesUnchanged) {
    test::LTraceCapture trace;
    LSoundSource six = Vector({}, 44100, 6);
    EXPECT_EQ(LSPConvChannels(2).OpenSource(six).Get(), six.Get());
    EXPECT_TRUE(trace.Contains(
        "LSPConvChannels::OpenSource Multichannels (or 0) used when BUILD_SUPPORT_MULTICHANS is "
        "not set"));
    LSoundSource stereo = Vector({}, 44100, 2);
    EXPECT_EQ(LSPConvChannels(2).OpenSource(stereo).Get(), stereo.Get());
    EXPECT_EQ(LSPConvChannels(0).OpenSource(stereo).Get(), stereo.Get());
    LSoundSource failed; // the empty source is mono with state 1
    // Mono to stereo would otherwise be a supported pair, so it is the failed state that keeps
    // this source unwrapped.
    EXPECT_EQ(LSPConvChannels(2).OpenSource(failed).Get(), failed.Get());
}

TEST(ConvertSourceTo, ResamplesAsFewChannelsAsPossible) {
    const std::vector<LSample> mono = test::SineSamples(30000, 22050, 440, 300000);
    // Mono 22050 into stereo 44100: resampled in mono, then duplicated.
    LSoundSource up = ConvertSourceTo(Vector(mono, 22050, 1), 44100, 2);
    ASSERT_NE(dynamic_cast<LSRCMonoToStereo*>(up.Get()), nullptr);
    EXPECT_EQ(up->GetSampleRate(), 44100);
    EXPECT_EQ(up->GetChannels(), 2);
    // A mono converter on its own gives the reference. Exact equality with both output channels
    // shows that duplicating after the rate change alters no sample.
    LSRCConvertRate alone(Vector(mono, 22050, 1), 44100, false);
    const std::vector<LSample> expected = test::ReadAll(alone);
    const std::vector<LSample> got = test::ReadAll(*up);
    ASSERT_EQ(got.size(), 2 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(got[2 * i], expected[i]);
        ASSERT_EQ(got[2 * i + 1], expected[i]);
    }

    // Stereo 44100 into mono 22050: the left channel is taken first and only it is resampled.
    const std::vector<LSample> stereo = test::SineSamples(30000, 44100, 440, 300000, 2);
    LSoundSource down = ConvertSourceTo(Vector(stereo, 44100, 2), 22050, 1);
    auto* rate = dynamic_cast<LSRCConvertRate*>(down.Get());
    // Must stop the test here, since the next check goes through this pointer to the inner source.
    ASSERT_NE(rate, nullptr);
    EXPECT_NE(dynamic_cast<const LSRCStereoToMono*>(rate->Inner().Get()), nullptr);
    std::vector<LSample> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    LSRCConvertRate leftAlone(Vector(left, 44100, 1), 22050, false);
    EXPECT_EQ(test::ReadAll(*down), test::ReadAll(leftAlone));

    LSoundSource same = Vector({}, 48000, 2);
    EXPECT_EQ(ConvertSourceTo(same, 48000, 2).Get(), same.Get());
    // Six channels cannot be reduced: the rate changes, the count stays for the caller to see.
    LSoundSource six = ConvertSourceTo(Vector({}, 48000, 6), 44100, 2);
    EXPECT_EQ(six->GetSampleRate(), 44100);
    EXPECT_EQ(six->GetChannels(), 6);
}

TEST(LSinkConvertChannels, AveragesToMonoAndDuplicatesToStereo) {
    // The raw pointer is kept to look into the sink after a handle has taken it over.
    auto* mono = new LCollectSink(44100, 1);
    LSoundSink monoHandle(mono);
    LSoundSink toMono = LSinkConvertChannels::OpenSink(monoHandle, 2);
    ASSERT_NE(toMono.Get(), monoHandle.Get());
    EXPECT_EQ(toMono->GetChannels(), 2);
    EXPECT_EQ(toMono->GetSampleRate(), 44100);
    // The averages round down, not towards zero: 3 and 4 give 3, while -3 and -4 give -4. The
    // extreme pairs need a sum wider than 32 bits, as twice INT32_MAX would overflow.
    const std::vector<LSample> pairs = {3, 4, -3, -4, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    toMono->Write(pairs.data(), 4);
    EXPECT_EQ(mono->samples, (std::vector<LSample>{3, -4, INT32_MAX, INT32_MIN}));
    EXPECT_EQ(toMono->GetPosition(), 4);
    toMono->Seek(2);
    EXPECT_EQ(mono->seeks, std::vector<int32_t>{2});

    auto* stereo = new LCollectSink(44100, 2);
    // The handle passed in is a temporary, so the converter's own hold on the sink is what keeps
    // the raw pointer valid below.
    LSoundSink toStereo = LSinkConvertChannels::OpenSink(LSoundSink(stereo), 1);
    // Larger than the converter's buffer in one write.
    const std::vector<LSample> in = Ramp(20000, 11);
    toStereo->Write(in.data(), 20000);
    ASSERT_EQ(stereo->samples.size(), 40000u);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(stereo->samples[2 * i], in[i]);
        ASSERT_EQ(stereo->samples[2 * i + 1], in[i]);
    }
}

TEST(LSinkConvertChannels, OpensOnlyWhatItCanConvert) {
    test::LTraceCapture trace;
    LSoundSink stereo(new LCollectSink(44100, 2));
    EXPECT_EQ(LSinkConvertChannels::OpenSink(stereo, 2).Get(), stereo.Get());
    // Unlike the source side, an unsupported count yields an empty handle, not the target itself.
    EXPECT_FALSE(LSinkConvertChannels::OpenSink(stereo, 6));
    EXPECT_TRUE(trace.Contains("LSinkConvertChannels::OpenSink INVALID uFromChannels=6"));
    LSoundSink six(new LCollectSink(44100, 6));
    EXPECT_FALSE(LSinkConvertChannels::OpenSink(six, 1));
    EXPECT_TRUE(trace.Contains("LSinkConvertChannels::OpenSink INVALID uToChannels=6"));
    EXPECT_FALSE(LSinkConvertChannels::OpenSink(LSoundSink(), 1));
    // An unusable target makes an unusable converter; a failed write shows through.
    EXPECT_FALSE(LSinkConvertChannels(LSoundSink(new LCollectSink(44100, 0)), 2).IsUsable());
    auto* failing = new LCollectSink(44100, 1);
    // With no frames allowed, the very first write fails in the target, and the converter has to
    // report that in its own state.
    failing->failAfterFrames = 0;
    LSoundSink converter = LSinkConvertChannels::OpenSink(LSoundSink(failing), 2);
    const std::vector<LSample> frame = {1, 2};
    converter->Write(frame.data(), 1);
    EXPECT_TRUE(converter->GetState() & kSinkWriteFailed);
}

} // namespace
} // namespace sonetto
