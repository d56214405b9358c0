/*
 * Turns files and outside programs into sample vectors that the MP3 tests can compare. A test
 * usually makes a WAV with sox, encodes it through RunOrFail, decodes the result with LMP3Source
 * and with mpg123, and hands both vectors to CompareWithReference, whose figures MeetsPassRule
 * judges. A program that is missing or fails is recorded as a test failure here, but the test runs
 * on, so callers must check the returned bool themselves. The functions share nothing but the
 * files whose paths they are given.
 */
#include "LMP3TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formats/LMP3Source.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto::test {

LMP3Match CompareWithReference(const std::vector<LSample>& ours,
                               const std::vector<int16_t>& reference) {
    LMP3Match match;
    match.oursSamples = ours.size();
    match.referenceSamples = reference.size();
    // Only the common part is measured; a difference in length is left for MeetsPassRule to judge.
    const size_t common = std::min(ours.size(), reference.size());
    double squares = 0;
    for (size_t i = 0; i < common; ++i) {
        // Our samples carry four more bits than the reference: 23 gives 1 and 24 gives 2. Near
        // full scale 524280 would round to 32768, hence the clamp.
        const int rounded = std::clamp((ours[i] + 8) >> 4, -32768, 32767);
        const int difference = std::abs(rounded - reference[i]);
        squares += static_cast<double>(difference) * difference;
        match.maxDifference = std::max(match.maxDifference, difference);
    }
    match.rms = common ? std::sqrt(squares / static_cast<double>(common)) : 0.0;
    return match;
}

::testing::AssertionResult MeetsPassRule(const LMP3Match& match, size_t extraSamples) {
    // Both lengths count interleaved samples, not frames, so two stereo MPEG-1 frames allow 2 *
    // 1152 * 2 = 4608 extra.
    const bool lengthOk = match.oursSamples >= match.referenceSamples &&
                          match.oursSamples <= match.referenceSamples + extraSamples;
    // An empty reference has an RMS of 0 and would otherwise pass.
    if (lengthOk && match.referenceSamples > 0 && match.rms <= 1.0 && match.maxDifference <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "ours " << match.oursSamples << " samples, reference " << match.referenceSamples
           << " (at most " << extraSamples << " more allowed), rms " << match.rms
           << ", max difference " << match.maxDifference;
}

std::vector<int16_t> Int16FromBytes(const std::vector<uint8_t>& bytes) {
    // Low byte first, so 0xFE 0xFF becomes -2; an odd last byte is dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

bool RunOrFail(const std::vector<std::string>& argv) {
    if (!HaveProgram(argv[0])) {
        ADD_FAILURE() << argv[0] << " is needed by this test (scripts/setup installs it)";
        return false;
    }
    const int status = RunProgram(argv);
    if (status != 0) {
        std::string line;
        for (const std::string& a : argv)
            line += a + " ";
        ADD_FAILURE() << line << "exited with " << status;
        return false;
    }
    return true;
}

bool MakeSignal(const std::string& wavPath, int rate, int channels, double seconds, bool bursts) {
    std::vector<std::string> argv = {"sox", "-R", "-r", std::to_string(rate),     "-c",   "2", "-n",
                                     "-b",  "16", "-c", std::to_string(channels), wavPath};
    if (bursts) {
        // One burst with its silence lasts 0.25 s and sox plays it once before repeating: 1.5 s
        // needs 5 repeats. Short signals still get one burst.
        const int repeats = std::max(0, static_cast<int>(seconds / 0.25) - 1);
        argv.insert(argv.end(), {"synth", "0.04", "pinknoise", "pad", "0", "0.21", "repeat",
                                 std::to_string(repeats), "vol", "0.8"});
        return RunOrFail(argv);
    }
    argv.insert(argv.end(),
                {"synth", std::to_string(seconds), "sine", "150-6000", "pinknoise", "remix"});
    // Each remix argument makes one output channel from the sweep (1) and the noise (2). The
    // weights add up to at most 0.8, which leaves headroom.
    if (channels == 1) {
        argv.push_back("1v0.5,2v0.3");
    } else {
        argv.push_back("1v0.6,2v0.2");
        argv.push_back("1v0.2,2v0.5");
    }
    return RunOrFail(argv);
}

std::vector<int16_t> DecodeWithMpg123(const std::string& mp3Path, bool gapless) {
    std::string output;
    if (!HaveProgram("mpg123")) {
        ADD_FAILURE() << "mpg123 is needed by this test (scripts/setup installs it)";
        return {};
    }
    const int status = RunProgram(
        gapless ? std::vector<std::string>{"mpg123", "-q", "-s", mp3Path}
                : std::vector<std::string>{"mpg123", "--no-gapless", "-q", "-s", mp3Path},
        &output);
    EXPECT_EQ(status, 0) << "mpg123 failed on " << mp3Path;
    return Int16FromBytes(std::vector<uint8_t>(output.begin(), output.end()));
}

std::vector<LSample> ReadToEnd(LSoundSourceBase& source, int32_t blockFrames) {
    std::vector<LSample> all = ReadAll(source, blockFrames);
    // The length is asked for after reading, because meeting the true end can shorten it.
    all.resize(std::min(all.size(), static_cast<size_t>(std::max(source.GetEndSample(), 0)) *
                                        source.GetChannels()));
    return all;
}

std::vector<LSample> DecodeWithSource(const std::string& mp3Path, int32_t blockFrames) {
    LMP3Source source(mp3Path);
    EXPECT_EQ(source.GetState(), kSourceOk) << mp3Path;
    return ReadToEnd(source, blockFrames);
}

std::vector<uint8_t> MakeId3v2Tag(size_t totalBytes) {
    std::vector<uint8_t> tag(totalBytes, 0);
    // The size field leaves out the 10-byte header and holds 7 bits per byte: 2000 gives 1990,
    // stored as 0, 0, 15, 70. totalBytes must be at least 10.
    const size_t body = totalBytes - 10;
    const uint8_t header[10] = {'I',
                                'D',
                                '3',
                                3,
                                0,
                                0,
                                static_cast<uint8_t>((body >> 21) & 0x7F),
                                static_cast<uint8_t>((body >> 14) & 0x7F),
                                static_cast<uint8_t>((body >> 7) & 0x7F),
                                static_cast<uint8_t>(body & 0x7F)};
    std::copy(header, header + 10, tag.begin());
    return tag;
}

} // namespace sonetto::test
