#pragma once
// Helpers of the MP3 decoder tests: the pass rule of the conformance streams, and making and
// decoding files with the outside encoder and reference decoder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stream/LSoundSourceBase.h"

namespace sonetto::test {

// How our output (framework samples) compares with a reference decoder's 16-bit output.
struct LMP3Match {
    size_t oursSamples = 0;
    size_t referenceSamples = 0;
    double rms = 0;        // over the common part, in 16-bit steps
    int maxDifference = 0; // the same
};

// Ours is rounded to 16 bits as (x + 8) >> 4, saturated, before comparing.
LMP3Match CompareWithReference(const std::vector<LSample>& ours,
                               const std::vector<int16_t>& reference);

// The pass rule: at least as many samples as the reference and at most `extraSamples` more (two
// frames: some reference decoders drop the last frame), RMS difference <= 1.0 and maximum
// difference <= 2.
::testing::AssertionResult MeetsPassRule(const LMP3Match& match, size_t extraSamples);

std::vector<int16_t> Int16FromBytes(const std::vector<uint8_t>& bytes);

// Runs a program; the test fails (and the result is false) when it is missing or fails.
bool RunOrFail(const std::vector<std::string>& argv);

// A short test signal made by sox: a sweep and noise, mixed between the channels; with `bursts`,
// short bursts of noise between silences instead, whose attacks make encoders switch to short
// blocks.
bool MakeSignal(const std::string& wavPath, int rate, int channels, double seconds,
                bool bursts = false);

// The reference decoder's output for a file, 16-bit interleaved: mpg123 -s with whole frames
// (--no-gapless), or with its default gapless trimming of the encoder's delay and padding.
std::vector<int16_t> DecodeWithMpg123(const std::string& mp3Path, bool gapless = false);

// Reads a source to its end in blocks of `blockFrames` and keeps what lies before the length it
// ends with: the block that meets the true end of an estimated length is filled up with silence.
std::vector<LSample> ReadToEnd(LSoundSourceBase& source, int32_t blockFrames = 8192);

// Our decoder's output for a whole file (ReadToEnd).
std::vector<LSample> DecodeWithSource(const std::string& mp3Path, int32_t blockFrames = 8192);

// An ID3v2 tag of `totalBytes` bytes (header and zero padding) as it would sit in front of a file.
std::vector<uint8_t> MakeId3v2Tag(size_t totalBytes);

} // namespace sonetto::test
