#include "support/LCollectSink.h"

namespace sonetto::test {

void LCollectSink::Write(const LSample* buffer, int32_t frames) {
    samples.insert(samples.end(), buffer, buffer + static_cast<ptrdiff_t>(frames) * GetChannels());
    writeSizes.push_back(frames);
    SetPosition(GetPosition() + frames);
}

} // namespace sonetto::test
