#pragma once
// A sink that keeps everything written to it, and how it was written.

#include <cstddef>
#include <vector>

#include "stream/LSoundSinkBase.h"

namespace sonetto::test {

class LCollectSink : public LSoundSinkBase {
public:
    LCollectSink(int32_t sampleRate, uint8_t channels) : LSoundSinkBase(sampleRate, channels) {}

    void Write(const LSample* buffer, int32_t frames) override;
    void Seek(int32_t frame) override;

    std::vector<LSample> samples;
    std::vector<int32_t> writeSizes;
    std::vector<int32_t> seeks;
    // From this many frames written on, writes are dropped and the sink reports a failed write,
    // as a file sink does on a full disk. Negative: never.
    int64_t failAfterFrames = -1;
};

} // namespace sonetto::test
