/*
 * Paints a level meter of horizontal bands, with an optional dB scale below them. GreenEnd and
 * RedEnd map a level to an x position and serve both the bands and the scale marks, which keeps
 * the two lined up. The setters store a value and request a repaint only if it changed. Both the
 * painting and the choice of marks depend on ScaleHeight and ScaleFont, so the strip and its
 * labels agree in size.
 */
#include "views/LDBDisplay.h"

#include <QEvent>
#include <QFontInfo>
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
    // Of the four columns the last is the dark gap, and the top row of the other three is lighter.
    // The tile repeats from the widget's origin, so green and red segments keep the same rhythm.
    painter.fillRect(3, 0, 1, 8, dark);
    painter.fillRect(0, 0, 3, 1, bright.lighter(130));
    return QBrush(tile);
}

QString ScaleText(int decibels) {
    return decibels > 0 ? QString("+%1").arg(decibels) : QString::number(decibels);
}

} // namespace

LDBDisplay::LDBDisplay(QWidget* parent)
    : QWidget(parent), m_green(SegmentBrush(QColor(40, 220, 40), QColor(10, 90, 10))),
      m_red(SegmentBrush(QColor(235, 30, 30), QColor(100, 10, 10))) {
    // Qt won't clear the background, so each branch of paintEvent has to fill the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 8);
}

void LDBDisplay::SetLevels(const std::vector<int8_t>& levels) {
    if (levels == m_levels)
        return;
    m_levels = levels;
    update();
}

// The width spans 48 dB, from -36 to +12. At width 97, -24 dB gives 12 * 96 / 48 = 24, and levels
// from 0 dB up stop at 72. Levels below -36, such as -127, come out negative and become 0.
int LDBDisplay::GreenEnd(int level, int width) {
    const int x = (std::min(level, 0) + 36) * (width - 1) / 48;
    return std::max(0, x);
}

// Goes on past 0 dB: at width 97, +6 dB gives 84 and +12 dB gives 96; anything louder stays at 96.
int LDBDisplay::RedEnd(int level, int width) {
    const int x = (level + 36) * (width - 1) / 48;
    return std::clamp(x, 0, width - 1);
}

void LDBDisplay::SetScaleShown(bool shown) {
    if (shown == m_scale)
        return;
    m_scale = shown;
    // m_scale must be set before this, as ScaleHeight() returns 0 while the scale is hidden.
    setMinimumHeight(shown ? ScaleHeight() + 6 : 8);
    update();
}

QFont LDBDisplay::ScaleFont() const {
    QFont small = font();
    // QFontInfo gives a pixel size even when the font was set in points, where QFont::pixelSize()
    // would return -1.
    small.setPixelSize(std::max(8, QFontInfo(font()).pixelSize() * 3 / 4));
    return small;
}

int LDBDisplay::ScaleHeight() const {
    return m_scale ? QFontMetrics(ScaleFont()).height() + 2 : 0;
}

// Goes from left to right and drops a mark, tick included, if its label would start before `free`.
// At width 97 with labels 20 wide, -36 ends at 24 with its gap, so -24 (from 14) is dropped, -12
// and 0 fit, and +12, pushed left to 76, is dropped.
std::vector<LDBDisplay::ScaleMark> LDBDisplay::ScaleMarks() const {
    std::vector<ScaleMark> marks;
    if (!m_scale)
        return marks;
    const QFontMetrics metrics(ScaleFont());
    int free = 0; // the first x a label may use
    for (int db : {-36, -24, -12, 0, 12}) {
        const int x = db <= 0 ? GreenEnd(db, width()) : RedEnd(db, width());
        const int half = metrics.horizontalAdvance(ScaleText(db)) / 2;
        const int left = std::clamp(x - half, 0, std::max(0, width() - 2 * half - 1));
        if (left < free)
            continue;
        marks.push_back({x, db});
        free = left + 2 * half + 4;
    }
    return marks;
}

void LDBDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int scale = ScaleHeight();
    const int h = height() - scale;
    const int n = static_cast<int>(m_levels.size());
    if (n == 0 || !isEnabled()) {
        painter.fillRect(rect(), QColor(128, 128, 128));
    } else {
        painter.fillRect(rect(), Qt::black);
        // Leaves the last row for the white line.
        const int bands = h - 1;
        for (int i = 0; i < n; ++i) {
            // Multiplying before dividing makes each band start where the one before ends: 20 rows
            // for 3 channels give 0-6, 6-13 and 13-20.
            const int top = bands * i / n;
            const int bottom = bands * (i + 1) / n; // exclusive
            const int level = m_levels[static_cast<size_t>(i)];
            const int green = GreenEnd(level, w);
            if (green > 0)
                painter.fillRect(QRect(0, top, green, bottom - top), m_green);
            if (level > 0) {
                const int red = RedEnd(level, w);
                // On a narrow meter both ends can fall on the same pixel: at width 20, +1 dB and 0
                // dB both give 14, and no red is drawn.
                if (red > green)
                    painter.fillRect(QRect(green, top, red - green, bottom - top), m_red);
            }
        }
    }
    painter.setPen(Qt::white);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    if (scale == 0)
        return;
    painter.fillRect(0, h, w, scale, palette().window());
    painter.setPen(palette().windowText().color());
    painter.setFont(ScaleFont());
    const QFontMetrics metrics(ScaleFont());
    for (const ScaleMark& mark : ScaleMarks()) {
        painter.drawLine(mark.x, h, mark.x, h + 2);
        const QString text = ScaleText(mark.decibels);
        const int half = metrics.horizontalAdvance(text) / 2;
        // Must match the formula in ScaleMarks(), which decided on these positions that the labels
        // fit.
        const int left = std::clamp(mark.x - half, 0, std::max(0, w - 2 * half - 1));
        painter.drawText(left, h + 1 + metrics.ascent(), text);
    }
}

// paintEvent picks gray or black by isEnabled(), so a change of that state needs a repaint.
void LDBDisplay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace sonetto
