#pragma once
// The curve editor of the envelope and equalizer dialogs (control 101): a PointList drawn as a
// yellow polyline with a small square on each point, over a dark area whose top-right corner
// shows a caption the dialog sets.
//
// The curve's 0 ... 255 in x and y span the drawing area, y upwards. A left press on a point (or
// within 4 units of it both ways) takes it for dragging; elsewhere it adds a point there, in x
// order, while the curve has fewer than 63. Dragging keeps the first point at x = 0, the last at
// x = 255 and every other between its neighbours. A right press deletes the point under it,
// except the first and the last. Hovered reports the curve position under the mouse while it
// moves (also during a drag, with the dragged point's new place); DragEnded follows every release.

#include <QWidget>

#include "effects/PointList.h"

namespace sonetto {

class LBrainWaveWindow : public QWidget {
    Q_OBJECT
public:
    // The editor never lets a curve grow past this many points.
    static constexpr int kMaxEditPoints = 63;
    // How near the mouse must be to a point (in curve units, both ways) to take it.
    static constexpr int kPickUnits = 4;

    explicit LBrainWaveWindow(QWidget* parent = nullptr);

    const PointList& Curve() const { return m_curve; }
    void SetCurve(const PointList& curve);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // With a sunken edge the drawing area is one pixel narrower and lower.
    void SetSunken(bool sunken);

    // The drawing area: the widget's size (less the edge), within 1 ... 2048.
    int AreaWidth() const;
    int AreaHeight() const;
    // Where a curve position is drawn, and the curve position of a pixel (within 0 ... 255).
    QPoint PixelOf(int x, int y) const;
    PointList::Point PositionAt(QPoint pixel) const;
    // The first point within kPickUnits of a position, or -1.
    int PointNear(PointList::Point position) const;

signals:
    void Hovered(int x, int y);
    void DragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Insert(PointList::Point position);
    void Delete(int index);
    void MoveSelected(PointList::Point position);

    PointList m_curve;
    QString m_caption;
    bool m_sunken = false;
    int m_selected = -1; // the point being dragged
};

} // namespace sonetto
