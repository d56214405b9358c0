#pragma once
// The format block of a WAV file's "fmt " chunk: the 18-byte fixed part and cbSize bytes of codec
// data after it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonetto {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr uint16_t kWaveFormatALaw = 6;
inline constexpr uint16_t kWaveFormatMuLaw = 7;
inline constexpr uint16_t kWaveFormatImaAdpcm = 0x11;
inline constexpr uint16_t kWaveFormatGsm610 = 0x31;
inline constexpr uint16_t kWaveFormatMpegLayer3 = 0x55;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct LWaveFormat {
    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 88200;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    std::vector<uint8_t> extra; // cbSize bytes of codec data

    static constexpr size_t kFixedSize = 18;

    // Plain PCM with the block alignment and byte rate derived from the rest.
    static LWaveFormat Pcm(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample);

    uint16_t CbSize() const { return static_cast<uint16_t>(extra.size()); }
    size_t ByteSize() const { return kFixedSize + extra.size(); }

    // The block as stored in a file: 18 + cbSize bytes, little-endian.
    std::vector<uint8_t> ToBytes() const;

    // Reads a block of `size` bytes as found in a "fmt " chunk (at least 16). A block shorter than
    // 18 bytes has no cbSize (0). False when cbSize claims more bytes than the block holds.
    static bool FromBytes(const uint8_t* bytes, size_t size, LWaveFormat& format);

    bool operator==(const LWaveFormat&) const = default;
};

} // namespace sonetto
