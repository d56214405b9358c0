/*
 * Keeps what it is given in memory; a write's size is recorded and the position moved before the
 * limit is checked, so a dropped write still counts in both.
 */
#include "support/LCollectSink.h"

namespace sonetto::test {

void LCollectSink::Write(const LSample* buffer, int32_t frames) {
    writeSizes.push_back(frames);
    SetPosition(GetPosition() + frames);
    const int64_t have = static_cast<int64_t>(samples.size() / GetChannels());
    // A write that would cross the limit is dropped whole: with a limit of 100 and 90 frames held,
    // 20 more leave 90.
    if (failAfterFrames >= 0 && have + frames > failAfterFrames) {
        AddState(kSinkWriteFailed);
        return;
    }
    samples.insert(samples.end(), buffer, buffer + static_cast<ptrdiff_t>(frames) * GetChannels());
}

void LCollectSink::Seek(int32_t frame) {
    seeks.push_back(frame);
    SetPosition(frame);
}

} // namespace sonetto::test
