#pragma once
// The polyphase synthesis filterbank of MPEG audio for one channel: each time slot turns 32
// subband samples into 32 output samples.
//
// The standard's matrixing is a 32-point DCT, whose 64 outputs V follow from 32 by symmetry; the
// output sums 16 window rows over the V of the last 16 slots, alternately over V's first and
// second half. Both steps run on a granule (18 slots) at a time, up to eight slots side by side, so
// that the compiler turns the loops over the slots into vector operations: the DCT is a fast
// recursive split applied to eight slots at once, and the history of V is kept by half, row and
// slot, which makes the window's sums over the slots plain runs of memory.

#include <cstdint>

#include "stream/LSampleFormat.h"

namespace sonetto {

class LMP3Synthesis {
public:
    static constexpr int kSlots = 18;      // time slots of a granule
    static constexpr int kSlotStride = 24; // room for the groups of slots computed side by side

    LMP3Synthesis() { Reset(); }

    // Forgets the history (after a seek), as at the start of a stream.
    void Reset();

    // Runs one granule: subbands[sb][t] is subband sb at slot t (full scale 1.0; entries from
    // kSlots on are ignored). Writes 32 samples per slot to `out`, one every `stride` words (the
    // channel count), in the framework's scale, rounded and kept within the decoders' peak bound.
    void RunGranule(const float (*subbands)[kSlotStride], LSample* out, int stride);

private:
    static constexpr int kReach = 15; // the window reaches back 15 slots
    static constexpr int kRow = kReach + kSlotStride + 1;

    friend struct LMP3SynthesisKernel;
    // m_history[half][row][kReach + t] holds V's row of this granule's slot t; the kReach entries
    // in front are the slots of the granules before.
    alignas(32) float m_history[2][32][kRow];
};

} // namespace sonetto
