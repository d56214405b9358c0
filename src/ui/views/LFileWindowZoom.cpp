#include "views/LFileWindowZoom.h"

#include <algorithm>

namespace sonetto {
namespace {

int32_t Clamp32(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

} // namespace

LViewRange LClampViewRange(int64_t start, int64_t end, int32_t length) {
    const int64_t limit = std::max<int32_t>(length, 0);
    return {Clamp32(start, 0, INT32_MAX), Clamp32(end, INT32_MIN, limit)};
}

LViewRange LZoomIn(LViewRange view, int32_t cursor, int32_t length) {
    const int64_t v = int64_t(view.end) - view.start;
    const int64_t n = std::max<int64_t>(v >> 1, 100);
    const int64_t start = std::max<int64_t>(int64_t(cursor) - n / 2, 0);
    return LClampViewRange(start, start + n, length);
}

LViewRange LZoomOut(LViewRange view, int32_t length) {
    const int64_t v = int64_t(view.end) - view.start;
    const int64_t n = std::min<int64_t>(2 * v, length);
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

int LScrollBarPosition(int64_t frame, int32_t length) {
    if (length <= 0)
        return 0;
    return static_cast<int>(std::clamp<int64_t>(frame * 201 / length, 0, 200));
}

int32_t LScrollTarget(LScrollStep step, int32_t cursor, int32_t sampleRate, int thumb,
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
        target = static_cast<int64_t>(double(length) * thumb * 0.005);
        break;
    }
    return Clamp32(target, 0, std::max<int32_t>(length, 0));
}

} // namespace sonetto
