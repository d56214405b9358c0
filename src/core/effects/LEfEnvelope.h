#pragma once
// Envelope and the fades: a gain curve (a PointList, y = 128 is unity) laid over the range, the
// gain ramping linearly from point to point. The gain is continuous: at a point it carries on
// from where the last ramp ended and heads for the next target, so two points with the same x
// give no jump, only a new slope.
//
// The ramp is held in 8.24 with 32 more fraction bits, so a slope survives ramps of any length
// (in 8.24 alone a step below one unit per frame, as a fade longer than 2^24 frames has, would
// round to nothing and leave the gain where it started).

#include <cstddef>
#include <cstdint>
#include <string>

#include "effects/LEfSoundProcess.h"
#include "effects/PointList.h"

namespace sonetto {

struct LEfEnvelope : LEfRange {
    const PointList* pPointList = nullptr;
};

// Progress lines "Envelope" and "Please wait..."; reads the range, applies the curve and replaces
// the range with the result. 0 (at once for an empty range), 1 when cancelled, 2 for a curve of
// fewer than 2 points or a failed write (the document unchanged).
LProcessResult Process(LProgressDialog& dialog, LEfEnvelope& record);

// A linear fade from silence to full level across the range: the curve (0, 0), (255, 128).
struct EfFadeIn : LEfRange {};
LProcessResult Process(LProgressDialog& dialog, EfFadeIn& record);

// From full level to silence: (0, 128), (255, 0).
struct EfFadeOut : LEfRange {};
LProcessResult Process(LProgressDialog& dialog, EfFadeOut& record);

// The fade out, then everything after the range deleted, so the document ends where the fade
// ends; a fade that did not complete deletes nothing.
struct LEfFadeOutAndTrim : LEfRange {};
LProcessResult Process(LProgressDialog& dialog, LEfFadeOutAndTrim& record);

// Multiplies `frames` frames of `channels` interleaved samples by a ramping gain: `gain` (8.24
// with 32 more fraction bits) for the first frame, `step` more for each next one. Returns the
// gain after the last frame.
int64_t RampGain(LSample* samples, int32_t frames, size_t channels, int64_t gain, int64_t step);

// The envelope dialog's caption for the mouse at (x, y) over a range: "(%s, %d %)" with the time
// text of the frame start + x (end - start) / 255 and y as a percentage (y x 200 / 255, truncated).
std::string EnvelopeCaption(int x, int y, int32_t start, int32_t end, int32_t sampleRate);

} // namespace sonetto
