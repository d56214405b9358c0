#pragma once
// The mappings of the spectrum graph (LFrequencyWindow), free of any widget: zoom and scroll
// state, the offsets derived from them, the bin under a pixel column (a logarithmic axis, 16^t),
// the pixel column of a frequency, the height of a level and the hover read-out.
//
// Horizontal zoom hz (0 ... 2) shows V = 2048 / 2^hz bins over a virtual width W * 2^hz, vertical
// zoom vz (0 ... 2) spans 128, 64 or 32 dB over the height; hp and vp are the scroll positions
// (0 ... 100). The graph is W x H pixels, the client size less one pixel each (the border), and
// never less than 1 x 1, so that no mapping divides by zero.

#include <cstdint>
#include <optional>
#include <string>

namespace sonetto {

class LSpectrumGraph {
public:
    static constexpr int32_t kBins = 2048;
    static constexpr int kMaxZoom = 2;

    // The client size of the graph window.
    void SetClientSize(int64_t width, int64_t height);
    // Zoom levels, limited to 0 ... 2; the offsets follow.
    void SetZoom(int horizontal, int vertical);
    // Scroll positions, limited as the offsets require; the offsets follow.
    void SetScroll(int horizontal, int vertical);

    int GetHorizontalZoom() const { return m_hz; }
    int GetVerticalZoom() const { return m_vz; }
    int GetHorizontalScroll() const { return m_hp; }
    int GetVerticalScroll() const { return m_vp; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetVisibleBins() const { return m_visibleBins; }
    int64_t GetVirtualWidth() const { return m_virtualWidth; }
    int64_t GetPixelOffset() const { return m_pixelOffset; }
    int32_t GetBinOffset() const { return m_binOffset; }

    // A scroll bar's page at a zoom level: 101, 50 or 25 (at 101 nothing scrolls).
    static int ScrollPage(int zoom) { return 101 >> zoom; }
    // The highest scroll position at a zoom level: 0 at zoom 0, else (zoom + 1) * 25 + 1, the
    // last position a bar of range 0 ... 100 with that page reaches.
    static int ScrollLimit(int zoom) { return zoom <= 0 ? 0 : (zoom + 1) * 25 + 1; }

    // The bin under pixel column x, 0 ... 2047.
    int32_t BinAt(int64_t x) const;
    // The pixel column of a frequency at sample rate R; none when it lies outside 0 ... W - 1
    // (left of the scrolled view, where the logarithm would have no value, or right of it).
    std::optional<int32_t> PixelOfFrequency(int64_t frequency, int32_t sampleRate) const;
    // The row of a level in dB (0 at the top for 0 dB); may lie outside the graph when zoomed.
    int64_t HeightOf(int32_t level) const;
    // The row a curve passes through: the bottom edge H for a level at the floor (-127) or below.
    int64_t CurveRow(int32_t level) const;
    // The frequency under pixel column x: bin * R >> 12.
    int64_t FrequencyAt(int64_t x, int32_t sampleRate) const;
    // The vertical value the graph reports for row y: (y << (11 - vz)) / H within
    // 0 ... 2047 >> vz.
    int32_t HoverValue(int64_t y) const;
    // The level at a reported value, the inverse of HeightOf truncated to whole dB (negative
    // below the top).
    int32_t LevelAtValue(int32_t value) const;
    // "%d Hz, %d dB" for the mouse at (x, y).
    std::string HoverText(int64_t x, int64_t y, int32_t sampleRate) const;

private:
    void UpdateOffsets();

    int m_hz = 0;
    int m_vz = 0;
    int m_hp = 0;
    int m_vp = 0;
    int32_t m_width = 1;           // W
    int32_t m_height = 1;          // H
    int32_t m_visibleBins = kBins; // V
    int64_t m_virtualWidth = 1;    // Wv
    int64_t m_pixelOffset = 0;     // Xo
    int32_t m_binOffset = 0;       // Bo
};

} // namespace sonetto
