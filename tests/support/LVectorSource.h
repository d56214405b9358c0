#pragma once
// A source over samples held in memory, with the read and seek rules of a file reader: zeros
// before frame 0 and past the end, the position advancing by every full read.

#include <cstddef>
#include <vector>

#include "stream/LSoundSourceBase.h"

namespace sonetto::test {

class LVectorSource : public LSoundSourceBase {
public:
    LVectorSource(std::vector<LSample> samples, int32_t sampleRate, uint8_t channels,
                  int32_t peakBound = FullScale);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    int32_t GetEndSample() override;
    void Seek(int32_t frame) override { m_position = frame; }

    int ReadCalls() const { return m_readCalls; }

private:
    std::vector<LSample> m_samples;
    int32_t m_position = 0;
    int m_readCalls = 0;
};

// Reads a whole source (from its current position to its end) in blocks of `blockFrames`.
std::vector<LSample> ReadAll(LSoundSourceBase& source, int32_t blockFrames = 8192);

} // namespace sonetto::test
