#include "views/LFrequencyWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include <vector>

#include "views/LWaveViewBase.h"

namespace sonetto {

namespace {

const QColor kBackground(64, 64, 64);  // the dark grey stock brush
const QColor kDisabled(128, 128, 128); // the grey one
const QColor kHundredHertz(105, 105, 105);
const QColor kSixDecibels(112, 128, 144);
const QColor kThousandHertz(186, 186, 186);
const QColor kChannelColours[2] = {QColor(0, 192, 255), QColor(255, 64, 64)};

} // namespace

LFrequencyWindow::LFrequencyWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("id101");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_levels.levels.fill(LSpectrumLevels::kFloor);
}

void LFrequencyWindow::SetLevels(const LSpectrumLevels& levels) {
    m_levels = levels;
    update();
}

void LFrequencyWindow::SetZoom(int horizontal, int vertical) {
    m_graph.SetZoom(horizontal, vertical);
    update();
}

void LFrequencyWindow::SetScroll(int horizontal, int vertical) {
    m_graph.SetScroll(horizontal, vertical);
    update();
}

QRect LFrequencyWindow::CaptionStrip() const {
    return QRect(width() - 120, 2, 120, 14);
}

void LFrequencyWindow::SetCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    update(CaptionStrip());
}

void LFrequencyWindow::resizeEvent(QResizeEvent*) {
    m_graph.SetClientSize(width(), height());
}

void LFrequencyWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseMoved(at.x(), m_graph.HoverValue(at.y()));
}

void LFrequencyWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = m_graph.GetWidth();
    const int h = m_graph.GetHeight();
    if (!isEnabled()) {
        painter.fillRect(rect(), kDisabled);
        LWaveViewBase::PaintFrame(painter, w - 1, h);
        return;
    }
    painter.fillRect(rect(), kBackground);
    const int32_t rate = m_levels.sampleRate;
    const auto frequencyLines = [&](int step, const QColor& colour) {
        painter.setPen(colour);
        for (int64_t f = step; f < rate / 2; f += step)
            if (const auto x = m_graph.PixelOfFrequency(f, rate))
                painter.drawLine(*x, 0, *x, h - 1);
    };
    frequencyLines(100, kHundredHertz);
    painter.setPen(kSixDecibels);
    for (int32_t db = 6; db <= 126; db += 6) {
        const int64_t y = m_graph.HeightOf(-db);
        if (y >= 0 && y < h)
            painter.drawLine(0, int(y), w - 1, int(y));
    }
    frequencyLines(1000, kThousandHertz);

    // The curves, each through every pixel column, down to the bottom edge where its own level
    // is at the floor.
    std::vector<QPoint> points(static_cast<size_t>(w));
    std::vector<int32_t> bins(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        bins[static_cast<size_t>(x)] = m_graph.BinAt(x);
    for (int channel = 0; channel < (m_levels.twoChannels ? 2 : 1); ++channel) {
        for (int x = 0; x < w; ++x) {
            const int64_t y =
                m_graph.CurveRow(m_levels.Level(channel, bins[static_cast<size_t>(x)]));
            points[static_cast<size_t>(x)] =
                QPoint(x, int(std::clamp<int64_t>(y, -0x4000, 0x4000 + int64_t{h})));
        }
        painter.setPen(kChannelColours[channel]);
        painter.drawPolyline(points.data(), w);
    }

    if (!m_caption.isEmpty()) {
        painter.setPen(Qt::white);
        const QRect box(0, 2, width() - 20, 14);
        painter.drawText(box, Qt::AlignRight | Qt::AlignTop, m_caption);
    }
    LWaveViewBase::PaintFrame(painter, w - 1, h);
}

} // namespace sonetto
