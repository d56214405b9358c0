/*
 * Converts between the places of a time-frequency picture and the pixels that show it, then paints
 * it. Across, a pixel column becomes a frame offset within the range and then a data column; down,
 * a row becomes a bin, with the highest visible bin at the top. The grid, the mouse read-out and
 * the painting are built on these truncating integer conversions, so going there and back can lose
 * a little. The graph holds a reference to the data but fixes its visible bin count on
 * construction, so the data must outlive it and a newly prepared range needs a new graph.
 */
#include "effects/LTFFTGraph.h"

#include <algorithm>
#include <cstdio>

#include "effects/LSpectrumLevels.h"
#include "stream/LSoundTime.h"

namespace sonetto {

int32_t LTFFTBrightness(int position) {
    const int p = std::clamp(position, 0, 99);
    // Position 25 gives 75 * 0.01 * 255 = 191.25, so 191. Stopping at 99 leaves a factor of 2, so
    // the last position still lets strong magnitudes show.
    return static_cast<int32_t>((100 - p) * 0.01 * 255);
}

uint32_t LTFFTColour(int32_t index) {
    const int32_t v = std::clamp(index, 0, 255);
    // The three ramps meet without a jump: index 100 gives (0, 72, 128), 160 gives (64, 128, 128),
    // and from 192 up all three are equal, ending at 254.
    const int32_t red = v <= 127 ? 0 : 2 * (v - 128);
    const int32_t green = v <= 64    ? 0
                          : v <= 127 ? 2 * (v - 64)
                          : v <= 191 ? 128
                                     : 128 + 2 * (v - 192);
    const int32_t blue = v <= 64 ? 2 * v : v <= 191 ? 128 : 128 + 2 * (v - 192);
    return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

int32_t LTFFTColourIndex(uint32_t value, int32_t brightness) {
    // At factor 191 a magnitude of 500 gives index 139, and everything from 912 up shares index
    // 255.
    const int64_t index = (int64_t{value} * std::clamp(brightness, 0, 255) * 96) >> 16;
    return static_cast<int32_t>(std::min<int64_t>(index, 255));
}

// Width, height and visible bins are each held at 1 or more because the mappings divide by them.
LTFFTGraph::LTFFTGraph(const LTFFTData& data, int64_t clientWidth, int64_t clientHeight,
                       bool zoomed)
    : m_data(data),
      m_width(static_cast<int32_t>(std::clamp<int64_t>(clientWidth - 1, 1, INT32_MAX))),
      m_height(static_cast<int32_t>(std::clamp<int64_t>(clientHeight - 1, 1, INT32_MAX))),
      m_visibleBins(std::max<int32_t>(1, data.bins)) {
    // BinOfFrequency uses only the data, so it can be called before the view is complete. At 44100
    // Hz and order 11 the zoom keeps 4000 * 2048 / 44100 = 185 bins.
    if (zoomed)
        m_visibleBins = std::max<int32_t>(1, BinOfFrequency(4000));
}

int64_t LTFFTGraph::FramesAt(int64_t x) const {
    return std::min<int64_t>(m_data.length, x * m_data.length / m_width);
}

int32_t LTFFTGraph::ColumnOfFrame(int64_t offset) const {
    if (m_data.length <= 0 || m_data.columns <= 0)
        return 0;
    // The offset L is a valid input, from the right edge, and would give column C; the clamp turns
    // it into the last column.
    const int64_t column = offset * m_data.columns / m_data.length;
    return static_cast<int32_t>(std::clamp<int64_t>(column, 0, m_data.columns - 1));
}

int64_t LTFFTGraph::FirstFrameOf(int64_t column) const {
    if (m_data.columns <= 0)
        return 0;
    // Equal to the frame at which Process starts reading this column. Column C gives L, which
    // Render needs as the end of the last column.
    return std::min<int64_t>(m_data.length, column * m_data.length / m_data.columns);
}

int32_t LTFFTGraph::PixelOfFrame(int64_t offset) const {
    if (m_data.length <= 0)
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(m_width, offset * m_width / m_data.length));
}

int32_t LTFFTGraph::BinAtRow(int64_t y) const {
    const int64_t v = m_visibleBins;
    return static_cast<int32_t>(std::min(v, v * (m_height - y) / m_height));
}

int32_t LTFFTGraph::ReadBinAtRow(int64_t y) const {
    // Without zoom the top row stands for bin B, one past the end of a column; read unclamped, it
    // would fetch the next column's bin 0.
    return std::clamp(BinAtRow(y), 0, std::max(0, m_data.bins - 1));
}

int64_t LTFFTGraph::RowOfBin(int64_t bin) const {
    return std::min<int64_t>(m_height, m_height * (m_visibleBins - bin) / m_visibleBins);
}

int32_t LTFFTGraph::BinOfFrequency(int64_t frequency) const {
    if (m_data.sampleRate < 1)
        return 0;
    // Shifting before dividing keeps the precision. Truncation shows on the way back: 4000 Hz
    // gives bin 185, which FrequencyOfBin reports as 3983 Hz.
    const int64_t bin = (frequency << m_data.order) / m_data.sampleRate;
    return static_cast<int32_t>(std::clamp<int64_t>(bin, 0, std::max(0, m_data.bins - 1)));
}

int64_t LTFFTGraph::FrequencyOfBin(int64_t bin) const {
    return (bin * m_data.sampleRate) >> m_data.order;
}

int32_t LTFFTGraph::PositionPixel(int64_t frame) const {
    int64_t offset = frame - m_data.start;
    // Taken as unsigned: a position before the range goes to its end.
    if (offset < 0 || offset > m_data.length)
        offset = m_data.length;
    return PixelOfFrame(offset);
}

int32_t LTFFTGraph::FrameAtClick(int64_t x) const {
    const int64_t frames = FramesAt(std::clamp<int64_t>(x, 0, m_width));
    return static_cast<int32_t>(m_data.start + std::min<int64_t>(m_data.length, frames));
}

std::vector<int32_t> LTFFTGraph::SecondColumns() const {
    std::vector<int32_t> columns;
    const int64_t rate = std::max(m_data.sampleRate, 1);
    for (int64_t s = m_data.startSecond; s <= m_data.endSecond; ++s) {
        const int64_t offset = s * rate - m_data.start;
        // The first second is truncated and may lie before the range: for frames 50000 to 100000
        // at 44100 Hz, second 1 falls at -5900 and is dropped, second 2 at 38200 is kept.
        if (offset >= 0)
            columns.push_back(PixelOfFrame(std::min<int64_t>(m_data.length, offset)));
    }
    return columns;
}

std::vector<int32_t> LTFFTGraph::ThousandHertzRows() const {
    std::vector<int32_t> rows;
    for (int64_t f = 1000; f < m_data.sampleRate / 2; f += 1000) {
        const int64_t row = RowOfBin(BinOfFrequency(f));
        // With the zoom on, frequencies above the view give negative rows.
        if (row >= 0)
            rows.push_back(static_cast<int32_t>(row));
    }
    return rows;
}

uint16_t LTFFTGraph::ValueAt(int64_t x, int64_t y) const {
    if (m_data.columns <= 0)
        return 0;
    const int64_t frames = FramesAt(std::clamp<int64_t>(x, 0, m_width));
    const int32_t column = ColumnOfFrame(frames);
    const int32_t bin = ReadBinAtRow(std::clamp<int64_t>(y, 0, m_height));
    return m_data.Column(column)[bin];
}

int32_t LTFFTGraph::LevelAt(int64_t x, int64_t y) const {
    const uint16_t value = ValueAt(x, y);
    // Zero has no logarithm, so it gets a value below every real one: magnitude 1 reads -99 dB and
    // 65535 reads -3 dB.
    return value == 0 ? -128 : LWholeDecibels(value * kAnalysisMagnitudeScale);
}

std::string LTFFTGraph::HoverText(int64_t x, int64_t y) const {
    const int64_t rate = std::max(m_data.sampleRate, 1);
    const int64_t p = m_data.start + FramesAt(std::clamp<int64_t>(x, 0, m_width));
    // Counted in hundredths of a second: frame 50000 at 44100 Hz gives 1000 + 13 * 10 = 1130 ms.
    const int64_t ms = p / rate * 1000 + (p % rate) * 100 / rate * 10;
    const std::string time =
        LSoundTime(static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX))).GetTextTenths();
    // The unclamped bin lets the top row without zoom report half the sample rate, while the
    // volume comes from bin B - 1.
    const int64_t frequency = FrequencyOfBin(BinAtRow(std::clamp<int64_t>(y, 0, m_height)));
    char text[128];
    std::snprintf(text, sizeof text, "Time: %s    Frequency: %lld Hz    Volume: %d dB",
                  time.c_str(), static_cast<long long>(frequency), LevelAt(x, y));
    return text;
}

void LTFFTGraph::Render(int32_t brightness, uint32_t* pixels, int64_t stride) const {
    if (m_data.columns <= 0)
        return;
    // The colour of every magnitude at this brightness, looked up per pixel.
    std::vector<uint32_t> colours(65536);
    // One entry per 16-bit value, so the lookup below needs no range check.
    for (uint32_t u = 0; u < colours.size(); ++u)
        colours[u] = 0xFF000000u | LTFFTColour(LTFFTColourIndex(u, brightness));
    std::vector<int32_t> rowBins(static_cast<size_t>(m_height));
    for (int32_t y = 0; y < m_height; ++y)
        rowBins[static_cast<size_t>(y)] = ReadBinAtRow(y);
    // The data column of every pixel column: column c covers [x0, x1); a column narrower than a
    // pixel covers nothing and the next one shows.
    std::vector<int32_t> pixelColumns(static_cast<size_t>(m_width), 0);
    for (int64_t c = 0; c < m_data.columns; ++c) {
        const int32_t x0 = PixelOfFrame(FirstFrameOf(c));
        // Each column ends where the next begins, so no pixel is left out. With L = 100, C = 4 and
        // W1 = 10, column 1 covers pixels 2 to 4.
        const int32_t x1 = PixelOfFrame(FirstFrameOf(c + 1));
        for (int32_t x = x0; x < x1 && x < m_width; ++x)
            pixelColumns[static_cast<size_t>(x)] = static_cast<int32_t>(c);
    }
    // In strips of a few pixel columns, row after row: the strip's data columns stay in the cache
    // while the picture is written a row at a time.
    constexpr int32_t kStrip = 16;
    const uint16_t* columns[kStrip];
    for (int32_t x0 = 0; x0 < m_width; x0 += kStrip) {
        const int32_t n = std::min(kStrip, m_width - x0);
        for (int32_t i = 0; i < n; ++i)
            columns[i] = m_data.Column(pixelColumns[static_cast<size_t>(x0 + i)]);
        for (int32_t y = 0; y < m_height; ++y) {
            const int32_t bin = rowBins[static_cast<size_t>(y)];
            uint32_t* out = pixels + y * stride + x0;
            for (int32_t i = 0; i < n; ++i)
                out[i] = colours[columns[i][bin]];
        }
    }
}

} // namespace sonetto
