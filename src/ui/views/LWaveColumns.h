#pragma once
// The column arithmetic of the wave views, apart from any window: the pixel mapping between
// frames and columns, the drawing copy of a document, and the three ways to fill columns: from
// samples (close zoom, each column the peaks of its frames), from the cuts' peak files (far zoom,
// one 256-frame block per record, so the cost does not depend on the number of samples), and the
// one-magnitude columns of the small wave view.
//
// Frames are 64-bit here: a long document at a high rate needs more than 31 bits once frames are
// multiplied with column counts.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stream/LSoundSource.h"

namespace sonetto {

inline constexpr int kMaxWaveColumns = 2048;
// Cut number of a segment that reads as silence (it has no files).
inline constexpr uint16_t kSilenceCut = 65535;
// A view of more frames per column than this is drawn from the peak files.
inline constexpr int64_t kFramesPerGraphBlock = 256;

// Frames <-> columns for a view. Columns run 0 ... width; column c is drawn at x = c + 1.
struct LWaveMapping {
    int width = 1;          // drawable columns, 1 ... 2048
    int64_t viewStart = 0;  // frame
    int64_t viewLength = 0; // frames; 0 until the first view
    double scale = 1.0;     // columns per frame
    int64_t origin = 0;     // viewStart * scale, truncated

    // Takes a view: scale = max(width, 8) / length (a width of 8 or less counts as 8).
    void SetView(int64_t start, int64_t length);
    // Moves the view start at the same scale (a scroll).
    void SetStart(int64_t start);
    int64_t OriginOf(int64_t start) const;
    // -1 for frames left of the view (or with no view), `width` for frames right of it.
    int Column(int64_t frame) const;
    int64_t Frame(int column) const;
};

// A segment as drawing needs it: which cut (kSilenceCut for silence), how many frames, the gain
// (8.24 fixed point, 0x1000000 = 1.0) and where in the cut it starts.
struct LWaveSegment {
    uint16_t cut = kSilenceCut;
    int64_t length = 0;
    int32_t gain = 0x1000000;
    int64_t offset = 0;
};

// The private copy of a document a wave view draws from; the drawing thread reads nothing else.
struct LWaveData {
    int32_t sampleRate = 44100;
    uint8_t channels = 1;
    std::vector<LWaveSegment> segments;
    // A fresh reader over the document, from frame 0 (close zoom).
    std::function<LSoundSource()> openReader;
    // The ".grf" file of a cut (far zoom).
    std::function<std::string(uint16_t cut)> graphPath;

    int64_t Length() const;
};

// Display modes: positive peaks up and negative down, or left channel up and right down.
enum LWaveDisplayMode : int { kWavePosNeg = 0, kWaveLeftRight = 1 };

// Tells a long fill to stop early (the window's thread is being stopped); may be empty.
using LWaveStop = std::function<bool()>;

// Close zoom: upper[c] and lower[c] for c in [first, last), from the source's samples. Vertical
// zoom shifts by 8 instead of 11 (full scale saturates at one eighth). Left/right only for two
// channels; otherwise as positive/negative.
void LFillColumnsFromSamples(LSoundSourceBase& source, const LWaveMapping& mapping, int first,
                             int last, int displayMode, bool verticalZoom, uint8_t* upper,
                             uint8_t* lower, const LWaveStop& stop = {});

// Far zoom, from the peak files of the segments' cuts, scaled by each segment's gain. A segment
// whose gain is below 1/256 (1/2048 with vertical zoom) counts as silence, as does a cut whose
// file cannot be read.
void LFillColumnsFromGraphs(const LWaveData& data, const LWaveMapping& mapping, int first, int last,
                            int displayMode, bool verticalZoom, uint8_t* upper, uint8_t* lower,
                            const LWaveStop& stop = {});

// The small wave view: one magnitude per column, the largest |sample| over all channels >> 10,
// 255 from 261121 on.
void LFillMagnitudes(LSoundSourceBase& source, const LWaveMapping& mapping, int first, int last,
                     uint8_t* magnitude, const LWaveStop& stop = {});

// The peak file of samples, as the document writer makes it: per 256-frame block and channel the
// positive and the negative peak, each >> 11 and limited to 255 (tests and benchmarks use it to
// make files in that form).
std::vector<uint8_t> LMakeGraphBytes(const std::vector<LSample>& samples, int channels);

} // namespace sonetto
