#pragma once
// The polyphase synthesis filterbank of MPEG audio for one channel: each time slot turns 32
// subband samples into 32 output samples. The matrixing is a 32-point DCT (done with a fast
// recursive split) whose 64 outputs follow from 32 by symmetry; the windowing sums 16 rows of the
// standard's window over the history of those outputs.

#include <cstdint>

#include "stream/LSampleFormat.h"

namespace sonetto {

class LMP3Synthesis {
public:
    LMP3Synthesis() { Reset(); }

    // Forgets the history (after a seek), as at the start of a stream.
    void Reset();

    // Runs `slots` time slots; input[s] holds the 32 subband samples of slot s (full scale 1.0).
    // Writes 32 framework samples per slot to `out`, one every `stride` words (the channel count),
    // rounded and kept within the decoders' peak bound.
    void Run(const float (*input)[32], int slots, LSample* out, int stride);

private:
    // Each slot's DCT gives two 32-value halves of the standard's 64-value vector V: the first half
    // is windowed while the slot's age is even, the second while it is odd. The 16 newest slots are
    // stored twice (at k and k + 16) so that the window reads them in one run from the newest.
    alignas(64) float m_even[32][32];
    alignas(64) float m_odd[32][32];
    int m_newest = 0;
};

} // namespace sonetto
