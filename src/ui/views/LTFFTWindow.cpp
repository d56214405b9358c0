/*
 * Paints the time-frequency picture with its grid, position line and border, and reports mouse
 * moves and clicks. Two images are kept: Picture renders the bare graph only when something it
 * depends on has changed, and paintEvent copies the needed part of it to a canvas and draws the
 * lines there. Moving the position line therefore never renders the graph again. The setters only
 * store a value and request a repaint.
 */
#include "views/LTFFTWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "views/LPixelLines.h"

namespace sonetto {

namespace {

// These values are written straight into RGB32 rows, whose top byte must be FF.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kDisabled = 0xFF808080;
constexpr QRgb kSecondLine = 0xFFB8860B;
constexpr QRgb kFrequencyLine = 0xFF708090;
constexpr QRgb kPositionLine = 0xFF00FF00;

} // namespace

LTFFTWindow::LTFFTWindow(const LTFFTData& analysed, QWidget* parent)
    : QWidget(parent), m_data(analysed) {
    setObjectName("id101");
    setMouseTracking(true);
    // Qt then does not clear the background, so paintEvent has to set each pixel of the area it is
    // given.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Built anew from the present size and zoom on each call, so no mapping can be left over from
// before a resize.
LTFFTGraph LTFFTWindow::Graph() const {
    return LTFFTGraph(m_data, width(), height(), m_zoomed);
}

void LTFFTWindow::VZoom(bool on) {
    if (on == m_zoomed)
        return;
    m_zoomed = on;
    update();
}

void LTFFTWindow::SetBrightness(int position) {
    if (position == m_brightness)
        return;
    m_brightness = position;
    update();
}

void LTFFTWindow::SetGrid(bool on) {
    if (on == m_grid)
        return;
    m_grid = on;
    update();
}

void LTFFTWindow::SetPosition(int32_t frame) {
    // Kept even when the line stays in its column, because after a resize or zoom the column is
    // worked out again from the frame.
    m_position = frame;
    const int32_t x = Graph().PositionPixel(frame);
    if (x == m_positionPixel)
        return;
    InvalidatePixels(m_positionPixel);
    m_positionPixel = x;
    InvalidatePixels(x);
}

void LTFFTWindow::InvalidatePixels(int32_t x) {
    update(QRect(x - 1, 0, 3, height()));
}

const QImage& LTFFTWindow::Picture() {
    const LTFFTGraph graph = Graph();
    // The brightness is compared as the factor, so slider positions that give the same factor
    // share one picture.
    const Made wanted{m_data.revision, graph.GetWidth(), graph.GetHeight(), m_zoomed,
                      LTFFTBrightness(m_brightness)};
    if (!(wanted == m_made)) {
        if (m_picture.width() != wanted.width || m_picture.height() != wanted.height)
            m_picture = QImage(wanted.width, wanted.height, QImage::Format_RGB32);
        // A new QImage has undefined pixels and a reused one still holds the old picture.
        m_picture.fill(Qt::black);
        // Render steps from row to row in pixels, hence the bytes per line divided by 4.
        graph.Render(wanted.factor, reinterpret_cast<uint32_t*>(m_picture.bits()),
                     m_picture.bytesPerLine() / 4);
        m_made = wanted;
    }
    return m_picture;
}

void LTFFTWindow::paintEvent(QPaintEvent* event) {
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_RGB32);
    // A widget without width or height gives a null image with no rows to write.
    if (m_canvas.isNull())
        return;
    const LTFFTGraph graph = Graph();
    const int w = graph.GetWidth(), h = graph.GetHeight();
    // Only the area to paint is made again, from the kept picture.
    const QRect area = event->rect() & m_canvas.rect();
    // Only a graph disabled itself is grey: the main window is disabled while the computation
    // runs, and the graph shows the columns done so far meanwhile.
    const bool disabled = testAttribute(Qt::WA_ForceDisabled);
    if (disabled)
        m_canvas.fill(kDisabled);
    const LPixelLines lines(m_canvas, area);
    if (!disabled) {
        const QImage& picture = Picture();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRgb* line = lines.Row(y) + area.left();
            std::fill(line, line + area.width(), kBlack);
            // The graph may be smaller than the widget; what lies outside it stays black.
            if (y < h && area.left() < w) {
                const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                std::copy(from + area.left(), from + std::min(area.right() + 1, w), line);
            }
        }
        // The size may have changed since the last position report.
        m_positionPixel = graph.PositionPixel(m_position);
        if (m_grid) {
            for (int32_t x : graph.SecondColumns())
                lines.Vertical(x, 0, h - 1, kSecondLine);
            for (int32_t y : graph.ThousandHertzRows())
                lines.Horizontal(y, 0, w - 1, kFrequencyLine);
        }
        // Drawn after the grid, so that a grid line in the same column does not hide it.
        lines.Vertical(m_positionPixel, 0, h - 1, kPositionLine);
    }
    lines.Frame(w, h);
    QPainter painter(this);
    painter.drawImage(area.topLeft(), m_canvas, area);
}

void LTFFTWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseMoved(at.x(), at.y());
}

void LTFFTWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    emit clicked(Graph().FrameAtClick(event->position().toPoint().x()));
}

} // namespace sonetto
