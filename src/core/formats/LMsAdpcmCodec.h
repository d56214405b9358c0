#pragma once
// Microsoft ADPCM in WAV files (format tag 2), decode and encode. Each block starts, per channel,
// with a predictor number, the step (delta) and the two newest samples; then come 4-bit codes,
// high nibble first, the channels alternating. The predictor pairs are in the format block; the
// seven standard pairs are used when it has none.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/LWaveCodec.h"

namespace sonetto {

class LMsAdpcmCodec {
public:
    // Samples per channel that a block of `blockAlign` bytes can hold; 0 when it cannot hold a
    // header.
    static size_t SamplesPerBlock(size_t blockAlign, size_t channels);
    // The block a new file gets (256 bytes per channel up to 11025 Hz, 512 up to 22050, 1024
    // above) with the seven standard predictor pairs.
    static LWaveFormat StandardFormat(uint32_t sampleRate, uint16_t channels);

    static std::unique_ptr<LWaveDecoder> OpenDecoder(const LWaveFormat& format);
    static std::unique_ptr<LWaveEncoder> OpenEncoder(const LWaveFormat& format);
};

} // namespace sonetto
