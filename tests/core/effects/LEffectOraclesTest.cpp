// The fades and Reverse against sox (-D: no dither), on the same 16-bit input: what the effect
// writes, as the 16-bit writer rounds it, lies within one step of sox's output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/LByteOrder.h"
#include "effects/LEfEnvelope.h"
#include "effects/LEfReverse.h"
#include "process/LHeadlessProgress.h"
#include "support/LCutTankFolder.h"
#include "support/LOracle.h"
#include "support/LTempDir.h"

namespace sonetto {
namespace {

using test::LTempDir;

// The 16-bit value the 16-bit writer makes of a sample.
int16_t To16(int32_t sample) {
    // The clamp limits make the rounded result just fit: (524279 + 8) >> 4 is 32767 and (-524296 +
    // 8) >> 4 is -32768. Adding 8 before the shift rounds to the nearest 16-bit step, halves going
    // up: 8 gives 1, -8 gives 0.
    return static_cast<int16_t>((std::clamp(sample, -524296, 524279) + 8) >> 4);
}

// The header of a 44.1 kHz 16-bit stereo WAV file with `dataBytes` of samples.
std::vector<uint8_t> StereoWavHeader(uint32_t dataBytes) {
    std::vector<uint8_t> header = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                                   'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1, 2,   0,   4,
                                   0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    // Both sizes are zero in the table above and are filled in here. The RIFF size leaves out its
    // own first 8 bytes, so it is the 44-byte header less 8, plus the samples.
    StoreLE32(header.data() + 4, 36 + dataBytes);
    StoreLE32(header.data() + 40, dataBytes);
    return header;
}

// A 16-bit stereo WAV file of `frames` frames of one constant frame, written in pieces.
void WriteConstantWav(const std::string& path, int64_t frames, int16_t left, int16_t right) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<uint8_t> header = StereoWavHeader(static_cast<uint32_t>(frames * 4));
    std::fwrite(header.data(), 1, header.size(), file);
    // One second of frames is kept in memory and written over and over, so a 420 s file of
    // 18522000 frames needs a buffer of only 88200 samples.
    std::vector<int16_t> block(2 * 44100);
    for (size_t i = 0; i < block.size(); i += 2)
        block[i] = left, block[i + 1] = right;
    for (int64_t left_ = frames; left_ > 0;) {
        const auto n = static_cast<size_t>(std::min<int64_t>(left_, 44100));
        std::fwrite(block.data(), 4, n, file);
        left_ -= int64_t(n);
    }
    std::fclose(file);
}

// Runs sox on `in` with the effect arguments into a raw 16-bit file and returns its path.
std::string SoxRaw(const LTempDir& dir, const std::string& in, std::vector<std::string> effect) {
    // Calls with the same folder write the same file, so a result has to be compared before the
    // next call.
    const std::string out = dir.File("sox.raw");
    std::vector<std::string> args = {"-D", in,   "-t", "raw", "-e", "signed-integer",
                                     "-b", "16", "-L", out};
    args.insert(args.end(), effect.begin(), effect.end());
    EXPECT_TRUE(test::Sox(args));
    return out;
}

// The largest difference between the document (as 16 bits) and a raw 16-bit stereo file.
int MaxDifference(const LCutListAudio& document, const std::string& raw) {
    FILE* file = std::fopen(raw.c_str(), "rb");
    // A file that cannot be opened or that ends early gives 2^30, far beyond the largest 16-bit
    // difference of 65535, so the caller's check fails.
    if (!file)
        return 1 << 30;
    LSoundSource reader = document.OpenSource();
    const int32_t frames = document.GetEndSample();
    std::vector<LSample> ours(2 * size_t{kBlockFrames});
    std::vector<int16_t> theirs(ours.size());
    int worst = 0;
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(kBlockFrames, frames - done);
        reader->Read(ours.data(), n);
        if (std::fread(theirs.data(), 4, size_t(n), file) != size_t(n)) {
            worst = 1 << 30;
            break;
        }
        for (size_t i = 0; i < 2 * size_t(n); ++i)
            worst = std::max(worst, std::abs(To16(ours[i]) - theirs[i]));
        done += n;
    }
    std::fclose(file);
    return worst;
}

class EffectOracles : public ::testing::Test {
protected:
    EffectOracles() {
        // A constructor cannot hold an ASSERT, so this records a failure that does not stop the
        // test body.
        if (!test::HaveProgram("sox"))
            ADD_FAILURE() << "the oracle program 'sox' is not installed; scripts/setup installs it";
    }
    template <class Record> LProcessResult Run(Record& record) {
        LHeadlessProgress progress("test");
        return RunProcess(progress, record);
    }

    test::LCutTankFolder tank;
    LTempDir dir;
};

TEST_F(EffectOracles, FadesFollowSoxsLinearFadeWithinOneStep) {
    // 7 minutes is past 2^24 frames, where an 8.24 ramp alone would lose its slope.
    const int16_t left = 23456, right = -17321;
    const std::vector<int32_t> second = [&] {
        std::vector<int32_t> s;
        // One second of the document in the internal scale, 16 times the 16-bit value: 23456
        // becomes 375296.
        for (int i = 0; i < 44100; ++i)
            s.push_back(left * 16), s.push_back(right * 16);
        return s;
    }();
    for (int seconds : {1, 60, 420}) {
        const std::string in = dir.File("in.wav");
        WriteConstantWav(in, int64_t{seconds} * 44100, left, right);
        for (bool fadeIn : {true, false}) {
            LCutListAudio audio = test::MakeDocument(second, 44100, 2);
            const LCutSegment segment = *audio.GetSegments().begin();
            // The same one-second segment is added again and again, so the 7-minute case needs no
            // more sample data than the 1-second one.
            for (int i = 1; i < seconds; ++i)
                audio.AddSegment(segment);
            const int32_t end = audio.GetEndSample();
            LProcessResult result;
            std::string raw;
            if (fadeIn) {
                // The range is given as end, then start.
                EfFadeIn fade{{&audio, end, 0}};
                result = Run(fade);
                raw = SoxRaw(dir, in, {"fade", "t", std::to_string(seconds)});
            } else {
                EfFadeOut fade{{&audio, end, 0}};
                result = Run(fade);
                // For sox the first 0 means no fade-in, -0 puts the stop at the end of the audio,
                // and the last number is the length of the fade-out.
                raw = SoxRaw(dir, in, {"fade", "t", "0", "-0", std::to_string(seconds)});
            }
            ASSERT_EQ(result, LProcessResult::kDone);
            EXPECT_LE(MaxDifference(audio, raw), 1)
                << (fadeIn ? "fade in of " : "fade out of ") << seconds << " s";
        }
    }
}

TEST_F(EffectOracles, ReverseEqualsSoxReverse) {
    // Two blocks of 8192 and one frame, so the reversal meets a short block as well as full ones.
    const int32_t frames = 2 * 8192 + 1;
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < frames; ++i) {
        // The left ramp wraps about every 1771 frames. The right one stays within -29999 to 0,
        // because the remainder keeps the sign of the dividend. Neighbouring frames differ, so a
        // misplaced frame shows.
        samples.push_back(static_cast<int16_t>((i * 37) % 65536 - 32768));
        samples.push_back(static_cast<int16_t>(-(i * 11) % 30000));
    }
    const std::string in = dir.File("ramp.wav");
    test::WriteFileBytes(in, [&] {
        std::vector<uint8_t> bytes = StereoWavHeader(static_cast<uint32_t>(samples.size() * 2));
        for (int16_t s : samples) {
            bytes.push_back(static_cast<uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
        }
        return bytes;
    }());
    std::vector<int32_t> internal;
    for (int16_t s : samples)
        internal.push_back(s * 16);
    LCutListAudio audio = test::MakeDocument(internal, 44100, 2);
    LEfReverse reverse{{&audio, frames, 0}};
    ASSERT_EQ(Run(reverse), LProcessResult::kDone);
    // No tolerance is needed: reversing does no arithmetic on the samples, and To16 brings s * 16
    // back to s, as (16 s + 8) >> 4 is s.
    EXPECT_EQ(MaxDifference(audio, SoxRaw(dir, in, {"reverse"})), 0);
}

} // namespace
} // namespace sonetto
