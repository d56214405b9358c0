#include "views/LDBDisplay.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace sonetto {
namespace {

// The meter's segments: a bright bar with a dark gap every few pixels, like a row of lamps.
QBrush SegmentBrush(QColor bright, QColor dark) {
    QPixmap tile(4, 8);
    tile.fill(bright);
    QPainter painter(&tile);
    painter.fillRect(3, 0, 1, 8, dark);
    painter.fillRect(0, 0, 3, 1, bright.lighter(130));
    return QBrush(tile);
}

} // namespace

LDBDisplay::LDBDisplay(QWidget* parent)
    : QWidget(parent), m_green(SegmentBrush(QColor(40, 220, 40), QColor(10, 90, 10))),
      m_red(SegmentBrush(QColor(235, 30, 30), QColor(100, 10, 10))) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 8);
}

void LDBDisplay::SetLevels(const std::vector<int8_t>& levels) {
    if (levels == m_levels)
        return;
    m_levels = levels;
    update();
}

int LDBDisplay::GreenEnd(int level, int width) {
    const int x = (std::min(level, 0) + 36) * (width - 1) / 48;
    return std::max(0, x);
}

int LDBDisplay::RedEnd(int level, int width) {
    const int x = (level + 36) * (width - 1) / 48;
    return std::clamp(x, 0, width - 1);
}

void LDBDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int n = static_cast<int>(m_levels.size());
    if (n == 0 || !isEnabled()) {
        painter.fillRect(rect(), QColor(128, 128, 128));
    } else {
        painter.fillRect(rect(), Qt::black);
        const int bands = h - 1;
        for (int i = 0; i < n; ++i) {
            const int top = bands * i / n;
            const int bottom = bands * (i + 1) / n; // exclusive
            const int level = m_levels[static_cast<size_t>(i)];
            const int green = GreenEnd(level, w);
            if (green > 0)
                painter.fillRect(QRect(0, top, green, bottom - top), m_green);
            if (level > 0) {
                const int red = RedEnd(level, w);
                if (red > green)
                    painter.fillRect(QRect(green, top, red - green, bottom - top), m_red);
            }
        }
    }
    painter.setPen(Qt::white);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
}

void LDBDisplay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace sonetto
