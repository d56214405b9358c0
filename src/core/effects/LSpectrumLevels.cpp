#include "effects/LSpectrumLevels.h"

#include <algorithm>
#include <cmath>

namespace sonetto {

namespace {

// Same format and the same segments (cut, range, gain) in the same order: a reader of one reads
// exactly what a reader of the other would.
bool SameAudio(const LCutListAudio& a, const LCutListAudio& b) {
    if (!a.HasFormatOf(b) || a.GetSegmentCount() != b.GetSegmentCount())
        return false;
    return std::equal(a.GetSegments().begin(), a.GetSegments().end(), b.GetSegments().begin(),
                      [](const LCutSegment& x, const LCutSegment& y) {
                          return x.GetCut() == y.GetCut() && x.length == y.length &&
                                 x.gain == y.gain && x.offset == y.offset;
                      });
}

} // namespace

int32_t LWholeDecibels(double a) {
    const double db = 20.0 * std::log10(a);
    const double whole = a >= 1.0 ? std::trunc(db + 0.5) : std::trunc(db - 0.5);
    // Limited before the conversion, which a value out of range would make undefined.
    return static_cast<int32_t>(std::clamp(whole, -1000.0, 1000.0));
}

int32_t LSpectrumLevelOf(double magnitude) {
    const double a = magnitude * kAnalysisMagnitudeScale;
    if (!(a > 0.0))
        return LSpectrumLevels::kFloor;
    return std::clamp(LWholeDecibels(a), LSpectrumLevels::kFloor, 127);
}

LSpectrumAnalyzer::LSpectrumAnalyzer()
    : m_transform(12), m_window(LSpectrumLevels::kFrames), m_magnitudes(LSpectrumLevels::kBins) {
    LHammingWindow(m_window);
}

void LSpectrumAnalyzer::Release() {
    m_reader.Reset();
    m_audio = LCutListAudio();
    m_open = false;
}

void LSpectrumAnalyzer::Compute(const LCutListAudio& audio, int32_t cursor,
                                LSpectrumLevels& levels) {
    // The reader is a snapshot of the document when it was opened: a changed document needs a
    // new one.
    if (!m_open || !SameAudio(m_audio, audio)) {
        m_audio = audio;
        m_reader = m_audio.OpenSource();
        m_open = true;
        ++m_readersOpened;
    }
    const int channels = std::max<int>(1, audio.GetChannels());
    const size_t frames = LSpectrumLevels::kFrames;
    m_frames.resize(frames * static_cast<size_t>(channels));
    m_reader->Seek(cursor);
    m_reader->Read(m_frames.data(), LSpectrumLevels::kFrames);

    levels.sampleRate = audio.GetSampleRate();
    levels.twoChannels = channels >= 2;
    levels.levels.fill(LSpectrumLevels::kFloor);
    const std::span<double> input = m_transform.RealInput();
    for (int channel = 0; channel < (levels.twoChannels ? 2 : 1); ++channel) {
        for (size_t i = 0; i < frames; ++i)
            input[i] = m_frames[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)] *
                       m_window[i];
        m_transform.RealMagnitudes(m_magnitudes);
        for (int32_t k = 0; k < LSpectrumLevels::kBins; ++k)
            levels.levels[static_cast<size_t>(channel * LSpectrumLevels::kBins + k)] =
                LSpectrumLevelOf(m_magnitudes[static_cast<size_t>(k)]);
    }
}

} // namespace sonetto
