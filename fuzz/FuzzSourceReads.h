#pragma once
// The reads and seeks every reader fuzzer makes of a source it could open: a bounded number of
// blocks (a declared length may be far larger than the input), then seeks to the middle, before
// the start, the last frame, past the end and back to 0, each followed by a read.

#include <climits>
#include <vector>

#include "stream/LSoundSource.h"

namespace sonetto::fuzz {

inline void ExerciseSource(LSoundSourceBase& source) {
    if (!source.IsOk())
        return;
    std::vector<LSample> buffer(static_cast<size_t>(kBlockFrames) * source.GetChannels());
    const int32_t end = source.GetEndSample();
    for (int block = 0; block < 16 && source.GetPositionSample() < source.GetEndSample(); ++block)
        source.Read(buffer.data(), block % 2 ? kBlockFrames : 777);
    const int32_t past = end < INT32_MAX - 5 ? end + 5 : INT32_MAX;
    for (int32_t to : {end / 2, -100, end - 1, past, 0}) {
        source.Seek(to);
        source.Read(buffer.data(), 333);
    }
}

} // namespace sonetto::fuzz
