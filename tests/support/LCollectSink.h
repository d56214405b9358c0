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

    std::vector<LSample> samples;
    std::vector<int32_t> writeSizes;
};

} // namespace sonetto::test
