#pragma once
// The small wave view of the record dialog and the player dialogs: one magnitude per column from
// any sound source, drawn symmetrically, with the cursor; a click sets the cursor there and
// reports notify(2). Its thread fills the columns for the latest view request.

#include <cstdint>
#include <mutex>
#include <vector>

#include <QWidget>

#include "views/LSEWaveWindow.h"

namespace sonetto {

class LWaveWindow : public QWidget, protected LThread {
    Q_OBJECT
public:
    explicit LWaveWindow(QWidget* parent = nullptr);
    ~LWaveWindow() override;

    void Start(LSoundSource source);
    void Stop();
    void RequestView(int64_t start, int64_t length);
    void SetCursorRange(int64_t start, int64_t length);
    void SetDataLength(int64_t frames);
    int64_t CursorStart() const { return m_cursorStart; }

    bool WaitIdle(int milliseconds);
    std::vector<uint8_t> Magnitudes() const;

signals:
    void notify(int code);

protected:
    void ThreadFunction() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    mutable std::mutex m_drawLock;
    uint8_t m_magnitude[kMaxWaveColumns] = {};
    LWaveMapping m_map;
    int m_height = 1;
    LSoundSource m_source;
    LWaveRequests m_requests;
    int64_t m_cursorStart = 0;
    int64_t m_cursorLength = 0;
    int64_t m_dataLength = 0;
};

} // namespace sonetto
