/*
 * Serves samples from a vector as a sound source and counts the reads, and drains any source into
 * one vector through ReadAll. Positions and lengths are in frames while the vector is indexed by
 * sample.
 */
#include "support/LVectorSource.h"

#include <algorithm>

namespace sonetto::test {

LVectorSource::LVectorSource(std::vector<LSample> samples, int32_t sampleRate, uint8_t channels,
                             int32_t peakBound)
    : LSoundSourceBase(sampleRate, channels, peakBound), m_samples(std::move(samples)) {}

// An incomplete last frame is not counted: 5 stereo samples give 2 frames.
int32_t LVectorSource::GetEndSample() {
    return static_cast<int32_t>(m_samples.size() / GetChannels());
}

void LVectorSource::Read(LSample* buffer, int32_t frames) {
    ++m_readCalls;
    const int64_t channels = GetChannels();
    for (int64_t f = 0; f < frames; ++f) {
        // 64-bit arithmetic keeps the sample index from overflowing at large positions.
        const int64_t frame = int64_t{m_position} + f;
        for (int64_t c = 0; c < channels; ++c) {
            const int64_t index = frame * channels + c;
            buffer[f * channels + c] =
                (frame >= 0 && index < static_cast<int64_t>(m_samples.size()))
                    ? m_samples[static_cast<size_t>(index)]
                    : 0;
        }
    }
    m_position += frames;
}

std::vector<LSample> ReadAll(LSoundSourceBase& source, int32_t blockFrames) {
    std::vector<LSample> all;
    std::vector<LSample> block(static_cast<size_t>(blockFrames) * source.GetChannels());
    for (;;) {
        const int32_t end = source.GetEndSample();
        const int32_t position = source.GetPositionSample();
        if (position >= end)
            break;
        // Shortens the last block: 20000 frames are read as 8192, 8192 and 3616. The loop needs a
        // positive blockFrames to advance.
        const int32_t frames = std::min(blockFrames, end - position);
        source.Read(block.data(), frames);
        all.insert(all.end(), block.begin(),
                   block.begin() + static_cast<ptrdiff_t>(frames) * source.GetChannels());
    }
    return all;
}

} // namespace sonetto::test
