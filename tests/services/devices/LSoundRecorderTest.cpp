#include "devices/LSoundRecorder.h"

#include <gtest/gtest.h>

#include "LDeviceTestSupport.h"
#include "support/LPump.h"
#include "support/LTestAlsa.h"

namespace sonetto {
namespace {

using test::LRecorderLog;
using test::LTakeSink;
using test::LTestAlsa;
using test::PumpUntil;
using test::Tone;
using Kind = test::LRecorderLog::Kind;

constexpr int32_t kRate = 8000;

// Silence, 0.6 s of a tone peaking at -10 dB (a quarter of full scale is 0 dB), then `after`
// frames of silence.
std::vector<int16_t> SpeechInput(int32_t after) {
    std::vector<int16_t> input(4000, 0);
    const std::vector<int16_t> tone = Tone(4800, kRate, 8192 * 0.3162, 440);
    input.insert(input.end(), tone.begin(), tone.end());
    input.resize(input.size() + static_cast<size_t>(after), 0);
    return input;
}

// The recording matches the input from `from` on, apart from what the DC filter takes out (a few
// per cent while it settles).
void ExpectRecorded(const std::vector<LSample>& recorded, const std::vector<int16_t>& input,
                    size_t from, size_t count) {
    ASSERT_LE(count, recorded.size());
    for (size_t i = 0; i < count; ++i) {
        ASSERT_NEAR(recorded[i], input[from + i] * 16, 2100) << "sample " << i;
    }
}

// On the input that keeps time, so that the recorder meets its input at the pace of a sound card.
class LSoundRecorderTest : public ::testing::Test {
protected:
    LSoundRecorderTest() { recorder.SetDevice(test::kClockDevice); }

    void SetInput(const std::vector<int16_t>& input) {
        alsa.SetRecordInput(input, test::kClockFile);
    }

    LTestAlsa alsa{test::Clocks()};
    LSoundRecorder recorder;
    LRecorderLog log{recorder};
    LRef<LTakeSink> sink{new LTakeSink(kRate, 1)};

    bool StatesAre(const std::vector<Kind>& states) {
        return PumpUntil([&] { return log.States() == states; });
    }
};

TEST_F(LSoundRecorderTest, VoiceActivationStartsWithAPrerollAndReturnsToWaitingAfterSilence) {
    const std::vector<int16_t> input = SpeechInput(48000);
    SetInput(input);
    ASSERT_TRUE(recorder.Start(LSoundSink(sink), LSoundRecorder::kVoiceStopDelay, -24, 0, 0));
    ASSERT_GE(log.kinds.size(), 2u);
    EXPECT_EQ(log.kinds[0], Kind::kWaiting);
    EXPECT_EQ(log.kinds[1], Kind::kPosition);
    EXPECT_EQ(log.positions[0], 0);

    // Waiting through the silence, recording from the tone, back to waiting 5 s after it.
    ASSERT_TRUE(StatesAre({Kind::kWaiting, Kind::kRecording, Kind::kWaiting}));
    EXPECT_EQ(recorder.GetState(), LSoundRecorder::kWaiting);
    // The tone's last buffer ends 650 ms into the recording (50 ms of pre-roll, then 6 buffers);
    // 450 ms after it are kept.
    EXPECT_EQ(recorder.GetPosition(), 650);
    EXPECT_EQ(sink->GetPosition(), 8800);
    EXPECT_EQ(log.lastLevels.count, 1);

    recorder.Stop();
    EXPECT_EQ(log.kinds.back(), Kind::kStopped);
    EXPECT_EQ(recorder.GetState(), LSoundRecorder::kStopped);
    // Stopping keeps 50 ms after the last loud buffer.
    ASSERT_EQ(sink->samples.size(), 5600u);
    EXPECT_TRUE(std::all_of(sink->samples.begin(), sink->samples.begin() + 400,
                            [](LSample s) { return s == 0; }));
    std::vector<LSample> tone(sink->samples.begin() + 400, sink->samples.begin() + 5200);
    ExpectRecorded(tone, input, 4000, 4800);
    EXPECT_EQ(sink->GetRefCount(), 1); // the recorder has let go of it
}

TEST_F(LSoundRecorderTest, ReTakeDiscardsTheTakeAndListensAgain) {
    const std::vector<int16_t> input = SpeechInput(48000);
    SetInput(input);
    ASSERT_TRUE(recorder.Start(LSoundSink(sink), LSoundRecorder::kVoiceStopDelay, -24, 0, 0));
    ASSERT_TRUE(StatesAre({Kind::kWaiting, Kind::kRecording, Kind::kWaiting}));

    recorder.Restart();
    EXPECT_EQ(recorder.GetState(), LSoundRecorder::kWaiting);
    EXPECT_EQ(log.positions.back(), 0);
    // The device starts again from the beginning of its input, and so does the take.
    ASSERT_TRUE(StatesAre({Kind::kWaiting, Kind::kRecording, Kind::kWaiting, Kind::kWaiting,
                           Kind::kRecording, Kind::kWaiting}));
    recorder.Stop();
    ASSERT_EQ(sink->samples.size(), 5600u);
    std::vector<LSample> tone(sink->samples.begin() + 400, sink->samples.begin() + 5200);
    ExpectRecorded(tone, input, 4000, 4800);
}

TEST_F(LSoundRecorderTest, WithoutAThresholdTheFirstBufferIsRecorded) {
    // On the default device, which delivers its input as fast as it is read.
    recorder.SetDevice(0);
    const std::vector<int16_t> input = Tone(2400, kRate, 3000, 1000);
    alsa.SetRecordInput(input);
    ASSERT_TRUE(recorder.Start(LSoundSink(sink), LSoundRecorder::kNoStopDelay, -127, 0, 0));
    ASSERT_TRUE(PumpUntil([&] {
        return log.States() == std::vector<Kind>{Kind::kWaiting, Kind::kRecording} &&
               recorder.GetPosition() >= 300;
    }));
    recorder.Stop();
    // Everything from the first frame on; after the input the device delivers silence, of which
    // the stop keeps no more than 50 ms past the last buffer handled.
    ASSERT_GE(sink->samples.size(), 2400u);
    ExpectRecorded(sink->samples, input, 0, input.size());
}

TEST_F(LSoundRecorderTest, TheMaximumTimeStopsTheRun) {
    SetInput(Tone(4000, kRate, 3000, 1000));
    ASSERT_TRUE(recorder.Start(LSoundSink(sink), LSoundRecorder::kNoStopDelay, -127, 250, 0));
    // The stop comes by itself (a notice that finds the time up stops at once, so the recording
    // notice may not be seen).
    ASSERT_TRUE(PumpUntil([&] { return recorder.GetState() == LSoundRecorder::kStopped; }));
    EXPECT_EQ(log.States().front(), Kind::kWaiting);
    EXPECT_EQ(log.States().back(), Kind::kStopped);
    EXPECT_GT(sink->GetPosition(), 2000);
}

TEST_F(LSoundRecorderTest, AGoFlagHoldsTheDeviceUntilGo) {
    SetInput(Tone(2400, kRate, 3000, 1000));
    ASSERT_TRUE(recorder.Start(LSoundSink(sink), LSoundRecorder::kNoStopDelay, -127, 0,
                               LSoundRecorder::kWaitForGo | LSoundRecorder::kBeginRecording));
    EXPECT_EQ(log.States(), std::vector<Kind>{Kind::kRecording});
    test::PumpPending();
    EXPECT_EQ(log.positions, std::vector<int32_t>{0});
    recorder.Go();
    // The sink is the recorder's while it runs; its position notices tell how far it has got.
    ASSERT_TRUE(PumpUntil([&] { return recorder.GetPosition() >= 300; }));
    recorder.Stop();
    EXPECT_GE(sink->GetPosition(), 2400);
}

TEST(LSoundRecorder, RefusesAnUnusableSinkOrAMissingDevice) {
    LTestAlsa alsa;
    LSoundRecorder recorder;
    LRecorderLog log(recorder);
    EXPECT_FALSE(recorder.Start(LSoundSink(), 0, -24, 0, 0));
    EXPECT_FALSE(recorder.Start(LSoundSink(new LTakeSink(kRate, 0)), 0, -24, 0, 0));
    recorder.SetDevice(5);
    LRef<LTakeSink> sink(new LTakeSink(kRate, 1));
    EXPECT_FALSE(recorder.Start(LSoundSink(sink), 0, -24, 0, 0));
    EXPECT_EQ(sink->GetRefCount(), 1);
    EXPECT_EQ(recorder.GetState(), LSoundRecorder::kStopped);
    recorder.Restart(); // nothing to re-take
    recorder.Stop();
    EXPECT_TRUE(log.kinds.empty());

    LTestAlsa none{LTestAlsa::EmptyTag{}};
    recorder.SetDevice(0);
    EXPECT_FALSE(recorder.Start(LSoundSink(sink), 0, -24, 0, 0));
    EXPECT_TRUE(log.kinds.empty());
}

TEST(LSoundRecorder, BufferGeometryAndFilterFactorFollowTheRate) {
    const struct {
        int32_t rate, frames, factor;
    } cases[] = {{8000, 800, 25}, {44100, 4410, 5}, {96000, 8192, 3}, {192000, 8192, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(LSoundRecorder::FramesPerBufferFor(c.rate), c.frames) << c.rate;
        EXPECT_EQ(LSoundRecorder::DCFactorFor(c.rate), c.factor) << c.rate;
    }
}

} // namespace
} // namespace sonetto
