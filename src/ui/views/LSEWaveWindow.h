#pragma once
// The waveform view of a document: one upper and one lower peak byte per pixel column, filled by
// its own thread from the document's samples (close zoom) or from the cuts' peak files (far zoom,
// more than 256 frames a column), painted with the selection, the cursor, bookmarks and regions.
// Mouse drags become selections, reported through notify(code):
//   2 button released: selection and cursor final      8 the selection changed during a drag
//   4 / 5 the pointer passed / came back over the right edge while dragging
//   6 / 7 the same at the left edge
// The file window holds two: the overview (the whole document) and the main view.
//
// The thread reads only the private copy given to Start, so edits of the document never race
// with drawing. View requests are taken by the thread (only the latest counts); a scroll at the
// same scale recomputes only the columns it uncovers.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "views/LWaveViewBase.h"

namespace sonetto {

// Notification codes of the wave views.
inline constexpr int kWaveSelectionFinal = 2;
inline constexpr int kWaveDragRight = 4;
inline constexpr int kWaveDragRightBack = 5;
inline constexpr int kWaveDragLeft = 6;
inline constexpr int kWaveDragLeftBack = 7;
inline constexpr int kWaveSelectionChanging = 8;

// A bookmark at a time and a region between two times (milliseconds), as the views draw them.
struct LWaveRegion {
    int32_t startMs;
    int32_t endMs;
};

class LSEWaveWindow : public LWaveViewBase {
    Q_OBJECT
public:
    explicit LSEWaveWindow(QWidget* parent = nullptr);
    ~LSEWaveWindow() override;

    // Starts drawing a document (a copy): the window becomes enabled, the next view request sets
    // the scale.
    void Start(std::shared_ptr<const LWaveData> data, int displayMode, bool verticalZoom);
    // Stops the thread and drops the copy; the window is disabled and paints gray.
    void Stop();

    void SetDataLength(int64_t frames);
    void SetCursorRange(int64_t start, int64_t length);
    void SetSelectionStart(int64_t frame);
    void SetSelectionEnd(int64_t frame);
    void SetBookmarks(std::vector<int32_t> milliseconds);
    void SetRegions(std::vector<LWaveRegion> regions);
    // The overview marks the part of the document the main view shows with a frame; start >= end
    // marks nothing.
    void SetVisibleRange(int64_t start, int64_t end);

    int64_t SelectionStart() const { return m_selectionStart; }
    int64_t SelectionEnd() const { return m_selectionEnd; }
    int64_t CursorStart() const { return m_cursorStart; }
    // True while the mouse button is held on the view (a selection being dragged).
    bool IsDragging() const { return m_captured; }

    // Copies of the columns as the thread left them.
    std::vector<uint8_t> Upper() const;
    std::vector<uint8_t> Lower() const;
    // How many columns the thread computed since the last call (a scroll recomputes fewer).
    int TakeComputedColumns();

    QSize sizeHint() const override { return {400, 120}; }

protected:
    void Draw(int64_t start, int64_t length, bool rescale) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Applies a view under the draw lock; returns the columns to recompute.
    std::pair<int, int> ApplyView(int64_t start, int64_t length);
    void Fill(int first, int last);
    int64_t FrameAt(int x) const;
    void UpdateColumns(int64_t frameA, int64_t frameB);
    void Post(int code);

    uint8_t m_upper[kMaxWaveColumns] = {}; // under the draw lock
    uint8_t m_lower[kMaxWaveColumns] = {};

    std::shared_ptr<const LWaveData> m_data;
    LSoundSource m_reader;
    int m_displayMode = kWavePosNeg;
    bool m_verticalZoom = false;

    std::atomic<int> m_computed{0};
    std::atomic<int> m_dragScroll{0}; // 0, 4 or 6

    // user-interface thread only
    int64_t m_dataLength = 0;
    int64_t m_cursorStart = 0;
    int64_t m_cursorLength = 0;
    std::atomic<int64_t> m_selectionStart{0};
    std::atomic<int64_t> m_selectionEnd{0};
    int64_t m_anchor = 0;
    bool m_startEdge = false;
    bool m_endEdge = false;
    bool m_captured = false;
    std::vector<int32_t> m_bookmarks;
    std::vector<LWaveRegion> m_regions;
    int64_t m_visibleStart = 0;
    int64_t m_visibleEnd = 0;
};

} // namespace sonetto
