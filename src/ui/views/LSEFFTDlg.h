#pragma once
// The spectrum view ("Frequency Analysis"), a child window of the main window's document area:
// the graph (id101) with a vertical scroll bar (id104) and the vertical zoom buttons (id103 in,
// id105 out) in a 26-pixel column on the right, and a horizontal scroll bar (id107) with the
// horizontal zoom buttons (id108 in, id106 out) and Zoom to Default (id109) in a 26-pixel row at
// the bottom. It shows the levels the controller hands it and reports when it closes.

#include <QWidget>

#include "effects/LSpectrumLevels.h"

class QScrollBar;
class QToolButton;

namespace sonetto {

class LFrequencyWindow;

class LSEFFTDlg : public QWidget {
    Q_OBJECT
public:
    explicit LSEFFTDlg(QWidget* parent = nullptr);

    void SetLevels(const LSpectrumLevels& levels);
    LFrequencyWindow* Graph() const { return m_graph; }

    QSize sizeHint() const override { return {560, 340}; }

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Zoom levels changed: the bars' pages and ranges, the buttons and the graph follow.
    void ApplyZoom(int horizontal, int vertical);
    void ShowHover(int x, int value);
    void Layout();

    LFrequencyWindow* m_graph;
    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    QToolButton* m_verticalIn;
    QToolButton* m_verticalOut;
    QToolButton* m_horizontalIn;
    QToolButton* m_horizontalOut;
    QToolButton* m_default;
};

} // namespace sonetto
