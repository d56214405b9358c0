/*
 * Computes which frames of a document are visible after a zoom or scroll, and translates between
 * that view and a scroll bar. The functions keep no state: each takes the current view and returns
 * a new one, and those that compute a new range pass it through LClampViewRange last.
 * LScrollBarFor and LViewAtThumb belong together, since the second needs the unit and maximum made
 * by the first.
 */
#include "views/LFileWindowZoom.h"

#include <algorithm>
#include <cmath>

namespace sonetto {
namespace {

int32_t Clamp32(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

} // namespace

LViewRange LClampViewRange(int64_t start, int64_t end, int32_t length) {
    const int64_t limit = std::max<int32_t>(length, 0);
    // The two ends are limited separately, so cutting the end does not move the start and the view
    // gets shorter.
    return {Clamp32(start, 0, INT32_MAX), Clamp32(end, INT32_MIN, limit)};
}

LViewRange LZoomIn(LViewRange view, int32_t cursor, int32_t length) {
    const int64_t v = int64_t(view.end) - view.start;
    const int64_t n = std::max<int64_t>(v >> 1, 100);
    // With view 0 ... 1000, cursor 950 and length 1000, n is 500 and the range 700 ... 1200 is cut
    // to 700 ... 1000.
    const int64_t start = std::max<int64_t>(int64_t(cursor) - n / 2, 0);
    return LClampViewRange(start, start + n, length);
}

LViewRange LZoomOut(LViewRange view, int32_t length) {
    const int64_t v = int64_t(view.end) - view.start;
    const int64_t n = std::min<int64_t>(2 * v, length);
    // A quarter of the new length is half of the old one, so the middle stays: 1000 ... 2000
    // becomes 500 ... 2500.
    const int64_t start = std::max<int64_t>(view.start - static_cast<int64_t>(double(n) * 0.25), 0);
    return LClampViewRange(start, start + n, length);
}

LViewRange LZoomToSelection(LViewRange view, int32_t selectionStart, int32_t selectionEnd,
                            int32_t length) {
    if (selectionStart >= selectionEnd)
        return view;
    return LClampViewRange(selectionStart, selectionEnd, length);
}

LViewRange LZoomFull(int32_t length) {
    return LClampViewRange(0, length, length);
}

LViewRange LScrollView(LViewRange view, int64_t frames, int32_t length) {
    const int64_t n = int64_t(view.end) - view.start;
    const int64_t start =
        std::clamp<int64_t>(view.start + frames, 0, std::max<int64_t>(length - n, 0));
    return LClampViewRange(start, start + n, length);
}

LViewRange LZoomAround(LViewRange view, int64_t anchor, double at, double factor, int32_t length) {
    const int64_t v = int64_t(view.end) - view.start;
    // The lower bound shrinks with documents under 100 frames, because std::clamp needs it no
    // higher than the upper one.
    const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(std::llround(double(v) * factor)),
                                          std::min<int64_t>(100, std::max(length, 1)),
                                          std::max<int32_t>(length, 1));
    // View 0 ... 1000 with anchor 250 at 0.25 and factor 0.5 becomes 125 ... 625, where frame 250
    // is again a quarter in.
    const int64_t wanted =
        anchor - static_cast<int64_t>(std::llround(std::clamp(at, 0.0, 1.0) * double(n)));
    const int64_t start = std::clamp<int64_t>(wanted, 0, std::max<int64_t>(length - n, 0));
    return LClampViewRange(start, start + n, length);
}

LScrollBarView LScrollBarFor(LViewRange view, int32_t length) {
    LScrollBarView bar;
    const int64_t n = std::max<int64_t>(int64_t(view.end) - view.start, 1);
    // 10,000,000 frames give a unit of 100; a view of 1,000,000 then has page step 10,000 and
    // maximum 90,000.
    bar.unit = std::max<int64_t>(1, std::max<int64_t>(length, n) / 100000);
    bar.pageStep = static_cast<int>(std::max<int64_t>(n / bar.unit, 1));
    bar.maximum = static_cast<int>(std::max<int64_t>(length - n, 0) / bar.unit);
    bar.value = static_cast<int>(std::clamp<int64_t>(view.start / bar.unit, 0, bar.maximum));
    return bar;
}

LViewRange LViewAtThumb(const LScrollBarView& bar, int value, LViewRange view, int32_t length) {
    const int64_t n = int64_t(view.end) - view.start;
    // The maximum was rounded down, so its last place goes to the exact end; multiplying by the
    // unit could leave the final frames out of reach.
    const int64_t start = value >= bar.maximum ? std::max<int64_t>(length - n, 0)
                                               : std::max<int64_t>(value, 0) * bar.unit;
    return LClampViewRange(start, start + n, length);
}

int32_t LScrollTarget(LScrollStep step, int32_t cursor, int32_t sampleRate, int thumb, int maximum,
                      int32_t length) {
    int64_t target = cursor;
    switch (step) {
    case LScrollStep::kBack:
        target = int64_t(cursor) - 2 * int64_t(sampleRate);
        break;
    case LScrollStep::kOn:
        target = int64_t(cursor) + 2 * int64_t(sampleRate);
        break;
    case LScrollStep::kThumb:
        // A maximum of 0 means that the thumb has no room to move; the cursor then stays, and the
        // division by zero is avoided.
        if (maximum > 0)
            target = int64_t(length) * std::clamp(thumb, 0, maximum) / maximum;
        break;
    }
    return Clamp32(target, 0, std::max<int32_t>(length, 0));
}

} // namespace sonetto
