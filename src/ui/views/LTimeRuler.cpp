/*
 * Draws a time scale whose step adapts to the zoom. LRulerTicks picks the step and places the
 * ticks from a wave mapping, a sample rate and a function that measures text, so it needs no
 * widget. LTimeRuler supplies these from its own size and font, and paintEvent draws the result.
 * SetView is the only input, and it repaints only on a change.
 */
#include "views/LTimeRuler.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "stream/LSoundTime.h"

namespace sonetto {
namespace {

struct Step {
    int64_t milliseconds;
    int minorTicks; // short ticks per step, the long one included
};

// Must stay in ascending order, since the search takes the first step that fits. {1000, 5} means a
// label each second and a short tick every 200 ms.
constexpr Step kSteps[] = {
    {1, 5},        {2, 4},        {5, 5},         {10, 5},        {20, 4},        {50, 5},
    {100, 5},      {200, 4},      {500, 5},       {1000, 5},      {2000, 4},      {5000, 5},
    {10000, 5},    {15000, 3},    {30000, 3},     {60000, 6},     {120000, 4},    {300000, 5},
    {600000, 5},   {900000, 3},   {1800000, 3},   {3600000, 6},   {7200000, 4},   {18000000, 5},
    {36000000, 5}, {86400000, 4}, {172800000, 4}, {432000000, 5}, {864000000, 5},
};

// The label of a time at a step: the displays' form with the decimals the step needs.
std::string Label(int64_t milliseconds, int64_t step) {
    // The time class is given 32 bits here, so longer times are capped instead of wrapping round.
    const LSoundTime time(static_cast<int32_t>(std::min<int64_t>(milliseconds, INT32_MAX)));
    // The coarsest form that still tells neighbouring labels apart is used: a 5000 ms step shows
    // seconds, 500 ms tenths and 2 ms milliseconds.
    if (step % 1000 == 0)
        return time.GetTextSeconds();
    if (step % 100 == 0)
        return time.GetTextTenths();
    if (step % 10 == 0)
        return time.GetText();
    return time.GetTextMilliseconds();
}

constexpr int kLabelGap = 12; // pixels between two labels at least

} // namespace

std::vector<LRulerTick> LRulerTicks(const LWaveMapping& mapping, int32_t sampleRate,
                                    const std::function<int(const std::string&)>& textWidth) {
    std::vector<LRulerTick> ticks;
    if (mapping.viewLength <= 0 || sampleRate <= 0 || mapping.scale <= 0)
        return ticks;
    const double pixelsPerMs = mapping.scale * sampleRate / 1000.0;
    // The time at the right end serves as the sample for the label width.
    const int64_t endMs = (mapping.viewStart + mapping.viewLength) * 1000 / sampleRate;
    // The longest step remains if none leaves enough room.
    const Step* step = std::end(kSteps) - 1;
    for (const Step& s : kSteps) {
        const int room = textWidth(Label(endMs, s.milliseconds)) + kLabelGap;
        // At 100 pixels a second and labels 40 pixels wide, 52 pixels are needed: 500 ms gives
        // only 50, so 1000 ms is taken.
        if (static_cast<double>(s.milliseconds) * pixelsPerMs >= room) {
            step = &s;
            break;
        }
    }
    // Short ticks closer than 4 pixels are left out; the long ones stay.
    const double minor = static_cast<double>(step->milliseconds) / step->minorTicks;
    const int minorTicks = minor * pixelsPerMs >= 4 ? step->minorTicks : 1;
    const double startMs = static_cast<double>(mapping.viewStart) * 1000.0 / sampleRate;
    // Tick k lies at k short-tick units; every minorTicks-th one is a long tick.
    const double unit = static_cast<double>(step->milliseconds) / minorTicks;
    // Starts at or just before the view. Each time is k times the unit rather than a running sum,
    // so rounding errors do not add up.
    for (int64_t k = static_cast<int64_t>(std::floor(startMs / unit));; ++k) {
        const double ms = static_cast<double>(k) * unit;
        // The time's own place, which may lie inside a frame when a frame is wider than a pixel.
        const double frame = ms * sampleRate / 1000.0;
        if (frame > static_cast<double>(mapping.viewStart + mapping.viewLength))
            break;
        const int64_t column = static_cast<int64_t>(frame * mapping.scale) - mapping.origin;
        // The first tick may lie before the view, and rounding may put one just outside the
        // columns; these are skipped without ending the loop.
        if (frame < static_cast<double>(mapping.viewStart) || column < 0 || column >= mapping.width)
            continue;
        const bool major = k % minorTicks == 0;
        // The extra pixel matches the border offset of the wave view, so ticks and waveform line
        // up at equal widths.
        ticks.push_back({static_cast<int>(column) + 1, major,
                         major ? Label(std::llround(ms), step->milliseconds) : std::string()});
        // Bounds the list whatever the mapping.
        if (ticks.size() > 4096)
            break;
    }
    return ticks;
}

LTimeRuler::LTimeRuler(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize LTimeRuler::sizeHint() const {
    return {400, fontMetrics().height() + 7};
}

void LTimeRuler::SetView(int64_t start, int64_t length, int32_t sampleRate) {
    if (start == m_start && length == m_length && sampleRate == m_rate)
        return;
    m_start = start;
    m_length = length;
    m_rate = sampleRate;
    update();
}

LWaveMapping LTimeRuler::Mapping() const {
    LWaveMapping map;
    // Leaves out one border pixel on each side, and keeps at least one column in a very narrow
    // widget.
    map.width = std::clamp(width() - 2, 1, kMaxWaveColumns);
    if (m_length > 0)
        map.SetView(m_start, m_length);
    return map;
}

std::vector<LRulerTick> LTimeRuler::Ticks() const {
    const QFontMetrics metrics = fontMetrics();
    return LRulerTicks(Mapping(), m_rate, [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    });
}

void LTimeRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget is declared opaque, so the whole background has to be filled here.
    painter.fillRect(rect(), palette().window());
    const int h = height();
    painter.setPen(palette().windowText().color());
    painter.drawLine(0, h - 1, width(), h - 1);
    const QFontMetrics metrics = fontMetrics();
    for (const LRulerTick& tick : Ticks()) {
        // Ticks stand on the base line, long ones 7 pixels high and short ones 4.
        painter.drawLine(tick.x, h - (tick.major ? 7 : 4), tick.x, h - 1);
        if (tick.major)
            painter.drawText(tick.x + 2, metrics.ascent() + 1, QString::fromStdString(tick.label));
    }
}

} // namespace sonetto
