#pragma once
// Readers of uncompressed PCM data in a WAV file, one per sample width: the raw-data source over
// the data chunk with the WAV conversions.

#include <cstdint>

#include "base/LFileHandle.h"
#include "formats/LRawFileData.h"

namespace sonetto {

class LSRCPCMFileBase : public LRawFileDataSoundSourceBase {
public:
    // `dataBytes` is the declared data size, where 0xFFFFFFFF means the data runs to the end of
    // the file as it is when the source is made (a file still being written).
    LSRCPCMFileBase(LFileHandle file, int64_t dataStart, uint32_t dataBytes, int32_t sampleRate,
                    uint8_t channels, int bytesPerSample);

protected:
    void Convert(const uint8_t* in, LSample* out, size_t count) override;

private:
    static int64_t LengthOf(const LFileHandle& file, int64_t dataStart, uint32_t dataBytes,
                            int64_t bytesPerFrame);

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
