/*
 * Shows a sound source as one symmetric bar per column. The worker fills a local array in Draw and
 * publishes it under the draw lock; paintEvent copies it out under the same lock and paints from
 * the copy. Cursor and data length are not touched by the worker and need no lock. Start and Stop
 * replace the source only while the thread is stopped, since Draw reads it unlocked.
 */
#include "views/LWaveWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace sonetto {
namespace {

const QColor kBack(0, 0, 0), kWave(170, 255, 170);
const QColor kCursorBack(255, 255, 189), kCursorWave(0, 128, 0), kCursorLine(0, 255, 0);

} // namespace

LWaveWindow::LWaveWindow(QWidget* parent) : LWaveViewBase(parent) {}

LWaveWindow::~LWaveWindow() {
    // The thread calls this class's Draw and uses its members, so it has to end before they are
    // destroyed.
    StopThreadTimed(5000);
}

void LWaveWindow::Start(LSoundSource source) {
    StopThreadTimed(5000);
    m_source = std::move(source);
    StartDrawing();
}

void LWaveWindow::Stop() {
    StopDrawing();
    m_source.Reset();
}

std::vector<uint8_t> LWaveWindow::Magnitudes() const {
    std::lock_guard lock(m_drawLock);
    return {m_magnitude, m_magnitude + m_map.width};
}

void LWaveWindow::Draw(int64_t start, int64_t length, bool) {
    // Every request fills all columns: the view is small and follows a recording.
    LWaveMapping map;
    {
        // Held only to set and copy the mapping, so painting does not wait for the slow reading
        // below. If a resize comes during the fill, its Rescale has the view drawn again.
        std::lock_guard lock(m_drawLock);
        m_map.SetView(start, length);
        map = m_map;
    }
    const int columns = std::min(map.width, kMaxWaveColumns);
    uint8_t magnitude[kMaxWaveColumns] = {};
    if (length > 0)
        LFillMagnitudes(*m_source, map, 0, columns, magnitude, [this] { return StopRequested(); });
    // A stopped fill is incomplete, so it is not published.
    if (StopRequested())
        return;
    {
        std::lock_guard lock(m_drawLock);
        std::memcpy(m_magnitude, magnitude, size_t(columns));
    }
    PostUpdate();
}

void LWaveWindow::SetCursorRange(int64_t start, int64_t length) {
    m_cursorStart = start;
    m_cursorLength = length;
    update();
}

void LWaveWindow::SetDataLength(int64_t frames) {
    m_dataLength = frames;
    update();
}

void LWaveWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    uint8_t magnitude[kMaxWaveColumns];
    LWaveMapping map;
    int h;
    {
        std::lock_guard lock(m_drawLock);
        map = m_map;
        h = m_height;
        std::memcpy(magnitude, m_magnitude, size_t(map.width));
    }
    const int w = map.width;
    // Gray only when stopped, not while the whole window waits for an operation.
    if (testAttribute(Qt::WA_ForceDisabled)) {
        painter.fillRect(event->rect(), palette().color(QPalette::Disabled, QPalette::Window));
    } else {
        int cursorStart = map.Column(m_cursorStart);
        // Column gives w for a cursor at or beyond the right edge; it is then drawn in the last
        // column. A cursor left of the view gives -1 and matches no column.
        if (cursorStart == w)
            cursorStart = w - 1;
        const int cursorEnd = map.Column(m_cursorStart + m_cursorLength);
        // With frame 0 left of the view dataStart is -1, so only dataEnd can mark columns as
        // outside the data.
        const int dataStart = map.Column(0), dataEnd = map.Column(m_dataLength);
        const int mid = h >> 1;
        for (int c = 0; c < w; ++c) {
            const int x = c + 1;
            if (c == cursorStart && map.viewLength > 0) {
                painter.fillRect(x, 1, 1, h - 1, kCursorLine);
                continue;
            }
            QColor back = kBack, wave = kWave;
            if (map.viewLength <= 0 || c < dataStart || c >= dataEnd) {
                back = palette().color(QPalette::Button);
                wave = palette().color(QPalette::Disabled, QPalette::Text);
            } else if (m_cursorLength > 0 && c >= cursorStart && c < cursorEnd) {
                back = kCursorBack;
                wave = kCursorWave;
            }
            // The largest magnitude just fills the frame: with h = 100, 255 * 100 >> 9 is 49, and
            // the bar runs from row 1 to 99 around row 50. Silence still leaves a line one pixel
            // high.
            const int reach = (magnitude[c] * h) >> 9;
            painter.fillRect(x, 1, 1, h - 1, back);
            painter.fillRect(x, mid - reach, 1, 2 * reach + 1, wave);
        }
    }
    PaintFrame(painter, w, h);
}

void LWaveWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    const LWaveMapping map = Mapping();
    // Column c is drawn at x = c + 1, hence the - 1. The cursor is set before the signal, so a
    // receiver that asks CursorStart gets the new place.
    SetCursorRange(std::max<int64_t>(0, map.Frame(int(event->position().x()) - 1)), 0);
    emit notify(kWaveSelectionFinal);
}

} // namespace sonetto
