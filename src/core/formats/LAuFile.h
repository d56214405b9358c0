#pragma once
// Sun/NeXT AU files: a 24-byte big-endian header (".snd", data offset, data size, encoding, rate,
// channels) and the samples. Read: 8-bit µ-law, 8-bit signed, 16-bit linear and 8-bit A-law.
// Written: 16-bit linear.

#include <cstdint>
#include <string>

#include "stream/LSoundSource.h"

namespace sonetto {

class LAuFile {
public:
    static constexpr size_t kHeaderBytes = 24;

    // State 4 when the file cannot be opened; 3 when it is not an AU file or its header does not
    // fit the file (an offset beyond the end, a rate or channel count out of range); 5 for an
    // encoding this program does not read.
    static LSoundSource OpenSource(const std::string& path);
    static LSoundSink OpenSink(const std::string& path, int32_t sampleRate, uint8_t channels);
};

} // namespace sonetto
