#pragma once
// The view arithmetic of a file window: the zoom commands and the position scroll bar, as
// functions of the document's positions (frames). Products of frames are taken in 64 bits, so a
// long document at a high rate does not overflow (frame x 201 alone passes 2^31 from about
// 10.7 million frames, four minutes at 44.1 kHz).

#include <cstdint>

namespace sonetto {

struct LViewRange {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const LViewRange&) const = default;
};

// SetViewRange: the start at least 0, the end at most the length.
LViewRange LClampViewRange(int64_t start, int64_t end, int32_t length);
// Half the view (at least 100 frames), centred on the cursor.
LViewRange LZoomIn(LViewRange view, int32_t cursor, int32_t length);
// Twice the view (at most the length), starting a quarter of the new length earlier.
LViewRange LZoomOut(LViewRange view, int32_t length);
// The selection, or the view unchanged when the selection is empty (start >= end).
LViewRange LZoomToSelection(LViewRange view, int32_t selectionStart, int32_t selectionEnd,
                            int32_t length);
LViewRange LZoomFull(int32_t length);

// The scroll bar (range 0 ... 200) for a frame: frame x 201 / length, 0 for an empty document.
int LScrollBarPosition(int64_t frame, int32_t length);
// Where the scroll bar moves the cursor: two seconds back or on for a line or page step, or the
// thumb's share of the length; always within 0 ... length.
enum class LScrollStep { kBack, kOn, kThumb };
int32_t LScrollTarget(LScrollStep step, int32_t cursor, int32_t sampleRate, int thumb,
                      int32_t length);

} // namespace sonetto
