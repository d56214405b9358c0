#pragma once
// The view arithmetic of a file window: the zoom commands, the mouse wheel's scrolling and
// zooming, and the position scroll bar, as functions of the document's positions (frames).
// Products of frames are taken in 64 bits, so a long document at a high rate does not overflow.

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

// The view moved by `frames` (negative: earlier) at the same length, within the document.
LViewRange LScrollView(LViewRange view, int64_t frames, int32_t length);
// The view scaled by `factor` (below 1 zooms in; at least 100 frames, at most the length) so that
// frame `anchor`, which lies at share `at` (0 ... 1) of the width, stays where it is.
LViewRange LZoomAround(LViewRange view, int64_t anchor, double at, double factor, int32_t length);

// The position scroll bar shows the visible part of the document: the thumb is the view, as long
// against the track as the view against the document. Its numbers are in units of `unit` frames,
// so that they stay small for long documents (the styles multiply them with pixel counts).
struct LScrollBarView {
    int64_t unit = 1;
    int maximum = 0;  // the last place of the thumb's start
    int pageStep = 1; // the thumb's length
    int value = 0;    // the thumb's start
    bool operator==(const LScrollBarView&) const = default;
};
LScrollBarView LScrollBarFor(LViewRange view, int32_t length);
// The view with the thumb dragged to `value`, at the same length.
LViewRange LViewAtThumb(const LScrollBarView& bar, int value, LViewRange view, int32_t length);

// Where the scroll bar moves the cursor: two seconds back or on for a line or page step, or, as
// the thumb is dragged to `thumb` of `maximum`, the same share of the length (which lies inside
// the view the thumb shows); always within 0 ... length.
enum class LScrollStep { kBack, kOn, kThumb };
int32_t LScrollTarget(LScrollStep step, int32_t cursor, int32_t sampleRate, int thumb, int maximum,
                      int32_t length);

} // namespace sonetto
