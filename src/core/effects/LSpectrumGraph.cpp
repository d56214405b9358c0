/*
 * Converts between the graph's pixels and its bins, frequencies and levels. The setters store
 * size, zoom and scroll, and each ends in UpdateOffsets, which limits the scroll and derives the
 * virtual width and offsets that the horizontal mappings read. The vertical mappings work from
 * height, zoom and scroll directly. HoverText chains both directions for a mouse position.
 */
#include "effects/LSpectrumGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sonetto {

namespace {

// The vertical scroll's share of a level (the scroll multiplier k is 100 / ((vz + 1) * 25) in
// integers: 2 at vz 1, 1 at vz 2).
double ScrollScale(int vz, int vp) {
    if (vz < 1)
        return 0.0;
    // Integer division; the result is a share of the graph's height, so vz 1 at scroll 50 gives 2
    // * 50 * 0.01 = 1.0, one full height.
    const int k = 100 / ((vz + 1) * 25);
    return k * vp * vz * vz * 0.01;
}

} // namespace

void LSpectrumGraph::SetClientSize(int64_t width, int64_t height) {
    m_width = static_cast<int32_t>(std::clamp<int64_t>(width - 1, 1, INT32_MAX));
    m_height = static_cast<int32_t>(std::clamp<int64_t>(height - 1, 1, INT32_MAX));
    UpdateOffsets();
}

void LSpectrumGraph::SetZoom(int horizontal, int vertical) {
    m_hz = std::clamp(horizontal, 0, kMaxZoom);
    m_vz = std::clamp(vertical, 0, kMaxZoom);
    // Must precede UpdateOffsets, which divides by it.
    m_visibleBins = kBins >> m_hz;
    UpdateOffsets();
}

void LSpectrumGraph::SetScroll(int horizontal, int vertical) {
    m_hp = horizontal;
    m_vp = vertical;
    UpdateOffsets();
}

void LSpectrumGraph::UpdateOffsets() {
    // The limit depends on the zoom, so zooming out can pull a stored scroll back, to 0 at zoom 0.
    m_hp = std::clamp(m_hp, 0, ScrollLimit(m_hz));
    m_vp = std::clamp(m_vp, 0, ScrollLimit(m_vz));
    if (m_hz == 0) {
        m_virtualWidth = m_width;
        m_pixelOffset = 0;
        m_binOffset = 0;
        return;
    }
    const int q = (m_hz + 1) * 25;
    m_virtualWidth = static_cast<int64_t>(static_cast<double>(kBins) / m_visibleBins * m_width);
    // At zoom 1 the last position, 51, gives 51 * 50 / 5100 = 0.5: half the virtual width, and bin
    // offset 1024.
    m_pixelOffset = static_cast<int64_t>(static_cast<double>(m_hp * q) / ((q + 1) * 100) *
                                         static_cast<double>(m_virtualWidth));
    m_binOffset = m_hp * q * kBins / ((q + 1) * 100);
}

int32_t LSpectrumGraph::BinAt(int64_t x) const {
    const double t = std::clamp(static_cast<double>(x + m_pixelOffset) /
                                    static_cast<double>(std::max<int64_t>(1, m_virtualWidth)),
                                0.0, 1.0);
    // The constants are ln 2 and 1/15, so t = 0 ... 1 maps (16^t - 1) / 15 onto 0 ... 1 of the
    // visible bins.
    const double bin =
        std::trunc(m_visibleBins * (std::exp(4 * t * 0.69314718) - 1) * 0.06666666666666667);
    return std::min<int32_t>(kBins - 1, static_cast<int32_t>(bin) + m_binOffset);
}

std::optional<int32_t> LSpectrumGraph::PixelOfFrequency(int64_t frequency,
                                                        int32_t sampleRate) const {
    const int64_t b =
        sampleRate < 1 ? 0 : std::min<int64_t>(kBins - 1, frequency * 4096 / sampleRate);
    // Below the bin offset the logarithm's argument may reach 0 or less: such a line lies left
    // of the view anyway.
    if (b < m_binOffset)
        return std::nullopt;
    // The inverse of BinAt's curve, 0.3607 being 1 / (4 ln 2). Unzoomed and 1000 pixels wide, 1000
    // Hz at 44100 is bin 92 and lands on column 185.
    const double x =
        std::trunc(std::log(static_cast<double>(b - m_binOffset) / m_visibleBins * 15 + 1) *
                       0.36067376051360406 * static_cast<double>(m_virtualWidth) -
                   static_cast<double>(m_pixelOffset));
    if (x < 0 || x >= m_width)
        return std::nullopt;
    return static_cast<int32_t>(x);
}

int64_t LSpectrumGraph::HeightOf(int32_t level) const {
    const int64_t d = -int64_t{level};
    // At vz 0, H 256 and -64 dB this is 64 * 256 >> 7 = 128, half way down.
    int64_t y = (d * m_height) >> (7 - m_vz);
    if (m_vz >= 1)
        y -= static_cast<int64_t>(ScrollScale(m_vz, m_vp) * m_height);
    return y;
}

int64_t LSpectrumGraph::CurveRow(int32_t level) const {
    return level <= -127 ? m_height : HeightOf(level);
}

int64_t LSpectrumGraph::FrequencyAt(int64_t x, int32_t sampleRate) const {
    return (int64_t{BinAt(x)} * sampleRate) >> 12;
}

int32_t LSpectrumGraph::HoverValue(int64_t y) const {
    // Rows above the graph count as row 0 before the shift.
    const int64_t v = (std::max<int64_t>(0, y) << (11 - m_vz)) / m_height;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 2047 >> m_vz));
}

int32_t LSpectrumGraph::LevelAtValue(int32_t value) const {
    // HeightOf scaled back: a value of 16 is one dB, and each vertical scroll step 1.28 dB.
    const double d = value / 16.0 + ScrollScale(m_vz, m_vp) * (1 << (7 - m_vz));
    // At vz 1, scroll 50, a value of 512 is 32 + 64, so -96 dB; with H 256, HeightOf(-96) is 384 -
    // 256 = 128, the row that reports 512.
    return -static_cast<int32_t>(std::trunc(d));
}

std::string LSpectrumGraph::HoverText(int64_t x, int64_t y, int32_t sampleRate) const {
    char text[64];
    std::snprintf(text, sizeof text, "%lld Hz, %d dB",
                  static_cast<long long>(FrequencyAt(x, sampleRate)), LevelAtValue(HoverValue(y)));
    return text;
}

} // namespace sonetto
