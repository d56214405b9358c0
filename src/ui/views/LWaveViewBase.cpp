/*
 * Runs a wave view's drawing on a worker thread. The window's thread leaves a range in
 * LWaveRequests, which keeps only the newest one; the worker takes it, calls the subclass's Draw
 * and looks again, sleeping when nothing has changed. The request lock and the draw lock are
 * separate and are not held together here.
 */
#include "views/LWaveViewBase.h"

#include <QPainter>

#include <algorithm>

namespace sonetto {

void LWaveRequests::Request(int64_t start, int64_t length) {
    std::lock_guard lock(m_lock);
    m_start = start;
    m_length = length;
    // Changed under the lock together with the range, so Take cannot report idle for an older
    // request in between.
    m_idle.Reset();
    m_signal.Set();
}

// The range stays as it is; the flag alone makes Take hand it out again.
void LWaveRequests::Rescale() {
    std::lock_guard lock(m_lock);
    m_rescale = true;
    m_idle.Reset();
    m_signal.Set();
}

void LWaveRequests::Clear() {
    std::lock_guard lock(m_lock);
    m_start = 0;
    m_length = 0;
    m_rescale = false;
    m_signal.Reset();
}

bool LWaveRequests::Take(int64_t& start, int64_t& length, bool& rescale, int64_t doneStart,
                         int64_t doneLength) {
    std::lock_guard lock(m_lock);
    // Reset before the range is read and under the lock, so a later request sets the signal again
    // and the following wait returns at once.
    m_signal.Reset();
    start = m_start;
    length = m_length;
    rescale = m_rescale;
    m_rescale = false;
    if (!rescale && start == doneStart && length == doneLength) {
        // Under the lock, so a request made after this point clears it again.
        m_idle.Set();
        return false;
    }
    return true;
}

// Waits without m_lock, which Request needs in order to set the signal.
void LWaveRequests::WaitForWork(const LSignalObject& stop) const {
    stop.WaitSignalDual(m_signal, kWaitInfinite);
}

LWaveViewBase::LWaveViewBase(QWidget* parent) : QWidget(parent) {
    // Qt then does not clear the background, so a subclass's paintEvent has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setEnabled(false);
    setMinimumSize(16, 8);
}

void LWaveViewBase::StartDrawing() {
    // The old thread must be gone before requests and mapping are cleared, or it could still draw
    // into the new state.
    StopThreadTimed(5000);
    m_requests.Clear();
    {
        std::lock_guard lock(m_drawLock);
        m_map.viewLength = 0; // the next view request sets the scale
        m_map.viewStart = 0;
    }
    setEnabled(true);
    LThread::Start(LThreadPriority::kLowest);
    update();
}

void LWaveViewBase::StopDrawing() {
    StopThreadTimed(5000);
    // With the thread stopped, nobody else would set idle, and a waiter would sit out its full
    // time.
    m_requests.SetIdle();
    setEnabled(false);
    update();
}

void LWaveViewBase::RequestView(int64_t start, int64_t length) {
    m_requests.Request(start, length);
}

bool LWaveViewBase::WaitIdle(int milliseconds) {
    return !IsRunning() || m_requests.WaitIdle(milliseconds);
}

LWaveMapping LWaveViewBase::Mapping() const {
    std::lock_guard lock(m_drawLock);
    return m_map;
}

int LWaveViewBase::ColumnWidth() const {
    std::lock_guard lock(m_drawLock);
    return m_map.width;
}

void LWaveViewBase::ThreadFunction() {
    // Equal to the cleared request, so a fresh thread goes idle without drawing until a view or a
    // resize arrives.
    int64_t doneStart = 0, doneLength = 0;
    while (!StopRequested()) {
        int64_t start, length;
        bool rescale;
        if (!m_requests.Take(start, length, rescale, doneStart, doneLength)) {
            m_requests.WaitForWork(StopSignal());
            continue;
        }
        Draw(start, length, rescale);
        doneStart = start;
        doneLength = length;
    }
}

void LWaveViewBase::PostUpdate() {
    // Dropped by Qt when the window is gone before the call runs.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

// Takes the drawable size, not the widget's: a widget of 102 by 51 has width 100 and height 50,
// with columns at x = 1 to 100 between the lines at 0 and 101.
void LWaveViewBase::PaintFrame(QPainter& painter, int width, int height) {
    painter.setPen(Qt::white);
    painter.drawLine(0, height, width + 1, height);
    painter.drawLine(width + 1, 0, width + 1, height);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width + 1, 0);
    painter.drawLine(0, 0, 0, height);
}

void LWaveViewBase::resizeEvent(QResizeEvent*) {
    {
        std::lock_guard lock(m_drawLock);
        m_map.width = std::clamp(width() - 2, 1, kMaxWaveColumns);
        m_height = std::max(1, height() - 1);
    }
    // Comes after the new width is stored, so the woken thread reads it.
    m_requests.Rescale();
}

} // namespace sonetto
