#pragma once
// MPEG audio Layer III in a WAV file (format tag 0x55): the data chunk is a plain run of MPEG
// frames, decoded by the program's own Layer III decoder.

#include <memory>

#include "formats/LWaveCodec.h"

namespace sonetto {

class LMP3WaveCodec {
public:
    // A decoder for the block's rate and channels, or nothing when it cannot be MPEG audio this
    // decoder reads.
    static std::unique_ptr<LWaveDecoder> OpenDecoder(const LWaveFormat& format);
};

} // namespace sonetto
