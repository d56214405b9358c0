#pragma once
// The header the program's WAV writers put at the start of a file: "RIFF", "WAVE", a "fmt " chunk
// with the whole format block (18 + cbSize bytes) and the "data" chunk header.

#include <cstdint>
#include <vector>

#include "formats/LWaveFormat.h"

namespace sonetto {

namespace LWavFileHeader {

// Both sizes are 0xFFFFFFFF while a file is written: readers then take the data to run to the end.
inline constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

// The header bytes; the data starts right after them (46 bytes for a block without codec data).
std::vector<uint8_t> Build(const LWaveFormat& format, uint32_t dataBytes, uint32_t riffBytes);

} // namespace LWavFileHeader

} // namespace sonetto
