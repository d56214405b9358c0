#pragma once
// The spectrum graph (control id101 of the spectrum view): one curve of levels per channel over a
// logarithmic frequency axis, on a grid of 100 Hz, 1000 Hz and 6 dB lines, with the hover caption
// at the top right. The mappings are LSpectrumGraph's; this widget draws and reports the mouse.

#include <QImage>
#include <QString>
#include <QWidget>

#include "effects/LSpectrumGraph.h"
#include "effects/LSpectrumLevels.h"

namespace sonetto {

class LFrequencyWindow : public QWidget {
    Q_OBJECT
public:
    explicit LFrequencyWindow(QWidget* parent = nullptr);

    // New levels, rate and channel flag: the whole graph is drawn again.
    void SetLevels(const LSpectrumLevels& levels);
    const LSpectrumLevels& Levels() const { return m_levels; }
    // Zoom levels and scroll positions; the offsets follow and the graph is drawn again.
    void SetZoom(int horizontal, int vertical);
    void SetScroll(int horizontal, int vertical);
    const LSpectrumGraph& Graph() const { return m_graph; }
    // The hover caption; only its strip at the top right is drawn again.
    void SetCaption(const QString& caption);
    const QString& Caption() const { return m_caption; }

    // The strip the caption occupies: from 120 pixels left of the right edge to the edge, rows
    // 2 ... 15.
    QRect CaptionStrip() const;

signals:
    // The mouse moved to column x; `value` is the graph's vertical value there (HoverValue).
    void mouseMoved(int x, int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    LSpectrumLevels m_levels;
    LSpectrumGraph m_graph;
    QString m_caption;
    QImage m_canvas; // the whole graph, drawn at every paint and copied where needed
};

} // namespace sonetto
