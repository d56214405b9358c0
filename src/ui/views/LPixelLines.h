#pragma once
// Lines drawn straight into a 32-bit image (QImage::Format_RGB32), clipped to a rectangle: the
// analysis graphs are painted many times a second, and QPainter's thin lines cost microseconds
// each. Ends are included. The image must not be copied or resized while this lives.

#include <algorithm>

#include <QImage>
#include <QRect>

namespace sonetto {

class LPixelLines {
public:
    LPixelLines(QImage& image, const QRect& clip)
        : m_bits(reinterpret_cast<QRgb*>(image.bits())), m_stride(image.bytesPerLine() / 4),
          m_clip(clip & image.rect()) {}

    QRgb* Row(int y) const { return m_bits + y * m_stride; }

    void Vertical(int x, int y0, int y1, QRgb colour) const {
        if (x < m_clip.left() || x > m_clip.right())
            return;
        const int to = std::min(y1, m_clip.bottom());
        for (int y = std::max(y0, m_clip.top()); y <= to; ++y)
            Row(y)[x] = colour;
    }

    void Horizontal(int y, int x0, int x1, QRgb colour) const {
        if (y < m_clip.top() || y > m_clip.bottom())
            return;
        const int from = std::max(x0, m_clip.left()), to = std::min(x1, m_clip.right());
        if (from <= to)
            std::fill(Row(y) + from, Row(y) + to + 1, colour);
    }

    // The border of a graph of width x height pixels (the client less one pixel each): white
    // along the bottom (row `height`) and the right (column `width`), black along the top and
    // the left.
    void Frame(int width, int height) const {
        Horizontal(height, 0, width, 0xFFFFFFFF);
        Vertical(width, 0, height, 0xFFFFFFFF);
        Horizontal(0, 0, width, 0xFF000000);
        Vertical(0, 0, height, 0xFF000000);
    }

private:
    QRgb* m_bits;
    qsizetype m_stride;
    QRect m_clip;
};

} // namespace sonetto
