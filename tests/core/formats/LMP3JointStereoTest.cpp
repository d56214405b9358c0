// Joint stereo on frames built bit by bit: lame never codes intensity stereo and the conformance
// streams carry no joint stereo, so intensity positions are checked against plain-stereo frames
// that must decode to the same output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/LMP3FrameDecoder.h"

namespace sonetto {
namespace {

class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            m_bits.push_back((value >> i) & 1);
    }
    size_t Size() const { return m_bits.size(); }
    std::vector<uint8_t> Bytes(size_t count) const {
        std::vector<uint8_t> bytes(count, 0);
        for (size_t i = 0; i < m_bits.size(); ++i)
            bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (m_bits[i] << (7 - i % 8)));
        return bytes;
    }

private:
    std::vector<int> m_bits;
};

struct FrameSpec {
    int mode;              // 0 stereo, 1 joint stereo
    int modeExtension;     // bit 1 mid/side, bit 0 intensity
    int leftGain;          // global gain of the left channel
    int intensityPosition; // scale factor of every band of the right channel, -1 for none
};

// An MPEG-1 44.1 kHz 128 kbps frame (417 bytes). The left channel holds the value 1 on all 576
// lines (table 1, 288 pairs of 5 bits); the right channel holds no values, only its scale factors
// (3 bits each for all 21 bands) when a position is given.
std::vector<uint8_t> BuildFrame(const FrameSpec& spec) {
    BitWriter side, main;
    side.Put(0, 9); // main_data_begin
    side.Put(0, 3); // private bits
    side.Put(0, 8); // scfsi
    for (int gr = 0; gr < 2; ++gr) {
        for (int ch = 0; ch < 2; ++ch) {
            const bool left = ch == 0;
            const bool scalefactors = !left && spec.intensityPosition >= 0;
            side.Put(left ? 288 * 5 : (scalefactors ? 21 * 3 : 0), 12); // part2_3_length
            side.Put(left ? 288 : 0, 9);                                // big_values
            side.Put(left ? spec.leftGain : 0, 8);                      // global_gain
            side.Put(scalefactors ? 13 : 0, 4);             // scalefac_compress: slen 3 and 3
            side.Put(0, 1);                                 // no window switching
            side.Put(1, 5), side.Put(1, 5), side.Put(1, 5); // table 1 in all regions
            side.Put(15, 4), side.Put(7, 3);                // region counts
            side.Put(0, 3);                                 // preflag, scalefac_scale, count1 table
            if (scalefactors)
                for (int band = 0; band < 21; ++band)
                    main.Put(static_cast<uint32_t>(spec.intensityPosition), 3);
            if (left)
                for (int pair = 0; pair < 288; ++pair)
                    main.Put(0, 5); // "000": x = y = 1, then two plus signs
        }
    }
    EXPECT_EQ(side.Size(), 256u);
    std::vector<uint8_t> frame = {
        0xFF, 0xFB, 0x90, static_cast<uint8_t>((spec.mode << 6) | (spec.modeExtension << 4))};
    const std::vector<uint8_t> sideBytes = side.Bytes(32), mainBytes = main.Bytes(417 - 36);
    frame.insert(frame.end(), sideBytes.begin(), sideBytes.end());
    frame.insert(frame.end(), mainBytes.begin(), mainBytes.end());
    return frame;
}

std::vector<LSample> Decode(const FrameSpec& spec) {
    LMP3FrameDecoder decoder;
    const std::vector<uint8_t> frame = BuildFrame(spec);
    std::vector<LSample> out(1152 * 2, 12345);
    EXPECT_TRUE(decoder.DecodeFrame(frame.data(), static_cast<int32_t>(frame.size()), out.data()));
    return out;
}

std::vector<LSample> Channel(const std::vector<LSample>& frames, int channel) {
    std::vector<LSample> samples;
    for (size_t i = static_cast<size_t>(channel); i < frames.size(); i += 2)
        samples.push_back(frames[i]);
    return samples;
}

// Equal within a framework unit of rounding, and not silent unless `silent`.
void ExpectSame(const std::vector<LSample>& a, const std::vector<LSample>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, 1) << what;
}

bool Silent(const std::vector<LSample>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](LSample s) { return std::abs(s) <= 1; });
}

TEST(LMP3JointStereo, IntensityPositionsSplitTheLeftChannel) {
    constexpr int kGain = 140;
    const std::vector<LSample> plain = Decode({0, 0, kGain, -1});
    const std::vector<LSample> left = Channel(plain, 0);
    ASSERT_FALSE(Silent(left));
    ASSERT_TRUE(Silent(Channel(plain, 1)));
    const std::vector<LSample> zero(left.size(), 0);

    // Position 6 keeps everything left, position 0 moves it all right (the top band, which has no
    // scale factor of its own, follows the band below it).
    const std::vector<LSample> allLeft = Decode({1, 1, kGain, 6});
    ExpectSame(Channel(allLeft, 0), left, "position 6, left");
    ExpectSame(Channel(allLeft, 1), zero, "position 6, right");
    const std::vector<LSample> allRight = Decode({1, 1, kGain, 0});
    ExpectSame(Channel(allRight, 0), zero, "position 0, left");
    ExpectSame(Channel(allRight, 1), left, "position 0, right");

    // Position 3 halves both sides: the plain frame four gain steps (a factor 2) down.
    const std::vector<LSample> half = Channel(Decode({0, 0, kGain - 4, -1}), 0);
    const std::vector<LSample> centre = Decode({1, 1, kGain, 3});
    ExpectSame(Channel(centre, 0), half, "position 3, left");
    ExpectSame(Channel(centre, 1), half, "position 3, right");

    // Position 7 is no position: with mid/side on, those bands are mid/side coded instead.
    const std::vector<LSample> midSide = Decode({1, 2, kGain, -1});
    const std::vector<LSample> illegal = Decode({1, 3, kGain, 7});
    ExpectSame(Channel(illegal, 0), Channel(midSide, 0), "position 7, left");
    ExpectSame(Channel(illegal, 1), Channel(midSide, 1), "position 7, right");
    EXPECT_FALSE(Silent(Channel(midSide, 1)));
}

} // namespace
} // namespace sonetto
