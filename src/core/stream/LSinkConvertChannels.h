#pragma once
// Channel conversion on the writing side (CD import), mono and stereo only.

#include <cstdint>
#include <vector>

#include "stream/LSoundSource.h"

namespace sonetto {

class LSinkConvertChannels final : public LSoundSinkBase {
public:
    // `target` itself when it takes `fromChannels` channels; a converter for 2 -> 1 and 1 -> 2;
    // an empty handle for any other pair or an empty target.
    static LSoundSink OpenSink(LSoundSink target, uint8_t fromChannels);

    // Announces `fromChannels` and the target's rate; unusable when the target is, or when the
    // pair is not 2 -> 1 or 1 -> 2.
    LSinkConvertChannels(LSoundSink target, uint8_t fromChannels);

    // Stereo to mono writes the average (left + right) >> 1; mono to stereo writes each sample to
    // both channels.
    void Write(const LSample* buffer, int32_t frames) override;
    void Seek(int32_t frame) override;

private:
    LSoundSink m_target;
    std::vector<LSample> m_out; // 8192 frames for the target
};

} // namespace sonetto
