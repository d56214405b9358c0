#pragma once
// The amplitude scale at the side of a file window's main wave view, on the view's own vertical
// mapping: the middle line is silence, the top and bottom edges full scale (or an eighth of it
// with vertical zoom). Marks are in percent of full scale or in dB below it (the setting
// "Settings"/"AmplitudeScaleDecibels"; a click on the scale switches and stores it), as many as
// fit without their labels touching. In the left/right display mode both halves count upwards
// from the middle (left channel above, right below); otherwise the lower half is negative.

#include <string>
#include <vector>

#include <QWidget>

namespace sonetto {

struct LScaleMark {
    int y; // in the view's coordinates
    std::string label;
};

// The marks of a view `height` pixels high (the wave view's own height, as it maps peaks); a
// label takes `textHeight` pixels.
std::vector<LScaleMark> LAmplitudeMarks(int height, bool verticalZoom, bool decibels,
                                        bool leftRight, int textHeight);

class LAmplitudeScale : public QWidget {
    Q_OBJECT
public:
    explicit LAmplitudeScale(QWidget* parent = nullptr);

    void SetDisplay(bool verticalZoom, bool leftRight);
    bool Decibels() const { return m_decibels; }
    void SetDecibels(bool decibels);
    std::vector<LScaleMark> Marks() const;
    // Wide enough for the widest label.
    int PreferredWidth() const;

signals:
    // The user switched between percent and dB.
    void unitChanged(bool decibels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_verticalZoom = false;
    bool m_leftRight = false;
    bool m_decibels = false;
};

} // namespace sonetto
