#include "formats/LWaveCodec.h"

namespace sonetto {

// Compressed formats join this table as their codecs are written; until then every compressed WAV
// file is refused with the codec state.
std::unique_ptr<LWaveDecoder> LWaveCodecTable::OpenDecoder(const LWaveFormat&) {
    return nullptr;
}

std::unique_ptr<LWaveEncoder> LWaveCodecTable::OpenEncoder(const LWaveFormat&) {
    return nullptr;
}

} // namespace sonetto
