#pragma once
// The temporal view ("Temporal Frequency Analysis"), a child window of the main window's document
// area: the graph (id101), and in a 40-pixel column on the right, from the top, Zoom In to
// 0 - 4000 Hz (id103) and Zoom Out (id104) as push-like radio buttons, the brightness track bar
// (id105, 0 at the top is the brightest), Reselect (id102) and the grid toggle (id107); the status
// bar (id106) along the bottom shows the mouse read-out.
//
// It shows the controller's data and view state and hands every change of the controls to the
// controller (signals), which changes the state and asks it to show it again (Sync).

#include <cstdint>

#include <QWidget>

#include "effects/LTFFTData.h"
#include "effects/LTFFTGraph.h"

class QSlider;
class QStatusBar;
class QToolButton;

namespace sonetto {

class LTFFTWindow;

class LSETFFTDlg : public QWidget {
    Q_OBJECT
public:
    // `analysed` and `state` stay where they are while the window lives.
    LSETFFTDlg(const LTFFTData& analysed, const LTFFTViewState& state, QWidget* parent = nullptr);

    // The data or the state changed: controls and graph follow.
    void Sync();
    void SetPosition(int32_t frame);
    LTFFTWindow* Graph() const { return m_graph; }
    QStatusBar* StatusBar() const { return m_status; }

    QSize sizeHint() const override { return {600, 380}; }

signals:
    void zoomRequested(bool on);
    void brightnessChanged(int position);
    void gridToggled(bool on);
    void reselectRequested();
    // A click in the graph chose this frame of the analysed document.
    void clicked(int32_t frame);
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();

    const LTFFTViewState& m_state;
    LTFFTWindow* m_graph;
    QToolButton* m_reselect;
    QToolButton* m_zoomIn;
    QToolButton* m_zoomOut;
    QSlider* m_brightness;
    QStatusBar* m_status;
    QToolButton* m_grid;
};

} // namespace sonetto
