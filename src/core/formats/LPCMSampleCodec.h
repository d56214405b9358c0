#pragma once
// Conversions between PCM file samples (little-endian, 1 to 4 bytes) and framework samples.
//
// Reading never clips. Writing saturates, so a sample beyond full scale is written as the nearest
// value the width can hold instead of wrapping round to the other sign: the writers clamp first
// and round after, in 32 bits, which for values inside the clamp range is exactly the rounded
// shift and keeps the loops vectorizable.

#include <cstddef>
#include <cstdint>

#include "stream/LSampleFormat.h"

namespace sonetto {

// bytesPerSample is 1 (unsigned), 2, 3 or 4 (signed, little-endian).
void DecodePCMSamples(int bytesPerSample, const uint8_t* in, LSample* out, size_t count);
void EncodePCMSamples(int bytesPerSample, const LSample* in, uint8_t* out, size_t count);

} // namespace sonetto
