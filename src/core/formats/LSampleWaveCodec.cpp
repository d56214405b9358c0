/*
 * Decodes and encodes WAV formats in which every frame stands alone, so no state passes from one
 * call to the next. The decoder's Open checks the format block and picks a conversion function,
 * frame size and peak bound; Decode then only works out how many whole frames fit and runs that
 * function. The encoder does the same for G.711, from 16-bit input. Both report what they
 * consumed, and the caller keeps the rest for its next call.
 */
#include "formats/LSampleWaveCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/LByteOrder.h"
#include "formats/LG711.h"
#include "formats/LPCMSampleCodec.h"

namespace sonetto {

namespace {

// Float full scale (1.0) is 16-bit full scale; louder samples are kept up to the wide peak bound,
// so a file that went over can still be brought down without clipping.
constexpr double kFloatScale = 524288.0;

// Rounds to the nearest step, halves upward: 0.5 becomes 262144. The clamp comes before the cast
// because converting a double that is out of the integer's range is undefined.
template <class T> LSample FloatSample(T value) {
    const double scaled = std::floor(static_cast<double>(value) * kFloatScale + 0.5);
    // NaN is the one value unequal to itself. It has to be caught here, since the clamp would let
    // it through to the cast.
    if (!(scaled == scaled)) // NaN
        return 0;
    return static_cast<LSample>(std::clamp<double>(scaled, -kWidePeakBound, kWidePeakBound));
}

void DecodeFloat32(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        float v;
        // Copied bytewise because the input pointer need not be aligned for a float.
        std::memcpy(&v, in + 4 * i, 4);
        out[i] = FloatSample(v);
    }
}

void DecodeFloat64(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        double v;
        std::memcpy(&v, in + 8 * i, 8);
        out[i] = FloatSample(v);
    }
}

// Binds the width at compile time, so each PCM size has the plain Convert signature and can sit in
// the table in Open.
template <int Bytes> void DecodePCM(const uint8_t* in, LSample* out, size_t count) {
    DecodePCMSamples(Bytes, in, out, count);
}

void DecodeMuLaw(const uint8_t* in, LSample* out, size_t count) {
    LG711::MuLawExpand(in, out, count);
}

void DecodeALaw(const uint8_t* in, LSample* out, size_t count) {
    LG711::ALawExpand(in, out, count);
}

// The GUID tail that every KSDATAFORMAT_SUBTYPE_* for a plain format tag shares.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The format tag an extensible block stands for, or 0.
uint16_t ExtensibleSubFormat(const LWaveFormat& format) {
    // The extra bytes must hold 6 bytes of other fields and then the 16-byte GUID, whose first two
    // bytes are the format tag.
    if (format.extra.size() < 22)
        return 0;
    const uint8_t* guid = format.extra.data() + 6;
    if (std::memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) != 0)
        return 0;
    return LoadLE16(guid);
}

} // namespace

std::unique_ptr<LWaveDecoder> LSampleWaveDecoder::Open(const LWaveFormat& format) {
    const size_t channels = format.channels;
    if (channels == 0)
        return nullptr;
    uint16_t tag = format.formatTag;
    if (tag == kWaveFormatExtensible) {
        // From here on an extensible block is treated as its inner format. Only PCM and float
        // pass, so G.711 inside an extensible block is refused, as is the 0 of an unknown GUID.
        tag = ExtensibleSubFormat(format);
        if (tag != kWaveFormatPcm && tag != kWaveFormatIeeeFloat)
            return nullptr;
    }
    Convert convert = nullptr;
    int32_t peak = FullScale;
    size_t bytes = 0;
    switch (tag) {
    case kWaveFormatMuLaw:
    case kWaveFormatALaw:
        if (format.bitsPerSample != 8)
            return nullptr;
        bytes = 1;
        convert = tag == kWaveFormatMuLaw ? DecodeMuLaw : DecodeALaw;
        peak = LG711::kPeakBound;
        break;
    case kWaveFormatIeeeFloat:
        bytes = format.bitsPerSample / 8u;
        if (format.bitsPerSample == 32)
            convert = DecodeFloat32;
        else if (format.bitsPerSample == 64)
            convert = DecodeFloat64;
        else
            return nullptr;
        peak = kWidePeakBound;
        break;
    case kWaveFormatPcm: {
        // The container size; the valid-bits field only says how many of its bits carry signal.
        static constexpr Convert kPcm[] = {DecodePCM<1>, DecodePCM<2>, DecodePCM<3>, DecodePCM<4>};
        // Leaves just 8, 16, 24 and 32 bits, which keeps the table index within 0 to 3: 24 bits
        // give 3 bytes and entry 2, DecodePCM<3>.
        if (format.bitsPerSample % 8 != 0 || format.bitsPerSample < 8 || format.bitsPerSample > 32)
            return nullptr;
        bytes = format.bitsPerSample / 8u;
        convert = kPcm[bytes - 1];
        break;
    }
    default:
        return nullptr;
    }
    // Decode steps through the data by channels x bytes, so a header with another block size would
    // put it out of step. Stereo 24-bit needs exactly 6.
    if (format.blockAlign != channels * bytes)
        return nullptr;
    return std::make_unique<LSampleWaveDecoder>(channels, bytes, convert, peak);
}

LCodecResult LSampleWaveDecoder::Decode(const uint8_t* in, size_t inBytes, LSample* out,
                                        size_t outFrames, bool) {
    // Input short of a whole frame is left unused: 10 bytes at 4 per frame make 2 frames and use 8
    // bytes. The end flag is ignored, as a part frame cannot be finished.
    const size_t frames = std::min(inBytes / m_bytesPerFrame, outFrames);
    m_convert(in, out, frames * m_channels);
    return {frames * m_bytesPerFrame, frames, false};
}

std::unique_ptr<LWaveEncoder> LG711WaveEncoder::Open(const LWaveFormat& format) {
    // Each sample becomes one byte, so the block size has to equal the channel count.
    if ((format.formatTag != kWaveFormatMuLaw && format.formatTag != kWaveFormatALaw) ||
        format.bitsPerSample != 8 || format.channels == 0 || format.blockAlign != format.channels)
        return nullptr;
    return std::make_unique<LG711WaveEncoder>(format.channels, format.formatTag == kWaveFormatALaw);
}

LCodecResult LG711WaveEncoder::Encode(const int16_t* in, size_t frames, uint8_t* out,
                                      size_t outBytes, bool) {
    frames = std::min(frames, outBytes / m_channels);
    const size_t count = frames * m_channels;
    for (size_t i = 0; i < count; ++i) {
        // Lifts 16-bit samples to the 20-bit scale the compressors take: -32768 becomes -524288.
        const LSample x = in[i] * 16;
        out[i] = m_aLaw ? LG711::ALawCompress(x) : LG711::MuLawCompress(x);
    }
    return {frames, count, false};
}

} // namespace sonetto
