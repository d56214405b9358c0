#pragma once
// What both wave views share: the drawing thread that takes the latest view request, the pixel
// mapping and columns guarded by the draw lock, the width that follows the window, the frame
// lines, and the notify(code) signal to the owner.

#include <cstdint>
#include <mutex>

#include <QWidget>

#include "app/LThread.h"
#include "process/LSignalObject.h"
#include "views/LWaveColumns.h"

class QPainter;

namespace sonetto {

// The view requests of a wave view's thread: the latest request counts, and the thread reports
// when it has nothing left to do (WaitIdle, for tests and benchmarks).
class LWaveRequests {
public:
    LWaveRequests() { m_idle.Set(); }
    // User-interface thread.
    void Request(int64_t start, int64_t length);
    // The width changed: the next view sets the scale again.
    void Rescale();
    void Clear();
    bool WaitIdle(int milliseconds) const { return m_idle.Wait(milliseconds); }
    void SetIdle() { m_idle.Set(); }

    // Worker thread: takes the request; false when it equals the one done, after which the
    // thread waits with WaitForWork.
    bool Take(int64_t& start, int64_t& length, bool& rescale, int64_t doneStart,
              int64_t doneLength);
    void WaitForWork(const LSignalObject& stop) const;

private:
    std::mutex m_lock;
    int64_t m_start = 0;
    int64_t m_length = 0;
    bool m_rescale = false;
    LSignalObject m_signal;
    LSignalObject m_idle;
};

class LWaveViewBase : public QWidget, protected LThread {
    Q_OBJECT
public:
    explicit LWaveViewBase(QWidget* parent);

    // Only the latest request counts; the thread takes it when it is free.
    void RequestView(int64_t start, int64_t length);
    // For tests and benchmarks: waits until the thread has done the latest request.
    bool WaitIdle(int milliseconds);
    LWaveMapping Mapping() const;
    int ColumnWidth() const;

signals:
    void notify(int code);

protected:
    // The window becomes enabled and the thread starts; the next request sets the scale.
    void StartDrawing();
    // The thread stops and the window is disabled (it paints gray).
    void StopDrawing();
    // The thread's work for a request that differs from the last one done (or after a resize).
    virtual void Draw(int64_t start, int64_t length, bool rescale) = 0;
    // Asks the user-interface thread to repaint (any thread).
    void PostUpdate();
    // White along the bottom and the right, black along the top and the left.
    static void PaintFrame(QPainter& painter, int width, int height);

    void ThreadFunction() override;
    void resizeEvent(QResizeEvent* event) override;

    mutable std::mutex m_drawLock; // the columns, the mapping and the height
    LWaveMapping m_map;
    int m_height = 1;

private:
    LWaveRequests m_requests;
};

} // namespace sonetto
