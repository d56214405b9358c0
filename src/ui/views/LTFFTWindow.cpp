#include "views/LTFFTWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "views/LWaveViewBase.h"

namespace sonetto {

namespace {

const QColor kSecondLine(184, 134, 11);
const QColor kFrequencyLine(112, 128, 144);
const QColor kPositionLine(0, 255, 0);

} // namespace

LTFFTWindow::LTFFTWindow(const LTFFTData& analysed, QWidget* parent)
    : QWidget(parent), m_data(analysed) {
    setObjectName("id101");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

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
    const Made wanted{m_data.revision, graph.GetWidth(), graph.GetHeight(), m_zoomed,
                      LTFFTBrightness(m_brightness)};
    if (!(wanted == m_made)) {
        if (m_picture.width() != wanted.width || m_picture.height() != wanted.height)
            m_picture = QImage(wanted.width, wanted.height, QImage::Format_RGB32);
        m_picture.fill(Qt::black);
        graph.Render(wanted.factor, reinterpret_cast<uint32_t*>(m_picture.bits()),
                     m_picture.bytesPerLine() / 4);
        m_made = wanted;
    }
    return m_picture;
}

void LTFFTWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const LTFFTGraph graph = Graph();
    const int w = graph.GetWidth(), h = graph.GetHeight();
    if (!isEnabled()) {
        painter.fillRect(rect(), QColor(128, 128, 128));
        LWaveViewBase::PaintFrame(painter, w - 1, h);
        return;
    }
    // The size may have changed since the last position report.
    m_positionPixel = graph.PositionPixel(m_position);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::black);
    painter.drawImage(area.topLeft(), Picture(), area);
    if (m_grid) {
        painter.setPen(kSecondLine);
        for (int32_t x : graph.SecondColumns())
            if (x + 1 >= area.left() && x - 1 <= area.right())
                painter.drawLine(x, 0, x, h - 1);
        painter.setPen(kFrequencyLine);
        for (int32_t y : graph.ThousandHertzRows())
            painter.drawLine(0, y, w - 1, y);
    }
    painter.setPen(kPositionLine);
    painter.drawLine(m_positionPixel, 0, m_positionPixel, h - 1);
    LWaveViewBase::PaintFrame(painter, w - 1, h);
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
