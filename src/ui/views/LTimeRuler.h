#pragma once
// The time ruler above a file window's main wave view, on the view's own pixel mapping: a long
// tick with its time at each step and short ticks between. The step is the smallest of a fixed
// series (1 ms, 2 ms, 5 ms, ... 1 s, 2 s, 5 s, 10 s, 15 s, 30 s, 1 min, ... 1 h, ...) at which the
// labels do not run into each other, so the ticks follow the zoom. Labels are in the time form of
// the main window's displays ("h:mm:ss.mmm"), written with as many decimals as the step needs
// ("0:01:30" at whole seconds, "0:01:30.5" at tenths).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "views/LWaveColumns.h"

namespace sonetto {

struct LRulerTick {
    int x;             // in the view's coordinates: column + 1, as the wave view draws it
    bool major;        // a long tick with a label
    std::string label; // empty for the short ticks
};

// The ticks of a view at a rate; `textWidth` gives a label's width in pixels. None without a
// view (length 0) or rate.
std::vector<LRulerTick> LRulerTicks(const LWaveMapping& mapping, int32_t sampleRate,
                                    const std::function<int(const std::string&)>& textWidth);

class LTimeRuler : public QWidget {
    Q_OBJECT
public:
    explicit LTimeRuler(QWidget* parent = nullptr);

    // The main view's range and the document's rate; the width follows the widget's.
    void SetView(int64_t start, int64_t length, int32_t sampleRate);
    // The ticks as now drawn (tests).
    std::vector<LRulerTick> Ticks() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LWaveMapping Mapping() const;

    int64_t m_start = 0;
    int64_t m_length = 0;
    int32_t m_rate = 0;
};

} // namespace sonetto
