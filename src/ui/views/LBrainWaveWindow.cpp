/*
 * Lets the user edit a curve of points in 0 ... 255 units with the mouse, and draws it. A left
 * press finds or inserts a point and keeps its index in m_selected; moves drag that point, and a
 * release sets the index back to -1. PixelOf and PositionAt convert between curve units and
 * pixels, both from the same drawing area, so what is drawn and what is picked agree. The points
 * stay in x order, which both inserting and dragging rely on.
 */
#include "views/LBrainWaveWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace sonetto {

namespace {

constexpr int kMaxArea = 2048;
// The stock brushes of the drawing: dark grey enabled, grey disabled.
const QColor kEnabledBack(64, 64, 64);
const QColor kDisabledBack(128, 128, 128);
const QColor kCurve(255, 255, 0);

// The mouse can leave the widget during a drag, and without the clamp a value such as -3 would
// wrap to 253 in a byte.
uint8_t Unit(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

LBrainWaveWindow::LBrainWaveWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("id101");
    // Delivers moves with no button held, which the hover cursor and Hovered need.
    setMouseTracking(true);
    m_curve = PointList::Flat();
}

// Validates the editor's own copy, not the caller's curve. The selection is dropped because its
// index belonged to the old points.
void LBrainWaveWindow::SetCurve(const PointList& curve) {
    m_curve = curve;
    m_curve.Validate();
    m_selected = -1;
    update();
}

void LBrainWaveWindow::SetCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void LBrainWaveWindow::SetSunken(bool sunken) {
    m_sunken = sunken;
    update();
}

// The lower bound of 1 keeps PositionAt from dividing by zero in a collapsed widget.
int LBrainWaveWindow::AreaWidth() const {
    return std::clamp(width() - (m_sunken ? 1 : 0), 1, kMaxArea);
}

int LBrainWaveWindow::AreaHeight() const {
    return std::clamp(height() - (m_sunken ? 1 : 0), 1, kMaxArea);
}

// A curve unit is 1/256 of the area. At width 512, x = 255 is drawn at pixel 510; y is turned
// over, so 255 lies on row 0.
QPoint LBrainWaveWindow::PixelOf(int x, int y) const {
    return {(x * AreaWidth()) >> 8, ((255 - y) * AreaHeight()) >> 8};
}

// Reverses PixelOf, but only to whole units: at width 128, x = 101 is drawn at pixel 50, which
// reads back as 100.
PointList::Point LBrainWaveWindow::PositionAt(QPoint pixel) const {
    return {Unit((pixel.x() * 256) / AreaWidth()), Unit(255 - (pixel.y() * 256) / AreaHeight())};
}

// Tests a square around each point, not a circle; where points overlap, the lowest index wins.
int LBrainWaveWindow::PointNear(PointList::Point position) const {
    const auto points = m_curve.Used();
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].x - position.x) <= kPickUnits &&
            std::abs(points[i].y - position.y) <= kPickUnits)
            return static_cast<int>(i);
    return -1;
}

// The caller must make sure there is room for one more point. The new point is left selected, so
// the same press can go on to drag it.
void LBrainWaveWindow::Insert(PointList::Point position) {
    const int count = m_curve.nPoints;
    // After the last point whose x is not beyond the new one, and never before the first.
    int at = 0;
    for (int i = 0; i < count; ++i)
        if (m_curve.points[size_t(i)].x <= position.x)
            at = i + 1;
    // With points at x = 0, 100 and 255, a new one at 100 goes to index 2, behind its equal. The
    // bound by `count` matters for an empty curve, where the index must be 0.
    at = std::min(std::max(at, 1), count);
    // Runs from the end down, so that no point is overwritten before it has been moved up.
    for (int i = count; i > at; --i)
        m_curve.points[size_t(i)] = m_curve.points[size_t(i - 1)];
    m_curve.points[size_t(at)] = position;
    m_curve.nPoints = static_cast<uint8_t>(count + 1);
    m_selected = at;
}

// Closes the gap by moving the later points down. The mouse handler keeps the first and last
// points from getting here.
void LBrainWaveWindow::Delete(int index) {
    const int count = m_curve.nPoints;
    for (int i = index; i + 1 < count; ++i)
        m_curve.points[size_t(i)] = m_curve.points[size_t(i + 1)];
    m_curve.nPoints = static_cast<uint8_t>(count - 1);
}

// Needs a valid m_selected, which mouseMoveEvent checks. An inner point may reach a neighbour's x
// but not pass it: between 40 and 90, a drag to 120 stops at 90. Only y is free for the end
// points.
void LBrainWaveWindow::MoveSelected(PointList::Point position) {
    const int last = m_curve.nPoints - 1;
    PointList::Point& point = m_curve.points[size_t(m_selected)];
    if (m_selected == 0)
        point.x = 0;
    else if (m_selected == last)
        point.x = 255;
    else
        point.x = std::clamp(position.x, m_curve.points[size_t(m_selected - 1)].x,
                             m_curve.points[size_t(m_selected + 1)].x);
    point.y = position.y;
}

void LBrainWaveWindow::mousePressEvent(QMouseEvent* event) {
    const PointList::Point position = PositionAt(event->position().toPoint());
    const int near = PointNear(position);
    if (event->button() == Qt::LeftButton) {
        // Stays -1 when nothing is near and the curve is full, so the moves that follow drag
        // nothing.
        m_selected = near;
        if (near < 0 && m_curve.nPoints < kMaxEditPoints)
            Insert(position);
        update();
    } else if (event->button() == Qt::RightButton) {
        // `near > 0` rules out both the first point and the -1 of a miss.
        if (near > 0 && near < m_curve.nPoints - 1) {
            Delete(near);
            update();
        }
    }
}

void LBrainWaveWindow::mouseMoveEvent(QMouseEvent* event) {
    PointList::Point position = PositionAt(event->position().toPoint());
    if ((event->buttons() & Qt::LeftButton) && m_selected >= 0 && m_selected < m_curve.nPoints) {
        MoveSelected(position);
        // Takes the point's place after the limits were applied, so Hovered reports where the
        // point is and not where the mouse is.
        position = m_curve.points[size_t(m_selected)];
        update();
    } else if (!event->buttons()) {
        setCursor(PointNear(position) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    emit Hovered(position.x, position.y);
}

void LBrainWaveWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        m_selected = -1;
        emit DragEnded();
    }
}

// A disabled editor shows plain gray without curve or caption; the sunken edge is drawn in either
// state.
void LBrainWaveWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = AreaWidth(), h = AreaHeight();
    if (!isEnabled()) {
        painter.fillRect(rect(), kDisabledBack);
    } else {
        painter.fillRect(QRect(0, 0, w, h), kEnabledBack);
        painter.setPen(Qt::white);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(QRect(0, 2, w - 4, h - 2), Qt::AlignRight | Qt::AlignTop, m_caption);
        painter.setPen(kCurve);
        const auto points = m_curve.Used();
        QPolygon line;
        for (const PointList::Point& point : points)
            line << PixelOf(point.x, point.y);
        painter.drawPolyline(line);
        // With a one-pixel pen this outline covers nine pixels each way, which centres it on the
        // point.
        for (const QPoint& p : line)
            painter.drawRect(p.x() - 4, p.y() - 4, 8, 8);
    }
    // Uses the full widget size: the white lines fall on the last row and column, which the area
    // leaves free when sunken, and the black ones lie over its first row and column.
    if (m_sunken) {
        painter.setPen(Qt::black);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(Qt::white);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
}

} // namespace sonetto
