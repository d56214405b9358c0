/*
 * Works out where the marks of an amplitude scale go and paints them beside a wave view.
 * LAmplitudeMarks does all the arithmetic from its arguments alone; the widget adds three display
 * flags and its font. Marks are computed anew for each paint, so a setter only has to store its
 * flag and ask for a repaint. A left click flips the unit and then reports it by signal.
 */
#include "views/LAmplitudeScale.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace sonetto {
namespace {

// Candidate marks, largest first, as fractions of full scale.
constexpr double kPercent[] = {100, 75, 50, 25};
// Used when the edge stands for an eighth of full scale, so 12.5 is the edge itself.
constexpr double kPercentZoomed[] = {12.5, 10, 7.5, 5, 2.5};
constexpr int kDecibels[] = {0, -3, -6, -9, -12, -18, -24, -30, -36, -42, -48, -60};

// Whole numbers lose the decimal: 75 gives "75%" and 12.5 gives "12.5%".
std::string PercentText(double percent) {
    char text[16];
    if (percent == std::floor(percent))
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
    else
        std::snprintf(text, sizeof text, "%.1f%%", percent);
    return text;
}

} // namespace

// Picks levels from the largest down, drops those whose labels would touch, then mirrors the rest
// below the middle. For height 200 the middle is 100, and 75% becomes byte 191, offset 191 * 200 /
// 512 = 74, so its marks lie at 26 and 175.
std::vector<LScaleMark> LAmplitudeMarks(int height, bool verticalZoom, bool decibels,
                                        bool leftRight, int textHeight) {
    // As the wave view draws a peak: a column byte b (255 at the displayed full scale) reaches
    // from the middle to mid - (b * h) / 512 above and mid + (b * h) / 512 + 1 below.
    const int h = std::max(height, 1);
    const int mid = h >> 1;
    const double range = verticalZoom ? 0.125 : 1.0; // of full scale, at the edge
    struct Level {
        double fraction; // of full scale
        std::string label;
    };
    std::vector<Level> levels;
    if (decibels) {
        for (int db : kDecibels) {
            // The small margin keeps a level right on the edge from being lost to rounding. With
            // vertical zoom -18 dB is 0.1259 of full scale, just over the limit, so the zoomed
            // scale starts at -24 dB.
            const double fraction = std::pow(10.0, db / 20.0);
            if (fraction <= range * 1.0001)
                levels.push_back({fraction, std::to_string(db) + " dB"});
        }
    } else {
        // The two arrays differ in length, so both are wrapped in spans to give the conditional
        // one type.
        for (double percent : verticalZoom ? std::span<const double>(kPercentZoomed)
                                           : std::span<const double>(kPercent))
            levels.push_back({percent / 100.0, PercentText(percent)});
    }
    std::vector<LScaleMark> marks;
    marks.push_back({mid, decibels ? "-inf dB" : "0%"});
    // -h can't be a real position, because kept marks have y of 0 or more; it stands for "none
    // yet".
    int last = -h; // the last mark kept above the middle
    std::vector<std::pair<int, std::string>> upper;
    for (const Level& level : levels) {
        const int offset = static_cast<int>(std::lround(level.fraction / range * 255.0)) * h / 512;
        const int y = mid - offset;
        // A mark needs a label's height to the middle and to the last kept mark. Skipping goes on
        // to the smaller levels: at height 200 with labels 25 high, 100% (y 1) and 75% (y 26)
        // stay, 50% (y 50) is dropped and 25% (y 75) fits again.
        if (offset < textHeight || (last != -h && y - last < textHeight))
            continue;
        upper.push_back({offset, level.label});
        last = y;
    }
    for (const auto& [offset, label] : upper) {
        marks.push_back({mid - offset, label});
        std::string below = label;
        // Decibel labels are the same in both halves, since their minus means below full scale,
        // not a negative sample.
        if (!decibels && !leftRight)
            below = "-" + label;
        marks.push_back({mid + offset + 1, below});
    }
    return marks;
}

LAmplitudeScale::LAmplitudeScale(QWidget* parent) : QWidget(parent) {
    // Qt doesn't clear the background with this attribute, so paintEvent must fill the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip("Amplitude: click to switch between percent and dB");
    setCursor(Qt::PointingHandCursor);
}

void LAmplitudeScale::SetDisplay(bool verticalZoom, bool leftRight) {
    if (verticalZoom == m_verticalZoom && leftRight == m_leftRight)
        return;
    m_verticalZoom = verticalZoom;
    m_leftRight = leftRight;
    update();
}

// Doesn't emit unitChanged, so setting the unit from code isn't reported as a user's switch.
void LAmplitudeScale::SetDecibels(bool decibels) {
    if (decibels == m_decibels)
        return;
    m_decibels = decibels;
    update();
}

int LAmplitudeScale::PreferredWidth() const {
    const QFontMetrics metrics = fontMetrics();
    return std::max(metrics.horizontalAdvance("-100%"), metrics.horizontalAdvance("-inf dB")) + 10;
}

std::vector<LScaleMark> LAmplitudeScale::Marks() const {
    // One less than the widget's height: at 201 pixels the lower 100% mark lands on row 200, the
    // last one.
    return LAmplitudeMarks(height() - 1, m_verticalZoom, m_decibels, m_leftRight,
                           fontMetrics().height());
}

void LAmplitudeScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int w = width();
    painter.setPen(palette().windowText().color());
    painter.drawLine(w - 1, 0, w - 1, height());
    const QFontMetrics metrics = fontMetrics();
    const int half = metrics.height() / 2;
    for (const LScaleMark& mark : Marks()) {
        painter.drawLine(w - 5, mark.y, w - 1, mark.y);
        const QString text = QString::fromStdString(mark.label);
        // Centres the label on its tick but keeps it inside the widget. The inner max keeps the
        // upper bound from going below 0 when the widget is lower than a label.
        const int y = std::clamp(mark.y - half, 0, std::max(0, height() - metrics.height()));
        painter.drawText(QRect(0, y, w - 6, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                         text);
    }
}

void LAmplitudeScale::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    SetDecibels(!m_decibels);
    // Sent after the switch, so a slot that asks Decibels() gets the new unit.
    emit unitChanged(m_decibels);
}

} // namespace sonetto
