/*
 * Surrounds the spectrum graph with scroll bars and zoom buttons and keeps them in step with it.
 * The graph holds the zoom and scroll state; buttons change it through ApplyZoom, which then
 * refits the bars, while a moved bar sends its position straight to the graph. Mouse moves come
 * back from the graph as a signal, and ShowHover turns them into the caption that the graph draws.
 * Levels from outside are handed on unchanged.
 */
#include "views/LSEFFTDlg.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include "effects/LSpectrumGraph.h"
#include "views/LFrequencyWindow.h"
#include "windows/LArtwork.h"

namespace sonetto {

namespace {

constexpr int kStrip = 26; // the width of the right column and the height of the bottom row

QToolButton* Button(QWidget* parent, int id, const char* image, const char* tooltip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString("id%1").arg(id));
    button->setIcon(LArtwork(image));
    button->setToolTip(tooltip);
    return button;
}

// Line steps of 1, page steps of the page plus one (not below 0), the thumb where it is dragged.
void StepLikeTheGraph(QScrollBar* bar, int action) {
    // Qt emits actionTriggered before it takes over the new value, so value() is still the old
    // position and setSliderPosition below replaces the step that Qt had chosen.
    const int page = bar->pageStep();
    int position = bar->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        position += 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        position -= 1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        // With a page of 50, a page step from 10 asks for 61, and one back from 30 stops at 0.
        position += page + 1;
        break;
    case QAbstractSlider::SliderPageStepSub:
        position = std::max(0, position - page - 1);
        break;
    // Dragging and jumps to either end keep the position Qt has set.
    default:
        return;
    }
    bar->setSliderPosition(std::clamp(position, bar->minimum(), bar->maximum()));
}

QScrollBar* ScrollBar(QWidget* parent, Qt::Orientation orientation, int id, const char* tooltip) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString("id%1").arg(id));
    bar->setToolTip(tooltip);
    QObject::connect(bar, &QScrollBar::actionTriggered, bar,
                     [bar](int action) { StepLikeTheGraph(bar, action); });
    return bar;
}

} // namespace

LSEFFTDlg::LSEFFTDlg(QWidget* parent)
    : QWidget(parent), m_graph(new LFrequencyWindow(this)),
      m_vertical(
          ScrollBar(this, Qt::Vertical, 104, "Click to scroll the frequency window vertically")),
      m_horizontal(ScrollBar(this, Qt::Horizontal, 107,
                             "Click to scroll the frequency window horizontally")),
      m_verticalIn(Button(this, 103, "FFTVerticalZoomInIcon", "Vertical Zoom In")),
      m_verticalOut(Button(this, 105, "FFTVerticalZoomOutIcon", "Vertical Zoom Out")),
      m_horizontalIn(Button(this, 108, "FFTHorizontalZoomInIcon", "Horizontal Zoom In")),
      m_horizontalOut(Button(this, 106, "FFTHorizontalZoomOutIcon", "Horizontal Zoom Out")),
      m_default(Button(this, 109, "FFTZoomDefaultIcon", "Zoom to Default")) {
    setObjectName("LMC");
    setWindowTitle("Frequency Analysis");
    // Steps from the zoom the graph holds now, so the dialog needs no copy of its own.
    const auto zoomBy = [this](int horizontal, int vertical) {
        const LSpectrumGraph& g = m_graph->Graph();
        ApplyZoom(g.GetHorizontalZoom() + horizontal, g.GetVerticalZoom() + vertical);
    };
    connect(m_verticalIn, &QToolButton::clicked, this, [zoomBy] { zoomBy(0, 1); });
    connect(m_verticalOut, &QToolButton::clicked, this, [zoomBy] { zoomBy(0, -1); });
    connect(m_horizontalIn, &QToolButton::clicked, this, [zoomBy] { zoomBy(1, 0); });
    connect(m_horizontalOut, &QToolButton::clicked, this, [zoomBy] { zoomBy(-1, 0); });
    connect(m_default, &QToolButton::clicked, this, [this] { ApplyZoom(0, 0); });
    // SetScroll takes both positions, so a move of either bar sends the pair.
    for (QScrollBar* bar : {m_horizontal, m_vertical})
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { m_graph->SetScroll(m_horizontal->value(), m_vertical->value()); });
    connect(m_graph, &LFrequencyWindow::mouseMoved, this, &LSEFFTDlg::ShowHover);
    // Gives the bars their first ranges and the buttons their first enabled state; it has to
    // follow the creation of all of them.
    ApplyZoom(0, 0);
}

void LSEFFTDlg::SetLevels(const LSpectrumLevels& levels) {
    m_graph->SetLevels(levels);
}

void LSEFFTDlg::ApplyZoom(int horizontal, int vertical) {
    m_graph->SetZoom(horizontal, vertical);
    const LSpectrumGraph& g = m_graph->Graph();
    // Read back from the graph and not taken from the arguments, so bars and buttons follow the
    // zoom it really holds.
    const int hz = g.GetHorizontalZoom(), vz = g.GetVerticalZoom();
    // A bar of 0 ... 100 with page p reaches 100 - p + 1, the graph's own scroll limit.
    const auto setBar = [](QScrollBar* bar, int zoom) {
        // A smaller range can move the bar's value. Unblocked, that would send the graph a scroll
        // position while the other bar still has its old range.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, LSpectrumGraph::ScrollLimit(zoom));
        bar->setPageStep(LSpectrumGraph::ScrollPage(zoom));
        bar->setSingleStep(1);
    };
    setBar(m_horizontal, hz);
    setBar(m_vertical, vz);
    // Makes up for the blocked signals: both bars are fitted now, and the graph gets their final
    // positions once.
    m_graph->SetScroll(m_horizontal->value(), m_vertical->value());
    m_verticalIn->setEnabled(vz < LSpectrumGraph::kMaxZoom);
    // Zoom 0 is the lowest step the buttons reach, and also the default.
    m_verticalOut->setEnabled(vz >= 1);
    m_horizontalIn->setEnabled(hz < LSpectrumGraph::kMaxZoom);
    m_horizontalOut->setEnabled(hz >= 1);
}

void LSEFFTDlg::ShowHover(int x, int value) {
    const LSpectrumGraph& g = m_graph->Graph();
    // The column is turned into a frequency with the sample rate of the levels on show, so the
    // caption matches the drawn curve.
    const int64_t frequency = g.FrequencyAt(x, m_graph->Levels().sampleRate);
    m_graph->SetCaption(QString("%1 Hz, %2 dB").arg(frequency).arg(g.LevelAtValue(value)));
}

void LSEFFTDlg::resizeEvent(QResizeEvent*) {
    Layout();
}

void LSEFFTDlg::Layout() {
    const int w = width(), h = height();
    // Limited to 0, as a window smaller than the strips would give negative sizes.
    const int graphWidth = std::max(0, w - kStrip), graphHeight = std::max(0, h - kStrip);
    m_graph->setGeometry(0, 0, graphWidth, graphHeight);
    // The right column: the bar down to 52 pixels above the bottom row, then zoom in and out.
    const int barHeight = std::max(0, graphHeight - 2 * kStrip);
    // In a window of 400 x 300 the graph is 374 x 274, this bar is 222 high, and the buttons
    // follow at 222 and 248.
    m_vertical->setGeometry(graphWidth, 0, kStrip, barHeight);
    m_verticalIn->setGeometry(graphWidth, barHeight, kStrip, kStrip);
    m_verticalOut->setGeometry(graphWidth, barHeight + kStrip, kStrip, kStrip);
    // The bottom row: the bar, then zoom in, zoom out and the default.
    const int barWidth = std::max(0, w - 3 * kStrip);
    m_horizontal->setGeometry(0, graphHeight, barWidth, kStrip);
    m_horizontalIn->setGeometry(barWidth, graphHeight, kStrip, kStrip);
    m_horizontalOut->setGeometry(barWidth + kStrip, graphHeight, kStrip, kStrip);
    m_default->setGeometry(barWidth + 2 * kStrip, graphHeight, kStrip, kStrip);
}

void LSEFFTDlg::closeEvent(QCloseEvent* event) {
    event->accept();
    // Sent while the close event is still being handled, so the window still exists when receivers
    // run.
    emit closed();
}

} // namespace sonetto
