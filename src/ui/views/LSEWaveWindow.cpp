/*
 * Shows a document's waveform from peak bytes that a background thread computes, and turns mouse
 * drags into a selection. On that thread Draw applies the requested view, shifting the columns
 * that can be kept, and Fill computes the rest outside the draw lock and copies them in under it.
 * A queued update then lets paintEvent copy columns and mapping under the same lock and paint on
 * the user-interface thread. The copy of the document and its reader are used without a lock, so
 * they may only be replaced while the thread is stopped. The selection ends are atomic because
 * both the mouse handlers and a scroll during a drag write them.
 */
#include "views/LSEWaveWindow.h"
#include "stream/LSampleFormat.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace sonetto {
namespace {

const QColor kPlainBack(0, 0, 0), kPlainWave(102, 255, 102);
const QColor kSelectedBack(5, 95, 167), kSelectedWave(255, 255, 255);
const QColor kCursorBack(255, 255, 189), kCursorWave(0, 128, 0);
const QColor kCursorLine(255, 255, 17), kMarker(0, 191, 255);
const QColor kVisibleRange(255, 160, 0);

// Whole seconds and the remaining milliseconds are converted separately in 64 bits, and the
// fraction of a frame is dropped: 1500 ms at 44100 Hz gives 44100 + 22050 = 66150.
int64_t FrameOfMilliseconds(int32_t ms, int32_t rate) {
    return int64_t(ms / 1000) * rate + (int64_t(ms % 1000) * rate) / 1000;
}

} // namespace

LSEWaveWindow::LSEWaveWindow(QWidget* parent) : LWaveViewBase(parent) {
    // Without tracking, moves arrive only while a button is down, and mouseMoveEvent could not
    // find the selection ends under a free pointer.
    setMouseTracking(true);
}

LSEWaveWindow::~LSEWaveWindow() {
    // The thread runs this class's Draw on this class's arrays, so it has to end before they are
    // destroyed.
    StopThreadTimed(5000);
}

void LSEWaveWindow::Start(std::shared_ptr<const LWaveData> copy, int displayMode,
                          bool verticalZoom) {
    // Fill reads m_data and m_reader without a lock, so the thread must be gone before they are
    // replaced.
    StopThreadTimed(5000);
    m_data = std::move(copy);
    m_reader = m_data && m_data->openReader ? m_data->openReader() : LSoundSource();
    m_displayMode = displayMode;
    m_verticalZoom = verticalZoom;
    // Comes last, so that the thread finds the reader and both display settings in place.
    StartDrawing();
}

void LSEWaveWindow::Stop() {
    // The thread goes first because Fill may still be reading; then the reader is dropped before
    // the copy it was opened from.
    StopDrawing();
    m_reader.Reset();
    m_data.reset();
}

void LSEWaveWindow::Draw(int64_t start, int64_t length, bool rescale) {
    if (rescale) {
        std::lock_guard lock(m_drawLock);
        m_map.viewLength = -1; // differs from any length: all columns again
    }
    // ApplyView takes the lock itself, which is why the block above has already released it.
    auto [first, last] = ApplyView(start, length);
    Fill(first, last);
}

// Returns a half-open range of columns. A new length means a new scale, where no column can be
// kept; the same length is a scroll, where the old columns move by the difference of the two
// origins.
std::pair<int, int> LSEWaveWindow::ApplyView(int64_t start, int64_t length) {
    std::lock_guard lock(m_drawLock);
    const int width = m_map.width;
    if (length != m_map.viewLength) {
        m_map.viewStart = start;
        m_map.viewLength = length;
        // A length of zero or less has no scale to compute; it is only recorded, and Fill then
        // returns without drawing.
        if (length > 0)
            m_map.SetView(start, length);
        return {0, std::min(width, kMaxWaveColumns)};
    }
    // A scroll at the same scale: move the columns and recompute only the uncovered ones.
    const int64_t d = m_map.origin - m_map.OriginOf(start);
    // The difference was taken first because it needs the origin from before the scroll.
    m_map.SetStart(start);
    const int dragScroll = m_dragScroll.load(std::memory_order_acquire);
    // While the pointer is held beyond an edge, that end of the selection follows the edge of the
    // scrolling view. This runs on the drawing thread, between the mouse events.
    if (dragScroll == kWaveDragLeft)
        m_selectionStart.store(m_map.Frame(0), std::memory_order_release);
    else if (dragScroll == kWaveDragRight)
        m_selectionEnd.store(m_map.Frame(width), std::memory_order_release);
    // The scroll stayed within one column, so the empty range makes Fill return at once.
    if (d == 0)
        return {0, 0};
    const int columns = std::min(width, kMaxWaveColumns);
    // Something can be kept only when the shift is smaller than the view. The ranges overlap,
    // hence memmove.
    if (d > -columns && d < columns) {
        const int shift = static_cast<int>(d > 0 ? d : -d);
        if (d > 0) {
            std::memmove(m_upper + shift, m_upper, size_t(columns - shift));
            std::memmove(m_lower + shift, m_lower, size_t(columns - shift));
            // One kept column next to the gap is computed again as well: with 400 columns and d =
            // 10, columns 0 to 10.
            return {0, std::min(columns, shift + 1)};
        }
        std::memmove(m_upper, m_upper + shift, size_t(columns - shift));
        std::memmove(m_lower, m_lower + shift, size_t(columns - shift));
        // The mirror case: with 400 columns and d = -10, columns 389 to 399.
        return {std::max(0, columns - shift - 1), columns};
    }
    // The view moved by its whole width or more, so nothing on screen can be reused.
    return {0, columns};
}

// Computes the columns from first up to, but not including, last. The lock is held only to copy
// the mapping and to store the result, so painting does not wait for the reading of samples.
void LSEWaveWindow::Fill(int first, int last) {
    LWaveMapping map;
    {
        std::lock_guard lock(m_drawLock);
        map = m_map;
    }
    first = std::clamp(first, 0, map.width);
    last = std::clamp(last, 0, std::min(map.width, kMaxWaveColumns));
    if (first >= last || map.viewLength <= 0 || !m_data)
        return;
    // Filled locally and indexed like the members, so a painting in between never sees a
    // half-computed range.
    uint8_t upper[kMaxWaveColumns];
    uint8_t lower[kMaxWaveColumns];
    const LWaveStop stop = [this] { return StopRequested(); };
    // The product avoids a division: at 256 frames a block, 400 columns are read from samples up
    // to 102400 frames and from the graphs above that.
    if (map.viewLength > int64_t(map.width) * kFramesPerGraphBlock)
        LFillColumnsFromGraphs(*m_data, map, first, last, m_displayMode, m_verticalZoom, upper,
                               lower, stop);
    else
        LFillColumnsFromSamples(*m_reader, map, first, last, m_displayMode, m_verticalZoom, upper,
                                lower, stop);
    // A stop can leave the local arrays partly unset, so their content is dropped.
    if (StopRequested())
        return;
    {
        std::lock_guard lock(m_drawLock);
        // A view applied meanwhile by another request would be overwritten by stale columns;
        // only this thread applies views, so the mapping is still the one filled for.
        std::memcpy(m_upper + first, upper + first, size_t(last - first));
        std::memcpy(m_lower + first, lower + first, size_t(last - first));
    }
    // Relaxed order is enough, since no other data is published through this counter.
    m_computed.fetch_add(last - first, std::memory_order_relaxed);
    // Widgets may be updated only on the user-interface thread, so the call is queued to it.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

int LSEWaveWindow::TakeComputedColumns() {
    // Reading and clearing in one step loses no columns that the thread adds at the same moment.
    return m_computed.exchange(0);
}

std::vector<uint8_t> LSEWaveWindow::Upper() const {
    std::lock_guard lock(m_drawLock);
    return {m_upper, m_upper + m_map.width};
}

std::vector<uint8_t> LSEWaveWindow::Lower() const {
    std::lock_guard lock(m_drawLock);
    return {m_lower, m_lower + m_map.width};
}

void LSEWaveWindow::SetDataLength(int64_t frames) {
    m_dataLength = frames;
    update();
}

// Repaints the columns between two frames given in either order. Column c is drawn at pixel c + 1,
// so the strip has a margin: columns 10 and 14 repaint pixels 10 to 16.
void LSEWaveWindow::UpdateColumns(int64_t frameA, int64_t frameB) {
    const LWaveMapping map = Mapping();
    int a = map.Column(frameA), b = map.Column(frameB);
    if (a > b)
        std::swap(a, b);
    update(QRect(std::max(0, a), 0, b - std::max(0, a) + 3, height()));
}

void LSEWaveWindow::SetCursorRange(int64_t start, int64_t length) {
    // The old range is marked before the members change, the new one after, so that the old cursor
    // is erased too.
    UpdateColumns(m_cursorStart, m_cursorStart + m_cursorLength);
    m_cursorStart = start;
    m_cursorLength = length;
    UpdateColumns(start, start + length);
}

void LSEWaveWindow::SetSelectionStart(int64_t frame) {
    // Only the columns between the old and the new end change colour; the old value must be read
    // before it is overwritten.
    UpdateColumns(m_selectionStart, frame);
    m_selectionStart = frame;
}

void LSEWaveWindow::SetSelectionEnd(int64_t frame) {
    UpdateColumns(m_selectionEnd, frame);
    m_selectionEnd = frame;
}

void LSEWaveWindow::SetBookmarks(std::vector<int32_t> milliseconds) {
    m_bookmarks = std::move(milliseconds);
    update();
}

void LSEWaveWindow::SetRegions(std::vector<LWaveRegion> regions) {
    m_regions = std::move(regions);
    update();
}

void LSEWaveWindow::SetVisibleRange(int64_t start, int64_t end) {
    if (start == m_visibleStart && end == m_visibleEnd)
        return;
    m_visibleStart = start;
    m_visibleEnd = end;
    update();
}

void LSEWaveWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    uint8_t upper[kMaxWaveColumns];
    uint8_t lower[kMaxWaveColumns];
    LWaveMapping map;
    int h;
    {
        // Mapping and bytes are copied together, so they belong to the same view even if the
        // thread scrolls during the painting.
        std::lock_guard lock(m_drawLock);
        map = m_map;
        h = m_height;
        std::memcpy(upper, m_upper, size_t(map.width));
        std::memcpy(lower, m_lower, size_t(map.width));
    }
    const int w = map.width;
    // Gray only when stopped, not while the whole window waits for an operation.
    if (testAttribute(Qt::WA_ForceDisabled)) {
        painter.fillRect(area, palette().color(QPalette::Disabled, QPalette::Window).darker(115));
    } else {
        int cursorStart = map.Column(m_cursorStart);
        // A cursor exactly at the right end of the view falls one column outside and is pulled in
        // to stay visible.
        if (cursorStart == w)
            cursorStart = w - 1;
        const int cursorEnd = map.Column(m_cursorStart + m_cursorLength);
        // The ends can be crossed during a drag, so they are put in order here.
        const int64_t s0 = std::min<int64_t>(m_selectionStart, m_selectionEnd);
        const int64_t s1 = std::max<int64_t>(m_selectionStart, m_selectionEnd);
        const int selStart = map.Column(s0), selEnd = map.Column(s1);
        const int dataStart = map.Column(0), dataEnd = map.Column(m_dataLength);
        const QColor noDataBack = palette().color(QPalette::Button);
        const QColor noDataWave = palette().color(QPalette::Disabled, QPalette::Text);
        const int mid = h >> 1;
        // Pixel x shows column x - 1 because pixel 0 belongs to the frame; area.right() is
        // inclusive and so already serves as the exclusive last column.
        const int lo = std::max(area.left() - 1, 0);
        const int hi = std::min(area.right(), w);
        for (int c = lo; c < hi && c < w; ++c) {
            const int x = c + 1;
            // The cursor line takes the whole column and hides the wave there.
            if (c == cursorStart && map.viewLength > 0) {
                painter.fillRect(x, 1, 1, h - 1, kCursorLine);
                continue;
            }
            QColor back, wave;
            const bool inSelection = c >= selStart && c < selEnd;
            if (map.viewLength <= 0 || c < dataStart || c >= dataEnd) {
                back = noDataBack;
                wave = noDataWave;
            } else if (m_cursorLength > 0 && c >= cursorStart && c < cursorEnd) {
                // Inside the selection the two cursor colours change places, so both markings stay
                // recognisable.
                back = inSelection ? kCursorWave : kCursorBack;
                wave = inSelection ? kCursorBack : kCursorWave;
            } else if (inSelection) {
                back = kSelectedBack;
                wave = kSelectedWave;
            } else {
                back = kPlainBack;
                wave = kPlainWave;
            }
            // Dividing by 512 gives a full byte just under half the height: with h = 200 and both
            // bytes 255, top is 1 and bottom 200. Zero bytes still leave a line one pixel high in
            // the middle.
            const int top = mid - ((upper[c] * h) >> 9);
            const int bottom = mid + ((lower[c] * h) >> 9) + 1;
            painter.fillRect(x, 1, 1, std::max(0, top - 1), back);
            painter.fillRect(x, top, 1, std::max(1, bottom - top), wave);
            painter.fillRect(x, bottom, 1, std::max(0, h - bottom), back);
        }
        // Bookmarks and regions as dashed lines.
        QPen dashed(kMarker, 1, Qt::DashLine);
        painter.setPen(dashed);
        const int32_t rate = UsableSampleRate(m_data ? m_data->sampleRate : 0);
        const auto line = [&](int column) { painter.drawLine(column + 1, 1, column + 1, h); };
        for (int32_t ms : m_bookmarks) {
            const int c = map.Column(FrameOfMilliseconds(ms, rate));
            if (c >= 0 && c < w)
                line(c);
        }
        for (const LWaveRegion& region : m_regions) {
            const int c = map.Column(FrameOfMilliseconds(region.startMs, rate));
            if (c < 0 || c >= w)
                continue; // a region starting before the view shows no end line either
            line(c);
            // The end is not tested against the view; Qt clips what falls outside the widget.
            line(map.Column(FrameOfMilliseconds(region.endMs, rate)));
        }
        if (m_visibleStart < m_visibleEnd && map.viewLength > 0) {
            // Two pixels wide at least, so that a close zoom still shows where it is.
            const int a = std::max(map.Column(m_visibleStart), 0);
            // If both ends fall in column 50 of 400, a is 50 and b 51, and the outline covers
            // pixels 51 and 52.
            const int b = std::max(std::min(map.Column(m_visibleEnd), w - 1), a + 1);
            painter.setPen(QPen(kVisibleRange, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(a + 1, 1, b - a, h - 2);
        }
    }
    PaintFrame(painter, w, h);
}

int64_t LSEWaveWindow::FrameAt(int x) const {
    // Undoes the one-pixel border offset of the painting; positions left of the first frame count
    // as frame 0.
    return std::max<int64_t>(0, Mapping().Frame(x - 1));
}

void LSEWaveWindow::Post(int code) {
    emit notify(code);
}

// Sets m_anchor, the end that stays fixed during the drag. The edge flags come from the last move
// without a button: grabbing one end makes the opposite end the anchor, while a plain press starts
// an empty selection at the pointer.
void LSEWaveWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    const int64_t f = FrameAt(int(event->position().x()));
    m_captured = true;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Extends from the anchor (the last plain click); the cursor stays.
        if (f <= m_anchor) {
            m_selectionStart = f;
            m_selectionEnd = m_anchor;
        } else {
            m_selectionStart = m_anchor;
            m_selectionEnd = f;
        }
    } else if (m_startEdge) {
        setCursor(Qt::SizeHorCursor);
        m_anchor = m_selectionEnd;
        SetCursorRange(m_selectionStart, 0);
    } else if (m_endEdge) {
        setCursor(Qt::SizeHorCursor);
        m_anchor = m_selectionStart;
        SetCursorRange(m_selectionEnd, 0);
    } else {
        m_anchor = f;
        m_selectionStart = f;
        m_selectionEnd = f;
    }
    update();
}

void LSEWaveWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this in place of the second press; without it a drag begun by a double click would
    // not be captured.
    mousePressEvent(event);
}

void LSEWaveWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled())
        return;
    const int x = int(event->position().x());
    const int64_t f = FrameAt(x);
    const LWaveMapping map = Mapping();
    if (!m_captured) {
        // An end of the selection is grabbed within 2 frames of it, or within the pixel it is
        // drawn in when a pixel holds more frames.
        const int64_t reach = std::max<int64_t>(2, map.scale > 0 ? int64_t(1.0 / map.scale) : 2);
        // Both flags can be set on a short selection. The press then takes the start branch and
        // the moves the end branch, but both work from m_anchor, so the selection still runs from
        // there to the pointer.
        m_startEdge = std::llabs(f - m_selectionStart) <= reach;
        m_endEdge = std::llabs(f - m_selectionEnd) <= reach;
        setCursor(m_startEdge || m_endEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    const int state = m_dragScroll.load();
    // Each crossing is posted once, on the change of state. The state is set before Post, so a
    // scroll requested by the receiver already finds it in ApplyView.
    if (x >= map.width) {
        if (state != kWaveDragRight) {
            m_dragScroll = kWaveDragRight;
            Post(kWaveDragRight);
        }
    } else if (x <= 0) {
        if (state != kWaveDragLeft) {
            m_dragScroll = kWaveDragLeft;
            Post(kWaveDragLeft);
        }
    } else if (state != 0) {
        m_dragScroll = 0;
        // The old state tells which edge the pointer came back over.
        Post(state == kWaveDragRight ? kWaveDragRightBack : kWaveDragLeftBack);
    }
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        // The ends may cross here while a grabbed end is dragged past the anchor; the release puts
        // them in order.
        if (m_endEdge) {
            m_selectionStart = m_anchor;
            m_selectionEnd = f;
        } else if (m_startEdge) {
            m_selectionStart = f;
            m_selectionEnd = m_anchor;
        } else if (f <= m_anchor) {
            m_selectionStart = f;
        } else {
            m_selectionEnd = f;
        }
    }
    update();
    Post(kWaveSelectionChanging);
}

void LSEWaveWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_captured)
        return;
    m_captured = false;
    setCursor(Qt::ArrowCursor);
    const int64_t f = FrameAt(int(event->position().x()));
    // Cleared before the final ends are stored, so that later scrolls no longer move them.
    if (const int state = m_dragScroll.exchange(0))
        Post(state == kWaveDragRight ? kWaveDragRightBack : kWaveDragLeftBack);
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        // Either direction of dragging gives ordered ends: anchor 100 and release at 80 select 80
        // to 100, with the cursor at 80. With Shift the selection stays as the press made it.
        m_selectionStart = std::min(f, m_anchor);
        m_selectionEnd = std::max(f, m_anchor);
        SetCursorRange(f, 0);
    }
    m_startEdge = m_endEdge = false;
    update();
    // Posted last, so that a receiver reads the final selection and cursor.
    Post(kWaveSelectionFinal);
}

} // namespace sonetto
