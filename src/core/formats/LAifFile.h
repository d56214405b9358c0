#pragma once
// AIFF files: a "FORM" of type "AIFF" with a "COMM" chunk (channels, frames, sample size, rate as
// an 80-bit extended number) and an "SSND" chunk of big-endian signed samples. Read: 8-bit and up
// to 16-bit samples. Written: 16-bit.

#include <cstdint>
#include <string>

#include "stream/LSoundSource.h"

namespace sonetto {

class LAifFile {
public:
    static constexpr size_t kHeaderBytes = 54;

    // State 4 when the file cannot be opened; 3 when it is not an AIFF file or is damaged (no
    // COMM or SSND chunk, a rate whose exponent is out of range, channels out of range); 5 (not
    // supported) for samples wider than 16 bits and for AIFF-C files.
    static LSoundSource OpenSource(const std::string& path);
    static LSoundSink OpenSink(const std::string& path, int32_t sampleRate, uint8_t channels);

    // The rate of an 80-bit extended number, rounded; 0 when its exponent would not give a whole
    // rate of 1 or more within 32 bits.
    static uint32_t DecodeRate(const uint8_t* extended);
    static void EncodeRate(uint32_t rate, uint8_t* extended);
};

} // namespace sonetto
