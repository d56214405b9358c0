#pragma once
// IMA ADPCM in WAV files (format tag 0x11), decode and encode, following the IMA reference
// algorithm. A block holds, per channel, a 4-byte header (the first sample and the step index)
// and then groups of 4 bytes per channel, each group 8 samples, low nibble first. The step index
// carries from block to block when encoding; every block restarts the predictor.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/LWaveCodec.h"

namespace sonetto {

class LImaAdpcmCodec {
public:
    // Samples per channel in a block of `blockAlign` bytes, 0 when the size is not a whole number
    // of header-sized groups.
    static size_t SamplesPerBlock(size_t blockAlign, size_t channels);
    // The block a new file gets: 256 bytes per channel up to 11025 Hz, 512 up to 22050, 1024
    // above (the sizes other programs use).
    static LWaveFormat StandardFormat(uint32_t sampleRate, uint16_t channels);

    static std::unique_ptr<LWaveDecoder> OpenDecoder(const LWaveFormat& format);
    static std::unique_ptr<LWaveEncoder> OpenEncoder(const LWaveFormat& format);
};

} // namespace sonetto
