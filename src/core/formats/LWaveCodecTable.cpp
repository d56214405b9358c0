/*
 * Picks a codec by format tag and hands the whole format block to that codec's own open function.
 * The decoder and encoder switches cover different sets of tags, and a tag without an entry yields
 * a null pointer that callers must check. AdpcmFormat fills in the fields that 4-bit ADPCM formats
 * share.
 */
#include "formats/LWaveCodec.h"

#include "formats/LGSMWaveCodec.h"
#include "formats/LImaAdpcmCodec.h"
#include "formats/LMP3WaveCodec.h"
#include "formats/LMsAdpcmCodec.h"
#include "formats/LSampleWaveCodec.h"

namespace sonetto {

// The compressed formats the program reads and writes itself, in place of a system codec manager.
std::unique_ptr<LWaveDecoder> LWaveCodecTable::OpenDecoder(const LWaveFormat& format) {
    switch (format.formatTag) {
    case kWaveFormatMsAdpcm:
        return LMsAdpcmCodec::OpenDecoder(format);
    case kWaveFormatImaAdpcm:
        return LImaAdpcmCodec::OpenDecoder(format);
    case kWaveFormatGsm610:
        return LGSMWaveCodec::OpenDecoder(format);
    case kWaveFormatMpegLayer3:
        return LMP3WaveCodec::OpenDecoder(format);
    // These tags share one decoder, which gets the whole block and so can tell them apart by its
    // tag.
    case kWaveFormatALaw:
    case kWaveFormatMuLaw:
    case kWaveFormatIeeeFloat:
    case kWaveFormatExtensible:
        return LSampleWaveDecoder::Open(format);
    default:
        return nullptr;
    }
}

// The tags handled by LSampleWaveDecoder stay out of this list, so a null decoder for one of them
// does not by itself mean a damaged header.
bool LWaveCodecTable::DecodesTag(uint16_t formatTag) {
    switch (formatTag) {
    case kWaveFormatMsAdpcm:
    case kWaveFormatImaAdpcm:
    case kWaveFormatGsm610:
    case kWaveFormatMpegLayer3:
        return true;
    default:
        return false;
    }
}

// MPEG Layer III, float and extensible formats can be opened for decoding only, so they end in the
// default branch here.
std::unique_ptr<LWaveEncoder> LWaveCodecTable::OpenEncoder(const LWaveFormat& format) {
    switch (format.formatTag) {
    case kWaveFormatMsAdpcm:
        return LMsAdpcmCodec::OpenEncoder(format);
    case kWaveFormatImaAdpcm:
        return LImaAdpcmCodec::OpenEncoder(format);
    case kWaveFormatGsm610:
        return LGSMWaveCodec::OpenEncoder(format);
    case kWaveFormatALaw:
    case kWaveFormatMuLaw:
        return LG711WaveEncoder::Open(format);
    default:
        return nullptr;
    }
}

LWaveFormat LWaveCodecTable::AdpcmFormat(uint16_t formatTag, uint32_t sampleRate, uint16_t channels,
                                         size_t (*samplesPerBlock)(size_t, size_t)) {
    LWaveFormat format;
    format.formatTag = formatTag;
    format.channels = channels;
    format.samplesPerSec = sampleRate;
    format.bitsPerSample = 4;
    const uint32_t perChannel = sampleRate <= 11025 ? 256 : sampleRate <= 22050 ? 512 : 1024;
    format.blockAlign = static_cast<uint16_t>(perChannel * channels);
    // The byte rate depends on the codec's samples per block. At 8000 Hz mono a block has 256
    // bytes; if samplesPerBlock returns 505, the rate is 8000 * 256 / 505 = 4055. The product is
    // taken in 64 bits, and a result of 0 samples gives a rate of 0 instead of a division by zero.
    const size_t samples = samplesPerBlock(format.blockAlign, channels);
    format.avgBytesPerSec =
        samples ? static_cast<uint32_t>(uint64_t{sampleRate} * format.blockAlign / samples) : 0;
    return format;
}

} // namespace sonetto
