#pragma once
// The window of one open document inside the main window's document area: the overview of the
// whole document (id80, with the part the main view shows framed), the time ruler, the main wave
// view of the zoomed range (id81) with the amplitude scale at its left, the marker strip (id90),
// and a bottom row with the position scroll bar (id82) and seven buttons: Zoom Out (id83), Zoom In
// (id84), Zoom Selection (id85), Zoom Full (id86), Vertical Zoom (id87) and the two display modes
// (id88, id89; only for a stereo document). The ruler, the main view and the marker strip share
// one horizontal mapping.
//
// The scroll bar's thumb is the visible part (as long against the track as the view against the
// document). Its arrows and track move the cursor two seconds, as ever; dragging the thumb moves
// the view, and the cursor to the same share of the document, inside the view. The mouse wheel
// over the main view, the ruler or the marker strip scrolls in time (also with Shift, and the
// sideways wheel); with Ctrl it zooms around the frame under the pointer.
//
// The document itself (LSEFile) belongs to the application controller; the window shows it and
// changes only its view range and display options. Everything the user does in the views goes
// out as signals, which the main window hands to the controller.

#include <cstdint>
#include <memory>
#include <vector>

#include <QWidget>

#include "views/LWaveColumns.h"

class QScrollBar;
class QToolButton;

namespace sonetto {

class LSEFile;
class LAmplitudeScale;
class LSEPlainWindow;
class LSEWaveWindow;
class LTimeRuler;

class LSEFileWindow : public QWidget {
    Q_OBJECT
public:
    explicit LSEFileWindow(LSEFile& file, QWidget* parent = nullptr);
    ~LSEFileWindow() override;

    LSEFile& File() const { return m_file; }
    LSEWaveWindow* Overview() const { return m_overview; }
    LSEWaveWindow* MainView() const { return m_main; }
    LSEPlainWindow* Markers() const { return m_markers; }
    QScrollBar* ScrollBar() const { return m_scroll; }
    LTimeRuler* Ruler() const { return m_ruler; }
    LAmplitudeScale* Scale() const { return m_scale; }

    // Restarts both wave views and the marker strip on the document as it is now (after an edit).
    void WavApply();
    // The document changed: a new picture when its audio did, else the positions and the view.
    void Redraw();
    // Stops the drawing threads (the document is about to go).
    void StopViews();

    // SetViewRange: the view limited to the document, then ApplyZoom.
    void SetViewRange(int64_t start, int64_t end);
    // Asks the main view and the marker strip for the document's view range.
    void ApplyZoom();
    void CmZoomIn();
    void CmZoomOut();
    void CmZoomToSelection();
    void CmZoomFull();
    void CmZoomVertical();
    void CmSetWavDisplayMode(int mode);
    // A command by id (5001 ... 5005, 5007, 5008).
    void RunCommand(int id);
    // Display-mode buttons only for a stereo document, the one of the current mode checked.
    void EnableWavDisplayOptions();
    // The scroll bar shows the view.
    void ShowViewOnScrollBar();

signals:
    // A wave view's selection: final when the button came up, changing while dragging.
    void selectionFinal(int32_t start, int32_t end, int32_t cursor);
    void selectionChanging(int32_t start, int32_t end);
    // The main view's drag-scan notices (4 ... 7).
    void dragScan(int code);
    // The scroll bar moved the cursor's target.
    void scrolled(int32_t frame);
    void contextMenuRequested(QPoint globalPosition);
    void displayOptionsChanged();
    void selectionMarkerMoved(int32_t a, int32_t b);
    void bookmarkClicked(int number);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void ViewNotice(LSEWaveWindow* view, int code);
    // The wheel over the main view's columns at x (the main view's coordinates).
    void Wheel(const QWheelEvent& event, int x);
    void ShowPositions();
    std::shared_ptr<LWaveData> MakeData() const;

    LSEFile& m_file;
    LSEWaveWindow* m_overview;
    LSEWaveWindow* m_main;
    LSEPlainWindow* m_markers;
    LTimeRuler* m_ruler;
    LAmplitudeScale* m_scale;
    QScrollBar* m_scroll;
    QToolButton* m_buttons[7] = {};
    // What the views were last started with, to tell an edit from a change of positions.
    std::vector<LWaveSegment> m_drawnSegments;
    int32_t m_drawnRate = 0;
    int m_drawnChannels = 0;
    bool m_started = false;
};

} // namespace sonetto
