#pragma once
// The spectrum view's data: the magnitude spectrum of the 4096 frames that start at the cursor, in
// whole decibels per bin, for channel 0 and (unless the document is mono) channel 1. Bin k stands
// for k * R / 4096 Hz. Further channels are not shown.
//
// LSpectrumAnalyzer keeps its document reader, its transform and its window between refreshes, so
// that following a playing cursor costs one seek, one read and two transforms; it opens a new
// reader only when the document's audio (its format or segments) has changed.

#include <array>
#include <cstdint>
#include <vector>

#include "document/LCutListAudio.h"
#include "effects/LFFTTransform.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// 1/92682, close to 1/(65536 * sqrt(2)): scales a transform magnitude of the internal sample words
// so that a full-scale 16-bit sine reads about +4 dB on its bin.
inline constexpr double kAnalysisMagnitudeScale = 1.0789581580026326e-05;

// A scaled magnitude in whole decibels, rounded away from 0 dB: trunc(20 log10 a + 0.5) from 1
// up, trunc(20 log10 a - 0.5) below, kept within -1000 ... 1000. `a` must be positive.
int32_t LWholeDecibels(double a);

struct LSpectrumLevels {
    static constexpr int32_t kFrames = 4096;
    static constexpr int32_t kBins = 2048;
    static constexpr int32_t kFloor = -127;

    // Channel 0 in entries 0 ... 2047, channel 1 in 2048 ... 4095 (all at the floor for a mono
    // document); each -127 ... 127.
    std::array<int32_t, 2 * kBins> levels{};
    int32_t sampleRate = 44100;
    bool twoChannels = false;

    int32_t Level(int channel, int32_t bin) const {
        return levels[static_cast<size_t>(channel * kBins + bin)];
    }
};

// The level of one bin from its transform magnitude (1/N scaled): -127 for nothing, else the
// whole decibels of the scaled magnitude within -127 ... 127.
int32_t LSpectrumLevelOf(double magnitude);

class LSpectrumAnalyzer {
public:
    LSpectrumAnalyzer();

    // The levels of `audio` from frame `cursor` (frames before 0 or past the end read as zeros).
    void Compute(const LCutListAudio& audio, int32_t cursor, LSpectrumLevels& levels);
    // Lets go of the kept reader and its copy of the document (and so of its cuts).
    void Release();
    // How many readers it has opened (a new one only when the audio changed).
    int GetReadersOpened() const { return m_readersOpened; }

private:
    LFFTTransform m_transform;
    std::vector<double> m_window;
    std::vector<LSample> m_frames;
    std::vector<double> m_magnitudes;
    LCutListAudio m_audio; // what the reader reads
    LSoundSource m_reader;
    bool m_open = false;
    int m_readersOpened = 0;
};

} // namespace sonetto
