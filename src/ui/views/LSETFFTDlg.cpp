/*
 * Lays out a time-frequency graph with its zoom, brightness, grid and reselect controls and a
 * status bar for the hover text. The controls do not change the graph themselves: each emits a
 * signal, and Sync brings the values in m_state to both the controls and the graph. SetPosition is
 * the short way for a moving position and leaves the controls alone.
 */
#include "views/LSETFFTDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

#include "views/LTFFTWindow.h"
#include "windows/LArtwork.h"

namespace sonetto {

namespace {

constexpr int kColumn = 40; // the right column
constexpr int kButton = 26; // each button's height

// The parent owns the button returned. The id becomes its object name, such as "id102".
QToolButton* Button(QWidget* parent, int id, const char* image, const char* tooltip,
                    bool checkable) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString("id%1").arg(id));
    button->setIcon(LArtwork(image));
    button->setToolTip(tooltip);
    button->setCheckable(checkable);
    return button;
}

} // namespace

LSETFFTDlg::LSETFFTDlg(const LTFFTData& analysed, const LTFFTViewState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_graph(new LTFFTWindow(analysed, this)),
      m_reselect(Button(this, 102, "TFFTReselectIcon",
                        "Reselect this analysis region in the audio waveform", false)),
      m_zoomIn(Button(this, 103, "TFFTZoomInIcon", "Zoom In to the 0 - 4000Hz range", true)),
      m_zoomOut(Button(this, 104, "TFFTZoomOutIcon", "Zoom Out to see the full graph", true)),
      m_brightness(new QSlider(Qt::Vertical, this)), m_status(new QStatusBar(this)),
      m_grid(Button(this, 107, "TFFTGridIcon", "Toggle the gridlines on or off", true)) {
    setObjectName("LMC");
    setWindowTitle("Temporal Frequency Analysis");
    auto* zoom = new QButtonGroup(this);
    // In an exclusive group, checking one button releases the other, and clicking the checked one
    // leaves it checked. That is why Sync checks just the one that applies.
    zoom->setExclusive(true);
    zoom->addButton(m_zoomIn);
    zoom->addButton(m_zoomOut);
    m_brightness->setObjectName("id105");
    m_brightness->setToolTip("Change the brightness level of the graph");
    m_brightness->setRange(0, 100);
    m_brightness->setSingleStep(1);
    m_brightness->setPageStep(15);
    // With a range of 0 to 100 this puts marks at both ends and in the middle.
    m_brightness->setTickInterval(50);
    m_brightness->setTickPosition(QSlider::TicksBothSides);
    // 0 at the top, and the keys move the thumb the way their arrows point.
    m_brightness->setInvertedAppearance(true);
    m_brightness->setInvertedControls(true);
    m_status->setObjectName("id106");
    m_status->setSizeGripEnabled(false);

    // The zoom buttons use clicked, which setChecked does not emit, so Sync can check them without
    // sending a request. The slider and the grid button below use signals that also fire on
    // changes made in code.
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { emit zoomRequested(true); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { emit zoomRequested(false); });
    connect(m_brightness, &QSlider::valueChanged, this, &LSETFFTDlg::brightnessChanged);
    connect(m_grid, &QToolButton::toggled, this, &LSETFFTDlg::gridToggled);
    connect(m_reselect, &QToolButton::clicked, this, &LSETFFTDlg::reselectRequested);
    connect(m_graph, &LTFFTWindow::clicked, this, &LSETFFTDlg::clicked);
    // The graph supplies the text for the point under the mouse, so the status bar follows every
    // move it reports.
    connect(m_graph, &LTFFTWindow::mouseMoved, this, [this](int x, int y) {
        m_status->showMessage(QString::fromStdString(m_graph->Graph().HoverText(x, y)));
    });
    Sync();
}

// Puts m_state into the controls and the graph. It is also the last step of the constructor, so
// the window starts out showing the state it was given.
void LSETFFTDlg::Sync() {
    {
        // Without the blockers, setValue and setChecked would send brightnessChanged and
        // gridToggled as if the user had made the change.
        const QSignalBlocker quiet(m_brightness);
        m_brightness->setValue(m_state.brightness);
    }
    {
        const QSignalBlocker quiet(m_grid);
        m_grid->setChecked(m_state.grid);
    }
    (m_state.zoomed ? m_zoomIn : m_zoomOut)->setChecked(true);
    m_graph->VZoom(m_state.zoomed);
    m_graph->SetBrightness(m_state.brightness);
    m_graph->SetGrid(m_state.grid);
    m_graph->SetPosition(m_state.position);
    // New data (a recompute): the picture is made again.
    m_graph->update();
}

// m_state is not written here, so a later Sync shows whatever position m_state holds by then.
void LSETFFTDlg::SetPosition(int32_t frame) {
    m_graph->SetPosition(frame);
}

void LSETFFTDlg::resizeEvent(QResizeEvent*) {
    Layout();
}

// Four button heights, 104 pixels, are taken off for the two buttons above the track bar and the
// two below it. At 600 by 400 with a status bar of 22, the graph is 560 by 378, the bar runs from
// y = 52 to 326, and the grid button ends at 378, right on the status bar. In a low window the bar
// shrinks to nothing first.
void LSETFFTDlg::Layout() {
    const int w = width(), h = height();
    const int statusHeight = m_status->sizeHint().height();
    const int graphHeight = std::max(0, h - statusHeight);
    const int graphWidth = std::max(0, w - kColumn);
    m_graph->setGeometry(0, 0, graphWidth, graphHeight);
    m_status->setGeometry(0, graphHeight, w, statusHeight);
    m_zoomIn->setGeometry(graphWidth, 0, kColumn, kButton);
    m_zoomOut->setGeometry(graphWidth, kButton, kColumn, kButton);
    // The track bar down to 52 pixels above the status bar, then Reselect and the grid.
    const int barHeight = std::max(0, graphHeight - 4 * kButton);
    m_brightness->setGeometry(graphWidth, 2 * kButton, kColumn, barHeight);
    m_reselect->setGeometry(graphWidth, 2 * kButton + barHeight, kColumn, kButton);
    m_grid->setGeometry(graphWidth, 3 * kButton + barHeight, kColumn, kButton);
}

// The close is accepted before closed goes out, so listeners hear of it when it is already
// decided.
void LSETFFTDlg::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

} // namespace sonetto
