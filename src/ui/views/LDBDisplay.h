#pragma once
// A level meter with one band per channel: green from the left edge (-36 dB) up to the level, with
// 0 dB at three quarters of the width, red from there for levels above 0 dB (+12 dB reaches the
// right edge), black for the rest. With no channel, or when disabled, the meter is gray. With its
// scale shown, a strip under the bands marks -36, -24, -12, 0 and +12 dB.

#include <cstdint>
#include <vector>

#include <QBrush>
#include <QWidget>

namespace sonetto {

class LDBDisplay : public QWidget {
    Q_OBJECT
public:
    explicit LDBDisplay(QWidget* parent = nullptr);

    // One dB level per channel (signed bytes as the player reports them; -127 is silence).
    void SetLevels(const std::vector<int8_t>& levels);
    const std::vector<int8_t>& Levels() const { return m_levels; }
    void SetScaleShown(bool shown);
    // The dB marks of the scale with their x positions, as far as their labels fit side by side.
    struct ScaleMark {
        int x;
        int decibels;
    };
    std::vector<ScaleMark> ScaleMarks() const;

    // The right end of the green part and of the red part for a level, at a width.
    static int GreenEnd(int level, int width);
    static int RedEnd(int level, int width);

    QSize sizeHint() const override { return {120, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int ScaleHeight() const;
    QFont ScaleFont() const;

    std::vector<int8_t> m_levels;
    bool m_scale = false;
    QBrush m_green; // "LDBGreen"
    QBrush m_red;   // "LDBRed"
};

} // namespace sonetto
