#pragma once
// The empty source: 11025 Hz mono, state 1, reads zeros, has no length. Openers that fail return
// one with the state that says why (a file that cannot be opened, a damaged file, ...).

#include "stream/LSoundSourceBase.h"

namespace sonetto {

class LSRCNull final : public LSoundSourceBase {
public:
    explicit LSRCNull(uint8_t state = kSourceEmpty);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return 0; }
    int32_t GetEndSample() override { return 0; }
};

} // namespace sonetto
