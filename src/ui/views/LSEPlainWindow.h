#pragma once
// The marker strip of a file window, under the main wave view and on its scale: the cursor, the
// ends of the selection, bookmarks and regions as small triangles. Hovering reports which marker
// is under the pointer (for the tooltips), the selection's end markers can be dragged, and a click
// on a bookmark asks to go there. Its thread only takes the view (scale and origin) of the latest
// request; no samples are read.

#include <cstdint>
#include <vector>

#include <QString>

#include "views/LSEWaveWindow.h"
#include "views/LWaveViewBase.h"

namespace sonetto {

class LSEPlainWindow : public LWaveViewBase {
    Q_OBJECT
public:
    explicit LSEPlainWindow(QWidget* parent = nullptr);
    ~LSEPlainWindow() override;

    void Start(int32_t sampleRate);
    void Stop();

    void SetCursor(int64_t frame);
    void SetSelection(int64_t start, int64_t end);
    void SetBookmarks(std::vector<int32_t> milliseconds);
    void SetRegions(std::vector<LWaveRegion> regions);

    // Tooltip texts: a bookmark's time and name, a region start (">") or end ("<").
    enum class Marker { kBookmark, kRegionStart, kRegionEnd };
    static QString TooltipText(Marker marker, const QString& time, const QString& name);

signals:
    // Over bookmark / region start / region end number n (from 1), at a position in the strip.
    void overMarker(sonetto::LSEPlainWindow::Marker marker, int number, QPoint position);
    void overNothing();
    // A click on bookmark n: go to it.
    void bookmarkClicked(int number);
    // A selection end dragged to `frame`; the other end stays at `fixed`.
    void selectionDragged(int64_t frame, int64_t fixed);

protected:
    void Draw(int64_t start, int64_t length, bool rescale) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int64_t FrameOf(int32_t ms) const;
    // The marker under x (within 3 pixels): kind and number, or number 0.
    std::pair<Marker, int> MarkerAt(int x) const;
    bool NearColumn(int x, int64_t frame) const;

    int32_t m_rate = 44100;
    int64_t m_cursor = 0;
    int64_t m_selectionStart = 0;
    int64_t m_selectionEnd = 0;
    std::vector<int32_t> m_bookmarks;
    std::vector<LWaveRegion> m_regions;
    bool m_hover = false;
    int m_hoverBookmark = 0;
    bool m_dragging = false;
    int64_t m_dragFixed = 0;
};

} // namespace sonetto
