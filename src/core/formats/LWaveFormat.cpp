/*
 * Builds, writes and parses the format block field by field at fixed little-endian offsets, so
 * neither struct padding nor host byte order reaches the data.
 */
#include "formats/LWaveFormat.h"

#include "base/LByteOrder.h"

namespace sonetto {

LWaveFormat LWaveFormat::Pcm(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample) {
    LWaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSec = sampleRate;
    format.bitsPerSample = bitsPerSample;
    // Bits round up to whole bytes per sample: 12 bits take (12 + 7) / 8 = 2 bytes, so a stereo
    // block is 4 bytes.
    format.blockAlign = static_cast<uint16_t>(channels * ((bitsPerSample + 7) / 8));
    format.avgBytesPerSec = sampleRate * format.blockAlign;
    return format;
}

std::vector<uint8_t> LWaveFormat::ToBytes() const {
    std::vector<uint8_t> bytes(ByteSize());
    StoreLE16(&bytes[0], formatTag);
    StoreLE16(&bytes[2], channels);
    StoreLE32(&bytes[4], samplesPerSec);
    StoreLE32(&bytes[8], avgBytesPerSec);
    StoreLE16(&bytes[12], blockAlign);
    StoreLE16(&bytes[14], bitsPerSample);
    StoreLE16(&bytes[16], CbSize());
    std::copy(extra.begin(), extra.end(), bytes.begin() + kFixedSize);
    return bytes;
}

bool LWaveFormat::FromBytes(const uint8_t* bytes, size_t size, LWaveFormat& format) {
    if (size < 16)
        return false;
    format.formatTag = LoadLE16(bytes);
    format.channels = LoadLE16(bytes + 2);
    format.samplesPerSec = LoadLE32(bytes + 4);
    format.avgBytesPerSec = LoadLE32(bytes + 8);
    format.blockAlign = LoadLE16(bytes + 12);
    format.bitsPerSample = LoadLE16(bytes + 14);
    format.extra.clear();
    // With 16 or 17 bytes there is no complete cbSize to read, so extra stays empty.
    if (size < kFixedSize)
        return true;
    const size_t cbSize = LoadLE16(bytes + 16);
    // A 20-byte block may claim at most 2 extra bytes, and bytes past the claim are ignored. On
    // refusal the fixed fields have already been overwritten.
    if (kFixedSize + cbSize > size)
        return false;
    format.extra.assign(bytes + kFixedSize, bytes + kFixedSize + cbSize);
    return true;
}

} // namespace sonetto
