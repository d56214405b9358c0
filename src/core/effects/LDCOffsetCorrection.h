#pragma once
// DC Offset Correction: each channel's mean over the range taken away from it, in two passes over
// a copy of the range (the sums first, then the subtraction).

#include <cstdint>

#include "effects/LEfSoundProcess.h"

namespace sonetto {

struct LDCOffsetCorrection {
    LSoundSource source;
    LSoundSink sink;
};

// Progress lines "DC Offset Correction" and "Please wait..."; pass 1 sums every channel over the
// whole source (in 64-bit integers, exact for any length), the mean is the sum over the length
// truncated toward zero, pass 2 writes every sample less its channel's mean, saturating at the
// 32-bit range. Cancel is asked before every block of 8192 frames. 0, 1 when cancelled, 2 when
// the source has failed, the sink is missing or unusable, the two differ in rate or channels, or
// a write failed.
LProcessResult Process(LProgressDialog& dialog, LDCOffsetCorrection& record);

// The whole operation on a range of a document: the range copied, corrected into a new cut and
// put back in its place. 0 (at once for an empty range), 1, or 2 (the document unchanged).
struct LEfDCOffsetCorrection : LEfRange {};
LProcessResult Process(LProgressDialog& dialog, LEfDCOffsetCorrection& record);

} // namespace sonetto
