/*
 * Builds a RIFF/WAVE header in one buffer around a format block of variable length, with both size
 * fields taken from the caller as given.
 */
#include "formats/LWavFileHeader.h"

#include <cstring>

#include "base/LByteOrder.h"

namespace sonetto {

std::vector<uint8_t> LWavFileHeader::Build(const LWaveFormat& format, uint32_t dataBytes,
                                           uint32_t riffBytes) {
    const std::vector<uint8_t> block = format.ToBytes();
    // The 28 fixed bytes are 12 for RIFF and 8 for each chunk header.
    std::vector<uint8_t> header(28 + block.size());
    std::memcpy(&header[0], "RIFF", 4);
    StoreLE32(&header[4], riffBytes);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    StoreLE32(&header[16], static_cast<uint32_t>(block.size()));
    std::memcpy(&header[20], block.data(), block.size());
    std::memcpy(&header[20 + block.size()], "data", 4);
    StoreLE32(&header[24 + block.size()], dataBytes);
    return header;
}

} // namespace sonetto
