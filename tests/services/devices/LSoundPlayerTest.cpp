#include "devices/LSoundPlayer.h"

#include <gtest/gtest.h>

#include <optional>

#include "LDeviceTestSupport.h"
#include "stream/LSRCNull.h"
#include "support/LPump.h"
#include "support/LTestAlsa.h"

namespace sonetto {
namespace {

using test::LPlayerLog;
using test::LTestAlsa;
using test::LVectorSource;
using test::Pattern;
using test::PlayerEvent;
using test::PumpPending;
using test::PumpUntil;
using test::ToSamples;

std::vector<int16_t> Slice(const std::vector<int16_t>& pcm, int32_t from, int32_t to,
                           uint8_t channels) {
    return {pcm.begin() + static_cast<ptrdiff_t>(from) * channels,
            pcm.begin() + static_cast<ptrdiff_t>(to) * channels};
}

std::vector<int16_t> Join(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The played output of a run that jumped from somewhere at or after frame `from` (the position
// the owner saw) to frame `to`: the device may have taken a buffer or two that the position had
// not yet reached. Returns the frame where the jump was made, or nothing when no such split fits.
std::optional<int32_t> FindJump(const std::vector<int16_t>& played, const std::vector<int16_t>& pcm,
                                uint8_t channels, int32_t from, int32_t to,
                                const std::vector<int16_t>& between = {}) {
    const int32_t end = static_cast<int32_t>(pcm.size() / channels);
    const int32_t tail = end - to;
    const int32_t middle = static_cast<int32_t>(between.size() / channels);
    const int32_t head = static_cast<int32_t>(played.size() / channels) - tail - middle;
    if (head < from || head > end)
        return std::nullopt;
    const std::vector<int16_t> expected =
        Join(Join(Slice(pcm, 0, head, channels), between), Slice(pcm, to, end, channels));
    if (played != expected)
        return std::nullopt;
    return head;
}

class LSoundPlayerTest : public ::testing::Test {
protected:
    LTestAlsa alsa{test::Clocks()};
    LSoundPlayer player;
    LPlayerLog log{player};

    // A source for the device that keeps time, on which a run can be stopped or moved halfway.
    LSoundSource OnTheClock(const std::vector<int16_t>& pcm, int32_t rate, uint8_t channels) {
        player.SetDevice(test::kClockDevice);
        return LSoundSource(new LVectorSource(ToSamples(pcm), rate, channels));
    }
    // Pumps until a position notice at or after `milliseconds` has come.
    void PlayUntil(int32_t milliseconds) {
        ASSERT_TRUE(PumpUntil([&] { return log.LastPosition() >= milliseconds || log.Stopped(); }));
        ASSERT_FALSE(log.Stopped());
    }
};

TEST_F(LSoundPlayerTest, PlaysASourceToItsEndSampleExactWithNoticesInOrder) {
    // 1.05 s: ten whole buffers and a short one.
    const int32_t frames = 46305;
    const std::vector<int16_t> pcm = Pattern(frames, 2);
    ASSERT_TRUE(player.Start(LSoundSource(new LVectorSource(ToSamples(pcm), 44100, 2))));
    EXPECT_TRUE(player.IsOpen());
    EXPECT_EQ(player.GetFramesPerBuffer(), 4410);
    ASSERT_TRUE(PumpUntil([&] { return log.Stopped(); }));

    EXPECT_EQ(alsa.Played(), pcm);
    EXPECT_FALSE(log.wrongCookie);
    // A device that takes the sound as fast as it comes may have the position notices merge into
    // the end's; each one that arrives is in order.
    const std::vector<PlayerEvent>& e = log.events;
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[0].kind, PlayerEvent::kStarted);
    EXPECT_EQ(e[1].kind, PlayerEvent::kPosition);
    EXPECT_EQ(e[1].value, 0);
    // Then positions, each followed by the levels of the buffer just heard, at buffer ends only
    // and never going back; the end's position comes last, then the stop.
    int32_t last = 0;
    for (size_t i = 2; i + 2 < e.size(); i += 2) {
        ASSERT_EQ(e[i].kind, PlayerEvent::kPosition) << i;
        ASSERT_EQ(e[i + 1].kind, PlayerEvent::kLevels) << i;
        EXPECT_EQ(e[i + 1].channels, 2);
        EXPECT_TRUE(e[i].frames % 4410 == 0 || e[i].frames == frames) << e[i].frames;
        EXPECT_GE(e[i].value, last);
        last = e[i].value;
    }
    EXPECT_EQ(e[e.size() - 2].kind, PlayerEvent::kPosition);
    EXPECT_EQ(e[e.size() - 2].value, 1050);
    EXPECT_EQ(e.back().kind, PlayerEvent::kStopped);
    EXPECT_EQ(player.GetState(), LSoundPlayer::kClosed);
    EXPECT_EQ(player.GetSource()->GetState(), kSourceEmpty);
}

TEST_F(LSoundPlayerTest, BuffersHoldATenthOfASecondWithinTheirLimits) {
    const struct {
        int32_t rate;
        int32_t frames;
    } cases[] = {{8000, 800}, {44100, 4410}, {96000, 8192}, {192000, 8192}, {150, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(LSoundPlayer::FramesPerBufferFor(c.rate), c.frames) << c.rate;

    // At 8000 Hz every position reported is the end of an 800-frame buffer.
    const std::vector<int16_t> pcm = Pattern(2900, 1);
    ASSERT_TRUE(player.Start(LSoundSource(new LVectorSource(ToSamples(pcm), 8000, 1))));
    ASSERT_TRUE(PumpUntil([&] { return log.Stopped(); }));
    for (const PlayerEvent& e : log.events) {
        if (e.kind == PlayerEvent::kPosition && e.frames != 0) {
            EXPECT_TRUE(e.frames % 800 == 0 || e.frames == 2900) << e.frames;
        }
    }
    EXPECT_EQ(alsa.Played(), pcm);
}

TEST_F(LSoundPlayerTest, ASourceAlreadyAtItsEndClosesAtOnce) {
    auto* source = new LVectorSource(ToSamples(Pattern(1000, 2)), 44100, 2);
    source->Seek(1000);
    ASSERT_TRUE(player.Start(LSoundSource(source)));
    ASSERT_TRUE(PumpUntil([&] { return log.Stopped(); }));
    const int32_t end = 22; // 1000 frames at 44100 Hz, in milliseconds
    ASSERT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.events[0].kind, PlayerEvent::kStarted);
    EXPECT_EQ(log.events[1].kind, PlayerEvent::kPosition);
    EXPECT_EQ(log.events[1].value, end);
    EXPECT_EQ(log.events[2].kind, PlayerEvent::kPosition);
    EXPECT_EQ(log.events[2].value, end);
    EXPECT_EQ(log.events[3].kind, PlayerEvent::kStopped);
    EXPECT_TRUE(alsa.Played().empty());
}

TEST_F(LSoundPlayerTest, SamplesBeyondFullScaleSaturateInsteadOfWrapping) {
    const std::vector<LSample> samples = {600000,   -600000,  0x7FFF7,   0x7FFF8,
                                          -0x80008, -0x80009, INT32_MAX, INT32_MIN};
    ASSERT_TRUE(player.Start(LSoundSource(new LVectorSource(samples, 8000, 2))));
    ASSERT_TRUE(PumpUntil([&] { return log.Stopped(); }));
    EXPECT_EQ(alsa.Played(),
              (std::vector<int16_t>{32767, -32768, 32767, 32767, -32768, -32768, 32767, -32768}));
}

TEST_F(LSoundPlayerTest, RefusesAFailedSourceWithoutANotice) {
    EXPECT_FALSE(player.Start(LSoundSource(new LSRCNull)));
    EXPECT_FALSE(player.IsOpen());
    PumpPending();
    EXPECT_TRUE(log.events.empty());
}

TEST(LSoundPlayer, WithoutADeviceStartFailsAndReleasesTheSource) {
    LTestAlsa none{LTestAlsa::EmptyTag{}};
    LSoundPlayer player;
    LPlayerLog log(player);
    LRef<LVectorSource> source(new LVectorSource(ToSamples(Pattern(100, 1)), 8000, 1));
    EXPECT_FALSE(player.Start(LSoundSource(source)));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(source->GetRefCount(), 1);
    player.SetDevice(3); // no such device either
    EXPECT_FALSE(player.Start(LSoundSource(source)));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(LSoundPlayerTest, StopMidStreamClosesAtOnceAndLeavesAPrefix) {
    const std::vector<int16_t> pcm = Pattern(12000, 2); // 1.5 s at 8000 Hz
    ASSERT_TRUE(player.Start(OnTheClock(pcm, 8000, 2)));
    PlayUntil(300);
    player.Stop();
    ASSERT_EQ(log.events.back().kind, PlayerEvent::kStopped);
    const size_t count = log.events.size();
    PumpPending(); // notices posted before the stop come to nothing
    EXPECT_EQ(log.events.size(), count);
    EXPECT_FALSE(player.IsOpen());

    const std::vector<int16_t> played = alsa.Played(test::kClockFile);
    EXPECT_GE(played.size(), 2400u * 2);
    EXPECT_LT(played.size(), pcm.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), pcm.begin()));
}

TEST_F(LSoundPlayerTest, SeekMidStreamPlaysOnFromTheNewFrame) {
    const std::vector<int16_t> pcm = Pattern(12000, 2);
    ASSERT_TRUE(player.Start(OnTheClock(pcm, 8000, 2)));
    PlayUntil(300);
    const int32_t seenBefore = player.GetPosition();
    player.Seek(9600);
    ASSERT_EQ(log.events.back().kind, PlayerEvent::kPosition);
    EXPECT_EQ(log.events.back().value, 1200);
    const size_t seekNotice = log.events.size();
    ASSERT_TRUE(PumpUntil([&] { return log.Stopped(); }));

    for (size_t i = seekNotice; i < log.events.size(); ++i) {
        if (log.events[i].kind == PlayerEvent::kPosition) {
            EXPECT_GE(log.events[i].frames, 9600);
        }
    }
    EXPECT_EQ(log.LastPosition(), 1500);
    // The device had taken what came before the seek (the last of it perhaps not heard, and not
    // always whole buffers), then everything from the new frame on.
    EXPECT_TRUE(FindJump(alsa.Played(test::kClockFile), pcm, 2, seenBefore, 9600).has_value());
}

TEST_F(LSoundPlayerTest, CueLoopsTheFirstQuarterOfABufferUntilPlayGoesOn) {
    const std::vector<int16_t> pcm = Pattern(12000, 2);
    ASSERT_TRUE(player.Start(OnTheClock(pcm, 8000, 2)));
    PlayUntil(300);
    const size_t before = log.events.size();
    player.Cue();
    const int32_t cue = player.GetPosition();
    EXPECT_TRUE(player.IsCued());
    ASSERT_EQ(log.events.size(), before + 3);
    EXPECT_EQ(log.events[before].kind, PlayerEvent::kLevels);
    EXPECT_EQ(log.events[before + 1].kind, PlayerEvent::kCued);
    EXPECT_EQ(log.events[before + 2].kind, PlayerEvent::kPosition);
    EXPECT_EQ(log.events[before + 2].frames, cue);

    player.Play();
    EXPECT_EQ(log.events.back().kind, PlayerEvent::kStarted);
    ASSERT_TRUE(PumpUntil([&] { return log.Stopped(); }));

    // The cue buffer: the 200 frames at the cue point four times over (800 = 4 x 200 frames).
    const std::vector<int16_t> quarter = Slice(pcm, cue, cue + 200, 2);
    std::vector<int16_t> pass;
    for (int i = 0; i < 4; ++i)
        pass = Join(pass, quarter);
    // Playing goes on after the snippet the cue buffer was read from.
    const std::vector<int16_t> played = alsa.Played(test::kClockFile);
    bool found = false;
    std::vector<int16_t> passes;
    for (int n = 1; n <= 40 && !found; ++n) {
        passes = Join(passes, pass);
        found = FindJump(played, pcm, 2, cue, cue + 200, passes).has_value();
    }
    EXPECT_TRUE(found);
}

TEST_F(LSoundPlayerTest, StopWhileCuedHandsTheLoopBackBeforeFreeingIt) {
    const std::vector<int16_t> pcm = Pattern(12000, 1);
    for (int round = 0; round < 3; ++round) {
        log.events.clear();
        ASSERT_TRUE(player.Start(OnTheClock(pcm, 8000, 1)));
        PlayUntil(100);
        player.Cue();
        player.Seek(4000); // a new cue buffer at another place
        EXPECT_TRUE(player.IsCued());
        EXPECT_EQ(player.GetPosition(), 4000);
        player.Stop();
        EXPECT_FALSE(player.IsOpen());
    }
}

} // namespace
} // namespace sonetto
