#pragma once
// The temporal graph (control id101 of the temporal view): the time-frequency picture of the
// controller's data, with the whole-second and 1000 Hz grid, the position line and the border.
//
// The picture is an image made again only when the data (its revision), the size, the zoom or the
// brightness change; painting copies the part of it that needs painting and draws the grid, the
// line and the border over it. A move of the position line repaints only the three-pixel strips
// around its old and its new column.

#include <cstdint>

#include <QImage>
#include <QWidget>

#include "effects/LTFFTData.h"
#include "effects/LTFFTGraph.h"

namespace sonetto {

class LTFFTWindow : public QWidget {
    Q_OBJECT
public:
    // `analysed` stays where it is while the window lives.
    LTFFTWindow(const LTFFTData& analysed, QWidget* parent = nullptr);

    // The full range (off) or 0 - 4000 Hz (on); nothing when it already is so.
    void VZoom(bool on);
    // The brightness slider position (0 ... 100) and the grid.
    void SetBrightness(int position);
    void SetGrid(bool on);
    // The position line at a frame of the document.
    void SetPosition(int32_t frame);
    bool IsZoomed() const { return m_zoomed; }
    int32_t PositionPixel() const { return m_positionPixel; }

    // The mappings at the present size and zoom.
    LTFFTGraph Graph() const;
    // The picture as it is now (made again first when out of date).
    const QImage& Picture();

signals:
    // The mouse moved to (x, y).
    void mouseMoved(int x, int y);
    // The button came up over column x: the document frame chosen there.
    void clicked(int32_t frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void InvalidatePixels(int32_t x);

    const LTFFTData& m_data;
    bool m_zoomed = false;
    bool m_grid = true;
    int m_brightness = 25;
    int32_t m_position = 0;
    int32_t m_positionPixel = 0;
    QImage m_picture;
    QImage m_canvas; // the picture with the grid, the line and the border, where painted
    // What the picture was made from.
    struct Made {
        uint32_t revision = 0;
        int width = -1, height = -1;
        bool zoomed = false;
        int32_t factor = -1;
        bool operator==(const Made&) const = default;
    } m_made;
};

} // namespace sonetto
