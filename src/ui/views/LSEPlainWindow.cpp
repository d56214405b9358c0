/*
 * Draws the cursor, the selection's ends, bookmarks and regions as triangles, and turns mouse
 * movement over them into signals. The setters store positions and ask for a repaint, while Draw
 * puts a new view into the mapping under the draw lock. Painting and hit testing both find a
 * frame's column through that mapping, so a marker is hit where it is drawn. The mouse handlers
 * share state: a move records the bookmark under the pointer, which the release reads, and a press
 * chooses the end that later moves drag.
 */
#include "views/LSEPlainWindow.h"
#include "stream/LSampleFormat.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace sonetto {
namespace {

const QColor kCursorColour(250, 255, 5), kMarkerColour(102, 255, 102);

void Triangle(QPainter& painter, QColor colour, std::initializer_list<QPoint> points) {
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygon(QList<QPoint>(points)));
}

} // namespace

// Without tracking, Qt sends moves only while a button is down, and hovering would go unnoticed.
LSEPlainWindow::LSEPlainWindow(QWidget* parent) : LWaveViewBase(parent) {
    setMouseTracking(true);
}

// The drawing thread calls this class's Draw, so it is stopped here, before the derived part of
// the object is gone.
LSEPlainWindow::~LSEPlainWindow() {
    StopThreadTimed(5000);
}

// The rate is stored before drawing starts because FrameOf needs it to place bookmarks and
// regions.
void LSEPlainWindow::Start(int32_t sampleRate) {
    m_rate = UsableSampleRate(sampleRate);
    StartDrawing();
}

void LSEPlainWindow::Stop() {
    StopDrawing();
}

// The lock covers only the change to the mapping and is released before the repaint is posted. The
// last argument is unused, as the strip holds no picture that would need rescaling.
void LSEPlainWindow::Draw(int64_t start, int64_t length, bool) {
    {
        std::lock_guard lock(m_drawLock);
        m_map.SetView(start, length);
    }
    PostUpdate();
}

// A region start at 0:05 named Intro gives ">0:05" with the name on the next line. All three parts
// are filled in together, so a percent sign and digit in a name are not taken for a placeholder.
QString LSEPlainWindow::TooltipText(Marker marker, const QString& time, const QString& name) {
    const char* prefix = marker == Marker::kRegionStart ? ">"
                         : marker == Marker::kRegionEnd ? "<"
                                                        : "";
    return QString("%1%2\n%3").arg(prefix, time, name);
}

void LSEPlainWindow::SetCursor(int64_t frame) {
    m_cursor = frame;
    update();
}

void LSEPlainWindow::SetSelection(int64_t start, int64_t end) {
    m_selectionStart = start;
    m_selectionEnd = end;
    update();
}

// Bookmarks and regions stay in milliseconds and are converted at each paint and hit test, so a
// new rate from Start applies to them at once.
void LSEPlainWindow::SetBookmarks(std::vector<int32_t> milliseconds) {
    m_bookmarks = std::move(milliseconds);
    update();
}

void LSEPlainWindow::SetRegions(std::vector<LWaveRegion> regions) {
    m_regions = std::move(regions);
    update();
}

// Whole seconds and the remainder are converted separately, in 64 bits. At 44100 Hz, 1500 ms gives
// 44100 + 22050 = 66150 frames; fractions of a frame are dropped, so 1 ms gives 44.
int64_t LSEPlainWindow::FrameOf(int32_t ms) const {
    return int64_t(ms / 1000) * m_rate + (int64_t(ms % 1000) * m_rate) / 1000;
}

// Columns start one pixel in, after the frame. Column 100 is drawn at x = 101 and is hit from 98
// to 104; a negative column is left of the view and is not hit.
bool LSEPlainWindow::NearColumn(int x, int64_t frame) const {
    const int c = Mapping().Column(frame);
    return c >= 0 && std::abs(x - (c + 1)) <= 3;
}

// The first match wins: bookmarks, then region starts, then region ends. Where one region ends and
// the next begins at the same frame, the start of the next is reported.
std::pair<LSEPlainWindow::Marker, int> LSEPlainWindow::MarkerAt(int x) const {
    for (size_t i = 0; i < m_bookmarks.size(); ++i)
        if (NearColumn(x, FrameOf(m_bookmarks[i])))
            return {Marker::kBookmark, int(i) + 1};
    for (size_t i = 0; i < m_regions.size(); ++i)
        if (NearColumn(x, FrameOf(m_regions[i].startMs)))
            return {Marker::kRegionStart, int(i) + 1};
    for (size_t i = 0; i < m_regions.size(); ++i)
        if (NearColumn(x, FrameOf(m_regions[i].endMs)))
            return {Marker::kRegionEnd, int(i) + 1};
    return {Marker::kBookmark, 0};
}

void LSEPlainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // One copy of the mapping serves the whole paint, so the markers agree with each other even if
    // a new view arrives meanwhile.
    const LWaveMapping map = Mapping();
    const int w = map.width;
    const int h = std::max(1, height() - 1);
    // This attribute is set when the widget itself was disabled, not when just a parent was, so
    // only the former turns the strip grey.
    const bool stopped = testAttribute(Qt::WA_ForceDisabled);
    if (stopped || map.viewLength <= 0) {
        painter.fillRect(rect(), stopped ? QColor(128, 128, 128) : QColor(64, 64, 64));
        PaintFrame(painter, w, h);
        return;
    }
    painter.fillRect(rect(), QColor(64, 64, 64));
    const auto visible = [&](int64_t frame, int& x) {
        const int c = map.Column(frame);
        x = c + 1;
        return c >= 0 && c < w;
    };
    int x;
    for (int32_t ms : m_bookmarks)
        if (visible(FrameOf(ms), x))
            Triangle(painter, kMarkerColour, {{x, 1}, {x - 3, h - 1}, {x + 3, h - 1}});
    for (const LWaveRegion& region : m_regions) {
        // The upright edge stands on the frame itself; a start leans right and an end leans left,
        // so two that meet remain distinguishable.
        if (visible(FrameOf(region.startMs), x))
            Triangle(painter, kMarkerColour, {{x, 1}, {x, h - 1}, {x + 4, h - 1}});
        if (visible(FrameOf(region.endMs), x))
            Triangle(painter, kMarkerColour, {{x, 1}, {x, h - 1}, {x - 4, h - 1}});
    }
    if (m_selectionStart < m_selectionEnd) {
        if (visible(m_selectionStart, x))
            Triangle(painter, Qt::white, {{x, 1}, {x, h - 1}, {x + 4, h - 1}});
        if (visible(m_selectionEnd, x))
            Triangle(painter, Qt::white, {{x, 1}, {x, h - 1}, {x - 4, h - 1}});
    }
    // The cursor is painted last and lies over any marker at the same place.
    if (visible(m_cursor, x))
        Triangle(painter, kCursorColour, {{x, 1}, {x - 3, h - 1}, {x + 3, h - 1}});
    PaintFrame(painter, w, h);
}

void LSEPlainWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const int x = position.x();
    if (m_dragging) {
        // Dragging past the strip stops at its edges. At x = 0 the column is -1, which can lie
        // before the first frame, hence the lower limit of 0.
        const int clamped = std::clamp(x, 0, Mapping().width);
        emit selectionDragged(std::max<int64_t>(0, Mapping().Frame(clamped - 1)), m_dragFixed);
        return;
    }
    const bool inside = position.y() >= 0 && position.y() <= height();
    // The selection's ends only change the pointer's shape; no overMarker is sent for them.
    const bool onSelection = inside && m_selectionStart < m_selectionEnd &&
                             (NearColumn(x, m_selectionStart) || NearColumn(x, m_selectionEnd));
    const auto [marker, number] = inside ? MarkerAt(x) : std::pair{Marker::kBookmark, 0};
    const bool hit = onSelection || number > 0;
    m_hoverBookmark = marker == Marker::kBookmark ? number : 0;
    if (number > 0)
        emit overMarker(marker, number, position);
    else
        emit overNothing();
    if (hit != m_hover) {
        m_hover = hit;
        setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void LSEPlainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_selectionStart >= m_selectionEnd)
        return;
    const int x = int(event->position().x());
    // The end is tried first, so when both ends are within reach of the pointer, the end is
    // dragged and the start stays fixed.
    if (NearColumn(x, m_selectionEnd)) {
        m_dragging = true;
        m_dragFixed = m_selectionStart;
    } else if (NearColumn(x, m_selectionStart)) {
        m_dragging = true;
        m_dragFixed = m_selectionEnd;
    }
}

void LSEPlainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    if (m_hoverBookmark > 0)
        emit bookmarkClicked(m_hoverBookmark);
}

} // namespace sonetto
