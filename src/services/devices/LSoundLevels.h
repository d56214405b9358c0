#pragma once
// Signal levels per channel in decibels, as the player and the recorder report them to level
// meters: a count followed by one signed level per channel, -127 meaning silence.

#include <cstdint>

#include "stream/LSampleFormat.h"

namespace sonetto {

inline constexpr int8_t kLevelSilent = -127;

struct LSoundLevels {
    uint8_t count = 0;
    int8_t level[255] = {};

    // One channel at kLevelSilent: what a meter shows when nothing plays.
    static LSoundLevels Silent() {
        LSoundLevels levels;
        levels.count = 1;
        levels.level[0] = kLevelSilent;
        return levels;
    }
};

// The player's levels of n frames: the mean square of (s >> 5) per channel, in dB against a
// quarter of 16-bit full scale (a full-scale sine shows +12 dB, a full-scale square +15 dB).
// Samples beyond twice full scale count as twice full scale (about +21 dB).
void MeasureMeanSquareLevels(const LSample* samples, int32_t frames, uint8_t channels,
                             LSoundLevels& levels);

// The recorder's level of one channel of n frames (every `stride`-th sample from `samples`): the
// peak magnitude in dB against a quarter of 16-bit full scale (0 dB there, about +12 dB at full
// scale).
int8_t MeasurePeakLevel(const LSample* samples, int32_t frames, uint8_t stride);

// A level in dB rounded half away from zero and kept within -127 ... 127.
int8_t RoundLevel(double decibels);

} // namespace sonetto
