#include "formats/LPCMSampleCodec.h"

#include <cstring>

#include "base/LVectorClones.h"

namespace sonetto {

namespace {

inline int32_t Clamp(int32_t x, int32_t lo, int32_t hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

// 8-bit unsigned: (byte - 128) * 4096; written as ((x + 2048) >> 12) + 128, which spans 0..255 for
// x in -526336..522239.
SONETTO_VECTOR_CLONES void Decode8(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = (static_cast<int32_t>(in[i]) - 128) * 4096;
}
SONETTO_VECTOR_CLONES void Encode8(const LSample* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(((Clamp(in[i], -526336, 522239) + 2048) >> 12) + 128);
}

// 16-bit: value * 16; written as (x + 8) >> 4, which spans -32768..32767 for x in
// -524296..524279.
SONETTO_VECTOR_CLONES void Decode16(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int16_t v;
        std::memcpy(&v, in + 2 * i, 2);
        out[i] = v * 16;
    }
}
SONETTO_VECTOR_CLONES void Encode16(const LSample* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<int16_t>((Clamp(in[i], -524296, 524279) + 8) >> 4);
        std::memcpy(out + 2 * i, &v, 2);
    }
}

// 24-bit: the three bytes in bits 8..31, shifted down by 12 (the top 20 bits carry over); written
// as the low 24 bits of x * 16.
void Decode24(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = (uint32_t{in[3 * i]} << 8) | (uint32_t{in[3 * i + 1]} << 16) |
                              (uint32_t{in[3 * i + 2]} << 24);
        out[i] = static_cast<int32_t>(word) >> 12;
    }
}
void Encode24(const LSample* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint32_t>(Clamp(in[i], -524288, 524287) * 16);
        out[3 * i] = static_cast<uint8_t>(v);
        out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
    }
}

// 32-bit: rounded down to 20 bits; the sum is formed wide because value + 2048 overflows near the
// top of the range. Written as x * 4096.
SONETTO_VECTOR_CLONES void Decode32(const uint8_t* in, LSample* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, in + 4 * i, 4);
        out[i] = static_cast<LSample>((int64_t{v} + 2048) >> 12);
    }
}
SONETTO_VECTOR_CLONES void Encode32(const LSample* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t v = Clamp(in[i], -524288, 524287) * 4096;
        std::memcpy(out + 4 * i, &v, 4);
    }
}

} // namespace

void DecodePCMSamples(int bytesPerSample, const uint8_t* in, LSample* out, size_t count) {
    switch (bytesPerSample) {
    case 1:
        return Decode8(in, out, count);
    case 2:
        return Decode16(in, out, count);
    case 3:
        return Decode24(in, out, count);
    default:
        return Decode32(in, out, count);
    }
}

void EncodePCMSamples(int bytesPerSample, const LSample* in, uint8_t* out, size_t count) {
    switch (bytesPerSample) {
    case 1:
        return Encode8(in, out, count);
    case 2:
        return Encode16(in, out, count);
    case 3:
        return Encode24(in, out, count);
    default:
        return Encode32(in, out, count);
    }
}

} // namespace sonetto
