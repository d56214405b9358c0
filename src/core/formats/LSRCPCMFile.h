#pragma once
// Readers of uncompressed PCM data in a WAV file, one per sample width: the raw-data source over
// the data chunk with the WAV conversions.

#include <cstdint>

#include "base/LFileHandle.h"
#include "formats/LRawFileData.h"

namespace sonetto {

class LSRCPCMFileBase : public LRawFileDataSoundSourceBase {
public:
    // `dataBytes` is the declared data size. 0xFFFFFFFF and 0 mean a file still being written
    // (its header not yet patched): the data runs to the file's end, wherever that is at each
    // read. A size beyond the file is cut to the whole frames the file holds, and the notices say
    // the file was shorter than its header claimed; silence is never made up for the rest.
    LSRCPCMFileBase(LFileHandle file, int64_t dataStart, uint32_t dataBytes, int32_t sampleRate,
                    uint8_t channels, int bytesPerSample);

protected:
    void Convert(const uint8_t* in, LSample* out, size_t count) override;

private:
    int m_bytesPerSample;
};

// The reader for one sample width.
template <int Bytes> class LSRCPCMFile final : public LSRCPCMFileBase {
public:
    LSRCPCMFile(LFileHandle file, int64_t dataStart, uint32_t dataBytes, int32_t sampleRate,
                uint8_t channels)
        : LSRCPCMFileBase(std::move(file), dataStart, dataBytes, sampleRate, channels, Bytes) {}
};

using LSRCPCMFile8 = LSRCPCMFile<1>;
using LSRCPCMFile16 = LSRCPCMFile<2>;
using LSRCPCMFile24 = LSRCPCMFile<3>;
using LSRCPCMFile32 = LSRCPCMFile<4>;

} // namespace sonetto
