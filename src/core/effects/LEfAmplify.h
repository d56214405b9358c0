#pragma once
// Amplify and Normalize: the two effects that change only segment gains. No sample is rewritten,
// so either is instant and lossless whatever the range's length, and undo is a list copy.

#include <cstdint>

#include "effects/LEfSoundProcess.h"

namespace sonetto {

// Amplify by a percentage (0 ... 400; scripts and settings are limited to that).
struct LEfAmplify : LEfRange {
    int32_t percent = 100;
};

// EfAmplify over the range; no progress window is needed and nothing can be cancelled. 0.
LProcessResult Process(LProgressDialog& dialog, LEfAmplify& record);

// Normalize to a peak level in percent of full scale (0 ... 100).
struct EfNormalize : LEfRange {
    int32_t peakLevel = 100;
};

// Reads the range (progress lines "Normalizing" and "Please wait...", cancel asked per block of
// 8192 frames) for its peak, then amplifies it by level x full scale / peak in whole percent, at
// most 400 %. A silent or empty range, and one already at the level, is left as it is. 0, or 1
// when cancelled (the document unchanged).
LProcessResult Process(LProgressDialog& dialog, EfNormalize& record);

// The whole percent Normalize applies to a range whose peak is `peak` (at most 400; 100 for a
// silent range, which is left alone).
int32_t NormalizePercent(int64_t peak, int32_t peakLevel);

} // namespace sonetto
