#pragma once
// The hybrid filterbank of Layer III for one channel, from the requantized (and stereo-processed)
// spectrum of a granule to the 18 time slots of each of the 32 subbands that the synthesis
// filterbank takes: reordering of short blocks, alias reduction, IMDCT with windowing and
// overlap-add, and frequency inversion.

#include <cstdint>

#include "formats/LMP3Synthesis.h"

namespace sonetto {

struct LMP3BandEdges;

class LMP3Hybrid {
public:
    LMP3Hybrid() { Reset(); }

    // Forgets the overlap (after a seek), as at the start of a stream.
    void Reset();

    // spectrum: 576 lines in the order the Huffman data gives them (for short blocks: bands, then
    // windows, then lines), all zero from line `nonzero` on; it is used as scratch. blockType and
    // mixed are the granule's. Writes subbands[sb][0..17].
    void Run(const LMP3BandEdges& edges, int blockType, bool mixed, float* spectrum, int nonzero,
             float (*subbands)[LMP3Synthesis::kSlotStride]);

private:
    friend struct LMP3HybridKernel;
    alignas(32) float m_overlap[32][18];
};

} // namespace sonetto
