/*
 * Plays and records 16-bit samples through LWaveOut and LWaveIn on top of an LTestAlsa object,
 * which keeps what was played and supplies what is recorded. The LTestAlsa object is created
 * before a device is opened, and headers are prepared before they are queued. The device hands a
 * buffer back by marking its header done and waking the LWakeSignal given to Open, which WaitDone
 * sleeps on. A device refuses to close while it still holds a buffer, so a test either waits for
 * its buffers or calls Reset first.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "LDeviceTestSupport.h"
#include "devices/alsa/LWaveIn.h"
#include "devices/alsa/LWaveOut.h"
#include "support/LTestAlsa.h"

namespace sonetto {
namespace {

using test::LTestAlsa;

// A buffer of 16-bit samples with its header.
struct Buffer {
    // The header gets a raw pointer into the vector and a length in bytes, not samples: 1600
    // samples give a bufferLength of 3200.
    explicit Buffer(std::vector<int16_t> samples) : data(std::move(samples)) {
        header.data = reinterpret_cast<uint8_t*>(data.data());
        header.bufferLength = static_cast<uint32_t>(data.size() * 2);
    }
    // Must not be resized while the header is in use, because a reallocation would leave
    // header.data pointing at freed memory.
    std::vector<int16_t> data;
    LWaveBufferHeader header;
};

// Consecutive values make a lost, repeated or swapped sample show up in a comparison; Ramp(6, -3)
// gives -3 to 2.
std::vector<int16_t> Ramp(size_t count, int16_t first) {
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

bool WaitDone(const LWaveBufferHeader& header, LWakeSignal& done) {
    // One signal serves all buffers of a device, so a wake-up may belong to another buffer and the
    // header is checked again each round. The limit of 100 rounds turns a buffer that never comes
    // back into a failed assertion instead of a hang.
    for (int i = 0; i < 100 && !header.IsDone(); ++i)
        done.WaitUnless(nullptr, 100, [&] { return header.IsDone(); });
    return header.IsDone();
}

TEST(LWaveOut, PlaysQueuedBuffersInOrderAndHandsEachBack) {
    LTestAlsa alsa;
    LWakeSignal done;
    LWaveOut out;
    ASSERT_EQ(out.Open(-1, 8000, 2, &done), LWaveResult::kOk);
    // In stereo these are 800, 500 and 3 frames, so the last buffer is far shorter than the
    // others.
    Buffer a(Ramp(1600, 0)), b(Ramp(1000, 2000)), c(Ramp(6, -3));
    for (Buffer* buffer : {&a, &b, &c}) {
        ASSERT_EQ(out.Prepare(buffer->header), LWaveResult::kOk);
        ASSERT_EQ(out.Write(buffer->header), LWaveResult::kOk);
    }
    // Buffers finish in queue order, so waiting for the last one is enough and the other two must
    // already be done.
    ASSERT_TRUE(WaitDone(c.header, done));
    EXPECT_TRUE(a.header.IsDone() && b.header.IsDone());
    EXPECT_FALSE(c.header.IsQueued());
    for (Buffer* buffer : {&a, &b, &c})
        EXPECT_EQ(out.Unprepare(buffer->header), LWaveResult::kOk);
    EXPECT_EQ(out.Close(), LWaveResult::kOk);

    std::vector<int16_t> expected = a.data;
    expected.insert(expected.end(), b.data.begin(), b.data.end());
    expected.insert(expected.end(), c.data.begin(), c.data.end());
    EXPECT_EQ(alsa.Played(), expected);
}

TEST(LWaveOut, ALoopPlaysItsPassesAndResetReturnsAnEndlessOne) {
    LTestAlsa alsa;
    LWakeSignal done;
    LWaveOut out;
    ASSERT_EQ(out.Open(0, 8000, 1, &done), LWaveResult::kOk);
    Buffer loop(Ramp(80, 1)); // 10 ms a pass
    out.Prepare(loop.header);
    // Both flags on one header make that single buffer the whole loop. They are added after
    // Prepare and before Write, and fetch_or leaves the flags already set alone.
    loop.header.flags.fetch_or(kWaveBeginLoop | kWaveEndLoop);
    loop.header.loops = 3;
    out.Write(loop.header);
    ASSERT_TRUE(WaitDone(loop.header, done));

    Buffer endless(Ramp(80, 500));
    out.Prepare(endless.header);
    endless.header.flags.fetch_or(kWaveBeginLoop | kWaveEndLoop);
    // At 10 ms a pass this would run for about 248 days, so only Reset can end it within the test.
    endless.header.loops = 0x7FFFFFFF;
    out.Write(endless.header);
    // The device holds it, and nothing may be unprepared or closed while it does.
    EXPECT_FALSE(endless.header.IsDone());
    EXPECT_EQ(out.Unprepare(endless.header), LWaveResult::kStillPlaying);
    EXPECT_EQ(out.Close(), LWaveResult::kStillPlaying);
    EXPECT_EQ(out.Reset(), LWaveResult::kOk);
    EXPECT_TRUE(endless.header.IsDone());
    EXPECT_EQ(out.Unprepare(endless.header), LWaveResult::kOk);
    EXPECT_EQ(out.Close(), LWaveResult::kOk);

    const std::vector<int16_t> played = alsa.Played();
    // Three passes of the first buffer and at least one of the endless one make 320 samples. How
    // many more follow depends on when Reset struck, and the division below drops an unfinished
    // pass.
    ASSERT_GE(played.size(), 4 * loop.data.size());
    for (size_t pass = 0; pass < played.size() / loop.data.size(); ++pass) {
        const std::vector<int16_t>& expected = pass < 3 ? loop.data : endless.data;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                               played.begin() + static_cast<ptrdiff_t>(pass * expected.size())))
            << "pass " << pass;
    }
}

TEST(LWaveOut, ScalesTheSamplesOfADeviceWithoutAVolumeControl) {
    LTestAlsa alsa(test::Mixers());
    // Device 1 has no mixer: the layer applies the volume, left in the low half.
    ASSERT_TRUE(LWaveOut::SetVolume(1, 0x4000u | (0x8000u << 16)));
    EXPECT_EQ(LWaveOut::GetVolume(1), 0x4000u | (0x8000u << 16));
    LWakeSignal done;
    LWaveOut out;
    ASSERT_EQ(out.Open(1, 8000, 2, &done), LWaveResult::kOk);
    Buffer buffer({32000, 32000, -32000, -32000, 4, 4});
    out.Prepare(buffer.header);
    out.Write(buffer.header);
    ASSERT_TRUE(WaitDone(buffer.header, done));
    out.Close();
    // Left is scaled by 0x4000/0x10000, a quarter, and right by 0x8000/0x10000, a half: 32000
    // becomes 8000 and 16000, and 4 becomes 1 and 2.
    EXPECT_EQ(alsa.Played(1), (std::vector<int16_t>{8000, 16000, -8000, -16000, 1, 2}));
    // The volume is set by a static call and does not belong to `out`, so full scale is put back
    // on both channels for later tests.
    LWaveOut::SetVolume(1, 0xFFFFFFFFu);
}

TEST(LWaveOut, ADeviceThatDoesNotExistIsRefused) {
    {
        LTestAlsa alsa;
        LWaveOut out;
        EXPECT_EQ(out.Open(2, 44100, 2, nullptr), LWaveResult::kBadDevice);
        // -1 is a device number that other tests open, so -2 is the first negative one to be
        // refused.
        EXPECT_EQ(out.Open(-2, 44100, 2, nullptr), LWaveResult::kBadDevice);
        EXPECT_FALSE(out.IsOpen());
        Buffer buffer(Ramp(4, 0));
        EXPECT_EQ(out.Write(buffer.header), LWaveResult::kNotOpen);
        EXPECT_EQ(out.Reset(), LWaveResult::kNotOpen);
    }
    // The block above ends the first LTestAlsa before this one starts. With no devices at all,
    // even -1 has nothing to open.
    LTestAlsa none{LTestAlsa::EmptyTag{}};
    LWaveOut out;
    EXPECT_EQ(out.Open(-1, 44100, 2, nullptr), LWaveResult::kBadDevice);
    EXPECT_EQ(out.Open(-1, 44100, 2, nullptr, kWaveMapped), LWaveResult::kBadDevice);
    LWaveIn in;
    EXPECT_EQ(in.Open(-1, 44100, 2, nullptr), LWaveResult::kBadDevice);
}

TEST(LWaveIn, FillsBuffersInOrderWithTheInputAndSilenceAfterIt) {
    LTestAlsa alsa;
    const std::vector<int16_t> input = Ramp(250, 1);
    alsa.SetRecordInput(input);
    LWakeSignal done;
    LWaveIn in;
    ASSERT_EQ(in.Open(-1, 8000, 1, &done), LWaveResult::kOk);
    // The -1 filling tells samples the device never wrote from the zeros it writes as silence. 250
    // input samples fill a and b and half of c.
    Buffer a(std::vector<int16_t>(100, -1)), b(std::vector<int16_t>(100, -1)),
        c(std::vector<int16_t>(100, -1));
    for (Buffer* buffer : {&a, &b, &c}) {
        in.Prepare(buffer->header);
        ASSERT_EQ(in.AddBuffer(buffer->header), LWaveResult::kOk);
    }
    // Nothing is captured before Start.
    EXPECT_FALSE(a.header.IsDone());
    ASSERT_EQ(in.Start(), LWaveResult::kOk);
    ASSERT_TRUE(WaitDone(c.header, done));
    EXPECT_EQ(a.header.bytesRecorded, 200u);
    EXPECT_EQ(a.data, std::vector<int16_t>(input.begin(), input.begin() + 100));
    EXPECT_EQ(b.data, std::vector<int16_t>(input.begin() + 100, input.begin() + 200));
    std::vector<int16_t> tail(input.begin() + 200, input.end());
    tail.resize(100, 0);
    EXPECT_EQ(c.data, tail);

    // Stop keeps untouched buffers queued; Reset hands them back empty.
    Buffer d(std::vector<int16_t>(100, -1));
    in.Prepare(d.header);
    // Capture is stopped before d is queued, otherwise d could be filled. The second Stop shows
    // that stopping a stopped device succeeds and leaves d queued.
    in.Stop();
    in.AddBuffer(d.header);
    EXPECT_EQ(in.Stop(), LWaveResult::kOk);
    EXPECT_FALSE(d.header.IsDone());
    EXPECT_EQ(in.Close(), LWaveResult::kStillPlaying);
    EXPECT_EQ(in.Reset(), LWaveResult::kOk);
    EXPECT_TRUE(d.header.IsDone());
    EXPECT_EQ(d.header.bytesRecorded, 0u);
    EXPECT_EQ(in.Close(), LWaveResult::kOk);
}

} // namespace
} // namespace sonetto
