#pragma once
// The mappings of the temporal graph (LTFFTWindow), free of any widget: frames, columns and pixel
// columns, bins and rows, the colour scale and the brightness, the grid, the position line, the
// mouse read-out and the picture itself as 32-bit pixels.
//
// The graph is W1 x H1 pixels (the client size less one pixel each, the border; at least 1 x 1).
// Every product of a frame count with a pixel or column count is taken in 64 bits.

#include <cstdint>
#include <string>
#include <vector>

#include "effects/LTFFTData.h"

namespace sonetto {

// What the temporal view shows of its data: the zoom to 0 - 4000 Hz, the grid, the brightness
// slider position P (0 ... 100, 0 the brightest) and the position line's frame.
struct LTFFTViewState {
    bool zoomed = false;
    bool grid = true;
    int brightness = 25;
    int32_t position = 0;
};

// The brightness factor F of a slider position: trunc((100 - P') * 0.01 * 255) with P' = P, but
// 99 for 100; a position outside 0 ... 100 counts as the nearest end.
int32_t LTFFTBrightness(int position);
// Entry v (0 ... 255) of the colour table as 0xRRGGBB: black through dark blue and teal to grey
// and almost white.
uint32_t LTFFTColour(int32_t index);
// The colour table index of a magnitude u at brightness factor F: (u * F * 96) >> 16, at most 255.
int32_t LTFFTColourIndex(uint32_t value, int32_t brightness);

class LTFFTGraph {
public:
    LTFFTGraph(const LTFFTData& data, int64_t clientWidth, int64_t clientHeight, bool zoomed);

    int32_t GetWidth() const { return m_width; }             // W1
    int32_t GetHeight() const { return m_height; }           // H1
    int32_t GetVisibleBins() const { return m_visibleBins; } // V, at least 1

    // Frames into the range at pixel column x: min(L, x * L / W1).
    int64_t FramesAt(int64_t x) const;
    // The column of a frame offset: o * C / L, at most C - 1.
    int32_t ColumnOfFrame(int64_t offset) const;
    // The first frame offset of column c: min(L, c * L / C).
    int64_t FirstFrameOf(int64_t column) const;
    // The pixel column of a frame offset: min(W1, o * W1 / L).
    int32_t PixelOfFrame(int64_t offset) const;
    // The bin at row y: min(V, V - y / H1 * V), truncated (the top row stands for V).
    int32_t BinAtRow(int64_t y) const;
    // The bin that is read at row y: BinAtRow, at most B - 1.
    int32_t ReadBinAtRow(int64_t y) const;
    // The row of bin b: min(H1, H1 - b / V * H1), truncated; negative above the view.
    int64_t RowOfBin(int64_t bin) const;
    // The bin of a frequency, at most B - 1 (0 for a sample rate below 1).
    int32_t BinOfFrequency(int64_t frequency) const;
    // The frequency of bin b: b * R >> m.
    int64_t FrequencyOfBin(int64_t bin) const;

    // The pixel column of the position line for a document frame: before S or after E the line
    // stands at the right edge.
    int32_t PositionPixel(int64_t frame) const;
    // The document frame a click at pixel column x chooses: S + min(L, frames at min(x, W1)).
    int32_t FrameAtClick(int64_t x) const;
    // The grid: the pixel columns of the whole seconds within the range, and the rows of 1000,
    // 2000, ... Hz below R / 2 that lie in the view.
    std::vector<int32_t> SecondColumns() const;
    std::vector<int32_t> ThousandHertzRows() const;

    // The magnitude under the mouse at (x, y) and its level: -128 for 0, else whole dB.
    uint16_t ValueAt(int64_t x, int64_t y) const;
    int32_t LevelAt(int64_t x, int64_t y) const;
    // "Time: %s    Frequency: %d Hz    Volume: %d dB" for the mouse at (x, y).
    std::string HoverText(int64_t x, int64_t y) const;

    // The picture, W1 x H1 pixels of 0xFFRRGGBB, `stride` pixels per row: each pixel column shows
    // the data column whose pixel range [pixel of its first frame, pixel of the next one's) holds
    // it, each row the bin at that row, in the colour of the magnitude at brightness F.
    void Render(int32_t brightness, uint32_t* pixels, int64_t stride) const;

private:
    const LTFFTData& m_data;
    int32_t m_width;
    int32_t m_height;
    int32_t m_visibleBins;
};

} // namespace sonetto
