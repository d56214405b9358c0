#pragma once
// GSM 06.10 in WAV files (format tag 0x31, "WAV49"): each 65-byte block holds two frames of 160
// samples, their parameters packed least significant bit first with no signature. Mono only.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/LWaveCodec.h"

namespace sonetto {

class LGSMWaveCodec {
public:
    static constexpr size_t kBlockBytes = 65;
    static constexpr size_t kBlockSamples = 320;

    // The block a new file gets: mono, 65-byte blocks, 320 samples each.
    static LWaveFormat StandardFormat(uint32_t sampleRate);

    static std::unique_ptr<LWaveDecoder> OpenDecoder(const LWaveFormat& format);
    static std::unique_ptr<LWaveEncoder> OpenEncoder(const LWaveFormat& format);
};

} // namespace sonetto
