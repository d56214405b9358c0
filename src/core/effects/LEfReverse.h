#pragma once
// Reverse: the range played backwards, frame by frame; the channels inside each frame keep their
// order. The source is read backwards in blocks of 8192 frames, so any length takes two blocks of
// memory.

#include <cstdint>

#include "effects/LEfSoundProcess.h"

namespace sonetto {

struct LEfReverse : LEfRange {};

// Progress line 0 "Reverse"; the whole document's reader reversed over the range into a new cut
// that replaces the range. 0, 1 when cancelled, 2 when a write failed (the document unchanged).
LProcessResult Process(LProgressDialog& dialog, LEfReverse& record);

struct LReverseSoundProcess {
    LSoundSource source;
    LSoundSink sink;
    int32_t sEnd = 0;
    int32_t sStart = 0;
};

// Progress lines "Reversing Sound" and "Please wait..."; writes [sStart, sEnd) of the source to
// the sink last frame first, asking for cancel before every block. 0 (at once for an empty range),
// 1 when cancelled, 2 when the source has failed, the sink is missing, unusable or has other
// channels, or a write failed.
LProcessResult Process(LProgressDialog& dialog, LReverseSoundProcess& record);

} // namespace sonetto
